/*
 * Works the main window as a user would, typing in its boxes, pressing its buttons and choosing
 * its commands, then compares the grids, boxes and message boxes with what is expected. Widgets
 * are found by object name, so renaming one breaks its tests. A function ending in _data supplies
 * the rows for the test of the same name, which runs once for each row. Expectations build on the
 * opening state of two by two grids: where a size is refused, for instance, the expected count is
 * still 2. Most commands go through the chooser, which exists only after Command1 or cAdd has been
 * pressed.
 */
#include "support/WindowFixture.h"

#include "ui/GridModel.h"

#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QToolTip>

class MainWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    void startsWithEmptyOperandsAndZeroResult() {
        QCOMPARE(f.window->windowTitle(), QString("Form1"));
        for (const char* name : {"mDataGridA", "mDataGridB"}) {
            const GridView* g = f.grid(name);
            QCOMPARE(g->Rows(), 2);
            QCOMPARE(g->Cols(), 2);
            // Texts lists the cells row by row, so four entries stand for two rows of two.
            QCOMPARE(Texts(*g), QStringList({"", "", "", ""}));
        }
        QCOMPARE(Texts(*f.grid("mDataGridR")), QStringList({"0", "0", "0", "0"}));
        for (const char* name : {"tRowsA", "tColumnsA", "tRowsB", "tColumnsB"})
            QCOMPARE(f.box(name)->text(), QString("2"));
        QVERIFY(!f.box("tInputA")->isVisible());
        QVERIFY(!f.box("tInputB")->isVisible());
        QCOMPARE(f.box("tOutputR")->text(), QString());
        for (const char* name : {"mDataGridA", "mDataGridB", "mDataGridR"}) {
            const GridView* g = f.grid(name);
            for (int k = 0; k < 2; ++k) {
                // QCOMPARE wants both sides of the same type, hence the cast. The same reason lies
                // behind the std::size_t and std::string wrappers further down.
                QCOMPARE(g->ColAlignment(k), std::int16_t(0));
                QCOMPARE(g->ColWidth(k), 560);
                QCOMPARE(g->RowHeight(k), 280);
            }
        }
        // The chooser is not built along with the window; the first command that needs it creates
        // it.
        QVERIFY(f.chooser() == nullptr);
    }

    // Places at 96 dpi: twips x 96 / 1440, rounded half away from zero.
    void controlsSitAtTheirDesignedPlaces_data() {
        // Each row gives an object name, the text the control shows and its rectangle within its
        // parent. For the size boxes the text is the opening "2", and for grids and the output box
        // it is empty.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("pixels");
        QTest::newRow("tOutputR") << "tOutputR"
                                  << "" << QRect(312, 288, 121, 19);
        QTest::newRow("Command1") << "Command1"
                                  << "Functions" << QRect(400, 328, 57, 89);
        QTest::newRow("cExit") << "cExit"
                               << "Exit" << QRect(536, 376, 65, 25);
        QTest::newRow("cEnterB") << "cEnterB"
                                 << "E" << QRect(592, 32, 17, 25);
        QTest::newRow("cEnterA") << "cEnterA"
                                 << "E" << QRect(280, 32, 17, 25);
        QTest::newRow("cAdd") << "cAdd"
                              << "Evaluate" << QRect(536, 336, 65, 25);
        QTest::newRow("tColumnsB") << "tColumnsB"
                                   << "2" << QRect(560, 38, 25, 19);
        QTest::newRow("tRowsB") << "tRowsB"
                                << "2" << QRect(416, 38, 25, 19);
        QTest::newRow("mDataGridA") << "mDataGridA"
                                    << "" << QRect(16, 72, 281, 153);
        QTest::newRow("tColumnsA") << "tColumnsA"
                                   << "2" << QRect(248, 38, 25, 19);
        QTest::newRow("tRowsA") << "tRowsA"
                                << "2" << QRect(104, 38, 25, 19);
        QTest::newRow("mDataGridB") << "mDataGridB"
                                    << "" << QRect(328, 72, 281, 153);
        QTest::newRow("mDataGridR") << "mDataGridR"
                                    << "" << QRect(16, 288, 281, 153);
        QTest::newRow("lResult") << "lResult"
                                 << "RESULT:" << QRect(16, 256, 49, 17);
        QTest::newRow("lOperandB") << "lOperandB"
                                   << "OPERAND B:" << QRect(328, 16, 73, 17);
        QTest::newRow("lOperandA") << "lOperandA"
                                   << "OPERAND A:" << QRect(16, 16, 73, 17);
        // The two "Number Of Columns:" captions take the room up to their boxes.
        QTest::newRow("lColumnsB") << "lColumnsB"
                                   << "Number Of Columns:" << QRect(456, 40, 104, 17);
        QTest::newRow("lRowsB") << "lRowsB"
                                << "Number Of Rows:" << QRect(328, 42, 89, 17);
        // 144 + 104 = 248, exactly where tColumnsA begins, so widening this caption would make it
        // run under its box.
        QTest::newRow("lColumnsA") << "lColumnsA"
                                   << "Number Of Columns:" << QRect(144, 40, 104, 17);
        QTest::newRow("lRowsA") << "lRowsA"
                                << "Number Of Rows:" << QRect(16, 40, 89, 17);
    }
    void controlsSitAtTheirDesignedPlaces() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, pixels);
        QWidget* control = f.child(name.toLatin1().constData());
        QVERIFY(control->isVisible());
        QCOMPARE(ControlText(control), caption);
        // Visibility and caption are checked before this line because they hold at any resolution;
        // the rectangles are given for 96 dpi alone.
        SKIP_UNLESS_96_DPI(control);
        QCOMPARE(control->geometry(), pixels);
    }

    void screenReaderHearsTheCaptions() {
        // Asks the accessibility layer for the name a screen reader would speak, which for a box
        // comes from its caption and not from its contents.
        const auto name = [](QWidget* w) {
            return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
        };
        QCOMPARE(name(f.box("tRowsA")), QString("Number Of Rows:"));
        QCOMPARE(name(f.box("tColumnsB")), QString("Number Of Columns:"));
        QCOMPARE(name(f.button("cEnterA")), QString("E"));
        QCOMPARE(name(f.button("cAdd")), QString("Evaluate"));
        // A grid is named by its caption, without the colon.
        QCOMPARE(name(f.grid("mDataGridA")), QString("OPERAND A"));
        QCOMPARE(name(f.grid("mDataGridB")), QString("OPERAND B"));
        QCOMPARE(name(f.grid("mDataGridR")), QString("RESULT"));
        // The chooser's controls can be asked for their names only once this click has created it.
        f.click("Command1");
        fFunctions* chooser = f.chooser();
        QCOMPARE(name(chooser), QString("Functions"));
        auto* option = chooser->findChild<QRadioButton*>("oAdd");
        QCOMPARE(name(option), QString("Add Matrces (R = A + B)"));
        // The role is what lets a screen reader announce the option as a radio button, so the name
        // alone is not enough.
        QCOMPARE(QAccessible::queryAccessibleInterface(option)->role(), QAccessible::RadioButton);
        QCOMPARE(name(chooser->findChild<QLineEdit*>("tExchangeRows1")), QString("R1:"));
        // The two boxes captioned "Times" are told apart.
        QCOMPARE(name(chooser->findChild<QLineEdit*>("tRotateRight")),
                 QString("Times to rotate right"));
        QCOMPARE(name(chooser->findChild<QLineEdit*>("tRotateBottom")),
                 QString("Times to rotate bottom"));
    }

    void clientAreaAndLine() {
        SKIP_UNLESS_96_DPI(f.window);
        // 9135 x 6810 twips; the line runs from (0, 3600) to (9000, 3600).
        QCOMPARE(f.window->centralWidget()->size(), QSize(609, 454));
        QWidget* line = f.child("Line1");
        QCOMPARE(line->x(), 0);
        // 3600 x 96 / 1440 = 240, and the length follows in the same way: 9000 x 96 / 1440 = 600.
        QCOMPARE(line->y(), 240);
        QCOMPARE(line->width(), 600);
    }

    void tabVisitsControlsInDesignedOrder() {
        // The walk needs a known start; the thirteenth press must lead back to this box, which
        // shows that the order is a closed ring of thirteen controls.
        f.box("tRowsA")->setFocus();
        QStringList visited;
        for (int i = 0; i < 13; ++i) {
            // The key goes to whichever widget has the focus at that moment, since each press
            // moves it. A grid must let Tab through to the next control instead of keeping it for
            // its cells.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        // The hidden editor boxes are passed over.
        QCOMPARE(visited, QStringList({"tColumnsA", "mDataGridA", "tRowsB", "tColumnsB",
                                       "mDataGridB", "mDataGridR", "cAdd", "cEnterA", "cEnterB",
                                       "cExit", "Command1", "tOutputR", "tRowsA"}));
    }

    void menusHaveTheirItems() {
        auto* help = f.window->findChild<QMenu*>("mHelp");
        QVERIFY(help);
        QCOMPARE(help->title(), QString("&Help"));
        const QList<QAction*> items = help->actions();
        // A failed QCOMPARE leaves the test function, so the indexed reads below are reached only
        // with three items present.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0]->objectName(), QString("mContents"));
        QCOMPARE(items[0]->text(), QString("&Contents"));
        QCOMPARE(items[1]->objectName(), QString("m1"));
        QVERIFY(items[1]->isSeparator());
        QCOMPARE(items[2]->objectName(), QString("mAboutUs"));
        QCOMPARE(items[2]->text(), QString("&About Us"));
        const QList<QAction*> bar = f.window->menuBar()->actions();
        QCOMPARE(bar.size(), 2);
        // A menu and its entry on the bar are separate objects. The entry is the menu's own
        // action, and it carries the name mHelp as well.
        QCOMPARE(bar[0], help->menuAction());
        QCOMPARE(bar[0]->objectName(), QString("mHelp"));
        QCOMPARE(bar[1]->objectName(), QString("mExit"));
        QCOMPARE(bar[1]->text(), QString("&Exit"));
        // Exit is a plain command on the bar: it acts at once and opens no list.
        QVERIFY(bar[1]->menu() == nullptr);

        const GridSnapshot a = Snapshot(*f.grid("mDataGridA"));
        // Choosing Contents shows no message and leaves grid A as it was.
        items[0]->trigger();
        QVERIFY(f.boxes.seen.isEmpty());
        QCOMPARE(Snapshot(*f.grid("mDataGridA")), a);
    }

    void aboutBoxShowsThreeLines() {
        f.window->findChild<QAction*>("mAboutUs")->trigger();
        const QList<SeenBox> seen = f.takeBoxes();
        QCOMPARE(seen.size(), 1);
        const SeenBox& box = seen.first();
        QCOMPARE(box.title, QString("About Us"));
        QCOMPARE(box.buttons, QStringList({"OK"}));
        // A carriage return alone between the lines, no line feed.
        QVERIFY(!box.text.contains('\n'));
        // Splitting at the carriage return gives three parts only if exactly two of them stand in
        // the text.
        const QStringList lines = box.text.split('\r');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(box.lines, 3);
        QVERIFY(!lines[0].isEmpty() && !lines[0].startsWith(' '));
        // The second and third lines are set in by exactly 18 blanks: the text must start with
        // them, and the character at index 18, the nineteenth, must not be another.
        const QString indent(18, ' ');
        for (const QString& line : {lines[1], lines[2]}) {
            QVERIFY(line.startsWith(indent));
            QVERIFY(line.at(18) != ' ');
        }
        QVERIFY(lines[1].contains('@'));
        QVERIFY(lines[2].contains(".example"));
    }

    void enterResizesAndKeepsTexts() {
        GridView* a = f.grid("mDataGridA");
        f.fillGrid("mDataGridA", 2, 2, {"1", "2", "3", "4"});
        // Texts keep their row and column, not their place in the list. With four columns a row,
        // the "3" of cell (1, 0) moves from entry 2 to entry 4.
        f.enterSize('A', "3", "4");
        QVERIFY(f.boxes.seen.isEmpty());
        QCOMPARE(a->Rows(), 3);
        QCOMPARE(a->Cols(), 4);
        QCOMPARE(Texts(*a), QStringList({"1", "2", "", "", "3", "4", "", "", "", "", "", ""}));
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(a->ColWidth(c), 560);
            QCOMPARE(a->ColAlignment(c), std::int16_t(0));
        }
        for (int r = 0; r < 3; ++r)
            QCOMPARE(a->RowHeight(r), 280);
        // Shrinking and growing back: the third row and column come back empty.
        a->SetTextMatrix(2, 2, "9");
        // Going down to 2 by 2 drops the "9" in (2, 2). If its text were merely hidden, it would
        // show again after the next growth.
        f.enterSize('A', "2", "2");
        f.enterSize('A', "3", "3");
        QCOMPARE(Texts(*a), QStringList({"1", "2", "", "3", "4", "", "", "", ""}));
        // Enter for operand A must leave operand B at its own size.
        QCOMPARE(Snapshot(*f.grid("mDataGridB")).rows, 2);
    }

    // A result is built in the look of the grid it goes into: formatted as that look, it
    // keeps no row's or column's format apart.
    void resultsTakeTheirGridsLook_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("gridName");
        QTest::newRow("Multiply writes R") << "oMultiply"
                                           << "mDataGridR";
        QTest::newRow("Move writes A") << "oMove"
                                       << "mDataGridA";
    }
    // Runs an operation through the chooser and then inspects the store now behind the target
    // grid: first its content, to prove that the result arrived, then its look.
    void resultsTakeTheirGridsLook() {
        QFETCH(QString, option);
        QFETCH(QString, gridName);
        f.fillGrid("mDataGridA", 2, 3, {"1", "2", "3", "4", "5", "6"});
        f.fillGrid("mDataGridB", 3, 2, {"7", "8", "9", "10", "11", "12"});
        // Gives Move a text to carry from R to A. Multiply overwrites it.
        f.grid("mDataGridR")->SetTextMatrix(0, 0, "5");
        f.click("Command1");
        f.choose(option.toLatin1().constData());
        f.click("cAdd");
        QCOMPARE(f.takeBoxes().size(), 0);
        const MemoryGrid& store = f.grid(gridName.toLatin1().constData())->gridModel()->store();
        // For Multiply the first cell is 1 x 7 + 2 x 9 + 3 x 11 = 58. For Move it is the "5" put
        // into R above.
        QCOMPARE(store.TextMatrix(0, 0), option == "oMove" ? std::string("5") : "58");
        // A newly built model supplies the reference look. It is copied into a variable because
        // that model is a temporary, gone at the end of this statement.
        const MemoryGrid::Look look = GridModel().store().DefaultLook();
        QCOMPARE(store.DefaultLook().colWidth, look.colWidth);
        QCOMPARE(store.DefaultLook().rowHeight, look.rowHeight);
        QCOMPARE(store.DefaultLook().alignment, look.alignment);
        // Exceptions are widths, heights or alignments held for single columns or rows. A result
        // that had set them one by one would show the same but fail here.
        QVERIFY(store.ColWidths().exceptions().empty());
        QVERIFY(store.RowHeights().exceptions().empty());
        QVERIFY(store.ColAlignments().exceptions().empty());
    }

    void enterRoundsHalvesToEven_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        // 2.5 and 3.5 lie midway between two whole numbers, and both go to the even one, 2 and 4.
        // Rounding halves upwards would give 3 for the first.
        QTest::newRow("2.5 gives 2") << "2.5" << 2;
        QTest::newRow("3.5 gives 4") << "3.5" << 4;
        QTest::newRow("2.6 gives 3") << "2.6" << 3;
        // Blanks around the number are ignored and exponent notation is read, so 5e0 means five
        // rows.
        QTest::newRow("blanks and exponent") << " 5e0 " << 5;
        QTest::newRow("1.4 gives 1") << "1.4" << 1;
    }
    void enterRoundsHalvesToEven() {
        QFETCH(QString, text);
        QFETCH(int, rows);
        f.box("tRowsB")->setText(text);
        f.click("cEnterB");
        QVERIFY(f.boxes.seen.isEmpty());
        QCOMPARE(f.grid("mDataGridB")->Rows(), rows);
        // The box keeps the text as typed. After "2.5" it does not change to the 2 that was used.
        QCOMPARE(f.box("tRowsB")->text(), text);
    }

    void enterRefusesBadBoxes_data() {
        QTest::addColumn<QString>("rowsText");
        QTest::addColumn<QString>("columnsText");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QString>("rowsAfter");
        QTest::addColumn<QString>("columnsAfter");
        // Each box is judged apart: the letters are refused and their box emptied, with the rows
        // left at 2, while the good column count of 3 is still applied.
        QTest::newRow("letters in rows, columns good")
            << "x"
            << "3" << QStringList{"Enter Numeric Value For Number Of Rows"} << 2 << 3 << ""
            << "3";
        // An empty box counts as not numeric, just as letters do. Each bad box brings its own
        // message.
        QTest::newRow("both bad: two boxes, rows first")
            << ""
            << "a1"
            << QStringList{"Enter Numeric Value For Number Of Rows",
                           "Enter Numeric Value For Number Of Columns"}
            << 2 << 2 << ""
            << "";
        // A number out of range gets another message than letters do, and its text stays in the
        // box.
        QTest::newRow("zero rows")
            << "0"
            << "3" << QStringList{"Enter A Number Of Rows From 1 To 32767"} << 2 << 3 << "0"
            << "3";
        // 0.5 lies midway between 0 and 1 and goes to the even 0, so it is refused by the range
        // check, although it is greater than zero.
        QTest::newRow("0.5 rounds to zero")
            << "0.5"
            << "2" << QStringList{"Enter A Number Of Rows From 1 To 32767"} << 2 << 2 << "0.5"
            << "2";
        QTest::newRow("negative columns")
            << "3"
            << "-1" << QStringList{"Enter A Number Of Columns From 1 To 32767"} << 3 << 2 << "3"
            << "-1";
        // One more than the limit of 32767. The row count of 1 is still applied.
        QTest::newRow("32768 columns")
            << "1"
            << "32768" << QStringList{"Enter A Number Of Columns From 1 To 32767"} << 1 << 2 << "1"
            << "32768";
        // The range must be judged before the value is narrowed to an integer; cut down to 32
        // bits, such a number could pass for an ordinary size.
        QTest::newRow("beyond 32 bits") << "1e12"
                                        << "1e300"
                                        << QStringList{"Enter A Number Of Rows From 1 To 32767",
                                                       "Enter A Number Of Columns From 1 To 32767"}
                                        << 2 << 2 << "1e12"
                                        << "1e300";
    }
    void enterRefusesBadBoxes() {
        QFETCH(QString, rowsText);
        QFETCH(QString, columnsText);
        QFETCH(QStringList, messages);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QString, rowsAfter);
        QFETCH(QString, columnsAfter);
        f.enterSize('A', rowsText, columnsText);
        const QList<SeenBox> seen = f.takeBoxes();
        // The whole list is compared, so a missing, surplus or misplaced message fails. It also
        // guards the loop below, which would pass unnoticed over an empty list.
        QCOMPARE(MessageTexts(seen), messages);
        for (const SeenBox& box : seen) {
            QCOMPARE(box.title, QString("Error"));
            QCOMPARE(box.buttons, QStringList({"OK"}));
        }
        QCOMPARE(f.grid("mDataGridA")->Rows(), rows);
        QCOMPARE(f.grid("mDataGridA")->Cols(), cols);
        QCOMPARE(f.box("tRowsA")->text(), rowsAfter);
        QCOMPARE(f.box("tColumnsA")->text(), columnsAfter);
    }

    // Typing alone leaves the grid at two rows; the size is taken over only when an Enter button
    // is pressed.
    void typedSizeChangesNothingUntilEnter() {
        f.box("tRowsB")->setText("5");
        QCOMPARE(f.grid("mDataGridB")->Rows(), 2);
    }

    void largestGridIsSizedAndShrunkBack() {
        GridView* b = f.grid("mDataGridB");
        f.fillGrid("mDataGridB", 2, 2, {"1", "2", "3", "4"});
        // The largest size allowed both ways, 32767 x 32767 = 1,073,676,289 cells, which could
        // hardly be handled if each cell had storage of its own.
        f.enterSize('B', "32767", "32767");
        QVERIFY(f.boxes.seen.isEmpty());
        QCOMPARE(b->Rows(), 32767);
        QCOMPARE(b->Cols(), 32767);
        // Indexes start at zero, so 32766 is the last row and column. They have the usual height
        // and width without having been set one by one.
        QCOMPARE(b->RowHeight(32766), 280);
        QCOMPARE(b->ColWidth(32766), 560);
        QCOMPARE(b->TextMatrix(32766, 32766), std::string());
        // Only cells with a text are counted, so the four filled ones are still all there is after
        // the growth.
        QCOMPARE(b->gridModel()->store().TextCellCount(), std::size_t(4));
        f.enterSize('B', "2", "2");
        QCOMPARE(Texts(*b), QStringList({"1", "2", "3", "4"}));
    }

    void hoverShowsATextWiderThanItsColumn_data() {
        QTest::addColumn<QString>("text");
        // An empty tip means that none may appear.
        QTest::addColumn<QString>("tip");
        QTest::newRow("wider than the column") << "-4.44089209850063E-17"
                                               << "-4.44089209850063E-17";
        QTest::newRow("fits its column") << "0"
                                         << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void hoverShowsATextWiderThanItsColumn() {
        QFETCH(QString, text);
        QFETCH(QString, tip);
        GridView* r = f.grid("mDataGridR");
        r->SetTextMatrix(1, 0, text.toStdString());
        // The centre of the cell is in viewport coordinates, so the event goes to the viewport and
        // not to the grid around it.
        const QPoint at = r->CellRect(1, 0).center();
        // The event carries the place twice, within the widget and on the screen. Sending it
        // directly spares the wait for the usual hover delay.
        QHelpEvent hover(QEvent::ToolTip, at, r->viewport()->mapToGlobal(at));
        QApplication::sendEvent(r->viewport(), &hover);
        // No visible tip is read as an empty text, so one comparison serves the rows with a tip
        // and those without.
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tip);
        // The tip belongs to the whole application and not to this grid, so it is dismissed here
        // instead of being left for the next row.
        QToolTip::hideText();
    }

    void exitEndsTheProgram_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("Exit button") << false;
        QTest::newRow("Exit menu command") << true;
    }
    void exitEndsTheProgram() {
        QFETCH(bool, fromMenu);
        // Opens the chooser first, to show that leaving the program also takes down this second
        // window.
        f.click("Command1");
        // A QPointer turns null when its object is destroyed, so the test can ask about the
        // chooser afterwards without touching freed memory.
        QPointer<fFunctions> chooser = f.chooser();
        QVERIFY(chooser && chooser->isVisible());
        QSignalSpy ended(f.window.get(), &fLumetra::programEnded);
        if (fromMenu)
            f.window->findChild<QAction*>("mExit")->trigger();
        else
            f.click("cExit");
        // The signal must come exactly once, even though leaving also hides the main window.
        QCOMPARE(ended.count(), 1);
        // The window is hidden but still exists, which is why it can be asked here; the chooser,
        // by contrast, is destroyed.
        QVERIFY(!f.window->isVisible());
        QVERIFY(chooser.isNull());
        QVERIFY(f.boxes.seen.isEmpty());
    }

    void closingTheWindowEndsTheProgram() {
        f.click("cAdd"); // creates the chooser, hidden
        QPointer<fFunctions> chooser = f.chooser();
        // A chooser that is hidden and was never opened by the user must be destroyed too, or it
        // would outlive the main window.
        QVERIFY(chooser && !chooser->isVisible());
        QSignalSpy ended(f.window.get(), &fLumetra::programEnded);
        // Closing the window directly, with neither the button nor the menu, must end the program
        // in the same way.
        f.window->close();
        QCOMPARE(ended.count(), 1);
        QVERIFY(chooser.isNull());
    }
};

// These tests show real widgets and move the focus, so they need a full QApplication, unlike the
// tests of the bare model.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
