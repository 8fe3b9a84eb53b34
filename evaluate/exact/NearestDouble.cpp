#include "evaluate/exact/NearestDouble.h"

#include "evaluate/exact/Flint.h"

#include <algorithm>
#include <cmath>

namespace exact {

namespace {

constexpr std::int64_t kMantissaBits = 53;
// The exponent of the least subnormal, 2^-1074, and the first power of two beyond the doubles.
constexpr std::int64_t kLeastExponent = -1074;
constexpr std::int64_t kBeyondExponent = 1024;

// A bound a little above log2(10), so that a range test on it errs towards computing.
constexpr double kLog2Ten = 3.3219280948873623;

} // namespace

std::optional<double> NearestDouble(const fmpz_t num, const fmpz_t den) {
    if (fmpz_is_zero(num))
        return 0.0;
    const std::int64_t numBits = static_cast<std::int64_t>(fmpz_bits(num));
    const std::int64_t denBits = static_cast<std::int64_t>(fmpz_bits(den));
    // |num / den| lies in [2^(numBits - denBits - 1), 2^(numBits - denBits + 1)).
    if (numBits - denBits - 1 >= kBeyondExponent)
        return std::nullopt;
    if (numBits - denBits + 1 < kLeastExponent - 1)
        return std::nullopt;

    // The quotient by 2^scale has 55 or 56 bits, or fewer at the bottom of the subnormals: two
    // bits or more below the last one kept, the first of which tells the halfway point.
    const std::int64_t scale = std::max(numBits - denBits - 55, kLeastExponent - 2);
    Integer n;
    Integer d;
    fmpz_abs(n.get(), num);
    if (scale < 0)
        fmpz_mul_2exp(n.get(), n.get(), static_cast<ulong>(-scale));
    if (scale > 0)
        fmpz_mul_2exp(d.get(), den, static_cast<ulong>(scale));
    else
        fmpz_set(d.get(), den);
    Integer quotient;
    Integer remainder;
    fmpz_fdiv_qr(quotient.get(), remainder.get(), n.get(), d.get());

    const std::int64_t quotientBits = static_cast<std::int64_t>(fmpz_bits(quotient.get()));
    const std::int64_t exponent = std::max(scale + quotientBits - kMantissaBits, kLeastExponent);
    const std::int64_t shift = exponent - scale;
    Integer mantissa;
    fmpz_fdiv_q_2exp(mantissa.get(), quotient.get(), static_cast<ulong>(shift));
    const bool half = fmpz_tstbit(quotient.get(), static_cast<ulong>(shift - 1)) != 0;
    const bool belowHalf = !fmpz_is_zero(remainder.get()) ||
                           (!fmpz_is_zero(quotient.get()) &&
                            static_cast<std::int64_t>(fmpz_val2(quotient.get())) < shift - 1);
    if (half && (belowHalf || fmpz_is_odd(mantissa.get())))
        fmpz_add_ui(mantissa.get(), mantissa.get(), 1);

    if (fmpz_is_zero(mantissa.get()))
        return std::nullopt;
    if (static_cast<std::int64_t>(fmpz_bits(mantissa.get())) + exponent > kBeyondExponent)
        return std::nullopt;
    // At most 2^53, so the conversion and the scaling are exact.
    const double magnitude =
        std::ldexp(static_cast<double>(fmpz_get_ui(mantissa.get())), static_cast<int>(exponent));
    return fmpz_sgn(num) < 0 ? -magnitude : magnitude;
}

std::optional<double> NearestDouble(const fmpz_t num, const fmpz_t den, std::int64_t tenExponent) {
    if (fmpz_is_zero(num))
        return 0.0;
    if (tenExponent == 0)
        return NearestDouble(num, den);
    const double numBits = static_cast<double>(fmpz_bits(num));
    const double denBits = static_cast<double>(fmpz_bits(den));
    // log2 of the magnitude, give or take the bits' rounding and a margin of two.
    const double low = numBits - denBits - 1 + static_cast<double>(tenExponent) * kLog2Ten - 2;
    const double high = numBits - denBits + 1 + static_cast<double>(tenExponent) * kLog2Ten + 2;
    if (low >= kBeyondExponent || high < kLeastExponent - 1)
        return std::nullopt;
    Integer power;
    fmpz_set_ui(power.get(), 10);
    fmpz_pow_ui(power.get(), power.get(),
                static_cast<ulong>(tenExponent < 0 ? -tenExponent : tenExponent));
    Integer scaled;
    if (tenExponent > 0) {
        fmpz_mul(scaled.get(), num, power.get());
        return NearestDouble(scaled.get(), den);
    }
    fmpz_mul(scaled.get(), den, power.get());
    return NearestDouble(num, scaled.get());
}

} // namespace exact
