#pragma once

class QWidget;

// Places and sizes are designed in twips (1/1440 inch); the screen's logical DPI turns them
// into pixels: px = twips x dpi / 1440.
namespace twips {

double Dpi(const QWidget* widget);
int ToPixels(double twips, double dpi);
double FromPixels(int pixels, double dpi);

} // namespace twips
