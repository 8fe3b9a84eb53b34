/*
 * Keeps Qt's views in step with a stored grid by pairing changes to its size, texts and column
 * alignment with the model signals they need. Size changes run between the begin and end calls,
 * while texts are written first and announced afterwards through dataChanged. The block writers
 * and the clear share BlockChanged, which cuts the announced range to the grid, and a swap of the
 * whole store is a reset. Reads go straight to the store, so a change that skips its signal leaves
 * a view showing old cells.
 */
#include "ui/GridModel.h"

#include "evaluate/GridExchange.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace {

// The grid's own look: the format every operation gives it, so formatting changes nothing.
constexpr MemoryGrid::Look kGridLook{kCellAlignment, kCellWidth, kCellHeight};

// Codes 0 to 8 run down each column of a three by three square: code / 3 picks left, centre or
// right, code % 3 picks top, middle or bottom. Code 5 is 3 * 1 + 2, so centre and bottom. Any
// other code is treated as 1.
Qt::Alignment AlignmentFor(std::int16_t alignment) {
    switch (alignment) {
    case 0:
        return Qt::AlignLeft | Qt::AlignTop;
    case 1:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case 2:
        return Qt::AlignLeft | Qt::AlignBottom;
    case 3:
        return Qt::AlignHCenter | Qt::AlignTop;
    case 4:
        return Qt::AlignCenter;
    case 5:
        return Qt::AlignHCenter | Qt::AlignBottom;
    case 6:
        return Qt::AlignRight | Qt::AlignTop;
    case 7:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 8:
        return Qt::AlignRight | Qt::AlignBottom;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent), store_(2, 2, kGridLook) {}

// A valid parent is a cell, and cells have no children: the table hangs under the invalid root
// index alone.
int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : store_.Rows();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : store_.Cols();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole: {
        // Read in place, with no copy of the text; an empty cell gives an empty, not a null, text.
        const std::string_view text = store_.TextView(index.row(), index.column());
        // An empty view may hold a null pointer, from which fromUtf8 would make a null string.
        return QString::fromUtf8(text.empty() ? "" : text.data(),
                                 static_cast<qsizetype>(text.size()));
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentFor(store_.ColAlignment(index.column())));
    default:
        return {};
    }
}

// Succeeds even when the text is unchanged; a value with no string form empties the cell.
bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    SetText(index.row(), index.column(), value.toString().toStdString());
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells are edited through the editor box laid over them, never in place.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Qt takes inclusive positions and must hear of them before the store changes. Going from 2 rows
// to 5 announces 2 to 4 as inserted, and going back announces 2 to 4 as removed. A negative count
// becomes 0, and an equal one signals nothing.
void GridModel::SetRows(std::int32_t rows) {
    rows = std::max(rows, 0);
    const std::int32_t old = store_.Rows();
    if (rows > old) {
        beginInsertRows(QModelIndex(), old, rows - 1);
        store_.SetRows(rows);
        endInsertRows();
    } else if (rows < old) {
        beginRemoveRows(QModelIndex(), rows, old - 1);
        store_.SetRows(rows);
        endRemoveRows();
    }
}

void GridModel::SetCols(std::int32_t cols) {
    cols = std::max(cols, 0);
    const std::int32_t old = store_.Cols();
    if (cols > old) {
        beginInsertColumns(QModelIndex(), old, cols - 1);
        store_.SetCols(cols);
        endInsertColumns();
    } else if (cols < old) {
        beginRemoveColumns(QModelIndex(), cols, old - 1);
        store_.SetCols(cols);
        endRemoveColumns();
    }
}

// A cell outside the grid is ignored; unlike WriteBlock, this never grows the grid.
void GridModel::SetText(std::int32_t row, std::int32_t col, const std::string& text) {
    if (row < 0 || row >= store_.Rows() || col < 0 || col >= store_.Cols())
        return;
    store_.SetTextMatrix(row, col, text);
    const QModelIndex cell = index(row, col);
    emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole, Qt::AccessibleTextRole});
}

