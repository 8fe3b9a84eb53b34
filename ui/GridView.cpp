#include "ui/GridView.h"

#include "ui/GridModel.h"
#include "ui/Twips.h"

#include "evaluate/GridExchange.h"

#include <QAccessible>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>

namespace {

// A cell shows at most this many characters from each end of its text: far more than any cell
// or screen is wide, and laying out a typed text of a million characters would take a second
// for every repaint.
constexpr qsizetype kShownEnd = 1024;
// The width, in pixels, of the frame around the current cell of a focused grid.
constexpr int kCurrentCellFrame = 2;

QString ShownPart(const QString& text) {
    if (text.size() <= 2 * kShownEnd)
        return text;
    return text.left(kShownEnd) + text.right(kShownEnd);
}

// Fills a frame of the given width just inside the rectangle.
void FillFrame(QPainter& painter, const QRect& r, int width, const QColor& color) {
    painter.fillRect(QRect(r.left(), r.top(), r.width(), width), color);
    painter.fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), color);
    painter.fillRect(QRect(r.left(), r.top(), width, r.height()), color);
    painter.fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), color);
}

class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The current cell of a focused grid is drawn as a plain cell in a frame of the selection's
    // colour, and so it is still seen inside a selected block; in a grid without the focus it
    // stands out from a block as a plain cell, and alone it looks selected.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const auto* view = qobject_cast<const GridView*>(parent());
        if (!view || index != view->currentIndex()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const bool focused = view->hasFocus();
        QStyleOptionViewItem cell(option);
        if ((cell.state & QStyle::State_Selected) &&
            (focused || view->SelectedBlock().cells() > 1)) {
            cell.state &= ~QStyle::State_Selected;
            // The view filled the selected cell's row panel already.
            painter->fillRect(option.rect, option.palette.brush(QPalette::Base));
        }
        // The frame below takes the place of the style's focus rectangle, which some styles draw
        // only after a key moved the focus.
        cell.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, cell, index);
        if (focused)
            FillFrame(*painter, option.rect, kCurrentCellFrame,
                      option.palette.color(QPalette::Active, QPalette::Highlight));
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = ShownPart(option->text);
    }
};

} // namespace

GridView::GridView(QWidget* parent) : QTableView(parent), model_(new GridModel(this)) {
    setModel(model_);
    setItemDelegate(new CellDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    const double d = dpi();
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setHighlightSections(false);
    }
    // Every section starts at the formatted size, so formatting a large grid resizes nothing.
    horizontalHeader()->setDefaultSectionSize(twips::ToPixels(kCellWidth, d));
    verticalHeader()->setDefaultSectionSize(twips::ToPixels(kCellHeight, d));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setFocusPolicy(Qt::StrongFocus);
    selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && clickPending_)
            emit cellClicked();
    });
}

double GridView::dpi() const {
    return twips::Dpi(this);
}

void GridView::SetPlaceTwips(const twips::Rect& place) {
    // A grid's left and top are single-precision numbers.
    left_ = static_cast<float>(place.left);
    top_ = static_cast<float>(place.top);
    twips::PlaceControl(this, place);
}

std::int32_t GridView::Rows() const {
    return model_->rowCount();
}

void GridView::SetRows(std::int32_t rows) {
    const QModelIndex current = currentIndex();
    model_->SetRows(rows);
    KeepACurrentCell(current);
}

std::int32_t GridView::Cols() const {
    return model_->columnCount();
}

void GridView::SetCols(std::int32_t cols) {
    const QModelIndex current = currentIndex();
    model_->SetCols(cols);
    KeepACurrentCell(current);
}

void GridView::KeepACurrentCell(const QModelIndex& before) {
    // A shrink that removed the current cell makes the nearest remaining cell current.
    if (!currentIndex().isValid() && model_->rowCount() > 0 && model_->columnCount() > 0)
        setCurrentIndex(
            model_->index(std::min(std::max(before.row(), 0), model_->rowCount() - 1),
                          std::min(std::max(before.column(), 0), model_->columnCount() - 1)));
}

MemoryGrid GridView::NewContents(std::int32_t rows, std::int32_t cols) const {
    return model_->store().NewContents(rows, cols);
}

