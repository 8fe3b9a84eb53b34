// "Evaluate", and the workbench through which the operations reach the window.
#include "ui/fLumetra.h"

#include "ui/GridView.h"
#include "ui/fFunctions.h"

#include "evaluate/operations/cEvaluate.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

void fLumetra::Evaluate() {
    // A press that arrives while an operation runs (an accessibility action, say) is ignored:
    // no operation ever runs inside another.
    if (working_)
        return;
    const auto option = EnsureChooser()->SelectedOption();
    if (!option)
        return;
    cEvaluate evaluator(*this);
    const QScopedValueRollback<bool> working(working_, true);
    // What the operation writes through the workbench is one step of the history; a refused
    // or stopped operation writes nothing and adds none.
    BeginOperationStep(*option);
    progress_.Start();
    const auto finish = qScopeGuard([this] {
        progress_.Finish();
        EndOperationStep();
    });
    using Option = fFunctions::Option;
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

CellGrid& fLumetra::GridA() {
    return *mDataGridA_;
}

CellGrid& fLumetra::GridB() {
    return *mDataGridB_;
}

CellGrid& fLumetra::GridR() {
    return *mDataGridR_;
}

std::string fLumetra::ChooserText(ChooserBox box) {
    // Evaluate has made the chooser before any operation asks for a box.
    return EnsureChooser()->BoxText(box).toStdString();
}

MessageSink& fLumetra::Messages() {
    return messages_;
}

NumberFormat fLumetra::Format() const {
    return NumberFormat{QLocale().decimalPoint().toStdString()};
}

bool fLumetra::KeepGoing(double done) {
    if (QThread::currentThread() != thread())
        return progress_.KeepGoing(done);
    // Work on the window's own thread lets the window draw itself from here; what the user
    // types or clicks meanwhile is held back as while a worker computes.
    const QScopedValueRollback<bool> computing(computing_, true);
    return progress_.KeepGoing(done);
}

void fLumetra::RunWork(const std::function<void()>& work) {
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
        connect(&poll, &QTimer::timeout, this, [this] { progress_.Poll(); });
        poll.start();
        // The window is drawn meanwhile; the input meant for it is held back by eventFilter.
        loop.exec();
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
