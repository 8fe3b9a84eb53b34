/*
 * Fills matrices with random doubles: each generator sets up its distributions and hands a
 * callable to Drawn, which calls it once for each element. An engine passed in is advanced by the
 * draws, so what a matrix holds depends on what was drawn from that engine before; the overload
 * with a seed starts a new engine instead.
 */
#include "support/RandomMatrix.h"

#include <cmath>

namespace {

template <typename Draw> DoubleMatrix Drawn(std::int32_t rows, std::int32_t cols, Draw draw) {
    DoubleMatrix m(rows, cols);
    for (std::int32_t i = 0; i < rows; ++i)
        for (std::int32_t j = 0; j < cols; ++j)
            m(i, j) = draw();
    return m;
}

} // namespace

DoubleMatrix UniformMatrix(std::int32_t rows, std::int32_t cols, RandomEngine& engine, double low,
                           double high) {
    std::uniform_real_distribution<double> value(low, high);
    return Drawn(rows, cols, [&] { return value(engine); });
}

DoubleMatrix UniformMatrix(std::int32_t rows, std::int32_t cols, std::uint64_t seed) {
    RandomEngine engine(seed);
    return UniformMatrix(rows, cols, engine);
}

DoubleMatrix WideRangeMatrix(std::int32_t rows, std::int32_t cols, RandomEngine& engine) {
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::bernoulli_distribution negative(0.5);
    return Drawn(rows, cols, [&] {
        // ldexp multiplies by a power of two without rounding: 1.5 with exponent 3 gives 12.
        return (negative(engine) ? -1.0 : 1.0) * std::ldexp(mantissa(engine), exponent(engine));
    });
}

DoubleMatrix WholeNumberMatrix(std::int32_t rows, std::int32_t cols, RandomEngine& engine, int low,
                               int high) {
    std::uniform_int_distribution<int> value(low, high);
    return Drawn(rows, cols, [&] { return static_cast<double>(value(engine)); });
}
