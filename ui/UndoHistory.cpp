#include "ui/UndoHistory.h"

#include "evaluate/grid/CellRow.h"

#include <QList>
#include <QUndoCommand>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// What a command adds to its step: itself, Qt's private part of it (its name, its menu text and
// its list of children), the shared step's count, and the name's characters, which the two
// texts share.
std::size_t CommandBytes(const QString& name) {
    const std::size_t nameBytes =
        name.isEmpty()
            ? 0
            : HeapBlockBytes(sizeof(QArrayData) +
                             (static_cast<std::size_t>(name.size()) + 1) * sizeof(QChar));
    return HeapBlockBytes(sizeof(StepCommand)) +
           HeapBlockBytes(2 * sizeof(QString) + sizeof(QList<QUndoCommand*>) + 2 * sizeof(int)) +
           HeapBlockBytes(2 * sizeof(void*) + 2 * sizeof(int)) + nameBytes;
}

// The allocator keeps the blocks of the steps dropped, each thread's arena apart, for blocks to
// come; those would stay resident beside the history's budget. Their whole pages go back when
// they are many: the walk over the free blocks takes some milliseconds.
void GiveBackFreedPages(std::size_t freedBytes) {
    constexpr std::size_t kGiveBackFrom = std::size_t{8} << 20;
#if defined(__GLIBC__)
    if (freedBytes >= kGiveBackFrom)
        malloc_trim(0);
#else
    (void)freedBytes;
#endif
}

} // namespace

UndoHistory::UndoHistory() {
    stack_.setUndoLimit(kMostSteps);
}

void UndoHistory::Push(const QString& name, std::unique_ptr<UndoStep> step) {
    // A step too large to hold tells the largest size, which the command's bytes must not wrap.
    const std::size_t stepBytes = step ? step->Bytes() : 0;
    const std::size_t bytes = stepBytes + CommandBytes(name);
    if (!step || stepBytes > byteLimit_ || bytes > byteLimit_) {
        // A step that was never kept, like one whose copy found no room, holds nothing.
        const bool holds = step && stepBytes != std::numeric_limits<std::size_t>::max();
        step.reset();
        Empty(holds ? stepBytes : 0);
        return;
    }
    try {
        stack_.push(new StepCommand(name, std::move(step), bytes));
        KeepWithinBytes();
    } catch (const std::bad_alloc&) {
        // The change is made and stands; without its step, nothing before it can be undone.
        Clear();
    }
}

void UndoHistory::Clear() {
    Empty(0);
}

void UndoHistory::Empty(std::size_t alsoFreed) {
    const std::size_t held = Bytes();
    stack_.clear();
    GiveBackFreedPages(held + alsoFreed);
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
    const std::size_t dropped = Bytes() - bytes;
    stack_.clear();
    for (Kept& k : kept)
        stack_.push(new StepCommand(k.name, std::move(k.step), k.bytes));
    GiveBackFreedPages(dropped);
}
