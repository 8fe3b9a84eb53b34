/*
 * Keeps one row's texts in fixed 24-byte cells, either as a contiguous run (dense_) or as a list
 * sorted by column (sparse_), and moves between the two as the row fills or empties. At most one
 * of the two vectors holds cells, and readers choose the form by testing dense_.empty(). Set edits
 * single cells, Replace rebuilds the row through Reform, and AssignNumbers starts a new run. Cells
 * are copied byte for byte between forms, so each long text has one owning cell, which must be
 * released before it is overwritten or dropped.
 */
#include "evaluate/grid/CellRow.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

using TextCell = CellRow::TextCell;
using SparseCell = CellRow::SparseCell;

// A dense run costs 24 bytes a place, a sparse list 28 a text. A row takes the dense form when
// that is no dearer, and a dense row grown a cell at a time keeps it while it costs at most twice
// the sparse form, so that writing and emptying cells in turn does not flip the form each time.
bool DenseIsCheaper(std::int64_t span, std::int64_t texts) {
    // 24 * span <= 28 * texts, divided by 4. A span of 7 columns needs 6 texts (42 <= 42); with 5
    // it stays sparse (42 > 35).
    return span * 6 <= texts * 7;
}
bool DenseStaysFair(std::int64_t span, std::int64_t texts) {
    // 24 * span <= 2 * 28 * texts, divided by 8. Three texts keep an existing run of up to 7
    // places (21 <= 21), while DenseIsCheaper would start one of at most 3.
    return span * 3 <= texts * 7;
}

auto FindColumn(const std::vector<SparseCell>& cells, std::int32_t col) {
    // Gives the first cell at or after col, so a caller must still compare its column; inserting
    // at that place keeps the list sorted, which the search depends on.
    return std::lower_bound(cells.begin(), cells.end(), col,
                            [](const SparseCell& cell, std::int32_t c) { return cell.col < c; });
}

auto FindColumn(std::vector<SparseCell>& cells, std::int32_t col) {
    return std::lower_bound(cells.begin(), cells.end(), col,
                            [](const SparseCell& cell, std::int32_t c) { return cell.col < c; });
}

template <typename T> void Release(std::vector<T>& v) {
    // The swap gives the heap block back, where clear() would keep the capacity that Bytes counts.
    std::vector<T>().swap(v);
}

} // namespace

std::string_view CellRow::View(const TextCell& cell) const {
    if (cell.size != kInSideTable)
        return {cell.text, cell.size};
    // The place is copied out with memcpy because text starts at offset 1 of the cell and is not
    // aligned for a 32-bit read.
    std::uint32_t place = 0;
    std::memcpy(&place, cell.text, sizeof place);
    return long_[place];
}

CellRow::TextCell CellRow::MakeCell(std::string_view text) {
    TextCell cell;
    // 23 bytes still lie in the cell and 24 go to the side table. An inline length can therefore
    // not be mistaken for kInSideTable, which is 255.
    if (text.size() <= kInlineText) {
        cell.size = static_cast<unsigned char>(text.size());
        std::memcpy(cell.text, text.data(), text.size());
        return cell;
    }
    std::uint32_t place = 0;
    if (freeLong_.empty()) {
        place = static_cast<std::uint32_t>(long_.size());
        long_.emplace_back(text);
    } else {
        place = freeLong_.back();
        // The place leaves the free list only after the assignment, so a failed allocation does
        // not lose it.
        long_[place].assign(text);
        freeLong_.pop_back();
    }
    cell.size = kInSideTable;
    std::memcpy(cell.text, &place, sizeof place);
    return cell;
}

// Frees only the side text and leaves the cell as it was; the caller must overwrite or drop the
// cell, or it would point to a place that another text may take.
void CellRow::Release(const TextCell& cell) {
    if (cell.size != kInSideTable)
        return;
    std::uint32_t place = 0;
    std::memcpy(&place, cell.text, sizeof place);
    std::string().swap(long_[place]);
    freeLong_.push_back(place);
    // With all places free no live cell refers to the table, so both vectors can go and numbering
    // restarts at 0.
    if (freeLong_.size() == long_.size()) {
        ::Release(long_);
        ::Release(freeLong_);
    }
}

void CellRow::Clear() {
    first_ = 0;
    count_ = 0;
    ::Release(dense_);
    ::Release(sparse_);
    ::Release(long_);
    ::Release(freeLong_);
}

