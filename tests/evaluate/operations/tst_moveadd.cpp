/*
 * Checks two operations of cEvaluate: adding A and B into R, and moving R into A. Table rows give
 * the grids as text, a MemoryWorkbench is loaded from them, and the operation reads and writes
 * through that bench. Successful sums are compared with an expected R, while refused ones must
 * lead to one given error message. The move tests also compare snapshots of the bench, because a
 * move may change A and its size texts but must leave R and B as they were.
 */
#include "evaluate/GridExchange.h"
#include "evaluate/Messages.h"
#include "evaluate/operations/cEvaluate.h"
#include "evaluate/text/NumberText.h"
#include "support/EvaluatorChecks.h"
#include "support/MemoryWorkbench.h"

#include <QtTest>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// The column count is read before the vector is moved from. Inside the constructor call it could
// be evaluated after the move, when the size is no longer reliable.
DoubleMatrix Row(std::vector<double> values) {
    const auto cols = static_cast<std::int32_t>(values.size());
    return DoubleMatrix(1, cols, std::move(values));
}

} // namespace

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

// Column r is what R holds before the sum. Its size often differs from the result's, so a sum that
// kept the old rows or columns of R would not match.
void MoveAddTest::add_data() {
    QTest::addColumn<Grid>("a");
    QTest::addColumn<Grid>("b");
    QTest::addColumn<Grid>("r");
    QTest::addColumn<Grid>("sum");

    QTest::newRow("2x2 plus 2x2 gives 11 22 33 44.5")
        << G("1 2 | 3 4") << G("10 20 | 30 40.5") << G("0 0 | 0 0") << G("11 22 | 33 44.5");
    // In doubles 0.1 + 0.2 is 0.30000000000000004. The expected 0.3 therefore holds only because
    // cell texts carry fewer digits than the double.
    QTest::newRow("1x1") << G("0.1") << G("0.2") << G("0 0 | 0 0") << G("0.3");
    QTest::newRow("5x5 R shrinks to 2x2")
        << G("1 1 | 1 1") << G("1 2 | 3 4")
        << G("1 2 3 4 5 | 6 7 8 9 10 | 11 12 13 14 15 | 16 17 18 19 20 | 21 22 23 24 25")
        << G("2 3 | 4 5");
    QTest::newRow("1x1 R grows to 2x3")
        << G("1 2 3 | 4 5 6") << G("6 5 4 | 3 2 1") << G("9") << G("7 7 7 | 7 7 7");
    // The second column adds two negative zeros, which gives -0 in floating point. The text
    // expected in R is still a plain 0.
    QTest::newRow("sum of exactly zero reads 0")
        << G("2.5 -0") << G("-2.5 -0") << G("0 0 | 0 0") << G("0 0");
    QTest::newRow("typed forms give standard texts")
        << G("1e1 +.5 1.5E-5") << G("2 0.25 0") << G("0 0 | 0 0") << G("12 0.75 1.5E-05");
    // 1E+308 + 7E+307 is 1.7E+308, just below the largest double of about 1.797E+308, so this must
    // not be refused as out of range.
    QTest::newRow("largest sums stay in range")
        << G("1E+308 -1E+308") << G("7E+307 -7E+307") << G("0 0 | 0 0") << G("1.7E+308 -1.7E+308");
}

void MoveAddTest::add() {
    QFETCH(Grid, a);
    QFETCH(Grid, b);
    QFETCH(Grid, r);
    QFETCH(Grid, sum);
    MemoryWorkbench w(a, b, r);
    CHECK_WRITES_R(w, cEvaluate(w).AddMatrix(), sum);
}

void MoveAddTest::addRefuses_data() {
    QTest::addColumn<Grid>("a");
    QTest::addColumn<Grid>("b");
    QTest::addColumn<QString>("message");

    QTest::newRow("start-up window: A empty")
        << G("_ _ | _ _") << G("_ _ | _ _") << msg::kNumericMatrix;
    QTest::newRow("2x3 and 3x2 are refused")
        << G("1 2 3 | 4 5 6") << G("1 2 | 3 4 | 5 6") << msg::kSizesMatch;
    QTest::newRow("2x3 and 2x4 are refused: columns differ")
        << G("1 2 3 | 4 5 6") << G("1 2 3 4 | 5 6 7 8") << msg::kSizesMatch;
    QTest::newRow("3x2 and 2x2 are refused: rows differ")
        << G("1 2 | 3 4 | 5 6") << G("1 2 | 3 4") << msg::kSizesMatch;
    QTest::newRow("empty cell in B with A complete")
        << G("1 2 | 3 4") << G("1 2 | 3 _") << msg::kNumericMatrix;
    // Cells are judged before sizes: with 2x3 against 3x2 both rules are broken, and the numeric
    // message is the one expected.
    QTest::newRow("empty cell in A beats different sizes")
        << G("1 2 3 | 4 5 _") << G("1 2 | 3 4 | 5 6") << msg::kNumericMatrix;
    QTest::newRow("empty cell in B beats different sizes")
        << G("1 2 3 | 4 5 6") << G("_ 2 | 3 4 | 5 6") << msg::kNumericMatrix;
    QTest::newRow("empty cells in A and B: one box")
        << G("1 2 | 3 _") << G("_ 2 | 3 4") << msg::kNumericMatrix;
    QTest::newRow("1E+308 + 1E+308 is out of range")
        << G("1 2 | 3 1E+308") << G("1 2 | 3 1E+308") << msg::kOutsideDouble;
    QTest::newRow("-1E+308 + -1E+308 is out of range")
        << G("-1E+308") << G("-1.79769313486232E+308") << msg::kOutsideDouble;
    // 1e309 lies beyond the range of a double. As input it counts as not numeric, whereas a sum
    // that leaves the range gets the out-of-range message.
    QTest::newRow("text not a number in B") << G("1") << G("1e309") << msg::kNumericMatrix;
}

