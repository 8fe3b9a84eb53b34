#pragma once

#include <QElapsedTimer>
#include <QPointer>

class QProgressDialog;
class QWidget;

// What a long operation shows once it has taken a while: how far it got, and a button that
// stops it. A short operation never shows it.
class ProgressBox {
public:
    explicit ProgressBox(QWidget* window) : window_(window) {}

    // An operation begins.
    void Start();
    // The share done so far (0 to 1); false once the user has asked to stop.
    bool KeepGoing(double done);
    // The operation has ended: the box goes.
    void Finish();

private:
    QWidget* window_;
    QElapsedTimer clock_;
    QPointer<QProgressDialog> dialog_;
};
