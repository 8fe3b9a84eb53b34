/*
 * Checks the elimination kernels, and the determinant, adjoint and inverse operations built on
 * them, against hand-worked values and a plain reference elimination. The kernel tests call kernel
 * functions directly on number matrices and mostly compare bits, so a differently rounded result
 * or a zero of the other sign fails. The operation tests load grids of texts into an in-memory
 * workbench, start the operation through Run, and then expect either a written R or one message
 * box. Determinants are worked out in place, so a test that still needs its matrix passes a copy.
 * The last two tests cover the shared cofactor loop and an operation stopped by its progress
 * callback.
 */
#include "evaluate/Messages.h"
#include "evaluate/NumberText.h"
#include "evaluate/cEvaluate.h"
#include "evaluate/kernels/Elimination.h"
#include "evaluate/kernels/Layout.h"
#include "support/Bits.h"
#include "support/EvaluatorChecks.h"
#include "support/MemoryWorkbench.h"
#include "support/RandomMatrix.h"
#include "support/Reference.h"

#include <QtTest>

#include <pthread.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Takes the elements row by row. The order is the rounded square root of their count, so 9 values
// give a 3 x 3 matrix; the count must be a perfect square.
DoubleMatrix Square(const QList<double>& values) {
    const int n = static_cast<int>(std::lround(std::sqrt(values.size())));
    return DoubleMatrix(n, n, std::vector<double>(values.begin(), values.end()));
}

QByteArray Show(double x) {
    // 17 significant digits tell any two different doubles apart, so a failure message shows even
    // a difference in the last bit.
    return QByteArray::number(x, 'g', 17);
}

// Seeded matrices of sizes 1 to 12: plain reals, small whole numbers with many zeros (zero
// pivots and singular blocks), and reals with a zero leading block or a repeated row.
std::vector<DoubleMatrix> RandomMatrices(int count) {
    // The engine starts afresh with a fixed seed on each call, so a failing index names the same
    // matrix on the next run, and a call for 150 gives the first 150 matrices of a call for 600.
    RandomEngine engine(20240611);
    std::uniform_int_distribution<int> size(1, 12);
    std::bernoulli_distribution repeatRow(1.0 / 3.0);
    std::vector<DoubleMatrix> out;
    for (int t = 0; t < count; ++t) {
        const int n = size(engine);
        if (t % 3 == 1) {
            out.push_back(WholeNumberMatrix(n, n, engine, -1, 1));
            continue;
        }
        DoubleMatrix m = UniformMatrix(n, n, engine, -10.0, 10.0);
        // A 1 x 1 matrix stays a plain real here, since the range 1 to n - 1 for the zero block
        // would be empty.
        if (t % 3 == 2 && n > 1) {
            // The block stops short of the last row and column. Once 2z exceeds n the matrix is
            // singular: with n = 3 and z = 2, the first two rows have nonzeros in column 2 alone.
            const int z = std::uniform_int_distribution<int>(1, n - 1)(engine);
            for (int i = 0; i < z; ++i)
                for (int j = 0; j < z; ++j)
                    m(i, j) = 0.0;
            // The last row lies outside the zero block, so this overwrites its reals with row 0,
            // zeros included, and makes two rows equal.
            if (repeatRow(engine))
                for (int j = 0; j < n; ++j)
                    m(n - 1, j) = m(0, j);
        }
        out.push_back(m);
    }
    return out;
}

enum class Op { Determinant, Adjoint, Inverse };

// Each call builds a new evaluator on the given bench, so whatever passes from one operation to
// the next passes through the bench.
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

// Carries the matrix into the small-stack thread and the determinant back out. The thread works on
// w in place, and d may be read only after the join.
struct StackRun {
    DoubleMatrix w;
    double d = 0.0;
};

// Has the signature pthread_create asks for; the result travels in the StackRun because the
// returned pointer is not used.
void* DeterminantOnThread(void* arg) {
    auto* run = static_cast<StackRun*>(arg);
    run->d = kernel::Determinant(run->w, run->w.rows() - 1, run->w.rows() - 1);
    return nullptr;
}

} // namespace

