/*
 * Lays a line edit over the current cell of operand A or B and checks its text before the focus, a
 * key or a command moves on. Filter passes events to FocusLeaving and Key; these, Step and
 * CommitOpen rely on Validate, which writes the grid and then the undo history. validating_ is
 * raised around focus moves and hiding done here, so that the FocusOut they cause starts no second
 * check. swallowPress_ and swallowRelease_ carry a refused mouse move from FocusLeaving to later
 * calls of Filter.
 */
#include "ui/CellEditors.h"

#include "ui/GridView.h"
#include "ui/LocaleFormat.h"
#include "ui/MessageBoxes.h"
#include "ui/Operands.h"
#include "ui/Twips.h"
#include "ui/UndoHistory.h"
#include "ui/UndoSteps.h"
#include "ui/WindowTexts.h"

#include "evaluate/GridExchange.h"
#include "evaluate/Messages.h"
#include "evaluate/text/NumberText.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <memory>

namespace {

// The editor lies this far right of and below its cell's top-left corner.
constexpr double kEditorOffset = 45.0;

bool ReasonMovesWithinWindow(Qt::FocusReason reason) {
    // Popups, menus, message boxes and other windows take the focus only for a while.
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
           reason != Qt::MenuBarFocusReason;
}

} // namespace

// The working flag is kept by reference, so Open sees its later changes; it must outlive this
// object, as must the other arguments.
CellEditors::CellEditors(QWidget* window, Operands& operands, GridView* result,
                         QLineEdit* resultBox, UndoHistory& history, MessageBoxes& messages,
                         const bool& working)
    : window_(window), operands_(operands), result_(result), resultBox_(resultBox),
      history_(history), messages_(messages), working_(working) {}

// The box starts with the typed text alone, not with the cell's present text.
void CellEditors::Open(OperandControls& operand, const QString& typed) {
    if (working_)
        return;
    GridView& grid = *operand.grid;
    operand.editor->clear();
    const std::int32_t row = grid.Row();
    const std::int32_t col = grid.Col();
    // Grid position, cell position and offset add up: a grid at 120 with its column at 960 puts
    // the box at 120 + 960 + 45 = 1125.
    const float left =
        static_cast<float>(static_cast<double>(grid.Left()) + grid.ColPos(col) + kEditorOffset);
    const float top =
        static_cast<float>(static_cast<double>(grid.Top()) + grid.RowPos(row) + kEditorOffset);
    const float height = static_cast<float>(grid.RowHeight(row));
    const float width = static_cast<float>(grid.ColWidth(col));
    twips::PlaceControl(operand.editor, {left, top, width, height});
    operand.editor->raise();
    operand.editor->show();
    operand.editor->setFocus(Qt::OtherFocusReason);
    operand.editor->insert(typed);
}

// Writes to the grid's current cell, so it must run before that cell changes. A refusal empties
// the box but leaves it open; hiding it or giving it the focus is up to the caller.
bool CellEditors::Validate(OperandControls& operand) {
    const std::string text = operand.editor->text().toStdString();
    if (IsNumericText(text, LocaleFormat())) {
        GridView& grid = *operand.grid;
        const std::int32_t row = grid.Row();
        const std::int32_t col = grid.Col();
        // The same text stored again changes nothing and is no step.
        if (grid.TextMatrix(row, col) != text) {
            // Made before the write, while the cell still holds its former text.
            auto step = MakeStep<CellStep>(grid, row, col);
            grid.SetTextMatrix(row, col, text);
            history_.Push(operands_.StepName(wintext::kStepEditCell, grid), std::move(step));
        }
        return true;
    }
    ShowErrorBox(messages_, msg::kNumericMatrix);
    operand.editor->clear();
    return false;
}

