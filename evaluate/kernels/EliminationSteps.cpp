#include "evaluate/kernels/EliminationSteps.h"

#include "evaluate/kernels/Cpu.h"
#include "evaluate/kernels/Elimination.h"
#include "evaluate/kernels/Lanes.h"
#include "evaluate/kernels/Layout.h"

#include <algorithm>

namespace kernel {

elimination::RowSteps ChosenRowSteps(bool avx2) {
    return avx2 && HasAvx2() ? elimination::SubtractRowStepsAvx2
                             : elimination::SubtractRowStepsSse2;
}

void EliminateBelow(elimination::RowSteps subtract, double* w, std::ptrdiff_t stride,
                    std::int32_t rows, std::int32_t cols, std::int32_t p) {
    const double* u = w + p * stride;
    for (std::int32_t r = p + 1; r < rows; ++r) {
        double* x = w + r * stride;
        // The factor takes the place of the element it comes from, which no step reads again.
        x[p] = x[p] / u[p];
        subtract(x + p + 1, u + p + 1, stride, x + p, 1, cols - p - 1);
    }
}

double BlockDeterminant(elimination::RowSteps subtract, double* w, std::ptrdiff_t stride,
                        std::int32_t m, std::vector<unsigned char>& flipped) {
    // flipped[p]: the rotations of step p changed the sign of its block.
    flipped.assign(static_cast<std::size_t>(m - 1), 0);
    const std::int32_t last = m - 1;
    // The step whose block is singular, or `last` when every step found a pivot.
    std::int32_t stop = last;
    bool singularBlock = false;
    std::int32_t p = 0;
    while (p < last) {
        double* pivotRow = w + p * stride;
        if (pivotRow[p] == 0.0) {
            // After r single rotations the pivot is the row's element r columns on, so the
            // first nonzero one fixes r and the block is rotated r places at once.
            const std::int32_t width = m - p;
            std::int32_t r = 1;
            while (r < width && pivotRow[p + r] == 0.0)
                ++r;
            if (r == width) {
                singularBlock = true;
                stop = p;
                break;
            }
            for (std::int32_t i = p; i < m; ++i) {
                double* row = w + i * stride;
                std::rotate(row + p, row + p + r, row + m);
            }
            // A cyclic shift of `width` columns has the sign (-1)^(width - 1).
            flipped[static_cast<std::size_t>(p)] = (r % 2 == 1) && (width % 2 == 0);
            EliminateBelow(subtract, w, stride, m, m, p);
            ++p;
            continue;
        }
        // Up to kMostSteps steps at once. First the panel, their columns p..panel - 1, a step
        // at a time for all the rows below, so that the rows' divisions overlap; each factor
        // takes the place of the element it comes from. A zero pivot ends the steps there, to
        // be rotated on its own.
        const std::int32_t panel = p + std::min(elimination::kMostRowSteps, last - p);
        std::int32_t end = p;
        for (; end < panel; ++end) {
            const double* u = w + end * stride;
            if (end > p && u[end] == 0.0)
                break;
            for (std::int32_t r = end + 1; r < m; ++r) {
                double* x = w + r * stride;
                const double f = x[end] / u[end];
                x[end] = f;
                for (std::int32_t c = end + 1; c < panel; ++c)
                    x[c] = x[c] - f * u[c];
            }
        }
        // Then the columns from `panel` on, every row taking its steps in turn; each pivot row
        // is final before the rows below it use it.
        for (std::int32_t r = p + 1; r < m; ++r) {
            double* x = w + r * stride;
            subtract(x + panel, w + p * stride + panel, stride, x + p, std::min(r, end) - p,
                     m - panel);
        }
        p = end;
    }
    double d = singularBlock ? 0.0 : w[last * stride + last];
    for (std::int32_t q = stop - 1; q >= 0; --q) {
        d = w[q * stride + q] * d;
        if (flipped[static_cast<std::size_t>(q)])
            d = -d;
    }
    return d;
}

double CofactorFromCopy(elimination::RowSteps subtract, const DoubleMatrix& a, DoubleMatrix& minor,
                        std::vector<unsigned char>& flipped, std::int32_t i, std::int32_t j) {
    const std::int32_t n = a.rows();
    CopyMinor(a, minor, n, n, i, j);
    const double m = BlockDeterminant(subtract, minor.data(), minor.cols(), n - 1, flipped);
    const double s = (i + j) % 2 == 0 ? 1.0 : -1.0;
    return s * m;
}

} // namespace kernel
