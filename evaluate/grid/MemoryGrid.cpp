/*
 * Holds a grid as an ordered map from row number to CellRow, in which an absent row reads as
 * empty, with formats stored apart from the texts. Methods that edit rows take the row's text
 * count out of textCells_, change the row, add the new count and erase the row if it is empty, so
 * the total and the map stay in step. WriteNumbers does the same around work shared by threads:
 * rows are created first, filled in parallel and settled afterwards. Changes of size also pull the
 * current cell back inside the grid.
 */
#include "evaluate/grid/MemoryGrid.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

namespace {

std::int32_t ClampToInt32(std::int64_t value) {
    // Limits the value before narrowing it: 32767 rows of 100000 twips make 3276700000, which is
    // given as 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A node of a std::map: its links and colour, then its value.
template <typename Map>
constexpr std::size_t kNodeBytes = 4 * sizeof(void*) + sizeof(typename Map::value_type);

template <typename T> std::size_t FormatBytes(const SparseValues<T>& values) {
    return values.exceptions().size() * kNodeBytes<std::map<std::int32_t, T>>;
}

template <typename T> std::size_t FormatHeldBytes(const SparseValues<T>& values) {
    // Each exception is a node allocated on its own, so rounding applies per node: on a 64-bit
    // system an int32 value makes a 40-byte node that takes 48.
    return values.exceptions().size() * HeapBlockBytes(kNodeBytes<std::map<std::int32_t, T>>);
}

// Below this many cells a write takes well under a millisecond on one thread.
constexpr std::size_t kSharedFrom = std::size_t{1} << 16;
// Writing texts is bound by memory well before this many threads.
constexpr unsigned kMostThreads = 8;

} // namespace

// Negative counts become 0. No row is stored for an empty grid, whatever its size.
MemoryGrid::MemoryGrid(std::int32_t rows, std::int32_t cols, Look look)
    : rows_(std::max(rows, 0)), cols_(std::max(cols, 0)), alignments_(look.alignment),
      widths_(look.colWidth), heights_(look.rowHeight) {}

void MemoryGrid::SetRows(std::int32_t rows) {
    rows = std::max(rows, 0);
    if (rows < rows_) {
        // Each removed row's count must be taken off before erase destroys the row. Growing needs
        // no work here, because new rows are simply absent.
        for (auto it = cells_.lower_bound(rows); it != cells_.end(); it = cells_.erase(it))
            textCells_ -= it->second.TextCount();
        heights_.truncate(rows);
    }
    rows_ = rows;
    // A grid left without rows keeps 0 as its current row, not -1.
    currentRow_ = std::min(currentRow_, std::max(rows_ - 1, 0));
}

void MemoryGrid::SetCols(std::int32_t cols) {
    cols = std::max(cols, 0);
    if (cols < cols_) {
        for (auto it = cells_.begin(); it != cells_.end();) {
            CellRow& row = it->second;
            // Rows that end within the new width are left alone, which spares them a rebuild. For
            // the others, the null texts and the largest possible end empty everything from cols
            // on.
            if (row.EndCol() > cols) {
                textCells_ -= row.TextCount();
                row.Replace(cols, std::numeric_limits<std::int32_t>::max(), nullptr);
                textCells_ += row.TextCount();
            }
            it = row.Empty() ? cells_.erase(it) : std::next(it);
        }
        alignments_.truncate(cols);
        widths_.truncate(cols);
    }
    cols_ = cols;
    currentCol_ = std::min(currentCol_, std::max(cols_ - 1, 0));
}

// Needs no range test, since a place outside the grid has no stored text. The view points into the
// row's storage and must not be kept across a change to it.
std::string_view MemoryGrid::TextView(std::int32_t row, std::int32_t col) const {
    const auto it = cells_.find(row);
    return it == cells_.end() ? std::string_view() : it->second.Text(col);
}

std::string MemoryGrid::TextMatrix(std::int32_t row, std::int32_t col) const {
    return std::string(TextView(row, col));
}

void MemoryGrid::SetTextMatrix(std::int32_t row, std::int32_t col, const std::string& text) {
    if (!InRange(row, col))
        return;
    auto it = cells_.find(row);
    if (it == cells_.end()) {
        // Emptying a cell of an absent row must not create that row.
        if (text.empty())
            return;
        it = cells_.try_emplace(row).first;
    }
    CellRow& cells = it->second;
    // Taking the whole row's count off and adding it again covers a text added, replaced or
    // removed without telling them apart.
    textCells_ -= cells.TextCount();
    cells.Set(col, text);
    textCells_ += cells.TextCount();
    if (cells.Empty())
        cells_.erase(it);
}

bool MemoryGrid::VisitRowTexts(std::int32_t row, std::int32_t first, std::int32_t count,
                               CellTextVisitor visit) const {
    if (row < 0 || row >= rows_)
        return true;
    const std::int32_t from = std::max(first, 0);
    // The sum is made in 64 bits, so a very large count cannot overflow. A first of -2 with count
    // 5 visits columns 0 to 2.
    const auto to =
        static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{first} + count, cols_));
    const auto it = cells_.find(row);
    if (it != cells_.end())
        return it->second.Visit(from, to, visit);
    // An absent row still gives one call per column, so a visitor sees the same sequence as for a
    // stored row of empty cells.
    for (std::int32_t c = from; c < to; ++c)
        if (!visit(c, {}))
            return false;
    return true;
}

