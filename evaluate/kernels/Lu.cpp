#include "evaluate/kernels/Lu.h"

#include "evaluate/kernels/Blocking.h"
#include "evaluate/kernels/Cpu.h"
#include "evaluate/kernels/LuKernels.h"
#include "evaluate/kernels/LuUpdate.h"
#include "evaluate/kernels/Rearrange.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

// Every element sees the plain steps of Lu.h in their order, each rounded, however the work is
// cut: the LU a panel of pivots at a time (the panel factored over all the rows below it, a
// chunk of its columns at a time, then its pivot rows and the trailing block by the tiles),
// the inverse a block of rows of L^-1 and then of U^-1 L^-1 at a time, by the same tiles.
namespace kernel {
namespace {

// Pivots per panel by default, the depth of the trailing tiles: enough steps per pass over the
// trailing block that a large one is not held up by memory (each pass reads and writes it
// whole), few enough that the panel's own work stays small beside it.
constexpr std::int32_t kPanel = 80;
// Steps per block of panels, the depth of the tiles beyond the block: a strip of 240 x 8 pivot
// rows (15 KB) stays in L1 and 36 rows of multipliers (68 KB) in L2 while the tiles run, and a
// matrix larger than the caches is read and written n / 240 times, not n / 80.
constexpr std::int32_t kOuter = 3 * kPanel;
// Multiply-subtracts one thread does in the time it takes to start another (about 100 us);
// an update of s steps gains from about sqrt(s / kStartCost) threads.
constexpr double kStartCost = 5.5e5;
// Rows of a result written as one piece of work by the O(n^2) passes.
constexpr std::int32_t kPassRows = 64;
// Multiply-subtracts between two reports of the O(n^2) solves.
constexpr std::int64_t kReportSteps = std::int64_t{1} << 22;

std::int32_t PanelWidth(const LuOptions& options) {
    return options.panel > 0 ? std::min(options.panel, lu::kMostPanel) : kPanel;
}

// Columns per block of the factorisation: a few panels, so that a small panel option crosses
// the blocks' edges too.
std::int32_t OuterWidth(const LuOptions& options) {
    return options.panel > 0 ? std::min(3 * PanelWidth(options), lu::kMostPanel) : kOuter;
}

std::size_t At(std::int32_t i) {
    return static_cast<std::size_t>(i);
}

const lu::Kernels& KernelsFor(const LuOptions& options) {
    return options.avx2 && HasAvx2() ? lu::kAvx2Kernels : lu::kSse2Kernels;
}

unsigned ThreadsFor(const LuOptions& options, double work) {
    if (options.threads != 0)
        return options.threads;
    const auto worth = static_cast<unsigned>(std::sqrt(work / kStartCost));
    return std::clamp(worth, 1u, UsableCores());
}

// keepGoing heard over the share from `from` to `to` of the whole.
KeepGoing Part(const KeepGoing& keepGoing, double from, double to) {
    if (!keepGoing)
        return KeepGoing();
    // Clamped, so that rounding cannot take a share past the start of the next part.
    return [&keepGoing, from, to](double done) {
        return keepGoing(std::min(to, from + done * (to - from)));
    };
}

bool ColumnZeroFrom(const DoubleMatrix& w, std::int32_t c, std::int32_t p) {
    for (std::int32_t i = p; i < w.rows(); ++i)
        if (w(i, c) != 0.0)
            return false;
    return true;
}

// The steps of one panel of `width` columns and `rows` rows, held column by column: a chunk of
// columns is first brought up to date with the panel's earlier steps, then factored step by
// step. Gives the steps taken: width, or the step whose column is zero from its row down, for
// which the panel ends so that the column exchange sees up-to-date columns. Step p's row
// exchange goes to swaps[p], as a row of the whole matrix (first + the panel's row).
std::int32_t FactorPanel(double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t width,
                         const lu::Kernels& kernels, std::int32_t first, std::int32_t* swaps) {
    for (std::int32_t c0 = 0; c0 < width; c0 += lu::kChunk) {
        const std::int32_t c1 = std::min(c0 + lu::kChunk, width);
        if (c0 > 0)
            kernels.chunk(panel, lanes, rows, c0, c1);
        for (std::int32_t p = c0; p < c1; ++p) {
            const double* column = panel + p * lanes;
            std::int32_t r = p;
            double largest = std::fabs(column[p]);
            bool zero = column[p] == 0.0;
            for (std::int32_t i = p + 1; i < rows; ++i) {
                const double x = std::fabs(column[i]);
                zero = zero && column[i] == 0.0;
                if (x > largest) {
                    largest = x;
                    r = i;
                }
            }
            if (zero)
                return p;
            swaps[p] = first + r;
            if (r != p)
                for (std::int32_t c = 0; c < width; ++c)
                    std::swap(panel[c * lanes + p], panel[c * lanes + r]);
            kernels.step(panel, lanes, rows, p, c1);
        }
    }
    return width;
}

// Rows of a panel copied eight at a time, so that each of its columns is written or read a
// cache line at a time.
constexpr std::int32_t kCopyRows = 8;

// Rows k0 to n - 1 of w over the columns k0 to k0 + width - 1 into the panel's columns.
void PackPanel(const DoubleMatrix& w, std::int32_t k0, std::int32_t rows, std::int32_t width,
               double* panel, std::ptrdiff_t lanes) {
    std::int32_t i = 0;
    for (; i + kCopyRows <= rows; i += kCopyRows) {
        const double* from[kCopyRows];
        for (std::int32_t b = 0; b < kCopyRows; ++b)
            from[b] = w.rowData(k0 + i + b) + k0;
        for (std::int32_t c = 0; c < width; ++c) {
            double* to = panel + c * lanes + i;
            for (std::int32_t b = 0; b < kCopyRows; ++b)
                to[b] = from[b][c];
        }
    }
    for (; i < rows; ++i) {
        const double* row = w.rowData(k0 + i) + k0;
        for (std::int32_t c = 0; c < width; ++c)
            panel[c * lanes + i] = row[c];
    }
}

// The panel's first `width` columns back into rows k0 to n - 1 of w.
void UnpackPanel(const double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t width,
                 DoubleMatrix& w, std::int32_t k0) {
    std::int32_t i = 0;
    for (; i + kCopyRows <= rows; i += kCopyRows) {
        double* to[kCopyRows];
        for (std::int32_t b = 0; b < kCopyRows; ++b)
            to[b] = w.rowData(k0 + i + b) + k0;
        for (std::int32_t c = 0; c < width; ++c) {
            const double* from = panel + c * lanes + i;
            for (std::int32_t b = 0; b < kCopyRows; ++b)
                to[b][c] = from[b];
        }
    }
    for (; i < rows; ++i) {
        double* row = w.rowData(k0 + i) + k0;
        for (std::int32_t c = 0; c < width; ++c)
            row[c] = panel[c * lanes + i];
    }
}

// The product of the first `count` pivots, each pivot and each running product split into a
// fraction and a binary exponent, so that no step overflows or underflows.
double PivotProduct(const DoubleMatrix& lu, std::int32_t count) {
    double fraction = 1.0;
    std::int64_t exponent = 0;
    for (std::int32_t p = 0; p < count; ++p) {
        int e = 0;
        const double pivot = std::frexp(lu(p, p), &e);
        exponent += e;
        fraction = std::frexp(fraction * pivot, &e);
        exponent += e;
    }
    // Beyond +-2^20 ldexp gives 0 or infinity as it would for the exact exponent.
    return std::ldexp(fraction,
                      static_cast<int>(std::clamp<std::int64_t>(exponent, -(1 << 20), 1 << 20)));
}

bool OddExchanges(const Lu& lu) {
    bool odd = false;
    for (std::size_t p = 0; p < lu.rowSwaps.size(); ++p) {
        odd = odd != (lu.rowSwaps[p] != static_cast<std::int32_t>(p));
        odd = odd != (lu.columnSwaps[p] != static_cast<std::int32_t>(p));
    }
    return odd;
}

// Where each column of Q X P comes from in X: the column exchanges of P from the last step to
// the first.
std::vector<std::int32_t> ColumnSources(const Lu& lu) {
    std::vector<std::int32_t> from(lu.rowSwaps.size());
    std::iota(from.begin(), from.end(), 0);
    for (std::size_t p = from.size(); p-- > 0;)
        std::swap(from[p], from[At(lu.rowSwaps[p])]);
    return from;
}

// Runs rows(i0, i1) over blocks of kPassRows rows on the threads; false when keepGoing
// stopped it.
template <typename Rows>
bool PassOverRows(std::int32_t n, const LuOptions& options, const KeepGoing& keepGoing,
                  const Rows& rows) {
    const std::int32_t blocks = CeilDiv(n, kPassRows);
    const auto makeWorker = [&] {
        return ItemWork([&](std::size_t item) {
            const auto i0 = static_cast<std::int32_t>(item) * kPassRows;
            rows(i0, std::min(i0 + kPassRows, n));
        });
    };
    return ShareWork(static_cast<std::size_t>(blocks), makeWorker, keepGoing,
                     ThreadsFor(options, 16.0 * n * n));
}

// X = U^-1 L^-1 into x, then Q X P, each element times *scale when given. Nothing when
// keepGoing stopped it.
std::optional<DoubleMatrix> Solve(const Lu& lu, const KeepGoing& keepGoing,
                                  const LuOptions& options, const double* scale) {
    const DoubleMatrix& f = lu.lu;
    const std::int32_t n = f.rows();
    assert(lu.rank == n);
    if (keepGoing && !keepGoing(0.0))
        return std::nullopt;
    const std::int32_t panel = std::min(PanelWidth(options), n);
    DoubleMatrix x = DoubleMatrix::ForOverwrite(n, n);

    // The blocks of Z = L^-1 by panels of columns of L from the left, then those of U^-1 Z by
    // panels of rows of U from the bottom; their shares of the work as their multiply-subtracts.
    std::vector<lu::BlockSteps> blocks;
    for (std::int32_t k0 = 0; k0 < n; k0 += panel) {
        const std::int32_t k1 = std::min(k0 + panel, n);
        lu::BlockSteps s;
        s.m = &x;
        s.depth = k1 - k0;
        s.pivotRow = k0;
        s.r0 = k1;
        s.r1 = n;
        s.c0 = 0;
        s.c1 = k1;
        s.f = &f;
        s.fColumn = k0;
        blocks.push_back(s);
    }
    const std::size_t lowerBlocks = blocks.size();
    for (std::int32_t k1 = n; k1 > 0; k1 -= panel) {
        const std::int32_t k0 = std::max(0, k1 - panel);
        lu::BlockSteps s;
        s.m = &x;
        s.depth = k1 - k0;
        s.pivotRow = k1 - 1;
        s.pivotStep = -1;
        s.r0 = 0;
        s.r1 = k0;
        s.c0 = 0;
        s.c1 = n;
        s.f = &f;
        s.fColumn = k1 - 1;
        s.fStep = -1;
        blocks.push_back(s);
    }
    // The first and the last share are the passes that write I and that put the columns and
    // the rows in place.
    const double pass = 2.0 * n * n;
    std::vector<double> work(blocks.size() + 1, pass);
    for (std::size_t b = 0; b < blocks.size(); ++b)
        work[b + 1] = work[b] + lu::BlockUpdate::Work(blocks[b]) + 1.0;
    const double total = work.back() + pass;
    // The tiles take every step over the whole width of a block of Z, also the steps q < j
    // that the plain loop leaves out for Z(i, j): those subtract L(i, q) * (+0) from +0, which
    // keeps +0 unless L(i, q) is not finite, so L with a value that is not finite takes the
    // plain loop.
    std::atomic<bool> finite = true;
    const auto identity = [&](std::int32_t i0, std::int32_t i1) {
        bool rowsFinite = true;
        for (std::int32_t i = i0; i < i1; ++i) {
            double* xi = x.rowData(i);
            std::fill_n(xi, n, 0.0);
            xi[i] = 1.0;
            const double* li = f.rowData(i);
            for (std::int32_t j = 0; j < i; ++j)
                rowsFinite = rowsFinite && std::isfinite(li[j]);
        }
        if (!rowsFinite)
            finite = false;
    };
    if (!PassOverRows(n, options, Part(keepGoing, 0.0, pass / total), identity))
        return std::nullopt;

    lu::BlockUpdate update(n, panel, KernelsFor(options));
    std::vector<double> g(static_cast<std::size_t>(panel) * panel);
    std::vector<double> divisors(static_cast<std::size_t>(panel));
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        lu::BlockSteps& s = blocks[b];
        const std::int32_t d = s.depth;
        const bool upper = b >= lowerBlocks;
        for (std::int32_t k = 0; k < d; ++k) {
            const std::int32_t row = s.pivotRow + s.pivotStep * k;
            for (std::int32_t q = 0; q < k; ++q)
                g[At(k * d + q)] = f(row, s.fColumn + s.fStep * q);
            divisors[At(k)] = f(row, row);
        }
        s.g = g.data();
        s.divisors = upper ? divisors.data() : nullptr;
        const KeepGoing part = Part(keepGoing, work[b] / total, work[b + 1] / total);
        if (!upper && !finite) {
            for (std::int32_t q = s.pivotRow; q < s.pivotRow + d; ++q) {
                if (part && !part(static_cast<double>(q - s.pivotRow) / d))
                    return std::nullopt;
                for (std::int32_t i = q + 1; i < n; ++i) {
                    const double l = f(i, q);
                    double* xi = x.rowData(i);
                    const double* xq = x.rowData(q);
                    for (std::int32_t j = 0; j <= q; ++j)
                        xi[j] = xi[j] - l * xq[j];
                }
            }
            continue;
        }
        if (!update.Run(s, ThreadsFor(options, lu::BlockUpdate::Work(s)), part))
            return std::nullopt;
    }

