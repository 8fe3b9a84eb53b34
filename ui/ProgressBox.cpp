/*
 * Carries a running operation's progress to a dialog and the user's wish to stop back to it. The
 * two sides share only atomics, so the work may run on another thread while polling on the
 * window's thread handles the dialog. Start resets both values before the first report.
 */
#include "ui/ProgressBox.h"

#include "ui/WindowTexts.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QThread>

#include <algorithm>

void ProgressBox::Start() {
    done_.store(0.0);
    stop_.store(false);
    clock_.start();
}

bool ProgressBox::KeepGoing(double done) {
    done_.store(done, std::memory_order_relaxed);
    if (QThread::currentThread() == window_->thread()) {
        Poll();
        // The box is drawn and its button heard while the operation goes on here.
        if (dialog_)
            QCoreApplication::processEvents();
        Poll();
    }
    return !stop_.load(std::memory_order_acquire);
}

void ProgressBox::Poll() {
    constexpr qint64 kQuietMilliseconds = 500;
    constexpr int kSteps = 1000;
    // The clock is invalid before Start and after Finish, so a late poll can't bring the box back.
    if (!clock_.isValid() || clock_.elapsed() < kQuietMilliseconds)
        return;
    if (!dialog_) {
        dialog_ = new QProgressDialog(wintext::kEvaluating, wintext::kCancel, 0, kSteps, window_);
        dialog_->setObjectName("progress");
        dialog_->setWindowTitle(window_->windowTitle());
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        // A press of Cancel counts at once, even when the work ends before the next poll.
        QObject::connect(dialog_, &QProgressDialog::canceled, dialog_,
                         [this] { stop_.store(true, std::memory_order_release); });
        dialog_->show();
    }
    if (dialog_->wasCanceled()) {
        stop_.store(true, std::memory_order_release);
        return;
    }
    const double done = done_.load(std::memory_order_relaxed);
    // A share of 0.25 sets the bar to 250 of 1000; 1.2 is clamped to 1000.
    dialog_->setValue(static_cast<int>(std::clamp(done, 0.0, 1.0) * kSteps));
}

void ProgressBox::Finish() {
    clock_.invalidate();
    // Deleting the dialog nulls the QPointer, so the next slow operation builds a new one.
    delete dialog_.data();
}

bool ProgressBox::Holds(const QWidget* widget) const {
    return dialog_ && widget && (widget == dialog_ || dialog_->isAncestorOf(widget));
}
