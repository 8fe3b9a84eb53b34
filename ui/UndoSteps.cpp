#include "ui/UndoSteps.h"

#include "evaluate/Memory.h"

#include <QLineEdit>
#include <algorithm>
#include <limits>
#include <memory>
#include <string_view>

namespace {

// The sizes count what the allocator keeps for each block, its header and rounding included,
// so that the history's budget is the memory its steps hold.

// What a string holds beyond itself: nothing while its text fits inside it.
std::size_t HeapBytes(const std::string& text) {
    return text.capacity() > std::string().capacity() ? HeapBlockBytes(text.capacity() + 1) : 0;
}

template <typename T> std::size_t VectorBytes(const std::vector<T>& values) {
    return HeapBlockBytes(values.capacity() * sizeof(T));
}

// A QString's block: its header, the characters and a terminator.
std::size_t TextBytes(const QString& text) {
    if (text.capacity() <= 0)
        return 0;
    return HeapBlockBytes(sizeof(QArrayData) +
                          (static_cast<std::size_t>(text.capacity()) + 1) * sizeof(QChar));
}

// Placed texts keep two blocks: counted as the rounding of one block as large as both, and a
// header and granule for the other.
std::size_t HeldBytes(const PlacedTexts& cells) {
    const std::size_t bytes = cells.Bytes();
    return bytes == 0 ? 0 : HeapBlockBytes(bytes) + HeapBlockBytes(1);
}

// Visits the cells with text in the range, row by row, each row from the left, as (row,
// column, text). Only rows with text are met, and in them only the cells with text.
template <typename Visit>
void ForCellsIn(const MemoryGrid& store, const CellRange& range, Visit visit) {
    if (range.rows <= 0 || range.cols <= 0)
        return;
    const std::int64_t bottom = std::int64_t{range.top} + range.rows;
    const std::int64_t right = std::int64_t{range.left} + range.cols;
    for (const auto& [row, texts] : store.TextRows()) {
        if (row < range.top)
            continue;
        if (row >= bottom)
            break;
        for (const auto& [col, text] : texts) {
            if (col >= right)
                break;
            if (col >= range.left)
                visit(row, col, text);
        }
    }
}

PlacedTexts CellsIn(const MemoryGrid& store, const CellRange& range) {
    PlacedTexts cells;
    ForCellsIn(store, range, [&cells](std::int32_t row, std::int32_t col, std::string_view text) {
        cells.Add(row, col, text);
    });
    // Held for long: no room to grow.
    cells.ShrinkToFit();
    return cells;
}

// What CellsIn would hold.
std::size_t CellsBytesIn(const MemoryGrid& store, const CellRange& range) {
    std::size_t bytes = 0;
    ForCellsIn(store, range, [&bytes](std::int32_t, std::int32_t, std::string_view text) {
        bytes += PlacedTexts::BytesFor(text);
    });
    return bytes;
}

} // namespace

SizeBoxTexts::SizeBoxTexts(QLineEdit* rows, QLineEdit* columns)
    : SizeBoxTexts(rows, columns, rows->text(), columns->text()) {}

SizeBoxTexts::SizeBoxTexts(QLineEdit* rows, QLineEdit* columns, QString rowsText,
                           QString columnsText)
    : rows_(rows), columns_(columns), rowsText_(std::move(rowsText)),
      columnsText_(std::move(columnsText)) {}

void SizeBoxTexts::Exchange() {
    QString rows = rows_->text();
    QString columns = columns_->text();
    rows_->setText(rowsText_);
    columns_->setText(columnsText_);
    rowsText_ = std::move(rows);
    columnsText_ = std::move(columns);
}

std::size_t SizeBoxTexts::Bytes() const {
    return TextBytes(rowsText_) + TextBytes(columnsText_);
}

CellStep::CellStep(CellGrid& grid, std::int32_t row, std::int32_t col)
    : grid_(grid), row_(row), col_(col), text_(grid.TextMatrix(row, col)) {}

void CellStep::Exchange() {
    std::string now = grid_.TextMatrix(row_, col_);
    grid_.SetTextMatrix(row_, col_, text_);
    text_ = std::move(now);
}

std::size_t CellStep::Bytes() const {
    return HeapBlockBytes(sizeof(*this)) + HeapBytes(text_);
}

void ContentsStep::Replace(CellGrid& grid, MemoryGrid& contents) {
    const bool kept = std::any_of(grids_.begin(), grids_.end(),
                                  [&grid](const Kept& k) { return k.grid == &grid; });
    if (kept) {
        grid.SwapContents(contents);
        return;
    }
    // The room for the former store is made first; then nothing but swaps, so that no cell
    // is copied and nothing can fail once the grid has changed.
    grids_.reserve(grids_.size() + 1);
    auto former = std::make_unique<MemoryGrid>(grid.NewContents(0, 0));
    grid.SwapContents(contents);
    former->SwapContents(contents);
    grids_.push_back({&grid, std::move(former)});
}

void ContentsStep::KeepBoxes(QLineEdit* rows, QLineEdit* columns) {
    if (!boxes_)
        boxes_.emplace(rows, columns);
}

void ContentsStep::Exchange() {
    for (Kept& kept : grids_)
        kept.grid->SwapContents(*kept.contents);
    if (boxes_)
        boxes_->Exchange();
}