    for (std::int32_t p = n - 1; p >= 0; --p) {
        const std::int32_t c = lu.columnSwaps[At(p)];
        if (c != p)
            std::swap_ranges(x.rowData(p), x.rowData(p) + n, x.rowData(c));
    }
    const std::vector<std::int32_t> from = ColumnSources(lu);
    bool moved = false;
    for (std::int32_t j = 0; j < n; ++j)
        moved = moved || from[At(j)] != j;
    if (!moved && !scale)
        return x;
    const auto rows = [&](std::int32_t i0, std::int32_t i1) {
        std::vector<double> row(static_cast<std::size_t>(n));
        for (std::int32_t i = i0; i < i1; ++i) {
            double* xi = x.rowData(i);
            if (moved) {
                std::copy_n(xi, n, row.data());
                for (std::int32_t j = 0; j < n; ++j)
                    xi[j] = row[At(from[At(j)])];
            }
            if (scale)
                for (std::int32_t j = 0; j < n; ++j)
                    xi[j] = *scale * xi[j];
        }
    };
    if (!PassOverRows(n, options, Part(keepGoing, work.back() / total, 1.0), rows))
        return std::nullopt;
    return x;
}

// The adjoint of rank n - 1: s Q z w^T P, z = det(U11) [-U11^-1 u; 1] and w^T the last row of
// L^-1, in the order of reference::LuAdjoint.
std::optional<DoubleMatrix> RankOneAdjoint(const Lu& lu, const KeepGoing& keepGoing,
                                           const LuOptions& options) {
    const DoubleMatrix& f = lu.lu;
    const std::int32_t n = f.rows();
    const std::int32_t last = n - 1;
    const double total = 2.0 * n * n;
    std::int64_t sinceReport = 0;
    double done = 0.0;
    // Reports now and then from the O(n^2) solves; false when keepGoing said stop.
    const auto going = [&](std::int32_t steps) {
        sinceReport += steps;
        done += steps;
        if (sinceReport < kReportSteps || !keepGoing)
            return true;
        sinceReport = 0;
        return keepGoing(done / total);
    };
    if (keepGoing && !keepGoing(0.0))
        return std::nullopt;

    const double d1 = PivotProduct(f, last);
    std::vector<double> y(static_cast<std::size_t>(last));
    for (std::int32_t i = last - 1; i >= 0; --i) {
        const double* row = f.rowData(i);
        double v = row[last];
        for (std::int32_t q = last - 1; q > i; --q)
            v = v - row[q] * y[At(q)];
        y[At(i)] = v / row[i];
        if (!going(last - i))
            return std::nullopt;
    }
    std::vector<double> z(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < last; ++i)
        z[At(i)] = -(d1 * y[At(i)]);
    z[At(last)] = d1;
    std::vector<double> w(static_cast<std::size_t>(n), 0.0);
    w[At(last)] = 1.0;
    for (std::int32_t k = last; k > 0; --k) {
        const double* row = f.rowData(k);
        const double wk = w[At(k)];
        for (std::int32_t j = 0; j < k; ++j)
            w[At(j)] = w[At(j)] - row[j] * wk;
        if (!going(k))
            return std::nullopt;
    }
    for (std::int32_t p = last; p >= 0; --p) {
        std::swap(z[At(p)], z[At(lu.columnSwaps[At(p)])]);
        std::swap(w[At(p)], w[At(lu.rowSwaps[At(p)])]);
    }
    const bool odd = OddExchanges(lu);
    DoubleMatrix adjoint = DoubleMatrix::ForOverwrite(n, n);
    const auto rows = [&](std::int32_t i0, std::int32_t i1) {
        for (std::int32_t i = i0; i < i1; ++i) {
            double* out = adjoint.rowData(i);
            const double zi = z[At(i)];
            for (std::int32_t j = 0; j < n; ++j) {
                const double v = zi * w[At(j)];
                out[j] = odd ? -v : v;
            }
        }
    };
    if (!PassOverRows(n, options, Part(keepGoing, done / total, 1.0), rows))
        return std::nullopt;
    return adjoint;
}

} // namespace