std::string_view CellRow::Text(std::int32_t col) const {
    if (!dense_.empty()) {
        // The difference is taken in 64 bits so that no pair of columns overflows. With first_ 5,
        // column 3 gives -2 and reads as empty.
        const std::int64_t i = std::int64_t{col} - first_;
        return i >= 0 && i < static_cast<std::int64_t>(dense_.size())
                   ? View(dense_[static_cast<std::size_t>(i)])
                   : std::string_view();
    }
    const auto it = FindColumn(sparse_, col);
    return it != sparse_.end() && it->col == col ? View(it->cell) : std::string_view();
}

std::int32_t CellRow::EndCol() const {
    if (!dense_.empty())
        return first_ + static_cast<std::int32_t>(dense_.size());
    return sparse_.empty() ? 0 : sparse_.back().col + 1;
}

// slot must be below Slots(). On false, cell keeps its previous value.
bool CellRow::SlotAt(std::size_t slot, std::pair<std::int32_t, std::string_view>& cell) const {
    if (!dense_.empty()) {
        if (dense_[slot].size == 0)
            return false;
        cell = {first_ + static_cast<std::int32_t>(slot), View(dense_[slot])};
        return true;
    }
    cell = {sparse_[slot].col, View(sparse_[slot].cell)};
    return true;
}

void CellRow::Set(std::int32_t col, std::string_view text) {
    if (text.empty()) {
        if (!dense_.empty()) {
            const std::int64_t i = std::int64_t{col} - first_;
            if (i < 0 || i >= static_cast<std::int64_t>(dense_.size()))
                return;
            TextCell& cell = dense_[static_cast<std::size_t>(i)];
            if (cell.size == 0)
                return;
            Release(cell);
            cell = TextCell();
            if (--count_ == 0) {
                Clear();
                return;
            }
            // Trimming comes before the density test, so that empty ends do not count against the
            // run. After it, 3 texts in 8 places turn sparse (24 > 21), while 3 in 7 stay.
            TrimDense();
            if (!DenseStaysFair(static_cast<std::int64_t>(dense_.size()), count_))
                ToSparse();
            return;
        }
        const auto it = FindColumn(sparse_, col);
        if (it == sparse_.end() || it->col != col)
            return;
        Release(it->cell);
        sparse_.erase(it);
        if (--count_ == 0)
            Clear();
        return;
    }
    if (count_ == 0) {
        // A row without texts can still hold side texts if AssignNumbers was interrupted by an
        // exception, so everything is dropped before the run restarts at col.
        Clear();
        dense_.push_back(MakeCell(text));
        first_ = col;
        count_ = 1;
        return;
    }
    if (!dense_.empty()) {
        const std::int64_t end = first_ + static_cast<std::int64_t>(dense_.size());
        if (col >= first_ && col < end) {
            TextCell& cell = dense_[static_cast<std::size_t>(col - first_)];
            if (cell.size == 0)
                ++count_;
            else
                Release(cell);
            cell = MakeCell(text);
            return;
        }
        // The span the run would have with col included. For columns 2 to 4, all with text, and a
        // new column 8, it is 9 - 2 = 7 with 4 texts, so the run grows (21 <= 28).
        const std::int64_t span = std::max<std::int64_t>(end, col + 1) - std::min(first_, col);
        if (DenseStaysFair(span, std::int64_t{count_} + 1)) {
            const TextCell cell = MakeCell(text);
            if (col >= end) {
                // The places between the old end and col come up with size 0, which marks them
                // empty.
                dense_.resize(static_cast<std::size_t>(col - first_ + 1));
                dense_.back() = cell;
            } else {
                // Moves the run right to make room. With first_ 5 and col 3, two cells go in
                // front: column 3 takes the text and column 4 stays empty.
                dense_.insert(dense_.begin(), static_cast<std::size_t>(first_ - col), TextCell());
                dense_.front() = cell;
                first_ = col;
            }
            ++count_;
            return;
        }
        // The run would be too thin, as with a text in column 0 and a new one in column 100, so
        // the row turns sparse and the insertion below places the new cell.
        ToSparse();
    }
    const auto it = FindColumn(sparse_, col);
    if (it != sparse_.end() && it->col == col) {
        Release(it->cell);
        it->cell = MakeCell(text);
        return;
    }
    sparse_.insert(it, SparseCell{col, MakeCell(text)});
    ++count_;
    // Uses the stricter of the two density tests, so a row that has just turned sparse needs
    // clearly more texts per column before it turns back.
    if (DenseIsCheaper(std::int64_t{sparse_.back().col} - sparse_.front().col + 1, count_))
        ToDense();
}

