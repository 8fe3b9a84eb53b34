#pragma once

#include <cstddef>
#include <memory>
#include <utility>

// Frees stores that are no longer wanted on a background thread, so that whoever lets go of a
// large one (a stopped operation's result, say) does not wait the tenths of a second its free
// can take. The thread starts with the first large store and is joined at the program's end,
// once it has freed everything handed to it.
namespace discard {

// A store of fewer bytes is freed at once by the caller: that is quicker than a hand-over.
inline constexpr std::size_t kFreeHereBelow = std::size_t{4} << 20;

// What the background thread holds until it frees it.
class Store {
public:
    virtual ~Store() = default;
};

// Takes the store and frees it on the background thread, or here when no thread can be had.
void Hand(std::unique_ptr<Store> store) noexcept;

// Takes value, whose heap holds about bytes, and frees it soon: here when it is small, else on
// the background thread.
template <typename T> void Later(T value, std::size_t bytes) noexcept {
    struct Held : Store {
        explicit Held(T&& taken) : value(std::move(taken)) {}
        T value;
    };
    if (bytes < kFreeHereBelow)
        return;
    try {
        Hand(std::make_unique<Held>(std::move(value)));
    } catch (...) {
        // No room for the hand-over: value is freed here on return.
    }
}

// Waits until every store handed over so far has been freed (returns at once while a test
// holds the freeing).
void Drain();

namespace testing {
// While held, the background thread frees nothing (the end of the program still frees all).
void HoldFreeing(bool hold);
// The stores handed over and not yet freed.
std::size_t Waiting();
} // namespace testing

} // namespace discard
