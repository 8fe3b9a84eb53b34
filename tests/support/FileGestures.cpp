/*
 * Acts out file handling in window tests: writes files, sends a widget drag and drop events, and
 * answers a file dialog. Drop sends its events directly, but the dialog is answered from a timer,
 * since a modal dialog can hold up the code that opened it. A DialogAnswer must therefore exist
 * before the dialog opens, in the thread that runs the event loop.
 */
#include "support/FileGestures.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QtTest>

#include <utility>

void WriteFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
}

bool Drop(QWidget* target, QMimeData* data) {
    const QPointF at(10, 10);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

DialogAnswer::DialogAnswer(QString filter, QString name)
    : filter_(std::move(filter)), name_(std::move(name)) {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] { step(); });
    timer_.start();
}

void DialogAnswer::step() {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible())
        return;
    if (answered) {
        dialog->reject();
        return;
    }
    // Set before any typing, because Enter may open a question with an event loop of its own, in
    // which the timer calls step again.
    answered = true;
    offered = dialog->nameFilters();
    if (!filter_.isEmpty())
        dialog->selectNameFilter(filter_);
    auto* nameBox = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(nameBox);
    nameBox->clear();
    QTest::keyClicks(nameBox, name_);
    QTest::keyClick(nameBox, Qt::Key_Return);
}