std::optional<Lu> LuFactor(DoubleMatrix a, const KeepGoing& keepGoing, const LuOptions& options) {
    const std::int32_t n = a.rows();
    assert(n >= 1 && a.cols() == n);
    Lu out;
    out.lu = std::move(a);
    out.rowSwaps.resize(static_cast<std::size_t>(n));
    std::iota(out.rowSwaps.begin(), out.rowSwaps.end(), 0);
    out.columnSwaps = out.rowSwaps;
    out.rank = n;
    if (keepGoing && !keepGoing(0.0))
        return std::nullopt;

    DoubleMatrix& w = out.lu;
    const std::int32_t panel = std::min(PanelWidth(options), n);
    const std::int32_t outer = std::min(OuterWidth(options), n);
    const lu::Kernels& kernels = KernelsFor(options);
    const std::ptrdiff_t lanes = CeilDiv(n, 4) * 4 + lu::kPanelSpill;
    Doubles columns = AllocateDoubles(static_cast<std::size_t>(lanes) * panel);
    lu::BlockUpdate update(n, outer, kernels);
    std::vector<double> g(static_cast<std::size_t>(outer) * outer);
    // The panels of the current block: first step and steps taken.
    std::vector<std::pair<std::int32_t, std::int32_t>> panels;

    // The share done goes with the multiply-subtracts done, of about n^3 / 3.
    const double total = static_cast<double>(n) * n * n / 3.0 + 1.0;
    double done = 0.0;
    const auto run = [&](const lu::BlockSteps& s) {
        const double work = lu::BlockUpdate::Work(s);
        const KeepGoing part =
            Part(keepGoing, std::min(done / total, 0.999), std::min((done + work) / total, 0.999));
        done += work;
        return update.Run(s, ThreadsFor(options, work), part);
    };
    const auto loadPanelSteps = [&](std::int32_t k0, std::int32_t depth) {
        for (std::int32_t k = 0; k < depth; ++k)
            for (std::int32_t q = 0; q < k; ++q)
                g[At(k * depth + q)] = w(k0 + k, k0 + q);
    };

    // Blocks of `outer` columns: within a block, panel after panel is factored over all the rows
    // and brought up to date over the block's columns; the columns beyond the block then take
    // all the block's steps at once, fewer passes over the largest part of the matrix.
    bool finished = false;
    std::int32_t k0 = 0;
    while (!finished) {
        const std::int32_t b0 = k0;
        const std::int32_t end = std::min(b0 + outer, n);
        panels.clear();
        while (k0 < end) {
            // Columns up to `end` take every step before k0, the others too at the block's
            // start: a zero column looks for the next one among those alone.
            if (ColumnZeroFrom(w, k0, k0)) {
                const std::int32_t limit = k0 == b0 ? n : end;
                std::int32_t c = k0 + 1;
                while (c < limit && ColumnZeroFrom(w, c, k0))
                    ++c;
                if (c == limit) {
                    finished = limit == n;
                    if (finished)
                        out.rank = k0;
                    break;
                }
                ExchangeColumns(w, k0, c);
                out.columnSwaps[At(k0)] = c;
            }
            const std::int32_t rows = n - k0;
            const std::int32_t width = std::min(panel, end - k0);
            double* p = columns.get();
            PackPanel(w, k0, rows, width, p, lanes);
            for (std::int32_t c = 0; c < width; ++c)
                std::fill(p + c * lanes + rows, p + (c + 1) * lanes, 0.0);
            const std::int32_t depth =
                FactorPanel(p, lanes, rows, width, kernels, k0, out.rowSwaps.data() + k0);
            done += static_cast<double>(rows) * width * width / 2;
            // Columns from depth on stay as they were: a panel that ended early leaves them to
            // the update, which gives them the same steps.
            UnpackPanel(p, lanes, rows, depth, w, k0);
            loadPanelSteps(k0, depth);
            lu::BlockSteps s;
            s.m = &w;
            s.depth = depth;
            s.pivotRow = k0;
            s.g = g.data();
            s.r0 = k0 + depth;
            s.r1 = n;
            s.c0 = k0 + depth;
            s.c1 = end;
            s.f = &w;
            s.fColumn = k0;
            s.swaps = out.rowSwaps.data() + k0;
            s.swapFirst = k0;
            s.swapCount = depth;
            s.leftBegin = b0;
            s.leftEnd = k0;
            if (!run(s))
                return std::nullopt;
            panels.emplace_back(k0, depth);
            k0 += depth;
        }
        finished = finished || k0 == n;
        const std::int32_t steps = k0 - b0;
        // A block without steps is one whose first column found no other: the last block.
        assert(steps > 0 || finished);
        if (steps == 0)
            continue;
        // The block's row exchanges over the columns left of it and beyond it; beyond it, the
        // pivot rows take the steps of the rows above them, then every row below the block
        // takes all the block's steps.
        const std::int32_t beyond = end;
        lu::BlockSteps whole;
        whole.m = &w;
        whole.depth = steps;
        whole.pivotRow = b0;
        whole.r0 = k0;
        whole.r1 = n;
        whole.c0 = beyond;
        whole.c1 = n;
        whole.f = &w;
        whole.fColumn = b0;
        // On several threads the pivot rows take the block's steps within the pieces of work
        // of that last update, each piece over its own columns: one start of the threads, not
        // one per panel. On one thread the tiles are faster at the steps of earlier panels,
        // each panel's own steps then solved panel by panel.
        if (beyond < n && ThreadsFor(options, lu::BlockUpdate::Work(whole)) > 1) {
            loadPanelSteps(b0, steps);
            whole.g = g.data();
            whole.swaps = out.rowSwaps.data() + b0;
            whole.swapFirst = b0;
            whole.swapCount = steps;
            whole.leftBegin = 0;
            whole.leftEnd = b0;
            if (!run(whole))
                return std::nullopt;
            continue;
        }
        for (std::size_t j = 0; j < panels.size(); ++j) {
            const auto [first, depth] = panels[j];
            loadPanelSteps(first, depth);
            lu::BlockSteps s;
            s.m = &w;
            s.depth = depth;
            s.pivotRow = first;
            s.g = g.data();
            s.r0 = first + depth;
            s.r1 = k0;
            s.c0 = beyond;
            s.c1 = n;
            s.f = &w;
            s.fColumn = first;
            if (j == 0) {
                s.swaps = out.rowSwaps.data() + b0;
                s.swapFirst = b0;
                s.swapCount = steps;
                s.leftBegin = 0;
                s.leftEnd = b0;
            }
            if (!run(s))
                return std::nullopt;
        }
        if (beyond < n && !run(whole))
            return std::nullopt;
    }
    if (keepGoing && !keepGoing(1.0))
        return std::nullopt;
    return out;
}

