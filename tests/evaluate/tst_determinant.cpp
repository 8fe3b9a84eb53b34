#include "evaluate/cEvaluate.h"
#include "evaluate/kernels/Cpu.h"
#include "evaluate/kernels/DeterminantBlocked.h"
#include "evaluate/kernels/Elimination.h"
#include "support/Bits.h"
#include "support/EvaluatorChecks.h"
#include "support/MemoryWorkbench.h"
#include "support/RandomMatrix.h"
#include "support/Reference.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

QByteArray Show(double x) {
    return QByteArray::number(x, 'g', 17);
}

// Row `to` takes the elements of row `from` up to column `to`: the two rows go through the
// same steps until step `from` leaves row `to` with exact zeros there, and step `to` finds a
// zero pivot with nonzero elements right of it. Each earlier rotation by one place brings one
// more column into the block, which `extra` copies too.
DoubleMatrix RepeatLeadingRow(DoubleMatrix a, std::int32_t from, std::int32_t to,
                              std::int32_t extra = 0) {
    for (std::int32_t j = 0; j <= to + extra; ++j)
        a(to, j) = a(from, j);
    return a;
}

// Row `to` repeats row `from` whole: the block of step `to` is singular.
DoubleMatrix RepeatRow(DoubleMatrix a, std::int32_t from, std::int32_t to) {
    for (std::int32_t j = 0; j < a.cols(); ++j)
        a(to, j) = a(from, j);
    return a;
}

DoubleMatrix ZeroRow(DoubleMatrix a, std::int32_t r) {
    for (std::int32_t j = 0; j < a.cols(); ++j)
        a(r, j) = 0.0;
    return a;
}

DoubleMatrix ZeroColumn(DoubleMatrix a, std::int32_t c) {
    for (std::int32_t i = 0; i < a.rows(); ++i)
        a(i, c) = 0.0;
    return a;
}

DoubleMatrix ZeroLeadingBlock(DoubleMatrix a, std::int32_t z) {
    for (std::int32_t i = 0; i < z; ++i)
        for (std::int32_t j = 0; j < z; ++j)
            a(i, j) = 0.0;
    return a;
}

DoubleMatrix Uniform(std::int32_t n, std::uint64_t seed) {
    RandomEngine engine(seed);
    return UniformMatrix(n, n, engine, -2.0, 2.0);
}

DoubleMatrix Whole(std::int32_t n, std::uint64_t seed, int low, int high) {
    RandomEngine engine(seed);
    return WholeNumberMatrix(n, n, engine, low, high);
}

// Whole numbers from -1 to 1 whose zeros have either sign, so that zero pivots come as +0.0
// and as -0.0.
DoubleMatrix SignedZeros(std::int32_t n, std::uint64_t seed) {
    RandomEngine engine(seed);
    DoubleMatrix a = WholeNumberMatrix(n, n, engine, -1, 1);
    std::bernoulli_distribution negative(0.5);
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j)
            if (a(i, j) == 0.0 && negative(engine))
                a(i, j) = -0.0;
    return a;
}

// Whole numbers from 1 to 3 with zeros below the diagonal of the first k columns and -0.0 at
// (k, k): the steps before k subtract +0.0 everywhere, and step k meets the pivot -0.0.
DoubleMatrix NegativeZeroPivotAt(std::int32_t n, std::int32_t k, std::uint64_t seed) {
    DoubleMatrix a = Whole(n, seed, 1, 3);
    for (std::int32_t j = 0; j < k; ++j)
        for (std::int32_t i = j + 1; i < n; ++i)
            a(i, j) = 0.0;
    a(k, k) = -0.0;
    return a;
}

DoubleMatrix With(DoubleMatrix a, std::int32_t i, std::int32_t j, double x) {
    a(i, j) = x;
    return a;
}

