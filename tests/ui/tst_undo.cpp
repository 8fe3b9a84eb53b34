#include "support/FileGestures.h"
#include "support/WindowFixture.h"

#include "ui/UndoHistory.h"
#include "ui/UndoSteps.h"

#include "evaluate/Memory.h"

#include <QClipboard>
#include <QMimeData>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The formats of a grid that differ from its look (560 twips wide, alignment 0, 280 high).
QStringList Formats(const CellGrid& grid) {
    QStringList formats;
    for (int c = 0; c < grid.Cols(); ++c)
        if (grid.ColWidth(c) != 560 || grid.ColAlignment(c) != 0)
            formats << QString("column %1: %2 wide, aligned %3")
                           .arg(c)
                           .arg(grid.ColWidth(c))
                           .arg(grid.ColAlignment(c));
    for (int r = 0; r < grid.Rows(); ++r)
        if (grid.RowHeight(r) != 280)
            formats << QString("row %1: %2 high").arg(r).arg(grid.RowHeight(r));
    return formats;
}

// A long number, so that a block of them is heavy enough to count against a byte limit.
QString LongNumber(int digit) {
    return QString::number(digit) + "." + QString(98, '0') + "1";
}

// Rows x cols long numbers of one leading digit, as the clipboard carries a block.
QString LongBlock(int rows, int cols, int digit) {
    QStringList lines;
    for (int i = 0; i < rows; ++i)
        lines << QStringList(cols, LongNumber(digit)).join('\t');
    return lines.join('\n') + '\n';
}

// The bytes the allocator has handed out and not had back, its headers and rounding included.
std::size_t HeapInUse() {
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}

// Whether HeapInUse sees the blocks handed out: not under a sanitizer's own allocator.
bool HeapIsSeen() {
    const std::size_t before = HeapInUse();
    const auto block = std::make_unique<char[]>(std::size_t{1} << 20);
    // Stored where the compiler must keep it, so that the allocation is not left out.
    static char* volatile kept = nullptr;
    kept = block.get();
    return HeapInUse() >= before + (std::size_t{1} << 20) && kept != nullptr;
}

// Undoes a test's use of the memory seam, however the test ends.
struct SeamReset {
    ~SeamReset() { memory::testing::FailAllocations({}); }
};

} // namespace

class UndoTest : public WindowTest {
    Q_OBJECT
private:
    QTemporaryDir folder_;

    // The three grids with their formats, and the four size boxes.
    struct State {
        QList<GridSnapshot> grids;
        QList<QStringList> formats;
        QStringList boxes;
    };
    State state() const {
        State s;
        for (const char* name : {"mDataGridA", "mDataGridB", "mDataGridR"}) {
            s.grids << Snapshot(*f.grid(name));
            s.formats << Formats(*f.grid(name));
        }
        s.boxes = f.sizeBoxes();
        return s;
    }
    void compareState(const State& expected) const {
        const State now = state();
        QCOMPARE(now.grids, expected.grids);
        QCOMPARE(now.formats, expected.formats);
        QCOMPARE(now.boxes, expected.boxes);
    }

