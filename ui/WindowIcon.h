#pragma once

#include <QIcon>
#include <QString>

// The program's icon: the one installed under the theme's name where the desktop finds it, else
// the copy built into the program.
QIcon ApplicationIcon(const QString& themeName);
// The copy built into the program alone.
QIcon BuiltInIcon();
