/*
 * Runs determinant, adjoint and inverse on grids of text and checks what each leaves behind: a new
 * R, or a message box. Small matrices come from tables whose expected texts are literals, many of
 * them out of reach of plain elimination in doubles. Large ones have no literals, so their
 * expected R is computed with the LU kernels from the same texts the operation reads. A workbench
 * in memory supplies the grids, the number format and the answer to whether work may go on, so
 * each test loads it, runs one operation and compares.
 */
#include "evaluate/Messages.h"
#include "evaluate/kernels/Lu.h"
#include "evaluate/operations/cEvaluate.h"
#include "evaluate/text/NumberText.h"
#include "support/EvaluatorChecks.h"
#include "support/MemoryWorkbench.h"
#include "support/RandomMatrix.h"

#include <QtTest>

#include <cstdint>
#include <string>
#include <vector>

namespace {

enum class Op { Determinant, Adjoint, Inverse };

// The evaluator lives for this one call, so whatever a test sees afterwards has to come through
// the bench.
void Run(Op op, Workbench& bench) {
    cEvaluate evaluate(bench);
    switch (op) {
    case Op::Determinant:
        evaluate.MatrixDeterminant();
        break;
    case Op::Adjoint:
        evaluate.MatrixAdjoint();
        break;
    case Op::Inverse:
        evaluate.MatrixInverse();
        break;
    }
}

// R as an earlier operation left it: 3 x 4, so that a write shows in R's size.
const Grid kFormerR = G("1 2 3 4 | 5 6 7 8 | 9 10 11 12");
// B holds an empty cell: these operations must not look at it.
const Grid kUnusedB = G("_");

// Matrices on which an elimination in doubles goes wrong: rounding leaves a residue where the
// exact pivot is zero, or a tiny determinant where the exact one is zero.
const Grid kResidueFive = G("3 2 0 1 0 | 2 1 1 0 2 | 1 0 2 3 1 | 3 3 1 3 3 | 1 3 0 2 2");
const Grid kZeroFirstPivotFive = G("0 5 3 6 0 | 7 5 1 7 4 | 9 1 3 0 3 | 1 9 9 1 6 | 1 7 7 2 6");
// Columns 2 and 3 are the same, so the rank is 2: the determinant is 0 and there is no inverse,
// yet the adjoint is not zero.
const Grid kEqualColumns = G("7 5 5 | 6 4 4 | 3 3 3");
const Grid kOneBadMinor =
    G("3 2 1 1 1 0 | 2 0 1 1 0 1 | 2 0 0 0 3 0 | 1 2 1 0 2 0 | 2 1 0 2 0 0 | 1 2 0 3 1 0");
const Grid kNearlyWhole =
    G("3 1 0 3 3 3 | 1 1 0 3 0 0 | 3 1 2 3 1 3 | 3 0 3 0 3 0 | 0 1 1 2 3 2 | 0 0 1 3 3 0");
// A magic square of order 4: rank 3.
const Grid kMagicSquare = G("16 2 3 13 | 5 11 10 8 | 9 7 6 12 | 4 14 15 1");

// An n x n grid near the identity: thousandths from -0.003 to 0.003 off the diagonal, far
// beyond the exact path's sizes, well conditioned, and with a determinant near 1.
Grid LargeGrid(std::int32_t n, std::uint64_t seed) {
    RandomEngine engine(seed);
    // Whole numbers divided by 1000 give short decimals, such as -3 to -0.003. Up to n = 300 the
    // entries off the diagonal add up to at most 299 * 0.003 = 0.897 in a row, less than the 1 on
    // the diagonal, so the matrix cannot be singular.
    DoubleMatrix a = WholeNumberMatrix(n, n, engine, -3, 3);
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j)
            a(i, j) = i == j ? 1.0 : a(i, j) / 1000.0;
    return GridOf(a);
}

// The matrix that a grid's texts read as.
DoubleMatrix ReadBack(const Grid& grid) {
    // Each text must read as a number, because the parsed value is dereferenced without a test.
    // The texts lie row by row, so cell (i, j) is at i * cols + j.
    DoubleMatrix m(grid.rows, grid.cols);
    for (std::int32_t i = 0; i < grid.rows; ++i)
        for (std::int32_t j = 0; j < grid.cols; ++j)
            m(i, j) = *ParseNumericText(grid.texts[static_cast<std::size_t>(i) * grid.cols + j]);
    return m;
}

} // namespace

// Lets an Op travel in a QVariant, which the table columns and QFETCH rely on. The macro has to
// stand at global scope, after the enum.
Q_DECLARE_METATYPE(Op)

class DeterminantTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row,
    // so the two names must change together.
    void results_data();
    void results();
    void refusals_data();
    void refusals();
    void commaLocale();
    void beyondTheBudgetTheLuDecides_data();
    void beyondTheBudgetTheLuDecides();
    void singularBeyondTheBudgetIsRefused();
    void stoppedWorkChangesNothing_data();
    void stoppedWorkChangesNothing();
};

void DeterminantTest::results_data() {
    QTest::addColumn<Op>("op");
    QTest::addColumn<Grid>("a");
    QTest::addColumn<Grid>("expected");
    const Grid a33 = G("2 1 3 | 4 1 5 | 6 2 1");
    const Grid counting = G("1 2 3 | 4 5 6 | 7 8 9");
    const Grid zeroFirstPivot = G("0 2 | -4 1");
    const Grid singular = G("1 2 | 2 4");

    // 2 * (1 - 10) - 1 * (4 - 30) + 3 * (8 - 6) = -18 + 26 + 6 = 14.
    QTest::newRow("determinant of 3x3 gives 14") << Op::Determinant << a33 << G("14");
    QTest::newRow("determinant of a singular 2x2 gives 0, no box")
        << Op::Determinant << singular << G("0");
    QTest::newRow("determinant of 1..9 gives 0") << Op::Determinant << counting << G("0");
    QTest::newRow("determinant with a zero first pivot")
        << Op::Determinant << zeroFirstPivot << G("8");
    // The Grid is built directly so that the spaces stay in the cell's text; R must hold the
    // number rewritten, not the text copied.
    QTest::newRow("determinant of 1x1 is written in standard form")
        << Op::Determinant << Grid{1, 1, {" 2.50e1 "}} << G("25");
    QTest::newRow("determinant where rounding leaves a false pivot gives -32")
        << Op::Determinant << kResidueFive << G("-32");
    QTest::newRow("determinant with a zero first pivot gives 3228")
        << Op::Determinant << kZeroFirstPivotFive << G("3228");
    QTest::newRow("determinant of two equal columns gives 0")
        << Op::Determinant << kEqualColumns << G("0");
    QTest::newRow("determinant of a whole 6x6 is whole: 432")
        << Op::Determinant << kNearlyWhole << G("432");
    QTest::newRow("determinant of the magic square gives 0")
        << Op::Determinant << kMagicSquare << G("0");
    QTest::newRow("determinant of decimals is taken on the digits typed")
        << Op::Determinant << G("0.1 0.2 | 0.3 0.4") << G("-0.02");
    // The products are 0.666666666666666 and 0.666666666666667, which differ by 1E-15. Doubles of
    // that size are about 1.1E-16 apart, so a subtraction in doubles could only come near this
    // answer.
    QTest::newRow("determinant of 15-digit decimals")
        << Op::Determinant << G("0.333333333333333 0.666666666666667 | 1 2") << G("-1E-15");
    // 1e-200 * 5e150 = 5e-50 is lost beside 3 * 2e100 = 6e100 once the result is rounded to a
    // double.
    QTest::newRow("determinant with exponents far apart")
        << Op::Determinant << G("1e-200 3 | 2e100 5e150") << G("-6E+100");

    // The adjoint is the transposed matrix of cofactors: the 5 in row 1, column 2 is the cofactor
    // of row 2, column 1, -(1 * 1 - 3 * 2).
    QTest::newRow("adjoint of 3x3 gives -9 5 2 | 26 -16 2 | 2 2 -2")
        << Op::Adjoint << a33 << G("-9 5 2 | 26 -16 2 | 2 2 -2");
    QTest::newRow("adjoint of 2x2 (a, b), (c, d) is (d, -b), (-c, a)")
        << Op::Adjoint << G("1 2 | 3 4") << G("4 -2 | -3 1");
    QTest::newRow("a singular 2x2 has an adjoint") << Op::Adjoint << singular << G("4 -2 | -2 1");
    QTest::newRow("adjoint of 1x1 gives 1") << Op::Adjoint << G("7") << G("1");
    // The minor of a 1x1 is empty and its determinant is 1, whatever the element: A times its
    // adjoint is still the determinant, 0 * 1 = 0.
    QTest::newRow("adjoint of 1x1 zero gives 1") << Op::Adjoint << G("0") << G("1");
    // At rank n-1 the adjoint is not zero although no inverse exists, so determinant times inverse
    // cannot produce it. Its rows are multiples of one another, here of -3 6 -3.
    QTest::newRow("adjoint of rank n-1: 1..9")
        << Op::Adjoint << counting << G("-3 6 -3 | 6 -12 6 | -3 6 -3");
    QTest::newRow("adjoint of rank n-1: two equal columns")
        << Op::Adjoint << kEqualColumns << G("0 0 0 | -6 6 2 | 6 -6 -2");
    QTest::newRow("adjoint of rank n-1: the magic square")
        << Op::Adjoint << kMagicSquare
        << G("-136 -408 408 136 | -408 -1224 1224 408 | 408 1224 -1224 -408 | 136 408 -408 -136");
    QTest::newRow("adjoint of rank n-2 is zero")
        << Op::Adjoint << G("1 2 3 | 2 4 6 | 3 6 9") << G("0 0 0 | 0 0 0 | 0 0 0");
    QTest::newRow("adjoint of dependent decimals")
        << Op::Adjoint << G("0.1 0.1 | 3.3 3.3") << G("3.3 -0.1 | -3.3 0.1");
    QTest::newRow("adjoint of a whole 6x6")
        << Op::Adjoint << kNearlyWhole
        << G("90 36 -18 60 -108 -36 | -54 324 -162 108 324 -324 | -153 -18 117 42 54 18 | "
             "-12 24 60 -56 -72 120 | 63 -18 -99 42 54 18 | 21 -150 111 -82 18 6");

    // The determinant is 4 * 6 - 7 * 2 = 10, and the adjoint 6 -7 | -2 4 is divided by it.
    QTest::newRow("inverse of (4, 7), (2, 6)")
        << Op::Inverse << G("4 7 | 2 6") << G("0.6 -0.7 | -0.2 0.4");
    QTest::newRow("inverse with a zero first pivot")
        << Op::Inverse << zeroFirstPivot << G("0.125 -0.25 | 0.5 0");
    QTest::newRow("inverse of 3x3 is the adjoint over 14")
        << Op::Inverse << a33
        << G("-0.642857142857143 0.357142857142857 0.142857142857143 | "
             "1.85714285714286 -1.14285714285714 0.142857142857143 | "
             "0.142857142857143 0.142857142857143 -0.142857142857143");
    QTest::newRow("inverse of 1x1 gives 1 / a") << Op::Inverse << G("4") << G("0.25");
    // The determinant is 1e400, above the largest double of about 1.8e308, but each element of the
    // inverse fits. Going through a determinant held in a double would lose this result.
    QTest::newRow("inverse is written although the determinant overflows")
        << Op::Inverse << G("1e200 0 0 | 0 1e200 0 | 0 0 1")
        << G("1E-200 0 0 | 0 1E-200 0 | 0 0 1");
    // The determinant is -32, so the elements are whole multiples of 1/32: 0.15625 is 5/32.
    QTest::newRow("inverse where rounding leaves a false pivot")
        << Op::Inverse << kResidueFive
        << G("0.125 -0.15625 -0.21875 0.59375 -0.625 | 0.375 0.53125 0.34375 -1.21875 1.125 | "
             "0.375 1.03125 0.84375 -1.71875 1.125 | -0.125 -0.59375 -0.03125 0.65625 -0.375 | "
             "-0.5 -0.125 -0.375 0.875 -0.5");
    QTest::newRow("inverse with a zero first pivot is not refused")
        << Op::Inverse << kZeroFirstPivotFive
        << G("-0.00991325898389095 0.0464684014869888 0.0830235439900867 0.120817843866171 "
             "-0.193308550185874 | -0.150557620817844 0.236988847583643 -0.176579925650558 "
             "0.616171003717472 -0.685873605947955 | 0.23729863692689 -0.268587360594796 "
             "0.200123915737299 -0.298327137546468 0.377323420074349 | 0.173482032218092 "
             "-0.0631970260223048 0.047087980173482 -0.364312267657993 0.382899628252788 | "
             "-0.157372986369269 0.050185873605948 -0.057001239157373 -0.269516728624535 "
             "0.431226765799257");
    QTest::newRow("inverse whose minors meet false pivots")
        << Op::Inverse << kOneBadMinor
        << G("-1 0 0 1 2 -1 | -5.33333333333333 0 -0.666666666666667 5.33333333333333 "
             "7.66666666666667 -3.33333333333333 | 10.3333333333333 0 0.666666666666667 "
             "-9.33333333333333 -14.6666666666667 6.33333333333333 | 3.66666666666667 0 "
             "0.333333333333333 -3.66666666666667 -5.33333333333333 2.66666666666667 | "
             "0.666666666666667 0 0.333333333333333 -0.666666666666667 -1.33333333333333 "
             "0.666666666666667 | -12 1 -1 11 16 -7");
}

