#include "evaluate/DoubleMatrix.h"
#include "evaluate/kernels/Cpu.h"
#include "evaluate/kernels/Lu.h"
#include "evaluate/kernels/Multiply.h"
#include "support/Bits.h"
#include "support/RandomMatrix.h"
#include "support/Reference.h"

#include <QtTest>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace {

// What a case's matrix is made of; the kinds with zero columns reach the column exchanges and
// the ranks below n.
enum class Kind {
    Uniform,
    WideRange,
    // Whole numbers from -1 to 1: many ties in magnitude and exact zeros.
    Ternary,
    ZeroFirstColumn,
    ZeroMiddleColumns,
    ZeroLastColumn,
    // Column c is 2 x column 0 and column 0's pivot is 4, so after the first step column c is
    // exactly zero from row 1 down: a zero column met inside a panel, and rank n - 1.
    ZeroAfterFirstStep,
    // Two such columns: rank n - 2.
    TwoZeroAfterFirstStep,
    // The leading block of rows and columns is zero: the first steps exchange columns.
    ZeroLeadingBlock,
    NegativeZeros,
    // Zeros of both signs beside a diagonal of 2s and 3s and a few small values: most steps
    // subtract a product with a zero multiplier or a zero pivot-row element from a zero, whose
    // sign each lane of every kernel must keep.
    SignedZeros,
    // Zero columns side by side, across the edge of a block of panels and, for a small n, wider
    // than a block: the exchange looks past the block's columns.
    ZeroColumnRun,
    // Elements near the largest double: the differences overflow, and infinities and NaNs
    // reach L and U.
    Overflowing,
};

DoubleMatrix Make(Kind kind, std::int32_t n, std::uint64_t seed) {
    RandomEngine engine(seed);
    DoubleMatrix a = kind == Kind::WideRange ? WideRangeMatrix(n, n, engine)
                     : kind == Kind::Ternary ? WholeNumberMatrix(n, n, engine, -1, 1)
                                             : UniformMatrix(n, n, engine);
    const auto zeroColumn = [&](std::int32_t c) {
        for (std::int32_t i = 0; i < n; ++i)
            a(i, c) = (i % 3 == 1) ? -0.0 : 0.0;
    };
    const auto twiceFirst = [&](std::int32_t c, double factor) {
        a(0, 0) = 4.0;
        for (std::int32_t i = 0; i < n; ++i)
            a(i, c) = factor * a(i, 0);
    };
    switch (kind) {
    case Kind::ZeroFirstColumn:
        zeroColumn(0);
        break;
    case Kind::ZeroMiddleColumns:
        zeroColumn(n / 2);
        if (n > 3)
            zeroColumn(n / 2 + 1);
        break;
    case Kind::ZeroLastColumn:
        zeroColumn(n - 1);
        break;
    case Kind::ZeroAfterFirstStep:
        if (n > 2)
            twiceFirst(std::min(n - 1, 5), 2.0);
        break;
    case Kind::TwoZeroAfterFirstStep:
        if (n > 3) {
            twiceFirst(n / 2, 2.0);
            twiceFirst(n - 2, -0.5);
        }
        break;
    case Kind::ZeroLeadingBlock:
        for (std::int32_t i = 0; i < n / 3; ++i)
            for (std::int32_t j = 0; j < n / 2; ++j)
                a(i, j) = 0.0;
        break;
    case Kind::ZeroColumnRun: {
        const std::int32_t first = n >= 250 ? 236 : 5 * n / 12;
        const std::int32_t count = n >= 250 ? 8 : n / 2;
        for (std::int32_t c = first; c < std::min(n, first + count); ++c)
            zeroColumn(c);
        break;
    }
    case Kind::Overflowing:
        for (std::int32_t i = 0; i < n; ++i)
            for (std::int32_t j = 0; j < n; ++j)
                a(i, j) = std::ldexp(a(i, j), 1023);
        break;
    case Kind::SignedZeros:
        for (std::int32_t i = 0; i < n; ++i)
            for (std::int32_t j = 0; j < n; ++j) {
                const double x = a(i, j);
                if (i == j)
                    a(i, j) = 2.0 + i % 2;
                else if (std::fabs(x) > 0.1)
                    a(i, j) = std::signbit(x) ? -0.0 : 0.0;
            }
        break;
    case Kind::NegativeZeros:
        for (std::int32_t i = 0; i < n; ++i)
            for (std::int32_t j = 0; j < n; ++j)
                if ((i * 7 + j * 3) % 5 == 0)
                    a(i, j) = -0.0;
        break;
    default:
        break;
    }
    return a;
}

