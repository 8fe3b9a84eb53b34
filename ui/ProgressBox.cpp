#include "ui/ProgressBox.h"

#include "ui/WindowTexts.h"

#include <QCoreApplication>
#include <QProgressDialog>

void ProgressBox::Start() {
    clock_.start();
}

bool ProgressBox::KeepGoing(double done) {
    constexpr qint64 kQuietMilliseconds = 500;
    constexpr int kSteps = 1000;
    if (!clock_.isValid() || clock_.elapsed() < kQuietMilliseconds)
        return true;
    if (!dialog_) {
        dialog_ = new QProgressDialog(wintext::kEvaluating, wintext::kCancel, 0, kSteps, window_);
        dialog_->setObjectName("progress");
        dialog_->setWindowTitle(window_->windowTitle());
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->show();
    }
    dialog_->setValue(static_cast<int>(done * kSteps));
    // The box is drawn and its button heard while the operation goes on.
    QCoreApplication::processEvents();
    return dialog_ && !dialog_->wasCanceled();
}

void ProgressBox::Finish() {
    clock_.invalidate();
    delete dialog_.data();
}
