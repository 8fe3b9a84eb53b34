#pragma once

#include "evaluate/DoubleMatrix.h"

#include <cstdint>
#include <random>

// Seeded matrices for the tests and the benchmarks: one seed gives the same matrix on every
// run and every machine. Elements are drawn row by row.
using RandomEngine = std::mt19937_64;

// Every element uniform in [low, high).
DoubleMatrix UniformMatrix(std::int32_t rows, std::int32_t cols, RandomEngine& engine,
                           double low = -1.0, double high = 1.0);

// Every element uniform in [-1, 1), from an engine of its own.
DoubleMatrix UniformMatrix(std::int32_t rows, std::int32_t cols, std::uint64_t seed);

// Mixed signs and magnitudes from 2^-30 to 2^31, so that a change in the order of the
// additions changes bits.
DoubleMatrix WideRangeMatrix(std::int32_t rows, std::int32_t cols, RandomEngine& engine);

// Whole numbers from low to high, each as likely; a narrow range gives many zeros, hence zero
// pivots and singular blocks.
DoubleMatrix WholeNumberMatrix(std::int32_t rows, std::int32_t cols, RandomEngine& engine, int low,
                               int high);