// A double with its bits, so that -0.0 and +0.0 tell apart in a message.
QByteArray Show(double x) {
    return QByteArray::number(x, 'g', 17) + " (0x" +
           QByteArray::number(std::bit_cast<quint64>(x), 16) + ")";
}

// The same bits, or both NaN: which NaN an operation on NaNs gives is the compiler's choice
// (it may swap the operands of a product), not the order of the steps.
bool Same(double x, double y) {
    return SameBits(x, y) || (std::isnan(x) && std::isnan(y));
}

bool Same(const DoubleMatrix& a, const DoubleMatrix& b) {
    if (a.rows() != b.rows() || a.cols() != b.cols())
        return false;
    for (std::int32_t i = 0; i < a.rows(); ++i)
        for (std::int32_t j = 0; j < a.cols(); ++j)
            if (!Same(a(i, j), b(i, j)))
                return false;
    return true;
}

// The first element that differs, for the failure message.
QByteArray FirstDifference(const DoubleMatrix& a, const DoubleMatrix& b) {
    if (a.rows() != b.rows() || a.cols() != b.cols())
        return "sizes differ";
    for (std::int32_t i = 0; i < a.rows(); ++i)
        for (std::int32_t j = 0; j < a.cols(); ++j)
            if (!Same(a(i, j), b(i, j)))
                return "(" + QByteArray::number(i) + ", " + QByteArray::number(j) +
                       "): " + Show(a(i, j)) + " vs " + Show(b(i, j));
    return "none";
}

// max |A X - I| / (n max|A| max|X|).
double Residual(const DoubleMatrix& a, const DoubleMatrix& x) {
    const std::int32_t n = a.rows();
    const DoubleMatrix ax = kernel::Multiply(a, x);
    double worst = 0.0, largestA = 0.0, largestX = 0.0;
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j) {
            worst = std::max(worst, std::fabs(ax(i, j) - (i == j ? 1.0 : 0.0)));
            largestA = std::max(largestA, std::fabs(a(i, j)));
            largestX = std::max(largestX, std::fabs(x(i, j)));
        }
    return worst / (n * largestA * largestX);
}

// The determinant by a plain LU in long double: a fraction, its binary exponent kept apart.
long double LongDeterminant(const DoubleMatrix& a, int& exponent) {
    const std::int32_t n = a.rows();
    std::vector<long double> w(static_cast<std::size_t>(n) * n);
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j)
            w[static_cast<std::size_t>(i) * n + j] = a(i, j);
    const auto at = [&](std::int32_t i, std::int32_t j) -> long double& {
        return w[static_cast<std::size_t>(i) * n + j];
    };
    long double d = 1.0L;
    exponent = 0;
    for (std::int32_t p = 0; p < n; ++p) {
        std::int32_t r = p;
        for (std::int32_t i = p + 1; i < n; ++i)
            if (std::fabs(at(i, p)) > std::fabs(at(r, p)))
                r = i;
        if (r != p) {
            for (std::int32_t j = 0; j < n; ++j)
                std::swap(at(p, j), at(r, j));
            d = -d;
        }
        for (std::int32_t i = p + 1; i < n; ++i) {
            const long double f = at(i, p) / at(p, p);
            for (std::int32_t j = p + 1; j < n; ++j)
                at(i, j) -= f * at(p, j);
        }
        int e = 0;
        d = std::frexp(d * at(p, p), &e);
        exponent += e;
    }
    return d;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class LuTest : public QObject {
    Q_OBJECT
private slots:
    void matchesPlainSteps_data();
    void matchesPlainSteps();
    void smallCases_data();
    void smallCases();
    void determinantKeepsExponentApart();
    void determinantSignCountsEveryExchange();
    void inverseUndoesTheExchanges();
    void rankOneAdjointIsTheCofactors();
    void infiniteFactorKeepsPlainZeros();
    void largeInverseResidual_data();
    void largeInverseResidual();
    void stops_data();
    void stops();
};

