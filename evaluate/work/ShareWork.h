#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace kernel {

// Told now and then, during a long computation, the share of it done so far (0 to 1); false
// asks the computation to stop.
using KeepGoing = std::function<bool(double done)>;

// The work of one item; each thread has its own, so it may keep scratch space between items.
using ItemWork = std::function<void(std::size_t item)>;

// The number of CPUs this process may run on (its affinity mask, which taskset and cgroups
// narrow), at least 1.
unsigned UsableCores();

// Runs the work of every item from 0 to items - 1, each exactly once, on up to `threads`
// threads (at most UsableCores()): the calling thread and helpers of a pool that lives from the
// first call that wants them to the end of the program. makeWorker is called once on each
// thread that takes an item, for that thread's work. keepGoing, when given, hears the share
// done on the calling thread at the start, about every reportEvery and at the end; when it
// answers false the work stops after the items under way and ShareWork gives false. When fewer
// helpers can be started than asked for, those there are share the work, down to the calling
// thread alone, reporting in the same way. A call made while another holds the pool (a call
// from inside an item or a keepGoing, or one from a second thread at the same time) runs all
// its items on its own calling thread. An exception from makeWorker, a work or keepGoing stops
// the work and is thrown again here once no other thread is in it.
bool ShareWork(std::size_t items, const std::function<ItemWork()>& makeWorker,
               const KeepGoing& keepGoing, unsigned threads,
               std::chrono::milliseconds reportEvery = std::chrono::milliseconds(50));

} // namespace kernel
