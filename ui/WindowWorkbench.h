#pragma once

#include "ui/fFunctions.h"

#include "evaluate/operations/Workbench.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>

class ContentsStep;
class GridView;
class MessageBoxes;
class Operands;
class ProgressBox;
class QWidget;
class UndoHistory;

// The workbench through which the operations reach the window: they read the grids' stores
// directly, and their results go in through the views, so that the grids redraw and the
// history records them as one step of the operation.
class WindowWorkbench : public Workbench {
public:
    // chooser gives the operation chooser, made if need be.
    WindowWorkbench(QWidget* window, Operands& operands, GridView* result,
                    std::function<fFunctions*()> chooser, MessageBoxes& messages,
                    ProgressBox& progress, UndoHistory& history);
    ~WindowWorkbench() override;

    // The stores of the grids, to be read: an operation writes only through ReplaceContents.
    CellGrid& GridA() override;
    CellGrid& GridB() override;
    CellGrid& GridR() override;
    MemoryGrid::Look LookOf(const CellGrid& grid) const override;
    // While an operation's step is open, it keeps the grid's former store (contents is then
    // left empty) and the boxes' former texts.
    void ReplaceContents(CellGrid& grid, MemoryGrid& contents) override;
    void SetRowsAText(const std::string& text) override;
    void SetColumnsAText(const std::string& text) override;
    std::string ChooserText(ChooserBox box) override;
    MessageSink& Messages() override;
    NumberFormat Format() const override;
    bool KeepGoing(double done) override;
    void RunWork(const std::function<void()>& work) override;

    // An operation is about to run: what it writes into the grids, until EndOperationStep, is
    // one step named for it.
    void BeginOperationStep(fFunctions::Option option);
    // The operation has written all it will: its step joins the history if it wrote anything.
    void EndOperationStep();
    // Whether long work is under way, during which input is held back from all but the
    // progress box.
    bool Computing() const { return computing_; }

private:
    // The view of a grid given as its store (or as the view itself).
    GridView& ViewOf(const CellGrid& grid) const;

    QWidget* window_;
    Operands& operands_;
    GridView* result_;
    std::function<fFunctions*()> chooser_;
    MessageBoxes& messages_;
    ProgressBox& progress_;
    UndoHistory& history_;
    std::unique_ptr<ContentsStep> operationStep_;
    QString operationName_;
    bool computing_ = false;
};
