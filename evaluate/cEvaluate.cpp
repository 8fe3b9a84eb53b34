/*
 * Holds the steps the operations share: reading grids into matrices, checking shape and writing R.
 * An empty optional means the operation must end, and callers return on it without showing a box
 * themselves.
 */
#include "evaluate/cEvaluate.h"

#include "evaluate/Messages.h"
#include "evaluate/kernels/Elimination.h"

std::optional<DoubleMatrix> cEvaluate::ReadChecked(const CellGrid& grid) {
    return ReadGridMatrix(grid, ReadForm::Checking, bench_.Messages(), bench_.Format());
}

std::optional<std::pair<DoubleMatrix, DoubleMatrix>> cEvaluate::ReadAThenB() {
    auto a = ReadChecked(bench_.GridA());
    if (!a)
        return std::nullopt;
    // B is read only after A succeeds, so one press never reports both.
    auto b = ReadChecked(bench_.GridB());
    if (!b)
        return std::nullopt;
    return std::pair{std::move(*a), std::move(*b)};
}

std::optional<DoubleMatrix> cEvaluate::ReadSquareA() {
    auto a = ReadChecked(bench_.GridA());
    // An empty a skips the size test and is returned as it is.
    if (a && a->rows() != a->cols()) {
        ShowError(msg::kSquare);
        return std::nullopt;
    }
    return a;
}

bool cEvaluate::WriteResult(const DoubleMatrix& result) {
    // Tested before R is touched, so an overflowed result leaves the old one standing.
    if (!AllFinite(result)) {
        ShowError(msg::kOutsideDouble);
        return false;
    }
    CellGrid& r = bench_.GridR();
    auto contents =
        FormatMatrix(r.NewContents(result.rows(), result.cols()), result, bench_.Format());
    bench_.ReplaceContents(r, *contents);
    return true;
}

void cEvaluate::ShowError(const std::string& message) {
    ShowErrorBox(bench_.Messages(), message);
}

std::optional<DoubleMatrix> cEvaluate::Cofactors(const DoubleMatrix& a) {
    return kernel::CofactorsShared(a, [this](double done) { return bench_.KeepGoing(done); });
}
