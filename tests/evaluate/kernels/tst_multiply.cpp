#include "evaluate/DoubleMatrix.h"
#include "evaluate/kernels/Cpu.h"
#include "evaluate/kernels/Multiply.h"
#include "evaluate/work/ShareWorkTesting.h"
#include "support/Bits.h"
#include "support/RandomMatrix.h"
#include "support/Reference.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

enum class Tile { Sse2, Avx2 };

// 0 lets the kernel choose; 1 to 6 share the row and column blocks among that many threads.
constexpr unsigned kThreadCounts[] = {0, 1, 2, 3, 4, 5, 6};

// A double with its bits, so that -0.0 and +0.0 or two NaNs tell apart in a message.
QByteArray Show(double x) {
    return QByteArray::number(x, 'g', 17) + " (0x" +
           QByteArray::number(std::bit_cast<quint64>(x), 16) + ")";
}

// Where two products first differ, for the failure message; empty when every bit agrees.
QByteArray FirstDifference(const DoubleMatrix& got, const DoubleMatrix& want) {
    if (got.rows() != want.rows() || got.cols() != want.cols())
        return QByteArray("size %1x%2, expected %3x%4")
            .replace("%1", QByteArray::number(got.rows()))
            .replace("%2", QByteArray::number(got.cols()))
            .replace("%3", QByteArray::number(want.rows()))
            .replace("%4", QByteArray::number(want.cols()));
    for (std::int32_t i = 0; i < got.rows(); ++i)
        for (std::int32_t j = 0; j < got.cols(); ++j)
            if (!SameBits(got(i, j), want(i, j)))
                return "R(" + QByteArray::number(i) + ", " + QByteArray::number(j) +
                       ") = " + Show(got(i, j)) + ", expected " + Show(want(i, j));
    return {};
}

// Wide-range values with, here and there, zeros of both signs and values near the largest
// double: products and partial sums then overflow to infinities, and opposite infinities
// meet in NaNs.
DoubleMatrix WithSpecials(DoubleMatrix m, RandomEngine& engine) {
    std::uniform_int_distribution<int> pick(0, 19);
    for (std::int32_t i = 0; i < m.rows(); ++i)
        for (std::int32_t j = 0; j < m.cols(); ++j)
            switch (pick(engine)) {
            case 0:
                m(i, j) = -0.0;
                break;
            case 1:
                m(i, j) = +0.0;
                break;
            case 2:
                m(i, j) = 1.5e308;
                break;
            case 3:
                m(i, j) = -1.5e308;
                break;
            default:
                break;
            }
    return m;
}

// Lets only the first n thread starts of the work-sharing pool succeed while it lives.
class FailingStarts {
public:
    explicit FailingStarts(unsigned n) { kernel::testing::FailThreadStartsAfter(n); }
    ~FailingStarts() {
        kernel::testing::FailThreadStartsAfter(kernel::testing::kEveryThreadStarts);
    }
    FailingStarts(const FailingStarts&) = delete;
    FailingStarts& operator=(const FailingStarts&) = delete;
};

} // namespace

Q_DECLARE_METATYPE(Tile)

class MultiplyTest : public QObject {
    Q_OBJECT
private slots:
    void sameBitsAsPlainProduct_data();
    void sameBitsAsPlainProduct();
    void zerosInfinitiesAndNaNs_data();
    void zerosInfinitiesAndNaNs();
    void sameBitsWhenThreadsFailToStart_data();
    void sameBitsWhenThreadsFailToStart();
    void sameBitsFromTwoCallersAtOnce();
    void stopsWhenAsked_data();
    void stopsWhenAsked();
};

void MultiplyTest::sameBitsAsPlainProduct_data() {
    QTest::addColumn<Tile>("tile");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("inner");
    QTest::addColumn<int>("cols");

    // Tiles are 6 x 8, row blocks 72 rows, depth blocks 256 steps of k.
    const struct {
        const char* name;
        int rows, inner, cols;
    } shapes[] = {
        {"1x1 by 1x1", 1, 1, 1},
        {"1x9 by 9x1", 1, 9, 1},
        {"5x7 by 7x3, a tile's corner alone", 5, 7, 3},
        {"6x1 by 1x8, inner 1, one full tile", 6, 1, 8},
        {"73x1 by 1x65, inner 1, one row past a row block", 73, 1, 65},
        {"13x129 by 129x17, edge tiles both ways", 13, 129, 17},
        {"7x256 by 256x9, one whole depth block", 7, 256, 9},
        {"12x257 by 257x16, one step past a depth block", 12, 257, 16},
        {"97x300 by 300x259, past a row and a depth block", 97, 300, 259},
        {"145x513 by 513x80, three row and three depth blocks", 145, 513, 80},
        {"31x40 by 40x600, many strips of columns to share", 31, 40, 600},
        {"80x1500 by 1500x200, a long inner size cuts the columns short", 80, 1500, 200},
        {"3x0 by 0x5, no inner size: zeros", 3, 0, 5},
        {"0x4 by 4x3, no rows", 0, 4, 3},
    };
    for (const auto& s : shapes) {
        QTest::addRow("SSE2, %s", s.name) << Tile::Sse2 << s.rows << s.inner << s.cols;
        QTest::addRow("AVX2, %s", s.name) << Tile::Avx2 << s.rows << s.inner << s.cols;
    }
}

