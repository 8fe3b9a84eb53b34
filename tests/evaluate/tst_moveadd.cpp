/*
 * Runs matrix addition and the move of R into A on an in-memory workbench and checks the grids,
 * the size boxes and the message boxes afterwards. Each table row describes its grids as short
 * layout strings; ParseGrid turns them into sizes and texts, and Put fills the workbench with
 * them. Snapshots taken between that filling and the operation are compared with the state after
 * it, which shows what the operation must leave alone. A refused addition must leave the whole
 * workbench equal to its snapshot and show one box.
 */
#include "evaluate/GridExchange.h"
#include "evaluate/Messages.h"
#include "evaluate/NumberText.h"
#include "evaluate/cEvaluate.h"
#include "support/MemoryWorkbench.h"

#include <QtTest>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// Everything of a grid an operation can change: size, texts and look.
struct GridState {
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    Texts texts;
    // Alignment and width of each column in turn, then the row heights: a 2x3 grid gives 3 * 2 + 2
    // = 8 entries.
    std::vector<std::int32_t> look;
    // Compares member by member, so a new member joins every "unchanged" check as soon as StateOf
    // fills it.
    bool operator==(const GridState&) const = default;
};

GridState StateOf(const MemoryGrid& g) {
    GridState s{g.Rows(), g.Cols(), g.Texts(), {}};
    for (std::int32_t c = 0; c < g.Cols(); ++c) {
        s.look.push_back(g.ColAlignment(c));
        s.look.push_back(g.ColWidth(c));
    }
    for (std::int32_t r = 0; r < g.Rows(); ++r)
        s.look.push_back(g.RowHeight(r));
    return s;
}

// The three grids with the texts of A's two size boxes. Shown messages are not part of it, so
// tests check those separately.
struct BenchState {
    GridState a, b, r;
    std::string rowsA, columnsA;
    bool operator==(const BenchState&) const = default;
};

BenchState StateOf(const MemoryWorkbench& w) {
    // The values must follow the member order of BenchState; two grids swapped here would still
    // compile.
    return {StateOf(w.a), StateOf(w.b), StateOf(w.r), w.rowsAText, w.columnsAText};
}

// A grid's size and texts in one table cell: "rows x cols: t00 t01 ...", "_" for an empty text.
struct GridText {
    std::int32_t rows;
    std::int32_t cols;
    Texts texts;
};

// "1x2: 1 _" splits at the colon, giving 1 row, 2 columns and the texts "1" and "". The size part
// must contain an 'x', since size[1] is read unchecked; an empty layout must therefore not get
// here.
GridText ParseGrid(const QString& layout) {
    const QStringList halves = layout.split(':');
    const QStringList size = halves[0].split('x');
    GridText g{size[0].trimmed().toInt(), size[1].trimmed().toInt(), {}};
    // A layout without a colon, such as "2x2", keeps its list of texts empty. Empty parts are
    // skipped because the blank after the colon would otherwise count as a first text, which is
    // why an empty cell needs "_".
    if (halves.size() > 1)
        for (const QString& t : halves[1].split(' ', Qt::SkipEmptyParts))
            g.texts.push_back(t == "_" ? std::string() : t.toStdString());
    return g;
}

void Put(MemoryGrid& grid, const QString& layout) {
    const GridText g = ParseGrid(layout);
    grid.Fill(g.rows, g.cols, g.texts);
}

// One cell column or row that differs from the result format is enough to fail; the comparison is
// exact.
bool FormattedAsResult(const MemoryGrid& g) {
    for (std::int32_t c = 0; c < g.Cols(); ++c)
        if (g.ColAlignment(c) != kCellAlignment || g.ColWidth(c) != kCellWidth)
            return false;
    for (std::int32_t r = 0; r < g.Rows(); ++r)
        if (g.RowHeight(r) != kCellHeight)
            return false;
    return true;
}

} // namespace

// Every test function builds its own workbench, so no grid contents pass from one to the next.
class MoveAddTest : public QObject {
    Q_OBJECT
private slots:
    void add_data();
    void add();
    void addRefuses_data();
    void addRefuses();
    void move_data();
    void move();
    void moveCarriesTheTextsValue();
    void moveTwiceGivesTheSameA();
};

