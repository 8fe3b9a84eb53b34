/*
 * Moves numbers between a grid's cell texts and a DoubleMatrix, in both directions. Reading parses
 * the cells row by row and gives up at the first one that fails; writing builds a separate store
 * and swaps it into the grid at the end. ReadGridMatrix and FormatMatrix can both be stopped
 * through keepGoing, and a stop yields nullopt rather than a partial result.
 */
#include "evaluate/GridExchange.h"

#include "evaluate/Memory.h"
#include "evaluate/Messages.h"
#include "evaluate/work/Discard.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

void ShowErrorBox(MessageSink& messages, const std::string& message) {
    messages.ShowMessage(message, msg::kTitleError);
}

std::optional<DoubleMatrix> ReadGridMatrix(const CellGrid& grid, ReadForm form,
                                           MessageSink& messages, const NumberFormat& format,
                                           const kernel::KeepGoing& keepGoing) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kReportEvery = std::chrono::milliseconds(50);
    const std::int32_t rows = grid.Rows();
    const std::int32_t cols = grid.Cols();
    if (rows < 1 || cols < 1 || rows > kMaxGridCount || cols > kMaxGridCount) {
        ShowErrorBox(messages, msg::kGridSize);
        return std::nullopt;
    }
    // The block grows as cells pass their test, so a stop at an early empty cell allocates
    // little even when the grid is large.
    DoubleMatrix::Values values;
    const std::size_t total = static_cast<std::size_t>(rows) * cols;
    // At most 65536 values are reserved up front: a 300 x 300 grid has 90000 cells, so its block
    // starts at 65536 and grows once they have passed.
    values.reserve(std::min<std::size_t>(total, std::size_t{1} << 16));
    const bool checking = form == ReadForm::Checking;
    // Returning false ends the row's visit and so the whole read. The column number goes unused
    // because values are appended in visiting order, which gives row-major order.
    const auto take = [&](std::int32_t, std::string_view text) {
        if (checking && text.empty())
            return false;
        double value = 0.0;
        if (!ParseNumericTextInto(text, format, value))
            return false;
        values.push_back(value);
        return true;
    };
    auto lastReport = Clock::now();
    for (std::int32_t i = 0; i < rows; ++i) {
        // The clock is read only when there is a callback, and once per row, so one long row
        // delays the report. Row 50 of 200 reports 0.25.
        if (keepGoing && Clock::now() - lastReport >= kReportEvery) {
            if (!keepGoing(static_cast<double>(i) / rows))
                return std::nullopt;
            lastReport = Clock::now();
        }
        if (!grid.VisitRowTexts(i, 0, cols, take)) {
            ShowErrorBox(messages, msg::kNumericMatrix);
            return std::nullopt;
        }
    }
    return DoubleMatrix(rows, cols, std::move(values));
}

void FormatColumns(CellGrid& grid, std::int32_t columns) {
    for (std::int32_t c = 0; c < columns; ++c) {
        grid.SetColAlignment(c, kCellAlignment);
        grid.SetColWidth(c, kCellWidth);
    }
}

void FormatRows(CellGrid& grid, std::int32_t rows) {
    for (std::int32_t r = 0; r < rows; ++r)
        grid.SetRowHeight(r, kCellHeight);
}

void FormatGrid(CellGrid& grid, std::int32_t columns, std::int32_t rows) {
    FormatColumns(grid, columns);
    FormatRows(grid, rows);
}

std::optional<MemoryGrid> FormatMatrix(MemoryGrid contents, const DoubleMatrix& matrix,
                                       const NumberFormat& format,
                                       const kernel::KeepGoing& keepGoing) {
    // Asked before any sizing, so a job already stopped costs no allocation.
    if (keepGoing && !keepGoing(0.0))
        return std::nullopt;
    memory::BeforeAllocating(MemoryGrid::BytesForCells(static_cast<std::size_t>(matrix.rows()) *
                                                           static_cast<std::size_t>(matrix.cols()),
                                                       format),
                             memory::Use::Cells);
    // The size must come before the formats: MemoryGrid ignores a width, height or alignment for a
    // column or row outside its current size.
    contents.SetRows(matrix.rows());
    contents.SetCols(matrix.cols());
    FormatGrid(contents, matrix.cols(), matrix.rows());
    if (!contents.WriteNumbers(matrix.data(), matrix.rows(), matrix.cols(), format, keepGoing)) {
        // A store stopped late in its writing is nearly whole: the caller does not wait for its
        // free.
        const std::size_t bytes = contents.StoreBytes();
        discard::Later(std::move(contents), bytes);
        return std::nullopt;
    }
    return contents;
}

// The grid keeps its old contents until the swap, so an exception while the new store is built
// leaves it unchanged.
void WriteGridMatrix(CellGrid& grid, const DoubleMatrix& matrix, const NumberFormat& format) {
    auto contents = FormatMatrix(grid.NewContents(matrix.rows(), matrix.cols()), matrix, format);
    grid.SwapContents(*contents);
}

// A single NaN or infinity makes this false; a matrix without elements gives true.
bool AllFinite(const DoubleMatrix& matrix) {
    const double* p = matrix.data();
    const std::size_t n = static_cast<std::size_t>(matrix.rows()) * matrix.cols();
    return std::all_of(p, p + n, [](double x) { return std::isfinite(x); });
}
