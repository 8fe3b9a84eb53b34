#pragma once

#include "ui/OperandControls.h"

#include <QString>
#include <functional>

class CellEditors;
class GridView;
class MessageBoxes;
class Operands;
class ProgressBox;
class QWidget;
class UndoHistory;
class Workbench;

// Matrix files: open one into A or B (from the menu or by a drop), save any grid. The grammars
// are the evaluator's; here are the bytes, the dialogs and the grids.
class GridFiles {
public:
    // Which file "Open..." or "Save As..." works on, given the folder used last: the file
    // dialogs, unless a picker is set (tests give paths); an empty path cancels.
    enum class FileDialog { Open, Save };
    using FilePathPicker = std::function<QString(FileDialog dialog, const QString& folder)>;

    // A file is read through work's RunWork and KeepGoing; working is true meanwhile, and while
    // it is, no file command starts.
    GridFiles(QWidget* window, Operands& operands, CellEditors& editors, Workbench& work,
              ProgressBox& progress, UndoHistory& history, MessageBoxes& messages, bool& working);

    void SetFilePathPicker(FilePathPicker picker) { pickPath_ = std::move(picker); }

    // "Open...": reads a chosen file into the operand's grid.
    void Open(OperandControls& operand);
    void SaveAs(const GridView& grid);
    // A local file dropped onto the operand's grid is opened into it.
    void AcceptDrops(OperandControls& operand);

private:
    QString PickPath(FileDialog dialog);
    // Reads the file into the operand's grid, which takes its size; a refusal changes nothing.
    void OpenPath(OperandControls& operand, const QString& path);

    QWidget* window_;
    Operands& operands_;
    CellEditors& editors_;
    Workbench& work_;
    ProgressBox& progress_;
    UndoHistory& history_;
    MessageBoxes& messages_;
    bool& working_;
    FilePathPicker pickPath_;
};
