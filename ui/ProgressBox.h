#pragma once

#include <QElapsedTimer>
#include <QPointer>

#include <atomic>

class QProgressDialog;
class QWidget;

// What a long operation shows once it has taken a while: how far it got, and a button that
// stops it. A short operation never shows it. The operation reports from whatever thread it
// runs on; the box itself lives on the window's thread, which polls the report.
class ProgressBox {
public:
    explicit ProgressBox(QWidget* window) : window_(window) {}

    // An operation begins.
    void Start();
    // The share done so far (0 to 1); false once the user has asked to stop. Safe on any
    // thread; on the window's own thread it also polls, so the box is drawn and heard.
    bool KeepGoing(double done);
    // On the window's thread: shows the box once the operation has taken a while, moves its
    // bar, and notes a press of Cancel.
    void Poll();
    // The operation has ended: the box goes.
    void Finish();
    // Whether the widget is the box or lies in it.
    bool Holds(const QWidget* widget) const;

private:
    QWidget* window_;
    QElapsedTimer clock_;
    QPointer<QProgressDialog> dialog_;
    std::atomic<double> done_{0.0};
    std::atomic<bool> stop_{false};
};
