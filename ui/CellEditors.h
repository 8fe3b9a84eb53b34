#pragma once

#include "ui/OperandControls.h"

#include <QString>
#include <Qt>
#include <functional>

class GridView;
class MessageBoxes;
class Operands;
class QEvent;
class QKeyEvent;
class QLineEdit;
class QObject;
class QWidget;
class UndoHistory;

// The cell editors of operands A and B, each a box laid over its grid's current cell that
// stores a number when the focus leaves it or a key moves on, and the viewer box of the result
// grid's current cell.
class CellEditors {
public:
    // A paste into an open editor; false when the box pastes the text itself.
    using Paste = std::function<bool(OperandControls& operand)>;

    // working is true while an operation is under way: no editor opens then.
    CellEditors(QWidget* window, Operands& operands, GridView* result, QLineEdit* resultBox,
                UndoHistory& history, MessageBoxes& messages, const bool& working);

    void SetPaste(Paste paste) { paste_ = std::move(paste); }

    // Opens the operand's editor on its grid's current cell, with the text typed so far.
    void Open(OperandControls& operand, const QString& typed = QString());
    // Closes the editor without the check and gives the focus back to its grid.
    void Close(OperandControls& operand);
    // Runs the check of an editor that is open with the focus before a command that did not
    // move the focus; false when the check failed and the command must not go on.
    bool CommitOpen();
    void ShowResultCell();

    // The editors' share of the window's event filter: the focus leaving an editor, its keys,
    // and the mouse press a refused check kept from its control. True when the event is taken.
    bool Filter(QObject* watched, QEvent* event);

private:
    bool Validate(OperandControls& operand);
    void FocusLeaving(OperandControls& operand, Qt::FocusReason reason);
    // Stores the text, then opens the editor on the cell that many rows away, or closes it
    // when there is none.
    void Step(OperandControls& operand, int rows);
    // Return, Enter, Up, Down, Escape and a block pasted into an open editor; false for a key
    // the box handles itself.
    bool Key(OperandControls& operand, const QKeyEvent& key);
    bool InWindow(QObject* watched) const;

    QWidget* window_;
    Operands& operands_;
    GridView* result_;
    QLineEdit* resultBox_;
    UndoHistory& history_;
    MessageBoxes& messages_;
    const bool& working_;
    Paste paste_;
    // A refused check keeps the focus in the editor; the mouse press that tried to move it, and
    // its release, then have no further effect.
    bool swallowPress_ = false;
    bool swallowRelease_ = false;
    bool validating_ = false;
};
