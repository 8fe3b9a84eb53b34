#pragma once

#include "evaluate/grid/CellGrid.h"
#include "evaluate/text/NumberText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bytes the allocator takes for a request of `bytes`, as glibc's malloc lays blocks out on
// a 64-bit system: an 8-byte header and a 16-byte granule, at least 32 bytes, and a block of
// 128 KB or more mapped on its own in whole pages. A request of nothing takes nothing, as a
// container of no capacity asks for none.
constexpr std::size_t HeapBlockBytes(std::size_t bytes) {
    if (bytes == 0)
        return 0;
    constexpr std::size_t kMappedFrom = std::size_t{128} << 10;
    constexpr std::size_t kPage = 4096;
    if (bytes >= kMappedFrom)
        return (bytes + 16 + kPage - 1) / kPage * kPage;
    const std::size_t block = (bytes + 8 + 15) / 16 * 16;
    return block < 32 ? 32 : block;
}

// The texts of one grid row, in one of two forms. Dense: a run of fixed cells from a first
// column, each holding its place whether it has text or not, for rows that are mostly full.
// Sparse: only the cells that hold text, each with its column, for rows that are mostly empty.
// A text of up to kInlineText bytes lies in its cell; a longer one, of any length, lies in the
// row's side table and the cell holds its place there. The form follows the row's density, so a
// full row costs sizeof(TextCell) bytes a cell and a sparse one sizeof(SparseCell) a text.
class CellRow {
public:
    // Every text the calculator writes for a number fits in a cell, with a separator of one or
    // two bytes.
    static constexpr std::size_t kInlineText = 23;

    struct TextCell {
        // The length of an inline text (0 for an empty cell), or kInSideTable.
        unsigned char size = 0;
        char text[kInlineText];
    };
    struct SparseCell {
        std::int32_t col;
        TextCell cell;
    };

    std::string_view Text(std::int32_t col) const;
    std::size_t TextCount() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // One past the last column that may hold text.
    std::int32_t EndCol() const;

    // Sets one cell; an empty text empties it.
    void Set(std::int32_t col, std::string_view text);
    // Sets the cells of columns first to end - 1 from texts[0] on, or empties them when texts is
    // null; the cost grows with the block and the row's texts, not with the columns between.
    void Replace(std::int32_t first, std::int32_t end, const std::string* texts);
    // The row becomes the texts of count numbers from column 0, as CellTextFromNumber writes
    // them, each written in its cell in place.
    void AssignNumbers(const double* values, std::int32_t count, const NumberFormat& format);

    // At least the heap bytes a cell of AssignNumbers adds to a row in the format.
    static std::size_t BytesForNumber(const NumberFormat& format);

    // Hands visit every cell of columns first to end - 1 in order, as CellGrid::VisitRowTexts.
    bool Visit(std::int32_t first, std::int32_t end, CellTextVisitor visit) const;

    // The places of the row's form, in column order: a text cell or, in the dense form, an
    // empty one too. SlotAt gives false for an empty place.
    std::size_t Slots() const { return dense_.empty() ? sparse_.size() : dense_.size(); }
    bool SlotAt(std::size_t slot, std::pair<std::int32_t, std::string_view>& cell) const;

    // The heap bytes the row holds, its own object aside.
    std::size_t Bytes() const;
    // What the allocator keeps for the row's blocks: Bytes() with each block's header and
    // rounding.
    std::size_t HeldBytes() const;

private:
    static constexpr unsigned char kInSideTable = 0xFF;

    std::string_view View(const TextCell& cell) const;
    TextCell MakeCell(std::string_view text);
    void Release(const TextCell& cell);
    void Clear();
    // Takes the row's text cells, in column order, and keeps them in the cheaper form.
    void Reform(std::vector<SparseCell>&& cells);
    void ToSparse();
    void ToDense();
    // Drops the empty cells at both ends of the dense run.
    void TrimDense();
    // The sum of block(bytes) over the row's heap blocks.
    template <typename Block> std::size_t BlockBytes(Block block) const;

    // The column of dense_[0].
    std::int32_t first_ = 0;
    std::uint32_t count_ = 0;
    std::vector<TextCell> dense_;
    std::vector<SparseCell> sparse_;
    // The texts too long for a cell; a freed place is empty until a new long text takes it.
    std::vector<std::string> long_;
    std::vector<std::uint32_t> freeLong_;
};

static_assert(sizeof(CellRow::TextCell) == 24);
static_assert(sizeof(CellRow::SparseCell) == 28);
