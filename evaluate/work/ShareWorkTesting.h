#pragma once

#include <limits>

// A seam for tests of the paths that ShareWork takes when the system gives it no more threads.
namespace kernel::testing {

// Passed to FailThreadStartsAfter, lets every start succeed again.
constexpr unsigned kEveryThreadStarts = std::numeric_limits<unsigned>::max();

// Ends the threads that ShareWork keeps between calls (after waiting for a call that is using
// them), then lets only the next n starts of a thread succeed: each later start throws
// std::system_error, as when the system has no thread left to give.
void FailThreadStartsAfter(unsigned n);

} // namespace kernel::testing
