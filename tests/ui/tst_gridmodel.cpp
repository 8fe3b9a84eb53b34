/*
 * Exercises GridModel without a window, by changing it directly and watching what it announces and
 * what it then answers. Three of the tests attach a QAbstractItemModelTester, which rechecks the
 * model's consistency as its signals arrive, while QSignalSpy objects count the changes and hold
 * their arguments. Spies and testers must be created before the change under test, since they hear
 * nothing sent earlier. Contents are read back through data(), as a view would, or straight from
 * the store where emptied cells matter.
 */
#include "ui/GridModel.h"

#include "evaluate/GridExchange.h"
#include "evaluate/text/NumberText.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>
#include <cfloat>
#include <optional>
#include <vector>

class GridModelTest : public QObject {
    Q_OBJECT
private slots:
    void keepsTheModelContract() {
        GridModel model;
        // Attached before the first change, so that each insertion, removal and edit below is
        // checked as it happens and a breach fails this test.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetText(0, 0, "1");
        model.SetRows(5);
        model.SetCols(4);
        // Fills the last cell of the 5 by 4 grid, which the shrinking to 3 by 1 then takes away
        // with its text.
        model.SetText(4, 3, "2");
        model.SetRows(3);
        model.SetCols(1);
        model.SetColAlignment(0, 4);
        // setData() accepts a text even though the cells are not flagged as editable. Row 2 is the
        // last row left after the shrinking.
        QVERIFY(model.setData(model.index(2, 0), "7"));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(model.data(model.index(2, 0)).toString(), QString("7"));
    }

    void changesAreSignalled() {
        GridModel model;
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy rowsIn(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy colsOut(&model, &QAbstractItemModel::columnsRemoved);
        model.SetText(1, 1, "3.5");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), model.index(1, 1));
        // The model has two rows here, so growing to 32767 must announce rows 2 to 32766 in one
        // insertion, not one signal a row.
        model.SetRows(32767);
        QCOMPARE(rowsIn.count(), 1);
        QCOMPARE(rowsIn.first().at(1).toInt(), 2);
        QCOMPARE(rowsIn.first().at(2).toInt(), 32766);
        model.SetCols(1);
        QCOMPARE(colsOut.count(), 1);
        // The "3.5" stood in column 1 and went with it. Column 0 must stay empty and not take over
        // its neighbour's text.
        QCOMPARE(model.data(model.index(1, 0)).toString(), QString());
        // Cells are typed into the editor box over them, never edited in place.
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    }

    // A block is written in one change, after one insert of rows and one of columns, and lands
    // among the texts the rows already hold: before it, inside it (replaced or emptied), after.
    void blockIsOneChange() {
        GridModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetCols(6);
        // Column 0 lies before the block that follows, while columns 2, 3 and 5 lie inside its
        // span of columns 2 to 6.
        for (int c : {0, 2, 3, 5})
            model.SetText(1, c, QString::number(c).toStdString());
        // The spies start after the setup, so that they count the block's signals alone.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy rowsIn(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy colsIn(&model, &QAbstractItemModel::columnsInserted);
        model.WriteBlock(1, 2,
                         CellBlock{3,
                                   5,
                                   {"a", "", "b", "", "",    // row 1
                                    "", "", "", "", "",      // row 2
                                    "c", "", "", "", "d"}}); // row 3
        QCOMPARE(rowsIn.count(), 1);
        QCOMPARE(colsIn.count(), 1);
        // The block starts at row 1 and column 2, so its 3 rows and 5 columns need 1 + 3 = 4 rows
        // and 2 + 5 = 7 columns.
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.columnCount(), 7);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), model.index(1, 2));
        QCOMPARE(changed.first().at(1).toModelIndex(), model.index(3, 6));
        QCOMPARE(model.store().Texts(), std::vector<std::string>({"",  "", "",  "", "",  "", "", //
                                                                  "0", "", "a", "", "b", "", "", //
                                                                  "",  "", "",  "", "",  "", "", //
                                                                  "",  "", "c", "", "",  "", "d"}));
        // The five are "0", "a", "b", "c" and "d". The old "3" and "5" were overwritten with empty
        // texts and no longer count.
        QCOMPARE(model.store().TextCellCount(), std::size_t(5));

        // The last two arguments are a row count and a column count: 2 rows and 3 columns from (0,
        // 0) end at (1, 2). That clears "0" and "a" and leaves "b", "c" and "d".
        model.ClearBlock(0, 0, 2, 3);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(1).toModelIndex(), model.index(1, 2));
        QCOMPARE(model.store().TextCellCount(), std::size_t(3));
        QCOMPARE(model.data(model.index(1, 4)).toString(), QString("b"));
    }

    // A result comes in as one reset, with no change signalled a cell, and every cell then
    // shows its text whole: a number's few bytes, a text just too long for a cell, a typed text
    // of a megabyte.
    void resultIsOneReset() {
        GridModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetText(1, 1, "old");
        // The values run row by row, so 1e-5 lands in (0, 3) and -DBL_MAX, the ninth, in (2, 0).
        const DoubleMatrix m(3, 4,
                             std::vector<double>{1, -2.5, 1.0 / 3, 1e-5, 0, 7, 8, 9, //
                                                 -DBL_MAX, 1e15, 0.1, 2});
        std::optional<MemoryGrid> result = FormatMatrix(model.store().NewContents(3, 4), m, {});
        // Formatting may yield no grid, so this must hold before the result is dereferenced.
        QVERIFY(result.has_value());
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy rowsIn(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy colsIn(&model, &QAbstractItemModel::columnsInserted);
        model.SwapContents(*result);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(rowsIn.count() + colsIn.count(), 0);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 4);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                QCOMPARE(model.data(model.index(r, c)).toString(),
                         QString::fromStdString(CellTextFromNumber(m(r, c))));
        // Fifteen significant digits with sign and exponent make 22 characters, two fewer than the
        // text tried next.
        QCOMPARE(model.data(model.index(2, 0)).toString(), QString("-1.79769313486232E+308"));

        const QString justTooLong(24, QChar(0x61));
        // A minus sign, a run of fives and a final letter outside ASCII: a text cut at either end,
        // or damaged in conversion to and from the stored bytes, would differ.
        QString typed(1 << 20, QChar(0x35));
        typed[0] = QChar(0x2D);
        typed[typed.size() - 1] = QChar(0xE9);
        QVERIFY(model.setData(model.index(0, 1), justTooLong));
        QVERIFY(model.setData(model.index(0, 2), typed));
        QCOMPARE(model.data(model.index(0, 1)).toString(), justTooLong);
        QCOMPARE(model.data(model.index(0, 2)).toString(), typed);
        // The cell beside the megabyte text still shows its number, so the long writes did not
        // disturb it.
        QCOMPARE(model.data(model.index(0, 3)).toString(), QString("1E-05"));
    }

    void alignmentFollowsTheColumn() {
        GridModel model;
        model.SetColAlignment(1, 7);
        // Column 0 was given no alignment and shows the default, so the setting of column 1 has
        // not spread.
        QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignLeft | Qt::AlignTop);
        QCOMPARE(model.data(model.index(1, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignRight | Qt::AlignVCenter);
    }
};

// The model needs no widgets, so the test runs under a plain core application without a display.
QTEST_GUILESS_MAIN(GridModelTest)
#include "tst_gridmodel.moc"