void DeterminantTest::results() {
    QFETCH(Op, op);
    QFETCH(Grid, a);
    QFETCH(Grid, expected);
    MemoryWorkbench bench(a, kUnusedB, kFormerR);
    CHECK_WRITES_R(bench, Run(op, bench), expected);
}

void DeterminantTest::refusals_data() {
    QTest::addColumn<Op>("op");
    QTest::addColumn<Grid>("a");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    const QString error = msg::kTitleError;
    const struct {
        Op op;
        const char* name;
    } ops[] = {
        {Op::Determinant, "determinant"}, {Op::Adjoint, "adjoint"}, {Op::Inverse, "inverse"}};
    for (const auto& o : ops) {
        // This grid is neither full nor square, and the message about the cell is the one
        // expected, so the cells must be checked before the shape. The full 2x3 in the next row
        // then reaches the shape check.
        QTest::addRow("%s: 3x2 with an empty cell reports the cell", o.name)
            << o.op << G("1 2 | 3 _ | 5 6") << msg::kNumericMatrix << error;
        QTest::addRow("%s: 2x3 full is not square", o.name)
            << o.op << G("1 2 3 | 4 5 6") << msg::kSquare << error;
    }
    // A matrix without an inverse is reported under this title; bad input and results outside the
    // range of a double go under the error title.
    const QString message = msg::kTitleMessage;
    const Grid overflowing = G("1e200 0 0 | 0 1e200 0 | 0 0 1");
    QTest::newRow("inverse of a singular 2x2")
        << Op::Inverse << G("1 2 | 2 4") << msg::kInverseZero << message;
    QTest::newRow("inverse of 1..9")
        << Op::Inverse << G("1 2 3 | 4 5 6 | 7 8 9") << msg::kInverseZero << message;
    QTest::newRow("inverse of 1x1 zero") << Op::Inverse << G("0") << msg::kInverseZero << message;
    QTest::newRow("inverse: first row zero")
        << Op::Inverse << G("0 0 | 3 4") << msg::kInverseZero << message;
    QTest::newRow("inverse of two equal columns")
        << Op::Inverse << kEqualColumns << msg::kInverseZero << message;
    QTest::newRow("inverse of the magic square")
        << Op::Inverse << kMagicSquare << msg::kInverseZero << message;
    QTest::newRow("inverse of dependent decimals")
        << Op::Inverse << G("0.1 0.1 | 3.3 3.3") << msg::kInverseZero << message;
    QTest::newRow("determinant overflows")
        << Op::Determinant << G("1e200 0 | 0 1e200") << msg::kOutsideDouble << error;
    // The exact result is 1e-400, not zero, but too small for a double. Writing 0 would make the
    // matrix look singular, so it is refused.
    QTest::newRow("determinant rounds to zero")
        << Op::Determinant << G("1e-200 0 | 0 1e-200") << msg::kOutsideDouble << error;
    QTest::newRow("adjoint: a cofactor overflows")
        << Op::Adjoint << overflowing << msg::kOutsideDouble << error;
    // The diagonal of the inverse, 1e-200, fits; the element in row 1, column 2 is -1 / 1e400 and
    // does not.
    QTest::newRow("inverse: an element rounds to zero")
        << Op::Inverse << G("1e200 1 | 0 1e200") << msg::kOutsideDouble << error;
    // The determinant is 1e-320, so the element in row 1, column 2 is -1e320, while 1e300 and 1e20
    // on the diagonal fit.
    QTest::newRow("inverse: a quotient overflows")
        << Op::Inverse << G("1e-300 1 | 0 1e-20") << msg::kOutsideDouble << error;
}

