/*
 * Tests the edit boxes that open over the cells of grids A and B, and the box that shows a cell of
 * the result grid. A test clicks a cell, types into the focused editor and leaves it by key or
 * click; leaving either stores the text and lets the move go on, or shows one error box and keeps
 * the editor open. The editor's place is checked twice: against what the grid reports about
 * itself, at any resolution, and against pixel numbers written out for 96 dpi.
 */
#include "support/WindowFixture.h"

#include "ui/Twips.h"

#include <QScrollBar>
#include <QSignalSpy>

namespace {

const QString kNumericMatrix = "Enter Numeric Value For The Matrix";

// Where the editor must lie over a cell: 45 twips right of and below its top-left corner,
// with the cell's width and height.
QRect EditorPlace(const GridView& grid, int row, int col) {
    // Left and top are added up in twips and rounded once, so rounding errors do not pile up.
    // Width and height are rounded on their own: at 96 dpi 560 twips are 37.33, so 37 pixels, and
    // 280 are 18.67, so 19.
    const double dpi = twips::Dpi(&grid);
    return QRect(twips::ToPixels(grid.Left() + grid.ColPos(col) + 45.0, dpi),
                 twips::ToPixels(grid.Top() + grid.RowPos(row) + 45.0, dpi),
                 twips::ToPixels(grid.ColWidth(col), dpi),
                 twips::ToPixels(grid.RowHeight(row), dpi));
}

} // namespace

