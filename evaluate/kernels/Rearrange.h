#pragma once

#include "evaluate/DoubleMatrix.h"

#include <cstdint>

// Kernels that move elements without arithmetic.
namespace kernel {

// The transpose of a: a.cols() x a.rows(), with T(i, j) = a(j, i).
DoubleMatrix Transpose(const DoubleMatrix& a);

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
void ExchangeRows(DoubleMatrix& m, std::int32_t r1, std::int32_t r2);

// Columns c1 and c2 change places; nothing changes when they are the same column.
void ExchangeColumns(DoubleMatrix& m, std::int32_t c1, std::int32_t c2);

// minor becomes source (rows x cols) without row r0 and column c0: (rows - 1) x (cols - 1).
void CopyMinor(const DoubleMatrix& source, DoubleMatrix& minor, std::int32_t rows,
               std::int32_t cols, std::int32_t r0, std::int32_t c0);

// Moves columns p..n of rows p..n of w (p = n - k) times places to the left, column p wrapping
// to column n on each place.
void RotateBlockLeft(DoubleMatrix& w, std::int32_t n, std::int32_t k, std::int32_t times = 1);

} // namespace kernel