double LuDeterminant(const Lu& lu) {
    const std::int32_t n = lu.lu.rows();
    if (lu.rank < n)
        return 0.0;
    const double d = PivotProduct(lu.lu, n);
    return OddExchanges(lu) ? -d : d;
}

std::optional<DoubleMatrix> LuInverse(const Lu& lu, const KeepGoing& keepGoing,
                                      const LuOptions& options) {
    return Solve(lu, keepGoing, options, nullptr);
}

std::optional<DoubleMatrix> LuAdjoint(const Lu& lu, const KeepGoing& keepGoing,
                                      const LuOptions& options) {
    const std::int32_t n = lu.lu.rows();
    if (n == 1 || lu.rank < n - 1) {
        if (keepGoing && !keepGoing(0.0))
            return std::nullopt;
        return DoubleMatrix(n, n, n == 1 ? 1.0 : 0.0);
    }
    if (lu.rank == n - 1)
        return RankOneAdjoint(lu, keepGoing, options);
    const double d = LuDeterminant(lu);
    return Solve(lu, keepGoing, options, &d);
}

std::uint64_t LuWorkingBytes(std::int32_t n) {
    const auto size = static_cast<std::uint64_t>(n);
    const std::uint64_t lanes = (size + 3) / 4 * 4 + lu::kPanelSpill;
    // The panel's columns, the packed strips, the steps' triangle and divisors, the swaps.
    const std::uint64_t factor =
        lanes * lu::kMostPanel * sizeof(double) + lu::BlockUpdate::Bytes(n, lu::kMostPanel) +
        (std::uint64_t{lu::kMostPanel} * lu::kMostPanel + lu::kMostPanel) * sizeof(double) +
        4 * size * sizeof(std::int32_t);
    // A row per thread for the column exchanges, or the rank one adjoint's three vectors; the
    // pieces of work's flags and the blocks' descriptions.
    const std::uint64_t pass = (UsableCores() + 3) * size * sizeof(double);
    const std::uint64_t bookkeeping = 64 * 1024 + size * 256;
    return factor + pass + bookkeeping;
}

} // namespace kernel
