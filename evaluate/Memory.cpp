/*
 * Works out how much memory new data may take from /proc/meminfo and the control group's files,
 * which are read anew on each question. Tests can replace that figure, or make BeforeAllocating
 * throw as if an allocation had failed.
 */
#include "evaluate/Memory.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <new>
#include <sstream>
#include <string>

namespace memory {
namespace {

// Guards the two test settings below. The atomic flag lets BeforeAllocating return without taking
// it when no failures are asked for.
std::mutex seamMutex;
std::optional<std::uint64_t> availableOverride;
std::function<bool(std::size_t, Use)> failingAllocations;
std::atomic<bool> allocationsMayFail{false};

// A "Name:  1234 kB" line of /proc/meminfo, in bytes.
std::optional<std::uint64_t> MemInfoBytes(const std::string& name) {
    std::ifstream file("/proc/meminfo");
    std::string line;
    while (std::getline(file, line)) {
        // The colon must follow directly, so a longer name that merely begins with this one does
        // not match.
        if (line.compare(0, name.size(), name) != 0 || line.size() <= name.size() ||
            line[name.size()] != ':')
            continue;
        std::istringstream fields(line.substr(name.size() + 1));
        std::uint64_t kilobytes = 0;
        if (fields >> kilobytes)
            return kilobytes * 1024;
    }
    return std::nullopt;
}

// A single number from a control-group file; "max" and anything unreadable give nothing.
std::optional<std::uint64_t> GroupValue(const char* path) {
    std::ifstream file(path);
    std::uint64_t value = 0;
    if (file >> value)
        return value;
    return std::nullopt;
}

} // namespace

std::uint64_t AvailableBytes() {
    {
        const std::lock_guard<std::mutex> lock(seamMutex);
        if (availableOverride)
            return *availableOverride;
    }
    const std::uint64_t total = MemInfoBytes("MemTotal").value_or(0);
    // Without a MemAvailable line the total stands in for it; if neither can be read, the answer
    // ends up as 0.
    std::uint64_t available = MemInfoBytes("MemAvailable").value_or(total);
    const auto limit = GroupValue("/sys/fs/cgroup/memory.max");
    const auto used = GroupValue("/sys/fs/cgroup/memory.current");
    // The values are unsigned, so usage above the limit must give 0 instead of wrapping round to a
    // huge number.
    if (limit && used)
        available = std::min(available, *limit > *used ? *limit - *used : 0);
    // A sixteenth of the machine, and at least 128 MB, stays for the system and the window.
    const std::uint64_t margin = std::max<std::uint64_t>(total / 16, std::uint64_t{128} << 20);
    return available > margin ? available - margin : 0;
}

bool Fits(std::uint64_t bytes) {
    return bytes <= AvailableBytes();
}

void BeforeAllocating(std::size_t bytes, Use use) {
    if (!allocationsMayFail.load(std::memory_order_relaxed))
        return;
    const std::lock_guard<std::mutex> lock(seamMutex);
    // The predicate runs with the mutex held, so it must not call back into AvailableBytes or the
    // testing functions, which lock it too.
    if (failingAllocations && failingAllocations(bytes, use))
        throw std::bad_alloc();
}

namespace testing {

void SetAvailableBytes(std::optional<std::uint64_t> bytes) {
    const std::lock_guard<std::mutex> lock(seamMutex);
    availableOverride = bytes;
}

void FailAllocations(std::function<bool(std::size_t bytes, Use use)> fails) {
    const std::lock_guard<std::mutex> lock(seamMutex);
    // An empty function converts to false, which switches the check off again.
    allocationsMayFail.store(static_cast<bool>(fails), std::memory_order_relaxed);
    failingAllocations = std::move(fails);
}

} // namespace testing
} // namespace memory
