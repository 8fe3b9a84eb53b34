#pragma once

#include "evaluate/DoubleMatrix.h"
#include "evaluate/kernels/Elimination.h"
#include "evaluate/kernels/ShareWork.h"

#include <cstdint>
#include <optional>

namespace kernel {

// The cofactors of a square matrix of at least 2 rows, bit for bit those of its minors'
// own eliminations, with the steps that the minors have in common taken once. The elimination
// of minor (i, j) begins like that of A for its steps below min(i, j), and like that of A
// without row i (when i <= j) or of A without column j (when i > j) for its steps below
// max(i, j): these 2n - 1 eliminations, the chains, are carried once each, and every minor
// finishes from a copy of its chain's state. A zero pivot in A or in a chain ends the steps
// shared there: the minors past it take their state from that step and meet the zero pivot in
// their own elimination, rotating as it does. The work is shared among up to `threads` threads
// with ShareWork; keepGoing hears the progress on the calling thread, the share done weighed by
// the work of each part. options.threads is not read.
std::optional<DoubleMatrix> CofactorsByChains(const DoubleMatrix& a, const KeepGoing& keepGoing,
                                              unsigned threads, const CofactorOptions& options);

// About the most bytes that CofactorsByChains takes beside a and its result: the trunk's
// states, and for each thread the chains under way and the blocks of its pieces.
std::uint64_t ChainsWorkingBytes(std::int32_t n, unsigned threads);

} // namespace kernel