void CellEditors::FocusLeaving(OperandControls& operand, Qt::FocusReason reason) {
    if (validating_ || !ReasonMovesWithinWindow(reason))
        return;
    // By the time the box hears of it, the focus already sits on the control it moves to.
    QWidget* next = QApplication::focusWidget();
    // Focus that went nowhere, or to another top-level window such as a message box, has not left
    // for another control here.
    if (!next || next == operand.editor || next->window() != window_)
        return;
    // Set before the check, because its error box may move the focus again.
    validating_ = true;
    const bool stored = Validate(operand);
    if (stored) {
        operand.editor->hide();
    } else {
        operand.editor->setFocus(Qt::OtherFocusReason);
        if (reason == Qt::MouseFocusReason) {
            // The press that moved the focus is delivered after this returns; it and its
            // release must not reach the control.
            swallowPress_ = true;
            // Both flags fall once the event loop runs again, so a press that never came cannot
            // cost a later click.
            QTimer::singleShot(0, window_, [this] {
                swallowPress_ = false;
                swallowRelease_ = false;
            });
        }
    }
    validating_ = false;
}

void CellEditors::Close(OperandControls& operand) {
    // Neither the focus going back to the grid nor the hiding runs the check.
    validating_ = true;
    // The focus moves first: hiding a box that still has it would let Qt pass it to the next
    // control in the tab order.
    operand.grid->setFocus(Qt::OtherFocusReason);
    operand.editor->hide();
    validating_ = false;
}

void CellEditors::Step(OperandControls& operand, int rows) {
    if (!Validate(operand)) {
        operand.editor->setFocus(Qt::OtherFocusReason);
        return;
    }
    // With 3 rows, Down from row 2 gives 3 and Up from row 0 gives -1; both close the editor, its
    // text already stored.
    const std::int32_t row = operand.grid->Row() + rows;
    if (row < 0 || row >= operand.grid->Rows()) {
        Close(operand);
        return;
    }
    operand.grid->SetCurrentCell(row, operand.grid->Col());
    Open(operand);
}

bool CellEditors::Key(OperandControls& operand, const QKeyEvent& key) {
    // Tested before the modifiers, since Ctrl+V would be turned away there.
    if (key.matches(QKeySequence::Paste))
        return paste_ && paste_(operand);
    // Shift and the keypad modifier are not in the mask, so the keypad's Enter still steps.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        Step(operand, 1);
        return true;
    case Qt::Key_Up:
        Step(operand, -1);
        return true;
    case Qt::Key_Escape:
        Close(operand);
        return true;
    default:
        return false;
    }
}

bool CellEditors::CommitOpen() {
    for (OperandControls* operand : {&operands_.a, &operands_.b}) {
        if (!operand->editor->isVisible())
            continue;
        if (!Validate(*operand)) {
            operand->editor->setFocus(Qt::OtherFocusReason);
            return false;
        }
        // The text is stored already; hiding a focused box moves the focus and would otherwise
        // check it again.
        validating_ = true;
        operand->editor->hide();
        validating_ = false;
    }
    return true;
}

void CellEditors::ShowResultCell() {
    resultBox_->setText(
        QString::fromStdString(result_->TextMatrix(result_->Row(), result_->Col())));
}

bool CellEditors::InWindow(QObject* watched) const {
    // The type test must come first: the cast is valid only for widgets.
    return watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window_;
}

bool CellEditors::Filter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusOut:
        if (OperandControls* operand = operands_.OfEditor(watched))
            FocusLeaving(*operand, static_cast<QFocusEvent*>(event)->reason());
        // Not taken, as the line edit must still handle its own loss of focus.
        return false;
    case QEvent::KeyPress: {
        OperandControls* operand = operands_.OfEditor(watched);
        return operand && operand->editor->isVisible() &&
               Key(*operand, *static_cast<QKeyEvent*>(event));
    }
    case QEvent::ContextMenu:
        // The menu of a press that a refused check kept from its control does not open either.
        return swallowRelease_ && InWindow(watched);
    case QEvent::MouseButtonPress:
    // The second press of a quick pair arrives as a double-click, so it counts as a press.
    case QEvent::MouseButtonDblClick:
        if (swallowPress_ && InWindow(watched)) {
            swallowPress_ = false;
            swallowRelease_ = true;
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (swallowRelease_ && InWindow(watched)) {
            swallowRelease_ = false;
            return true;
        }
        return false;
    default:
        return false;
    }
}