void GridView::SwapContents(MemoryGrid& contents) {
    const QModelIndex before = currentIndex();
    const int row = before.row();
    const int col = before.column();
    model_->SwapContents(contents);
    // A reset gives every section the default size; the sizes that differ are set again.
    const MemoryGrid& store = model_->store();
    const double d = dpi();
    for (const auto& [c, twips] : store.ColWidths().exceptions())
        horizontalHeader()->resizeSection(c, twips::ToPixels(twips, d));
    for (const auto& [r, twips] : store.RowHeights().exceptions())
        verticalHeader()->resizeSection(r, twips::ToPixels(twips, d));
    if (model_->rowCount() > 0 && model_->columnCount() > 0)
        setCurrentIndex(model_->index(std::clamp(row, 0, model_->rowCount() - 1),
                                      std::clamp(col, 0, model_->columnCount() - 1)));
}

std::string GridView::TextMatrix(std::int32_t row, std::int32_t col) const {
    return model_->store().TextMatrix(row, col);
}

void GridView::SetTextMatrix(std::int32_t row, std::int32_t col, const std::string& text) {
    model_->SetText(row, col, text);
}

bool GridView::VisitRowTexts(std::int32_t row, std::int32_t first, std::int32_t count,
                             CellTextVisitor visit) const {
    return model_->store().VisitRowTexts(row, first, count, visit);
}

std::int16_t GridView::ColAlignment(std::int32_t col) const {
    return model_->store().ColAlignment(col);
}

void GridView::SetColAlignment(std::int32_t col, std::int16_t alignment) {
    model_->SetColAlignment(col, alignment);
}

std::int32_t GridView::ColWidth(std::int32_t col) const {
    return model_->store().ColWidth(col);
}

void GridView::SetColWidth(std::int32_t col, std::int32_t twips) {
    if (col < 0 || col >= Cols())
        return;
    model_->SetColWidth(col, twips);
    const int pixels = twips::ToPixels(model_->store().ColWidth(col), dpi());
    if (horizontalHeader()->sectionSize(col) != pixels)
        horizontalHeader()->resizeSection(col, pixels);
}

std::int32_t GridView::RowHeight(std::int32_t row) const {
    return model_->store().RowHeight(row);
}

void GridView::SetRowHeight(std::int32_t row, std::int32_t twips) {
    if (row < 0 || row >= Rows())
        return;
    model_->SetRowHeight(row, twips);
    const int pixels = twips::ToPixels(model_->store().RowHeight(row), dpi());
    if (verticalHeader()->sectionSize(row) != pixels)
        verticalHeader()->resizeSection(row, pixels);
}

std::int32_t GridView::Row() const {
    return std::max(currentIndex().row(), 0);
}

std::int32_t GridView::Col() const {
    return std::max(currentIndex().column(), 0);
}

std::int32_t GridView::RowPos(std::int32_t row) const {
    const QRect area = viewport()->geometry();
    return static_cast<std::int32_t>(
        twips::FromPixels(area.top() + rowViewportPosition(row), dpi()));
}

std::int32_t GridView::ColPos(std::int32_t col) const {
    const QRect area = viewport()->geometry();
    return static_cast<std::int32_t>(
        twips::FromPixels(area.left() + columnViewportPosition(col), dpi()));
}

QRect GridView::CellRect(std::int32_t row, std::int32_t col) const {
    return visualRect(model_->index(row, col));
}

CellRange GridView::SelectedBlock() const {
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty())
        return {Row(), Col(), 1, 1};
    // One contiguous selection may still be held as several ranges; together they make a block.
    int top = selection.first().top(), left = selection.first().left();
    int bottom = selection.first().bottom(), right = selection.first().right();
    for (const QItemSelectionRange& range : selection) {
        top = std::min(top, range.top());
        left = std::min(left, range.left());
        bottom = std::max(bottom, range.bottom());
        right = std::max(right, range.right());
    }
    return {top, left, bottom - top + 1, right - left + 1};
}

void GridView::SelectBlock(const CellRange& range) {
    const QModelIndex topLeft = model_->index(range.top, range.left);
    const QModelIndex bottomRight =
        model_->index(range.top + range.rows - 1, range.left + range.cols - 1);
    if (topLeft.isValid() && bottomRight.isValid())
        selectionModel()->select(QItemSelection(topLeft, bottomRight),
                                 QItemSelectionModel::ClearAndSelect);
}

