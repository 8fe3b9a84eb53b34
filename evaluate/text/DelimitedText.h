#pragma once

#include "evaluate/text/CellBlock.h"
#include "evaluate/text/NumberText.h"

#include <string_view>
#include <variant>

// What the source of a delimited text says of it besides the text.
struct DelimitedSource {
    // Separators tried before the others, as a file's extension implies: ",;" for .csv.
    std::string_view separators;
    // A file: blank lines between rows are skipped, either decimal mark goes with any separator,
    // and refusals name the line when the messages have a text for it.
    bool file = false;
};

// Reads a bracket form or a delimited text by the rules of ReadCellBlock, which calls it after
// taking console output as its rows, with the given refusal texts, for a text from the given
// source.
std::variant<CellBlock, BlockRefusal> ReadDelimitedBlock(std::string_view text,
                                                         const NumberFormat& format,
                                                         const BlockMessages& messages,
                                                         const DelimitedSource& source);