// Lets Op be a column type in the data tables. The macro specializes a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Op)

class EliminationTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its table by name: determinant_data fills the rows, then
    // determinant runs once for each of them.
    void determinant_data();
    void determinant();
    void matchesPlainRecursion();
    void cofactorsMatchPlainLoop();
    void rotateBlock();
    void minor_data();
    void minor();
    void deepMatrixOnSmallStack();

    // From here the tests go through whole operations on a bench, apart from the shared cofactor
    // kernel.
    void results_data();
    void results();
    void refusals_data();
    void refusals();
    void operationsMatchPlainRecursion();
    void sharedCofactorsMatchPlainLoop();
    void stoppedWorkChangesNothing();
};

void EliminationTest::determinant_data() {
    QTest::addColumn<QList<double>>("rows");
    QTest::addColumn<double>("expected");
    // Pivot 2 with factors 2 and 3 leaves -1 -1 and -1 -8; pivot -1 with factor 1 then leaves -7,
    // and 2 * -1 * -7 = 14.
    QTest::newRow("3x3 gives 14") << QList<double>{2, 1, 3, 4, 1, 5, 6, 2, 1} << 14.0;
    QTest::newRow("2x2 last pivot -2") << QList<double>{1, 2, 3, 4} << -2.0;
    QTest::newRow("singular 2x2 gives 0") << QList<double>{1, 2, 2, 4} << 0.0;
    QTest::newRow("zero first pivot gives -1") << QList<double>{0, 1, 1, 0} << -1.0;
    // The two columns change places, giving 2 0 and 1 -4. The pivots multiply to -8, and the
    // exchange turns the sign to give 8.
    QTest::newRow("zero first pivot gives 8") << QList<double>{0, 2, -4, 1} << 8.0;
    // The first step leaves the block 0 1 and 1 -2. Exchanging its columns gives pivots 1 and 1,
    // and the sign change makes the result -1.
    QTest::newRow("zero second pivot") << QList<double>{1, 2, 3, 2, 4, 7, 1, 3, 1} << -1.0;
    // Moving three columns round by two places is an even permutation, so the sign stays and the
    // product is 5.
    QTest::newRow("two rotations in 3 columns") << QList<double>{0, 0, 5, 1, 0, 0, 0, 1, 0} << 5.0;
    QTest::newRow("first row all zeros") << QList<double>{0, 0, 0, 1, 2, 3, 4, 5, 6} << 0.0;
    // The second pivot is -3 and the last is -12 - 2 * -6 = +0.0, so the product 1 * -3 * 0.0 is
    // -0.0.
    QTest::newRow("1..9 leaves a negative zero")
        << QList<double>{1, 2, 3, 4, 5, 6, 7, 8, 9} << -0.0;
    QTest::newRow("1x1 is its value") << QList<double>{-2.5} << -2.5;
    QTest::newRow("1x1 negative zero stays") << QList<double>{-0.0} << -0.0;
}

void EliminationTest::determinant() {
    QFETCH(QList<double>, rows);
    QFETCH(double, expected);
    DoubleMatrix w = Square(rows);
    const double d = kernel::Determinant(w, w.rows() - 1, w.rows() - 1);
    // An ordinary comparison would take 0.0 and -0.0 as equal; the bits keep the signed-zero rows
    // meaningful.
    QVERIFY2(SameBits(d, expected), Show(d));
}

void EliminationTest::matchesPlainRecursion() {
    reference::Elimination ref;
    int index = 0;
    for (const DoubleMatrix& a : RandomMatrices(600)) {
        DoubleMatrix w = a;
        const double d = kernel::Determinant(w, a.rows() - 1, a.rows() - 1);
        const double expected = ref.Determinant(a);
        QVERIFY2(SameBits(d, expected), QByteArray("matrix ") + QByteArray::number(index) + ": " +
                                            Show(d) + " vs " + Show(expected));
        ++index;
    }
    // The table must really reach the zero-pivot paths.
    QVERIFY(ref.rotations > 100);
    // Both counters add up over all 600 matrices, so this checks the mix as a whole and not any
    // single matrix.
    QVERIFY(ref.singularBlocks > 20);
}

