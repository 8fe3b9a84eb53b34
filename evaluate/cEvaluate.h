#pragma once

#include "evaluate/DoubleMatrix.h"
#include "evaluate/GridExchange.h"
#include "evaluate/Workbench.h"

#include <cstdint>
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
    // Reads A and then B in the checking form; nothing when a box was shown.
    std::optional<std::pair<DoubleMatrix, DoubleMatrix>> ReadAThenB();
    // Reads A in the checking form and then requires it to be square.
    std::optional<DoubleMatrix> ReadSquareA();
    // Writes a result into R, or shows the out-of-range box when an element is not finite.
    bool WriteResult(const DoubleMatrix& result);
    void ShowError(const std::string& message);
    // The cofactors of a square matrix; nothing when the user stopped the work.
    std::optional<DoubleMatrix> Cofactors(const DoubleMatrix& a);

    Workbench& bench_;
};
