#include "ui/GridCommands.h"

#include "ui/CellEditors.h"
#include "ui/GridFiles.h"
#include "ui/GridView.h"
#include "ui/LocaleFormat.h"
#include "ui/MessageBoxes.h"
#include "ui/Operands.h"
#include "ui/UndoHistory.h"
#include "ui/UndoSteps.h"
#include "ui/WindowTexts.h"

#include "evaluate/GridExchange.h"
#include "evaluate/Messages.h"
#include "evaluate/grid/GridBlock.h"
#include "evaluate/text/CellBlock.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QUndoStack>
#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <variant>

namespace {

// Makes the action a menu command with the theme's icon that is also a key of the focused grid.
void AddToGrid(GridView* grid, QMenu* menu, QAction* action, const char* name, const char* icon,
               QKeySequence::StandardKey key, std::function<void()> run) {
    action->setObjectName(name);
    action->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
    action->setShortcuts(key);
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, grid, std::move(run));
    grid->addAction(action);
    menu->addAction(action);
}

QAction* AddCommand(GridView* grid, QMenu* menu, const char* name, const char* text,
                    const char* icon, QKeySequence::StandardKey key, std::function<void()> run) {
    auto* action = new QAction(QString::fromUtf8(text), grid);
    AddToGrid(grid, menu, action, name, icon, key, std::move(run));
    return action;
}

// Gives the action the key where the platform's theme defines none for its standard key.
void FallBackKey(QAction* action, const QKeySequence& key) {
    if (action->shortcuts().isEmpty())
        action->setShortcut(key);
}

// Whether a text pasted into an open editor is meant as a block rather than as the cell's text:
// it reads as more than one cell, or it is refused but spans lines or Tabs.
bool HoldsSeveralCells(const std::string& text, const std::variant<CellBlock, BlockRefusal>& read) {
    if (const auto* block = std::get_if<CellBlock>(&read))
        return block->texts.size() > 1;
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return false;
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.find_first_of("\t\r\n", first) < last;
}

std::string ClipboardText() {
    return QGuiApplication::clipboard()->text().toStdString();
}

} // namespace

GridCommands::GridCommands(Operands& operands, GridView* result, CellEditors& editors,
                           GridFiles& files, UndoHistory& history, MessageBoxes& messages,
                           const bool& working)
    : operands_(operands), result_(result), editors_(editors), files_(files), history_(history),
      messages_(messages), working_(working) {}