// One walk over the slots in three stretches: cells before the block are kept, those inside are
// released, those after are kept. The new texts are appended between the last two, so the list
// stays in column order for Reform. Each break leaves s on the slot that ended the stretch, and
// the next loop looks at it again.
void CellRow::Replace(std::int32_t first, std::int32_t end, const std::string* texts) {
    if (first >= end || (count_ == 0 && texts == nullptr))
        return;
    std::vector<SparseCell> cells;
    // The width counts only when there are texts to add: when emptying, end may be as large as the
    // int32 maximum and must not size an allocation.
    cells.reserve(count_ + (texts ? static_cast<std::size_t>(end - first) : 0));
    std::pair<std::int32_t, std::string_view> slot;
    std::size_t s = 0;
    const std::size_t slots = Slots();
    const auto cellAt = [&](std::size_t k) -> TextCell& {
        return dense_.empty() ? sparse_[k].cell : dense_[k];
    };
    for (; s < slots; ++s) {
        if (!SlotAt(s, slot))
            continue;
        if (slot.first >= first)
            break;
        // Copies the cell with its side-table place, so a long text stays where it is and the new
        // list takes over its ownership.
        cells.push_back({slot.first, cellAt(s)});
    }
    for (; s < slots; ++s) {
        if (!SlotAt(s, slot))
            continue;
        if (slot.first >= end)
            break;
        // Releasing before the new cells are made lets their long texts reuse the freed places.
        Release(cellAt(s));
    }
    if (texts != nullptr)
        for (std::int32_t c = first; c < end; ++c)
            if (const std::string& text = texts[c - first]; !text.empty())
                cells.push_back({c, MakeCell(text)});
    for (; s < slots; ++s)
        if (SlotAt(s, slot))
            cells.push_back({slot.first, cellAt(s)});
    Reform(std::move(cells));
}

// The list must be sorted, as the span is read from its two ends. Starting the run at the first
// text also leaves no empty places at its ends. Side texts are not touched, so the caller must
// have released the cells it left out.
void CellRow::Reform(std::vector<SparseCell>&& cells) {
    if (cells.empty()) {
        Clear();
        return;
    }
    count_ = static_cast<std::uint32_t>(cells.size());
    const std::int64_t span = std::int64_t{cells.back().col} - cells.front().col + 1;
    if (DenseIsCheaper(span, count_)) {
        std::vector<TextCell> dense(static_cast<std::size_t>(span));
        first_ = cells.front().col;
        for (const SparseCell& cell : cells)
            dense[static_cast<std::size_t>(cell.col - first_)] = cell.cell;
        dense_.swap(dense);
        ::Release(sparse_);
        return;
    }
    // Replace reserves for the whole block, and empty texts leave part of that unused.
    if (cells.capacity() > cells.size())
        cells.shrink_to_fit();
    sparse_.swap(cells);
    ::Release(dense_);
    first_ = 0;
}

void CellRow::ToSparse() {
    std::vector<SparseCell> cells;
    cells.reserve(count_);
    for (std::size_t i = 0; i < dense_.size(); ++i)
        if (dense_[i].size != 0)
            cells.push_back({first_ + static_cast<std::int32_t>(i), dense_[i]});
    sparse_.swap(cells);
    ::Release(dense_);
    first_ = 0;
}

// Needs at least one sparse cell, since both ends of the list are read.
void CellRow::ToDense() {
    std::vector<TextCell> dense(
        static_cast<std::size_t>(sparse_.back().col - sparse_.front().col + 1));
    first_ = sparse_.front().col;
    for (const SparseCell& cell : sparse_)
        dense[static_cast<std::size_t>(cell.col - first_)] = cell.cell;
    dense_.swap(dense);
    ::Release(sparse_);
}

