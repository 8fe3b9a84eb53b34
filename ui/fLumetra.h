#pragma once

#include "ui/GridFiles.h"
#include "ui/MessageBoxes.h"
#include "ui/Operands.h"
#include "ui/ProgressBox.h"
#include "ui/UndoHistory.h"
#include "ui/fFunctions.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class CellEditors;
class GridCommands;
class GridView;
class QAction;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class WindowWorkbench;
class Workbench;

// The main window: the operand grids A and B with their size boxes and "E" buttons, the result
// grid R with its viewer box, the cell editors, the buttons and the menus. The operations reach
// the grids and the chooser's boxes through its workbench.
class fLumetra : public QMainWindow {
    Q_OBJECT
public:
    explicit fLumetra(QWidget* parent = nullptr);
    ~fLumetra() override;

    // Whether an operation is under way; while it is, nothing else may change a grid.
    bool Working() const { return working_; }
    // What the operations are given of the window.
    Workbench& workbench();

    // The chooser window while it exists, hidden or shown.
    fFunctions* chooser() const { return chooser_; }

    // Which file "Open..." or "Save As..." works on (tests give paths).
    void SetFilePathPicker(GridFiles::FilePathPicker picker);

    // The most bytes the history holds (tests set a small limit).
    void SetUndoByteLimit(std::size_t bytes) { history_.SetByteLimit(bytes); }

signals:
    // "Exit", "&Exit" or closing the window: the program ends.
    void programEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Whether the event is input that must not reach its receiver while an operation runs.
    bool HeldBack(QObject* watched, const QEvent& event) const;

private:
    void BuildControls();
    // The window's parts that work on its controls: editors, workbench, files, grid commands.
    void BuildParts();
    void ConnectControls();
    void BuildMenus();
    void SetTabOrder();
    void Load();

    void EnterSize(OperandControls& operand);
    void ShowAbout();
    void ToggleChooser();
    void Evaluate();
    fFunctions* EnsureChooser();
    void EndProgram();

    GridView* mDataGridA_ = nullptr;
    GridView* mDataGridB_ = nullptr;
    GridView* mDataGridR_ = nullptr;
    QLineEdit* tRowsA_ = nullptr;
    QLineEdit* tColumnsA_ = nullptr;
    QLineEdit* tRowsB_ = nullptr;
    QLineEdit* tColumnsB_ = nullptr;
    QLineEdit* tInputA_ = nullptr;
    QLineEdit* tInputB_ = nullptr;
    QLineEdit* tOutputR_ = nullptr;
    QPushButton* cEnterA_ = nullptr;
    QPushButton* cEnterB_ = nullptr;
    QPushButton* cAdd_ = nullptr;
    QPushButton* Command1_ = nullptr;
    QPushButton* cExit_ = nullptr;
    QFrame* Line1_ = nullptr;
    QMenu* mHelp_ = nullptr;
    QAction* mContents_ = nullptr;
    QAction* m1_ = nullptr;
    QAction* mAboutUs_ = nullptr;
    QAction* mExit_ = nullptr;

    Operands operands_;
    QPointer<fFunctions> chooser_;
    MessageBoxes messages_;
    ProgressBox progress_;
    UndoHistory history_;
    // An operation is under way (its message boxes included): nothing else may change a grid.
    bool working_ = false;
    std::unique_ptr<CellEditors> editors_;
    std::unique_ptr<WindowWorkbench> workbench_;
    std::unique_ptr<GridFiles> files_;
    std::unique_ptr<GridCommands> commands_;
};
