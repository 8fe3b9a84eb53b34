#include "support/WindowFixture.h"

namespace {

// A grid's selected block as (left, top, columns, rows).
QRect Selected(const GridView& grid) {
    const CellRange block = grid.SelectedBlock();
    return QRect(block.left, block.top, block.cols, block.rows);
}

} // namespace

class ClipboardTest : public WindowTest {
    Q_OBJECT
private slots:

    // Each way of selecting a block on grid A, starting from cell (0, 0): none opens the editor.
    void selectingOpensNoEditor_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QRect>("block");
        QTest::addColumn<QPoint>("current");
        QTest::newRow("a drag over four cells") << "drag" << QRect(0, 0, 2, 2) << QPoint(1, 1);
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
        }
        QVERIFY(!f.box("tInputA")->isVisible());
        QCOMPARE(QApplication::focusWidget(), a);
        QCOMPARE(Selected(*a), block);
        QCOMPARE(QPoint(a->Col(), a->Row()), current);
    }
};

QTEST_MAIN(ClipboardTest)
#include "tst_clipboard.moc"
