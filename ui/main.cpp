#include "ui/fLumetra.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    fLumetra window;
    QObject::connect(&window, &fLumetra::programEnded, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    return app.exec();
}
