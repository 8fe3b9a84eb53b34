// The window's long work. What it costs to run an operation's work on a worker thread rather
// than in place, and, for long operations, when the progress box appears, how long the whole
// operation takes, and how soon a press of Cancel ends it (all in milliseconds, as counters).
#include "ui/GridView.h"
#include "ui/fFunctions.h"
#include "ui/fLumetra.h"

#include "evaluate/GridExchange.h"
#include "evaluate/MemoryGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>

namespace {

void Spin(std::chrono::microseconds length) {
    const auto until = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < until) {
    }
}

// The same work, run in place and through the window's worker: the difference is the worker's
// cost per operation.
void BM_WorkInPlace(benchmark::State& state) {
    const std::chrono::microseconds length(state.range(0));
    for (auto _ : state)
        Spin(length);
}
BENCHMARK(BM_WorkInPlace)->Arg(0)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_WorkOnWorker(benchmark::State& state) {
    fLumetra window;
    const std::chrono::microseconds length(state.range(0));
    for (auto _ : state)
        window.RunWork([&] { Spin(length); });
}
BENCHMARK(BM_WorkOnWorker)->Arg(0)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// Ones on the diagonal and small values elsewhere: the determinant stays near 1 at any size,
// so no operation ends in a message about a number beyond a double.
DoubleMatrix RandomSquare(std::int32_t n, unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    DoubleMatrix m(n, n);
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j)
            m(i, j) = i == j ? 1.0 : value(random) / n;
    return m;
}

template <typename T> T* Named(QWidget* parent, const char* name) {
    T* found = parent->findChild<T*>(name);
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// One operation on n x n operands, evaluated through the window's own button. With cancel, the
// progress box's Cancel is pressed the moment the box is seen.
void TimeOperation(benchmark::State& state, const char* option, bool cancel) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    fLumetra window;
    window.show();
    WriteGridMatrix(*Named<GridView>(&window, "mDataGridA"), RandomSquare(n, 1), NumberFormat());
    WriteGridMatrix(*Named<GridView>(&window, "mDataGridB"), RandomSquare(n, 2), NumberFormat());
    Named<QAbstractButton>(&window, "Command1")->click();
    Named<QRadioButton>(window.chooser(), option)->click();
    QAbstractButton* evaluate = Named<QAbstractButton>(&window, "cAdd");

    double boxAt = -1, cancelledAt = -1, endedAt = 0;
    int messages = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        boxAt = cancelledAt = -1;
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // A message would wait for a person: it is closed and counted.
            if (auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++messages;
                message->reject();
            }
            auto* box = window.findChild<QProgressDialog*>("progress");
            if (!box || !box->isVisible() || boxAt >= 0)
                return;
            boxAt = clock.nsecsElapsed() / 1e6;
            if (cancel) {
                cancelledAt = clock.nsecsElapsed() / 1e6;
                box->findChild<QPushButton*>()->click();
            }
        });
        watch.start();
        clock.start();
        evaluate->click();
        endedAt = clock.nsecsElapsed() / 1e6;
        watch.stop();
    }
    state.counters["box_ms"] = boxAt;
    state.counters["total_ms"] = endedAt;
    if (messages > 0)
        state.SkipWithError("the operation ended in a message box");
    if (cancel)
        state.counters["cancel_ms"] = cancelledAt >= 0 ? endedAt - cancelledAt : -1;
}

void BM_Multiply(benchmark::State& state) {
    TimeOperation(state, "oMultiply", state.range(1) != 0);
}
BENCHMARK(BM_Multiply)->Args({2000, 0})->Args({2000, 1})->Iterations(1)->Repetitions(3);

void BM_Determinant(benchmark::State& state) {
    TimeOperation(state, "oDeterminant", state.range(1) != 0);
}
BENCHMARK(BM_Determinant)->Args({2000, 0})->Args({2000, 1})->Iterations(1)->Repetitions(3);

void BM_Inverse(benchmark::State& state) {
    TimeOperation(state, "oInverse", state.range(1) != 0);
}
BENCHMARK(BM_Inverse)
    ->Args({120, 0})
    ->Args({120, 1})
    ->Args({300, 1})
    ->Iterations(1)
    ->Repetitions(3);

// An addition does little arithmetic: its time is writing the 3000 x 3000 result into R.
void BM_AddWrite(benchmark::State& state) {
    TimeOperation(state, "oAdd", state.range(1) != 0);
}
BENCHMARK(BM_AddWrite)->Args({3000, 0})->Args({3000, 1})->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