void EliminationTest::cofactorsMatchPlainLoop() {
    reference::Elimination ref;
    DoubleMatrix work(5, 7); // a stale size, as a minor left by another call
    int index = 0;
    for (const DoubleMatrix& a : RandomMatrices(150)) {
        const DoubleMatrix c = kernel::Cofactors(a, work);
        const DoubleMatrix expected = ref.Cofactors(a);
        QVERIFY2(SameBits(c, expected), QByteArray("matrix ") + QByteArray::number(index));
        // The adjoint is the transpose of the cofactors. Kernel and reference each start from
        // their own cofactors, already found equal just above.
        QVERIFY(SameBits(kernel::AdjointFromCofactors(c), reference::Adjoint(expected)));
        const double d = ref.Determinant(a);
        // Both zeros fail this test, so singular matrices are checked for cofactors and adjoint
        // but never divided by.
        if (d != 0.0)
            QVERIFY(SameBits(kernel::InverseFromCofactors(c, d), reference::Inverse(expected, d)));
        ++index;
    }
}

void EliminationTest::rotateBlock() {
    // Rows and columns 1..3 of a 4x4 move one place left; row 0 and column 0 stay.
    DoubleMatrix w(4, 4,
                   std::vector<double>{0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33});
    // The arguments 3 and 2 select the block from index 3 - 2 = 1 to index 3. Only its columns
    // move: row 1 turns from 11 12 13 into 12 13 11, and the rows keep their order.
    kernel::RotateBlockLeft(w, 3, 2);
    QCOMPARE(w, DoubleMatrix(4, 4,
                             std::vector<double>{0, 1, 2, 3, 10, 12, 13, 11, 20, 22, 23, 21, 30, 32,
                                                 33, 31}));
    // Two single places equal one rotation of two; a full turn gives the block back.
    DoubleMatrix once = w;
    kernel::RotateBlockLeft(once, 3, 2);
    kernel::RotateBlockLeft(once, 3, 2);
    DoubleMatrix twice = w;
    // The fourth argument is the number of places; left out, it is one.
    kernel::RotateBlockLeft(twice, 3, 2, 2);
    QCOMPARE(once, twice);
    DoubleMatrix turn = w;
    // Three places are the full width of this block, so each column lands where it began.
    kernel::RotateBlockLeft(turn, 3, 2, 3);
    QCOMPARE(turn, w);
}

void EliminationTest::minor_data() {
    QTest::addColumn<int>("r0");
    QTest::addColumn<int>("c0");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("last row and column: leading block") << 2 << 2 << QList<double>{1, 2, 4, 5};
    QTest::newRow("row 0 and column 0: trailing block") << 0 << 0 << QList<double>{5, 6, 8, 9};
    // Dropping row 1 and column 0 of 1..9 leaves 2 3 from row 0 and 8 9 from row 2.
    QTest::newRow("row 1 and column 0") << 1 << 0 << QList<double>{2, 3, 8, 9};
    QTest::newRow("row 0 and column 1") << 0 << 1 << QList<double>{4, 6, 7, 9};
}

