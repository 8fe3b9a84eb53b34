#pragma once

#include "evaluate/grid/CellGrid.h"
#include "evaluate/grid/MemoryGrid.h"
#include "evaluate/text/CellBlock.h"

#include <cstdint>
#include <optional>
#include <utility>

// A block read from a text fills a grid of at most as many rows and columns.
static_assert(kMaxBlockCount == kMaxGridCount);

// The texts of rows x cols cells of the grid from (top, left), exactly as the grid holds them.
CellBlock GridBlock(const CellGrid& grid, std::int32_t top, std::int32_t left, std::int32_t rows,
                    std::int32_t cols);

// The first cell, row by row, whose text is empty or blank; nothing when every cell holds text.
// It visits the cells with text only, so a large empty grid costs nothing.
std::optional<std::pair<std::int32_t, std::int32_t>> FirstEmptyCell(const MemoryGrid& grid);
