#pragma once

#include "evaluate/DoubleMatrix.h"
#include "evaluate/GridExchange.h"
#include "evaluate/exact/Exact.h"
#include "evaluate/operations/Workbench.h"
#include "evaluate/work/ShareWork.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

// The operations of the calculator. Each reads the grids it needs, checks them, computes, and
// writes a result grid, or shows exactly one message box and changes nothing. The object keeps
// no data of its own: a new one serves each press of "Evaluate".
class cEvaluate {
public:
    explicit cEvaluate(Workbench& bench) : bench_(bench) {}

    void AddMatrix();
    void MoveMatrix();
    void TransposeMatrix();
    void MultiplyMatrix();
    void MatrixTrace();
    void MatrixDeterminant();
    void RotateRightMatrix();
    void RotateBottomMatrix();
    void MatrixInverse();
    void ExchangeRows();
    void ExchangeColumns();
    void MatrixAdjoint();

private:
    // The steps the operations were first built on, kept under their names. No operation calls
    // them any more: the determinant, the adjoint and the inverse take the LU of the whole matrix,
    // which reports progress and stops, and a rotation is one cyclic shift
    // (ShiftsTest::shiftEqualsRepeatedSteps proves it equal to repeated steps).
    //
    // The determinant of the block of rows and columns n - k to n of w, by the LU with partial
    // pivoting; w is consumed.
    double DeterminantOf(DoubleMatrix& w, std::int16_t n, std::int16_t k);
    // The block's columns n - k to n of rows n - k to n one place to the left, the first
    // wrapping to the last.
    void RotateBlockColumns(DoubleMatrix& w, std::int16_t n, std::int16_t k);
    // One place to the right (down), the last column (row) wrapping to the first.
    void RotateRightOnce(DoubleMatrix& m, std::int16_t rows, std::int16_t columns);
    void RotateBottomOnce(DoubleMatrix& m, std::int16_t rows, std::int16_t columns);
    // minor becomes source (rows x cols) without row r0 and column c0.
    void MinorOf(const DoubleMatrix& source, DoubleMatrix& minor, std::int16_t rows,
                 std::int16_t cols, std::int16_t r0, std::int16_t c0);

    // Reads a grid in the checking form; nothing when a box was shown.
    std::optional<DoubleMatrix> ReadChecked(const CellGrid& grid);
    // What a read of a grid reports to.
    kernel::KeepGoing ReadProgress();
    // Reads A and then B in the checking form; nothing when a box was shown.
    std::optional<std::pair<DoubleMatrix, DoubleMatrix>> ReadAThenB();
    // Reads A in the checking form and then requires it to be square.
    std::optional<DoubleMatrix> ReadSquareA();
    void ShowError(const std::string& message);
    // Exchange two rows (rows true) or two columns of A, named by the chooser's two boxes.
    void ExchangeInA(ChooserBox first, ChooserBox second, bool rows);
    // Rotate A the number of times the chooser's box asks for.
    void RotateA(ChooserBox box, void (*rotate)(DoubleMatrix& m, std::int32_t times));

    // A message the long part of an operation ends with instead of a result.
    struct Refusal {
        const char* text = nullptr;
        const char* title = nullptr;
    };
    // The long part of an operation: it gives the result, or nothing when the user stopped it
    // or when it filled in a refusal. It runs away from the window and reaches nothing of the
    // workbench but KeepGoing, which it passes on as the keepGoing it is given.
    using Compute = std::function<std::optional<DoubleMatrix>(const kernel::KeepGoing& keepGoing,
                                                              Refusal& refusal)>;
    enum class Check { Finite, None };
    // Runs compute through the workbench, then, still there, tests the result (with
    // Check::Finite, the out-of-range box for an element that is not finite) and formats it
    // into the target's new contents. Back on the caller's side it shows the refusal or the
    // box, or puts the contents into the target. True when the target was written.
    bool ComputeAndWrite(CellGrid& target, Check check, const Compute& compute);
    // Writes a result into R through ComputeAndWrite: the result is already computed.
    bool WriteResult(DoubleMatrix result);
    // Whether a result of rows x cols, with extraBytes of working space, fits in the memory the
    // machine can still give; shows the too-large box when it does not.
    bool ResultFitsOrRefuse(std::int64_t rows, std::int64_t cols, std::uint64_t extraBytes = 0);
    // Runs an operation, turning an allocation that fails anywhere in it into the too-large
    // box; no grid has changed by then, since a result goes in only once it is complete.
    void RunRefusingTooLarge(const std::function<void()>& operation);
    // The determinant, the inverse or the adjoint of A: exactly on A's decimals where the
    // predicted cost fits the budget, else by the LU with partial pivoting in doubles.
    void SquareResult(exact::Operation operation);
    // A's cells as exact decimals when the exact path takes the operation on them.
    std::optional<exact::DecimalMatrix> ExactA(exact::Operation operation, std::int32_t n);
    // The values of an exact result, or nothing with the refusal filled in or the work stopped.
    static std::optional<DoubleMatrix> FromExact(exact::Result result, Refusal& refusal);

    Workbench& bench_;
};