void EliminationTest::minor() {
    QFETCH(int, r0);
    QFETCH(int, c0);
    QFETCH(QList<double>, expected);
    const DoubleMatrix source = Square({1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Starts with a wrong shape and a value found in no minor, so the comparison fails unless
    // CopyMinor sets both the size and every element.
    DoubleMatrix m(4, 1, -1.0);
    kernel::CopyMinor(source, m, 3, 3, r0, c0);
    QCOMPARE(m, Square(expected));
}

void EliminationTest::deepMatrixOnSmallStack() {
    // A recursion per pivot would need far more than this stack for 1000 pivots.
    const int n = 1000;
    StackRun run;
    RandomEngine engine(5);
    run.w = UniformMatrix(n, n, engine, -0.001, 0.001);
    // The other elements of a row add up to at most 999 * 0.001 = 0.999 in size, and the diagonal
    // is at least 0.999. This dominance keeps pivots away from zero and their product finite.
    for (int i = 0; i < n; ++i)
        run.w(i, i) += 1.0;
    DoubleMatrix copy = run.w;
    // Computed on the ordinary stack, from a copy taken before the thread overwrites run.w.
    const double expected = kernel::Determinant(copy, n - 1, n - 1);

    pthread_attr_t attr;
    QCOMPARE(pthread_attr_init(&attr), 0);
    // A size below PTHREAD_STACK_MIN is refused, hence the larger of the two. With 32 KiB, 1000
    // nested calls would have about 32 bytes each.
    QCOMPARE(pthread_attr_setstacksize(&attr, std::max<std::size_t>(PTHREAD_STACK_MIN, 32 * 1024)),
             0);
    pthread_t thread;
    QCOMPARE(pthread_create(&thread, &attr, DeterminantOnThread, &run), 0);
    // The join comes before run.d is read and before run goes out of scope, as the thread uses
    // both through a pointer to this frame.
    QCOMPARE(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attr);
    QVERIFY(std::isfinite(expected));
    QVERIFY(SameBits(run.d, expected));
}

void EliminationTest::results_data() {
    QTest::addColumn<Op>("op");
    QTest::addColumn<Grid>("a");
    QTest::addColumn<Grid>("expected");
    const Grid a33 = G("2 1 3 | 4 1 5 | 6 2 1");
    const Grid counting = G("1 2 3 | 4 5 6 | 7 8 9");
    const Grid zeroFirstPivot = G("0 2 | -4 1");
    const Grid singular = G("1 2 | 2 4");

    QTest::newRow("determinant of 3x3 gives 14") << Op::Determinant << a33 << G("14");
    QTest::newRow("determinant of a singular 2x2 gives 0, no box")
        << Op::Determinant << singular << G("0");
    QTest::newRow("determinant of 1..9 is a negative zero, written 0")
        << Op::Determinant << counting << G("0");
    QTest::newRow("determinant with a zero first pivot")
        << Op::Determinant << zeroFirstPivot << G("8");
    // Built as a Grid directly because the blanks around the number belong to the cell's text,
    // while G uses blanks to separate cells.
    QTest::newRow("determinant of 1x1 is written in standard form")
        << Op::Determinant << Grid{1, 1, {" 2.50e1 "}} << G("25");

    // The 5 in row 0, column 1 is the cofactor of row 1, column 0: -(1 * 1 - 3 * 2) = 5.
    QTest::newRow("adjoint of 3x3 gives -9 5 2 | 26 -16 2 | 2 2 -2")
        << Op::Adjoint << a33 << G("-9 5 2 | 26 -16 2 | 2 2 -2");
    QTest::newRow("adjoint of 2x2 (a, b), (c, d) is (d, -b), (-c, a)")
        << Op::Adjoint << G("1 2 | 3 4") << G("4 -2 | -3 1");
    QTest::newRow("a singular 2x2 has an adjoint") << Op::Adjoint << singular << G("4 -2 | -2 1");
    // The minor of a 1 x 1 matrix is empty and its determinant counts as 1, whatever the element
    // is.
    QTest::newRow("adjoint of 1x1 gives 1") << Op::Adjoint << G("7") << G("1");
    QTest::newRow("adjoint of 1x1 zero gives 1") << Op::Adjoint << G("0") << G("1");

    QTest::newRow("inverse of (4, 7), (2, 6)")
        << Op::Inverse << G("4 7 | 2 6") << G("0.6 -0.7 | -0.2 0.4");
    QTest::newRow("inverse with a zero first pivot")
        << Op::Inverse << zeroFirstPivot << G("0.125 -0.25 | 0.5 0");
    // The texts of an n x n matrix of values / d, one division each.
    const auto over = [](std::int32_t n, std::vector<double> values, double d) {
        // Multiplying by 1 / d could round differently, so the expected values are divided just as
        // the operation's are.
        for (double& value : values)
            value /= d;
        return GridOf(DoubleMatrix(n, n, std::move(values)));
    };
    QTest::newRow("inverse of 3x3 is the adjoint over 14")
        << Op::Inverse << a33 << over(3, {-9, 5, 2, 26, -16, 2, 2, 2, -2}, 14.0);
    // Dependent rows whose elimination leaves a tiny nonzero last pivot.
    const double last = 3.3 - (3.3 / 0.1) * 0.1;
    // The second pivot is recomputed with the elimination's own rounding, so the determinant 0.1 *
    // last is not zero and the operation must write R instead of refusing.
    QTest::newRow("inverse of (0.1, 0.1), (3.3, 3.3) is written")
        << Op::Inverse << G("0.1 0.1 | 3.3 3.3") << over(2, {3.3, -0.1, -3.3, 0.1}, 0.1 * last);
    QTest::newRow("inverse of 1x1 gives 1 / a") << Op::Inverse << G("4") << G("0.25");
}

void EliminationTest::results() {
    QFETCH(Op, op);
    QFETCH(Grid, a);
    QFETCH(Grid, expected);
    MemoryWorkbench bench(a, kUnusedB, kFormerR);
    CHECK_WRITES_R(bench, Run(op, bench), expected);
}

void EliminationTest::refusals_data() {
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
        // This matrix is also not square, so the row fixes the order of the checks: the cell is
        // reported before the shape.
        QTest::addRow("%s: 3x2 with an empty cell reports the cell", o.name)
            << o.op << G("1 2 | 3 _ | 5 6") << msg::kNumericMatrix << error;
        QTest::addRow("%s: 2x3 full is not square", o.name)
            << o.op << G("1 2 3 | 4 5 6") << msg::kSquare << error;
    }
    const QString message = msg::kTitleMessage;
    const Grid overflowing = G("1e200 0 0 | 0 1e200 0 | 0 0 1");
    QTest::newRow("inverse of a singular 2x2")
        << Op::Inverse << G("1 2 | 2 4") << msg::kInverseZero << message;
    // The determinant here is -0.0, which equals zero in a comparison, so the inverse is refused
    // as for any singular matrix.
    QTest::newRow("inverse: negative zero determinant counts as zero")
        << Op::Inverse << G("1 2 3 | 4 5 6 | 7 8 9") << msg::kInverseZero << message;
    QTest::newRow("inverse of 1x1 zero") << Op::Inverse << G("0") << msg::kInverseZero << message;
    QTest::newRow("inverse: first row zero")
        << Op::Inverse << G("0 0 | 3 4") << msg::kInverseZero << message;
    QTest::newRow("determinant overflows")
        << Op::Determinant << G("1e200 0 | 0 1e200") << msg::kOutsideDouble << error;
    // The cofactor of the last element is 1e200 * 1e200, beyond the largest double of about
    // 1.8e308.
    QTest::newRow("adjoint: a cofactor overflows")
        << Op::Adjoint << overflowing << msg::kOutsideDouble << error;
    QTest::newRow("inverse: determinant overflows")
        << Op::Inverse << overflowing << msg::kOutsideDouble << error;
    // The determinant 1e-320 is tiny but not zero, so the singular check passes; then -1 / 1e-320
    // overflows.
    QTest::newRow("inverse: a quotient overflows")
        << Op::Inverse << G("1e-300 1 | 0 1e-20") << msg::kOutsideDouble << error;
}

void EliminationTest::refusals() {
    QFETCH(Op, op);
    QFETCH(Grid, a);
    QFETCH(QString, text);
    QFETCH(QString, title);
    const RecordingMessages::Message box{text.toStdString(), title.toStdString()};
    MemoryWorkbench bench(a, kUnusedB, kFormerR);
    CHECK_REFUSES(bench, Run(op, bench), box);
}

void EliminationTest::operationsMatchPlainRecursion() {
    reference::Elimination ref;
    RandomEngine engine(77);
    std::uniform_int_distribution<int> size(1, 6);
    const RecordingMessages::Message inverseOfZero{msg::kInverseZero, msg::kTitleMessage};
    for (int t = 0; t < 60; ++t) {
        const int n = size(engine);
        DoubleMatrix a = WholeNumberMatrix(n, n, engine, -3, 3);
        // Scaling every second matrix by 0.37 brings in fractions, so rounding in the steps is
        // compared too, while zeros remain zeros.
        if (t % 2 == 1)
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    a(i, j) *= 0.37;
        MemoryWorkbench bench(GridOf(a), kUnusedB, kFormerR);
        // The texts carry 15 digits; the matrix is what they read back as.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                a(i, j) = *ParseNumericText(bench.a.TextMatrix(i, j));
        const DoubleMatrix c = ref.Cofactors(a);
        const double d = ref.Determinant(a);

        // The operations share one bench and run in turn, so the later ones also show that A is
        // still intact after R was written.
        CHECK_WRITES_R(bench, Run(Op::Determinant, bench), GridOf(DoubleMatrix(1, 1, d)));
        CHECK_WRITES_R(bench, Run(Op::Adjoint, bench), GridOf(reference::Adjoint(c)));
        if (d == 0.0)
            CHECK_REFUSES(bench, Run(Op::Inverse, bench), inverseOfZero);
        else
            CHECK_WRITES_R(bench, Run(Op::Inverse, bench), GridOf(reference::Inverse(c, d)));
    }
}

void EliminationTest::sharedCofactorsMatchPlainLoop() {
    RandomEngine engine(31);
    DoubleMatrix work;
    // The smallest sizes run on the calling thread alone; the larger ones are shared.
    for (int n : {12, 17, 24, 25, 31, 40}) {
        // The first kind is uniform reals; the second is small whole numbers, whose many zeros
        // lead to zero pivots and singular minors.
        for (int kind = 0; kind < 2; ++kind) {
            const DoubleMatrix a = kind == 0 ? UniformMatrix(n, n, engine, -10.0, 10.0)
                                             : WholeNumberMatrix(n, n, engine, -1, 1);
            std::vector<double> reported;
            // The callback appends to a plain vector without a lock, so it depends on its calls
            // not overlapping, even when the work is shared.
            const auto shared = kernel::CofactorsShared(a, [&](double done) {
                reported.push_back(done);
                return true;
            });
            QVERIFY(shared);
            QVERIFY2(SameBits(*shared, kernel::Cofactors(a, work)), QByteArray::number(n));
            // The start and the end are reported on every path, whatever the timing.
            QVERIFY2(reported.size() >= 2, QByteArray::number(n));
            QCOMPARE(reported.front(), 0.0);
            QCOMPARE(reported.back(), 1.0);
            // Equal neighbours are allowed: progress may repeat a value but must not go back.
            QVERIFY(std::is_sorted(reported.begin(), reported.end()));
        }
    }
}

void EliminationTest::stoppedWorkChangesNothing() {
    // The user stops a long adjoint or inverse: no box, no grid changed.
    struct StoppingBench : MemoryWorkbench {
        int asked = 0;
        // Refuses at the first question, so the operation has to give up before it writes
        // anything.
        bool KeepGoing(double) override {
            ++asked;
            return false;
        }
    };
    for (int n : {3, 20, 30}) {
        Grid a{n, n, {}};
        // k / n is the row and k % n the column, so n stands on the diagonal and 0 to 4 elsewhere.
        // For n = 20, k = 21 is row 1, column 1 and gets 20.
        for (int k = 0; k < n * n; ++k)
            a.texts.push_back(std::to_string(k % n == k / n ? n : k % 5));
        for (Op op : {Op::Adjoint, Op::Inverse}) {
            StoppingBench bench;
            Load(bench.a, a);
            const WorkbenchState before = StateOf(bench);
            Run(op, bench);
            // Without this, an operation that never asked could not be told from one that stopped
            // when told to.
            QVERIFY(bench.asked > 0);
            QCOMPARE(bench.messages.shown, std::vector<RecordingMessages::Message>{});
            QVERIFY(StateOf(bench) == before);
        }
    }
}

// Supplies a main without an application object. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(EliminationTest)
#include "tst_elimination.moc"
