#include "ui/WindowIcon.h"

#include <QFile>

QIcon BuiltInIcon() {
    // The resource lives in a static library, whose unreferenced objects the linker drops.
    Q_INIT_RESOURCE(lumetra);
    QIcon icon;
    // The drawing itself where Qt can read SVG, and pictures of it at the common sizes where
    // it cannot.
    icon.addFile(QStringLiteral(":/lumetra/lumetra.svg"));
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/lumetra/lumetra-%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon ApplicationIcon(const QString& themeName) {
    return QIcon::fromTheme(themeName, BuiltInIcon());
}
