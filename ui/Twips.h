#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

class QWidget;

// Places and sizes are designed in twips (1/1440 inch); the screen's logical DPI turns them
// into pixels: px = twips x dpi / 1440.
namespace twips {

// A control's place in its parent, or a window's on the screen, in twips.
struct Rect {
    double left, top, width, height;
};

double Dpi(const QWidget* widget);
int ToPixels(double twips, double dpi);
double FromPixels(int pixels, double dpi);

// Gives a control its place in its parent.
void PlaceControl(QWidget* control, const Rect& place);

// What a window's frame adds on each side: the platform's margins once it knows them, else an
// estimate from the style's title bar, on the large side so a frame placed by it stays on the
// screen.
QMargins FrameMargins(const QWidget* window);
// A control's rectangle on the screen; before its window shows, where the estimated frame will
// put it.
QRect OnScreen(const QWidget* control);
// Moves a window's frame to its designed top-left corner, as far as the whole frame, title bar
// included, then stays on the free area of the screen. Where that frame would cover one of the
// rectangles to keep clear (on the screen), it goes to the nearest place on the free area that
// covers none of them; only where there is none it covers them.
void PlaceWindow(QWidget* window, double left, double top, const QList<QRect>& keepClear = {});

} // namespace twips
