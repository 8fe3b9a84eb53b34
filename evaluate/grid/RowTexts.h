/*
 * Lets callers walk the stored rows, and within each the cells with text, without copying any
 * text. A TextRowsView iterator steps through the map and wraps the CellRow it stands on in a
 * RowTexts, whose own iterator steps through that row's slots. Both views hold plain pointers, so
 * the map and its rows must outlive them.
 */
#pragma once

#include "evaluate/grid/CellRow.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string_view>
#include <utility>

// The texts of one row's cells that hold text, as (column, text) pairs in column order.
class RowTexts {
public:
    using value_type = std::pair<std::int32_t, std::string_view>;
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = RowTexts::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        iterator() = default;
        iterator(const CellRow* row, std::size_t slot) : row_(row), slot_(slot) { Settle(); }
        // The pair lives in the iterator and the next ++ overwrites it, so copy it to keep it
        // longer.
        reference operator*() const { return cell_; }
        pointer operator->() const { return &cell_; }
        iterator& operator++() {
            ++slot_;
            Settle();
            return *this;
        }
        // Compares slots alone, so only iterators of the same row may be compared.
        bool operator==(const iterator& other) const { return slot_ == other.slot_; }

    private:
        // Moves on to the first slot at or after slot_ for which SlotAt answers true, which also
        // fills cell_. With none left it stops at Slots(), which is what end() holds, so a row
        // without texts has begin() == end().
        void Settle() {
            while (row_ != nullptr && slot_ < row_->Slots() && !row_->SlotAt(slot_, cell_))
                ++slot_;
        }
        const CellRow* row_ = nullptr;
        std::size_t slot_ = 0;
        value_type cell_;
    };

    RowTexts() = default;
    explicit RowTexts(const CellRow& row) : row_(&row) {}
    iterator begin() const { return {row_, 0}; }
    // Without a row both ends are slot 0, so the loop over a default RowTexts runs zero times.
    iterator end() const { return {row_, row_ == nullptr ? 0 : row_->Slots()}; }
    std::size_t size() const { return row_ == nullptr ? 0 : row_->TextCount(); }
    bool empty() const { return size() == 0; }

private:
    const CellRow* row_ = nullptr;
};

// Every row with text, in row order, as (row, RowTexts) pairs.
class TextRowsView {
public:
    using Rows = std::map<std::int32_t, CellRow>;
    using value_type = std::pair<std::int32_t, RowTexts>;
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TextRowsView::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        iterator() = default;
        iterator(Rows::const_iterator at, Rows::const_iterator end) : at_(at), end_(end) {
            Settle();
        }
        reference operator*() const { return row_; }
        pointer operator->() const { return &row_; }
        iterator& operator++() {
            ++at_;
            Settle();
            return *this;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }

    private:
        void Settle() {
            // The end position has no entry to read, so row_ is then left as it was.
            if (at_ != end_)
                row_ = {at_->first, RowTexts(at_->second)};
        }
        Rows::const_iterator at_;
        Rows::const_iterator end_;
        value_type row_;
    };

    explicit TextRowsView(const Rows& rows) : rows_(&rows) {}
    iterator begin() const { return {rows_->begin(), rows_->end()}; }
    iterator end() const { return {rows_->end(), rows_->end()}; }
    // Counts the map's entries, not the cells in them.
    std::size_t size() const { return rows_->size(); }
    bool empty() const { return rows_->empty(); }

private:
    const Rows* rows_;
};
