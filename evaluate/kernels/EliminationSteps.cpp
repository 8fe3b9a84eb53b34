#include "evaluate/kernels/EliminationSteps.h"

#include "evaluate/kernels/Cpu.h"
#include "evaluate/kernels/Layout.h"

#include <algorithm>

namespace kernel {

elimination::RowKernels ChosenRowKernels(bool avx2) {
    if (avx2 && HasAvx2())
        return {elimination::SubtractRowStepsAvx2, elimination::PanelStepAvx2};
    return {elimination::SubtractRowStepsSse2, elimination::PanelStepSse2};
}

void EliminateBelow(elimination::RowKernels kernels, double* w, std::ptrdiff_t stride,
                    std::int32_t rows, std::int32_t cols, std::int32_t p) {
    const double* u = w + p * stride;
    for (std::int32_t r = p + 1; r < rows; ++r) {
        double* x = w + r * stride;
        // The factor takes the place of the element it comes from, which no step reads again.
        x[p] = x[p] / u[p];
        kernels.steps(x + p + 1, u + p + 1, stride, x + p, 1, cols - p - 1);
    }
}

namespace {

// The panel's steps p to p + width - 1 (width <= kMostRowSteps) in its own columns, for every
// row below row p, a step at a time for all the rows so that their divisions overlap. The
// columns are copied side by side into t first, each row one lane, so that a step is a run of
// lanes; each factor takes the place of the element it comes from. A zero pivot ends the steps
// there, to be rotated on its own. Gives the step after the last one taken.
std::int32_t FactorPanel(elimination::PanelStep step, double* w, std::ptrdiff_t stride,
                         std::int32_t m, std::int32_t p, std::int32_t width,
                         std::vector<double>& t) {
    // Lanes for the rows p + 1 to m - 1, and zeros past them that a step may reach.
    const std::int32_t below = m - p - 1;
    const std::int32_t lanes = below + elimination::kPanelSpill;
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(lanes);
    if (t.size() < size)
        t.resize(size);
    for (std::int32_t r = 0; r < below; ++r) {
        const double* x = w + (p + 1 + r) * stride + p;
        for (std::int32_t c = 0; c < width; ++c)
            t[static_cast<std::size_t>(c * lanes + r)] = x[c];
    }
    for (std::int32_t c = 0; c < width; ++c)
        for (std::int32_t r = below; r < lanes; ++r)
            t[static_cast<std::size_t>(c * lanes + r)] = 0.0;
    const double* pivotRow = w + p * stride + p;
    std::int32_t e = 0;
    for (; e < width; ++e) {
        // Row p + e: the first row for the first step, else lane e - 1.
        const auto u = [&](std::int32_t c) {
            return e == 0 ? pivotRow[c] : t[static_cast<std::size_t>(c * lanes + e - 1)];
        };
        const double pivot = u(e);
        if (e > 0 && pivot == 0.0)
            break;
        // The pivot row's elements right of the pivot, read before the step changes its lane,
        // and the step for the rows below it, lanes e to below - 1.
        double right[elimination::kMostRowSteps];
        for (std::int32_t c = e + 1; c < width; ++c)
            right[c - e - 1] = u(c);
        step(t.data() + e * lanes + e, pivot, t.data() + (e + 1) * lanes + e, lanes, right,
             width - e - 1, below - e);
    }
    for (std::int32_t r = 0; r < below; ++r) {
        double* x = w + (p + 1 + r) * stride + p;
        for (std::int32_t c = 0; c < width; ++c)
            x[c] = t[static_cast<std::size_t>(c * lanes + r)];
    }
    return p + e;
}

} // namespace

double BlockDeterminant(elimination::RowKernels kernels, double* w, std::ptrdiff_t stride,
                        std::int32_t m, BlockScratch& scratch) {
    std::vector<unsigned char>& flipped = scratch.flipped;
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
            EliminateBelow(kernels, w, stride, m, m, p);
            ++p;
            continue;
        }
        // Up to kMostRowSteps steps at once: first in the panel's own columns p..panel - 1.
        const std::int32_t panel = p + std::min(elimination::kMostRowSteps, last - p);
        const std::int32_t end =
            FactorPanel(kernels.panel, w, stride, m, p, panel - p, scratch.panel);
        // Then the columns from `panel` on, every row taking its steps in turn; each pivot row
        // is final before the rows below it use it.
        for (std::int32_t r = p + 1; r < m; ++r) {
            double* x = w + r * stride;
            kernels.steps(x + panel, w + p * stride + panel, stride, x + p, std::min(r, end) - p,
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

double CofactorFromCopy(elimination::RowKernels kernels, const DoubleMatrix& a, DoubleMatrix& minor,
                        BlockScratch& scratch, std::int32_t i, std::int32_t j) {
    const std::int32_t n = a.rows();
    CopyMinor(a, minor, n, n, i, j);
    const double m = BlockDeterminant(kernels, minor.data(), minor.cols(), n - 1, scratch);
    const double s = (i + j) % 2 == 0 ? 1.0 : -1.0;
    return s * m;
}

} // namespace kernel
