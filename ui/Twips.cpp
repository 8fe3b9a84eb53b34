#include "ui/Twips.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace twips {

double Dpi(const QWidget* widget) {
    if (widget)
        return widget->logicalDpiX();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchX();
    return 96.0;
}

int ToPixels(double twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

double FromPixels(int pixels, double dpi) {
    return std::round(pixels * 1440.0 / dpi);
}

} // namespace twips

void UseDialogFont(QWidget* window) {
    QFont font = window->font();
    if (font.pointSizeF() > kDialogPointSize) {
        font.setPointSizeF(kDialogPointSize);
        window->setFont(font);
    }
}

void FitCaption(QLabel* label) {
    // The smallest font that stays readable; below it the caption is clipped instead.
    constexpr double kSmallestPointSize = 6.0;
    QFont font = label->font();
    while (QFontMetrics(font).horizontalAdvance(label->text()) > label->width() &&
           font.pointSizeF() - 0.5 >= kSmallestPointSize)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    if (font != label->font())
        label->setFont(font);
}