void MoveAddTest::addRefuses() {
    QFETCH(Grid, a);
    QFETCH(Grid, b);
    QFETCH(QString, message);
    // R starts as 3x1, a shape that no A or B in the table has, so a partial result is easy to
    // tell from the former content.
    MemoryWorkbench w(a, b, G("5 | 6 | 7"));
    CHECK_REFUSES(w, cEvaluate(w).AddMatrix(), ErrorBox(message.toStdString()));
}

void MoveAddTest::move_data() {
    QTest::addColumn<Grid>("r");
    QTest::addColumn<Grid>("a");
    QTest::addColumn<Grid>("movedA");

    // R and A as the window starts: R 2 x 2 of "0", A 2 x 2 and empty.
    const Grid startR = G("0 0 | 0 0");
    const Grid startA = G("_ _ | _ _");
    QTest::newRow("right after start-up") << startR << startA << G("0 0 | 0 0");
    QTest::newRow("1x1 result") << G("14") << startA << G("14");
    QTest::newRow("2x3 result onto a 4x4 A")
        << G("1 -2 3.5 | 4E-05 5 6") << G("9 9 9 9 | 9 9 9 9 | 9 9 9 9 | 9 9 9 9")
        << G("1 -2 3.5 | 4E-05 5 6");
    // A has to grow from one row to three and shrink from two columns to one in the same move.
    QTest::newRow("3x1 result onto a 1x2 A") << G("7 | 8 | 9") << G("1 _") << G("7 | 8 | 9");
    QTest::newRow("largest doubles") << G("1.79769313486232E+308 -4.94065645841247E-324") << startA
                                     << G("1.79769313486232E+308 -4.94065645841247E-324");
}

void MoveAddTest::move() {
    QFETCH(Grid, r);
    QFETCH(Grid, a);
    QFETCH(Grid, movedA);
    // The empty cell in B would make an addition refuse; a move must not care about it.
    MemoryWorkbench w(a, G("1 | _ | 3"), r);
    const WorkbenchState before = StateOf(w);

    cEvaluate(w).MoveMatrix();

    QCOMPARE(w.messages.shown, std::vector<RecordingMessages::Message>{});
    QCOMPARE(StateOf(w.a), AsResult(movedA));
    QCOMPARE(QString::fromStdString(w.rowsAText), QString::number(movedA.rows));
    QCOMPARE(QString::fromStdString(w.columnsAText), QString::number(movedA.cols));
    QCOMPARE(StateOf(w.r), before.r);
    QCOMPARE(StateOf(w.b), before.b);
    // The rows and columns that A lost are gone: growing it back shows empty cells.
    w.a.SetRows(8);
    w.a.SetCols(8);
    // After the 2x3 row, for example, A has 64 cells and exactly 6 of them may hold text.
    QCOMPARE(w.a.TextCellCount(), movedA.texts.size());
}

void MoveAddTest::moveCarriesTheTextsValue() {
    // R shows fewer digits than the double 1/3 holds; A gets the number the text denotes.
    for (const NumberFormat& format : {NumberFormat{"."}, NumberFormat{","}}) {
        // Each separator gets a fresh bench. The format is set on the bench and also passed to
        // Load, and the two must agree or the loaded texts could not be read back.
        MemoryWorkbench w;
        w.format = format;
        Load(w.r, GridOf(Row({1.0 / 3.0, 2.5}), format));

        cEvaluate(w).MoveMatrix();

        QCOMPARE(w.a.TextMatrix(0, 0), CellTextFromNumber(0.333333333333333, format));
        const auto moved = ReadGridMatrix(w.a, ReadForm::Checking, w.messages, format);
        QVERIFY(moved.has_value());
        QVERIFY((*moved)(0, 0) == 0.333333333333333);
        // The two doubles differ by about 3.3E-16, so this fails if the move hands over the double
        // itself instead of rereading the text.
        QVERIFY((*moved)(0, 0) != 1.0 / 3.0);
        QVERIFY((*moved)(0, 1) == 2.5);

        // A later operation works on the moved number: with 1/3 the sum would not be zero.
        Load(w.b, GridOf(Row({-0.333333333333333, 0.0}), format));
        cEvaluate(w).AddMatrix();
        QVERIFY(w.messages.shown.empty());
        QCOMPARE(CellsOf(w.r), GridOf(Row({0.0, 2.5}), format));
    }
}

void MoveAddTest::moveTwiceGivesTheSameA() {
    MemoryWorkbench w;
    Load(w.r, G("0.1 2 -3 | 4.5 1E+20 6"));
    cEvaluate(w).MoveMatrix();
    const WorkbenchState once = StateOf(w);
    cEvaluate(w).MoveMatrix();
    QVERIFY(StateOf(w) == once);
    QVERIFY(w.messages.shown.empty());
}

QTEST_APPLESS_MAIN(MoveAddTest)
#include "tst_moveadd.moc"
