/*
 * Queues stores under one mutex and destroys them one at a time, in order of arrival, on a single
 * thread that the first hand-over starts. The free functions forward to one shared instance made
 * on first use. One condition variable wakes the thread for work or the program's end, the other
 * wakes callers waiting for it to fall idle.
 */
#include "evaluate/work/Discard.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace discard {
namespace {

class Freer {
public:
    Freer() = default;
    Freer(const Freer&) = delete;
    Freer& operator=(const Freer&) = delete;

    // The program's end waits for what is left, so nothing handed over outlives it unfreed.
    ~Freer() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
            held_ = false;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    void Hand(std::unique_ptr<Store> store) noexcept {
        std::unique_lock<std::mutex> lock(mutex_);
        try {
            // Checked under the lock, so simultaneous first calls start just one thread; it cannot
            // look at the queue until the lock is released.
            if (!thread_.joinable())
                thread_ = std::thread([this] { Run(); });
            waiting_.push_back(std::move(store));
        } catch (...) {
            // No thread or no room in the queue: the store is freed here, outside the lock.
            lock.unlock();
            store.reset();
            return;
        }
        lock.unlock();
        changed_.notify_all();
    }

    void Drain() {
        std::unique_lock<std::mutex> lock(mutex_);
        // An empty queue is not enough: the store being freed has already left it.
        freed_.wait(lock, [this] { return held_ || (waiting_.empty() && !freeing_); });
    }

    void Hold(bool hold) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            held_ = hold;
        }
        changed_.notify_all();
        // Setting the hold releases callers blocked in Drain.
        freed_.notify_all();
    }

    std::size_t Waiting() {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Two queued and one being freed give 3.
        return waiting_.size() + (freeing_ ? 1 : 0);
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return ending_ || (!held_ && !waiting_.empty()); });
            // Reached with an empty queue only once ending_ is set, so the remaining stores are
            // freed first.
            if (waiting_.empty())
                return;
            std::unique_ptr<Store> store = std::move(waiting_.front());
            waiting_.pop_front();
            freeing_ = true;
            // Unlocked during the free, so that Hand need not wait for a slow destructor.
            lock.unlock();
            store.reset();
            lock.lock();
            freeing_ = false;
            freed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable freed_;
    std::deque<std::unique_ptr<Store>> waiting_;
    bool freeing_ = false;
    bool held_ = false;
    bool ending_ = false;
    std::thread thread_;
};

Freer& TheFreer() {
    static Freer freer;
    return freer;
}

} // namespace

void Hand(std::unique_ptr<Store> store) noexcept {
    TheFreer().Hand(std::move(store));
}

void Drain() {
    TheFreer().Drain();
}

namespace testing {

void HoldFreeing(bool hold) {
    TheFreer().Hold(hold);
}

std::size_t Waiting() {
    return TheFreer().Waiting();
}

} // namespace testing

} // namespace discard