void LuTest::matchesPlainSteps_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("panel");
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<bool>("avx2");
    const auto add = [](const char* name, Kind kind, int n, int panel, unsigned threads,
                        bool avx2) {
        QTest::addRow("%s n=%d panel=%d threads=%u%s", name, n, panel, threads, avx2 ? "" : " sse2")
            << kind << n << panel << threads << avx2;
    };
    // Every size to 40 on panels of 8 (blocks of 24) and of 20 (chunks of 8 within a panel)
    // crosses the chunk, panel, block, tile and row-block edges.
    for (int n = 1; n <= 40; ++n) {
        add("uniform", Kind::Uniform, n, 8, 1, true);
        add("ternary", Kind::Ternary, n, 8, 1, n % 2 == 0);
        add("uniform", Kind::Uniform, n, 20, n % 4 == 0 ? 2 : 1, n % 3 != 0);
    }
    for (int n : {2, 3, 7, 9, 17, 33})
        for (const auto& [name, kind] : std::vector<std::pair<const char*, Kind>>{
                 {"zero first column", Kind::ZeroFirstColumn},
                 {"zero middle columns", Kind::ZeroMiddleColumns},
                 {"zero last column", Kind::ZeroLastColumn},
                 {"zero after first step", Kind::ZeroAfterFirstStep},
                 {"two zero after first step", Kind::TwoZeroAfterFirstStep},
                 {"zero leading block", Kind::ZeroLeadingBlock},
                 {"negative zeros", Kind::NegativeZeros},
                 {"overflowing", Kind::Overflowing},
                 {"wide range", Kind::WideRange}})
            add(name, kind, n, 8, n % 3 == 0 ? 3 : 1, true);
    for (int n : {95, 96, 97, 101, 143, 192, 200}) {
        add("uniform", Kind::Uniform, n, 0, 1, true);
        add("wide range", Kind::WideRange, n, 0, 4, true);
        add("ternary", Kind::Ternary, n, 0, 4, false);
    }
    add("zero after first step", Kind::ZeroAfterFirstStep, 150, 0, 4, true);
    add("two zero after first step", Kind::TwoZeroAfterFirstStep, 150, 0, 4, true);
    add("zero leading block", Kind::ZeroLeadingBlock, 130, 0, 4, true);
    add("zero middle columns", Kind::ZeroMiddleColumns, 130, 16, 4, false);
    add("zero middle columns", Kind::ZeroMiddleColumns, 48, 8, 1, true);
    add("zero column run", Kind::ZeroColumnRun, 48, 8, 1, true);
    add("zero column run", Kind::ZeroColumnRun, 61, 8, 3, false);
    add("zero column run", Kind::ZeroColumnRun, 300, 0, 4, true);
    add("uniform", Kind::Uniform, 300, 0, 1, true);
    add("uniform", Kind::Uniform, 300, 0, 8, true);
    add("uniform", Kind::Uniform, 300, 0, 8, false);
    add("wide range", Kind::WideRange, 397, 40, 0, true);
    for (const bool avx2 : {true, false}) {
        add("signed zeros", Kind::SignedZeros, 33, 8, 1, avx2);
        add("signed zeros", Kind::SignedZeros, 61, 8, 3, avx2);
        add("signed zeros", Kind::SignedZeros, 143, 0, 4, avx2);
    }
}

void LuTest::matchesPlainSteps() {
    QFETCH(Kind, kind);
    QFETCH(int, n);
    QFETCH(int, panel);
    QFETCH(unsigned, threads);
    QFETCH(bool, avx2);
    const DoubleMatrix a = Make(kind, n, 1000 + static_cast<std::uint64_t>(n));
    const kernel::LuOptions options{.threads = threads, .avx2 = avx2, .panel = panel};
    const kernel::Lu expected = reference::LuFactor(a);
    const std::optional<kernel::Lu> lu = kernel::LuFactor(a, {}, options);
    QVERIFY(lu);
    QCOMPARE(lu->rank, expected.rank);
    QCOMPARE(lu->rowSwaps, expected.rowSwaps);
    QCOMPARE(lu->columnSwaps, expected.columnSwaps);
    QVERIFY2(Same(lu->lu, expected.lu), FirstDifference(lu->lu, expected.lu));
    QVERIFY(Same(kernel::LuDeterminant(*lu), reference::LuDeterminant(expected)));
    if (expected.rank == n) {
        const std::optional<DoubleMatrix> x = kernel::LuInverse(*lu, {}, options);
        QVERIFY(x);
        const DoubleMatrix want = reference::LuInverse(expected);
        QVERIFY2(Same(*x, want), FirstDifference(*x, want));
    }
    const std::optional<DoubleMatrix> adjoint = kernel::LuAdjoint(*lu, {}, options);
    QVERIFY(adjoint);
    const DoubleMatrix want = reference::LuAdjoint(expected);
    QVERIFY2(Same(*adjoint, want), FirstDifference(*adjoint, want));
    // The shaped kinds must reach what they are for.
    if (kind == Kind::ZeroAfterFirstStep && n > 2)
        QCOMPARE(expected.rank, n - 1);
    if (kind == Kind::TwoZeroAfterFirstStep && n > 3)
        QCOMPARE(expected.rank, n - 2);
    if (kind == Kind::ZeroFirstColumn && n > 1)
        QCOMPARE(expected.columnSwaps[0], 1);
    // Full rank, so that the inverse's kernels meet the zeros too.
    if (kind == Kind::SignedZeros)
        QCOMPARE(expected.rank, n);
}

