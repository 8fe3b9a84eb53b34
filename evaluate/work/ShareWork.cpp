#include "evaluate/work/ShareWork.h"

#include "evaluate/work/ShareWorkTesting.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace kernel {
namespace {

using Clock = std::chrono::steady_clock;

// How long the holder of the threads watches for the last helper to leave before it sleeps.
constexpr auto kSpinBeforeSleep = std::chrono::microseconds(50);

double Share(std::size_t done, std::size_t items) {
    return items == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(items);
}

// The items of one call, taken one at a time by the calling thread and the helpers that join
// it. The first exception stops the taking and is kept for the calling thread.
class Job {
public:
    Job(std::size_t items, const std::function<ItemWork()>& makeWorker)
        : items_(items), makeWorker_(makeWorker) {}

    // A helper's part: its worker is made with its first item, so that a helper that comes too
    // late to find one costs nothing.
    void Help() noexcept {
        try {
            std::optional<ItemWork> work;
            std::size_t item = 0;
            while (Take(item)) {
                if (!work)
                    work = makeWorker_();
                (*work)(item);
                done_.fetch_add(1, std::memory_order_relaxed);
            }
        } catch (...) {
            Fail(std::current_exception());
        }
    }

    // The calling thread's part: items until none is left, with a report whenever reportEvery
    // has passed since the last. False when keepGoing said no.
    bool Lead(const KeepGoing& keepGoing, std::chrono::milliseconds reportEvery,
              Clock::time_point& lastReport) noexcept {
        try {
            const ItemWork work = makeWorker_();
            std::size_t item = 0;
            while (Take(item)) {
                work(item);
                done_.fetch_add(1, std::memory_order_relaxed);
                if (keepGoing && Clock::now() - lastReport >= reportEvery) {
                    if (!Report(keepGoing))
                        return false;
                    lastReport = Clock::now();
                }
            }
        } catch (...) {
            Fail(std::current_exception());
        }
        return true;
    }

    // Tells keepGoing the share done; a no stops the taking of items.
    bool Report(const KeepGoing& keepGoing) {
        if (keepGoing(Share(done_.load(std::memory_order_relaxed), items_)))
            return true;
        stopped_.store(true, std::memory_order_relaxed);
        return false;
    }

    // Set before any helper is woken: how many are offered the job, and the job's number among
    // those that the pool has run, which tells a helper whether it has already been in it.
    void Offer(unsigned seats, std::uint64_t number) {
        seats_ = seats;
        number_ = number;
    }
    unsigned Seats() const { return seats_; }
    std::uint64_t Number() const { return number_; }

    bool HasItemsLeft() const {
        return !Stopped() && next_.load(std::memory_order_relaxed) < items_;
    }

    bool Stopped() const { return stopped_.load(std::memory_order_relaxed); }

    void Fail(std::exception_ptr failure) noexcept {
        if (!failed_.exchange(true, std::memory_order_acq_rel))
            failure_ = std::move(failure);
        stopped_.store(true, std::memory_order_relaxed);
    }

    // Once no helper works on the job any more.
    void RethrowFailure() const {
        if (failed_.load(std::memory_order_acquire))
            std::rethrow_exception(failure_);
    }

private:
    bool Take(std::size_t& item) {
        if (stopped_.load(std::memory_order_relaxed))
            return false;
        item = next_.fetch_add(1, std::memory_order_relaxed);
        return item < items_;
    }

    const std::size_t items_;
    const std::function<ItemWork()>& makeWorker_;
    unsigned seats_ = 0;
    std::uint64_t number_ = 0;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> done_{0};
    std::atomic<bool> stopped_{false};
    std::atomic<bool> failed_{false};
    std::exception_ptr failure_;
};

// Threads kept between calls, so that a call costs a wake-up of each helper rather than a start
// and a join. One call at a time holds them: a call that finds them held does its items alone,
// which also covers a call made from inside an item or a keepGoing.
class Pool {
public:
    static Pool& Instance() {
        static Pool pool;
        return pool;
    }

    ~Pool() { EndThreads(); }

    // Every member below is for the holder alone.
    bool TryHold() { return !held_.exchange(true, std::memory_order_acquire); }
    void Hold() {
        while (!TryHold())
            std::this_thread::yield();
    }
    void Release() { held_.store(false, std::memory_order_release); }

    // Starts helpers until `count` run or the system gives no more; the number that run.
    unsigned Grow(unsigned count) {
        while (helpers_.size() < count) {
            try {
                if (startsLeft_ == 0)
                    throw std::system_error(
                        std::make_error_code(std::errc::resource_unavailable_try_again),
                        "thread starts made to fail");
                auto helper = std::make_unique<Helper>();
                const auto index = static_cast<unsigned>(helpers_.size());
                helper->thread = std::thread(&Pool::Serve, this, std::ref(*helper), index);
                helpers_.push_back(std::move(helper));
            } catch (const std::system_error&) {
                break;
            } catch (const std::bad_alloc&) {
                break;
            }
            if (startsLeft_ != testing::kEveryThreadStarts)
                --startsLeft_;
        }
        return static_cast<unsigned>(std::min<std::size_t>(helpers_.size(), count));
    }

    // Offers the job to the first `seats` helpers and wakes them: the holder wakes two, and
    // each helper that finds items left wakes two more, since a wake-up costs the waker several
    // microseconds.
    void Open(Job& job, unsigned seats) {
        job.Offer(seats, ++jobs_);
        offered_.store(&job, std::memory_order_seq_cst);
        WakeChildren(job, kNoHelper);
    }

