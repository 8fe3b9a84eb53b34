#include "evaluate/kernels/Cpu.h"
#include "evaluate/kernels/Elimination.h"
#include "support/Bits.h"
#include "support/RandomMatrix.h"
#include "support/Reference.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>
#include <random>
#include <vector>

// Every allocation of this program goes through here, so that a test can make the k-th one
// after it arms the counter fail, on whichever thread it comes.
namespace {
std::atomic<long> gAllocationsUntilFailure{-1};
}

void* operator new(std::size_t size) {
    if (gAllocationsUntilFailure.load(std::memory_order_relaxed) >= 0 &&
        gAllocationsUntilFailure.fetch_sub(1) == 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// The library's own temporary buffers (std::stable_sort's) ask without exceptions.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

enum class Kind {
    Reals,
    WideRange,
    SmallWholeNumbers, // -1, 0, 1: zero pivots everywhere, in the chains and in the minors
    ZeroCorner,        // a(0, 0) = 0: the very first shared step has a zero pivot
    ZeroColumn,
    ZeroRow,
    RepeatedRow,
    SingularLeadingBlock, // the leading block of n/2 + 1 rows is exactly singular
    SignedZeros,
    InfinityAndNaN,
};

// The NaN that the arithmetic itself makes, as from an overflow: the grids hold finite numbers
// only, so every NaN an elimination meets is this one. (Of two NaNs with different payloads a
// product keeps the one of its first operand, and the compiler orders the operands of a product
// as it likes.)
double MachineNaN() {
    volatile double infinity = std::numeric_limits<double>::infinity();
    return infinity - infinity;
}

DoubleMatrix Make(Kind kind, int n, RandomEngine& engine) {
    switch (kind) {
    case Kind::Reals:
        return UniformMatrix(n, n, engine, -10.0, 10.0);
    case Kind::WideRange:
        return WideRangeMatrix(n, n, engine);
    case Kind::SmallWholeNumbers:
        return WholeNumberMatrix(n, n, engine, -1, 1);
    case Kind::ZeroCorner: {
        DoubleMatrix a = UniformMatrix(n, n, engine, -10.0, 10.0);
        a(0, 0) = 0.0;
        return a;
    }
    case Kind::ZeroColumn: {
        DoubleMatrix a = UniformMatrix(n, n, engine, -10.0, 10.0);
        for (int i = 0; i < n; ++i)
            a(i, n / 3) = 0.0;
        return a;
    }
    case Kind::ZeroRow: {
        DoubleMatrix a = UniformMatrix(n, n, engine, -10.0, 10.0);
        for (int j = 0; j < n; ++j)
            a(n / 3, j) = 0.0;
        return a;
    }
    case Kind::RepeatedRow: {
        DoubleMatrix a = UniformMatrix(n, n, engine, -10.0, 10.0);
        for (int j = 0; j < n; ++j)
            a(n - 1, j) = a(n / 2, j);
        return a;
    }
    case Kind::SingularLeadingBlock: {
        // L * U with whole numbers, unit pivots and U(k, k) = 0: the elimination of the
        // leading block is exact and its pivot at step k is exactly zero.
        DoubleMatrix a = UniformMatrix(n, n, engine, -10.0, 10.0);
        const int k = std::min(n / 2, n - 1);
        std::uniform_int_distribution<int> small(-1, 1);
        DoubleMatrix l(k + 1, k + 1), u(k + 1, k + 1);
        for (int i = 0; i <= k; ++i) {
            l(i, i) = 1.0;
            u(i, i) = i == k ? 0.0 : 1.0;
            for (int j = 0; j < i; ++j) {
                l(i, j) = small(engine);
                u(j, i) = small(engine);
            }
        }
        for (int i = 0; i <= k; ++i)
            for (int j = 0; j <= k; ++j) {
                double sum = 0.0;
                for (int m = 0; m <= k; ++m)
                    sum += l(i, m) * u(m, j);
                a(i, j) = sum;
            }
        return a;
    }
    case Kind::SignedZeros: {
        DoubleMatrix a = WholeNumberMatrix(n, n, engine, -1, 1);
        std::bernoulli_distribution negative(0.5);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (a(i, j) == 0.0 && negative(engine))
                    a(i, j) = -0.0;
        return a;
    }
    case Kind::InfinityAndNaN: {
        DoubleMatrix a = UniformMatrix(n, n, engine, -10.0, 10.0);
        const double specials[] = {std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(), MachineNaN(), 1e300,
                                   -1e300};
        std::uniform_int_distribution<int> cell(0, n - 1);
        for (double special : specials)
            a(cell(engine), cell(engine)) = special;
        return a;
    }
    }
    return {};
}

const char* Name(Kind kind) {
    switch (kind) {
    case Kind::Reals:
        return "reals";
    case Kind::WideRange:
        return "wide range";
    case Kind::SmallWholeNumbers:
        return "whole numbers -1..1";
    case Kind::ZeroCorner:
        return "zero at a(0, 0)";
    case Kind::ZeroColumn:
        return "a zero column";
    case Kind::ZeroRow:
        return "a zero row";
    case Kind::RepeatedRow:
        return "a repeated row";
    case Kind::SingularLeadingBlock:
        return "singular leading block";
    case Kind::SignedZeros:
        return "signed zeros";
    case Kind::InfinityAndNaN:
        return "infinities and NaNs";
    }
    return "";
}

QByteArray FirstDifference(const DoubleMatrix& got, const DoubleMatrix& expected) {
    for (int i = 0; i < got.rows(); ++i)
        for (int j = 0; j < got.cols(); ++j)
            if (!SameBits(got(i, j), expected(i, j)))
                return QByteArray("C(") + QByteArray::number(i) + ", " + QByteArray::number(j) +
                       ") = " + QByteArray::number(got(i, j), 'g', 17) + " for " +
                       QByteArray::number(expected(i, j), 'g', 17);
    return "none";
}

const Kind kKinds[] = {
    Kind::Reals,       Kind::WideRange,     Kind::SmallWholeNumbers, Kind::ZeroCorner,
    Kind::ZeroColumn,  Kind::ZeroRow,       Kind::RepeatedRow,       Kind::SingularLeadingBlock,
    Kind::SignedZeros, Kind::InfinityAndNaN};

// Every way the kernel may be run: each number of threads takes the chains in another order
// and interleaving, and the SSE2 rows must give what the AVX2 rows give.
std::vector<kernel::CofactorOptions> AllRuns() {
    std::vector<kernel::CofactorOptions> runs = {kernel::CofactorOptions{}};
    for (unsigned threads = 1; threads <= 6; ++threads)
        for (bool avx2 : {true, false})
            if (avx2 || kernel::HasAvx2())
                runs.push_back({.threads = threads, .avx2 = avx2});
    return runs;
}

QByteArray Describe(const kernel::CofactorOptions& options) {
    return QByteArray::number(options.threads) + " threads" +
           (options.avx2 && kernel::HasAvx2() ? ", AVX2" : ", SSE2");
}

// Whether every run gives the cofactors of the plain transcription, bit for bit.
void CheckAllRuns(const DoubleMatrix& a, const DoubleMatrix& expected) {
    for (const kernel::CofactorOptions& options : AllRuns()) {
        const auto c = kernel::CofactorsShared(a, {}, options);
        QVERIFY(c);
        QVERIFY2(SameBits(*c, expected), Describe(options) + ": " + FirstDifference(*c, expected));
    }
}

// Where a zero pivot is made to stand.
enum class Zero {
    Trunk,       // step k of A itself, and so of every minor that keeps rows and columns 0..k
    RowChain,    // step k of A without a row i from 1 to k, not of A
    ColumnChain, // step k of A without a column j from 1 to k, not of A
};

// Row `to` takes the elements of row 0 in columns 0 to `last`: step 0 leaves exact zeros there,
// which the steps up to `last` keep.
DoubleMatrix RepeatRowStart(DoubleMatrix a, int to, int last) {
    for (int j = 0; j <= last; ++j)
        a(to, j) = a(0, j);
    return a;
}

DoubleMatrix Transposed(const DoubleMatrix& a) {
    DoubleMatrix t(a.cols(), a.rows());
    for (int i = 0; i < a.rows(); ++i)
        for (int j = 0; j < a.cols(); ++j)
            t(j, i) = a(i, j);
    return t;
}

// The pivot of step k is exactly zero, with nonzero elements right of it, in the elimination
// that `zero` names: in A, row k repeats the start of row 0; without row i <= k, row k + 1 is
// the pivot row of step k, and it repeats the start of row 0; columns likewise.
DoubleMatrix ZeroPivot(Zero zero, int n, int k, std::uint64_t seed) {
    RandomEngine engine(seed);
    const DoubleMatrix a = WholeNumberMatrix(n, n, engine, 1, 9);
    switch (zero) {
    case Zero::Trunk:
        if (k == 0) {
            DoubleMatrix z = a;
            z(0, 0) = 0.0;
            return z;
        }
        return RepeatRowStart(a, k, k);
    case Zero::RowChain:
        return RepeatRowStart(a, k + 1, k);
    case Zero::ColumnChain:
        return Transposed(RepeatRowStart(Transposed(a), k + 1, k));
    }
    return a;
}

const char* Name(Zero zero) {
    switch (zero) {
    case Zero::Trunk:
        return "A";
    case Zero::RowChain:
        return "A without a row";
    case Zero::ColumnChain:
        return "A without a column";
    }
    return "";
}

} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Zero)