void LuTest::smallCases_data() {
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("determinant");
    QTest::addColumn<QList<double>>("adjoint");
    QTest::addColumn<int>("rank");
    QTest::newRow("1x1 is its value, adjoint 1")
        << QList<double>{-2.5} << -2.5 << QList<double>{1} << 1;
    QTest::newRow("1x1 zero has adjoint 1") << QList<double>{0} << 0.0 << QList<double>{1} << 0;
    QTest::newRow("exchange of rows negates")
        << QList<double>{0, 1, 1, 0} << -1.0 << QList<double>{-0.0, -1, -1, -0.0} << 2;
    QTest::newRow("tie takes the topmost row")
        << QList<double>{-2, 1, 2, 3} << -8.0 << QList<double>{3, -1, -2, -2} << 2;
    QTest::newRow("zero column comes last")
        << QList<double>{0, 1, 0, 2} << 0.0 << QList<double>{2, -1, -0.0, 0} << 1;
    QTest::newRow("rank one of two: adjoint from the formula")
        << QList<double>{1, 2, 2, 4} << 0.0 << QList<double>{4, -2, -2, 1} << 1;
    QTest::newRow("zero matrix") << QList<double>{0, 0, 0, 0} << 0.0 << QList<double>{0, 0, 0, 0}
                                 << 0;
    QTest::newRow("rank one of three: zero adjoint")
        << QList<double>{1, 2, 4, 2, 4, 8, -1, -2, -4} << 0.0
        << QList<double>{0, 0, 0, 0, 0, 0, 0, 0, 0} << 1;
}

void LuTest::smallCases() {
    QFETCH(QList<double>, values);
    QFETCH(double, determinant);
    QFETCH(QList<double>, adjoint);
    QFETCH(int, rank);
    const int n = static_cast<int>(std::lround(std::sqrt(values.size())));
    const DoubleMatrix a(n, n, std::vector<double>(values.begin(), values.end()));
    const std::optional<kernel::Lu> lu = kernel::LuFactor(a, {});
    QVERIFY(lu);
    QCOMPARE(lu->rank, rank);
    QVERIFY2(SameBits(kernel::LuDeterminant(*lu), determinant), Show(kernel::LuDeterminant(*lu)));
    const DoubleMatrix want(n, n, std::vector<double>(adjoint.begin(), adjoint.end()));
    const std::optional<DoubleMatrix> got = kernel::LuAdjoint(*lu, {});
    QVERIFY(got);
    QVERIFY2(SameBits(*got, want), FirstDifference(*got, want));
    if (n == 1 && rank == 1)
        QVERIFY(SameBits((*kernel::LuInverse(*lu, {}))(0, 0), 1.0 / values[0]));
}

void LuTest::determinantKeepsExponentApart() {
    // The running product of these pivots overflows, then underflows, where the result does not.
    DoubleMatrix a(4, 4);
    a(0, 0) = std::ldexp(1.5, 1000);
    a(1, 1) = std::ldexp(1.0, 1000);
    a(2, 2) = std::ldexp(1.0, -1000);
    a(3, 3) = std::ldexp(-1.0, -1000);
    const std::optional<kernel::Lu> lu = kernel::LuFactor(a, {});
    QVERIFY(lu);
    QVERIFY2(SameBits(kernel::LuDeterminant(*lu), -1.5), Show(kernel::LuDeterminant(*lu)));
    // A result past the range overflows still.
    a(2, 2) = 1.0;
    a(3, 3) = -1.0;
    QCOMPARE(kernel::LuDeterminant(*kernel::LuFactor(a, {})), -HUGE_VAL);
}

