#pragma once

#include "evaluate/text/NumberText.h"

#include <QLocale>

// The number format of the user's locale: its decimal separator.
inline NumberFormat LocaleFormat() {
    return NumberFormat{QLocale().decimalPoint().toStdString()};
}