class CofactorsTest : public QObject {
    Q_OBJECT
private slots:
    void matchesPlainTranscription_data();
    void matchesPlainTranscription();
    void zeroPivotInSharedSteps_data();
    void zeroPivotInSharedSteps();
    void reportsStartAndEnd_data();
    void reportsStartAndEnd();
    void reportsOftenOnOneThread();
    void stops_data();
    void stops();
    void failedAllocationReachesCaller_data();
    void failedAllocationReachesCaller();
};

void CofactorsTest::matchesPlainTranscription_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("n");
    // Sizes on both sides of the edges: the rows' panels of 8 steps and their lanes of 4 and
    // 8, the trunk's kept states every ceil(n / 24) steps (24 | 25, 48 | 49), and the sizes
    // from which the kernel's own choice takes a second thread (23).
    for (int n : {1, 2, 3, 4, 5, 8, 9, 10, 16, 17, 22, 23, 24, 25, 29, 48, 49})
        for (Kind kind : kKinds)
            QTest::addRow("%s, %d x %d", Name(kind), n, n) << kind << n;
    // The largest sizes for a few kinds only: the transcription takes about a second for each.
    for (Kind kind : {Kind::Reals, Kind::SmallWholeNumbers, Kind::SingularLeadingBlock})
        QTest::addRow("%s, 80 x 80", Name(kind)) << kind << 80;
    QTest::addRow("%s, 73 x 73", Name(Kind::SignedZeros)) << Kind::SignedZeros << 73;
}

