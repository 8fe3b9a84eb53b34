#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

void MessageBoxes::ShowMessage(const std::string& text, const std::string& title) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // The window that was active gets the activation back, so its focus returns where it was,
    // even where no window manager hands it back.
    const QPointer<QWidget> active = QApplication::activeWindow();
    box.exec();
    if (active && active->isVisible()) {
        active->activateWindow();
        // At once, so that the focus is back before the next event is handled.
        QApplication::setActiveWindow(active);
    }
}
