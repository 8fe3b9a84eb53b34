#pragma once

#include "evaluate/operations/Workbench.h"
#include "evaluate/text/CellBlock.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgressBox.h"
#include "ui/UndoHistory.h"
#include "ui/fFunctions.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class GridView;
class QAction;
class QFrame;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;
class ContentsStep;

// The main window: the operand grids A and B with their size boxes and "E" buttons, the result
// grid R with its viewer box, the cell editors, the buttons and the menus. It is also the
// workbench through which the operations reach the grids and the chooser's boxes.
class fLumetra : public QMainWindow, public Workbench {
    Q_OBJECT
public:
    explicit fLumetra(QWidget* parent = nullptr);
    ~fLumetra() override;

    CellGrid& GridA() override;
    CellGrid& GridB() override;
    CellGrid& GridR() override;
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
    // Whether an operation is under way; while it is, nothing else may change a grid.
    bool Working() const { return working_; }

    // The chooser window while it exists, hidden or shown.
    fFunctions* chooser() const { return chooser_; }

    // Which file "Open..." or "Save As..." works on, given the folder used last: the file
    // dialogs, unless a chooser is set (tests give paths); an empty path cancels.
    enum class FileDialog { Open, Save };
    using FileChooser = std::function<QString(FileDialog dialog, const QString& folder)>;
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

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
    // An operand grid, the editor box laid over its cells and the grid's size boxes.
    struct EditorPair {
        GridView* grid;
        QLineEdit* box;
        QLineEdit* rowsBox;
        QLineEdit* columnsBox;
    };

    void BuildControls();
    // The context menus of the grids and their keys: copy, and for A and B paste and clear.
    void BuildGridCommands();
    void BuildMenus();
    void SetTabOrder();
    void Load();

    void EnterSize(GridView* grid, QLineEdit* rowsBox, QLineEdit* columnsBox);
    void ShowAbout();
    void ToggleChooser();
    void Evaluate();
    fFunctions* EnsureChooser();
    void EndProgram();

    // Cell editor.
    void OpenEditor(EditorPair& pair, const QString& typed = QString());
    bool ValidateEditor(EditorPair& pair);
    void EditorFocusLeaving(EditorPair& pair, Qt::FocusReason reason);
    // Closes the editor without the check and gives the focus back to its grid.
    void CloseEditor(EditorPair& pair);
    // Stores the text, then opens the editor on the cell that many rows away, or closes it
    // when there is none.
    void StepEditor(EditorPair& pair, int rows);
    // Return, Enter, Up, Down, Escape and a block pasted into an open editor; false for a key
    // the box handles itself.
    bool EditorKey(EditorPair& pair, const QKeyEvent& key);
    EditorPair* PairOfBox(QObject* box);
    // Runs the check of an editor that is open with the focus before a command that did not
    // move the focus; false when the check failed and the command must not go on.
    bool CommitOpenEditor();
    void ShowResultCell();

    // Block commands.
    enum class CopyForm { Tabs, Matrix };
    void CopyBlock(const GridView& grid, CopyForm form);
    void PasteBlock(EditorPair& pair);
    // A paste in an open editor: several cells are a block, one cell goes into the box; false
    // when the box pastes the text itself.
    bool PasteIntoEditor(EditorPair& pair);
    using BlockReading = std::variant<CellBlock, BlockRefusal>;
    void WritePastedBlock(EditorPair& pair, const BlockReading& read);
    void ClearBlock(GridView& grid);

    // Undo and redo. The grids' menus show the names of the steps.
    // An operation is about to run: what it writes into the grids through the workbench, until
    // EndOperationStep, is one step named for it.
    void BeginOperationStep(fFunctions::Option option);
    // The operation has written all it will: its step joins the history if it wrote anything.
    void EndOperationStep();
    void Undo();
    void Redo();
    // Runs an undo or a redo; one that finds no memory gets a message box and empties the
    // history.
    void TakeStep(const std::function<void()>& take);
    // A step's name, with the letter of the operand grid it changed.
    QString StepName(const char* name, const GridView& grid) const;

    // File commands.
    QString ChooseFile(FileDialog dialog);
    void OpenFile(EditorPair& pair);
    // Reads the file into the pair's grid, which takes its size; a refusal changes nothing.
    void OpenPath(EditorPair& pair, const QString& path);
    void SaveGridAs(const GridView& grid);
    // A local file dropped onto the pair's grid is opened into it.
    void AcceptFileDrops(EditorPair& pair);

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

    EditorPair editorA_{};
    EditorPair editorB_{};
    QPointer<fFunctions> chooser_;
    MessageBoxes messages_;
    ProgressBox progress_;
    FileChooser chooseFile_;
    UndoHistory history_;
    std::unique_ptr<ContentsStep> operationStep_;
    QString operationName_;
    // A refused check keeps the focus in the editor; the mouse press that tried to move it, and
    // its release, then have no further effect.
    bool swallowPress_ = false;
    bool swallowRelease_ = false;
    bool validating_ = false;
    // An operation is under way (its message boxes included): nothing else may change a grid.
    bool working_ = false;
    // Its long part runs on a worker: input is held back from everything but the progress box.
    bool computing_ = false;
};