    // Withdraws the job and waits until no helper is in it any more, meanwhile reporting as
    // Job::Lead does unless the job has stopped. False when keepGoing said no.
    bool Close(Job& job, const KeepGoing& keepGoing, std::chrono::milliseconds reportEvery,
               Clock::time_point& lastReport) {
        offered_.store(nullptr, std::memory_order_seq_cst);
        const auto allLeft = [this] { return inside_.load(std::memory_order_seq_cst) == 0; };
        // Helpers that find no item leave within microseconds, sooner than a sleep and a wake.
        for (const auto spinUntil = Clock::now() + kSpinBeforeSleep; Clock::now() < spinUntil;) {
            if (allLeft())
                return true;
            std::this_thread::yield();
        }
        std::unique_lock<std::mutex> lock(leftMutex_);
        bool goOn = true;
        while (!allLeft()) {
            if (!keepGoing || job.Stopped()) {
                left_.wait(lock, allLeft);
                break;
            }
            if (left_.wait_until(lock, lastReport + reportEvery, allLeft))
                break;
            lock.unlock();
            try {
                goOn = job.Report(keepGoing);
            } catch (...) {
                job.Fail(std::current_exception());
            }
            lastReport = Clock::now();
            lock.lock();
        }
        return goOn;
    }

    void EndThreads() {
        for (const auto& helper : helpers_) {
            {
                const std::lock_guard<std::mutex> lock(helper->mutex);
                helper->quit = true;
            }
            helper->wake.notify_one();
        }
        for (const auto& helper : helpers_)
            helper->thread.join();
        helpers_.clear();
    }

    void LimitStarts(unsigned n) { startsLeft_ = n; }

private:
    struct Helper {
        std::mutex mutex;
        std::condition_variable wake;
        bool woken = false;
        bool quit = false;
        std::thread thread;
    };

    static constexpr unsigned kNoHelper = ~0u;

    Pool() = default;

    // The children of helper i are 2i + 2 and 2i + 3, those of the holder 0 and 1.
    void WakeChildren(const Job& job, unsigned parent) {
        const unsigned first = parent == kNoHelper ? 0 : 2 * parent + 2;
        for (unsigned child = first; child < std::min(first + 2, job.Seats()); ++child) {
            Helper& helper = *helpers_[child];
            {
                const std::lock_guard<std::mutex> lock(helper.mutex);
                helper.woken = true;
            }
            helper.wake.notify_one();
        }
    }

    // A helper counts itself in before it looks at the offered job and out once done with it;
    // the holder withdraws the job before it waits for the count to reach 0. So a helper that
    // wakes late sees no job and is not waited for, and one that sees the job is.
    void Serve(Helper& me, unsigned index) {
        std::uint64_t lastJob = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(me.mutex);
                me.wake.wait(lock, [&] { return me.quit || me.woken; });
                if (me.quit)
                    return;
                me.woken = false;
            }
            inside_.fetch_add(1, std::memory_order_seq_cst);
            Job* const job = offered_.load(std::memory_order_seq_cst);
            // A wake-up meant for an earlier job may find a later one with fewer seats, or one
            // that this helper has already been in.
            if (job && index < job->Seats() && job->Number() != lastJob && job->HasItemsLeft()) {
                lastJob = job->Number();
                WakeChildren(*job, index);
                job->Help();
            }
            if (inside_.fetch_sub(1, std::memory_order_seq_cst) == 1) {
                const std::lock_guard<std::mutex> lock(leftMutex_);
                left_.notify_one();
            }
        }
    }

    std::atomic<bool> held_{false};
    std::vector<std::unique_ptr<Helper>> helpers_;
    std::uint64_t jobs_ = 0;
    unsigned startsLeft_ = testing::kEveryThreadStarts;

    std::atomic<Job*> offered_{nullptr};
    // Helpers between their look at offered_ and the end of their part; the holder sleeps on
    // left_ until it is 0.
    std::atomic<unsigned> inside_{0};
    std::mutex leftMutex_;
    std::condition_variable left_;
};

} // namespace

unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

bool ShareWork(std::size_t items, const std::function<ItemWork()>& makeWorker,
               const KeepGoing& keepGoing, unsigned threads,
               std::chrono::milliseconds reportEvery) {
    if (keepGoing && !keepGoing(0.0))
        return false;
    Job job(items, makeWorker);
    auto lastReport = Clock::now();

    const auto wanted = static_cast<unsigned>(std::min<std::size_t>(threads, items));
    // Lets go of the pool however the call ends, so that the next call can have it.
    struct Holding {
        Pool* pool = nullptr;
        ~Holding() {
            if (pool)
                pool->Release();
        }
    } holding;
    unsigned helpers = 0;
    if (wanted > 1 && Pool::Instance().TryHold()) {
        holding.pool = &Pool::Instance();
        helpers = holding.pool->Grow(std::min(wanted, UsableCores()) - 1);
        if (helpers > 0)
            holding.pool->Open(job, helpers);
    }
    bool goOn = job.Lead(keepGoing, reportEvery, lastReport);
    if (helpers > 0)
        goOn = holding.pool->Close(job, keepGoing, reportEvery, lastReport) && goOn;

    job.RethrowFailure();
    if (!goOn)
        return false;
    return !keepGoing || keepGoing(1.0);
}

namespace testing {

void FailThreadStartsAfter(unsigned n) {
    Pool& pool = Pool::Instance();
    pool.Hold();
    pool.EndThreads();
    pool.LimitStarts(n);
    pool.Release();
}

} // namespace testing

} // namespace kernel
