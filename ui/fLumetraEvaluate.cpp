// "Evaluate", and the workbench through which the operations reach the window.
#include "ui/fLumetra.h"

#include "ui/GridView.h"
#include "ui/fFunctions.h"

#include "evaluate/cEvaluate.h"

#include <QLineEdit>
#include <QLocale>

void fLumetra::Evaluate() {
    const auto option = EnsureChooser()->SelectedOption();
    if (!option)
        return;
    cEvaluate evaluator(*this);
    progress_.Start();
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
    progress_.Finish();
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

void fLumetra::SetRowsAText(const std::string& text) {
    tRowsA_->setText(QString::fromStdString(text));
}

void fLumetra::SetColumnsAText(const std::string& text) {
    tColumnsA_->setText(QString::fromStdString(text));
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
    return progress_.KeepGoing(done);
}
