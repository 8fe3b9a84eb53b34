#include "evaluate/operations/cEvaluate.h"

#include "evaluate/Memory.h"
#include "evaluate/Messages.h"
#include "evaluate/work/Discard.h"

#include <new>
#include <stdexcept>

kernel::KeepGoing cEvaluate::ReadProgress() {
    // A long read shows the progress box, and the window is drawn; the bar starts moving with
    // the work that follows.
    return [this](double) { return bench_.KeepGoing(0.0); };
}

std::optional<DoubleMatrix> cEvaluate::ReadChecked(const CellGrid& grid) {
    return ReadGridMatrix(grid, ReadForm::Checking, bench_.Messages(), bench_.Format(),
                          ReadProgress());
}

std::optional<std::pair<DoubleMatrix, DoubleMatrix>> cEvaluate::ReadAThenB() {
    auto a = ReadChecked(bench_.GridA());
    if (!a)
        return std::nullopt;
    auto b = ReadChecked(bench_.GridB());
    if (!b)
        return std::nullopt;
    return std::pair{std::move(*a), std::move(*b)};
}

std::optional<DoubleMatrix> cEvaluate::ReadSquareA() {
    auto a = ReadChecked(bench_.GridA());
    if (a && a->rows() != a->cols()) {
        ShowError(msg::kSquare);
        return std::nullopt;
    }
    return a;
}

namespace {

// The share of an operation's progress its kernel takes; formatting the result takes the rest.
constexpr double kKernelShare = 0.8;

// Progress of one stage, mapped onto the share [from, to] of the whole.
kernel::KeepGoing Stage(const kernel::KeepGoing& keepGoing, double from, double to) {
    return [&keepGoing, from, to](double done) { return keepGoing(from + (to - from) * done); };
}

} // namespace

bool cEvaluate::ComputeAndWrite(CellGrid& target, Check check, const Compute& compute) {
    MemoryGrid contents(0, 0, bench_.LookOf(target));
    const NumberFormat format = bench_.Format();
    Refusal refusal;
    bool outside = false;
    std::optional<MemoryGrid> finished;
    bench_.RunWork([&] {
        const kernel::KeepGoing keepGoing = [this](double done) { return bench_.KeepGoing(done); };
        std::optional<DoubleMatrix> result = compute(Stage(keepGoing, 0.0, kKernelShare), refusal);
        if (!result)
            return;
        if (check == Check::Finite && !AllFinite(*result))
            outside = true;
        else
            finished = FormatMatrix(std::move(contents), *result, format,
                                    Stage(keepGoing, kKernelShare, 1.0));
        // The values are not needed any more: many are freed away from the wait for this work.
        const std::size_t valueBytes =
            static_cast<std::size_t>(result->rows()) * result->cols() * sizeof(double);
        discard::Later(std::move(*result), valueBytes);
        // A stop asked for after the last check still wins: the user saw Cancel take effect.
        if (finished && !keepGoing(1.0)) {
            const std::size_t storeBytes = finished->StoreBytes();
            discard::Later(std::move(*finished), storeBytes);
            finished.reset();
        }
    });
    if (refusal.text) {
        bench_.Messages().ShowMessage(refusal.text, refusal.title);
        return false;
    }
    if (outside) {
        ShowError(msg::kOutsideDouble);
        return false;
    }
    if (!finished)
        return false;
    bench_.ReplaceContents(target, *finished);
    return true;
}

bool cEvaluate::WriteResult(DoubleMatrix result) {
    return ComputeAndWrite(bench_.GridR(), Check::Finite, [&](const kernel::KeepGoing&, Refusal&) {
        return std::optional(std::move(result));
    });
}

bool cEvaluate::ResultFitsOrRefuse(std::int64_t rows, std::int64_t cols, std::uint64_t extraBytes) {
    const auto cells = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols);
    const std::uint64_t bytes =
        cells * sizeof(double) + MemoryGrid::BytesForCells(cells, bench_.Format()) + extraBytes;
    if (memory::Fits(bytes))
        return true;
    // A result just discarded may still be on its way out: it must not refuse this one.
    discard::Drain();
    if (memory::Fits(bytes))
        return true;
    ShowError(msg::kTooLarge);
    return false;
}

void cEvaluate::RunRefusingTooLarge(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const std::bad_alloc&) {
        ShowError(msg::kTooLarge);
    } catch (const std::length_error&) {
        // A container asked for more elements than it can hold: too large as well.
        ShowError(msg::kTooLarge);
    }
}

void cEvaluate::ShowError(const std::string& message) {
    ShowErrorBox(bench_.Messages(), message);
}
