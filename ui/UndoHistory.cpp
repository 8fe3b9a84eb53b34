#include "ui/UndoHistory.h"

#include <QUndoCommand>
#include <new>
#include <utility>
#include <vector>

namespace {

class StepCommand : public QUndoCommand {
public:
    StepCommand(const QString& name, std::shared_ptr<UndoStep> step, std::size_t bytes)
        : QUndoCommand(name), step_(std::move(step)), bytes_(bytes) {}

    void undo() override { step_->Exchange(); }
    void redo() override {
        // The push calls redo once; the change itself was made before the step was pushed.
        if (std::exchange(pushed_, true))
            step_->Exchange();
    }

    const std::shared_ptr<UndoStep>& step() const { return step_; }
    std::size_t bytes() const { return bytes_; }

private:
    std::shared_ptr<UndoStep> step_;
    std::size_t bytes_;
    bool pushed_ = false;
};

const StepCommand& CommandAt(const QUndoStack& stack, int index) {
    // Every command on the stack is one of ours.
    return static_cast<const StepCommand&>(*stack.command(index));
}

} // namespace

UndoHistory::UndoHistory() {
    stack_.setUndoLimit(kMostSteps);
}

void UndoHistory::Push(const QString& name, std::unique_ptr<UndoStep> step) {
    const std::size_t bytes = step ? step->Bytes() : 0;
    if (!step || bytes > byteLimit_) {
        stack_.clear();
        return;
    }
    try {
        stack_.push(new StepCommand(name, std::move(step), bytes));
        KeepWithinBytes();
    } catch (const std::bad_alloc&) {
        // The change is made and stands; without its step, nothing before it can be undone.
        stack_.clear();
    }
}

std::size_t UndoHistory::Bytes() const {
    std::size_t bytes = 0;
    for (int i = 0; i < stack_.count(); ++i)
        bytes += CommandAt(stack_, i).bytes();
    return bytes;
}

void UndoHistory::KeepWithinBytes() {
    std::size_t bytes = Bytes();
    if (bytes <= byteLimit_)
        return;
    int first = 0;
    while (bytes > byteLimit_)
        bytes -= CommandAt(stack_, first++).bytes();
    struct Kept {
        QString name;
        std::shared_ptr<UndoStep> step;
        std::size_t bytes;
    };
    std::vector<Kept> kept;
    for (int i = first; i < stack_.count(); ++i) {
        const StepCommand& command = CommandAt(stack_, i);
        kept.push_back({command.text(), command.step(), command.bytes()});
    }
    // Right after a push every command stands done, so the stack is rebuilt with none undone.
    stack_.clear();
    for (Kept& k : kept)
        stack_.push(new StepCommand(k.name, std::move(k.step), k.bytes));
}
