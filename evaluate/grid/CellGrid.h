#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

class MemoryGrid;

// The largest count of rows or columns a grid takes and an operation accepts.
inline constexpr std::int32_t kMaxGridCount = 32767;

// What takes a row's texts one cell at a time, as (column, text), and answers false to stop: a
// reference to a callable that outlives the call, so a visit costs no copy and no allocation.
class CellTextVisitor {
public:
    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, CellTextVisitor> &&
             std::is_invocable_r_v<bool, F&, std::int32_t, std::string_view>)
        CellTextVisitor(F&& f) // NOLINT: converts from any callable, like a function reference
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* object, std::int32_t col, std::string_view text) -> bool {
              return (*static_cast<std::remove_reference_t<F>*>(object))(col, text);
          }) {}

    bool operator()(std::int32_t col, std::string_view text) const {
        return call_(object_, col, text);
    }

private:
    void* object_;
    bool (*call_)(void*, std::int32_t, std::string_view);
};

// The operations the system needs of a grid. Places and sizes are in twips (1/1440 inch);
// cells are counted from 0 and texts are UTF-8. Setting Rows or Cols adds or removes rows at
// the bottom or columns at the right: the remaining cells keep their texts, new cells are empty.
class CellGrid {
public:
    virtual ~CellGrid() = default;

    virtual std::int32_t Rows() const = 0;
    virtual void SetRows(std::int32_t rows) = 0;
    virtual std::int32_t Cols() const = 0;
    virtual void SetCols(std::int32_t cols) = 0;

    virtual std::string TextMatrix(std::int32_t row, std::int32_t col) const = 0;
    virtual void SetTextMatrix(std::int32_t row, std::int32_t col, const std::string& text) = 0;
    // Hands visit the texts of the row's cells first to first + count - 1 that lie in the grid,
    // in column order and an empty text for an empty cell, until visit answers false; gives
    // false then, else true. The texts are the grid's own, valid until the grid next changes.
    virtual bool VisitRowTexts(std::int32_t row, std::int32_t first, std::int32_t count,
                               CellTextVisitor visit) const = 0;

    // 0 is text at the left and top of the cell.
    virtual std::int16_t ColAlignment(std::int32_t col) const = 0;
    virtual void SetColAlignment(std::int32_t col, std::int16_t alignment) = 0;
    virtual std::int32_t ColWidth(std::int32_t col) const = 0;
    virtual void SetColWidth(std::int32_t col, std::int32_t twips) = 0;
    virtual std::int32_t RowHeight(std::int32_t row) const = 0;
    virtual void SetRowHeight(std::int32_t row, std::int32_t twips) = 0;

    // The current cell, which a click on a cell makes current before the grid reports the click.
    virtual std::int32_t Row() const = 0;
    virtual std::int32_t Col() const = 0;

    // Distance from the grid's top (left) edge to the row's top (the column's left) edge, as the
    // grid shows it now, scrolling included.
    virtual std::int32_t RowPos(std::int32_t row) const = 0;
    virtual std::int32_t ColPos(std::int32_t col) const = 0;

    // An empty store of this grid's kind (its default formats) of rows x cols cells, to be
    // filled apart from the grid, on another thread if need be, and then swapped in whole.
    virtual MemoryGrid NewContents(std::int32_t rows, std::int32_t cols) const = 0;
    // Exchanges the grid's size, texts and formats with those of contents, as one change; the
    // current cell stays where it is, or moves to the nearest remaining cell. contents then
    // holds what the grid held.
    virtual void SwapContents(MemoryGrid& contents) = 0;

    // The grid's place in its window's client area.
    virtual float Left() const = 0;
    virtual float Top() const = 0;
};