void CellRow::TrimDense() {
    while (!dense_.empty() && dense_.back().size == 0)
        dense_.pop_back();
    const auto lead = std::find_if(dense_.begin(), dense_.end(),
                                   [](const TextCell& cell) { return cell.size != 0; });
    // The leading gap is measured before the erase, which invalidates lead. A run at column 4 with
    // two empty places in front then starts at 6.
    first_ += static_cast<std::int32_t>(lead - dense_.begin());
    dense_.erase(dense_.begin(), lead);
}

void CellRow::AssignNumbers(const double* values, std::int32_t count, const NumberFormat& format) {
    Clear();
    if (count <= 0)
        return;
    std::vector<TextCell> dense(static_cast<std::size_t>(count));
    // When the largest text of the format fits a cell, each number is written straight into it
    // without a check per text.
    if (NumberTextRoom(format) <= kInlineText) {
        for (std::size_t i = 0; i < dense.size(); ++i)
            dense[i].size =
                static_cast<unsigned char>(WriteNumberText(values[i], format, dense[i].text));
    } else {
        // A long separator: texts that do not fit their cell go to the side table.
        std::string text(NumberTextRoom(format), '\0');
        for (std::size_t i = 0; i < dense.size(); ++i)
            dense[i] = MakeCell(
                std::string_view(text.data(), WriteNumberText(values[i], format, text.data())));
    }
    dense_.swap(dense);
    // Every number counts as a text. first_ is still 0 from Clear, so values[0] belongs to column
    // 0.
    count_ = static_cast<std::uint32_t>(count);
}

std::size_t CellRow::BytesForNumber(const NumberFormat& format) {
    const std::size_t room = NumberTextRoom(format);
    if (room <= kInlineText)
        return sizeof(TextCell);
    // A text in the side table: its string, with room for the table's growth, and the string's
    // heap block when it is longer than a string holds in itself.
    return sizeof(TextCell) + 2 * sizeof(std::string) + room + 1;
}

// A dense row is visited in three stretches. For columns 0 to 9 and a run over 3 to 6, these are 0
// to 2 as empty texts, 3 to 6 from the cells, and 7 to 9 as empty texts. A stretch that lies
// outside the request is passed over, as c has already reached its stop.
bool CellRow::Visit(std::int32_t first, std::int32_t end, CellTextVisitor visit) const {
    std::int32_t c = first;
    if (!dense_.empty()) {
        const std::int32_t runEnd = first_ + static_cast<std::int32_t>(dense_.size());
        for (const std::int32_t stop = std::min(end, first_); c < stop; ++c)
            if (!visit(c, {}))
                return false;
        for (const std::int32_t stop = std::min(end, runEnd); c < stop; ++c) {
            const TextCell& cell = dense_[static_cast<std::size_t>(c - first_)];
            if (!visit(c, cell.size != kInSideTable ? std::string_view(cell.text, cell.size)
                                                    : View(cell)))
                return false;
        }
        for (; c < end; ++c)
            if (!visit(c, {}))
                return false;
        return true;
    }
    // One search finds the first text at or after first; from there the iterator moves on only
    // when its column is reached.
    auto it = FindColumn(sparse_, first);
    for (; c < end; ++c) {
        if (it != sparse_.end() && it->col == c) {
            if (!visit(c, View(it->cell)))
                return false;
            ++it;
        } else if (!visit(c, {})) {
            return false;
        }
    }
    return true;
}

// Calls block once per heap block rather than on a total, because allocator rounding applies to
// each: a 100-byte request counts as 100 in Bytes and 112 in HeldBytes. Capacities are used, since
// unused room is held too.
template <typename Block> std::size_t CellRow::BlockBytes(Block block) const {
    std::size_t bytes = block(dense_.capacity() * sizeof(TextCell)) +
                        block(sparse_.capacity() * sizeof(SparseCell)) +
                        block(long_.capacity() * sizeof(std::string)) +
                        block(freeLong_.capacity() * sizeof(std::uint32_t));
    // A string keeps a short text in itself and a longer one, with its terminator, on the heap.
    const std::size_t inString = std::string().capacity();
    for (const std::string& text : long_)
        if (text.capacity() > inString)
            bytes += block(text.capacity() + 1);
    return bytes;
}

std::size_t CellRow::Bytes() const {
    return BlockBytes([](std::size_t bytes) { return bytes; });
}

std::size_t CellRow::HeldBytes() const {
    return BlockBytes(HeapBlockBytes);
}
