// The window's long work. What it costs to run an operation's work on a worker thread rather
// than in place, and, for long operations, when the progress box appears, how long the whole
// operation takes, and how soon a press of Cancel ends it (all in milliseconds, as counters).
#include "ui/GridView.h"
#include "ui/fFunctions.h"
#include "ui/fLumetra.h"

#include "evaluate/GridExchange.h"
#include "evaluate/grid/MemoryGrid.h"
#include "evaluate/operations/Workbench.h"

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
#include <optional>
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
        window.workbench().RunWork([&] { Spin(length); });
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

// One operation on the operands a and b, evaluated through the window's own button. With
// cancelAt, the progress box's Cancel is pressed once the box's bar has reached that value (of
// its 1000 steps; 0 presses it the moment the box is seen).
void TimeOperation(benchmark::State& state, const char* option, const DoubleMatrix& a,
                   const DoubleMatrix& b, std::optional<int> cancelAt) {
    const bool cancel = cancelAt.has_value();
    fLumetra window;
    window.show();
    WriteGridMatrix(*Named<GridView>(&window, "mDataGridA"), a, NumberFormat());
    WriteGridMatrix(*Named<GridView>(&window, "mDataGridB"), b, NumberFormat());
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
            if (!box || !box->isVisible() || cancelledAt >= 0)
                return;
            if (boxAt < 0)
                boxAt = clock.nsecsElapsed() / 1e6;
            if (cancel && box->value() >= *cancelAt) {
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

// n x n operands; with cancel, Cancel is pressed the moment the box is seen.
void TimeSquare(benchmark::State& state, const char* option, bool cancel) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    TimeOperation(state, option, RandomSquare(n, 1), RandomSquare(n, 2),
                  cancel ? std::optional(0) : std::nullopt);
}

void BM_Multiply(benchmark::State& state) {
    TimeSquare(state, "oMultiply", state.range(1) != 0);
}
BENCHMARK(BM_Multiply)->Args({2000, 0})->Args({2000, 1})->Iterations(1)->Repetitions(3);

void BM_Determinant(benchmark::State& state) {
    TimeSquare(state, "oDeterminant", state.range(1) != 0);
}
BENCHMARK(BM_Determinant)->Args({2000, 0})->Args({2000, 1})->Iterations(1)->Repetitions(3);

void BM_Inverse(benchmark::State& state) {
    TimeSquare(state, "oInverse", state.range(1) != 0);
}
BENCHMARK(BM_Inverse)
    ->Args({120, 0})
    ->Args({120, 1})
    ->Args({300, 1})
    ->Iterations(1)
    ->Repetitions(3);

// An addition does little arithmetic: its time is writing the 3000 x 3000 result into R.
void BM_AddWrite(benchmark::State& state) {
    TimeSquare(state, "oAdd", state.range(1) != 0);
}
BENCHMARK(BM_AddWrite)->Args({3000, 0})->Args({3000, 1})->Iterations(1)->Repetitions(3);

// An n x 1 by 1 x n product computes in no time and spends it writing the n x n result into R:
// Cancel pressed late in that writing (at the bar's value range(1) of 1000) must still end the
// operation promptly, though the written part of the result and its values are then discarded.
void BM_MultiplyLateCancel(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    DoubleMatrix column(n, 1);
    DoubleMatrix row(1, n);
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (std::int32_t i = 0; i < n; ++i) {
        column(i, 0) = value(random);
        row(0, i) = value(random);
    }
    TimeOperation(state, "oMultiply", column, row, static_cast<int>(state.range(1)));
}
BENCHMARK(BM_MultiplyLateCancel)->Args({6000, 950})->Iterations(1)->Repetitions(9);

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
