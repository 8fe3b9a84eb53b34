/*
 * Moves the elements of matrices of doubles about: transposing, rotating, exchanging and cutting
 * out a minor. Transpose and CopyMinor write to another matrix, while the rest work in place. The
 * one-step rotations copy element by element with a saved row or column, and the others reduce the
 * count to less than one full turn and leave the move to std::rotate. The preconditions stand in
 * assertions, so a build with NDEBUG does not check them.
 */
#include "evaluate/kernels/Rearrange.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <vector>

namespace kernel {

// Fills the result row by row, reading down the columns of a. The separate result lets the shape
// change: a 2 x 3 matrix gives a 3 x 2 one.
DoubleMatrix Transpose(const DoubleMatrix& a) {
    DoubleMatrix t(a.cols(), a.rows());
    for (std::int32_t i = 0; i < t.rows(); ++i) {
        double* row = t.rowData(i);
        for (std::int32_t j = 0; j < t.cols(); ++j)
            row[j] = a(j, i);
    }
    return t;
}

// The wrapping element of each row is saved before the first copy overwrites it and is put back at
// column 0: 1 2 3 becomes 3 1 2. With a single column it is saved and restored unchanged.
void RotateColumnsRightOnce(DoubleMatrix& m, std::int32_t rows, std::int32_t columns) {
    assert(rows == m.rows() && columns == m.cols());
    std::vector<double> saved(static_cast<std::size_t>(rows));
    for (std::int32_t r = 0; r < rows; ++r) {
        // Columns are visited from the last one down, so each copy reads an old value.
        for (std::int32_t c = columns - 1; c >= 0; --c) {
            // Holds only on the first visit to the row, while the last column still has its old
            // value.
            if (c == columns - 1)
                saved[r] = m(r, c);
            m(r, c) = c > 0 ? m(r, c - 1) : saved[r];
        }
    }
}

// Works like RotateColumnsRightOnce but turned by a quarter: the whole last row is saved while r
// is rows - 1 and comes back when r reaches 0.
void RotateRowsDownOnce(DoubleMatrix& m, std::int32_t rows, std::int32_t columns) {
    assert(rows == m.rows() && columns == m.cols());
    std::vector<double> saved(static_cast<std::size_t>(columns));
    // Rows are visited from the last one up, so each copy reads an old value.
    for (std::int32_t r = rows - 1; r >= 0; --r) {
        for (std::int32_t c = 0; c < columns; ++c) {
            if (r == rows - 1)
                saved[c] = m(r, c);
            m(r, c) = r > 0 ? m(r - 1, c) : saved[c];
        }
    }
}

void RotateColumnsRight(DoubleMatrix& m, std::int32_t times) {
    assert(times >= 0);
    // This also keeps the remainder below from dividing by zero.
    if (m.empty())
        return;
    // Every multiple of the column count gives the matrix back.
    const std::int32_t shift = times % m.cols();
    if (shift == 0)
        return;
    for (std::int32_t r = 0; r < m.rows(); ++r) {
        double* row = m.rowData(r);
        // The middle argument is the element that comes first afterwards. With 5 columns and shift
        // 2 it is column 3, so 0 1 2 3 4 becomes 3 4 0 1 2.
        std::rotate(row, row + (m.cols() - shift), row + m.cols());
    }
}

void RotateRowsDown(DoubleMatrix& m, std::int32_t times) {
    assert(times >= 0);
    if (m.empty())
        return;
    const std::int32_t shift = times % m.rows();
    if (shift == 0)
        return;
    // Rows are contiguous, so the whole block turns as one sequence of rows.
    const std::size_t rowLength = static_cast<std::size_t>(m.cols());
    double* first = m.data();
    // For 4 rows of 3 and shift 1 the middle is element 9, the start of row 3, which becomes row
    // 0. A middle that is a multiple of rowLength keeps the rows whole.
    std::rotate(first, first + (m.rows() - shift) * rowLength, first + m.rows() * rowLength);
}

void ExchangeRows(DoubleMatrix& m, std::int32_t r1, std::int32_t r2) {
    assert(r1 >= 0 && r1 < m.rows() && r2 >= 0 && r2 < m.rows());
    // std::swap_ranges needs ranges that do not overlap, which one row given twice would break.
    if (r1 == r2)
        return;
    std::swap_ranges(m.rowData(r1), m.rowData(r1) + m.cols(), m.rowData(r2));
}

void ExchangeColumns(DoubleMatrix& m, std::int32_t c1, std::int32_t c2) {
    assert(c1 >= 0 && c1 < m.cols() && c2 >= 0 && c2 < m.cols());
    for (std::int32_t r = 0; r < m.rows(); ++r)
        std::swap(m(r, c1), m(r, c2));
}

// minor must be another matrix than source, as it may be resized and is filled while source is
// read.
void CopyMinor(const DoubleMatrix& source, DoubleMatrix& minor, std::int32_t rows,
               std::int32_t cols, std::int32_t r0, std::int32_t c0) {
    assert(rows >= 2 && cols >= 2 && r0 >= 0 && r0 < rows && c0 >= 0 && c0 < cols);
    // A minor that already has the right size keeps its storage, so one matrix can serve for many
    // calls.
    if (minor.rows() != rows - 1 || minor.cols() != cols - 1)
        minor.resize(rows - 1, cols - 1);
    // Each row is copied as the parts on either side of column c0: with cols = 5 and c0 = 1, one
    // element from column 0 and three from column 2 on. Either part may be empty, but not both.
    const std::size_t left = static_cast<std::size_t>(c0);
    const std::size_t right = static_cast<std::size_t>(cols - 1 - c0);
    std::int32_t a = 0;
    for (std::int32_t i = 0; i < rows; ++i) {
        if (i == r0)
            continue;
        const double* from = source.rowData(i);
        // a counts the rows written, so it falls one behind i once r0 has been skipped.
        double* to = minor.rowData(a++);
        std::memcpy(to, from, left * sizeof(double));
        std::memcpy(to + left, from + left + 1, right * sizeof(double));
    }
}

// Both p and n belong to the block, which therefore has k + 1 columns: n = 4 and k = 2 give
// columns 2 to 4. One place to the left turns their order 2 3 4 into 3 4 2, and k + 1 places
// change nothing.
void RotateBlockLeft(DoubleMatrix& w, std::int32_t n, std::int32_t k, std::int32_t times) {
    const std::int32_t p = n - k;
    const std::int32_t m = k + 1;
    times %= m;
    if (times == 0)
        return;
    for (std::int32_t i = p; i <= n; ++i) {
        double* row = w.rowData(i);
        std::rotate(row + p, row + p + times, row + n + 1);
    }
}

} // namespace kernel
