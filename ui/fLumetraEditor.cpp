// The cell editor over the operand grids and the viewer of the result grid.
#include "ui/fLumetra.h"

#include "ui/GridView.h"
#include "ui/Twips.h"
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

void fLumetra::OpenEditor(EditorPair& pair, const QString& typed) {
    if (working_)
        return;
    GridView& grid = *pair.grid;
    pair.box->clear();
    const std::int32_t row = grid.Row();
    const std::int32_t col = grid.Col();
    const float left =
        static_cast<float>(static_cast<double>(grid.Left()) + grid.ColPos(col) + kEditorOffset);
    const float top =
        static_cast<float>(static_cast<double>(grid.Top()) + grid.RowPos(row) + kEditorOffset);
    const float height = static_cast<float>(grid.RowHeight(row));
    const float width = static_cast<float>(grid.ColWidth(col));
    twips::PlaceControl(pair.box, {left, top, width, height});
    pair.box->raise();
    pair.box->show();
    pair.box->setFocus(Qt::OtherFocusReason);
    pair.box->insert(typed);
}

bool fLumetra::ValidateEditor(EditorPair& pair) {
    const std::string text = pair.box->text().toStdString();
    if (IsNumericText(text, Format())) {
        GridView& grid = *pair.grid;
        const std::int32_t row = grid.Row();
        const std::int32_t col = grid.Col();
        // The same text stored again changes nothing and is no step.
        if (grid.TextMatrix(row, col) != text) {
            auto step = MakeStep<CellStep>(grid, row, col);
            grid.SetTextMatrix(row, col, text);
            history_.Push(StepName(wintext::kStepEditCell, grid), std::move(step));
        }
        return true;
    }
    ShowErrorBox(messages_, msg::kNumericMatrix);
    pair.box->clear();
    return false;
}

void fLumetra::EditorFocusLeaving(EditorPair& pair, Qt::FocusReason reason) {
    if (validating_ || !ReasonMovesWithinWindow(reason))
        return;
    // By the time the box hears of it, the focus already sits on the control it moves to.
    QWidget* next = QApplication::focusWidget();
    if (!next || next == pair.box || next->window() != this)
        return;
    validating_ = true;
    const bool stored = ValidateEditor(pair);
    if (stored) {
        pair.box->hide();
    } else {
        pair.box->setFocus(Qt::OtherFocusReason);
        if (reason == Qt::MouseFocusReason) {
            // The press that moved the focus is delivered after this returns; it and its
            // release must not reach the control.
            swallowPress_ = true;
            QTimer::singleShot(0, this, [this] {
                swallowPress_ = false;
                swallowRelease_ = false;
            });
        }
    }
    validating_ = false;
}

void fLumetra::CloseEditor(EditorPair& pair) {
    // Neither the focus going back to the grid nor the hiding runs the check.
    validating_ = true;
    pair.grid->setFocus(Qt::OtherFocusReason);
    pair.box->hide();
    validating_ = false;
}

void fLumetra::StepEditor(EditorPair& pair, int rows) {
    if (!ValidateEditor(pair)) {
        pair.box->setFocus(Qt::OtherFocusReason);
        return;
    }
    const std::int32_t row = pair.grid->Row() + rows;
    if (row < 0 || row >= pair.grid->Rows()) {
        CloseEditor(pair);
        return;
    }
    pair.grid->SetCurrentCell(row, pair.grid->Col());
    OpenEditor(pair);
}

bool fLumetra::EditorKey(EditorPair& pair, const QKeyEvent& key) {
    if (key.matches(QKeySequence::Paste))
        return PasteIntoEditor(pair);
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        StepEditor(pair, 1);
        return true;
    case Qt::Key_Up:
        StepEditor(pair, -1);
        return true;
    case Qt::Key_Escape:
        CloseEditor(pair);
        return true;
    default:
        return false;
    }
}

fLumetra::EditorPair* fLumetra::PairOfBox(QObject* box) {
    if (box == editorA_.box)
        return &editorA_;
    if (box == editorB_.box)
        return &editorB_;
    return nullptr;
}

bool fLumetra::CommitOpenEditor() {
    for (EditorPair* pair : {&editorA_, &editorB_}) {
        if (!pair->box->isVisible())
            continue;
        if (!ValidateEditor(*pair)) {
            pair->box->setFocus(Qt::OtherFocusReason);
            return false;
        }
        validating_ = true;
        pair->box->hide();
        validating_ = false;
    }
    return true;
}

void fLumetra::ShowResultCell() {
    tOutputR_->setText(
        QString::fromStdString(mDataGridR_->TextMatrix(mDataGridR_->Row(), mDataGridR_->Col())));
}

bool fLumetra::HeldBack(QObject* watched, const QEvent& event) const {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        return watched->isWidgetType() && !progress_.Holds(static_cast<QWidget*>(watched));
    case QEvent::Shortcut: {
        // A shortcut goes to its action or QShortcut: only the progress box's own (its Escape,
        // the mnemonic of its Cancel) are heard.
        QObject* owner = watched;
        while (owner && !owner->isWidgetType())
            owner = owner->parent();
        return !owner || !progress_.Holds(static_cast<QWidget*>(owner));
    }
    default:
        return false;
    }
}

bool fLumetra::eventFilter(QObject* watched, QEvent* event) {
    // While an operation runs, the window is drawn but hears nothing but the progress box.
    if (computing_ && HeldBack(watched, *event))
        return true;
    switch (event->type()) {
    case QEvent::FocusOut:
        if (EditorPair* pair = PairOfBox(watched))
            EditorFocusLeaving(*pair, static_cast<QFocusEvent*>(event)->reason());
        break;
    case QEvent::KeyPress:
        if (EditorPair* pair = PairOfBox(watched);
            pair && pair->box->isVisible() && EditorKey(*pair, *static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::ContextMenu:
        // The menu of a press that a refused check kept from its control does not open either.
        if (swallowRelease_ && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == this)
            return true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (swallowPress_ && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == this) {
            swallowPress_ = false;
            swallowRelease_ = true;
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (swallowRelease_ && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == this) {
            swallowRelease_ = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}
