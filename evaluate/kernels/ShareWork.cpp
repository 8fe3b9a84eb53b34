/*
 * Spreads numbered items over threads and reports progress from the calling thread. The workers
 * draw item numbers from one shared counter, so a fast thread simply takes more of them, while the
 * caller sleeps on a condition variable and wakes to report, to pass on a failure or to finish.
 * The threads are joined before ShareWork returns or throws, because they use its local variables
 * by reference.
 */
#include "evaluate/kernels/ShareWork.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>
#include <vector>

namespace kernel {
namespace {

using Clock = std::chrono::steady_clock;

// No items count as all done, which avoids 0 / 0.
double Share(std::size_t done, std::size_t items) {
    return items == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(items);
}

// Reports only between items, so a long item delays the next report. The time is taken again after
// keepGoing returns, which leaves its own running time out of the interval. The answer to the
// final 1.0 counts too: false there makes the result false although all items are done.
bool OnCallingThread(std::size_t items, const std::function<ItemWork()>& makeWorker,
                     const KeepGoing& keepGoing, std::chrono::milliseconds reportEvery) {
    const ItemWork work = makeWorker();
    auto lastReport = Clock::now();
    for (std::size_t item = 0; item < items; ++item) {
        work(item);
        if (keepGoing && Clock::now() - lastReport >= reportEvery) {
            if (!keepGoing(Share(item + 1, items)))
                return false;
            lastReport = Clock::now();
        }
    }
    return !keepGoing || keepGoing(1.0);
}

} // namespace

unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call fails when the kernel's mask is larger than cpu_set_t; the fallback may answer 0
    // for unknown, hence its own minimum of 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

bool ShareWork(std::size_t items, const std::function<ItemWork()>& makeWorker,
               const KeepGoing& keepGoing, unsigned threads,
               std::chrono::milliseconds reportEvery) {
    if (keepGoing && !keepGoing(0.0))
        return false;
    // A thread without an item would be useless: 8 threads for 3 items become 3. Zero items or
    // zero threads lead to the calling thread.
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, items));
    if (threads <= 1)
        return OnCallingThread(items, makeWorker, keepGoing, reportEvery);

    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex mutex;
    std::condition_variable changed;
    std::exception_ptr failure;
    const auto run = [&](std::stop_token stop) {
        try {
            const ItemWork work = makeWorker();
            while (!stop.stop_requested()) {
                // The atomic addition alone makes each number go out once, so relaxed order is
                // enough. The counter may pass items, by at most one for each thread.
                const std::size_t item = next.fetch_add(1, std::memory_order_relaxed);
                if (item >= items)
                    break;
                work(item);
                // The release here pairs with the caller's acquire load: once it sees the full
                // count, it also sees what the items wrote.
                if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == items) {
                    // Without the lock the notice could fall between the caller's test and its
                    // sleep, and the caller would wait out the whole interval.
                    const std::lock_guard<std::mutex> lock(mutex);
                    changed.notify_all();
                }
            }
        } catch (...) {
            // An exception must not leave the thread function, which would end the program. The
            // first one is kept for the caller and later ones are dropped.
            const std::lock_guard<std::mutex> lock(mutex);
            if (!failure)
                failure = std::current_exception();
            changed.notify_all();
        }
    };

    // Declared after the state the threads share, so that leaving by an exception stops and
    // joins them before that state goes.
    std::vector<std::jthread> pool;
    pool.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) {
        try {
            pool.emplace_back(run);
        } catch (const std::system_error&) {
            break; // the threads already started share the work
        }
    }
    if (pool.empty())
        return OnCallingThread(items, makeWorker, keepGoing, reportEvery);

    bool stopped = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // Wakes for the last item or a failure, and otherwise after reportEvery to report.
            changed.wait_for(lock, reportEvery, [&] {
                return failure || done.load(std::memory_order_acquire) == items;
            });
            if (failure || done.load(std::memory_order_acquire) == items)
                break;
            if (!keepGoing)
                continue;
            // keepGoing runs without the mutex, so a slow answer does not hold up a worker that
            // has to record a failure or give notice.
            lock.unlock();
            const bool goOn = keepGoing(Share(done.load(std::memory_order_acquire), items));
            lock.lock();
            if (!goOn) {
                stopped = true;
                break;
            }
        }
    }
    // Every thread is asked to stop before the first join; otherwise the later ones would go on
    // taking items while an earlier one is awaited.
    for (std::jthread& thread : pool)
        thread.request_stop();
    // Destroying a jthread joins it, so from here on failure can be read without the lock.
    pool.clear();
    if (failure)
        std::rethrow_exception(failure);
    if (stopped)
        return false;
    return !keepGoing || keepGoing(1.0);
}

} // namespace kernel
