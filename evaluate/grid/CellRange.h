#pragma once

#include <cstdint>

// A block of cells: rows x cols from (top, left).
struct CellRange {
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t rows = 1;
    std::int32_t cols = 1;
    std::int64_t cells() const { return std::int64_t{rows} * cols; }
    bool operator==(const CellRange&) const = default;
};
