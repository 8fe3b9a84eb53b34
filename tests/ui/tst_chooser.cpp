/*
 * Tests the chooser window and the operations it selects, from its layout to the texts they leave
 * in the grids. Command1 shows or hides the chooser, and cAdd evaluates whichever option is
 * selected, creating a hidden chooser with Move selected when there is none. Most tests fill grids
 * A and B, choose an option, click cAdd and compare snapshots of the grids. Hiding the chooser
 * keeps its state, closing it discards it. One test holds the worker thread inside an allocation,
 * so that it can cancel a running evaluation.
 */
#include "support/WindowFixture.h"

#include "evaluate/Memory.h"

#include <QLabel>
#include <QProgressDialog>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace {

// From top to bottom as they stand in the window, with Move first: the design test takes the first
// as the default, checks that each lies lower than the one before, and uses index 3 for
// oRotateRight.
const char* const kOptions[] = {
    "oMove", "oExchangeRows", "oExchangeColumns", "oRotateRight", "oRotateBottom", "oTranspose",
    "oAdd",  "oMultiply",     "oTrace",           "oDeterminant", "oAdjoint",      "oInverse"};

} // namespace

class ChooserTest : public WindowTest {
    Q_OBJECT
private slots:
    void chooserHasItsDesign() {
        f.click("Command1");
        fFunctions* chooser = f.chooser();
        QVERIFY(chooser && chooser->isVisible());
        QVERIFY(chooser->isWindow());
        // The chooser is a window of its own without a parent, so searching the main window's
        // children does not find it; the tests reach it through f.chooser().
        QVERIFY(chooser->parentWidget() == nullptr);
        QCOMPARE(chooser->windowTitle(), QString());
        const Qt::WindowFlags flags = chooser->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QList<QRadioButton*> options;
        for (const char* name : kOptions) {
            auto* option = chooser->findChild<QRadioButton*>(name);
            QVERIFY2(option, name);
            // The options carry no text themselves; their captions are separate labels, which is
            // why a click on a caption selects nothing.
            QVERIFY(option->text().isEmpty());
            QVERIFY(option->autoExclusive());
            // Auto-exclusive buttons exclude each other only among children of one parent, so this
            // and the check above together ensure a single selection.
            QCOMPARE(option->parentWidget(), static_cast<QWidget*>(chooser));
            options << option;
        }
        QVERIFY(options[0]->isChecked());
        for (int i = 1; i < options.size(); ++i) {
            QVERIFY(!options[i]->isChecked());
            QVERIFY(options[i]->y() > options[i - 1]->y());
        }
        // Captions are pinned letter for letter, and controls are looked up by their names exactly
        // as spelled here.
        QCOMPARE(chooser->findChild<QLabel*>("lAdd")->text(), QString("Add Matrces (R = A + B)"));
        QCOMPARE(chooser->findChild<QLabel*>("lExcahngeRows1")->text(), QString("R1:"));
        QCOMPARE(chooser->findChild<QLabel*>("lExchangeRows1")->text(), QString("C1:"));
        QCOMPARE(chooser->findChild<QLabel*>("lRotateBottomTimes")->text(), QString("Times"));
        // The starting values, which the operation tests rely on: without a changed box, an
        // exchange takes 1 and 2, and a rotation is done once.
        const std::pair<const char*, const char*> boxes[] = {
            {"tExchangeRows1", "1"},    {"tExchangeRows2", "2"}, {"tExchangeColumns1", "1"},
            {"tExchangeColumns2", "2"}, {"tRotateRight", "1"},   {"tRotateBottom", "1"}};
        for (auto [name, text] : boxes)
            QCOMPARE(chooser->findChild<QLineEdit*>(name)->text(), QString(text));

        // A fixed size: 4755 x 4740 twips.
        QCOMPARE(chooser->minimumSize(), chooser->size());
        QCOMPARE(chooser->maximumSize(), chooser->size());
        SKIP_UNLESS_96_DPI(chooser);
        QCOMPARE(chooser->size(), QSize(317, 316));
        QCOMPARE(options[3]->geometry(), QRect(32, 88, 17, 17));
    }