void GridCommands::Build() {
    struct Commands {
        GridView* grid;
        OperandControls* operand; // A and B take pastes; R holds results only
        const char* menuName;
        const char* accessibleName;
    };
    for (const Commands& c :
         {Commands{operands_.a.grid, &operands_.a, "mCellsA", wintext::kCellsOfAMenuName},
          Commands{operands_.b.grid, &operands_.b, "mCellsB", wintext::kCellsOfBMenuName},
          Commands{result_, nullptr, "mCellsR", wintext::kCellsOfRMenuName}}) {
        GridView* grid = c.grid;
        auto* menu = new QMenu(grid);
        menu->setObjectName(c.menuName);
        menu->setAccessibleName(c.accessibleName);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // A popup, not a modal loop: the window's events go on while the menu is open.
        QObject::connect(
            grid, &QWidget::customContextMenuRequested, menu,
            [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
        // One history for the window: every grid's menu and keys step through all of it. The
        // stack names the step in the item and enables it; the window takes the step, after
        // its own checks.
        QUndoStack* stack = &history_.Stack();
        QAction* undo = stack->createUndoAction(grid, QString::fromUtf8(wintext::kUndoItem));
        QObject::disconnect(undo, &QAction::triggered, stack, &QUndoStack::undo);
        AddToGrid(grid, menu, undo, "aUndo", wintext::kUndoIcon, QKeySequence::Undo,
                  [this] { Undo(); });
        QAction* redo = stack->createRedoAction(grid, QString::fromUtf8(wintext::kRedoItem));
        QObject::disconnect(redo, &QAction::triggered, stack, &QUndoStack::redo);
        AddToGrid(grid, menu, redo, "aRedo", wintext::kRedoIcon, QKeySequence::Redo,
                  [this] { Redo(); });
        menu->addSeparator();
        AddCommand(grid, menu, "aCopy", wintext::kCopyItem, wintext::kCopyIcon, QKeySequence::Copy,
                   [this, grid] { CopyBlock(*grid, CopyForm::Tabs); });
        AddCommand(grid, menu, "aCopyAsMatrix", wintext::kCopyAsMatrixItem, wintext::kCopyIcon,
                   QKeySequence::UnknownKey, [this, grid] { CopyBlock(*grid, CopyForm::Matrix); });
        if (OperandControls* operand = c.operand) {
            AddCommand(grid, menu, "aPaste", wintext::kPasteItem, wintext::kPasteIcon,
                       QKeySequence::Paste, [this, operand] { PasteBlock(*operand); });
            AddCommand(grid, menu, "aClear", wintext::kClearItem, wintext::kClearIcon,
                       QKeySequence::Delete, [this, grid] { ClearBlock(*grid); });
            FallBackKey(AddCommand(grid, menu, "aOpen", wintext::kOpenItem, wintext::kOpenIcon,
                                   QKeySequence::Open, [this, operand] { files_.Open(*operand); }),
                        QKeySequence(Qt::CTRL | Qt::Key_O));
            files_.AcceptDrops(*operand);
        }
        FallBackKey(AddCommand(grid, menu, "aSaveAs", wintext::kSaveAsItem, wintext::kSaveAsIcon,
                               QKeySequence::SaveAs, [this, grid] { files_.SaveAs(*grid); }),
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    }
}

void GridCommands::CopyBlock(const GridView& grid, CopyForm form) {
    const CellRange range = grid.SelectedBlock();
    if (range.cells() > kMostCopiedCells) {
        ShowErrorBox(messages_, msg::kCopyTooLarge);
        return;
    }
    const CellBlock block = GridBlock(grid, range.top, range.left, range.rows, range.cols);
    const std::string text =
        form == CopyForm::Tabs ? TabText(block) : MatrixText(block, LocaleFormat());
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void GridCommands::PasteBlock(OperandControls& operand) {
    if (working_)
        return;
    WritePastedBlock(operand, ReadCellBlock(ClipboardText(), LocaleFormat()));
}

bool GridCommands::PasteIntoEditor(OperandControls& operand) {
    const std::string text = ClipboardText();
    const auto read = ReadCellBlock(text, LocaleFormat());
    if (HoldsSeveralCells(text, read)) {
        WritePastedBlock(operand, read);
        return true;
    }
    // One cell goes into the box as the block reads it, without the line end a spreadsheet
    // copies after it; any other text the box pastes itself.
    if (const auto* block = std::get_if<CellBlock>(&read)) {
        operand.editor->insert(QString::fromStdString(block->texts.front()));
        return true;
    }
    return false;
}

void GridCommands::WritePastedBlock(OperandControls& operand, const BlockReading& read) {
    if (const auto* refusal = std::get_if<BlockRefusal>(&read)) {
        ShowErrorBox(messages_, refusal->message);
        return;
    }
    const CellBlock& block = std::get<CellBlock>(read);
    GridView& grid = *operand.grid;
    const std::int32_t top = grid.Row();
    const std::int32_t left = grid.Col();
    if (std::int64_t{top} + block.rows > kMaxGridCount ||
        std::int64_t{left} + block.cols > kMaxGridCount) {
        ShowErrorBox(messages_, msg::kBlockTooLarge);
        return;
    }
    // The block takes the place of whatever was being typed.
    if (operand.editor->isVisible())
        editors_.Close(operand);
    const std::int32_t rows = grid.Rows();
    const std::int32_t cols = grid.Cols();
    const std::int32_t rowsAfter = std::max(rows, top + block.rows);
    const std::int32_t colsAfter = std::max(cols, left + block.cols);
    const bool grows = rowsAfter > rows || colsAfter > cols;
    // A growth formats the grid and sets its size boxes; they come back with the former size.
    std::optional<SizeBoxTexts> boxes;
    if (grows)
        boxes.emplace(operand.rowsBox, operand.columnsBox);
    auto step = MakeStep<RegionStep>(grid, CellRange{top, left, block.rows, block.cols}, rowsAfter,
                                     colsAfter, grows, std::move(boxes), history_.ByteLimit());
    grid.WriteBlock(top, left, block);
    // A grown grid is formatted and its size boxes are set as its "E" button leaves them.
    if (grid.Rows() > rows)
        FormatRows(grid, grid.Rows());
    if (grid.Cols() > cols)
        FormatColumns(grid, grid.Cols());
    if (grid.Rows() > rows || grid.Cols() > cols) {
        operand.rowsBox->setText(QString::number(grid.Rows()));
        operand.columnsBox->setText(QString::number(grid.Cols()));
    }
    grid.SelectBlock({top, left, block.rows, block.cols});
    history_.Push(operands_.StepName(wintext::kStepPaste, grid), std::move(step));
}

void GridCommands::ClearBlock(GridView& grid) {
    if (working_)
        return;
    const CellRange range = grid.SelectedBlock();
    auto step = MakeStep<RegionStep>(grid, range, grid.Rows(), grid.Cols(), false, std::nullopt,
                                     history_.ByteLimit());
    grid.ClearBlock(range);
    // Empty cells cleared change nothing.
    if (!step || step->HoldsText())
        history_.Push(operands_.StepName(wintext::kStepClear, grid), std::move(step));
}

void GridCommands::Undo() {
    // An operation under way owns the grids until it has written its result.
    if (working_ || !editors_.CommitOpen())
        return;
    TakeStep([this] { history_.Stack().undo(); });
}

void GridCommands::Redo() {
    if (working_ || !editors_.CommitOpen())
        return;
    TakeStep([this] { history_.Stack().redo(); });
}

void GridCommands::TakeStep(const std::function<void()>& take) {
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