void DeterminantTest::refusals() {
    QFETCH(Op, op);
    QFETCH(Grid, a);
    QFETCH(QString, text);
    QFETCH(QString, title);
    const RecordingMessages::Message box{text.toStdString(), title.toStdString()};
    MemoryWorkbench bench(a, kUnusedB, kFormerR);
    CHECK_REFUSES(bench, Run(op, bench), box);
}

void DeterminantTest::commaLocale() {
    NumberFormat comma;
    comma.decimalSeparator = ",";
    MemoryWorkbench bench(Grid{2, 2, {"0,1", "0,2", "0,3", " 4e-1 "}}, kUnusedB, kFormerR);
    bench.format = comma;
    // The parentheses around the braced list keep its commas from splitting the macro's arguments.
    CHECK_WRITES_R(bench, Run(Op::Determinant, bench), Grid({1, 1, {"-0,02"}}));
    // The same bench serves again, so A must have survived the first run. The adjoint 0.4 -0.2 |
    // -0.3 0.1 over -0.02 gives these whole numbers.
    CHECK_WRITES_R(bench, Run(Op::Inverse, bench), Grid({2, 2, {"-20", "10", "15", "-5"}}));
}

void DeterminantTest::beyondTheBudgetTheLuDecides_data() {
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("n");
    // Sizes that no budget admits to the exact path.
    QTest::newRow("determinant of 800") << Op::Determinant << 800;
    QTest::newRow("inverse of 300") << Op::Inverse << 300;
    QTest::newRow("adjoint of 300") << Op::Adjoint << 300;
}

