#include "ui/WindowWorkbench.h"

#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LocaleFormat.h"
#include "ui/MessageBoxes.h"
#include "ui/Operands.h"
#include "ui/ProgressBox.h"
#include "ui/UndoHistory.h"
#include "ui/UndoSteps.h"
#include "ui/WindowTexts.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

MemoryGrid& StoreOf(GridView* view) {
    // The operations read the store; their writes come back through ReplaceContents, to the view.
    return const_cast<MemoryGrid&>(view->gridModel()->store());
}

} // namespace

WindowWorkbench::WindowWorkbench(QWidget* window, Operands& operands, GridView* result,
                                 std::function<fFunctions*()> chooser, MessageBoxes& messages,
                                 ProgressBox& progress, UndoHistory& history)
    : window_(window), operands_(operands), result_(result), chooser_(std::move(chooser)),
      messages_(messages), progress_(progress), history_(history) {}

WindowWorkbench::~WindowWorkbench() = default;

CellGrid& WindowWorkbench::GridA() {
    return StoreOf(operands_.a.grid);
}

CellGrid& WindowWorkbench::GridB() {
    return StoreOf(operands_.b.grid);
}

CellGrid& WindowWorkbench::GridR() {
    return StoreOf(result_);
}

GridView& WindowWorkbench::ViewOf(const CellGrid& grid) const {
    for (GridView* view : {operands_.a.grid, operands_.b.grid}) {
        if (&grid == view || &grid == &view->gridModel()->store())
            return *view;
    }
    Q_ASSERT(&grid == result_ || &grid == &result_->gridModel()->store());
    return *result_;
}

MemoryGrid::Look WindowWorkbench::LookOf(const CellGrid& grid) const {
    return ViewOf(grid).gridModel()->store().DefaultLook();
}

void WindowWorkbench::ReplaceContents(CellGrid& grid, MemoryGrid& contents) {
    GridView& view = ViewOf(grid);
    if (operationStep_)
        operationStep_->Replace(view, contents);
    else
        view.SwapContents(contents);
}

void WindowWorkbench::SetRowsAText(const std::string& text) {
    if (operationStep_)
        operationStep_->KeepBoxes(operands_.a.rowsBox, operands_.a.columnsBox);
    operands_.a.rowsBox->setText(QString::fromStdString(text));
}

void WindowWorkbench::SetColumnsAText(const std::string& text) {
    if (operationStep_)
        operationStep_->KeepBoxes(operands_.a.rowsBox, operands_.a.columnsBox);
    operands_.a.columnsBox->setText(QString::fromStdString(text));
}

std::string WindowWorkbench::ChooserText(ChooserBox box) {
    // Evaluate has made the chooser before any operation asks for a box.
    return chooser_()->BoxText(box).toStdString();
}

MessageSink& WindowWorkbench::Messages() {
    return messages_;
}

NumberFormat WindowWorkbench::Format() const {
    return LocaleFormat();
}

void WindowWorkbench::BeginOperationStep(fFunctions::Option option) {
    static_assert(std::size(wintext::kOperationSteps) == fFunctions::kOptionCount);
    operationStep_ = std::make_unique<ContentsStep>();
    operationName_ = QString::fromUtf8(wintext::kOperationSteps[static_cast<int>(option)]);
}

void WindowWorkbench::EndOperationStep() {
    if (operationStep_ && !operationStep_->Empty())
        history_.Push(operationName_, std::move(operationStep_));
    operationStep_.reset();
}

bool WindowWorkbench::KeepGoing(double done) {
    if (QThread::currentThread() != window_->thread())
        return progress_.KeepGoing(done);
    // Work on the window's own thread lets the window draw itself from here; what the user
    // types or clicks meanwhile is held back as while a worker computes.
    const QScopedValueRollback<bool> computing(computing_, true);
    return progress_.KeepGoing(done);
}

void WindowWorkbench::RunWork(const std::function<void()>& work) {
    // Work that ends within this is waited for as if it ran here: the window has nothing to
    // draw in so short a time, and no other event is handled before the result is in.
    constexpr auto kQuietWait = std::chrono::milliseconds(100);
    // How often the window then looks at the worker's progress; Cancel takes effect within
    // this and the worker's own reporting interval.
    constexpr int kPollMilliseconds = 25;
    QEventLoop loop;
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    const auto run = [&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        ended.notify_all();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    };
    std::thread worker;
    try {
        worker = std::thread(run);
    } catch (const std::system_error&) {
        // No thread to be had: the work runs here, and its reports keep the window drawn.
        work();
        return;
    }
    bool quick = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        quick = ended.wait_for(lock, kQuietWait, [&] { return done; });
    }
    if (!quick) {
        const QScopedValueRollback<bool> computing(computing_, true);
        QTimer poll;
        poll.setInterval(kPollMilliseconds);
        QObject::connect(&poll, &QTimer::timeout, &poll, [this] { progress_.Poll(); });
        poll.start();
        // The window is drawn meanwhile; the input meant for it is held back by its event filter.
        loop.exec();
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