void MultiplyTest::sameBitsAsPlainProduct() {
    QFETCH(Tile, tile);
    QFETCH(int, rows);
    QFETCH(int, inner);
    QFETCH(int, cols);
    if (tile == Tile::Avx2 && !kernel::HasAvx2())
        QSKIP("this CPU has no AVX2");

    // Mixed magnitudes, so that any other order of the additions changes some bits.
    RandomEngine engine(20240611u + static_cast<unsigned>(rows * 7919 + inner * 31 + cols));
    const DoubleMatrix a = WideRangeMatrix(rows, inner, engine);
    const DoubleMatrix b = WideRangeMatrix(inner, cols, engine);
    const DoubleMatrix want = reference::Multiply(a, b);

    for (unsigned threads : kThreadCounts) {
        const DoubleMatrix got = kernel::Multiply(a, b, {threads, tile == Tile::Avx2});
        const QByteArray difference = FirstDifference(got, want);
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QString("%1 threads: %2").arg(threads).arg(difference)));
    }
}

void MultiplyTest::zerosInfinitiesAndNaNs_data() {
    QTest::addColumn<Tile>("tile");
    QTest::addRow("SSE2") << Tile::Sse2;
    QTest::addRow("AVX2") << Tile::Avx2;
}

// A product of -0.0 added to the starting +0.0 gives +0.0, where a kernel that started from
// the first product would keep -0.0; an overflow part way gives an infinity or NaN that the
// later steps keep. Every NaN here comes from an invalid operation on infinities or from
// another NaN, so it is the CPU's one default NaN, and SameBits compares it exactly.
void MultiplyTest::zerosInfinitiesAndNaNs() {
    QFETCH(Tile, tile);
    if (tile == Tile::Avx2 && !kernel::HasAvx2())
        QSKIP("this CPU has no AVX2");

    RandomEngine engine(7);
    DoubleMatrix a = WithSpecials(WideRangeMatrix(79, 270, engine), engine);
    DoubleMatrix b = WithSpecials(WideRangeMatrix(270, 21, engine), engine);
    // Rows of A of zeros alone, against a column of B of ones: R(77, 19) sums products of -0.0
    // only; and a column whose partial sum overflows though the total would fit.
    for (std::int32_t k = 0; k < 270; ++k) {
        a(3, k) = k % 2 == 0 ? -0.0 : 0.0;
        a(77, k) = -0.0;
        b(k, 20) = k < 2 ? 1e308 : (k == 2 ? -1e308 : 0.0);
        b(k, 19) = 1.0;
        a(78, k) = 1.0;
    }
    const DoubleMatrix want = reference::Multiply(a, b);

    int infinities = 0, nans = 0, zeros = 0;
    for (std::int32_t i = 0; i < want.rows(); ++i)
        for (std::int32_t j = 0; j < want.cols(); ++j) {
            infinities += std::isinf(want(i, j));
            nans += std::isnan(want(i, j));
            zeros += want(i, j) == 0.0;
        }
    QVERIFY(infinities > 0 && nans > 0 && zeros > 0);
    QVERIFY(std::isinf(want(78, 20)));
    QVERIFY(SameBits(want(77, 19), +0.0));

    for (unsigned threads : kThreadCounts) {
        const DoubleMatrix got = kernel::Multiply(a, b, {threads, tile == Tile::Avx2});
        const QByteArray difference = FirstDifference(got, want);
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QString("%1 threads: %2").arg(threads).arg(difference)));
    }
}

void MultiplyTest::sameBitsWhenThreadsFailToStart_data() {
    QTest::addColumn<Tile>("tile");
    QTest::addColumn<unsigned>("starts");
    for (unsigned starts : {0u, 1u, 2u}) {
        QTest::addRow("SSE2, %u starts succeed", starts) << Tile::Sse2 << starts;
        QTest::addRow("AVX2, %u starts succeed", starts) << Tile::Avx2 << starts;
    }
}