    QAction* item(const char* gridName, const char* name) const {
        return f.grid(gridName)->findChild<QAction*>(name);
    }
    // "key on A" presses the key sequence on the focused grid A; "menu of B" chooses the
    // item of B's context menu.
    void step(const QString& how, QKeySequence::StandardKey key) const {
        const QByteArray gridName = "mDataGrid" + how.right(1).toLatin1();
        GridView* grid = f.grid(gridName.constData());
        if (how.startsWith("key")) {
            grid->setFocus(Qt::OtherFocusReason);
            QTest::keySequence(grid, key);
            return;
        }
        const char* name = key == QKeySequence::Undo ? "aUndo" : "aRedo";
        f.rightClickCell(gridName.constData(), 0, 0);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu && menu->actions().contains(item(gridName.constData(), name)));
        menu->close();
        QVERIFY(item(gridName.constData(), name)->isEnabled());
        item(gridName.constData(), name)->trigger();
    }
    void undo(const QString& how = "key on A") const { step(how, QKeySequence::Undo); }
    void redo(const QString& how = "key on A") const { step(how, QKeySequence::Redo); }
    // How many steps back the history goes from here: it undoes them all.
    int undoAll() const {
        int steps = 0;
        while (item("mDataGridA", "aUndo")->isEnabled() && steps < 1000) {
            item("mDataGridA", "aUndo")->trigger();
            ++steps;
        }
        return steps;
    }
    void paste(const char* gridName, int row, int col, const QString& text) const {
        QGuiApplication::clipboard()->setText(text);
        GridView* grid = f.grid(gridName);
        grid->setFocus(Qt::OtherFocusReason);
        grid->SetCurrentCell(row, col);
        QTest::keySequence(grid, QKeySequence::Paste);
    }
    void evaluate(const char* option) const {
        if (!f.chooser() || !f.chooser()->isVisible())
            f.click("Command1");
        f.choose(option);
        f.click("cAdd");
    }
    QString writeFile(const QString& name, const QByteArray& contents) const {
        const QString path = folder_.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(contents);
        return path;
    }

