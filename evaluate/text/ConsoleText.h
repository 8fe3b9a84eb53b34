#pragma once

#include "evaluate/text/NumberText.h"

#include <string>
#include <string_view>

// The plain rows of a matrix as an interactive console shows it: numpy's repr
// (array([[1. , 2.5], [3. , 4. ]]) with or without a dtype), Octave's display (a "B =" line,
// blocks of "Columns 1 through 8:" joined side by side) or R's print ([,1] column and [1,] row
// labels, blocks joined side by side). The rows are written into rows, cells apart by Tab and
// every row ended by a line feed, a cell that is a number with "." decimals taking the locale's
// separator; the view of them is given. Any other text, and one whose labels, blocks or brackets
// do not fit together, is given back as it stands, for the block grammar to read or refuse.
std::string_view ConsoleRows(std::string_view text, const NumberFormat& format, std::string& rows);
