#include "evaluate/work/ShareWork.h"
#include "evaluate/work/ShareWorkTesting.h"

#include <QtTest>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Short against items of a millisecond, so that a run of tens of items must hear several
// reports.
constexpr auto kReportEvery = 2ms;

// How often each item was done, from any thread.
class Tally {
public:
    explicit Tally(std::size_t items) : counts_(items) {}

    void Do(std::size_t item) { counts_[item].fetch_add(1, std::memory_order_relaxed); }

    std::size_t Done() const {
        std::size_t done = 0;
        for (const std::atomic<int>& count : counts_)
            done += static_cast<std::size_t>(count.load());
        return done;
    }
    bool EachOnce() const {
        return std::all_of(counts_.begin(), counts_.end(),
                           [](const std::atomic<int>& count) { return count.load() == 1; });
    }
    bool NoneTwice() const {
        return std::all_of(counts_.begin(), counts_.end(),
                           [](const std::atomic<int>& count) { return count.load() <= 1; });
    }

private:
    std::vector<std::atomic<int>> counts_;
};

// Workers whose items sleep for `nap` and then count themselves.
std::function<kernel::ItemWork()> Napping(Tally& tally, std::chrono::microseconds nap) {
    return [&tally, nap] {
        return kernel::ItemWork([&tally, nap](std::size_t item) {
            std::this_thread::sleep_for(nap);
            tally.Do(item);
        });
    };
}

// The calling thread alone, and two threads that share the items.
constexpr struct {
    unsigned threads;
    const char* name;
} kPaths[] = {{1, "calling thread"}, {2, "shared"}};

enum class Thrower { Item, MakeWorker, KeepGoing };

// Lets only the first n thread starts of the pool succeed for as long as it lives, and every
// start again after it.
class FailingStarts {
public:
    explicit FailingStarts(unsigned n) { kernel::testing::FailThreadStartsAfter(n); }
    ~FailingStarts() {
        kernel::testing::FailThreadStartsAfter(kernel::testing::kEveryThreadStarts);
    }
    FailingStarts(const FailingStarts&) = delete;
    FailingStarts& operator=(const FailingStarts&) = delete;
};

// The threads that ran some item.
class Threads {
public:
    void Saw() {
        const std::lock_guard<std::mutex> lock(mutex_);
        ids_.insert(std::this_thread::get_id());
    }
    std::size_t Count() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return ids_.size();
    }

private:
    std::mutex mutex_;
    std::set<std::thread::id> ids_;
};

} // namespace

Q_DECLARE_METATYPE(Thrower)

class ShareWorkTest : public QObject {
    Q_OBJECT
private slots:
    void everyItemOnce_data();
    void everyItemOnce();
    void reportsProgress_data();
    void reportsProgress();
    void stopsWhenAsked_data();
    void stopsWhenAsked();
    void exceptionsReachTheCaller_data();
    void exceptionsReachTheCaller();
    void exceptionFromAHelperReachesTheCaller();
    void threadStartsFail_data();
    void threadStartsFail();
    void twoCallersAtOnce();
    void nestedCallsRunInline();
    void usableCoresFollowTheAffinity();
};

void ShareWorkTest::everyItemOnce_data() {
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<int>("items");
    for (unsigned threads : {1u, 2u, 8u})
        for (int items : {0, 1, 1000})
            QTest::addRow("%u thread%s, %d item%s", threads, threads == 1 ? "" : "s", items,
                          items == 1 ? "" : "s")
                << threads << items;
}

void ShareWorkTest::everyItemOnce() {
    QFETCH(unsigned, threads);
    QFETCH(int, items);
    Tally tally(static_cast<std::size_t>(items));
    std::atomic<unsigned> workers{0};
    const auto makeWorker = [&] {
        ++workers;
        return kernel::ItemWork([&](std::size_t item) { tally.Do(item); });
    };

    QVERIFY(kernel::ShareWork(static_cast<std::size_t>(items), makeWorker, {}, threads));
    QVERIFY(tally.EachOnce());
    // One worker for each thread that took part, never one per item.
    QVERIFY(workers >= 1 && workers <= threads);
}

void ShareWorkTest::reportsProgress_data() {
    QTest::addColumn<unsigned>("threads");
    for (const auto& path : kPaths)
        QTest::newRow(path.name) << path.threads;
}