std::size_t ContentsStep::Bytes() const {
    std::size_t bytes = HeapBlockBytes(sizeof(*this)) + VectorBytes(grids_);
    for (const Kept& kept : grids_)
        bytes += HeapBlockBytes(sizeof(MemoryGrid)) + kept.contents->HeldBytes();
    return bytes + (boxes_ ? boxes_->Bytes() : 0);
}

RegionStep::RegionStep(GridView& grid, const CellRange& block, std::int32_t rows, std::int32_t cols,
                       bool withFormats, std::optional<SizeBoxTexts> boxes, std::size_t mostBytes)
    : grid_(grid), block_(block), commonRows_(std::min(grid.Rows(), rows)),
      commonCols_(std::min(grid.Cols(), cols)), withFormats_(withFormats),
      boxes_(std::move(boxes)) {
    // The texts are counted before any is copied: a step that could not be kept is not made.
    const std::size_t bytes = CaptureBytes();
    if (bytes > mostBytes) {
        tooLarge_ = true;
        return;
    }
    held_ = Capture(bytes);
}

std::size_t RegionStep::CaptureBytes() const {
    const MemoryGrid& store = grid_.gridModel()->store();
    std::size_t bytes = 0;
    for (const CellRange& part : Parts(store.Rows(), store.Cols()))
        bytes += CellsBytesIn(store, part);
    return bytes;
}

bool RegionStep::HoldsText() const {
    return tooLarge_ || !held_.inBlock.empty() || !held_.below.empty() || !held_.beside.empty();
}

std::array<CellRange, 3> RegionStep::Parts(std::int32_t rows, std::int32_t cols) const {
    return {BlockWithinBoth(), CellRange{commonRows_, 0, rows - commonRows_, cols},
            CellRange{0, commonCols_, commonRows_, cols - commonCols_}};
}

CellRange RegionStep::BlockWithinBoth() const {
    const auto end = [](std::int32_t from, std::int32_t count, std::int32_t limit) {
        return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{from} + count, limit));
    };
    return {block_.top, block_.left,
            std::max(end(block_.top, block_.rows, commonRows_) - block_.top, 0),
            std::max(end(block_.left, block_.cols, commonCols_) - block_.left, 0)};
}

RegionStep::State RegionStep::Capture(std::size_t bytes) const {
    // Asked for as one claim, so that a copy the memory cannot take fails before any change.
    memory::BeforeAllocating(bytes, memory::Use::Cells);
    const MemoryGrid& store = grid_.gridModel()->store();
    State state;
    state.rows = store.Rows();
    state.cols = store.Cols();
    const auto parts = Parts(state.rows, state.cols);
    state.inBlock = CellsIn(store, parts[0]);
    state.below = CellsIn(store, parts[1]);
    state.beside = CellsIn(store, parts[2]);
    if (withFormats_)
        state.formats = CaptureFormats(store);
    return state;
}

RegionStep::Formats RegionStep::CaptureFormats(const MemoryGrid& store) {
    Formats formats;
    for (const auto& width : store.ColWidths().exceptions())
        formats.widths.push_back(width);
    for (const auto& height : store.RowHeights().exceptions())
        formats.heights.push_back(height);
    for (const auto& alignment : store.ColAlignments().exceptions())
        formats.alignments.push_back(alignment);
    return formats;
}

void RegionStep::PutFormats(const Formats& now, const Formats& held) {
    const MemoryGrid::Look look = grid_.gridModel()->store().DefaultLook();
    for (const auto& [col, width] : now.widths)
        grid_.SetColWidth(col, look.colWidth);
    for (const auto& [row, height] : now.heights)
        grid_.SetRowHeight(row, look.rowHeight);
    for (const auto& [col, alignment] : now.alignments)
        grid_.SetColAlignment(col, look.alignment);
    for (const auto& [col, width] : held.widths)
        grid_.SetColWidth(col, width);
    for (const auto& [row, height] : held.heights)
        grid_.SetRowHeight(row, height);
    for (const auto& [col, alignment] : held.alignments)
        grid_.SetColAlignment(col, alignment);
}

void RegionStep::Exchange() {
    // A step too large to keep never joins the history.
    if (tooLarge_)
        return;
    State now = Capture(CaptureBytes());
    // The size first: a shrink drops the cells now held, a growth makes the empty cells that
    // the rows below and the columns beside go back into.
    grid_.SetRows(held_.rows);
    grid_.SetCols(held_.cols);
    const CellRange inside = BlockWithinBoth();
    if (inside.rows > 0 && inside.cols > 0)
        grid_.ClearBlock(inside);
    grid_.WriteCells(held_.inBlock);
    grid_.WriteCells(held_.below);
    grid_.WriteCells(held_.beside);
    if (held_.formats)
        PutFormats(*now.formats, *held_.formats);
    if (boxes_)
        boxes_->Exchange();
    held_ = std::move(now);
}

std::size_t RegionStep::Bytes() const {
    if (tooLarge_)
        return std::numeric_limits<std::size_t>::max();
    std::size_t bytes = HeapBlockBytes(sizeof(*this)) + HeldBytes(held_.inBlock) +
                        HeldBytes(held_.below) + HeldBytes(held_.beside);
    if (held_.formats)
        bytes += VectorBytes(held_.formats->widths) + VectorBytes(held_.formats->heights) +
                 VectorBytes(held_.formats->alignments);
    return bytes + (boxes_ ? boxes_->Bytes() : 0);
}