void MoveAddTest::add_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("r");
    QTest::addColumn<QString>("sum");

    QTest::newRow("worked example") << "2x2: 1 2 3 4"
                                    << "2x2: 10 20 30 40.5"
                                    << "2x2: 0 0 0 0"
                                    << "2x2: 11 22 33 44.5";
    // In doubles 0.1 + 0.2 is 0.30000000000000004; the expected 0.3 shows that the cell text
    // carries fewer digits.
    QTest::newRow("1x1") << "1x1: 0.1"
                         << "1x1: 0.2"
                         << "2x2: 0 0 0 0"
                         << "1x1: 0.3";
    // R starts with 25 texts and must end with exactly four, so leftovers of the larger grid would
    // fail the comparison.
    QTest::newRow("5x5 R shrinks to 2x2")
        << "2x2: 1 1 1 1"
        << "2x2: 1 2 3 4"
        << "5x5: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25"
        << "2x2: 2 3 4 5";
    QTest::newRow("1x1 R grows to 2x3") << "2x3: 1 2 3 4 5 6"
                                        << "2x3: 6 5 4 3 2 1"
                                        << "1x1: 9"
                                        << "2x3: 7 7 7 7 7 7";
    // 2.5 + -2.5 is +0.0 but -0 + -0 is -0.0, and both must be written without a sign.
    QTest::newRow("sum of exactly zero reads 0") << "1x2: 2.5 -0"
                                                 << "1x2: -2.5 -0"
                                                 << "2x2: 0 0 0 0"
                                                 << "1x2: 0 0";
    QTest::newRow("typed forms give standard texts") << "1x3: 1e1 +.5 1.5E-5"
                                                     << "1x3: 2 0.25 0"
                                                     << "2x2: 0 0 0 0"
                                                     << "1x3: 12 0.75 1.5E-05";
    // 1E+308 + 7E+307 = 1.7E+308 lies just below the largest double, about 1.797E+308.
    QTest::newRow("largest sums stay in range") << "1x2: 1E+308 -1E+308"
                                                << "1x2: 7E+307 -7E+307"
                                                << "2x2: 0 0 0 0"
                                                << "1x2: 1.7E+308 -1.7E+308";
}

void MoveAddTest::add() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, r);
    QFETCH(QString, sum);
    MemoryWorkbench w;
    Put(w.a, a);
    Put(w.b, b);
    Put(w.r, r);
    const GridState aBefore = StateOf(w.a);
    const GridState bBefore = StateOf(w.b);

    cEvaluate(w).AddMatrix();

    QVERIFY(w.messages.shown.empty());
    const GridText expected = ParseGrid(sum);
    QCOMPARE(w.r.Rows(), expected.rows);
    QCOMPARE(w.r.Cols(), expected.cols);
    QCOMPARE(w.r.Texts(), expected.texts);
    QVERIFY(FormattedAsResult(w.r));
    QVERIFY(StateOf(w.a) == aBefore);
    QVERIFY(StateOf(w.b) == bBefore);
}

void MoveAddTest::addRefuses_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("message");

    QTest::newRow("start-up window: A empty") << "2x2"
                                              << "2x2" << msg::kNumericMatrix;
    QTest::newRow("2x3 and 3x2 are refused") << "2x3: 1 2 3 4 5 6"
                                             << "3x2: 1 2 3 4 5 6" << msg::kSizesMatch;
    QTest::newRow("2x3 and 2x4 are refused: columns differ")
        << "2x3: 1 2 3 4 5 6"
        << "2x4: 1 2 3 4 5 6 7 8" << msg::kSizesMatch;
    QTest::newRow("3x2 and 2x2 are refused: rows differ") << "3x2: 1 2 3 4 5 6"
                                                          << "2x2: 1 2 3 4" << msg::kSizesMatch;
    QTest::newRow("empty cell in B with A complete") << "2x2: 1 2 3 4"
                                                     << "2x2: 1 2 3 _" << msg::kNumericMatrix;
    // The sizes differ too, so the expected message fixes which of the two checks wins.
    QTest::newRow("empty cell in A beats different sizes")
        << "2x3: 1 2 3 4 5 _"
        << "3x2: 1 2 3 4 5 6" << msg::kNumericMatrix;
    QTest::newRow("empty cell in B beats different sizes")
        << "2x3: 1 2 3 4 5 6"
        << "3x2: _ 2 3 4 5 6" << msg::kNumericMatrix;
    QTest::newRow("empty cells in A and B: one box") << "2x2: 1 2 3 _"
                                                     << "2x2: _ 2 3 4" << msg::kNumericMatrix;
    QTest::newRow("1E+308 + 1E+308 is out of range") << "2x2: 1 2 3 1E+308"
                                                     << "2x2: 1 2 3 1E+308" << msg::kOutsideDouble;
    QTest::newRow("-1E+308 + -1E+308 is out of range")
        << "1x1: -1E+308"
        << "1x1: -1.79769313486232E+308" << msg::kOutsideDouble;
    // 1e309 is beyond the range of a double, so it is refused as an operand, not as a sum out of
    // range.
    QTest::newRow("text not a number in B") << "1x1: 1"
                                            << "1x1: 1e309" << msg::kNumericMatrix;
}

void MoveAddTest::addRefuses() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, message);
    MemoryWorkbench w;
    Put(w.a, a);
    Put(w.b, b);
    // No operand pair in the table is 3x1, so a result written despite the refusal would change
    // R's size.
    Put(w.r, "3x1: 5 6 7");
    const BenchState before = StateOf(w);

    cEvaluate(w).AddMatrix();

    // Comparing the whole list also fails on a second box or a missing one.
    QCOMPARE(w.messages.shown,
             std::vector<RecordingMessages::Message>({{message.toStdString(), msg::kTitleError}}));
    QVERIFY(StateOf(w) == before);
}