// Asked for six threads and given fewer, the product shares its pieces among those there are
// and gives the same bits, with no exception.
void MultiplyTest::sameBitsWhenThreadsFailToStart() {
    QFETCH(Tile, tile);
    QFETCH(unsigned, starts);
    if (tile == Tile::Avx2 && !kernel::HasAvx2())
        QSKIP("this CPU has no AVX2");
    RandomEngine engine(99);
    const DoubleMatrix a = WideRangeMatrix(151, 300, engine);
    const DoubleMatrix b = WideRangeMatrix(300, 203, engine);
    const DoubleMatrix want = reference::Multiply(a, b);

    const FailingStarts failing(starts);
    std::optional<DoubleMatrix> got;
    try {
        got = kernel::Multiply(a, b, {6, tile == Tile::Avx2});
    } catch (...) {
        QFAIL("the product threw");
    }
    const QByteArray difference = FirstDifference(*got, want);
    QVERIFY2(difference.isEmpty(), difference.constData());
}

// Two threads that multiply at once, as a worker and a benchmark might, each get their own
// product bit for bit.
void MultiplyTest::sameBitsFromTwoCallersAtOnce() {
    RandomEngine engine(5);
    const DoubleMatrix a = WideRangeMatrix(150, 260, engine);
    const DoubleMatrix b = WideRangeMatrix(260, 90, engine);
    const DoubleMatrix c = WideRangeMatrix(90, 140, engine);
    const DoubleMatrix ab = reference::Multiply(a, b);
    const DoubleMatrix bc = reference::Multiply(b, c);
    std::atomic<int> wrong{0};
    const auto caller = [&](const DoubleMatrix& x, const DoubleMatrix& y,
                            const DoubleMatrix& want) {
        for (int round = 0; round < 20; ++round)
            if (!FirstDifference(kernel::Multiply(x, y, {4, true}), want).isEmpty())
                ++wrong;
    };
    std::thread first(caller, std::cref(a), std::cref(b), std::cref(ab));
    std::thread second(caller, std::cref(b), std::cref(c), std::cref(bc));
    first.join();
    second.join();
    QCOMPARE(wrong.load(), 0);
}

void MultiplyTest::stopsWhenAsked_data() {
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<int>("yesBeforeNo");
    for (unsigned threads : {1u, 4u}) {
        QTest::addRow("%u thread%s, no at the start", threads, threads == 1 ? "" : "s")
            << threads << 0;
        QTest::addRow("%u thread%s, no at the first report after it", threads,
                      threads == 1 ? "" : "s")
            << threads << 1;
        QTest::addRow("%u thread%s, always yes", threads, threads == 1 ? "" : "s") << threads << -1;
    }
}

// A product of about a tenth of a second on one core hears keepGoing between its pieces:
// a no gives nothing, a yes throughout gives the same bits as a product that hears nothing.
void MultiplyTest::stopsWhenAsked() {
    QFETCH(unsigned, threads);
    QFETCH(int, yesBeforeNo);
    const DoubleMatrix a = UniformMatrix(800, 800, 1);
    const DoubleMatrix b = UniformMatrix(800, 800, 2);
    std::vector<double> heard;
    const auto keepGoing = [&](double done) {
        heard.push_back(done);
        return yesBeforeNo < 0 || static_cast<int>(heard.size()) <= yesBeforeNo;
    };
    kernel::MultiplyOptions options{threads, true};
    options.reportEvery = std::chrono::milliseconds(1);

    const std::optional<DoubleMatrix> got = kernel::Multiply(a, b, options, keepGoing);
    QVERIFY(std::is_sorted(heard.begin(), heard.end()));
    QCOMPARE(heard.front(), 0.0);
    if (yesBeforeNo >= 0) {
        QVERIFY(!got);
        // The no is the last thing heard.
        QCOMPARE(static_cast<int>(heard.size()), yesBeforeNo + 1);
        QVERIFY(heard.back() < 1.0);
        return;
    }
    QVERIFY(got);
    QCOMPARE(heard.back(), 1.0);
    QVERIFY2(heard.size() >= 4, qPrintable(QString("%1 reports").arg(heard.size())));
    QVERIFY(FirstDifference(*got, kernel::Multiply(a, b, {threads, true})).isEmpty());
}

QTEST_APPLESS_MAIN(MultiplyTest)
#include "tst_multiply.moc"
