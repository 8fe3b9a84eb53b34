#pragma once

#include "evaluate/DoubleMatrix.h"
#include "evaluate/GridExchange.h"
#include "evaluate/Workbench.h"
#include "evaluate/kernels/ShareWork.h"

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
    // The elimination and the minor builder that the determinant, the adjoint and the inverse
    // rest on; the adjoint and the inverse take their minors through the shared cofactor kernel.
    double DeterminantOf(DoubleMatrix& w, std::int16_t n, std::int16_t k);
    void MinorOf(const DoubleMatrix& source, DoubleMatrix& minor, std::int16_t rows,
                 std::int16_t cols, std::int16_t r0, std::int16_t c0);
    // The one-place steps keep their names although the operations use the batched forms: the
    // elimination rotates a zero pivot's block r places at once (EliminationTest::rotateBlock
    // and matchesPlainRecursion prove it equal to r single rotations), and a rotation of the
    // grid is one cyclic shift (ShiftsTest::shiftEqualsRepeatedSteps proves it equal to
    // repeated steps).
    void RotateBlockColumns(DoubleMatrix& w, std::int16_t n, std::int16_t k);
    void RotateRightOnce(DoubleMatrix& m, std::int16_t rows, std::int16_t columns);
    void RotateBottomOnce(DoubleMatrix& m, std::int16_t rows, std::int16_t columns);

    // Reads a grid in the checking form; nothing when a box was shown.
    std::optional<DoubleMatrix> ReadChecked(const CellGrid& grid);
    // What a read of a grid reports to.
    kernel::KeepGoing ReadingGoes();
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
    bool Produce(CellGrid& target, Check check, const Compute& compute);
    // Writes a result into R through Produce: the result is already computed.
    bool WriteResult(DoubleMatrix result);
    // Whether a result of rows x cols, with extraBytes of working space, fits in the memory the
    // machine can still give; shows the too-large box when it does not.
    bool Fits(std::int64_t rows, std::int64_t cols, std::uint64_t extraBytes = 0);
    // Runs an operation, turning an allocation that fails anywhere in it into the too-large
    // box; no grid has changed by then, since a result goes in only once it is complete.
    void Guarded(const std::function<void()>& operation);
    // The cofactors of a square matrix; nothing when the user stopped the work.
    static std::optional<DoubleMatrix> Cofactors(const DoubleMatrix& a,
                                                 const kernel::KeepGoing& keepGoing);

    Workbench& bench_;
};