MemoryGrid MemoryGrid::NewContents(std::int32_t rows, std::int32_t cols) const {
    return MemoryGrid(rows, cols, DefaultLook());
}

void MemoryGrid::SwapContents(MemoryGrid& contents) {
    std::swap(rows_, contents.rows_);
    std::swap(cols_, contents.cols_);
    // Only the map's links change hands; no row or text is copied.
    cells_.swap(contents.cells_);
    std::swap(textCells_, contents.textCells_);
    std::swap(alignments_, contents.alignments_);
    std::swap(widths_, contents.widths_);
    std::swap(heights_, contents.heights_);
    // Each side keeps its place and its current cell, as far as its new size allows.
    SetCurrentCell(currentRow_, currentCol_);
    contents.SetCurrentCell(contents.currentRow_, contents.currentCol_);
}

void MemoryGrid::SetColAlignment(std::int32_t col, std::int16_t alignment) {
    if (col >= 0 && col < cols_)
        alignments_.set(col, alignment);
}

void MemoryGrid::SetColWidth(std::int32_t col, std::int32_t twips) {
    // Columns outside the grid are ignored, and a negative width is stored as 0.
    if (col >= 0 && col < cols_)
        widths_.set(col, std::max(twips, 0));
}

void MemoryGrid::SetRowHeight(std::int32_t row, std::int32_t twips) {
    if (row >= 0 && row < rows_)
        heights_.set(row, std::max(twips, 0));
}

std::int32_t MemoryGrid::RowPos(std::int32_t row) const {
    // The limit is rows_, not rows_ - 1, so that asking for the row after the last gives the
    // grid's bottom edge.
    return ClampToInt32(heights_.sumBelow(std::clamp(row, 0, rows_)));
}

std::int32_t MemoryGrid::ColPos(std::int32_t col) const {
    return ClampToInt32(widths_.sumBelow(std::clamp(col, 0, cols_)));
}

void MemoryGrid::SetCurrentCell(std::int32_t row, std::int32_t col) {
    // The inner max keeps the upper bound from falling below 0 in an empty grid, as std::clamp
    // requires ordered bounds.
    currentRow_ = std::clamp(row, 0, std::max(rows_ - 1, 0));
    currentCol_ = std::clamp(col, 0, std::max(cols_ - 1, 0));
}

void MemoryGrid::SetPlace(float left, float top) {
    left_ = left;
    top_ = top;
}