void DeterminantTest::beyondTheBudgetTheLuDecides() {
    QFETCH(Op, op);
    QFETCH(int, n);
    const Grid a = LargeGrid(n, 50 + n);
    // The factors are taken from the texts read back, not from the doubles behind them, because
    // the texts are all that the operation gets. Full rank is required before the factors serve as
    // a reference.
    const auto lu = kernel::LuFactor(ReadBack(a), {});
    QVERIFY(lu && lu->rank == n);
    DoubleMatrix expected;
    switch (op) {
    case Op::Determinant:
        expected = DoubleMatrix(1, 1, kernel::LuDeterminant(*lu));
        break;
    case Op::Inverse:
        expected = *kernel::LuInverse(*lu, {});
        break;
    case Op::Adjoint:
        expected = *kernel::LuAdjoint(*lu, {});
        break;
    }
    MemoryWorkbench bench(a, kUnusedB, kFormerR);
    // The expected doubles become texts through GridOf, so the comparison is between written
    // digits.
    CHECK_WRITES_R(bench, Run(op, bench), GridOf(expected));
}

void DeterminantTest::singularBeyondTheBudgetIsRefused() {
    // A row of zeros leaves a zero pivot in doubles too.
    Grid a = LargeGrid(300, 7);
    // Row 150, counted from 0, becomes zero. Elimination subtracts multiples of 0 from it, so it
    // stays exactly zero wherever row swaps move it.
    for (std::int32_t j = 0; j < a.cols; ++j)
        a.texts[static_cast<std::size_t>(150) * a.cols + j] = "0";
    MemoryWorkbench inverse(a, kUnusedB, kFormerR);
    CHECK_REFUSES(inverse, Run(Op::Inverse, inverse),
                  (RecordingMessages::Message{msg::kInverseZero, msg::kTitleMessage}));
    // A singular matrix still has a determinant, so the same grid that the inverse refuses must
    // give 0 here. A bench of its own starts again with the former R.
    MemoryWorkbench determinant(a, kUnusedB, kFormerR);
    CHECK_WRITES_R(determinant, Run(Op::Determinant, determinant), G("0"));
}

void DeterminantTest::stoppedWorkChangesNothing_data() {
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("n");
    for (int n : {3, 30, 300}) {
        // The largest determinant is taken at 800, the size that the LU comparison uses for
        // determinants.
        QTest::addRow("determinant of %d", n) << Op::Determinant << (n == 300 ? 800 : n);
        QTest::addRow("adjoint of %d", n) << Op::Adjoint << n;
        QTest::addRow("inverse of %d", n) << Op::Inverse << n;
    }
}

void DeterminantTest::stoppedWorkChangesNothing() {
    // The user stops the work, exact or in doubles: no box, no grid changed.
    struct StoppingBench : MemoryWorkbench {
        int asked = 0;
        // The first question already gets a no, so nothing may be written before the work has been
        // allowed to finish.
        bool KeepGoing(double) override {
            ++asked;
            return false;
        }
    };
    QFETCH(Op, op);
    QFETCH(int, n);
    StoppingBench bench;
    Load(bench.a, LargeGrid(n, 3));
    // Taken after A is loaded and before the run, so that any later difference comes from the
    // operation.
    const WorkbenchState before = StateOf(bench);
    Run(op, bench);
    // Without this check, an operation that never asked and did nothing at all would pass the two
    // below.
    QVERIFY(bench.asked > 0);
    QCOMPARE(bench.messages.shown, std::vector<RecordingMessages::Message>{});
    QVERIFY(StateOf(bench) == before);
}

// Supplies a main without an application object, which these tests do not need. The moc output is
// included below because the class with Q_OBJECT is defined in this source file and must be seen
// first.
QTEST_APPLESS_MAIN(DeterminantTest)
#include "tst_determinant.moc"
