#pragma once

#include "evaluate/operations/Workbench.h"

#include <QWidget>
#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QRadioButton;

// The operation chooser: twelve option buttons in one group, each with a separate label, and
// the parameter boxes of the rotations and exchanges. It keeps its selection and texts while it
// exists; closed from its frame it is discarded.
class fFunctions : public QWidget {
    Q_OBJECT
public:
    // The options in the order "Evaluate" tests them.
    enum class Option {
        Move,
        ExchangeRows,
        ExchangeColumns,
        RotateRight,
        RotateBottom,
        Transpose,
        Add,
        Multiply,
        Trace,
        Determinant,
        Adjoint,
        Inverse,
    };
    static constexpr int kOptionCount = 12;

    fFunctions();

    // The first selected option in the order of testing.
    std::optional<Option> SelectedOption() const;
    QString BoxText(ChooserBox box) const;

signals:
    // Closed from its frame: the window is about to be discarded.
    void discarded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::array<QRadioButton*, kOptionCount> options_{};
    std::array<QLineEdit*, 6> boxes_{};
};