    // Places at 96 dpi: twips x 96 / 1440, rounded half away from zero.
    void controlsSitAtTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("pixels");
        // The twelve options lie 24 pixels apart, from y = 16 for oMove to 16 + 11 * 24 = 280 for
        // oInverse, at x = 32 with their captions at x = 56.
        QTest::newRow("oMove") << "oMove"
                               << "" << QRect(32, 16, 17, 17);
        QTest::newRow("lMove") << "lMove"
                               << "Move Result (A =R)" << QRect(56, 16, 121, 17);
        QTest::newRow("oExchangeRows") << "oExchangeRows"
                                       << "" << QRect(32, 40, 17, 17);
        QTest::newRow("lExchangeRows") << "lExchangeRows"
                                       << "Exchange Rows (A =ExR(R) )" << QRect(56, 40, 137, 17);
        QTest::newRow("oExchangeColumns") << "oExchangeColumns"
                                          << "" << QRect(32, 64, 17, 17);
        QTest::newRow("lExchangeColumns")
            << "lExchangeColumns"
            << "Exchange Columns (A =ExC(R) )" << QRect(56, 64, 153, 17);
        QTest::newRow("oRotateRight") << "oRotateRight"
                                      << "" << QRect(32, 88, 17, 17);
        QTest::newRow("lRotateRight") << "lRotateRight"
                                      << "Rotate Right (R = RotR(A) )" << QRect(56, 88, 129, 17);
        QTest::newRow("oRotateBottom") << "oRotateBottom"
                                       << "" << QRect(32, 112, 17, 17);
        QTest::newRow("lRotateBottom") << "lRotateBottom"
                                       << "Rotate Bottom (R = RotB(A) )" << QRect(56, 112, 137, 17);
        QTest::newRow("oTranspose") << "oTranspose"
                                    << "" << QRect(32, 136, 17, 17);
        QTest::newRow("lTranspose")
            << "lTranspose"
            << "Transpose Matrix (R = Trans(A) )" << QRect(56, 136, 169, 17);
        QTest::newRow("oAdd") << "oAdd"
                              << "" << QRect(32, 160, 17, 17);
        QTest::newRow("lAdd") << "lAdd"
                              << "Add Matrces (R = A + B)" << QRect(56, 160, 121, 17);
        QTest::newRow("oMultiply") << "oMultiply"
                                   << "" << QRect(32, 184, 17, 17);
        QTest::newRow("lMultiply") << "lMultiply"
                                   << "Multiply Matrces (R = A * B)" << QRect(56, 184, 129, 17);
        QTest::newRow("oTrace") << "oTrace"
                                << "" << QRect(32, 208, 17, 17);
        QTest::newRow("lTrace") << "lTrace"
                                << "Trace (R = Tr(A) )" << QRect(56, 208, 89, 17);
        QTest::newRow("oDeterminant") << "oDeterminant"
                                      << "" << QRect(32, 232, 17, 17);
        QTest::newRow("lDeterminant") << "lDeterminant"
                                      << "Determinant (R = Det(A) )" << QRect(56, 232, 121, 17);
        QTest::newRow("oAdjoint") << "oAdjoint"
                                  << "" << QRect(32, 256, 17, 17);
        QTest::newRow("lAdjoint") << "lAdjoint"
                                  << "Adjoint (R = Adj(A) )" << QRect(56, 256, 97, 17);
        QTest::newRow("oInverse") << "oInverse"
                                  << "" << QRect(32, 280, 17, 17);
        QTest::newRow("lInverse") << "lInverse"
                                  << "Inverse (R = Inv(A) )" << QRect(56, 280, 105, 17);
        QTest::newRow("lExcahngeRows1") << "lExcahngeRows1"
                                        << "R1:" << QRect(216, 40, 17, 17);
        // A text box starts 3 pixels above the labels of its row, here 37 against 40, and is 2
        // pixels taller than they are.
        QTest::newRow("tExchangeRows1") << "tExchangeRows1"
                                        << "1" << QRect(232, 37, 25, 19);
        QTest::newRow("lExchangeRows2") << "lExchangeRows2"
                                        << "R2:" << QRect(264, 40, 17, 17);
        QTest::newRow("tExchangeRows2") << "tExchangeRows2"
                                        << "2" << QRect(280, 37, 25, 19);
        // Belongs to the row of the columns, at y = 64 beside lExchangeColumns, and shows C1:. The
        // label that shows R1: is lExcahngeRows1.
        QTest::newRow("lExchangeRows1") << "lExchangeRows1"
                                        << "C1:" << QRect(216, 64, 17, 17);
        QTest::newRow("tExchangeColumns1") << "tExchangeColumns1"
                                           << "1" << QRect(232, 61, 25, 19);
        QTest::newRow("lExchangeColumns2") << "lExchangeColumns2"
                                           << "C2:" << QRect(264, 64, 17, 17);
        QTest::newRow("tExchangeColumns2") << "tExchangeColumns2"
                                           << "2" << QRect(280, 61, 25, 19);
        QTest::newRow("tRotateRight") << "tRotateRight"
                                      << "1" << QRect(200, 85, 25, 19);
        QTest::newRow("lRotateRightTimes") << "lRotateRightTimes"
                                           << "Times" << QRect(232, 88, 41, 17);
        QTest::newRow("tRotateBottom") << "tRotateBottom"
                                       << "1" << QRect(200, 109, 25, 19);
        QTest::newRow("lRotateBottomTimes") << "lRotateBottomTimes"
                                            << "Times" << QRect(232, 112, 33, 17);
    }
    void controlsSitAtTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QRect, pixels);
        f.click("Command1");
        // Looked up as a plain QWidget, so one table serves labels, text boxes and radio buttons;
        // ControlText then reads the text by kind.
        QWidget* control = f.chooser()->findChild<QWidget*>(name);
        QVERIFY(control && control->isVisible());
        QCOMPARE(ControlText(control), text);
        // Placed after the text check, so the texts are still checked on a screen of another
        // resolution before the test is skipped.
        SKIP_UNLESS_96_DPI(control);
        QCOMPARE(control->geometry(), pixels);
    }

    void captionsShareOneFontThatFits() {
        f.click("Command1");
        // An empty result means no problem; comparing with it, and not just testing for it, puts
        // the description of the problem into the failure message.
        QCOMPARE(CaptionFontProblem(f.chooser()), QString());
    }

    void clickOnALabelSelectsNothing() {
        f.click("Command1");
        auto* label = f.chooser()->findChild<QLabel*>("lTrace");
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(!f.chooser()->findChild<QRadioButton*>("oTrace")->isChecked());
        QVERIFY(f.chooser()->findChild<QRadioButton*>("oMove")->isChecked());
    }

    void functionsShowsHidesAndKeepsTheSelection() {
        f.click("Command1");
        // A QPointer turns null when its object is deleted, so the checks below can tell a hidden
        // chooser from a destroyed one.
        QPointer<fFunctions> chooser = f.chooser();
        QVERIFY(chooser->isVisible());
        f.choose("oTrace");
        f.click("Command1");
        QVERIFY(chooser && !chooser->isVisible());
        f.click("Command1");
        // The same object is shown again, not a new one that happens to look alike.
        QCOMPARE(f.chooser(), chooser.data());
        QVERIFY(chooser->isVisible());
        QVERIFY(chooser->findChild<QRadioButton*>("oTrace")->isChecked());
    }

    void evaluateWithoutChooserMovesRIntoA() {
        // Twelve blank cells in a size that R does not have: Move must replace size and texts
        // alike, and it must not refuse A for its empty cells.
        f.fillGrid("mDataGridA", 3, 4, {});
        // Set to 3 so that the 2 expected below can only come from the evaluation updating the
        // box.
        f.box("tRowsA")->setText("3");
        f.click("cAdd");
        QVERIFY(f.boxes.seen.isEmpty());
        QVERIFY(f.chooser() && !f.chooser()->isVisible());
        QCOMPARE(Snapshot(*f.grid("mDataGridA")), (GridSnapshot{2, 2, {"0", "0", "0", "0"}}));
        QCOMPARE(f.box("tRowsA")->text(), QString("2"));
        QCOMPARE(f.box("tColumnsA")->text(), QString("2"));
        QCOMPARE(Texts(*f.grid("mDataGridR")), QStringList({"0", "0", "0", "0"}));
    }

    void hiddenChooserKeepsAdd() {
        f.click("Command1");
        f.choose("oAdd");
        // The second click on Command1 hides the chooser; the evaluation still reads its selection
        // and does not bring it back.
        f.click("Command1");
        QVERIFY(!f.chooser()->isVisible());
        f.fillGrid("mDataGridA", 2, 2, {"1", "2", "3", "4"});
        f.fillGrid("mDataGridB", 2, 2, {"10", "20", "30", "40.5"});
        f.click("cAdd");
        QVERIFY(f.boxes.seen.isEmpty());
        QCOMPARE(Texts(*f.grid("mDataGridR")), QStringList({"11", "22", "33", "44.5"}));
        QVERIFY(!f.chooser()->isVisible());
    }

    void closedChooserForgetsItsSelectionAndTexts() {
        f.click("Command1");
        f.choose("oAdd");
        f.chooser()->findChild<QLineEdit*>("tRotateRight")->setText("3");
        // Closing, unlike hiding, destroys the chooser, and chooser() is null as soon as close()
        // returns.
        f.chooser()->close();
        QVERIFY(f.chooser() == nullptr);
        // B is filled while A stays blank. The zeros expected in A are R's, so they appear only if
        // Move runs; Add would leave A as it is.
        f.fillGrid("mDataGridB", 2, 2, {"1", "1", "1", "1"});
        f.click("cAdd");
        // Move ran: the chooser was created anew with Move selected.
        QCOMPARE(Texts(*f.grid("mDataGridA")), QStringList({"0", "0", "0", "0"}));
        QVERIFY(f.boxes.seen.isEmpty());
        f.click("Command1");
        QVERIFY(f.chooser()->isVisible());
        QCOMPARE(f.chooser()->findChild<QLineEdit*>("tRotateRight")->text(), QString("1"));
        QVERIFY(f.chooser()->findChild<QRadioButton*>("oMove")->isChecked());
    }

    void typedValueIsStoredBeforeTheOperationReadsIt() {
        f.click("Command1");
        f.choose("oTranspose");
        f.fillGrid("mDataGridA", 1, 2, {"1", "9"});
        // Opening the chooser made it the active window. The main window must be active again
        // before typeCell, which sends its keys to the application's focus widget.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.typeCell("mDataGridA", 0, 1, "2.5");
        // The editor is still open with 2.5 in it, and this click must store it before Transpose
        // reads the grid. Read too early, the result would hold the old 9.
        f.click("cAdd");
        QVERIFY(f.boxes.seen.isEmpty());
        QCOMPARE(f.grid("mDataGridA")->TextMatrix(0, 1), std::string("2.5"));
        QCOMPARE(Snapshot(*f.grid("mDataGridR")), (GridSnapshot{2, 1, {"1", "2.5"}}));
    }

    void refusedEditorStopsTheEvaluation() {
        f.fillGrid("mDataGridA", 2, 2, {"1", "2", "3", "4"});
        // Opens an empty editor, which the click on cAdd has to leave and which refuses. Had the
        // evaluation gone on, Move would have overwritten A with R's zeros.
        f.clickCell("mDataGridA", 0, 0);
        const GridSnapshot a = Snapshot(*f.grid("mDataGridA"));
        f.click("cAdd");
        QCOMPARE(MessageTexts(f.takeBoxes()), QStringList({"Enter Numeric Value For The Matrix"}));
        QCOMPARE(Snapshot(*f.grid("mDataGridA")), a);
        // The evaluation stops before the point where it would create a chooser.
        QVERIFY(f.chooser() == nullptr);
    }

    // Every operation through the chooser and "Evaluate".
    void operationsRunThroughTheChooser_data() {
        QTest::addColumn<QString>("option");
        // The chooser's text box to change before evaluating, and its new text; an empty name
        // keeps the starting values.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<GridSnapshot>("a");
        QTest::addColumn<GridSnapshot>("b");
        QTest::addColumn<GridSnapshot>("r");
        const GridSnapshot a23{2, 3, {"1", "2", "3", "4", "5", "6"}};
        const GridSnapshot a33{3, 3, {"2", "1", "3", "4", "1", "5", "6", "2", "1"}};
        // Serves as B for the operations on A alone. Its cells are blank, so an operation that
        // wrongly took numbers from B would have none to read.
        const GridSnapshot none{2, 2, {"", "", "", ""}};
        QTest::newRow("transpose")
            << "oTranspose"
            << ""
            << "" << a23 << none << GridSnapshot{3, 2, {"1", "4", "2", "5", "3", "6"}};
        // The first element is 1 * 7 + 2 * 9 + 3 * 11 = 58. A is 2 x 3 and B is 3 x 2, which gives
        // a 2 x 2 result.
        QTest::newRow("multiply") << "oMultiply"
                                  << ""
                                  << "" << a23
                                  << GridSnapshot{3, 2, {"7", "8", "9", "10", "11", "12"}}
                                  << GridSnapshot{2, 2, {"58", "64", "139", "154"}};
        QTest::newRow("trace") << "oTrace"
                               << ""
                               << "" << a33 << none << GridSnapshot{1, 1, {"4"}};
        // Each turn moves the last column to the front: 1 2 3 becomes 3 1 2, then 2 3 1.
        QTest::newRow("rotate right twice")
            << "oRotateRight"
            << "tRotateRight"
            << "2" << a23 << none << GridSnapshot{2, 3, {"2", "3", "1", "5", "6", "4"}};
        QTest::newRow("rotate bottom once")
            << "oRotateBottom"
            << ""
            << "" << a23 << none << GridSnapshot{2, 3, {"4", "5", "6", "1", "2", "3"}};
        QTest::newRow("exchange rows")
            << "oExchangeRows"
            << ""
            << "" << a23 << none << GridSnapshot{2, 3, {"4", "5", "6", "1", "2", "3"}};
        // Only the second box is changed; the first keeps its 1, so columns 1 and 3, counted from
        // 1, change places.
        QTest::newRow("exchange columns 1 and 3")
            << "oExchangeColumns"
            << "tExchangeColumns2"
            << "3" << a23 << none << GridSnapshot{2, 3, {"3", "2", "1", "6", "5", "4"}};
        // 2 * (1 - 10) - 1 * (4 - 30) + 3 * (8 - 6) = -18 + 26 + 6 = 14.
        QTest::newRow("determinant") << "oDeterminant"
                                     << ""
                                     << "" << a33 << none << GridSnapshot{1, 1, {"14"}};
        // The transposed cofactors: element (0, 1) is the cofactor of (1, 0), -(1 * 1 - 3 * 2) =
        // 5. Row 0 of A times column 0 gives 2 * -9 + 1 * 26 + 3 * 2 = 14, the determinant above.
        QTest::newRow("adjoint") << "oAdjoint"
                                 << ""
                                 << "" << a33 << none
                                 << GridSnapshot{
                                        3, 3, {"-9", "5", "2", "26", "-16", "2", "2", "2", "-2"}};
        // The determinant is 4 * 6 - 7 * 2 = 10, so the first element is 6 / 10. The texts are
        // compared exactly, so a rounding error that reached the display would fail the row.
        QTest::newRow("inverse") << "oInverse"
                                 << ""
                                 << "" << GridSnapshot{2, 2, {"4", "7", "2", "6"}} << none
                                 << GridSnapshot{2, 2, {"0.6", "-0.7", "-0.2", "0.4"}};
    }
    void operationsRunThroughTheChooser() {
        QFETCH(QString, option);
        QFETCH(QString, box);
        QFETCH(QString, boxText);
        QFETCH(GridSnapshot, a);
        QFETCH(GridSnapshot, b);
        QFETCH(GridSnapshot, r);
        f.fillGrid("mDataGridA", a.rows, a.cols, a.texts);
        f.fillGrid("mDataGridB", b.rows, b.cols, b.texts);
        f.click("Command1");
        f.choose(option.toLatin1().constData());
        if (!box.isEmpty())
            f.chooser()->findChild<QLineEdit*>(box.toLatin1().constData())->setText(boxText);
        f.click("cAdd");
        QVERIFY(f.boxes.seen.isEmpty());
        QCOMPARE(Snapshot(*f.grid("mDataGridR")), r);
        // The operations in this table write to R alone; A and B keep their sizes and their texts.
        QCOMPARE(Snapshot(*f.grid("mDataGridA")), a);
        QCOMPARE(Snapshot(*f.grid("mDataGridB")), b);
        GridView* grid = f.grid("mDataGridR");
        // In twips. R changes its column count in several rows of the table, and columns it gains
        // must have the same width as the others.
        for (int c = 0; c < r.cols; ++c)
            QCOMPARE(grid->ColWidth(c), 560);
    }

    void longInverseCanBeStopped() {
        const int n = 300;
        GridView* a = f.grid("mDataGridA");
        a->SetRows(n);
        a->SetCols(n);
        // A fixed seed, so that repeated runs work on the same matrix.
        std::mt19937 random(3);
        std::uniform_int_distribution<int> value(-9, 9);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                a->SetTextMatrix(i, j, std::to_string(value(random)));
        const GridSnapshot r = Snapshot(*f.grid("mDataGridR"));
        f.click("Command1");
        f.choose("oInverse");
        // A fast machine inverts 300 x 300 in a few milliseconds: the first matrix that the
        // worker allocates waits until the box has been cancelled, so the work outlasts it.
        std::atomic<bool> release{false};
        std::atomic<int> held{0};
        // The window's own thread must never wait in the callback: it runs the event loop that
        // shows the progress box and cancels it.
        const std::thread::id window = std::this_thread::get_id();
        // The callback answers false each time, as it is here to delay an allocation and not to
        // make one fail. fetch_add returns 0 just once, so later matrices pass without waiting.
        memory::testing::FailAllocations([&](std::size_t, memory::Use use) {
            if (use == memory::Use::Matrix && std::this_thread::get_id() != window &&
                held.fetch_add(1) == 0) {
                // A limit on the wait: if the progress box never appears, the worker goes on after
                // 20 seconds and the test fails below rather than hanging.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!release && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return false;
        });
        // The callback refers to local variables, so it must be removed however the function ends,
        // also when a QVERIFY returns early. Declared after release and held, this object is
        // destroyed before them.
        struct SeamReset {
            ~SeamReset() { memory::testing::FailAllocations({}); }
        } reset;
        bool cancelled = false;
        QString label;
        QStringList buttons;
        QTimer stopper;
        // Runs while the click on cAdd below has not yet returned, in the event loop that keeps
        // the window alive during the evaluation. BoxWatcher leaves the progress box alone, since
        // it is not a QMessageBox.
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            auto* progress = f.window->findChild<QProgressDialog*>("progress");
            if (progress && progress->isVisible() && !cancelled) {
                cancelled = true;
                // Label and buttons are read before cancel(), while the box is sure to be still
                // there; the checks on them wait until the click has returned.
                label = progress->labelText();
                for (const QPushButton* button : progress->findChildren<QPushButton*>())
                    buttons << button->text();
                progress->cancel();
                // The window sees a cancel() at its next look at the box, within 25 ms.
                QTimer::singleShot(100, [&release] { release = true; });
            }
        });
        stopper.start(20);
        f.click("cAdd");
        // Lets a worker go that is still held when the click returns, so that it does not sit out
        // its 20 seconds.
        release = true;
        QVERIFY(cancelled);
        // Shows that the hold really took place; without it the cancel might have come in time by
        // luck alone.
        QVERIFY(held > 0);
        QCOMPARE(label, QString("Evaluating, Please Wait"));
        QCOMPARE(buttons, QStringList({"Cancel"}));
        // Stopping is not an error: no message appears, and R keeps what it held before.
        QVERIFY(f.boxes.seen.isEmpty());
        QCOMPARE(Snapshot(*f.grid("mDataGridR")), r);
        QVERIFY(f.window->findChild<QProgressDialog*>("progress") == nullptr);
    }

    // After any refusal every grid is exactly as it was.
    void refusalsChangeNoGrid_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<GridSnapshot>("a");
        QTest::addColumn<GridSnapshot>("b");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        const GridSnapshot a23{2, 3, {"1", "2", "3", "4", "5", "6"}};
        // Has one blank cell. As B in the trace and inverse rows it shows that their refusal comes
        // from A, since the message expected there is not the one for a blank cell.
        const GridSnapshot holed{2, 2, {"1", "", "3", "4"}};
        // Both grids hold the same six texts, so only the shapes, 2 x 3 and 3 x 2, can cause the
        // refusal.
        QTest::newRow("add of different sizes")
            << "oAdd" << a23 << GridSnapshot{3, 2, {"1", "2", "3", "4", "5", "6"}} << "Error"
            << "Row and Column Sizes Of The Two Matrices Should Match";
        QTest::newRow("add with an empty cell in B")
            << "oAdd" << GridSnapshot{2, 2, {"1", "2", "3", "4"}} << holed << "Error"
            << "Enter Numeric Value For The Matrix";
        // Each number is valid by itself, but the sum 2E+308 lies above the largest double, about
        // 1.8E+308.
        QTest::newRow("add overflows")
            << "oAdd" << GridSnapshot{1, 1, {"1E+308"}} << GridSnapshot{1, 1, {"1E+308"}} << "Error"
            << "Result Is Outside The Range Of A Double";
        // A has 3 columns and B has 2 rows. The message begins with a blank, and the comparison
        // includes it.
        QTest::newRow("multiply 2x3 by 2x3")
            << "oMultiply" << a23 << a23 << "Error"
            << " Number Of Columns Of The First Matrix Should Match The Number Of Rows Of The "
               "Second Matrix";
        QTest::newRow("trace of 2x3") << "oTrace" << a23 << holed << "Error"
                                      << "Input Matrix Should Be A Square Matrix";
        // 1 * 4 - 2 * 2 = 0. This refusal is titled Message, where the others in the table are
        // titled Error.
        QTest::newRow("inverse of a singular matrix")
            << "oInverse" << GridSnapshot{2, 2, {"1", "2", "2", "4"}} << holed << "Message"
            << "Cannot Find Inverse As Determinant Is Equal To Zero";
    }
    void refusalsChangeNoGrid() {
        QFETCH(QString, option);
        QFETCH(GridSnapshot, a);
        QFETCH(GridSnapshot, b);
        QFETCH(QString, title);
        QFETCH(QString, message);
        f.fillGrid("mDataGridA", a.rows, a.cols, a.texts);
        f.fillGrid("mDataGridB", b.rows, b.cols, b.texts);
        // R gets a size and texts of its own, so that clearing, resizing or partly writing it
        // before the refusal would be noticed.
        f.fillGrid("mDataGridR", 3, 1, {"7", "8", "9"});
        f.click("Command1");
        f.choose(option.toLatin1().constData());
        f.click("cAdd");
        const QList<SeenBox> seen = f.takeBoxes();
        // Checked before first(), which needs a list that is not empty. A second box for the same
        // refusal would fail here too.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().title, title);
        QCOMPARE(seen.first().text, message);
        QCOMPARE(seen.first().buttons, QStringList({"OK"}));
        QCOMPARE(Snapshot(*f.grid("mDataGridA")), a);
        QCOMPARE(Snapshot(*f.grid("mDataGridB")), b);
        QCOMPARE(Snapshot(*f.grid("mDataGridR")), (GridSnapshot{3, 1, {"7", "8", "9"}}));
    }
};

// Starts the application and runs the slots; the moc output included below belongs to the class
// declared in this .cpp file.
QTEST_MAIN(ChooserTest)
#include "tst_chooser.moc"
