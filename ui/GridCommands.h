#pragma once

#include "ui/OperandControls.h"

#include "evaluate/text/CellBlock.h"

#include <functional>
#include <variant>

class CellEditors;
class GridFiles;
class GridView;
class MessageBoxes;
class Operands;
class UndoHistory;

// The grids' context menus and block keys: undo and redo, copy a block as text, paste one into
// A or B, clear one; open a file into A or B, save any grid.
class GridCommands {
public:
    // working is true while an operation is under way: no command changes a grid then.
    GridCommands(Operands& operands, GridView* result, CellEditors& editors, GridFiles& files,
                 UndoHistory& history, MessageBoxes& messages, const bool& working);

    // Gives each grid its menu and keys: copy, and for A and B paste, clear and open.
    void Build();
    // A paste in an open editor: several cells are a block, one cell goes into the box; false
    // when the box pastes the text itself.
    bool PasteIntoEditor(OperandControls& operand);

private:
    enum class CopyForm { Tabs, Matrix };
    using BlockReading = std::variant<CellBlock, BlockRefusal>;

    void CopyBlock(const GridView& grid, CopyForm form);
    void PasteBlock(OperandControls& operand);
    void WritePastedBlock(OperandControls& operand, const BlockReading& read);
    void ClearBlock(GridView& grid);
    void Undo();
    void Redo();
    // Runs an undo or a redo; one that finds no memory gets a message box and empties the
    // history.
    void TakeStep(const std::function<void()>& take);

    Operands& operands_;
    GridView* result_;
    CellEditors& editors_;
    GridFiles& files_;
    UndoHistory& history_;
    MessageBoxes& messages_;
    const bool& working_;
};