// Every element on and above the diagonal: the pivot rows as the elimination left them. Below
// it the plain loop leaves the rounded remainders and the blocked one the multipliers.
bool SameUpperTriangle(const DoubleMatrix& a, const DoubleMatrix& b) {
    for (std::int32_t i = 0; i < a.rows(); ++i)
        for (std::int32_t j = i; j < a.cols(); ++j)
            if (!SameBits(a(i, j), b(i, j)))
                return false;
    return true;
}

struct Counted {
    int calls = 0;
    std::vector<double> reported;
};

// Answers true until its stopAt-th call, which answers false; 0 never stops.
kernel::KeepGoing Listener(Counted& counted, int stopAt) {
    return [&counted, stopAt](double done) {
        ++counted.calls;
        counted.reported.push_back(done);
        return counted.calls != stopAt;
    };
}

} // namespace

Q_DECLARE_METATYPE(DoubleMatrix)

class DeterminantTest : public QObject {
    Q_OBJECT
private slots:
    void matchesPlainLoop_data();
    void matchesPlainLoop();
    void reportsProgress_data();
    void reportsProgress();
    void stopsWhenAsked_data();
    void stopsWhenAsked();
    void operationWritesPlainLoopValue();
    void stoppedOperationChangesNothing();
};

void DeterminantTest::matchesPlainLoop_data() {
    QTest::addColumn<DoubleMatrix>("a");
    // What the plain recursion must meet on this matrix, so that the row reaches its path.
    QTest::addColumn<int>("leastRotations");
    QTest::addColumn<bool>("singular");

    // Panels of 48 pivots (asked for) and 96 (the default), tiles of 6 x 8: sizes on either side
    // of their edges.
    for (std::int32_t n : {1, 2, 47, 48, 49, 50, 95, 96, 97, 98, 130, 191, 192, 193, 200})
        QTest::addRow("uniform %d", n) << Uniform(n, 100 + n) << 0 << false;
    {
        RandomEngine engine(9);
        QTest::newRow("wide range 150") << WideRangeMatrix(150, 150, engine) << 0 << false;
    }
    for (std::int32_t n : {49, 130, 300})
        QTest::addRow("whole numbers -1..1, %d", n) << Whole(n, 200 + n, -1, 1) << 1 << false;
    QTest::newRow("whole numbers 0..1, 120") << Whole(120, 7, 0, 1) << 1 << false;

    // Zero pivots made on purpose inside a panel, at its last step and at its first steps.
    const DoubleMatrix u200 = Uniform(200, 1);
    QTest::newRow("zero pivot inside the first panel")
        << RepeatLeadingRow(u200, 3, 20) << 1 << false;
    QTest::newRow("zero pivot at the second step") << RepeatLeadingRow(u200, 0, 1) << 1 << false;
    QTest::newRow("zero pivot at a panel's last step")
        << RepeatLeadingRow(u200, 10, 47) << 1 << false;
    QTest::newRow("zero pivot at a panel's first step")
        << RepeatLeadingRow(u200, 0, 48) << 1 << false;
    QTest::newRow("zero pivot at a panel's second step")
        << RepeatLeadingRow(u200, 30, 49) << 1 << false;
    // The panel that ends early at step 47 leaves step 95 first in a later panel.
    QTest::newRow("zero pivots at a panel's last step and a later one's first")
        << RepeatLeadingRow(RepeatLeadingRow(u200, 10, 47), 48, 95, 1) << 2 << false;
    QTest::newRow("three zero pivots in one panel")
        << RepeatLeadingRow(RepeatLeadingRow(RepeatLeadingRow(u200, 100, 110), 111, 125, 1), 126,
                            140, 2)
        << 3 << false;
    QTest::newRow("zero pivot at a default panel's last step")
        << RepeatLeadingRow(u200, 20, 95) << 1 << false;
    QTest::newRow("zero pivot at a default panel's first step")
        << RepeatLeadingRow(u200, 40, 96) << 1 << false;
    QTest::newRow("zero pivot at a default panel's second step")
        << RepeatLeadingRow(u200, 50, 97) << 1 << false;
    QTest::newRow("zero pivot at the last step")
        << RepeatLeadingRow(Uniform(97, 2), 5, 95) << 1 << false;
    QTest::newRow("zero leading block of 5") << ZeroLeadingBlock(Uniform(100, 3), 5) << 1 << false;
    QTest::newRow("zero leading block of 60")
        << ZeroLeadingBlock(Uniform(130, 4), 60) << 1 << false;
    QTest::newRow("zero column 0") << ZeroColumn(Uniform(97, 5), 0) << 1 << false;
    QTest::newRow("zero column 48") << ZeroColumn(Uniform(100, 6), 48) << 1 << false;

    // Singular blocks: the elimination stops there and the determinant is a zero.
    QTest::newRow("repeated row: singular inside a panel")
        << RepeatRow(Uniform(130, 7), 12, 70) << 0 << true;
    QTest::newRow("repeated row: singular at a panel's first step")
        << RepeatRow(Uniform(130, 8), 2, 96) << 0 << true;
    QTest::newRow("first row zero") << ZeroRow(Uniform(60, 9), 0) << 0 << true;
    QTest::newRow("last row zero") << ZeroRow(Uniform(110, 15), 109) << 0 << false;

    // Signed zeros, infinities and NaN, which the steps carry as the plain loop does.
    QTest::newRow("signed zeros 100") << SignedZeros(100, 10) << 1 << false;
    QTest::newRow("pivot -0.0 inside a panel") << NegativeZeroPivotAt(100, 20, 11) << 1 << false;
    QTest::newRow("pivot -0.0 at a panel's first step")
        << NegativeZeroPivotAt(100, 48, 11) << 1 << false;
    QTest::newRow("infinity") << With(Uniform(100, 12), 70, 3, kInf) << 0 << false;
    QTest::newRow("infinities of both signs")
        << With(With(Uniform(100, 13), 5, 7, kInf), 80, 90, -kInf) << 0 << false;
    QTest::newRow("NaN") << With(Uniform(100, 14), 60, 60, std::nan("")) << 0 << false;
}