void CofactorsTest::matchesPlainTranscription() {
    QFETCH(Kind, kind);
    QFETCH(int, n);
    RandomEngine engine(static_cast<std::uint64_t>(1000 * n + static_cast<int>(kind)));
    const DoubleMatrix a = Make(kind, n, engine);
    reference::Elimination ref;
    CheckAllRuns(a, ref.Cofactors(a));
}

void CofactorsTest::zeroPivotInSharedSteps_data() {
    QTest::addColumn<Zero>("zero");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("k");
    for (int n : {3, 4, 9, 26, 41}) {
        // The first step, the second, a middle one, the minors' last step and A's last step.
        for (int k : {0, 1, n / 2, n - 3, n - 2}) {
            for (Zero zero : {Zero::Trunk, Zero::RowChain, Zero::ColumnChain}) {
                // A chain's own step k leaves out a row or a column before it: k >= 1.
                if (k < 0 || (k == 0 && zero != Zero::Trunk))
                    continue;
                QTest::addRow("in %s, step %d of %d x %d", Name(zero), k, n, n) << zero << n << k;
            }
        }
    }
}

void CofactorsTest::zeroPivotInSharedSteps() {
    QFETCH(Zero, zero);
    QFETCH(int, n);
    QFETCH(int, k);
    const DoubleMatrix a = ZeroPivot(zero, n, k, static_cast<std::uint64_t>(100 * n + k));
    reference::Elimination ref;
    const DoubleMatrix expected = ref.Cofactors(a);
    // Some minors really meet the zero pivot and rotate; at A's last step no minor has one.
    if (k < n - 2)
        QVERIFY(ref.rotations > 0);
    CheckAllRuns(a, expected);
}

void CofactorsTest::reportsStartAndEnd_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<unsigned>("threads");
    for (int n : {1, 2, 30, 80})
        for (unsigned threads : {1u, 4u})
            QTest::addRow("%d x %d on %u threads", n, n, threads) << n << threads;
}

void CofactorsTest::reportsStartAndEnd() {
    QFETCH(int, n);
    QFETCH(unsigned, threads);
    const DoubleMatrix a = UniformMatrix(n, n, 99);
    std::vector<double> reported;
    const auto c = kernel::CofactorsShared(
        a,
        [&](double done) {
            reported.push_back(done);
            return true;
        },
        kernel::CofactorOptions{threads});
    QVERIFY(c);
    QVERIFY(reported.size() >= 2);
    QCOMPARE(reported.front(), 0.0);
    QCOMPARE(reported.back(), 1.0);
    QVERIFY(std::is_sorted(reported.begin(), reported.end()));
}