private slots:
    // A 4 x 4 A, formatted apart from its look in places, a 4 x 2 B and the 2 x 2 R of zeros:
    // one change, then one step back gives every grid, format and size box as before, and
    // one step forward gives them as the change left them.
    void oneStepTakesBackOneChange_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        QTest::newRow("a stored cell") << "edit"
                                       << "key on A" << none;
        QTest::newRow("E shrinking A brings its cells back") << "shrink"
                                                             << "menu of A" << none;
        QTest::newRow("E growing B") << "grow"
                                     << "key on R" << none;
        QTest::newRow("E with a refused rows box, columns sized")
            << "half"
            << "menu of B" << QStringList{"Enter Numeric Value For Number Of Rows"};
        QTest::newRow("a paste growing A") << "paste grows"
                                           << "key on A" << none;
        QTest::newRow("a paste within B") << "paste"
                                          << "menu of R" << none;
        QTest::newRow("a clear of a block") << "clear"
                                            << "key on B" << none;
        QTest::newRow("a file opened into A") << "open"
                                              << "menu of A" << none;
        QTest::newRow("a file dropped onto B") << "drop"
                                               << "key on B" << none;
        QTest::newRow("Multiply writes R") << "oMultiply"
                                           << "key on R" << none;
        QTest::newRow("Move writes A and its boxes") << "oMove"
                                                     << "menu of A" << none;
        QTest::newRow("Transpose writes R") << "oTranspose"
                                            << "menu of R" << none;
    }
    void oneStepTakesBackOneChange() {
        QFETCH(QString, change);
        QFETCH(QString, how);
        QFETCH(QStringList, messages);
        QStringList texts;
        for (int k = 1; k <= 16; ++k)
            texts << QString::number(k);
        f.fillGrid("mDataGridA", 4, 4, texts);
        GridView* a = f.grid("mDataGridA");
        a->SetColWidth(0, 700);
        a->SetColWidth(3, 900);
        a->SetColAlignment(2, 4);
        a->SetRowHeight(3, 400);
        f.box("tRowsA")->setText("4");
        f.box("tColumnsA")->setText("4");
        f.fillGrid("mDataGridB", 4, 2, {"1", "0", "0", "1", "2", "0", "0", "2"});
        f.box("tRowsB")->setText("4");
        const State before = state();

        if (change == "edit") {
            f.typeCell("mDataGridA", 1, 1, "7");
            QTest::keyClick(f.box("tInputA"), Qt::Key_Tab);
        } else if (change == "shrink") {
            f.enterSize('A', "2", "3");
        } else if (change == "grow") {
            f.enterSize('B', "5", "3");
        } else if (change == "half") {
            f.enterSize('A', "x", "2");
        } else if (change == "paste grows") {
            paste("mDataGridA", 3, 3, "5\t6\n7\t8\n");
        } else if (change == "paste") {
            paste("mDataGridB", 1, 0, "9\t9\n");
        } else if (change == "clear") {
            GridView* b = f.grid("mDataGridB");
            b->setFocus(Qt::OtherFocusReason);
            b->SelectBlock({1, 0, 2, 2});
            QTest::keyClick(b, Qt::Key_Delete);
        } else if (change == "open") {
            QVERIFY(folder_.isValid());
            const QString path = writeFile("m.csv", "1,2,3\n4,5,6\n");
            f.window->SetFilePathPicker(
                [path](GridFiles::FileDialog, const QString&) { return path; });
            f.chooseFromMenu("mDataGridA", 0, 0, "Open...");
        } else if (change == "drop") {
            QMimeData files;
            files.setUrls({QUrl::fromLocalFile(writeFile("d.csv", "1\n2\n3\n"))});
            QVERIFY(Drop(f.grid("mDataGridB")->viewport(), &files));
            QTRY_COMPARE(f.grid("mDataGridB")->Rows(), 3);
        } else {
            evaluate(change.toLatin1().constData());
        }
        QCOMPARE(MessageTexts(f.takeBoxes()), messages);
        const State after = state();
        QVERIFY(after.grids != before.grids || after.boxes != before.boxes);

        undo(how);
        compareState(before);
        QVERIFY(!item("mDataGridA", "aUndo")->isEnabled());
        redo(how);
        compareState(after);
        undo(how);
        compareState(before);
        QVERIFY(f.boxes.seen.isEmpty());
    }

    // Multiply, then Move: two steps back give A and R exactly as before each, two forward give
    // them again, and the items name the step they would take.
    void operationsStepBackInOrder() {
        f.fillGrid("mDataGridA", 2, 3, {"1", "2", "3", "4", "5", "6"});
        f.fillGrid("mDataGridB", 3, 2, {"7", "8", "9", "10", "11", "12"});
        f.box("tRowsA")->setText("2");
        f.box("tColumnsA")->setText("3");
        const State start = state();
        evaluate("oMultiply");
        const State multiplied = state();
        QCOMPARE(multiplied.grids[2], (GridSnapshot{2, 2, {"58", "64", "139", "154"}}));
        evaluate("oMove");
        const State moved = state();
        QCOMPARE(moved.grids[0], multiplied.grids[2]);
        QCOMPARE(moved.boxes, QStringList({"2", "2", "2", "2"}));
        QAction* undoItem = item("mDataGridR", "aUndo");
        QAction* redoItem = item("mDataGridR", "aRedo");
        QCOMPARE(undoItem->text(), QString("Undo Move"));

        undo("key on R");
        compareState(multiplied);
        QCOMPARE(undoItem->text(), QString("Undo Multiply"));
        QCOMPARE(redoItem->text(), QString("Redo Move"));
        undo("menu of A");
        compareState(start);
        QVERIFY(!undoItem->isEnabled());
        redo("key on B");
        compareState(multiplied);
        redo("menu of R");
        compareState(moved);
        QVERIFY(!redoItem->isEnabled());
        QVERIFY(f.boxes.seen.isEmpty());
    }

    // The items in every grid's menu are off until there is a step to take, and name it.
    void itemsFollowTheHistory() {
        QStringList items;
        const auto show = [&] {
            items.clear();
            for (const char* grid : {"mDataGridA", "mDataGridB", "mDataGridR"})
                for (const char* name : {"aUndo", "aRedo"}) {
                    const QAction* action = item(grid, name);
                    items << (action->isEnabled() ? "on " : "off ") + action->text();
                }
            items.removeDuplicates();
        };
        show();
        QCOMPARE(items, QStringList({"off Undo", "off Redo"}));
        paste("mDataGridA", 0, 0, "1\t2\n");
        show();
        QCOMPARE(items, QStringList({"on Undo Paste Into A", "off Redo"}));
        undo("menu of R");
        show();
        QCOMPARE(items, QStringList({"off Undo", "on Redo Paste Into A"}));
        // A new change drops the step that could be made again.
        f.enterSize('B', "3", "3");
        show();
        QCOMPARE(items, QStringList({"on Undo Resize B", "off Redo"}));
        // With nothing to undo, the key does nothing.
        undo("key on A");
        undo("key on A");
        QCOMPARE(Snapshot(*f.grid("mDataGridA")), (GridSnapshot{2, 2, {"", "", "", ""}}));
        QCOMPARE(Snapshot(*f.grid("mDataGridB")).rows, 2);
    }

    // An open editor and the size boxes undo their own typing; the grid's key undoes the grids.
    void editorAndBoxesKeepTheirOwnUndo() {
        GridView* a = f.grid("mDataGridA");
        f.typeCell("mDataGridA", 0, 0, "5");
        QTest::keyClick(f.box("tInputA"), Qt::Key_Tab);
        QCOMPARE(a->TextMatrix(0, 0), std::string("5"));

        f.typeCell("mDataGridA", 1, 1, "78");
        QLineEdit* editor = f.box("tInputA");
        QTest::keySequence(editor, QKeySequence::Undo);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->text(), QString());
        QCOMPARE(a->TextMatrix(0, 0), std::string("5"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), a);

        QLineEdit* rows = f.box("tRowsA");
        rows->setFocus(Qt::OtherFocusReason);
        rows->selectAll();
        QTest::keyClicks(rows, "9");
        QTest::keySequence(rows, QKeySequence::Undo);
        QCOMPARE(rows->text(), QString("2"));
        QCOMPARE(a->TextMatrix(0, 0), std::string("5"));

        undo("key on A");
        QCOMPARE(a->TextMatrix(0, 0), std::string());
        QCOMPARE(item("mDataGridA", "aRedo")->text(), QString("Redo Edit Cell Of A"));
        redo("key on A");
        QCOMPARE(a->TextMatrix(0, 0), std::string("5"));
        QVERIFY(f.boxes.seen.isEmpty());
    }

    // After a stored cell and a resize of A, an action refused with a message box, or one that
    // changes nothing, adds no step: two steps back give the start, two forward the resize.
    void refusedActionsAddNoStep_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("a paste that is no block")
            << "paste" << QStringList{"Row 1, Column 2 Of The Pasted Block Is Not A Number"};
        QTest::newRow("a file that is no matrix")
            << "open" << QStringList{"Row 1, Column 2 Of bad.csv On Line 1 Is Not A Number"};
        QTest::newRow("E with both boxes refused")
            << "size"
            << QStringList{"Enter Numeric Value For Number Of Rows",
                           "Enter A Number Of Columns From 1 To 32767"};
        QTest::newRow("an operation refused")
            << "add" << QStringList{"Enter Numeric Value For The Matrix"};
        QTest::newRow("a cell that is no number")
            << "edit" << QStringList{"Enter Numeric Value For The Matrix"};
        QTest::newRow("E to the same size") << "same size" << QStringList();
        QTest::newRow("a clear of empty cells") << "clear" << QStringList();
        QTest::newRow("a cell stored with its own text") << "same text" << QStringList();
    }
    void refusedActionsAddNoStep() {
        QFETCH(QString, action);
        QFETCH(QStringList, messages);
        f.fillGrid("mDataGridB", 2, 2, {"1", "2", "3", "4"});
        const State start = state();
        f.typeCell("mDataGridA", 0, 0, "6");
        QTest::keyClick(f.box("tInputA"), Qt::Key_Tab);
        f.enterSize('A', "3", "3");
        const State resized = state();
        if (action == "paste") {
            paste("mDataGridA", 0, 0, "1\tx\n");
        } else if (action == "open") {
            QVERIFY(folder_.isValid());
            const QString path = writeFile("bad.csv", "1,x\n");
            f.window->SetFilePathPicker(
                [path](GridFiles::FileDialog, const QString&) { return path; });
            f.chooseFromMenu("mDataGridA", 0, 0, "Open...");
        } else if (action == "size") {
            f.enterSize('A', "y", "0");
        } else if (action == "add") {
            evaluate("oAdd");
        } else if (action == "edit") {
            f.typeCell("mDataGridA", 1, 1, "x");
            QTest::keyClick(f.box("tInputA"), Qt::Key_Tab);
            QTest::keyClick(f.box("tInputA"), Qt::Key_Escape);
        } else if (action == "same size") {
            f.enterSize('A', "3", "3");
        } else if (action == "clear") {
            GridView* a = f.grid("mDataGridA");
            a->setFocus(Qt::OtherFocusReason);
            a->SelectBlock({1, 1, 2, 2});
            QTest::keyClick(a, Qt::Key_Delete);
        } else {
            f.typeCell("mDataGridA", 0, 0, "6");
            QTest::keyClick(f.box("tInputA"), Qt::Key_Tab);
        }
        QCOMPARE(MessageTexts(f.takeBoxes()), messages);
        QCOMPARE(item("mDataGridA", "aUndo")->text(), QString("Undo Resize A"));
        QCOMPARE(state().grids, resized.grids);
        QCOMPARE(undoAll(), 2);
        QCOMPARE(state().grids, start.grids);
        redo();
        redo();
        QCOMPARE(state().grids, resized.grids);
    }

    // While an operation runs on its worker, the undo and redo keys and items change nothing.
    // Once it has written R, its step is the newest and the step that could be made again is
    // gone; stopped, it adds none and drops none.
    void undoWaitsForARunningOperation_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("the operation ends") << false;
        QTest::newRow("the operation is stopped") << true;
    }
    void undoWaitsForARunningOperation() {
        QFETCH(bool, cancel);
        const SeamReset reset;
        f.fillGrid("mDataGridB", 2, 2, {"5", "6", "7", "8"});
        paste("mDataGridA", 0, 0, "9\t9\n9\t9\n");
        paste("mDataGridA", 0, 0, "1\t2\n3\t4\n");
        undo();
        f.click("Command1");
        f.choose("oMultiply");
        const State pasted = state();

        // The first matrix the operation allocates, on its worker, waits for the test.
        std::atomic<bool> release{false};
        std::atomic<int> held{0};
        memory::testing::FailAllocations([&](std::size_t, memory::Use use) {
            if (use == memory::Use::Matrix && held.fetch_add(1) == 0) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!release && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return false;
        });
        bool sawBox = false;
        QStringList itemsDuring;
        QTimer::singleShot(700, f.window.get(), [&] {
            const auto* box = f.window->findChild<QProgressDialog*>("progress");
            sawBox = box && box->isVisible();
            GridView* a = f.grid("mDataGridA");
            QTest::keySequence(a, QKeySequence::Redo);
            QTest::keySequence(a, QKeySequence::Undo);
            item("mDataGridB", "aRedo")->trigger();
            for (const char* grid : {"mDataGridA", "mDataGridB", "mDataGridR"})
                item(grid, "aUndo")->trigger();
            itemsDuring << item("mDataGridA", "aUndo")->text()
                        << item("mDataGridA", "aRedo")->text();
            if (cancel && box)
                if (auto* button = box->findChild<QPushButton*>())
                    QTest::mouseClick(button, Qt::LeftButton);
            release = true;
        });
        f.click("cAdd");
        release = true;
        memory::testing::FailAllocations({});
        QVERIFY(sawBox);
        const QStringList items{"Undo Paste Into A", "Redo Paste Into A"};
        QCOMPARE(itemsDuring, items);
        QVERIFY(f.boxes.seen.isEmpty());
        if (cancel) {
            compareState(pasted);
            QCOMPARE(QStringList({item("mDataGridA", "aUndo")->text(),
                                  item("mDataGridA", "aRedo")->text()}),
                     items);
            QCOMPARE(undoAll(), 1);
            return;
        }
        QCOMPARE(Texts(*f.grid("mDataGridR")), QStringList({"108", "126", "108", "126"}));
        QVERIFY(!item("mDataGridA", "aRedo")->isEnabled());
        QCOMPARE(item("mDataGridA", "aUndo")->text(), QString("Undo Multiply"));
        // The offscreen platform, unlike a desktop, activates no window when the box goes.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        undo();
        compareState(pasted);
        QCOMPARE(undoAll(), 1);
    }

    // 101 resizes: the oldest is dropped, the hundred after it step back to the grid it left.
    void historyKeepsAHundredSteps() {
        for (int rows = 3; rows <= 103; ++rows)
            f.enterSize('A', QString::number(rows), "2");
        QCOMPARE(undoAll(), 100);
        QCOMPARE(f.grid("mDataGridA")->Rows(), 3);
        QCOMPARE(f.sizeBoxes(), QStringList({"3", "2", "2", "2"}));
        QVERIFY(f.boxes.seen.isEmpty());
    }

    // Pastes of a 10 x 100 block of long numbers over the block before: each step holds the
    // block it replaced, about 120 KB (the first holds empty cells only). Under a limit the
    // oldest steps are dropped until the rest fit; a step over the limit empties the history.
    void historyKeepsToItsByteLimit_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("pastes");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("digit");
        QTest::newRow("the default limit holds all four") << 0 << 4 << 4 << 0;
        QTest::newRow("300 KB holds the newest two of four") << 300000 << 4 << 2 << 2;
        QTest::newRow("a step over 100 KB empties the history") << 100000 << 2 << 0 << 2;
    }
    void historyKeepsToItsByteLimit() {
        QFETCH(int, limit);
        QFETCH(int, pastes);
        QFETCH(int, steps);
        QFETCH(int, digit);
        if (limit > 0)
            f.window->SetUndoByteLimit(static_cast<std::size_t>(limit));
        for (int k = 1; k <= pastes; ++k)
            paste("mDataGridA", 0, 0, LongBlock(10, 100, k));
        QVERIFY(f.boxes.seen.isEmpty());
        QCOMPARE(undoAll(), steps);
        GridView* a = f.grid("mDataGridA");
        if (digit == 0) {
            QCOMPARE(Snapshot(*a), (GridSnapshot{2, 2, {"", "", "", ""}}));
        } else {
            QCOMPARE(a->Rows(), 10);
            QCOMPARE(a->TextMatrix(9, 99), LongNumber(digit).toStdString());
        }
    }

    // A step whose copy of the texts finds no memory shows the one box and changes nothing; the
    // history, which could no longer give the grids back, is emptied.
    void aStepWithoutMemoryChangesNothing_data() {
        QTest::addColumn<bool>("backward");
        QTest::newRow("undo") << true;
        QTest::newRow("redo") << false;
    }
    void aStepWithoutMemoryChangesNothing() {
        QFETCH(bool, backward);
        const SeamReset reset;
        paste("mDataGridA", 0, 0, "1\t2\n3\t4\n");
        paste("mDataGridA", 1, 1, "5\t6\n");
        if (!backward)
            undo();
        const State before = state();
        memory::testing::FailAllocations([](std::size_t, memory::Use) { return true; });
        backward ? undo() : redo();
        memory::testing::FailAllocations({});
        QCOMPARE(MessageTexts(f.takeBoxes()),
                 QStringList({"There Is Not Enough Memory To Take This Step"}));
        const State after = state();
        QCOMPARE(after.grids, before.grids);
        QCOMPARE(after.boxes, before.boxes);
        QVERIFY(!item("mDataGridA", "aUndo")->isEnabled());
        QVERIFY(!item("mDataGridA", "aRedo")->isEnabled());
    }

    // What the history counts is the memory its steps hold: what the allocator gets back when it
    // is emptied, within 1 %. Long texts lie in blocks of their own, and a narrow grid's rows
    // are many small blocks, where the rounding weighs most.
    void historyCountsTheMemoryItsStepsHold_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shrink");
        QTest::newRow("results of texts too long for a cell")
            << 300 << 200 << "0.12345678901234567890123" << false;
        QTest::newRow("results of one column of numbers") << 20000 << 1 << "-2.5" << false;
        QTest::newRow("a shrink that keeps long texts")
            << 300 << 200 << "0.123456789012345678901234567" << true;
    }
    void historyCountsTheMemoryItsStepsHold() {
        if (!HeapIsSeen())
            QSKIP("the memory held is read from glibc's allocator, which is not in use");
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QString, text);
        QFETCH(bool, shrink);
        GridView* r = f.grid("mDataGridR");
        UndoHistory history;
        for (int k = 0; k < 3; ++k) {
            MemoryGrid contents = r->NewContents(0, 0);
            contents.Fill(rows, cols,
                          std::vector<std::string>(static_cast<std::size_t>(rows) * cols,
                                                   (text + QString::number(k)).toStdString()));
            if (shrink) {
                r->SwapContents(contents);
                auto step = std::make_unique<RegionStep>(*r, CellRange{0, 0, 0, 0}, 1, 1, true,
                                                         std::nullopt);
                r->SetRows(1);
                r->SetCols(1);
                history.Push("Resize R", std::move(step));
            } else {
                auto step = std::make_unique<ContentsStep>();
                step->Replace(*r, contents);
                history.Push("Multiply", std::move(step));
            }
        }
        QCOMPARE(history.Stack().count(), 3);
        const std::size_t full = HeapInUse();
        const std::size_t counted = history.Bytes();
        history.Clear();
        const std::size_t held = full - HeapInUse();
        QVERIFY2(counted >= held - held / 100 && counted <= held + held / 100,
                 qPrintable(QString("%1 bytes counted for %2 held").arg(counted).arg(held)));
    }

    // An operation whose former R is larger than the history may hold empties the history
    // rather than failing: R keeps the new result, and nothing before it can be undone.
    void anOperationOverTheLimitEmptiesTheHistory() {
        f.window->SetUndoByteLimit(100000);
        paste("mDataGridA", 0, 0, (QStringList(100, "1").join('\t') + '\n').repeated(100));
        evaluate("oTranspose");
        QCOMPARE(item("mDataGridA", "aUndo")->text(), QString("Undo Transpose"));
        f.typeCell("mDataGridA", 0, 0, "2");
        QTest::keyClick(f.box("tInputA"), Qt::Key_Tab);
        evaluate("oTranspose");
        QVERIFY(f.boxes.seen.isEmpty());
        QVERIFY(!item("mDataGridA", "aUndo")->isEnabled());
        QCOMPARE(undoAll(), 0);
        QCOMPARE(f.grid("mDataGridR")->Rows(), 100);
        QCOMPARE(f.grid("mDataGridR")->TextMatrix(0, 0), std::string("2"));
        // The history goes on from there.
        f.enterSize('B', "3", "3");
        QCOMPARE(undoAll(), 1);
    }

    // In a filled 300 x 300 A, a cell edit, an operation, a clear and a resize each hold what
    // they replaced, so a history of 8 KB keeps them all with the paste that filled A.
    void stepsHoldOnlyWhatTheyReplaced() {
        f.window->SetUndoByteLimit(8192);
        paste("mDataGridA", 0, 0, (QStringList(300, "1").join('\t') + '\n').repeated(300));
        f.typeCell("mDataGridA", 5, 5, "2");
        QTest::keyClick(f.box("tInputA"), Qt::Key_Tab);
        evaluate("oTranspose");
        QCOMPARE(f.grid("mDataGridR")->TextMatrix(5, 5), std::string("2"));
        GridView* a = f.grid("mDataGridA");
        a->setFocus(Qt::OtherFocusReason);
        a->SelectBlock({10, 10, 2, 2});
        QTest::keyClick(a, Qt::Key_Delete);
        f.enterSize('A', "301", "300");
        QVERIFY(f.boxes.seen.isEmpty());
        QCOMPARE(undoAll(), 5);
        QCOMPARE(Snapshot(*a), (GridSnapshot{2, 2, {"", "", "", ""}}));
        QCOMPARE(Snapshot(*f.grid("mDataGridR")), (GridSnapshot{2, 2, {"0", "0", "0", "0"}}));
    }
};

QTEST_MAIN(UndoTest)
#include "tst_undo.moc"
