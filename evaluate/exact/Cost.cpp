#include "evaluate/exact/Cost.h"

#include <algorithm>
#include <cmath>

namespace exact {

namespace {

// Fitted to bench/bench_exact.cpp's sweep on one core (FLINT 2.9, one thread), then raised by
// kMargin for a noisy machine: an admitted operation should not run much past the budget, since
// no FLINT call can be stopped.
constexpr double kMargin = 1.25;
// The accelerated determinant: word-sized eliminations, a p-adic solve whose steps grow with
// the determinant's bits, and the reduction of entries of many words at each step.
constexpr double kAccCubic = 2.5e-9;
constexpr double kAccPerDetBit = 0.089e-9;
constexpr double kAccPerDetBitWord = 0.126e-9;
// The plain multimodular determinant: per prime of 60 bits of det, an elimination and the
// reduction of every entry.
constexpr double kModCubic = 0.58e-9;
constexpr double kModPerEntryWord = 5.2e-9;
// The fraction-free elimination with n right-hand sides: n^4 operations on numbers of up to n
// entries' bits, whose cost grows faster than linearly in the entries' bits.
constexpr double kInvBase = 0.4e-9;
constexpr double kInvScale = 0.032e-9;
constexpr double kInvPower = 1.655;

double Accelerated(double n, double words, double det) {
    return kAccCubic * n * n * n + (kAccPerDetBit + kAccPerDetBitWord * words) * n * n * det;
}

double Multimodular(double n, double words, double det) {
    return (det / 60.0 + 1.0) * (kModCubic * n * n * n + kModPerEntryWord * n * n * words);
}

// The bytes of one FLINT integer of `bits` bits: a word inline, or a GMP integer and its limbs.
double IntegerBytes(double bits) {
    return bits <= 62 ? 8.0 : 8.0 + 32.0 + 8.0 * std::ceil(bits / 64.0);
}

} // namespace

bool AcceleratedIsCheaper(std::int64_t n, std::int64_t entryBits, std::int64_t hadamardBits) {
    const double size = static_cast<double>(n);
    const double words = static_cast<double>(std::max<std::int64_t>(entryBits, 0)) / 64.0;
    const double det = static_cast<double>(std::max<std::int64_t>(hadamardBits, 0));
    return n >= kAcceleratedFrom && Accelerated(size, words, det) < Multimodular(size, words, det);
}

double ModelSeconds(Operation operation, std::int64_t n, std::int64_t entryBits,
                    std::int64_t hadamardBits) {
    const double size = static_cast<double>(std::max<std::int64_t>(n, 0));
    const double bits = static_cast<double>(std::max<std::int64_t>(entryBits, 0));
    const double det = static_cast<double>(std::max<std::int64_t>(hadamardBits, 0));
    const double square = size * size;
    const double words = bits / 64.0;
    // Past kAcceleratedFrom the figure stays at least the one just below it, so that it never
    // falls as n grows; the lesser of two figures that each grow with n and the bits grows too.
    const double below = static_cast<double>(kAcceleratedFrom - 1);
    const double determinant =
        kMargin *
        (size < static_cast<double>(kAcceleratedFrom)
             ? Multimodular(size, words, det)
             : std::max(std::min(Accelerated(size, words, det), Multimodular(size, words, det)),
                        Multimodular(below, words, det)));
    const double inverse =
        kMargin * square * square * (kInvBase + kInvScale * std::pow(bits + 4.0, kInvPower));
    switch (operation) {
    case Operation::Determinant:
        return determinant;
    case Operation::Inverse:
        return inverse;
    case Operation::Adjoint:
        // The determinant first, then the inverse; a singular matrix's two null spaces cost less.
        return determinant + inverse;
    }
    return inverse;
}

double PredictedSeconds(Operation operation, const DecimalMatrix& a) {
    return ModelSeconds(operation, a.size(), a.entryBits(), a.hadamardBits());
}

bool WithinBudget(Operation operation, const DecimalMatrix& a) {
    return PredictedSeconds(operation, a) <= kBudgetSeconds;
}

std::int32_t LargestWithinBudget(Operation operation) {
    // The model does not fall as n grows, so the first size beyond the budget ends the search.
    std::int32_t n = 1;
    while (n < 32767 && ModelSeconds(operation, n + 1, 0, 0) <= kBudgetSeconds)
        ++n;
    return n;
}

std::uint64_t WorkingBytes(Operation operation, const DecimalMatrix& a) {
    const double n = static_cast<double>(a.size());
    const double cells = n * n;
    const double entry = IntegerBytes(static_cast<double>(a.entryBits()));
    const double det =
        IntegerBytes(static_cast<double>(std::max<std::int64_t>(a.hadamardBits(), 1)));
    // Checked against the growth of the peak resident size in bench_exact's sweep, with room for
    // GMP's reallocations. The determinant: word matrices of the residues, two copies of B and
    // the solve's vectors, whose entries reach the size of the determinant.
    const double determinant = 8.0 * cells * 8.0 + 2.0 * cells * entry + 8.0 * n * det;
    // The fraction-free elimination: a copy of B and the right-hand sides, whose entries grow to
    // the size of the determinant, and the solution of the same size.
    const double inverse = 8.0 * cells * det;
    double bytes = 0.0;
    switch (operation) {
    case Operation::Determinant:
        bytes = determinant;
        break;
    case Operation::Inverse:
        bytes = inverse;
        break;
    case Operation::Adjoint:
        // The determinant first, then the inverse and the adjugate, or the two null spaces, the
        // transpose and the products c x y^T.
        bytes = determinant + inverse + 3.0 * cells * det;
        break;
    }
    return static_cast<std::uint64_t>(std::min(bytes, 1.8e19));
}

} // namespace exact
