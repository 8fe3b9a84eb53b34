#pragma once

class QLabel;
class QWidget;

// Places and sizes are designed in twips (1/1440 inch); the screen's logical DPI turns them
// into pixels: px = twips x dpi / 1440.
namespace twips {

double Dpi(const QWidget* widget);
int ToPixels(double twips, double dpi);
double FromPixels(int pixels, double dpi);

} // namespace twips

// Gives a window's controls a font no larger than the small dialog font their places were
// designed for.
inline constexpr double kDialogPointSize = 8.0;
void UseDialogFont(QWidget* window);
// Makes a caption's font smaller, within reason, until its text fits the label's designed width.
void FitCaption(QLabel* label);
