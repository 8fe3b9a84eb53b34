#pragma once

#include "ui/UndoSteps.h"

#include <QString>
#include <QUndoStack>
#include <cstddef>
#include <memory>

// The user's changes to the grids, as steps on a QUndoStack that is kept to at most 100 steps
// and at most a number of bytes held, dropping the oldest steps first.
//
// QUndoStack drops the oldest command by count, but cannot drop one by size. So each command
// knows the bytes of its step, measured when it is pushed (all commands then stand done, as
// their steps were made), and when the steps held pass the byte limit the stack is emptied and
// the newest steps that fit are pushed onto it again. The steps are shared with their commands,
// so they move from the old commands to the new ones without a copy; a pushed command's first
// redo does nothing, since its change is already made.
class UndoHistory {
public:
    static constexpr int kMostSteps = 100;
    static constexpr std::size_t kMostBytes = std::size_t{256} << 20;

    UndoHistory();

    // The step's change is made: the step holds what it replaced. A step larger than the byte
    // limit cannot be held, nor one that finds no memory; the history is emptied instead, since
    // nothing before it could be undone without it.
    // No step at all (none could be made) empties the history too.
    void Push(const QString& name, std::unique_ptr<UndoStep> step);
    // The bytes the steps and their commands hold, as measured when each was pushed, the
    // allocator's headers and rounding included.
    std::size_t Bytes() const;
    // Empties the history and gives the pages its steps held back to the system.
    void Clear();
    // Takes effect from the next step pushed.
    void SetByteLimit(std::size_t bytes) { byteLimit_ = bytes; }
    std::size_t ByteLimit() const { return byteLimit_; }

    QUndoStack& Stack() { return stack_; }
    const QUndoStack& Stack() const { return stack_; }

private:
    void KeepWithinBytes();
    // Clear, with the pages of a step of alsoFreed bytes just let go given back too.
    void Empty(std::size_t alsoFreed);

    QUndoStack stack_;
    std::size_t byteLimit_ = kMostBytes;
};