void MemoryGrid::Fill(std::int32_t rows, std::int32_t cols, const std::vector<std::string>& texts) {
    SetRows(rows);
    SetCols(cols);
    // Uses the counts as stored, after negative ones have become 0.
    const std::size_t cells = static_cast<std::size_t>(Rows()) * static_cast<std::size_t>(Cols());
    if (texts.size() >= cells) {
        WriteBlock(0, 0, Rows(), Cols(), texts);
        return;
    }
    // WriteBlock reads a text for each cell without checking the vector's length, so a short list
    // is filled up in a copy. For 2 x 3 cells and 4 texts, the cells (1,1) and (1,2) become empty.
    std::vector<std::string> all(texts);
    all.resize(cells);
    WriteBlock(0, 0, Rows(), Cols(), all);
}

// texts is row-major and must hold rows * cols entries, including those for cells outside the
// grid, which are passed over.
void MemoryGrid::WriteBlock(std::int32_t top, std::int32_t left, std::int32_t rows,
                            std::int32_t cols, const std::vector<std::string>& texts) {
    const std::int32_t firstCol = std::max(left, 0);
    const std::int32_t endCol =
        static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{left} + cols, cols_));
    if (firstCol >= endCol)
        return;
    for (std::int32_t i = 0; i < rows; ++i) {
        const std::int64_t r = std::int64_t{top} + i;
        if (r < 0 || r >= rows_)
            continue;
        // The step between rows is the full cols, not the clipped width. With left -1 and cols 3,
        // row i starts at texts[3 * i + 1] and fills columns 0 and 1.
        const std::string* rowTexts = texts.data() +
                                      static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) +
                                      static_cast<std::size_t>(firstCol - left);
        auto it = cells_.find(static_cast<std::int32_t>(r));
        if (it == cells_.end()) {
            // A stretch of empty texts would create a row only to erase it again.
            if (std::all_of(rowTexts, rowTexts + (endCol - firstCol),
                            [](const std::string& text) { return text.empty(); }))
                continue;
            it = cells_.try_emplace(static_cast<std::int32_t>(r)).first;
        }
        CellRow& row = it->second;
        textCells_ -= row.TextCount();
        row.Replace(firstCol, endCol, rowTexts);
        textCells_ += row.TextCount();
        if (row.Empty())
            cells_.erase(it);
    }
}

void MemoryGrid::ClearBlock(std::int32_t top, std::int32_t left, std::int32_t rows,
                            std::int32_t cols) {
    const std::int64_t bottom = static_cast<std::int64_t>(top) + rows;
    const std::int32_t from = std::max(left, 0);
    const std::int32_t to = ClampToInt32(static_cast<std::int64_t>(left) + cols);
    // Visits stored rows only, so the cost does not grow with the height of the block.
    for (auto it = cells_.lower_bound(top); it != cells_.end() && it->first < bottom;) {
        CellRow& row = it->second;
        textCells_ -= row.TextCount();
        row.Replace(from, to, nullptr);
        textCells_ += row.TextCount();
        it = row.Empty() ? cells_.erase(it) : std::next(it);
    }
}

std::vector<std::string> MemoryGrid::Texts() const {
    std::vector<std::string> texts(static_cast<std::size_t>(rows_) * cols_);
    for (const auto& [row, cells] : TextRows())
        for (const auto& [col, text] : cells)
            texts[static_cast<std::size_t>(row) * cols_ + col] = text;
    return texts;
}

