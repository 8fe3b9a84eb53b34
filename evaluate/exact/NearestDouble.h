#pragma once

#include <flint/fmpz.h>

#include <cstdint>
#include <optional>

namespace exact {

// The double nearest to num / den (den > 0), ties to the even neighbour, subnormals included;
// zero gives +0.0. Nothing when the value is not zero but rounds to 0 or to 2^1024 or beyond.
std::optional<double> NearestDouble(const fmpz_t num, const fmpz_t den);

// The double nearest to num / den x 10^tenExponent (den > 0), as above. A value that lies far
// out of range gives nothing before any power of ten is made.
std::optional<double> NearestDouble(const fmpz_t num, const fmpz_t den, std::int64_t tenExponent);

} // namespace exact