void ShareWorkTest::reportsProgress() {
    QFETCH(unsigned, threads);
    // At least 40 ms of naps on each thread: twenty report intervals.
    const std::size_t items = 40 * threads;
    Tally tally(items);
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<double> heard;
    bool onCaller = true;
    const auto keepGoing = [&](double done) {
        onCaller = onCaller && std::this_thread::get_id() == caller;
        heard.push_back(done);
        return true;
    };

    QVERIFY(kernel::ShareWork(items, Napping(tally, 1ms), keepGoing, threads, kReportEvery));
    QVERIFY(tally.EachOnce());
    QVERIFY(onCaller);
    QVERIFY(heard.size() >= 2);
    QCOMPARE(heard.front(), 0.0);
    QCOMPARE(heard.back(), 1.0);
    QVERIFY(std::is_sorted(heard.begin(), heard.end()));
    const auto between =
        std::count_if(heard.begin(), heard.end(), [](double d) { return d > 0.0 && d < 1.0; });
    QVERIFY2(between >= 3, qPrintable(QString("%1 reports in between").arg(between)));
}

void ShareWorkTest::stopsWhenAsked_data() {
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<int>("yesBeforeNo");
    for (const auto& path : kPaths) {
        QTest::addRow("%s, no at the start", path.name) << path.threads << 0;
        QTest::addRow("%s, no at the first report after it", path.name) << path.threads << 1;
    }
}

void ShareWorkTest::stopsWhenAsked() {
    QFETCH(unsigned, threads);
    QFETCH(int, yesBeforeNo);
    const std::size_t items = 200;
    Tally tally(items);
    int asked = 0;
    const auto keepGoing = [&](double) { return asked++ < yesBeforeNo; };

    QVERIFY(!kernel::ShareWork(items, Napping(tally, 1ms), keepGoing, threads, kReportEvery));
    // The no is the last thing heard, and the work ended with the items under way.
    QCOMPARE(asked, yesBeforeNo + 1);
    const std::size_t done = tally.Done();
    QVERIFY2(done < items, qPrintable(QString::number(done)));
    QVERIFY(tally.NoneTwice());
    if (yesBeforeNo == 0)
        QCOMPARE(done, std::size_t{0});
    // No item runs after ShareWork has returned.
    std::this_thread::sleep_for(5ms);
    QCOMPARE(tally.Done(), done);
}

void ShareWorkTest::exceptionsReachTheCaller_data() {
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<Thrower>("thrower");
    for (const auto& path : kPaths) {
        QTest::addRow("%s, from a work item", path.name) << path.threads << Thrower::Item;
        QTest::addRow("%s, from makeWorker", path.name) << path.threads << Thrower::MakeWorker;
        QTest::addRow("%s, from keepGoing", path.name) << path.threads << Thrower::KeepGoing;
    }
}

void ShareWorkTest::exceptionsReachTheCaller() {
    QFETCH(unsigned, threads);
    QFETCH(Thrower, thrower);
    const std::size_t items = 20;
    std::atomic<int> workers{0};
    // Only the first worker fails: on the shared path the other thread goes on with the items.
    const auto makeWorker = [&] {
        if (workers++ == 0 && thrower == Thrower::MakeWorker)
            throw std::runtime_error("makeWorker");
        return kernel::ItemWork([&](std::size_t item) {
            std::this_thread::sleep_for(1ms);
            if (item == items / 2 && thrower == Thrower::Item)
                throw std::runtime_error("item");
        });
    };
    // The second answer is a report after the start, or the one at the end.
    int asked = 0;
    const auto keepGoing = [&](double) {
        if (++asked == 2 && thrower == Thrower::KeepGoing)
            throw std::runtime_error("keepGoing");
        return true;
    };

    const char* expected = thrower == Thrower::Item         ? "item"
                           : thrower == Thrower::MakeWorker ? "makeWorker"
                                                            : "keepGoing";
    try {
        kernel::ShareWork(items, makeWorker, keepGoing, threads, kReportEvery);
        QFAIL("ShareWork returned");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString(error.what()), QString(expected));
    }
}

// A failed allocation on a helper, not on the calling thread, arrives as itself, and the pool
// serves the next call.
void ShareWorkTest::exceptionFromAHelperReachesTheCaller() {
    const std::thread::id caller = std::this_thread::get_id();
    const std::size_t items = 200;
    const auto makeWorker = [&] {
        return kernel::ItemWork([&](std::size_t) {
            if (std::this_thread::get_id() != caller)
                throw std::bad_alloc();
            std::this_thread::sleep_for(1ms);
        });
    };
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, kernel::ShareWork(items, makeWorker, {}, 4));

    Tally tally(items);
    QVERIFY(kernel::ShareWork(items, Napping(tally, 0us), {}, 4));
    QVERIFY(tally.EachOnce());
}