void GridModel::WriteBlock(std::int32_t top, std::int32_t left, const CellBlock& block) {
    if (top < 0 || left < 0 || block.rows <= 0 || block.cols <= 0)
        return;
    // Summed in 64 bits: top 2147483000 with 1000 rows ends past the 32-bit limit, and the block
    // is dropped before anything changes.
    const std::int64_t bottom = std::int64_t{top} + block.rows;
    const std::int64_t right = std::int64_t{left} + block.cols;
    if (bottom > std::numeric_limits<std::int32_t>::max() ||
        right > std::numeric_limits<std::int32_t>::max())
        return;
    // The maximum lets a block grow the grid but never shrink it: 3 rows at top 4 turn 5 rows into
    // 7, and leave 10 as they are.
    SetRows(std::max(store_.Rows(), static_cast<std::int32_t>(bottom)));
    SetCols(std::max(store_.Cols(), static_cast<std::int32_t>(right)));
    store_.WriteBlock(top, left, block.rows, block.cols, block.texts);
    BlockChanged(top, left, block.rows, block.cols);
}

void GridModel::WriteCells(const PlacedTexts& cells) {
    if (cells.empty())
        return;
    std::int32_t left = cells.Col(0);
    std::int32_t right = left;
    std::vector<std::string> span;
    // Each pass takes the run of cells sharing one row, so unsorted input would split a row into
    // several writes. Cells at columns 2 and 5 give a span of 4 texts, with 3 and 4 empty. If a
    // column is given twice, the later text wins.
    for (std::size_t k = 0; k < cells.size();) {
        const std::int32_t row = cells.Row(k);
        std::size_t end = k;
        while (end < cells.size() && cells.Row(end) == row)
            ++end;
        const std::int32_t first = cells.Col(k);
        const std::int32_t last = cells.Col(end - 1);
        left = std::min(left, first);
        right = std::max(right, last);
        // The cells between those given are empty, so writing them empty changes nothing.
        span.assign(static_cast<std::size_t>(last - first + 1), std::string());
        for (std::size_t i = k; i < end; ++i)
            span[static_cast<std::size_t>(cells.Col(i) - first)] = cells.Text(i);
        store_.WriteBlock(row, first, 1, last - first + 1, span);
        k = end;
    }
    // One rectangle around all the cells is announced, untouched ones included: cells (1, 4) and
    // (3, 2) give 3 rows by 3 columns from (1, 2).
    const std::int32_t top = cells.Row(0);
    BlockChanged(top, left, cells.Row(cells.size() - 1) - top + 1, right - left + 1);
}

void GridModel::ClearBlock(std::int32_t top, std::int32_t left, std::int32_t rows,
                           std::int32_t cols) {
    store_.ClearBlock(top, left, rows, cols);
    BlockChanged(top, left, rows, cols);
}

void GridModel::BlockChanged(std::int32_t top, std::int32_t left, std::int32_t rows,
                             std::int32_t cols) {
    const std::int32_t first = std::max(top, 0);
    const std::int32_t firstCol = std::max(left, 0);
    // The end is found from the unclipped top, so a block starting above the grid keeps its true
    // last row: top -1 with 3 rows gives 0 to 1.
    const auto last = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{top} + rows, store_.Rows()) - 1);
    const auto lastCol = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{left} + cols, store_.Cols()) - 1);
    // Nothing is left to announce when the block is empty or lies wholly outside the grid.
    if (first > last || firstCol > lastCol)
        return;
    emit dataChanged(index(first, firstCol), index(last, lastCol),
                     {Qt::DisplayRole, Qt::EditRole, Qt::AccessibleTextRole});
}

// Afterwards contents holds the former grid, so a second call with it brings that back. Views drop
// their indexes and selection on the reset.
void GridModel::SwapContents(MemoryGrid& contents) {
    beginResetModel();
    store_.SwapContents(contents);
    endResetModel();
}

void GridModel::SetColAlignment(std::int32_t col, std::int16_t alignment) {
    if (col < 0 || col >= store_.Cols() || store_.ColAlignment(col) == alignment)
        return;
    store_.SetColAlignment(col, alignment);
    // Without rows there is no cell to name in the signal, but the alignment is stored all the
    // same.
    if (store_.Rows() > 0)
        emit dataChanged(index(0, col), index(store_.Rows() - 1, col), {Qt::TextAlignmentRole});
}
