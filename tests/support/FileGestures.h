#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QMimeData;
class QWidget;

// What a user does with files in the window tests: a file written for the test, a drop onto
// a widget, and the answer to the next file dialog.

// Writes the contents to the path; the test fails when it cannot.
void WriteFile(const QString& path, const QByteArray& contents);

// Drags the data over the widget and drops it there, as a file manager does; true when the
// widget took the drop.
bool Drop(QWidget* target, QMimeData* data);

// Answers the next file dialog as a user does: chooses the filter (unless it is empty), types
// the name into the dialog's name box and presses Enter. A dialog still open after that (its
// question before replacing a file was answered No) is canceled. It notes the filters the
// dialog offered.
class DialogAnswer : public QObject {
public:
    explicit DialogAnswer(QString name) : DialogAnswer(QString(), std::move(name)) {}
    DialogAnswer(QString filter, QString name);

    QStringList offered;
    bool answered = false;

private:
    void step();

    QString filter_;
    QString name_;
    QTimer timer_;
};
