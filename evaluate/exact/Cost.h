#pragma once

#include "evaluate/exact/Exact.h"

#include <cstdint>

namespace exact {

// The seconds the cost model predicts for an n x n matrix whose entries have at most entryBits
// bits and whose determinant has at most hadamardBits; non-decreasing in each of them.
double ModelSeconds(Operation operation, std::int64_t n, std::int64_t entryBits,
                    std::int64_t hadamardBits);

// The determinant is the accelerated multimodular one (a divisor of det from one p-adic solve,
// then few primes) from this size on where the model finds it cheaper than the plain
// multimodular one; cofactors below kCofactorsBelow.
inline constexpr std::int64_t kAcceleratedFrom = 60;
inline constexpr std::int64_t kCofactorsBelow = 5;
bool AcceleratedIsCheaper(std::int64_t n, std::int64_t entryBits, std::int64_t hadamardBits);

// The budget of one exact operation on one core.
inline constexpr double kBudgetSeconds = 0.3;

} // namespace exact
