#pragma once

// Every text the windows show of their own, beside the captions of the controls, which stand
// with their places. The messages of the operations are in evaluate/Messages.h.
namespace wintext {

inline constexpr char kMainTitle[] = "Form1";

inline constexpr char kHelpMenu[] = "&Help";
inline constexpr char kContentsItem[] = "&Contents";
inline constexpr char kAboutItem[] = "&About Us";
inline constexpr char kExitCommand[] = "&Exit";

// The context menus of the grids, with their mnemonics.
inline constexpr char kCopyItem[] = "&Copy";
inline constexpr char kCopyAsMatrixItem[] = "Copy As &Matrix";
inline constexpr char kPasteItem[] = "&Paste";
inline constexpr char kClearItem[] = "C&lear";
inline constexpr char kOpenItem[] = "&Open...";
inline constexpr char kSaveAsItem[] = "Save &As...";

// The grids' undo and redo items; each is followed by the name of its step when there is one.
// Their texts stay as written ("Undo Multiply"): the step's name follows at once.
inline constexpr char kUndoItem[] = "Undo";
inline constexpr char kRedoItem[] = "Redo";

// The theme's icons of the context menus' items.
inline constexpr char kUndoIcon[] = "edit-undo";
inline constexpr char kRedoIcon[] = "edit-redo";
inline constexpr char kCopyIcon[] = "edit-copy";
inline constexpr char kPasteIcon[] = "edit-paste";
inline constexpr char kClearIcon[] = "edit-clear";
inline constexpr char kOpenIcon[] = "document-open";
inline constexpr char kSaveAsIcon[] = "document-save-as";

// The tooltips of the controls whose caption does not tell what they do.
inline constexpr char kEnterATip[] = "Give Operand A The Number Of Rows And Columns Entered";
inline constexpr char kEnterBTip[] = "Give Operand B The Number Of Rows And Columns Entered";
inline constexpr char kRowsATip[] =
    "Number Of Rows Of Operand A, From 1 To 32767, Set By Its E Button";
inline constexpr char kColumnsATip[] =
    "Number Of Columns Of Operand A, From 1 To 32767, Set By Its E Button";
inline constexpr char kRowsBTip[] =
    "Number Of Rows Of Operand B, From 1 To 32767, Set By Its E Button";
inline constexpr char kColumnsBTip[] =
    "Number Of Columns Of Operand B, From 1 To 32767, Set By Its E Button";
inline constexpr char kFunctionsTip[] = "Show Or Hide The Functions To Choose From";
inline constexpr char kEvaluateTip[] = "Evaluate The Function Chosen In Functions";
inline constexpr char kResultCellTip[] = "The Whole Text Of The Result Cell Clicked Last";

// An undo or a redo that finds no memory for what it puts back.
inline constexpr char kStepNoMemory[] = "There Is Not Enough Memory To Take This Step";

// The names of the steps of the history; {grid} is the operand, A or B.
inline constexpr char kStepEditCell[] = "Edit Cell Of {grid}";
inline constexpr char kStepResize[] = "Resize {grid}";
inline constexpr char kStepPaste[] = "Paste Into {grid}";
inline constexpr char kStepClear[] = "Clear Cells Of {grid}";
inline constexpr char kStepOpen[] = "Open File Into {grid}";
// An operation's step, in the order of the chooser's options.
inline constexpr const char* kOperationSteps[] = {
    "Move",      "Exchange Rows", "Exchange Columns", "Rotate Right", "Rotate Bottom",
    "Transpose", "Add",           "Multiply",         "Trace",        "Determinant",
    "Adjoint",   "Inverse",
};

// The file dialogs.
inline constexpr char kOpenTitle[] = "Open Matrix";
inline constexpr char kSaveAsTitle[] = "Save Matrix As";
inline constexpr char kOpenFilter[] = "Matrix files (*.csv *.tsv *.txt *.mtx);;All files (*)";
inline constexpr char kSaveFilter[] = "Comma-separated values (*.csv);;Tab-separated values "
                                      "(*.tsv *.txt);;Matrix Market (*.mtx)";

// The size boxes' messages, titled "Error".
inline constexpr char kNumericRows[] = "Enter Numeric Value For Number Of Rows";
inline constexpr char kNumericColumns[] = "Enter Numeric Value For Number Of Columns";
inline constexpr char kRowsRange[] = "Enter A Number Of Rows From 1 To 32767";
inline constexpr char kColumnsRange[] = "Enter A Number Of Columns From 1 To 32767";

// The About box: a notice naming the maker, then its e-mail and web addresses, each indented.
inline constexpr char kAboutTitle[] = "About Us";
inline constexpr char kAboutNotice[] = "Lumetra matrix calculator, made by the Lumetra team";
inline constexpr char kAboutEmail[] = "lumetra@lumetra.example";
inline constexpr char kAboutWeb[] = "https://www.lumetra.example";
inline constexpr int kAboutIndent = 18;

// The box of a long operation.
inline constexpr char kEvaluating[] = "Evaluating, Please Wait";
inline constexpr char kCancel[] = "Cancel";

// What a screen reader says of controls whose caption does not tell them apart.
inline constexpr char kResultCellName[] = "Result cell";
inline constexpr char kCellOfAName[] = "Cell of operand A";
inline constexpr char kCellOfBName[] = "Cell of operand B";
inline constexpr char kGridAName[] = "OPERAND A";
inline constexpr char kGridBName[] = "OPERAND B";
inline constexpr char kGridRName[] = "RESULT";
inline constexpr char kCellsOfAMenuName[] = "Cells of operand A";
inline constexpr char kCellsOfBMenuName[] = "Cells of operand B";
inline constexpr char kCellsOfRMenuName[] = "Cells of the result";
inline constexpr char kEnterADescription[] = "Applies the size boxes of operand A";
inline constexpr char kEnterBDescription[] = "Applies the size boxes of operand B";
inline constexpr char kSizeOfADescription[] = "Operand A";
inline constexpr char kSizeOfBDescription[] = "Operand B";
inline constexpr char kChooserName[] = "Functions";
inline constexpr char kRotateRightTimesName[] = "Times to rotate right";
inline constexpr char kRotateBottomTimesName[] = "Times to rotate bottom";

} // namespace wintext
