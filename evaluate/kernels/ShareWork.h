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
// threads; makeWorker is called once on each of them for that thread's work. keepGoing, when
// given, hears the share done on the calling thread at the start, about every reportEvery and
// at the end; when it answers false the work stops after the items under way and ShareWork
// gives false. With one thread, or when no thread can be started, the calling thread does the
// work itself, reporting in the same way. An exception from makeWorker, a work or keepGoing
// stops the work and is thrown again here once every thread has ended.
bool ShareWork(std::size_t items, const std::function<ItemWork()>& makeWorker,
               const KeepGoing& keepGoing, unsigned threads,
               std::chrono::milliseconds reportEvery = std::chrono::milliseconds(50));

} // namespace kernel