// The base class opens a fresh window for each test function and also for each row of a _data
// table, so no test inherits texts, sizes or an open editor from another.
class CellEditorTest : public WindowTest {
    Q_OBJECT
private slots:
    void clickOpensAnEmptyBoxOverTheCell() {
        GridView* a = f.grid("mDataGridA");
        // A stored value makes the empty box below mean something: opening the editor neither
        // shows the cell's text nor clears it.
        a->SetTextMatrix(1, 0, "5");
        f.clickCell("mDataGridA", 1, 0);
        QLineEdit* box = f.box("tInputA");
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), QString());
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->geometry(), EditorPlace(*a, 1, 0));
        QCOMPARE(a->TextMatrix(1, 0), std::string("5"));
        // Drawn above the grid: it comes after the grid among its siblings.
        const QObjectList siblings = box->parent()->children();
        QVERIFY(siblings.indexOf(box) > siblings.indexOf(a));
    }

    void clickOnAnotherCellStoresAndMovesTheBox() {
        GridView* a = f.grid("mDataGridA");
        f.typeCell("mDataGridA", 1, 0, "7");
        // One click does two things: it leaves the editor of (1, 0), which stores the 7, and opens
        // the editor on (0, 1).
        f.clickCell("mDataGridA", 0, 1);
        QVERIFY(f.boxes.seen.isEmpty());
        // Texts runs row by row, so in this 2 x 2 grid cell (1, 0) is the third text.
        QCOMPARE(Texts(*a), QStringList({"", "", "7", ""}));
        QLineEdit* box = f.box("tInputA");
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), QString());
        QCOMPARE(box->geometry(), EditorPlace(*a, 0, 1));
        QCOMPARE(QApplication::focusWidget(), box);
    }

    void typedTextIsStoredExactly_data() {
        QTest::addColumn<QString>("text");
        // Each text is a number that would come back changed if it were trimmed or written out
        // anew: "  12 " as 12, "-2.50" as -2.5.
        QTest::newRow("blanks around") << "  12 ";
        QTest::newRow("exponent") << "1e3";
        QTest::newRow("trailing zero and sign") << "-2.50";
        QTest::newRow("leading plus and point") << "+.5";
    }
    void typedTextIsStoredExactly() {
        QFETCH(QString, text);
        f.typeCell("mDataGridB", 0, 1, text);
        QTest::keyClick(f.box("tInputB"), Qt::Key_Tab);
        QVERIFY(f.boxes.seen.isEmpty());
        QCOMPARE(QString::fromStdString(f.grid("mDataGridB")->TextMatrix(0, 1)), text);
        QVERIFY(!f.box("tInputB")->isVisible());
    }

    // Each way of leaving the box is refused for a text that is not a number: one error box,
    // the box emptied and still focused, the cell unchanged, and the move has no effect.
    void refusedTextKeepsTheFocus_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("leaveBy");
        QTest::newRow("letters, Tab") << "12abc"
                                      << "Tab";
        QTest::newRow("letters, Shift+Tab") << "x"
                                            << "Backtab";
        QTest::newRow("nothing typed, click E") << ""
                                                << "cEnterA";
        QTest::newRow("blanks, click Evaluate") << "   "
                                                << "cAdd";
        QTest::newRow("two points, click the result box") << "1.2.3"
                                                          << "tOutputR";
        QTest::newRow("nothing typed, click grid B") << ""
                                                     << "mDataGridB";
        QTest::newRow("sign alone, click a size box") << "-"
                                                      << "tRowsA";
        QTest::newRow("nothing typed, click Functions") << ""
                                                        << "Command1";
    }
    void refusedTextKeepsTheFocus() {
        QFETCH(QString, text);
        QFETCH(QString, leaveBy);
        GridView* a = f.grid("mDataGridA");
        a->SetTextMatrix(0, 0, "5");
        // Differs from the grid's two rows, so if "E" took effect despite the refusal, the
        // snapshot would show a third row.
        f.box("tRowsA")->setText("3");
        const GridSnapshot before = Snapshot(*a);
        const GridSnapshot r = Snapshot(*f.grid("mDataGridR"));
        f.typeCell("mDataGridA", 0, 0, text);
        QLineEdit* box = f.box("tInputA");
        // Tab and Shift+Tab go to the editor as keys, grid B needs a click on a cell, and the
        // remaining names are controls clicked directly.
        if (leaveBy == "Tab")
            QTest::keyClick(box, Qt::Key_Tab);
        else if (leaveBy == "Backtab")
            QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
        else if (leaveBy == "mDataGridB")
            f.clickCell("mDataGridB", 1, 1);
        else
            f.click(leaveBy.toLatin1().constData());
        const QList<SeenBox> seen = f.takeBoxes();
        // A list of exactly one message, which also makes the first() calls below valid.
        QCOMPARE(MessageTexts(seen), QStringList({kNumericMatrix}));
        QCOMPARE(seen.first().title, QString("Error"));
        QCOMPARE(seen.first().buttons, QStringList({"OK"}));
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), QString());
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(Snapshot(*a), before);
        QCOMPARE(Snapshot(*f.grid("mDataGridR")), r);
        QVERIFY(!f.box("tInputB")->isVisible());
        // Both Functions and an evaluation that runs create the chooser, so its absence shows that
        // neither went ahead.
        QVERIFY(f.chooser() == nullptr);
        // Typing a number afterwards stores it as usual.
        QTest::keyClicks(box, "4");
        // Storing exactly 4 also shows that the refused text was gone: left in the box, 12abc
        // would have turned this into 12abc4.
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(a->TextMatrix(0, 0), std::string("4"));
        QVERIFY(f.boxes.seen.isEmpty());
    }

    void boxOverTheLastCellOverhangsIt() {
        GridView* a = f.grid("mDataGridA");
        f.clickCell("mDataGridA", 1, 1);
        QLineEdit* box = f.box("tInputA");
        QCOMPARE(box->geometry(), EditorPlace(*a, 1, 1));
        // The cell with its grid line, which the view's cell rectangle leaves out.
        const QRect cell =
            QRect(a->viewport()->mapTo(box->parentWidget(), a->CellRect(1, 1).topLeft()),
                  a->CellRect(1, 1).size())
                .adjusted(0, 0, 1, 1);
        SKIP_UNLESS_96_DPI(a);
        // 45 twips are 3 pixels.
        QCOMPARE(box->geometry().right(), cell.right() + 3);
        QCOMPARE(box->geometry().bottom(), cell.bottom() + 3);
    }

    // The editor's place at 96 dpi. Grid A lies at (240, 1080) twips and B at (4920, 1080),
    // their cells begin one pixel (15 twips) inside the frame, and a cell is 560 x 280 twips.
    void editorLiesOverTheCell_data() {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QRect>("pixels");
        // Left 240 + 15 + 45 = 300 twips, top 1080 + 15 + 45 = 1140: (20, 76) px.
        QTest::newRow("A (0, 0)") << "mDataGridA" << 0 << 0 << QRect(20, 76, 37, 19);
        // Row 1 begins 19 px (280 twips rounded) further down: 1080 + 300 + 45 = 1425 twips.
        QTest::newRow("A (1, 0)") << "mDataGridA" << 1 << 0 << QRect(20, 95, 37, 19);
        // Column 1 begins 37 px further right: 240 + 570 + 45 = 855 twips.
        QTest::newRow("A (0, 1)") << "mDataGridA" << 0 << 1 << QRect(57, 76, 37, 19);
        QTest::newRow("A (1, 1)") << "mDataGridA" << 1 << 1 << QRect(57, 95, 37, 19);
        // Left 4920 + 15 + 555 + 45 = 5535 twips, which is 369 px; the 555 are column 0's 37 whole
        // pixels. The top is the same as for A (1, 1).
        QTest::newRow("B (1, 1)") << "mDataGridB" << 1 << 1 << QRect(369, 95, 37, 19);
    }
    void editorLiesOverTheCell() {
        QFETCH(QString, grid);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QRect, pixels);
        const QByteArray name = grid.toLatin1();
        f.clickCell(name.constData(), row, col);
        QLineEdit* box = f.box(grid == "mDataGridA" ? "tInputA" : "tInputB");
        QVERIFY(box->isVisible());
        SKIP_UNLESS_96_DPI(box);
        // Compared with fixed numbers and not with EditorPlace, so a mistake in the positions the
        // grid reports cannot hide here.
        QCOMPARE(box->geometry(), pixels);
    }

    void boxFollowsAScrolledGrid() {
        GridView* b = f.grid("mDataGridB");
        f.enterSize('B', "40", "30");
        b->scrollTo(b->model()->index(39, 29));
        // Both bars must have moved, or the test would pass without having tried a scrolled grid.
        QVERIFY(b->verticalScrollBar()->value() > 0);
        QVERIFY(b->horizontalScrollBar()->value() > 0);
        f.clickCell("mDataGridB", 39, 29);
        QCOMPARE(b->Row(), 39);
        QCOMPARE(b->Col(), 29);
        QCOMPARE(f.box("tInputB")->geometry(), EditorPlace(*b, 39, 29));
        // Catches an editor and a grid that both ignore the scrolling: unscrolled, row 39 begins
        // 39 * 19 = 741 pixels below row 0 at 96 dpi. The 10 pixels leave room for the overhang of
        // 3.
        QVERIFY(f.box("tInputB")->geometry().bottom() < b->geometry().bottom() + 10);
        QTest::keyClicks(f.box("tInputB"), "8");
        QTest::keyClick(f.box("tInputB"), Qt::Key_Tab);
        QCOMPARE(b->TextMatrix(39, 29), std::string("8"));
    }

    void resultCellIsShownInFull() {
        f.clickCell("mDataGridR", 0, 0);
        QCOMPARE(f.box("tOutputR")->text(), QString("0"));
        GridView* r = f.grid("mDataGridR");
        // 21 characters, far more than a cell 560 twips wide can show, so the box has to take the
        // stored text and not what is visible in the cell.
        r->SetTextMatrix(1, 1, "-4.44089209850063E-17");
        f.clickCell("mDataGridR", 1, 1);
        QCOMPARE(f.box("tOutputR")->text(), QString("-4.44089209850063E-17"));
        QVERIFY(f.boxes.seen.isEmpty());
        QVERIFY(!f.box("tInputA")->isVisible());
    }

    // With an empty editor open, the menu command ends the program at once; the button runs
    // the editor's check first, which refuses, and the program goes on.
    void menuExitEndsAtOnceButtonExitChecksFirst_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("Exit button checks first") << false;
        QTest::newRow("Exit menu command ends at once") << true;
    }
    void menuExitEndsAtOnceButtonExitChecksFirst() {
        QFETCH(bool, fromMenu);
        f.clickCell("mDataGridA", 0, 0);
        // Created before the command, since a spy counts just the signals sent after it was
        // connected.
        QSignalSpy ended(f.window.get(), &fLumetra::programEnded);
        if (fromMenu) {
            f.window->findChild<QAction*>("mExit")->trigger();
            QVERIFY(f.boxes.seen.isEmpty());
            QCOMPARE(ended.count(), 1);
            // Ending hides the window but does not delete it: the fixture still owns it and
            // destroys it in close().
            QVERIFY(!f.window->isVisible());
        } else {
            f.click("cExit");
            QCOMPARE(MessageTexts(f.takeBoxes()), QStringList({kNumericMatrix}));
            QCOMPARE(ended.count(), 0);
            QVERIFY(f.window->isVisible());
        }
    }

    void editorsOfTheTwoGridsAreIndependent() {
        f.typeCell("mDataGridA", 0, 0, "1");
        f.typeCell("mDataGridB", 1, 1, "2");
        // The click into grid B left A's editor, which stored the 1 and hid its box.
        QVERIFY(!f.box("tInputA")->isVisible());
        QVERIFY(f.box("tInputB")->isVisible());
        QTest::keyClick(f.box("tInputB"), Qt::Key_Tab);
        QCOMPARE(Texts(*f.grid("mDataGridA")), QStringList({"1", "", "", ""}));
        QCOMPARE(Texts(*f.grid("mDataGridB")), QStringList({"", "", "", "2"}));
    }

    void commaLocaleTakesItsSeparator() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Opened again, because init() had already built a window under the C locale. cleanup()
        // puts that locale back.
        f.open();
        f.typeCell("mDataGridA", 0, 0, "2.5");
        QTest::keyClick(f.box("tInputA"), Qt::Key_Tab);
        QCOMPARE(MessageTexts(f.takeBoxes()), QStringList({kNumericMatrix}));
        QCOMPARE(QApplication::focusWidget(), f.box("tInputA"));
        // Typed without clearing anything first, since the refusal has emptied the box.
        QTest::keyClicks(f.box("tInputA"), "2,5");
        QTest::keyClick(f.box("tInputA"), Qt::Key_Tab);
        QCOMPARE(QString::fromStdString(f.grid("mDataGridA")->TextMatrix(0, 0)), QString("2,5"));
        QVERIFY(f.boxes.seen.isEmpty());
    }

    void enterKeyOpensTheEditorOnTheCurrentCell() {
        GridView* a = f.grid("mDataGridA");
        a->setFocus();
        // From (0, 0), Down and Right lead to (1, 1), so the editor must follow the current cell
        // and not a click.
        QTest::keyClick(a, Qt::Key_Down);
        QTest::keyClick(a, Qt::Key_Right);
        QTest::keyClick(a, Qt::Key_Return);
        QLineEdit* box = f.box("tInputA");
        QVERIFY(box->isVisible());
        QCOMPARE(box->geometry(), EditorPlace(*a, 1, 1));
        QTest::keyClicks(box, "3");
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(a->TextMatrix(1, 1), std::string("3"));
    }
};

// Makes the application object and runs the slots above. The class is declared in a .cpp file, so
// its moc output has to be included after it.
QTEST_MAIN(CellEditorTest)
#include "tst_celleditor.moc"
