#include "ui/Twips.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>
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

void PlaceControl(QWidget* control, const Rect& place) {
    const double dpi = Dpi(control);
    control->setGeometry(ToPixels(place.left, dpi), ToPixels(place.top, dpi),
                         ToPixels(place.width, dpi), ToPixels(place.height, dpi));
}

void PlaceWindow(QWidget* window, double left, double top) {
    const double dpi = Dpi(window);
    QPoint place(ToPixels(left, dpi), ToPixels(top, dpi));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        place.setX(std::clamp(place.x(), area.left(),
                              std::max(area.left(), area.right() - window->width())));
        place.setY(std::clamp(place.y(), area.top(),
                              std::max(area.top(), area.bottom() - window->height())));
    }
    window->move(place);
}

} // namespace twips