void GridView::SetCurrentCell(std::int32_t row, std::int32_t col) {
    const QModelIndex cell = model_->index(row, col);
    if (cell.isValid())
        setCurrentIndex(cell);
}

void GridView::WriteBlock(std::int32_t top, std::int32_t left, const CellBlock& block) {
    model_->WriteBlock(top, left, block);
}

void GridView::WriteCells(const PlacedTexts& cells) {
    model_->WriteCells(cells);
}

void GridView::ClearBlock(const CellRange& range) {
    model_->ClearBlock(range.top, range.left, range.rows, range.cols);
}

bool GridView::StartsANumber(const QString& text) const {
    if (text.size() == 1 && (text.front().isDigit() || text == u"+" || text == u"-"))
        return true;
    return !text.isEmpty() && text == QLocale().decimalPoint();
}

void GridView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (typeToEdit_ && !(event->modifiers() & commands) && StartsANumber(event->text()) &&
        currentIndex().isValid()) {
        emit typingStarted(event->text());
        return;
    }
    // From the keyboard, Enter or F2 on the current cell does what a click on it does.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        if (currentIndex().isValid()) {
            emit cellClicked();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void GridView::mousePressEvent(QMouseEvent* event) {
    pressedCell_ = indexAt(event->position().toPoint());
    clickPending_ = event->button() == Qt::LeftButton &&
                    !(event->modifiers() & Qt::ShiftModifier) && pressedCell_.isValid();
    QTableView::mousePressEvent(event);
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    // A press that moves on to another cell drags a selection and is no click.
    if (clickPending_ && indexAt(event->position().toPoint()) != pressedCell_)
        clickPending_ = false;
    QTableView::mouseMoveEvent(event);
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    // A release without a press of its own (the press was refused elsewhere) is no click.
    clickPending_ = false;
}

bool GridView::event(QEvent* event) {
    const bool handled = QTableView::event(event);
    // The frame the style drew is drawn over in the selection's colour while the grid has the
    // focus, as the desktop marks a focused list or table.
    if (event->type() == QEvent::Paint && hasFocus()) {
        QPainter painter(this);
        FillFrame(painter, rect(), std::max(frameWidth(), 1),
                  palette().color(QPalette::Active, QPalette::Highlight));
    }
    return handled;
}

void GridView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    ShowFocusChange();
}

void GridView::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    ShowFocusChange();
}

void GridView::ShowFocusChange() {
    update();
    viewport()->update(visualRect(currentIndex()));
}

bool GridView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        ShowWholeText(*static_cast<QHelpEvent*>(event));
        return true;
    }
    return QTableView::viewportEvent(event);
}

void GridView::ShowWholeText(const QHelpEvent& event) {
    const QModelIndex cell = indexAt(event.pos());
    QString text = cell.isValid() ? model_->data(cell).toString() : QString();
    const QRect place = visualRect(cell);
    // The text is drawn this far inside each side of its cell.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // A text wider than any screen shows its two ends.
    if (text.size() > 2 * kShownEnd)
        text = text.left(kShownEnd) + QChar(0x2026) + text.right(kShownEnd);
    else if (text.isEmpty() ||
             fontMetrics().horizontalAdvance(text) <= place.width() - 2 * margin) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(event.globalPos(), text, viewport(), place);
}

void GridView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    // QTableView would list every selected cell for a screen reader, a billion of them after
    // selecting all of the largest grid; the first cell of each change is what it reports.
    if (QAccessible::isActive()) {
        const auto report = [this](const QItemSelection& change, QAccessible::Event kind) {
            if (change.isEmpty())
                return;
            // The table's children are counted with a place for the hidden headers.
            const QModelIndex cell = change.first().topLeft();
            QAccessibleEvent event(this, kind);
            event.setChild((cell.row() + 1) * (model_->columnCount() + 1) + cell.column() + 1);
            QAccessible::updateAccessibility(&event);
        };
        report(selected, QAccessible::SelectionAdd);
        report(deselected, QAccessible::SelectionRemove);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
    // Whether the current cell is drawn selected depends on the size of the block.
    viewport()->update(visualRect(currentIndex()));
}
