/*
 * Builds the main window and turns its clicks, keys and menu commands into changes of the grids.
 * The constructor creates the controls, gathers those of each operand into operands_, and only
 * then makes the editors, workbench, file and command parts that share them. Most buttons first
 * ask the editors to commit an open cell and do nothing if that is refused. An evaluation reads
 * the selected option from the chooser and runs it through the workbench, with working_ set for
 * its whole length. That flag turns away a second evaluation, a resize and closing, while an
 * application-wide event filter holds back input during long work.
 */
#include "ui/fLumetra.h"

#include "ui/Captions.h"
#include "ui/CellEditors.h"
#include "ui/GridCommands.h"
#include "ui/GridView.h"
#include "ui/LocaleFormat.h"
#include "ui/Twips.h"
#include "ui/UndoSteps.h"
#include "ui/WindowTexts.h"
#include "ui/WindowWorkbench.h"
#include "ui/fFunctions.h"

#include "evaluate/GridExchange.h"
#include "evaluate/operations/cEvaluate.h"
#include "evaluate/text/CellBlock.h"
#include "evaluate/text/NumberText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

namespace {

// These sizes and positions are in twips. At 96 dpi, with 15 twips to a pixel, the client area is
// 609 by 454 pixels.
constexpr int kClientWidth = 9135;
constexpr int kClientHeight = 6810;
constexpr int kClientLeft = 3105;
constexpr int kClientTop = 2685;
constexpr int kChooserLeft = 5280;
constexpr int kChooserTop = 3720;

// A text converted to a 32-bit whole number, halves to even; nothing when it is out of range.
std::optional<std::int32_t> WholeNumber(double value) {
    // Rounding comes before the range test, so the test sees the value that will be cast: 2.5
    // becomes 2 and 3.5 becomes 4.
    const double whole = RoundHalfEven(value);
    // Written as a negated "in range" test so that a NaN, for which both comparisons are false, is
    // also turned into nothing instead of reaching the cast.
    if (!(whole >= std::numeric_limits<std::int32_t>::min() &&
          whole <= std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(whole);
}

} // namespace

// The order of the steps counts. BuildControls also makes commands_, which is used right after the
// menus are built, and Load needs the grids and size boxes.
fLumetra::fLumetra(QWidget* parent) : QMainWindow(parent), messages_(this), progress_(this) {
    setObjectName("fLumetra");
    setWindowTitle(wintext::kMainTitle);
    UseDialogFont(this);
    BuildControls();
    FitCaptions(this);
    BuildMenus();
    commands_->Build();
    SetTabOrder();
    Load();

    const double dpi = twips::Dpi(this);
    const int width = twips::ToPixels(kClientWidth, dpi);
    const int height = twips::ToPixels(kClientHeight, dpi);
    centralWidget()->resize(width, height);
    // The menu bar takes its height from the main window, so it is added here to leave the client
    // area its full size.
    resize(width, height + menuBar()->sizeHint().height());
    twips::PlaceWindow(this, kClientLeft, kClientTop);
    tRowsA_->setFocus(Qt::OtherFocusReason);
    // Installed on the application, not on this window, so that events bound for other windows,
    // such as the chooser, pass through eventFilter too.
    qApp->installEventFilter(this);
}

// The filter goes first, because eventFilter uses workbench_ and editors_, which are destroyed
// after this body. The chooser has no parent and must be deleted by hand; if it is already gone,
// the QPointer is null and the delete does nothing.
fLumetra::~fLumetra() {
    qApp->removeEventFilter(this);
    // The history empties itself as it goes, after the menu items it would update.
    history_.Stack().disconnect(this);
    delete chooser_.data();
}

// Creates the controls as children of one client widget. Creation order fixes only what lies above
// what; the order of the Tab key is set apart from it in SetTabOrder.
void fLumetra::BuildControls() {
    auto* client = new QWidget(this);
    client->setObjectName("client");
    setCentralWidget(client);
    const double dpi = twips::Dpi(this);

    auto textBox = [&](const char* name, const char* text, const twips::Rect& place) {
        auto* box = new QLineEdit(text, client);
        box->setObjectName(name);
        // A number may be typed or pasted at any length; it is never cut.
        box->setMaxLength(std::numeric_limits<int>::max());
        twips::PlaceControl(box, place);
        return box;
    };
    auto button = [&](const char* name, const char* caption, const twips::Rect& place) {
        auto* b = new QPushButton(caption, client);
        b->setObjectName(name);
        twips::PlaceControl(b, place);
        b->setAutoDefault(false);
        return b;
    };
    auto grid = [&](const char* name, const char* accessible, const twips::Rect& place) {
        auto* g = new GridView(client);
        g->setObjectName(name);
        g->setAccessibleName(accessible);
        g->SetPlaceTwips(place);
        return g;
    };

    // Created back to front: each control lies above those created before it.
    tOutputR_ = textBox("tOutputR", "", {4680, 4320, 1815, 285});
    tOutputR_->setAccessibleName(wintext::kResultCellName);
    Command1_ = button("Command1", "Functions", {6000, 4920, 855, 1335});
    cExit_ = button("cExit", "Exit", {8040, 5640, 975, 375});
    tInputB_ = textBox("tInputB", "", {8640, 6480, 495, 285});
    tInputB_->setAccessibleName(wintext::kCellOfBName);
    tInputB_->hide();
    tInputA_ = textBox("tInputA", "", {8640, 6240, 495, 285});
    tInputA_->setAccessibleName(wintext::kCellOfAName);
    tInputA_->hide();
    cEnterB_ = button("cEnterB", "E", {8880, 480, 255, 375});
    cEnterB_->setAccessibleDescription(wintext::kEnterBDescription);
    cEnterA_ = button("cEnterA", "E", {4200, 480, 255, 375});
    cEnterA_->setAccessibleDescription(wintext::kEnterADescription);
    cAdd_ = button("cAdd", "Evaluate", {8040, 5040, 975, 375});
    tColumnsB_ = textBox("tColumnsB", "2", {8400, 570, 375, 285});
    tRowsB_ = textBox("tRowsB", "2", {6240, 570, 375, 285});
    mDataGridA_ = grid("mDataGridA", wintext::kGridAName, {240, 1080, 4215, 2295});
    tColumnsA_ = textBox("tColumnsA", "2", {3720, 570, 375, 285});
    tRowsA_ = textBox("tRowsA", "2", {1560, 570, 375, 285});
    mDataGridB_ = grid("mDataGridB", wintext::kGridBName, {4920, 1080, 4215, 2295});
    mDataGridR_ = grid("mDataGridR", wintext::kGridRName, {240, 4320, 4215, 2295});
    AddCaption(client, "lResult", "RESULT:", {240, 3840, 735, 255}, mDataGridR_);
    AddCaption(client, "lOperandB", "OPERAND B:", {4920, 240, 1095, 255}, mDataGridB_);
    AddCaption(client, "lOperandA", "OPERAND A:", {240, 240, 1095, 255}, mDataGridA_);

    Line1_ = new QFrame(client);
    Line1_->setObjectName("Line1");
    Line1_->setFrameShape(QFrame::HLine);
    Line1_->setFrameShadow(QFrame::Plain);
    Line1_->setLineWidth(1);
    // Only the position and the length are scaled: at 96 dpi the line lies at 240 pixels and is
    // 600 long. Its thickness stays one pixel at any resolution.
    Line1_->setGeometry(0, twips::ToPixels(3600, dpi), twips::ToPixels(9000, dpi), 1);

    AddCaption(client, "lColumnsB", "Number Of Columns:", {6840, 600, 1455, 255}, tColumnsB_);
    AddCaption(client, "lRowsB", "Number Of Rows:", {4920, 630, 1335, 255}, tRowsB_);
    AddCaption(client, "lColumnsA", "Number Of Columns:", {2160, 600, 1455, 255}, tColumnsA_);
    AddCaption(client, "lRowsA", "Number Of Rows:", {240, 600, 1335, 255}, tRowsA_);
    // A size box is named by its label; the description tells the two operands apart.
    for (QLineEdit* box : {tRowsA_, tColumnsA_})
        box->setAccessibleDescription(wintext::kSizeOfADescription);
    for (QLineEdit* box : {tRowsB_, tColumnsB_})
        box->setAccessibleDescription(wintext::kSizeOfBDescription);
    // Tooltips where a caption does not tell what a control does.
    for (const auto& [control, tip] :
         {std::pair<QWidget*, const char*>{cEnterA_, wintext::kEnterATip},
          {cEnterB_, wintext::kEnterBTip},
          {tRowsA_, wintext::kRowsATip},
          {tColumnsA_, wintext::kColumnsATip},
          {tRowsB_, wintext::kRowsBTip},
          {tColumnsB_, wintext::kColumnsBTip},
          {Command1_, wintext::kFunctionsTip},
          {cAdd_, wintext::kEvaluateTip},
          {tOutputR_, wintext::kResultCellTip}})
        control->setToolTip(QString::fromUtf8(tip));

    // Must be filled before BuildParts, which hands operands_ to each part. The order within the
    // braces is grid, cell editor, rows box, columns box.
    operands_.a = {mDataGridA_, tInputA_, tRowsA_, tColumnsA_};
    operands_.b = {mDataGridB_, tInputB_, tRowsB_, tColumnsB_};
    BuildParts();
    // Must follow BuildParts: from here on an event of these boxes enters eventFilter, which
    // dereferences workbench_ and editors_ without a null check.
    for (QLineEdit* box : {tInputA_, tInputB_})
        box->installEventFilter(this);
    ConnectControls();
}

// Each part is given references to those made before it: files_ needs the editors and the
// workbench, commands_ needs the editors and the files. The members are declared in the same
// order, so they are destroyed in reverse and no part outlives one it refers to.
void fLumetra::BuildParts() {
    editors_ = std::make_unique<CellEditors>(this, operands_, mDataGridR_, tOutputR_, history_,
                                             messages_, working_);
    workbench_ = std::make_unique<WindowWorkbench>(
        this, operands_, mDataGridR_, [this] { return EnsureChooser(); }, messages_, progress_,
        history_);
    files_ = std::make_unique<GridFiles>(this, operands_, *editors_, *workbench_, progress_,
                                         history_, messages_, working_);
    commands_ = std::make_unique<GridCommands>(operands_, mDataGridR_, *editors_, *files_, history_,
                                               messages_, working_);
    // The editors need the commands for pasting, but the commands are built from the editors.
    // Setting this callback afterwards closes the circle.
    editors_->SetPaste(
        [this](OperandControls& operand) { return commands_->PasteIntoEditor(operand); });
}

// The buttons share one pattern: CommitOpen runs first, and when it returns false the click has no
// further effect, so no button acts on a grid while a cell entry stands refused.
void fLumetra::ConnectControls() {
    connect(cEnterA_, &QPushButton::clicked, this, [this] {
        if (editors_->CommitOpen())
            EnterSize(operands_.a);
    });
    connect(cEnterB_, &QPushButton::clicked, this, [this] {
        if (editors_->CommitOpen())
            EnterSize(operands_.b);
    });
    connect(cExit_, &QPushButton::clicked, this, [this] {
        if (editors_->CommitOpen())
            EndProgram();
    });
    connect(Command1_, &QPushButton::clicked, this, [this] {
        if (editors_->CommitOpen())
            ToggleChooser();
    });
    connect(cAdd_, &QPushButton::clicked, this, [this] {
        if (editors_->CommitOpen())
            Evaluate();
    });
    connect(mDataGridA_, &GridView::cellClicked, this, [this] { editors_->Open(operands_.a); });
    connect(mDataGridB_, &GridView::cellClicked, this, [this] { editors_->Open(operands_.b); });
    connect(mDataGridR_, &GridView::cellClicked, this, [this] { editors_->ShowResultCell(); });
    // Only A and B start an edit by typing; a click in R merely shows the cell. The lambda copies
    // the pointer, which stays valid because it points into operands_, a member of this window.
    for (OperandControls* operand : {&operands_.a, &operands_.b}) {
        operand->grid->SetTypeToEdit(true);
        connect(operand->grid, &GridView::typingStarted, this,
                [this, operand](const QString& typed) { editors_->Open(*operand, typed); });
    }
}

// The window keeps ownership, so the reference is good only as long as the window exists.
Workbench& fLumetra::workbench() {
    return *workbench_;
}

void fLumetra::SetFilePathPicker(GridFiles::FilePathPicker picker) {
    files_->SetFilePathPicker(std::move(picker));
}

// Runs after BuildParts, but needs nothing from it. "Help" is a menu, while the exit command is an
// action placed straight in the bar, so one click triggers it.
void fLumetra::BuildMenus() {
    mHelp_ = menuBar()->addMenu(wintext::kHelpMenu);
    mHelp_->setObjectName("mHelp");
    mHelp_->menuAction()->setObjectName("mHelp");
    mContents_ = mHelp_->addAction(wintext::kContentsItem);
    mContents_->setObjectName("mContents");
    m1_ = mHelp_->addSeparator();
    m1_->setObjectName("m1");
    mAboutUs_ = mHelp_->addAction(wintext::kAboutItem);
    mAboutUs_->setObjectName("mAboutUs");
    mExit_ = menuBar()->addAction(wintext::kExitCommand);
    mExit_->setObjectName("mExit");
    menuBar()->setObjectName("menuBar");

    connect(mAboutUs_, &QAction::triggered, this, &fLumetra::ShowAbout);
    // A command in the menu bar moves no focus, so an open editor is not checked.
    connect(mExit_, &QAction::triggered, this, &fLumetra::EndProgram);
}

// Chains neighbouring pairs from front to back, each call continuing from the widget the last one
// placed. For 15 widgets that makes 14 calls.
void fLumetra::SetTabOrder() {
    QWidget* order[] = {tRowsA_,     tColumnsA_,  mDataGridA_, tRowsB_,   tColumnsB_,
                        mDataGridB_, mDataGridR_, cAdd_,       cEnterA_,  cEnterB_,
                        tInputA_,    tInputB_,    cExit_,      Command1_, tOutputR_};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

// Gives the grids their first sizes and contents. Nothing is pushed to the history here, so the
// starting state is not a step that can be undone.
void fLumetra::Load() {
    const NumberFormat format = LocaleFormat();
    for (auto [grid, rowsBox, columnsBox] : {std::tuple{mDataGridA_, tRowsA_, tColumnsA_},
                                             std::tuple{mDataGridB_, tRowsB_, tColumnsB_}}) {
        const auto rows = WholeNumber(NumberFromCellText(rowsBox->text().toStdString(), format));
        const auto cols = WholeNumber(NumberFromCellText(columnsBox->text().toStdString(), format));
        // A text whose number does not fit 32 bits falls back to 2. The size is set before the
        // formatting calls, which take their counts back from the grid.
        grid->SetRows(rows.value_or(2));
        grid->SetCols(cols.value_or(2));
        FormatColumns(*grid, grid->Cols());
        FormatRows(*grid, grid->Rows());
    }
    FormatGrid(*mDataGridR_, 2, 2);
    // One change for the four cells, not one a cell.
    mDataGridR_->WriteBlock(0, 0, CellBlock{2, 2, {"0", "0", "0", "0"}});
}

// Reads both size boxes, then applies whichever halves are valid and records them as one step.
// With 2 rows and 2 columns, a rows box of "abc" and a columns box of "4", the rows box is emptied
// with a message and the grid still becomes 2 by 4.
void fLumetra::EnterSize(OperandControls& operand) {
    if (working_)
        return;
    GridView* grid = operand.grid;
    const NumberFormat format = LocaleFormat();
    // Reads one size box into a valid count; a box that is no number is emptied.
    const auto count = [&](QLineEdit* box, const char* notNumeric,
                           const char* outOfRange) -> std::optional<std::int32_t> {
        const auto value = ParseNumericText(box->text().toStdString(), format);
        if (!value) {
            box->clear();
            ShowErrorBox(messages_, notNumeric);
            return std::nullopt;
        }
        const double whole = RoundHalfEven(*value);
        // The test is made on the rounded double, before the cast, so a huge number is refused
        // instead of overflowing. Rounding decides at the edge: 0.5 goes to 0 and is refused, 0.6
        // goes to 1 and is taken. Unlike a text that is no number, one out of range stays in the
        // box.
        if (whole < 1 || whole > kMaxGridCount) {
            ShowErrorBox(messages_, outOfRange);
            return std::nullopt;
        }
        return static_cast<std::int32_t>(whole);
    };
    // The rows half and the columns half are independent: a refused rows box does not stop
    // the columns.
    const auto rows = count(operand.rowsBox, wintext::kNumericRows, wintext::kRowsRange);
    const auto cols = count(operand.columnsBox, wintext::kNumericColumns, wintext::kColumnsRange);
    // A refused half keeps the grid's present count, so the step below is always given a complete
    // target size.
    const std::int32_t rowsAfter = rows.value_or(grid->Rows());
    const std::int32_t colsAfter = cols.value_or(grid->Cols());
    // Worked out before the grid is touched; after SetRows and SetCols the comparison would find
    // no difference. The step above the changes is made early for the same reason, as it takes the
    // old counts for the boxes.
    const bool resized = rowsAfter != grid->Rows() || colsAfter != grid->Cols();
    // Undone, the boxes show the size the grid gets back.
    auto step = MakeStep<RegionStep>(*grid, CellRange{0, 0, 0, 0}, rowsAfter, colsAfter, true,
                                     SizeBoxTexts(operand.rowsBox, operand.columnsBox,
                                                  QString::number(grid->Rows()),
                                                  QString::number(grid->Cols())),
                                     history_.ByteLimit());
    if (rows) {
        grid->SetRows(*rows);
        FormatRows(*grid, grid->Rows());
    }
    if (cols) {
        grid->SetCols(*cols);
        FormatColumns(*grid, grid->Cols());
    }
    // Confirming the size the grid already has still applies the formatting, but the unused step
    // is dropped on return, so the history gains no empty entry.
    if (resized)
        history_.Push(operands_.StepName(wintext::kStepResize, *grid), std::move(step));
}

void fLumetra::ShowAbout() {
    // The first line goes without an indent; the two after it are set in by the same number of
    // spaces.
    const QString indent(wintext::kAboutIndent, QLatin1Char(' '));
    // The lines are joined by a carriage return alone; the message box breaks its text there.
    const QChar cr(QLatin1Char('\r'));
    const QString text = QString::fromUtf8(wintext::kAboutNotice) + cr + indent +
                         QString::fromUtf8(wintext::kAboutEmail) + cr + indent +
                         QString::fromUtf8(wintext::kAboutWeb);
    messages_.ShowMessage(text.toStdString(), wintext::kAboutTitle);
}

// Runs the selected operation from start to finish on this call. The operation takes its operands
// and parameters from the workbench and writes its result back the same way, so nothing is passed
// or returned here.
void fLumetra::Evaluate() {
    // A press that arrives while an operation runs (an accessibility action, say) is ignored:
    // no operation ever runs inside another.
    if (working_)
        return;
    // This may create the chooser without showing it. A new one has its first option checked, so
    // pressing "Evaluate" before ever opening it runs the Move operation.
    const auto option = EnsureChooser()->SelectedOption();
    if (!option)
        return;
    cEvaluate evaluator(*workbench_);
    // Restores the flag on every way out of the function. It is declared before the guard below
    // and so is undone after it: the progress box is finished and the step closed while other
    // changes are still turned away.
    const QScopedValueRollback<bool> working(working_, true);
    // What the operation writes through the workbench is one step of the history; a refused
    // or stopped operation writes nothing and adds none.
    workbench_->BeginOperationStep(*option);
    progress_.Start();
    // A scope guard rather than calls after the switch, so that the progress box and the history
    // step are also closed if an operation throws.
    const auto finish = qScopeGuard([this] {
        progress_.Finish();
        workbench_->EndOperationStep();
    });
    using Option = fFunctions::Option;
    // There is no default branch, so a compiler that checks switches over enumerations can point
    // out an Option added without a case.
    switch (*option) {
    case Option::Move:
        evaluator.MoveMatrix();
        break;
    case Option::ExchangeRows:
        evaluator.ExchangeRows();
        break;
    case Option::ExchangeColumns:
        evaluator.ExchangeColumns();
        break;
    case Option::RotateRight:
        evaluator.RotateRightMatrix();
        break;
    case Option::RotateBottom:
        evaluator.RotateBottomMatrix();
        break;
    case Option::Transpose:
        evaluator.TransposeMatrix();
        break;
    case Option::Add:
        evaluator.AddMatrix();
        break;
    case Option::Multiply:
        evaluator.MultiplyMatrix();
        break;
    case Option::Trace:
        evaluator.MatrixTrace();
        break;
    case Option::Determinant:
        evaluator.MatrixDeterminant();
        break;
    case Option::Adjoint:
        evaluator.MatrixAdjoint();
        break;
    case Option::Inverse:
        evaluator.MatrixInverse();
        break;
    }
}

// Gives the existing chooser, hidden or shown, or makes one. It does not show it, so callers that
// only want its selection or texts can use it freely.
fFunctions* fLumetra::EnsureChooser() {
    if (!chooser_) {
        chooser_ = new fFunctions();
        // Cleared on the signal, not left to the QPointer: the chooser is deleted later, and until
        // then the pointer would still lead to the dying window, which a call in between would
        // hand out.
        connect(chooser_, &fFunctions::discarded, this, [this] { chooser_ = nullptr; });
        // The chooser is used beside "Evaluate" and "Functions": it leaves them free where it can.
        twips::PlaceWindow(chooser_, kChooserLeft, kChooserTop,
                           {twips::OnScreen(cAdd_), twips::OnScreen(Command1_)});
    }
    return chooser_;
}

// Hides the chooser instead of closing it, so its selection and texts are there when it is shown
// again.
void fLumetra::ToggleChooser() {
    fFunctions* chooser = EnsureChooser();
    if (chooser->isVisible()) {
        chooser->hide();
    } else {
        chooser->show();
        chooser->raise();
    }
}

// Shared by the exit button and the menu command. It goes through close(), so closeEvent does the
// actual ending, just as for the window's own close button.
void fLumetra::EndProgram() {
    if (working_)
        return;
    close();
}

void fLumetra::closeEvent(QCloseEvent* event) {
    // The window stays while an operation runs; Cancel in the progress box ends it first.
    if (working_) {
        // Ignoring the event keeps the window open, and programEnded is not sent.
        event->ignore();
        return;
    }
    // Every way out ends the program, the chooser included.
    delete chooser_.data();
    event->accept();
    emit programEnded();
}

// Sorts events for eventFilter. Only the listed input, closing and shortcut events can be held
// back; painting, timers and the rest pass, which lets the windows keep redrawing during the work.
bool fLumetra::HeldBack(QObject* watched, const QEvent& event) const {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        // A receiver that is no widget, such as the native window object, is let through: Qt
        // passes its input on to a widget, where the test is made again. The widget check also
        // makes the cast valid.
        return watched->isWidgetType() && !progress_.Holds(static_cast<QWidget*>(watched));
    case QEvent::Shortcut: {
        // A shortcut goes to its action or QShortcut: only the progress box's own (its Escape,
        // the mnemonic of its Cancel) are heard.
        QObject* owner = watched;
        // Climbs from an action or QShortcut to the nearest widget above it. If there is none, the
        // shortcut cannot belong to the progress box and is held back.
        while (owner && !owner->isWidgetType())
            owner = owner->parent();
        return !owner || !progress_.Holds(static_cast<QWidget*>(owner));
    }
    // Unlisted event types are never held back, so a new kind of input has to be added above to be
    // stopped.
    default:
        return false;
    }
}

// Returning true ends the event's delivery. The hold-back test comes first so that the editors do
// not act on input during the work either. It asks Computing() rather than working_, because
// working_ also covers the operation's message boxes, and those must be able to receive their
// answer.
bool fLumetra::eventFilter(QObject* watched, QEvent* event) {
    // While an operation runs, the window is drawn but hears nothing but the progress box.
    if (workbench_->Computing() && HeldBack(watched, *event))
        return true;
    // The editors see events of every object in the application, not just of their own boxes, and
    // decide by the receiver which ones to take.
    if (editors_->Filter(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}