void DeterminantTest::matchesPlainLoop() {
    QFETCH(DoubleMatrix, a);
    QFETCH(int, leastRotations);
    QFETCH(bool, singular);
    const std::int32_t n = a.rows();
    reference::Elimination ref;
    const double recursion = ref.Determinant(a);
    QVERIFY2(ref.rotations >= leastRotations, QByteArray::number(ref.rotations));
    QCOMPARE(ref.singularBlocks > 0, singular);
    DoubleMatrix plain = a;
    const double loop = kernel::Determinant(plain, n - 1, n - 1);
    // The recursion negates by a product with -1.0, which leaves a NaN's sign alone.
    QVERIFY2(SameBits(loop, recursion) || (std::isnan(loop) && std::isnan(recursion)),
             Show(loop) + " vs " + Show(recursion));

    std::vector<kernel::DeterminantOptions> runs = {{.threads = 0, .avx2 = true}};
    for (unsigned threads = 1; threads <= 6; ++threads)
        for (bool avx2 : {true, false})
            for (std::int32_t panel : {0, 48})
                runs.push_back({.threads = threads, .avx2 = avx2, .panel = panel});
    for (const kernel::DeterminantOptions& options : runs) {
        const QByteArray run = QByteArray::number(options.threads) + " threads" +
                               (options.avx2 && kernel::HasAvx2() ? ", AVX2" : ", SSE2") +
                               (options.panel != 0 ? ", panels of 48" : "");
        DoubleMatrix w = a;
        const auto d = kernel::DeterminantShared(w, {}, options);
        QVERIFY2(d, run);
        QVERIFY2(SameBits(*d, loop), run + ": " + Show(*d) + " vs " + Show(loop));
        // The pivot rows show a wrong step even where the product overflows.
        QVERIFY2(SameUpperTriangle(w, plain), run);
    }
}

