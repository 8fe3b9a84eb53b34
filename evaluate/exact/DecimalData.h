#pragma once

#include "evaluate/exact/Exact.h"
#include "evaluate/exact/Flint.h"

#include <cstdint>
#include <vector>

namespace exact {

// A = diag(10^rowExponents[i]) b, b an integer matrix.
struct DecimalMatrix::Data {
    explicit Data(std::int32_t n) : size(n), b(n, n), rowExponents(static_cast<std::size_t>(n)) {}

    std::int32_t size;
    IntegerMatrix b;
    std::vector<std::int64_t> rowExponents;
    // The sum of rowExponents: det A = det b x 10^exponentSum.
    std::int64_t exponentSum = 0;
    std::int64_t entryBits = 0;
    std::int64_t hadamardBits = 0;
};

} // namespace exact
