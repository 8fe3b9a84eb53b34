#include "evaluate/DoubleMatrix.h"
#include "evaluate/kernels/Cpu.h"
#include "evaluate/kernels/Multiply.h"
#include "support/Bits.h"
#include "support/RandomMatrix.h"
#include "support/Reference.h"

#include <QtTest>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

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

} // namespace

Q_DECLARE_METATYPE(Tile)

class MultiplyTest : public QObject {
    Q_OBJECT
private slots:
    void sameBitsAsPlainProduct_data();
    void sameBitsAsPlainProduct();
    void zerosInfinitiesAndNaNs_data();
    void zerosInfinitiesAndNaNs();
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

QTEST_APPLESS_MAIN(MultiplyTest)
#include "tst_multiply.moc"