void LuTest::determinantSignCountsEveryExchange() {
    kernel::Lu lu;
    lu.lu = DoubleMatrix(3, 3, std::vector<double>{2, 0, 0, 0, 3, 0, 0, 0, 0.5});
    lu.rank = 3;
    lu.rowSwaps = {2, 1, 2};
    lu.columnSwaps = {0, 1, 2};
    QVERIFY(SameBits(kernel::LuDeterminant(lu), -3.0));
    lu.columnSwaps = {1, 1, 2};
    QVERIFY(SameBits(kernel::LuDeterminant(lu), 3.0));
    lu.columnSwaps = {1, 2, 2};
    QVERIFY(SameBits(kernel::LuDeterminant(lu), -3.0));
}

void LuTest::inverseUndoesTheExchanges() {
    // Factors with row and column exchanges made up, and the matrix they belong to: the
    // kernel's inverse must equal the plain one's bits and undo that matrix.
    const std::int32_t n = 57;
    RandomEngine engine(77);
    kernel::Lu lu;
    lu.lu = UniformMatrix(n, n, engine, -0.5, 0.5);
    for (std::int32_t p = 0; p < n; ++p)
        lu.lu(p, p) = 2.0 + p % 3;
    lu.rank = n;
    std::uniform_int_distribution<std::int32_t> pick(0, n - 1);
    for (std::int32_t p = 0; p < n; ++p) {
        lu.rowSwaps.push_back(std::max(p, pick(engine)));
        lu.columnSwaps.push_back(p % 4 == 0 ? std::max(p, pick(engine)) : p);
    }
    DoubleMatrix a(n, n);
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j) {
            long double sum = 0.0L;
            for (std::int32_t k = 0; k <= std::min(i, j); ++k)
                sum += (k == i ? 1.0L : lu.lu(i, k)) * lu.lu(k, j);
            a(i, j) = static_cast<double>(sum);
        }
    for (std::int32_t p = n - 1; p >= 0; --p)
        for (std::int32_t i = 0; i < n; ++i)
            std::swap(a(i, p), a(i, lu.columnSwaps[static_cast<std::size_t>(p)]));
    for (std::int32_t p = n - 1; p >= 0; --p)
        for (std::int32_t j = 0; j < n; ++j)
            std::swap(a(p, j), a(lu.rowSwaps[static_cast<std::size_t>(p)], j));
    const std::optional<DoubleMatrix> x =
        kernel::LuInverse(lu, {}, {.threads = 3, .avx2 = true, .panel = 16});
    QVERIFY(x);
    QVERIFY(SameBits(*x, reference::LuInverse(lu)));
    QVERIFY2(Residual(a, *x) < 1e-14, Show(Residual(a, *x)));
}

void LuTest::rankOneAdjointIsTheCofactors() {
    // Column 1 is twice column 0 with the pivot 4 on top: rank 2, with a column exchange. Its
    // adjoint is a whole-number matrix.
    const DoubleMatrix a(3, 3, std::vector<double>{4, 8, 1, 1, 2, 3, -2, -4, 5});
    const std::optional<kernel::Lu> lu = kernel::LuFactor(a, {});
    QVERIFY(lu);
    QCOMPARE(lu->rank, 2);
    QCOMPARE(lu->columnSwaps[1], 2);
    const std::optional<DoubleMatrix> adjoint = kernel::LuAdjoint(*lu, {});
    QVERIFY(adjoint);
    const std::vector<double> cofactors{22, -44, 22, -11, 22, -11, 0, 0, 0};
    for (std::int32_t i = 0; i < 3; ++i)
        for (std::int32_t j = 0; j < 3; ++j)
            QVERIFY2(std::fabs((*adjoint)(i, j) - cofactors[static_cast<std::size_t>(i * 3 + j)]) <
                         1e-12,
                     Show((*adjoint)(i, j)));
}

