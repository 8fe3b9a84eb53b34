#pragma once

#include "evaluate/DoubleMatrix.h"

#include <cstdint>

// One step to the right of a rows x columns matrix: element (r, c) moves to (r, c + 1) and the
// last column wraps to column 0.
void RotateColumnsRightOnce(DoubleMatrix& m, std::int32_t rows, std::int32_t columns);

// One step down of a rows x columns matrix: element (r, c) moves to (r + 1, c) and the last row
// wraps to row 0.
void RotateRowsDownOnce(DoubleMatrix& m, std::int32_t rows, std::int32_t columns);

// What `times` one-place steps to the right give, done as one cyclic shift.
void RotateColumnsRight(DoubleMatrix& m, std::int32_t times);

// What `times` one-place steps down give, done as one cyclic shift.
void RotateRowsDown(DoubleMatrix& m, std::int32_t times);

// Rows r1 and r2 change places; nothing changes when they are the same row.
void ExchangeMatrixRows(DoubleMatrix& m, std::int32_t r1, std::int32_t r2);

// Columns c1 and c2 change places; nothing changes when they are the same column.
void ExchangeMatrixColumns(DoubleMatrix& m, std::int32_t c1, std::int32_t c2);