bool MemoryGrid::WriteNumbers(const double* values, std::int32_t rows, std::int32_t cols,
                              const NumberFormat& format, const kernel::KeepGoing& keepGoing) {
    rows = std::clamp(rows, 0, rows_);
    const std::int32_t written = std::clamp(cols, 0, cols_);
    // The rows are made here, so that the threads only write into rows of their own.
    std::vector<CellRow*> targets(static_cast<std::size_t>(rows));
    // Keys are inserted in ascending order, so the hint spares a search for each row. Map nodes do
    // not move on insertion, which keeps the pointers in targets valid.
    auto hint = cells_.lower_bound(0);
    for (std::int32_t r = 0; r < rows; ++r) {
        const auto it = cells_.try_emplace(hint, r);
        targets[static_cast<std::size_t>(r)] = &it->second;
        // Old counts come off before the threads change the rows; settle adds whatever the rows
        // hold afterwards.
        textCells_ -= it->second.TextCount();
        hint = std::next(it);
    }
    // Must run however the work ends: finished, stopped or thrown out of. It restores the total
    // and erases rows left empty, such as new ones that no worker reached.
    const auto settle = [&] {
        for (std::int32_t r = 0; r < rows; ++r) {
            textCells_ += targets[static_cast<std::size_t>(r)]->TextCount();
            if (targets[static_cast<std::size_t>(r)]->Empty())
                cells_.erase(r);
        }
    };
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(written);
    // 256 x 256 cells are 65536 and may use several threads; 256 x 255 stay on one.
    const unsigned threads =
        cells < kSharedFrom ? 1u : std::min(kernel::UsableCores(), kMostThreads);
    const auto makeWorker = [&]() -> kernel::ItemWork {
        return [&](std::size_t r) {
            // values is stepped by the caller's cols even when fewer are written: with 10 columns
            // of values and a grid of 8, row 1 starts at values[10]. AssignNumbers replaces the
            // whole row, so texts to the right of the written columns go too.
            targets[r]->AssignNumbers(values + r * static_cast<std::size_t>(std::max(cols, 0)),
                                      written, format);
        };
    };
    bool done = false;
    try {
        done = kernel::ShareWork(static_cast<std::size_t>(rows), makeWorker, keepGoing, threads);
    } catch (...) {
        settle();
        throw;
    }
    settle();
    return done;
}

std::size_t MemoryGrid::StoreBytes() const {
    std::size_t bytes = cells_.size() * kNodeBytes<decltype(cells_)>;
    // The node size already includes the CellRow object, which Bytes leaves out.
    for (const auto& [row, cells] : cells_)
        bytes += cells.Bytes();
    return bytes + FormatBytes(alignments_) + FormatBytes(widths_) + FormatBytes(heights_);
}

std::size_t MemoryGrid::HeldBytes() const {
    std::size_t bytes = cells_.size() * HeapBlockBytes(kNodeBytes<decltype(cells_)>);
    for (const auto& [row, cells] : cells_)
        bytes += cells.HeldBytes();
    return bytes + FormatHeldBytes(alignments_) + FormatHeldBytes(widths_) +
           FormatHeldBytes(heights_);
}

std::size_t MemoryGrid::BytesForCells(std::size_t cells, const NumberFormat& format) {
    // With no cells, most would be 0 and lines would divide by it.
    if (cells == 0)
        return 0;
    constexpr std::size_t kMost = 32767;
    // A row: its node and its height; a column: its alignment and width.
    constexpr std::size_t rowBytes = kNodeBytes<std::map<std::int32_t, CellRow>> +
                                     kNodeBytes<std::map<std::int32_t, std::int32_t>>;
    constexpr std::size_t colBytes = kNodeBytes<std::map<std::int32_t, std::int16_t>> +
                                     kNodeBytes<std::map<std::int32_t, std::int32_t>>;
    // Rows and columns cost most at the extremes of the shapes the cells can take.
    const auto lines = [&](std::size_t rows) {
        // The cells in this many rows need the quotient, rounded up, as columns. The sum is convex
        // in rows, so its maximum lies at one of the two ends.
        return rows * rowBytes + (cells + rows - 1) / rows * colBytes;
    };
    // 100000 cells need at least 4 rows, as 3 hold only 98301. The estimate is then the dearer of
    // 4 rows by 25000 columns and 32767 rows by 4.
    const std::size_t fewest = std::max<std::size_t>(1, (cells + kMost - 1) / kMost);
    const std::size_t most = std::min(cells, kMost);
    return cells * CellRow::BytesForNumber(format) + std::max(lines(fewest), lines(most));
}
