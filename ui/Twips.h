#pragma once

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
// Moves a window's top-left corner to a place on the screen, as far as the whole window then
// stays within the screen's free area.
void PlaceWindow(QWidget* window, double left, double top);

} // namespace twips
