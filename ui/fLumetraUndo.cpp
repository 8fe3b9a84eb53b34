// Undo and redo of the changes to the grids, and the workbench calls that record an operation's
// writes into its step.
#include "ui/fLumetra.h"

#include "ui/GridView.h"
#include "ui/UndoSteps.h"
#include "ui/WindowTexts.h"

#include "evaluate/GridExchange.h"

#include <QAction>
#include <QLineEdit>
#include <iterator>
#include <new>

void fLumetra::BeginOperationStep(fFunctions::Option option) {
    static_assert(std::size(wintext::kOperationSteps) == fFunctions::kOptionCount);
    operationStep_ = std::make_unique<ContentsStep>();
    operationName_ = QString::fromUtf8(wintext::kOperationSteps[static_cast<int>(option)]);
}

void fLumetra::EndOperationStep() {
    if (operationStep_ && !operationStep_->Empty())
        history_.Push(operationName_, std::move(operationStep_));
    operationStep_.reset();
}

void fLumetra::ReplaceContents(CellGrid& grid, MemoryGrid& contents) {
    if (operationStep_)
        operationStep_->Replace(grid, contents);
    else
        grid.SwapContents(contents);
}

void fLumetra::SetRowsAText(const std::string& text) {
    if (operationStep_)
        operationStep_->KeepBoxes(tRowsA_, tColumnsA_);
    tRowsA_->setText(QString::fromStdString(text));
}

void fLumetra::SetColumnsAText(const std::string& text) {
    if (operationStep_)
        operationStep_->KeepBoxes(tRowsA_, tColumnsA_);
    tColumnsA_->setText(QString::fromStdString(text));
}

void fLumetra::Undo() {
    // An operation under way owns the grids until it has written its result.
    if (working_ || !CommitOpenEditor())
        return;
    TakeStep([this] { history_.Stack().undo(); });
}

void fLumetra::Redo() {
    if (working_ || !CommitOpenEditor())
        return;
    TakeStep([this] { history_.Stack().redo(); });
}

void fLumetra::TakeStep(const std::function<void()>& take) {
    try {
        take();
    } catch (const std::bad_alloc&) {
        // A step copies the texts it takes out before it changes a grid, but its writes may
        // still have been cut short: the history, which could no longer give the grids back
        // exactly, is emptied.
        history_.Clear();
        ShowErrorBox(messages_, wintext::kStepNoMemory);
    }
}

QString fLumetra::StepName(const char* name, const GridView& grid) const {
    return QString::fromUtf8(name).replace("{grid}", &grid == mDataGridA_ ? "A" : "B");
}