void CofactorsTest::reportsOftenOnOneThread() {
    // On the calling thread alone the progress comes from the work itself, not from a thread
    // that watches it: with no wait between reports, every piece of work reports.
    const int n = 60;
    const DoubleMatrix a = UniformMatrix(n, n, 7);
    std::vector<double> reported;
    const auto c =
        kernel::CofactorsShared(a,
                                [&](double done) {
                                    reported.push_back(done);
                                    return true;
                                },
                                {.threads = 1, .reportEvery = std::chrono::milliseconds(0)});
    QVERIFY(c);
    reference::Elimination ref;
    QVERIFY(SameBits(*c, ref.Cofactors(a)));
    QCOMPARE(reported.front(), 0.0);
    QCOMPARE(reported.back(), 1.0);
    QVERIFY(std::is_sorted(reported.begin(), reported.end()));
    // The trunk's steps and the pieces each report, and the share moves all along the way.
    QVERIFY2(reported.size() > 200, QByteArray::number(qsizetype(reported.size())));
    for (int tenth = 0; tenth < 10; ++tenth) {
        const auto inside = std::count_if(reported.begin(), reported.end(), [&](double done) {
            return done > 0.1 * tenth && done < 0.1 * (tenth + 1);
        });
        QVERIFY2(inside >= 5, QByteArray::number(tenth));
    }
}

void CofactorsTest::stops_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<int>("everyMs");
    QTest::addColumn<int>("stopAt");
    for (unsigned threads : {1u, 3u}) {
        QTest::addRow("at the start, %u threads", threads) << 60 << threads << 50 << 1;
        QTest::addRow("at the second report, %u threads", threads) << 60 << threads << 50 << 2;
        QTest::addRow("at the third report, %u threads", threads) << 120 << threads << 50 << 3;
        QTest::addRow("at the end, %u threads", threads) << 60 << threads << 50 << 1000000;
        // Reports without a wait between them reach every part of the work: the trunk's steps
        // first, then the pieces.
        for (int stopAt : {2, 10, 40, 100, 300, 1000})
            QTest::addRow("at report %d of many, %u threads", stopAt, threads)
                << 60 << threads << 0 << stopAt;
    }
    QTest::addRow("1 x 1 at the end") << 1 << 1u << 50 << 1000000;
}

void CofactorsTest::stops() {
    QFETCH(int, n);
    QFETCH(unsigned, threads);
    QFETCH(int, everyMs);
    QFETCH(int, stopAt);
    const DoubleMatrix a = UniformMatrix(n, n, 5);
    int asked = 0;
    bool answeredFalse = false;
    bool askedAfterFalse = false;
    // False at the stopAt-th report, or at the last one if the work ends before.
    const auto c = kernel::CofactorsShared(
        a,
        [&](double done) {
            askedAfterFalse = askedAfterFalse || answeredFalse;
            answeredFalse = ++asked >= stopAt || done == 1.0;
            return !answeredFalse;
        },
        {.threads = threads, .reportEvery = std::chrono::milliseconds(everyMs)});
    QVERIFY(!c);
    QVERIFY(answeredFalse);
    QVERIFY(!askedAfterFalse);
}
void CofactorsTest::failedAllocationReachesCaller_data() {
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<double>("share");
    for (unsigned threads : {1u, 4u})
        for (double share : {0.0, 0.02, 0.1, 0.3, 0.5, 0.7, 0.9, 0.99})
            QTest::addRow("%u threads, the allocation at %g of the run fails", threads, share)
                << threads << share;
}

void CofactorsTest::failedAllocationReachesCaller() {
    // The failing allocation lands wherever the run is at that moment: in the trunk, in a
    // chain's start, in a block, on the calling thread or on another. Either the failure
    // reaches the caller as std::bad_alloc, or every cofactor is right.
    QFETCH(unsigned, threads);
    QFETCH(double, share);
    RandomEngine engine(17);
    const DoubleMatrix a = Make(Kind::SmallWholeNumbers, 30, engine);
    reference::Elimination ref;
    const DoubleMatrix expected = ref.Cofactors(a);
    const kernel::CofactorOptions options{.threads = threads};

    constexpr long kMany = 1L << 40;
    gAllocationsUntilFailure.store(kMany);
    QVERIFY(kernel::CofactorsShared(a, {}, options));
    const long allocations = kMany - gAllocationsUntilFailure.exchange(-1);
    QVERIFY(allocations > 100);

    bool threw = false;
    std::optional<DoubleMatrix> c;
    gAllocationsUntilFailure.store(static_cast<long>(share * static_cast<double>(allocations)));
    try {
        c = kernel::CofactorsShared(a, {}, options);
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    gAllocationsUntilFailure.store(-1);
    if (share == 0.0)
        QVERIFY(threw);
    if (!threw) {
        QVERIFY(c);
        QVERIFY2(SameBits(*c, expected), FirstDifference(*c, expected));
    }
}

QTEST_APPLESS_MAIN(CofactorsTest)
#include "tst_cofactors.moc"
