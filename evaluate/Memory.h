#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

// What the machine can still give, asked before a large allocation, and a seam through which
// tests make an allocation fail without taking the memory.
namespace memory {

// The bytes that new data may still take: the physical memory the system reports available,
// or what the process's control group still allows when that is less, minus a margin kept for
// the system and the window itself.
std::uint64_t AvailableBytes();

// Whether a further `bytes` fit in what is available.
bool Fits(std::uint64_t bytes);

// What an allocated block holds.
enum class Use {
    Matrix, // the doubles of a matrix
    Cells,  // the texts of a grid's cells
};

// Called before allocating a block of `bytes`; throws std::bad_alloc when a test asked for
// such allocations to fail. Costs one relaxed load otherwise.
void BeforeAllocating(std::size_t bytes, Use use);

namespace testing {
// Replaces what AvailableBytes reports; nothing restores the machine's own figure.
void SetAvailableBytes(std::optional<std::uint64_t> bytes);
// Makes BeforeAllocating throw for every size the predicate accepts; an empty predicate ends it.
void FailAllocations(std::function<bool(std::size_t bytes, Use use)> fails);
} // namespace testing

} // namespace memory
