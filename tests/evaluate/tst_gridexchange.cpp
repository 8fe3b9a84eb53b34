#include "evaluate/GridExchange.h"
#include "evaluate/Messages.h"
#include "evaluate/grid/MemoryGrid.h"
#include "evaluate/text/NumberText.h"
#include "support/Bits.h"
#include "support/EvaluatorChecks.h"
#include "support/MemoryWorkbench.h"

#include <QtTest>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Cell = std::pair<std::int32_t, std::int32_t>;

// Notes every cell whose text is asked for, one by one or handed to a row's visit, in the order
// asked.
class RecordingGrid : public MemoryGrid {
public:
    using MemoryGrid::MemoryGrid;
    std::string TextMatrix(std::int32_t row, std::int32_t col) const override {
        asked.emplace_back(row, col);
        return MemoryGrid::TextMatrix(row, col);
    }
    bool VisitRowTexts(std::int32_t row, std::int32_t first, std::int32_t count,
                       CellTextVisitor visit) const override {
        return MemoryGrid::VisitRowTexts(row, first, count,
                                         [&](std::int32_t col, std::string_view text) {
                                             asked.emplace_back(row, col);
                                             return visit(col, text);
                                         });
    }
    mutable std::vector<Cell> asked;
};

// A grid whose rows take a millisecond each to read, as a very large one does in all.
class SlowGrid : public MemoryGrid {
public:
    using MemoryGrid::MemoryGrid;
    bool VisitRowTexts(std::int32_t row, std::int32_t first, std::int32_t count,
                       CellTextVisitor visit) const override {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++rowsRead;
        return MemoryGrid::VisitRowTexts(row, first, count, visit);
    }
    mutable int rowsRead = 0;
};

const RecordingMessages::Message kEmptyCellBox = ErrorBox(msg::kNumericMatrix);
const RecordingMessages::Message kGridSizeBox = ErrorBox(msg::kGridSize);

} // namespace

class GridExchangeTest : public QObject {
    Q_OBJECT
private slots:
    void readsRowByRow();
    void checkingReadOfHugeGridLooksNoFurther();
    void readsNumbers_data();
    void readsNumbers();
    void readStops_data();
    void readStops();
    void longReadReportsAndStops();
    void readRefusesGridSize_data();
    void readRefusesGridSize();
    void writes_data();
    void writes();
    void writeFormatsOnlyTheWrittenGrid();
    void readThenWriteGivesStandardTexts();
    void errorBoxIsTitledError();
    void allFinite_data();
    void allFinite();
};

