/*
 * Drives the grids through synthetic keys, clicks and menu choices, then compares texts, sizes,
 * selection, focus and message boxes with literal expectations. Test functions with a _data
 * partner run once per row of that partner's table and read the row with QFETCH. The window is
 * reached through the fixture object f, which also collects the message boxes that were shown, so
 * a test either takes them or checks that none are left. The clipboard is shared by the whole
 * process, so a test puts its own text there before a paste or a copy.
 */
#include "support/WindowFixture.h"

#include "ui/GridModel.h"

#include <QClipboard>
#include <QSignalSpy>

namespace {

// The clipboard object belongs to the application and exists once QTEST_MAIN has built it, so it
// is fetched at each use and never deleted here.
QClipboard* Clipboard() {
    return QGuiApplication::clipboard();
}

// A grid's selected block as (left, top, columns, rows).
QRect Selected(const GridView& grid) {
    const CellRange block = grid.SelectedBlock();
    // QRect takes x before y and width before height, so columns come first: rows 1 to 3 of
    // columns 1 and 2 give QRect(1, 1, 2, 3).
    return QRect(block.left, block.top, block.cols, block.rows);
}

// Gives the grid the focus with (row, col) current, from the keyboard.
void FocusCell(GridView* grid, int row, int col) {
    // The arrow keys move relative to the current cell, so the target is reached when (0, 0) is
    // current beforehand. For (1, 1) that is one Down and one Right.
    grid->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(grid, Qt::Key_Down);
    for (int j = 0; j < col; ++j)
        QTest::keyClick(grid, Qt::Key_Right);
}

// Joins object name and text with a space, so a separator, which has neither, shows up as a lone
// space. The text keeps its ampersands, which lets a test check the mnemonics too.
QStringList MenuItems(const QMenu* menu) {
    QStringList items;
    for (const QAction* action : menu->actions())
        items << action->objectName() + " " + action->text();
    return items;
}

} // namespace

