#include "ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace twips {

namespace {

// The screen's area for windows at a point, or the primary screen's when no screen holds it.
QRect FreeArea(QPoint at) {
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The nearest top-left corner from which a frame of that size lies on the area, as far as it
// can: a frame larger than the area keeps its title bar and left edge on it.
QPoint Within(QPoint place, QSize frame, const QRect& area) {
    return {
        std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())),
        std::clamp(place.y(), area.top(),
                   std::max(area.top(), area.bottom() + 1 - frame.height()))};
}

bool CoversAny(const QRect& frame, const QList<QRect>& keepClear) {
    return std::any_of(keepClear.begin(), keepClear.end(),
                       [&](const QRect& r) { return frame.intersects(r); });
}

// The frame's corner nearest to 'from' that lies wholly on the area and covers none of the
// rectangles. Such a corner, if any, has each coordinate at 'from', at an edge of the area or
// against an edge of one of the rectangles.
std::optional<QPoint> NearestClear(QPoint from, QSize frame, const QRect& area,
                                   const QList<QRect>& keepClear) {
    std::vector<int> xs{from.x(), area.left(), area.right() + 1 - frame.width()};
    std::vector<int> ys{from.y(), area.top(), area.bottom() + 1 - frame.height()};
    for (const QRect& r : keepClear) {
        xs.insert(xs.end(), {r.left() - frame.width(), r.right() + 1});
        ys.insert(ys.end(), {r.top() - frame.height(), r.bottom() + 1});
    }
    std::optional<QPoint> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int x : xs)
        for (int y : ys) {
            const QRect candidate(QPoint(x, y), frame);
            if (!area.contains(candidate) || CoversAny(candidate, keepClear))
                continue;
            const double distance = std::hypot(x - from.x(), y - from.y());
            if (distance < bestDistance) {
                bestDistance = distance;
                best = QPoint(x, y);
            }
        }
    return best;
}

} // namespace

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

QMargins FrameMargins(const QWidget* window) {
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    if (window->isVisible() && window->windowHandle()) {
        const QMargins known = window->windowHandle()->frameMargins();
        if (!known.isNull())
            return known;
    }
    const QStyle* style = window->style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return {border, title + border, border, border};
}

QRect OnScreen(const QWidget* control) {
    const QWidget* window = control->window();
    if (window->isVisible())
        return {control->mapToGlobal(QPoint(0, 0)), control->size()};
    // A window not yet shown has its frame's corner as its place.
    const QMargins frame = FrameMargins(window);
    const QPoint client = window->pos() + QPoint(frame.left(), frame.top());
    return {client + control->mapTo(window, QPoint(0, 0)), control->size()};
}

void PlaceWindow(QWidget* window, double left, double top, const QList<QRect>& keepClear) {
    const double dpi = Dpi(window);
    const QPoint designed(ToPixels(left, dpi), ToPixels(top, dpi));
    const QSize frame = window->size().grownBy(FrameMargins(window));
    const QRect area = FreeArea(designed);
    QPoint place = area.isEmpty() ? designed : Within(designed, frame, area);
    if (!area.isEmpty() && CoversAny(QRect(place, frame), keepClear)) {
        if (const std::optional<QPoint> clear = NearestClear(place, frame, area, keepClear))
            place = *clear;
    }
    // A window's place is its frame's corner.
    window->move(place);
}

} // namespace twips