// A text lies in its cell up to 23 bytes and beyond that in its row's side table, at any length;
// either way it comes back whole, through dense and sparse rows, and its neighbours, cuts of the
// grid and replacements leave it whole until it is itself replaced.
// Long runs of random edits of every kind, with texts around the size of a cell and far
// beyond it, concentrated on a few rows so that rows fill up, thin out and fill up again.
// A visit covers the part of the asked columns that lies in the grid, an empty text for each
// empty cell, in column order; it stops at once when told, and says so.
// A written result holds, cell for cell, the text the calculator writes for its number, with
// separators that fit a cell and ones that send every text with a fraction to the side table;
// it reads back to the number its text stands for, and writing that again gives the same texts.
// The result is large enough for its rows to be shared among threads.
void GridExchangeTest::readsRowByRow() {
    for (ReadForm form : {ReadForm::Checking, ReadForm::Plain}) {
        RecordingGrid g(2, 3);
        Load(g, G("1 2 3 | 4 5 6"));
        g.asked.clear();
        RecordingMessages messages;
        const auto m = ReadGridMatrix(g, form, messages, {});
        QVERIFY(m.has_value());
        QVERIFY(messages.shown.empty());
        QCOMPARE(g.asked, std::vector<Cell>({{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
        QCOMPARE(m->rows(), 2);
        QCOMPARE(m->cols(), 3);
        QCOMPARE(*m, DoubleMatrix(2, 3, std::vector<double>{1, 2, 3, 4, 5, 6}));
    }
}

// A checking read of the largest grid stops at its first empty cell, having looked at no other.
void GridExchangeTest::checkingReadOfHugeGridLooksNoFurther() {
    RecordingGrid r(kMaxGridCount, kMaxGridCount);
    r.SetTextMatrix(0, 0, "1");
    RecordingMessages messages;
    QVERIFY(!ReadGridMatrix(r, ReadForm::Checking, messages, {}).has_value());
    QCOMPARE(r.asked, std::vector<Cell>({{0, 0}, {0, 1}}));
    QCOMPARE(messages.shown, std::vector<RecordingMessages::Message>{kEmptyCellBox});
}

void GridExchangeTest::readsNumbers_data() {
    QTest::addColumn<Grid>("grid");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QList<double>>("values");

    QTest::newRow("1x1 grid is a 1x1 matrix") << G("-2.5") << "." << QList<double>{-2.5};
    QTest::newRow("blanks and exponents read as numbers")
        << Grid{2, 2, {" 12 ", "1E3", "\t-2.5e-1", "+.5 "}} << "."
        << QList<double>{12, 1000, -0.25, 0.5};
    QTest::newRow("written texts read as their numbers")
        << G("0.333333333333333 4.44089209850063E-16 1.79769313486232E+308") << "."
        << QList<double>{0.333333333333333, 4.44089209850063e-16, DBL_MAX};
    QTest::newRow("comma locale") << G("2,5 -1,25E+1") << "," << QList<double>{2.5, -12.5};
    QTest::newRow("a column of 32767 rows")
        << Filled(kMaxGridCount, 1, "7") << "." << QList<double>(kMaxGridCount, 7.0);
}

void GridExchangeTest::readsNumbers() {
    QFETCH(Grid, grid);
    QFETCH(QString, separator);
    QFETCH(QList<double>, values);
    const NumberFormat format{separator.toStdString()};
    MemoryGrid g;
    Load(g, grid);

    for (ReadForm form : {ReadForm::Checking, ReadForm::Plain}) {
        RecordingMessages messages;
        const auto m = ReadGridMatrix(g, form, messages, format);
        QVERIFY(m.has_value());
        QVERIFY(messages.shown.empty());
        QCOMPARE(m->rows(), grid.rows);
        QCOMPARE(m->cols(), grid.cols);
        for (int k = 0; k < values.size(); ++k)
            QVERIFY2(SameBits(m->data()[k], values[k]), qPrintable(QString::number(k)));
    }
}

void GridExchangeTest::readStops_data() {
    QTest::addColumn<Grid>("grid");
    QTest::addColumn<bool>("plainStopsToo");
    QTest::addColumn<int>("lastAsked");

    QTest::newRow("cell (0,0) empty") << G("_ 2 | 3 4") << false << 0;
    QTest::newRow("last cell alone empty") << G("1 2 | 3 _") << false << 3;
    QTest::newRow("two empty cells: only the first is met") << G("1 2 _ | 4 _ 6") << false << 2;
    QTest::newRow("1x1 empty") << G("_") << false << 0;
    QTest::newRow("blanks are not empty but not a number")
        << Grid{2, 2, {"1", " ", "3", "4"}} << true << 1;
    QTest::newRow("text that is not a number") << G("1 2 | x 4") << true << 2;
    QTest::newRow("overflow text") << G("1e309 1") << true << 0;
}

void GridExchangeTest::readStops() {
    QFETCH(Grid, grid);
    QFETCH(bool, plainStopsToo);
    QFETCH(int, lastAsked);
    RecordingGrid g;
    Load(g, grid);
    const int cols = grid.cols;

    for (ReadForm form : {ReadForm::Checking, ReadForm::Plain}) {
        if (form == ReadForm::Plain && !plainStopsToo)
            continue;
        g.asked.clear();
        RecordingMessages messages;
        QVERIFY(!ReadGridMatrix(g, form, messages, {}).has_value());
        QCOMPARE(messages.shown, std::vector<RecordingMessages::Message>{kEmptyCellBox});
        // No cell after the offending one is looked at.
        QVERIFY(!g.asked.empty());
        QCOMPARE(g.asked.back(), Cell(lastAsked / cols, lastAsked % cols));
        QCOMPARE(g.asked.size(), std::size_t(lastAsked + 1));
        QCOMPARE(CellsOf(g), grid);
    }
}

// A long read tells how far it got now and then, and ends without a box, at once, when told
// to stop; told to go on, it reads the whole grid.
void GridExchangeTest::longReadReportsAndStops() {
    SlowGrid grid(400, 3);
    for (std::int32_t i = 0; i < 400; ++i)
        for (std::int32_t j = 0; j < 3; ++j)
            grid.SetTextMatrix(i, j, std::to_string(i * 3 + j));
    for (const bool stop : {false, true}) {
        grid.rowsRead = 0;
        std::vector<double> heard;
        const auto keepGoing = [&](double done) {
            heard.push_back(done);
            return !stop;
        };
        RecordingMessages messages;
        const auto m = ReadGridMatrix(grid, ReadForm::Checking, messages, {}, keepGoing);
        QVERIFY(messages.shown.empty());
        QVERIFY(!heard.empty());
        QVERIFY(std::is_sorted(heard.begin(), heard.end()));
        QVERIFY(heard.front() > 0.0 && heard.back() < 1.0);
        if (stop) {
            QVERIFY(!m);
            QCOMPARE(heard.size(), std::size_t(1));
            QVERIFY(grid.rowsRead < 400);
        } else {
            QVERIFY(m);
            QCOMPARE((*m)(399, 2), 1199.0);
            QCOMPARE(grid.rowsRead, 400);
        }
    }
}

void GridExchangeTest::readRefusesGridSize_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");

    QTest::newRow("no rows") << 0 << 2;
    QTest::newRow("no columns") << 2 << 0;
    QTest::newRow("32768 rows") << kMaxGridCount + 1 << 1;
    QTest::newRow("32768 columns") << 1 << kMaxGridCount + 1;
}

void GridExchangeTest::readRefusesGridSize() {
    QFETCH(int, rows);
    QFETCH(int, cols);
    MemoryGrid g(rows, cols);
    for (ReadForm form : {ReadForm::Checking, ReadForm::Plain}) {
        RecordingMessages messages;
        QVERIFY(!ReadGridMatrix(g, form, messages, {}).has_value());
        QCOMPARE(messages.shown, std::vector<RecordingMessages::Message>{kGridSizeBox});
    }
}

void GridExchangeTest::writes_data() {
    QTest::addColumn<Grid>("old");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<Grid>("written");

    QTest::newRow("2x2 into a 4x5 grid")
        << Filled(4, 5, "old") << QList<double>{0, 58, -0.0, 44.5} << G("0 58 | 0 44.5");
    QTest::newRow("4x5 into a 2x2 grid")
        << Filled(2, 2, "old")
        << QList<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}
        << G("1 2 3 4 5 | 6 7 8 9 10 | 11 12 13 14 15 | 16 17 18 19 20");
    QTest::newRow("1x1 into a 1x1 grid")
        << Filled(1, 1, "old") << QList<double>{1.0 / 3.0} << G("0.333333333333333");
    QTest::newRow("standard forms")
        << Filled(2, 2, "old") << QList<double>{1e15, 1e-5, -1.5e-7, 0.1}
        << G("1E+15 1E-05 -1.5E-07 0.1");
}

void GridExchangeTest::writes() {
    QFETCH(Grid, old);
    QFETCH(QList<double>, values);
    QFETCH(Grid, written);
    MemoryGrid g;
    Load(g, old);

    WriteGridMatrix(
        g,
        DoubleMatrix(written.rows, written.cols, std::vector<double>(values.begin(), values.end())),
        {});

    QCOMPARE(StateOf(g), AsResult(written));
    // The cells that lay outside the new size are gone.
    g.SetRows(std::max(written.rows, old.rows));
    g.SetCols(std::max(written.cols, old.cols));
    QCOMPARE(g.TextCellCount(), written.texts.size());
}

void GridExchangeTest::writeFormatsOnlyTheWrittenGrid() {
    MemoryGrid g(2, 2);
    FormatGrid(g, 3, 1);
    QCOMPARE(g.ColWidth(0), 560);
    QCOMPARE(g.ColWidth(1), 560);
    QCOMPARE(g.RowHeight(0), 280);
    QCOMPARE(g.RowHeight(1), 240);
    QCOMPARE(g.ColPos(2), 2 * 560);
    QCOMPARE(g.RowPos(2), 280 + 240);
}

void GridExchangeTest::readThenWriteGivesStandardTexts() {
    MemoryGrid g;
    Load(g, Grid{1, 4, {" 1.5e3 ", "+007", "-0", ".50"}});
    RecordingMessages messages;
    const auto m = ReadGridMatrix(g, ReadForm::Checking, messages, {});
    QVERIFY(m.has_value());
    WriteGridMatrix(g, *m, {});
    QCOMPARE(CellsOf(g), G("1500 7 0 0.5"));
}

void GridExchangeTest::errorBoxIsTitledError() {
    RecordingMessages messages;
    ShowErrorBox(messages, msg::kSizesMatch);
    const RecordingMessages::Message box{msg::kSizesMatch, msg::kTitleError};
    QCOMPARE(messages.shown, std::vector<RecordingMessages::Message>{box});
}

void GridExchangeTest::allFinite_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("finite");

    QTest::newRow("largest double") << DBL_MAX << true;
    QTest::newRow("zero of negative sign") << -0.0 << true;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false;
    QTest::newRow("negative infinity") << -std::numeric_limits<double>::infinity() << false;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
}

void GridExchangeTest::allFinite() {
    QFETCH(double, value);
    QFETCH(bool, finite);
    DoubleMatrix m(3, 3, 1.0);
    m(2, 2) = value;
    QCOMPARE(AllFinite(m), finite);
}

QTEST_APPLESS_MAIN(GridExchangeTest)
#include "tst_gridexchange.moc"