void LuTest::infiniteFactorKeepsPlainZeros() {
    // An infinite L(2, 1): the plain steps never multiply it by Z(1, 2) = 0, so X(2, 2) stays
    // 1 / U(2, 2), where a step over the whole block would make it NaN.
    kernel::Lu lu;
    lu.lu = DoubleMatrix(3, 3, std::vector<double>{2, 1, 1, 0.5, 4, 1, 0.25, HUGE_VAL, 8});
    lu.rank = 3;
    lu.rowSwaps = {0, 1, 2};
    lu.columnSwaps = {0, 1, 2};
    const std::optional<DoubleMatrix> x = kernel::LuInverse(lu, {});
    QVERIFY(x);
    const DoubleMatrix want = reference::LuInverse(lu);
    QVERIFY(SameBits(want(2, 2), 0.125));
    QVERIFY2(Same(*x, want), FirstDifference(*x, want));
}

void LuTest::largeInverseResidual_data() {
    QTest::addColumn<int>("n");
    QTest::newRow("300") << 300;
    QTest::newRow("451") << 451;
    QTest::newRow("600") << 600;
}

void LuTest::largeInverseResidual() {
    QFETCH(int, n);
    const DoubleMatrix a = UniformMatrix(n, n, 5000 + static_cast<std::uint64_t>(n));
    const std::optional<kernel::Lu> lu = kernel::LuFactor(a, {});
    QVERIFY(lu);
    QCOMPARE(lu->rank, n);
    const std::optional<DoubleMatrix> x = kernel::LuInverse(*lu, {});
    QVERIFY(x);
    QVERIFY2(Residual(a, *x) < 1e-13, Show(Residual(a, *x)));
    // The determinant of a times a power of two that brings it near 1, so that it is a double:
    // LU's backward error moves it by some n eps relative.
    int exponent = 0;
    LongDeterminant(a, exponent);
    DoubleMatrix scaled = a;
    const int shift = -static_cast<int>(std::lround(static_cast<double>(exponent) / n));
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j)
            scaled(i, j) = std::ldexp(a(i, j), shift);
    const long double fraction = LongDeterminant(scaled, exponent);
    const long double d = std::ldexp(fraction, exponent);
    const long double got = kernel::LuDeterminant(*kernel::LuFactor(scaled, {}));
    QVERIFY(std::isfinite(static_cast<double>(got)) && got != 0.0L);
    QVERIFY2(std::fabs(got - d) <= 1e3L * n * 2.2e-16L * std::fabs(d),
             Show(static_cast<double>((got - d) / d)));
}

void LuTest::stops_data() {
    QTest::addColumn<int>("what");
    QTest::addColumn<double>("at");
    QTest::newRow("factor at the start") << 0 << 0.0;
    QTest::newRow("factor midway") << 0 << 0.3;
    QTest::newRow("inverse midway") << 1 << 0.5;
    QTest::newRow("adjoint midway") << 2 << 0.5;
    QTest::newRow("rank one adjoint at the start") << 3 << 0.0;
}

void LuTest::stops() {
    QFETCH(int, what);
    QFETCH(double, at);
    const std::int32_t n = 700;
    DoubleMatrix a = UniformMatrix(n, n, 99);
    if (what == 3)
        for (std::int32_t i = 0; i < n; ++i)
            a(i, n - 1) = 0.0;
    std::vector<double> heard;
    bool stopped = false;
    int afterStop = 0;
    const kernel::KeepGoing keepGoing = [&](double done) {
        if (stopped)
            ++afterStop;
        heard.push_back(done);
        stopped = stopped || done >= at;
        return !stopped;
    };
    const kernel::KeepGoing always = [](double) { return true; };
    std::optional<DoubleMatrix> result;
    if (what == 0) {
        QVERIFY(!kernel::LuFactor(a, keepGoing));
    } else {
        const std::optional<kernel::Lu> lu = kernel::LuFactor(a, always);
        QVERIFY(lu);
        if (what == 1)
            QVERIFY(!kernel::LuInverse(*lu, keepGoing));
        else
            QVERIFY(!kernel::LuAdjoint(*lu, keepGoing));
    }
    QVERIFY(stopped);
    QCOMPARE(afterStop, 0);
    QVERIFY(std::is_sorted(heard.begin(), heard.end()));
    QVERIFY(heard.back() >= at && heard.back() < 1.0);
}

QTEST_APPLESS_MAIN(LuTest)
#include "tst_lu.moc"