void ShareWorkTest::threadStartsFail_data() {
    QTest::addColumn<unsigned>("starts");
    QTest::addColumn<bool>("stop");
    for (unsigned starts : {0u, 1u, 3u}) {
        QTest::addRow("%u start%s succeed%s", starts, starts == 1 ? "" : "s",
                      starts == 1 ? "s" : "")
            << starts << false;
        QTest::addRow("%u start%s succeed%s, then a no", starts, starts == 1 ? "" : "s",
                      starts == 1 ? "s" : "")
            << starts << true;
    }
}

// With fewer threads than asked for, the ones there are (at least the calling one) do every
// item, report and stop, and nothing is thrown.
void ShareWorkTest::threadStartsFail() {
    QFETCH(unsigned, starts);
    QFETCH(bool, stop);
    const FailingStarts failing(starts);
    const std::size_t items = 60;
    Tally tally(items);
    Threads threads;
    const auto makeWorker = [&] {
        return kernel::ItemWork([&](std::size_t item) {
            threads.Saw();
            std::this_thread::sleep_for(1ms);
            tally.Do(item);
        });
    };
    std::vector<double> heard;
    const auto keepGoing = [&](double done) {
        heard.push_back(done);
        return !stop || heard.size() < 3;
    };

    bool finished = false;
    try {
        finished = kernel::ShareWork(items, makeWorker, keepGoing, 6, kReportEvery);
    } catch (...) {
        QFAIL("ShareWork threw");
    }
    QCOMPARE(finished, !stop);
    QVERIFY(tally.NoneTwice());
    QVERIFY(stop || tally.EachOnce());
    QVERIFY2(threads.Count() >= 1 && threads.Count() <= starts + 1,
             qPrintable(QString("%1 threads").arg(threads.Count())));
    QVERIFY(heard.size() >= 3);
    QCOMPARE(heard.back(), stop ? heard[2] : 1.0);
}

// Two threads that are not the test's own call at the same time, over and over: every call
// does each of its items once, and neither waits for the other for ever.
void ShareWorkTest::twoCallersAtOnce() {
    constexpr int kCalls = 300;
    std::atomic<int> wrong{0};
    const auto caller = [&] {
        for (int call = 0; call < kCalls; ++call) {
            const std::size_t items = 1 + static_cast<std::size_t>(call % 50);
            Tally tally(items);
            std::atomic<int> reports{0};
            const auto keepGoing = [&](double) {
                ++reports;
                return true;
            };
            if (!kernel::ShareWork(items, Napping(tally, 0us), keepGoing, 4) || !tally.EachOnce() ||
                reports < 2)
                ++wrong;
        }
    };
    std::thread first(caller);
    std::thread second(caller);
    first.join();
    second.join();
    QCOMPARE(wrong.load(), 0);
}

// A call from inside an item runs its items on the thread of that item, whether the outer item
// is on the calling thread or on a helper.
void ShareWorkTest::nestedCallsRunInline() {
    const std::size_t outer = 16;
    const std::size_t inner = 32;
    Tally tally(outer * inner);
    std::atomic<int> elsewhere{0};
    const auto makeWorker = [&] {
        return kernel::ItemWork([&](std::size_t item) {
            const std::thread::id here = std::this_thread::get_id();
            const auto innerWorker = [&] {
                return kernel::ItemWork([&, item](std::size_t j) {
                    if (std::this_thread::get_id() != here)
                        ++elsewhere;
                    tally.Do(item * inner + j);
                });
            };
            if (!kernel::ShareWork(
                    inner, innerWorker, [](double) { return true; }, 4))
                throw std::runtime_error("inner call stopped");
            std::this_thread::sleep_for(1ms);
        });
    };
    QVERIFY(kernel::ShareWork(outer, makeWorker, {}, 4));
    QVERIFY(tally.EachOnce());
    QCOMPARE(elsewhere.load(), 0);
}

void ShareWorkTest::usableCoresFollowTheAffinity() {
    cpu_set_t all;
    CPU_ZERO(&all);
    QCOMPARE(sched_getaffinity(0, sizeof all, &all), 0);
    QCOMPARE(kernel::UsableCores(), static_cast<unsigned>(CPU_COUNT(&all)));

    int cpu = 0;
    while (!CPU_ISSET(cpu, &all))
        ++cpu;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned pinned = kernel::UsableCores();
    // The mask comes back before any check can leave the test.
    const int restored = sched_setaffinity(0, sizeof all, &all);
    QCOMPARE(restored, 0);
    QCOMPARE(pinned, 1u);
    QCOMPARE(kernel::UsableCores(), static_cast<unsigned>(CPU_COUNT(&all)));
}

QTEST_APPLESS_MAIN(ShareWorkTest)
#include "tst_sharework.moc"
