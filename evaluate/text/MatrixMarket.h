#pragma once

#include "evaluate/text/CellBlock.h"
#include "evaluate/text/NumberText.h"

#include <cstdint>
#include <string_view>
#include <variant>

// The most cells a coordinate file may fill: its unlisted zeros cost memory it does not hold.
inline constexpr std::int64_t kMostFilledCells = std::int64_t{1} << 24;

// True when the text begins with "%%MatrixMarket", in any case.
bool StartsWithMarketBanner(std::string_view text);

// Reads a Matrix Market file as an array (every value, column by column; a symmetric one its
// lower triangle) or a coordinate matrix (entries "i j value", unlisted cells 0, an entry listed
// twice summed, a symmetric or skew one mirrored). Values are read with "." decimals and take the
// locale's separator. Refusals hold {file} for the caller to fill.
std::variant<CellBlock, BlockRefusal> ReadMatrixMarket(std::string_view text,
                                                       const NumberFormat& format);