void MoveAddTest::move_data() {
    QTest::addColumn<QString>("r");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("movedA");

    // An empty layout means that the grid stays as the new workbench made it.
    QTest::newRow("right after start-up") << ""
                                          << ""
                                          << "2x2: 0 0 0 0";
    QTest::newRow("1x1 result") << "1x1: 14"
                                << ""
                                << "1x1: 14";
    QTest::newRow("2x3 result onto a 4x4 A") << "2x3: 1 -2 3.5 4E-05 5 6"
                                             << "4x4: 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9"
                                             << "2x3: 1 -2 3.5 4E-05 5 6";
    QTest::newRow("3x1 result onto a 1x2 A") << "3x1: 7 8 9"
                                             << "1x2: 1 _"
                                             << "3x1: 7 8 9";
    // The second value is the negative double nearest to zero; losing its last bit would turn it
    // into zero.
    QTest::newRow("largest doubles") << "1x2: 1.79769313486232E+308 -4.94065645841247E-324"
                                     << ""
                                     << "1x2: 1.79769313486232E+308 -4.94065645841247E-324";
}

void MoveAddTest::move() {
    QFETCH(QString, r);
    QFETCH(QString, a);
    QFETCH(QString, movedA);
    MemoryWorkbench w;
    if (!r.isEmpty())
        Put(w.r, r);
    if (!a.isEmpty())
        Put(w.a, a);
    // B holds an empty cell, which an addition would refuse; the move must neither complain about
    // it nor change it.
    Put(w.b, "3x1: 1 _ 3");
    const GridState rBefore = StateOf(w.r);
    const GridState bBefore = StateOf(w.b);

    cEvaluate(w).MoveMatrix();

    QVERIFY(w.messages.shown.empty());
    const GridText expected = ParseGrid(movedA);
    QCOMPARE(w.a.Rows(), expected.rows);
    QCOMPARE(w.a.Cols(), expected.cols);
    QCOMPARE(w.a.Texts(), expected.texts);
    QVERIFY(FormattedAsResult(w.a));
    QCOMPARE(w.rowsAText, std::to_string(expected.rows));
    QCOMPARE(w.columnsAText, std::to_string(expected.cols));
    // The rows and columns that A lost are gone: growing it back shows empty cells.
    w.a.SetRows(8);
    w.a.SetCols(8);
    // Works because no expected A contains an empty text: after a 2x3 move, 6 of the 64 cells hold
    // text.
    QCOMPARE(w.a.TextCellCount(), expected.texts.size());
    QVERIFY(StateOf(w.r) == rBefore);
    QVERIFY(StateOf(w.b) == bBefore);
}

void MoveAddTest::moveCarriesTheTextsValue() {
    // R shows fewer digits than the double 1/3 holds; A gets the number the text denotes.
    for (const NumberFormat& format : {NumberFormat{"."}, NumberFormat{","}}) {
        MemoryWorkbench w;
        // Set before the operations run, so that the workbench's format matches the texts filled
        // in below.
        w.format = format;
        w.r.Fill(1, 2, {CellTextFromNumber(1.0 / 3.0, format), CellTextFromNumber(2.5, format)});

        cEvaluate(w).MoveMatrix();

        QCOMPARE(w.a.TextMatrix(0, 0), CellTextFromNumber(0.333333333333333, format));
        const auto moved = ReadGridMatrix(w.a, ReadForm::Checking, w.messages, format);
        QVERIFY(moved.has_value());
        // Plain == is needed here: QCOMPARE on doubles is approximate and would accept 1/3 as
        // well, which differs by only about 3.3E-16.
        QVERIFY((*moved)(0, 0) == 0.333333333333333);
        QVERIFY((*moved)(0, 0) != 1.0 / 3.0);
        QVERIFY((*moved)(0, 1) == 2.5);

        // A later operation works on the moved number: with 1/3 the sum would not be zero.
        w.b.Fill(1, 2, {CellTextFromNumber(-0.333333333333333, format), "0"});
        cEvaluate(w).AddMatrix();
        QVERIFY(w.messages.shown.empty());
        QCOMPARE(w.r.Texts(), Texts({"0", CellTextFromNumber(2.5, format)}));
    }
}

void MoveAddTest::moveTwiceGivesTheSameA() {
    MemoryWorkbench w;
    Put(w.r, "2x3: 0.1 2 -3 4.5 1E+20 6");
    cEvaluate(w).MoveMatrix();
    // Taken after the first move, so the comparison covers A's look and size boxes as well as an
    // unchanged R and B.
    const BenchState once = StateOf(w);
    cEvaluate(w).MoveMatrix();
    QVERIFY(StateOf(w) == once);
    QVERIFY(w.messages.shown.empty());
}

QTEST_APPLESS_MAIN(MoveAddTest)
#include "tst_moveadd.moc"