void DeterminantTest::reportsProgress_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<bool>("singular");
    QTest::newRow("plain loop, 30") << 30 << 1u << false;
    QTest::newRow("blocked, 1 thread") << 250 << 1u << false;
    QTest::newRow("blocked, 4 threads") << 250 << 4u << false;
    QTest::newRow("blocked, singular, 4 threads") << 250 << 4u << true;
}

void DeterminantTest::reportsProgress() {
    QFETCH(int, n);
    QFETCH(unsigned, threads);
    QFETCH(bool, singular);
    DoubleMatrix a = Uniform(n, 21);
    if (singular)
        a = RepeatRow(a, 1, 150);
    DoubleMatrix plain = a;
    const double expected = kernel::Determinant(plain, n - 1, n - 1);
    Counted counted;
    const auto d = kernel::DeterminantShared(a, Listener(counted, 0), {.threads = threads});
    QVERIFY(d);
    QVERIFY(SameBits(*d, expected));
    // The start and the end are reported on every path, whatever the timing.
    QVERIFY(counted.reported.size() >= 2);
    QCOMPARE(counted.reported.front(), 0.0);
    QCOMPARE(counted.reported.back(), 1.0);
    QVERIFY(std::is_sorted(counted.reported.begin(), counted.reported.end()));
}

void DeterminantTest::stopsWhenAsked_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<int>("stopAt");
    QTest::newRow("plain loop, at the start") << 30 << 1u << 1;
    QTest::newRow("plain loop, at the end") << 30 << 1u << 2;
    QTest::newRow("blocked, at the start") << 300 << 1u << 1;
    QTest::newRow("blocked, midway, 1 thread") << 300 << 1u << 6;
    QTest::newRow("blocked, midway, 4 threads") << 300 << 4u << 6;
}

void DeterminantTest::stopsWhenAsked() {
    QFETCH(int, n);
    QFETCH(unsigned, threads);
    QFETCH(int, stopAt);
    DoubleMatrix w = Uniform(n, 22);
    Counted counted;
    const auto d = kernel::DeterminantShared(w, Listener(counted, stopAt), {.threads = threads});
    QVERIFY(!d);
    // Once told to stop, the elimination asks no more.
    QCOMPARE(counted.calls, stopAt);
}

void DeterminantTest::operationWritesPlainLoopValue() {
    for (std::int32_t n : {49, 100}) {
        const DoubleMatrix a = Whole(n, 30 + n, -2, 2);
        DoubleMatrix w = a;
        const double expected = kernel::Determinant(w, n - 1, n - 1);
        QVERIFY(std::isfinite(expected));
        MemoryWorkbench bench(GridOf(a), G("_"), G("1 2 | 3 4"));
        CHECK_WRITES_R(bench, cEvaluate(bench).MatrixDeterminant(),
                       GridOf(DoubleMatrix(1, 1, expected)));
    }
}

void DeterminantTest::stoppedOperationChangesNothing() {
    // The user stops a long determinant midway: no box, no grid changed.
    struct StoppingBench : MemoryWorkbench {
        using MemoryWorkbench::MemoryWorkbench;
        int asked = 0;
        bool KeepGoing(double) override { return ++asked < 3; }
    };
    StoppingBench bench(GridOf(Whole(150, 40, -2, 2)), G("_"), G("1 2 | 3 4"));
    const WorkbenchState before = StateOf(bench);
    cEvaluate(bench).MatrixDeterminant();
    QCOMPARE(bench.asked, 3);
    QCOMPARE(bench.messages.shown, std::vector<RecordingMessages::Message>{});
    QVERIFY(StateOf(bench) == before);
}

QTEST_APPLESS_MAIN(DeterminantTest)
#include "tst_determinant.moc"