// Qt Test runs the private slots. A failed QVERIFY or QCOMPARE returns from the function, so later
// lines may rely on what an earlier check established.
class ClipboardTest : public WindowTest {
    Q_OBJECT
private slots:
    void pasteGrowsTheGrid_data() {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("Ctrl+V on the grid") << false;
        QTest::newRow("Paste in the context menu") << true;
    }
    void pasteGrowsTheGrid() {
        QFETCH(bool, byMenu);
        GridView* a = f.grid("mDataGridA");
        f.fillGrid("mDataGridA", 2, 2, {"1", "2", "3", "4"});
        // Three rows of two cells. The last line end closes the third row and must not count as a
        // fourth.
        Clipboard()->setText("5\t6\n7\t8\n9\t10\n");
        if (byMenu) {
            // The menu is opened on (1, 1), which makes that cell current, so both ways of pasting
            // start from the same cell.
            f.chooseFromMenu("mDataGridA", 1, 1, "Paste");
        } else {
            FocusCell(a, 1, 1);
            QTest::keySequence(a, QKeySequence::Paste);
        }
        QVERIFY(f.boxes.seen.isEmpty());
        // Texts run row by row. The block starts at (1, 1), so the grid needs 1 + 3 = 4 rows and 1
        // + 2 = 3 columns; the old 4 is replaced by 5, and cells outside the block keep their text
        // or are empty.
        QCOMPARE(Snapshot(*a),
                 (GridSnapshot{4, 3, {"1", "2", "", "3", "5", "6", "", "7", "8", "", "9", "10"}}));
        // The boxes of A follow the growth to 4 rows and 3 columns, while those of B stay at 2 and
        // 2.
        QCOMPARE(f.sizeBoxes(), QStringList({"4", "3", "2", "2"}));
        // Column 2 was made by the paste and must look like the two that were there before. The
        // cast gives both sides of QCOMPARE the same type, which it requires.
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(a->ColWidth(c), 560);
            QCOMPARE(a->ColAlignment(c), std::int16_t(0));
        }
        for (int r = 0; r < 4; ++r)
            QCOMPARE(a->RowHeight(r), 280);
        // The pasted block is left selected, from (1, 1) over two columns and three rows.
        QCOMPARE(Selected(*a), QRect(1, 1, 2, 3));
        QCOMPARE(QApplication::focusWidget(), a);
        QVERIFY(!f.box("tInputA")->isVisible());
    }

    // R holds the texts of a product; a copy takes them as held, or in the bracket form.
    void copyTakesTheTextsAsHeld_data() {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("copied");
        // An empty item stands for the copy key; otherwise it names the menu entry to choose.
        QTest::newRow("Ctrl+C, point locale") << "." << true << ""
                                              << "0.5\t0.25\n2\t0.75\n";
        QTest::newRow("Copy in the menu, comma locale") << "," << true << "Copy"
                                                        << "0,5\t0,25\n2\t0,75\n";
        // The bracket form uses decimal points whatever the locale, and separates cells by spaces
        // and rows by semicolons.
        QTest::newRow("Copy As Matrix writes points") << "," << true << "Copy As Matrix"
                                                      << "[0.5 0.25; 2 0.75]";
        // Without a selection made by the test, the copy holds just cell (0, 0), still with a line
        // end.
        QTest::newRow("nothing selected takes the current cell") << "." << false << ""
                                                                 << "0.5\n";
    }
    void copyTakesTheTextsAsHeld() {
        QFETCH(QString, separator);
        QFETCH(bool, selectAll);
        QFETCH(QString, item);
        QFETCH(QString, copied);
        if (separator == ",") {
            // The default locale is changed before the window is opened again, so that the window
            // works with the comma as its decimal separator.
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
            f.open();
        }
        // The text is taken by value because replace() changes it in place. With a comma, 0.5
        // becomes 0,5; texts without a point pass through as they are.
        const auto n = [&](QString text) { return text.replace(".", separator); };
        f.fillGrid("mDataGridA", 2, 2, {n("0.5"), "1", "2", "3"});
        f.fillGrid("mDataGridB", 2, 2, {"1", "0", "0", n("0.25")});
        // These steps put the product of A and B in R, in this order. With A = [0.5 1; 2 3] and B
        // = [1 0; 0 0.25], the second cell is 0.5 * 0 + 1 * 0.25 = 0.25 and the fourth is 2 * 0 +
        // 3 * 0.25 = 0.75.
        f.click("Command1");
        f.choose("oMultiply");
        f.click("cAdd");
        GridView* r = f.grid("mDataGridR");
        QCOMPARE(Texts(*r), QStringList({n("0.5"), n("0.25"), "2", n("0.75")}));
        // A known text goes in first, so a copy that does nothing fails the comparison instead of
        // passing on what an earlier row left behind.
        Clipboard()->setText("before");
        r->setFocus(Qt::OtherFocusReason);
        if (selectAll)
            QTest::keySequence(r, QKeySequence::SelectAll);
        if (item.isEmpty())
            QTest::keySequence(r, QKeySequence::Copy);
        else
            f.chooseFromMenu("mDataGridR", 1, 1, item); // within the selection, which stays
        QCOMPARE(Clipboard()->text(), copied);
        QVERIFY(f.boxes.seen.isEmpty());
    }

    // A refused paste shows one box and changes no grid and no size box.
    void refusedPasteChangesNothing_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("columnsOfA");
        QTest::addColumn<QString>("message");
        // Rows and columns in the messages count from 1 within the pasted block, not within the
        // grid: the x lies at (1, 1) of the block counted from 0.
        QTest::newRow("a cell that is no number")
            << "1\t2\n3\tx\n"
            << 2 << "Row 2, Column 2 Of The Pasted Block Is Not A Number";
        QTest::newRow("ragged rows")
            << "1\t2\n3\n"
            << 2 << "Row 2 Of The Pasted Block Has 1 Cells Where Row 1 Has 2";
        // The paste starts in the last column, index 32766, and is two columns wide, so it would
        // need 32768 columns.
        QTest::newRow("too large at the current cell")
            << "1\t2" << 32767
            << "The Pasted Block Does Not Fit In A Grid Of 32767 Rows And 32767 Columns";
        // Blank text counts as nothing to paste, not as a single empty cell.
        QTest::newRow("nothing to paste") << " \n"
                                          << 2 << "The Clipboard Holds No Numbers To Paste";
    }
    void refusedPasteChangesNothing() {
        QFETCH(QString, clipboard);
        QFETCH(int, columnsOfA);
        QFETCH(QString, message);
        GridView* a = f.grid("mDataGridA");
        f.enterSize('A', "2", QString::number(columnsOfA));
        a->SetTextMatrix(0, 0, "1");
        f.grid("mDataGridB")->SetTextMatrix(1, 1, "2");
        // Text in a size box must survive the refusal as well. It is set before the snapshots and
        // sizeBoxes() are taken, so the later comparison covers it.
        f.box("tRowsB")->setText("5");
        const GridSnapshot before[] = {Snapshot(*a), Snapshot(*f.grid("mDataGridB")),
                                       Snapshot(*f.grid("mDataGridR"))};
        const QStringList boxes = f.sizeBoxes();
        Clipboard()->setText(clipboard);
        a->setFocus(Qt::OtherFocusReason);
        // The last cell is made current, so a two-column block would have to grow the grid. The
        // refusal must therefore come before any growth, not just before the texts are written.
        a->SetCurrentCell(1, columnsOfA - 1);
        QTest::keySequence(a, QKeySequence::Paste);
        const QList<SeenBox> seen = f.takeBoxes();
        QCOMPARE(MessageTexts(seen), QStringList({message}));
        // The comparison above proved that there is exactly one box, so first() has an element to
        // return.
        QCOMPARE(seen.first().title, QString("Error"));
        QCOMPARE(Snapshot(*a), before[0]);
        QCOMPARE(Snapshot(*f.grid("mDataGridB")), before[1]);
        QCOMPARE(Snapshot(*f.grid("mDataGridR")), before[2]);
        QCOMPARE(f.sizeBoxes(), boxes);
        QCOMPARE(QApplication::focusWidget(), a);
    }

    // Ctrl+V in an open editor: a block closes it and takes the place of the typed text, a
    // refused block leaves it as it was, and a single cell is added to the box's text.
    void pasteFromAnOpenEditor_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("editorText");
        QTest::addColumn<QStringList>("texts");
        // The editor lies over (1, 0), so the block fills the second row. The 5 replaces the typed
        // 7 instead of being added to it.
        QTest::newRow("a block closes the editor")
            << "5\t6\n"
            << QStringList() << "" << QStringList({"", "", "5", "6"});
        QTest::newRow("a refused block keeps the editor")
            << "5\tx\n"
            << QStringList({"Row 1, Column 2 Of The Pasted Block Is Not A Number"}) << "7"
            << QStringList({"", "", "", ""});
        // The 5 is inserted after the typed 7, giving 75. The grid stays empty because the editor
        // is still open and has stored nothing.
        QTest::newRow("one cell goes into the editor without its line end")
            << "5\r\n"
            << QStringList() << "75" << QStringList({"", "", "", ""});
    }
    void pasteFromAnOpenEditor() {
        QFETCH(QString, clipboard);
        QFETCH(QStringList, messages);
        QFETCH(QString, editorText);
        QFETCH(QStringList, texts);
        Clipboard()->setText(clipboard);
        f.typeCell("mDataGridA", 1, 0, "7");
        QLineEdit* box = f.box("tInputA");
        QTest::keySequence(box, QKeySequence::Paste);
        QCOMPARE(MessageTexts(f.takeBoxes()), messages);
        QCOMPARE(Texts(*f.grid("mDataGridA")), texts);
        // The block fits from (1, 0) in a 2 x 2 grid, so no size box changes in any row of the
        // table.
        QCOMPARE(f.sizeBoxes(), QStringList({"2", "2", "2", "2"}));
        // An empty editorText marks the rows in which the editor must have closed and given the
        // focus back to the grid.
        if (editorText.isEmpty()) {
            QVERIFY(!box->isVisible());
            QCOMPARE(QApplication::focusWidget(), f.grid("mDataGridA"));
        } else {
            QVERIFY(box->isVisible());
            QCOMPARE(box->text(), editorText);
            QCOMPARE(QApplication::focusWidget(), box);
        }
    }

    void typingOpensTheEditor_data() {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<char>("key");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a digit") << "." << '7' << true;
        QTest::newRow("a minus sign") << "." << '-' << true;
        QTest::newRow("a plus sign") << "." << '+' << true;
        QTest::newRow("the decimal point") << "." << '.' << true;
        // The letter may occur inside a number such as 1e5, but it cannot begin one.
        QTest::newRow("a letter opens nothing") << "." << 'e' << false;
        QTest::newRow("the comma of a comma locale") << "," << ',' << true;
        QTest::newRow("a point in a comma locale opens nothing") << "," << '.' << false;
    }
    void typingOpensTheEditor() {
        QFETCH(QString, separator);
        QFETCH(char, key);
        QFETCH(bool, opens);
        if (separator == ",") {
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
            f.open();
        }
        GridView* b = f.grid("mDataGridB");
        FocusCell(b, 1, 1);
        QTest::keyClick(b, key);
        QLineEdit* box = f.box("tInputB");
        QCOMPARE(box->isVisible(), opens);
        if (!opens) {
            QCOMPARE(QApplication::focusWidget(), b);
            return;
        }
        // The key that opens the editor is also its first character; it must be neither lost nor
        // entered twice.
        QCOMPARE(box->text(), QString(QChar(key)));
        QCOMPARE(QApplication::focusWidget(), box);
        // The editor lies over the current cell and stores there.
        QTest::keyClicks(box, "5");
        QTest::keyClick(box, Qt::Key_Tab);
        // The cell holds the text as typed, without normalizing: a plus sign gives +5 and a comma
        // gives ,5.
        const std::string typed{key, '5'};
        QCOMPARE(b->TextMatrix(1, 1), typed);
        // The other three cells of the 2 x 2 grid stay empty, so the text went to one cell and no
        // further.
        QCOMPARE(Texts(*b).count(QString()), 3);
    }

    // Keys in an open editor over a 2 x 2 grid whose cell (0, 0) holds 5. An editor that stays
    // open lies, empty, over (openRow, col); -1 is closed with the grid focused.
    void editorKeys_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("openRow");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        QTest::newRow("Return stores and opens below")
            << 0 << 1 << "7" << int(Qt::Key_Return) << QStringList({"5", "7", "", ""}) << 1 << none;
        QTest::newRow("Enter stores and opens below")
            << 0 << 0 << "7" << int(Qt::Key_Enter) << QStringList({"7", "", "", ""}) << 1 << none;
        QTest::newRow("Down stores and opens below")
            << 0 << 1 << "7" << int(Qt::Key_Down) << QStringList({"5", "7", "", ""}) << 1 << none;
        QTest::newRow("Up stores and opens above")
            << 1 << 1 << "7" << int(Qt::Key_Up) << QStringList({"5", "", "", "7"}) << 0 << none;
        // Moving past the last row closes the editor; it neither wraps to the top nor adds a row.
        QTest::newRow("Return on the last row closes")
            << 1 << 0 << "7" << int(Qt::Key_Return) << QStringList({"5", "", "7", ""}) << -1
            << none;
        QTest::newRow("Up on the first row closes")
            << 0 << 1 << "7" << int(Qt::Key_Up) << QStringList({"5", "7", "", ""}) << -1 << none;
        QTest::newRow("Escape keeps the former text")
            << 0 << 0 << "7" << int(Qt::Key_Escape) << QStringList({"5", "", "", ""}) << -1 << none;
        QTest::newRow("Escape runs no check on letters")
            << 0 << 0 << "x" << int(Qt::Key_Escape) << QStringList({"5", "", "", ""}) << -1 << none;
        // The refused x is dropped from the box, which stays open over the same cell, while the
        // cell keeps its 5.
        QTest::newRow("Return refuses letters and stays")
            << 0 << 0 << "x" << int(Qt::Key_Return) << QStringList({"5", "", "", ""}) << 0
            << QStringList({"Enter Numeric Value For The Matrix"});
    }
    void editorKeys() {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QStringList, texts);
        QFETCH(int, openRow);
        QFETCH(QStringList, messages);
        GridView* a = f.grid("mDataGridA");
        a->SetTextMatrix(0, 0, "5");
        f.typeCell("mDataGridA", row, col, typed);
        QLineEdit* box = f.box("tInputA");
        // Qt::Key_Enter is the key of the numeric keypad, so it is sent with the modifier that a
        // real press carries.
        const auto modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(box, Qt::Key(key), modifiers);
        QCOMPARE(MessageTexts(f.takeBoxes()), messages);
        QCOMPARE(Texts(*a), texts);
        if (openRow < 0) {
            QVERIFY(!box->isVisible());
            QCOMPARE(QApplication::focusWidget(), a);
            return;
        }
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), QString());
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(a->Row(), openRow);
        QCOMPARE(a->Col(), col);
        // CellRect() is in viewport coordinates and the box's geometry in those of its parent, so
        // the corner is mapped before the two are compared. mapTo() needs that parent to be an
        // ancestor of the viewport.
        const QPoint cell =
            a->viewport()->mapTo(box->parentWidget(), a->CellRect(openRow, col).topLeft());
        // The point lies four pixels inside the cell, so a small offset of the editor at the
        // cell's edge does not matter.
        QVERIFY(box->geometry().contains(cell + QPoint(4, 4)));
    }

    // Ctrl+A selects all of the largest grid; a copy of it is refused and leaves the clipboard
    // as it was, and Delete empties it as one change.
    void largestGridSelectsAllAndClears() {
        GridView* a = f.grid("mDataGridA");
        f.enterSize('A', "32767", "32767");
        // The cells are (0, 32766), (100, 32666) and (32766, 0), which touch the first and last
        // row and column. A clear that misses an edge of the selection would leave a text behind.
        for (int k : {0, 100, 32766})
            a->SetTextMatrix(k, 32766 - k, "1");
        Clipboard()->setText("before");
        a->setFocus(Qt::OtherFocusReason);
        QTest::keySequence(a, QKeySequence::SelectAll);
        QCOMPARE(Selected(*a), QRect(0, 0, 32767, 32767));
        QTest::keySequence(a, QKeySequence::Copy);
        QCOMPARE(MessageTexts(f.takeBoxes()), QStringList({"The Selection Is Too Large To Copy"}));
        QCOMPARE(Clipboard()->text(), QString("before"));
        // The spy is made after the texts are set, so it counts the signals of the Delete alone.
        QSignalSpy changed(a->model(), &QAbstractItemModel::dataChanged);
        QTest::keyClick(a, Qt::Key_Delete);
        // The store is asked for its count of texts, since reading the cells one by one would mean
        // over a billion reads.
        QCOMPARE(a->gridModel()->store().TextCellCount(), std::size_t(0));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(a->Rows(), 32767);
        QVERIFY(f.boxes.seen.isEmpty());
    }

    void clearEmptiesTheSelectedBlock() {
        GridView* b = f.grid("mDataGridB");
        f.fillGrid("mDataGridB", 3, 3, {"1", "2", "3", "4", "5", "6", "7", "8", "9"});
        // The top row comes before the left column here: the block covers rows 0 and 1 of columns
        // 1 and 2, the cells with 2, 3, 5 and 6.
        b->SelectBlock({0, 1, 2, 2});
        // The menu is opened on (1, 2), inside the block, so the right-click keeps the selection.
        f.chooseFromMenu("mDataGridB", 1, 2, "Clear");
        QCOMPARE(Texts(*b), QStringList({"1", "", "", "4", "", "", "7", "8", "9"}));
        QVERIFY(f.boxes.seen.isEmpty());
    }

    // Each way of selecting a block on grid A, starting from cell (0, 0): none opens the editor.
    void selectingOpensNoEditor_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QRect>("block");
        // The current cell is given as (column, row) to match QRect, the reverse of the (row,
        // column) order of the grid's calls.
        QTest::addColumn<QPoint>("current");
        QTest::newRow("a drag over four cells") << "drag" << QRect(0, 0, 2, 2) << QPoint(1, 1);
        // Press and release fall on the same cell, as in a plain click, which would open the
        // editor. Having moved over another cell in between makes it a drag.
        QTest::newRow("a drag back to its first cell")
            << "drag back" << QRect(0, 0, 1, 1) << QPoint(0, 0);
        QTest::newRow("Shift+click") << "shift click" << QRect(0, 0, 2, 2) << QPoint(1, 1);
        QTest::newRow("Shift+Down, Shift+Right")
            << "shift arrows" << QRect(0, 0, 2, 2) << QPoint(1, 1);
        QTest::newRow("a right-click makes the cell current")
            << "right click" << QRect(0, 1, 1, 1) << QPoint(0, 1);
    }
    void selectingOpensNoEditor() {
        QFETCH(QString, how);
        QFETCH(QRect, block);
        QFETCH(QPoint, current);
        GridView* a = f.grid("mDataGridA");
        QWidget* port = a->viewport();
        const auto at = [a](int row, int col) { return a->CellRect(row, col).center(); };
        a->setFocus(Qt::OtherFocusReason);
        if (how.startsWith("drag")) {
            QTest::mousePress(port, Qt::LeftButton, {}, at(0, 0));
            // Both drags pass through (1, 1) first, so the one that returns must shrink its
            // selection from four cells to one.
            QTest::mouseMove(port, at(1, 1));
            const QPoint end = how == "drag" ? at(1, 1) : at(0, 0);
            QTest::mouseMove(port, end);
            QTest::mouseRelease(port, Qt::LeftButton, {}, end);
        } else if (how == "shift click") {
            QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, at(1, 1));
        } else if (how == "shift arrows") {
            QTest::keyClick(a, Qt::Key_Down, Qt::ShiftModifier);
            QTest::keyClick(a, Qt::Key_Right, Qt::ShiftModifier);
        } else {
            f.rightClickCell("mDataGridA", 1, 0);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // The null test comes first, so a missing popup fails the check here instead of being
            // dereferenced.
            QVERIFY(menu && menu->parent() == a);
            // An open popup takes the input, so it is closed before the focus and the selection
            // are checked.
            menu->close();
        }
        QVERIFY(!f.box("tInputA")->isVisible());
        QCOMPARE(QApplication::focusWidget(), a);
        QCOMPARE(Selected(*a), block);
        QCOMPARE(QPoint(a->Col(), a->Row()), current);
    }

    // A refused check keeps the focus in the editor: the right-click that tried to leave it
    // opens no menu either.
    void rightClickRefusedByTheEditorOpensNoMenu() {
        // The click opens the editor with nothing typed, and empty text does not pass the numeric
        // check when the right-click tries to leave.
        f.clickCell("mDataGridA", 0, 0);
        f.rightClickCell("mDataGridA", 1, 1);
        QCOMPARE(MessageTexts(f.takeBoxes()), QStringList({"Enter Numeric Value For The Matrix"}));
        QVERIFY(QApplication::activePopupWidget() == nullptr);
        QCOMPARE(QApplication::focusWidget(), f.box("tInputA"));
        // The current cell must not have moved to row 1 although the click landed there.
        QCOMPARE(f.grid("mDataGridA")->Row(), 0);
    }

    // R holds results: its menu undoes, copies and saves only, and a paste on it changes nothing.
    void menusOfTheGrids_data() {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("items");
        // The history is empty: the items name no step. A separator follows them.
        // The mnemonics are marked; Undo and Redo are followed by the step's name.
        const QStringList copies{"aUndo Undo", "aRedo Redo", " ", "aCopy &Copy",
                                 "aCopyAsMatrix Copy As &Matrix"};
        const QStringList operand{"aPaste &Paste", "aClear C&lear", "aOpen &Open...",
                                  "aSaveAs Save &As..."};
        QTest::newRow("A") << "mDataGridA"
                           << "Cells of operand A" << copies + operand;
        QTest::newRow("B") << "mDataGridB"
                           << "Cells of operand B" << copies + operand;
        // R lacks the entries that would change its cells from outside: Paste, Clear and Open.
        QTest::newRow("R") << "mDataGridR"
                           << "Cells of the result" << copies + QStringList{"aSaveAs Save &As..."};
    }
    void menusOfTheGrids() {
        QFETCH(QString, grid);
        QFETCH(QString, name);
        QFETCH(QStringList, items);
        // Held in a variable because the pointers from constData() are valid only as long as the
        // byte array lives.
        const QByteArray gridName = grid.toLatin1();
        f.rightClickCell(gridName.constData(), 0, 0);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu && menu->parent() == f.grid(gridName.constData()));
        QCOMPARE(menu->accessibleName(), name);
        QCOMPARE(MenuItems(menu), items);
        menu->close();
        GridView* g = f.grid(gridName.constData());
        const GridSnapshot before = Snapshot(*g);
        Clipboard()->setText("8\t9\n");
        g->setFocus(Qt::OtherFocusReason);
        QTest::keySequence(g, QKeySequence::Paste);
        // One line covers both expectations: the snapshots must be equal for R and must differ for
        // A and B, where 8 and 9 land in the first row.
        QCOMPARE(Snapshot(*g) == before, grid == "mDataGridR");
        // The paste on R is ignored silently, with no message box.
        QVERIFY(f.boxes.seen.isEmpty());
    }
};

// Builds the application object that widgets and clipboard need and runs the slots. The moc output
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ClipboardTest)
#include "tst_clipboard.moc"
