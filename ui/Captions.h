#pragma once

#include "ui/Twips.h"

class QLabel;
class QWidget;

// The small dialog font the windows' places and sizes were laid out for.
inline constexpr double kDialogPointSize = 8.0;

// Gives a window's controls a font no larger than the dialog font.
void UseDialogFont(QWidget* window);
// A caption at its place in its parent, naming the control it belongs to for screen readers.
QLabel* AddCaption(QWidget* parent, const char* name, const char* caption, const twips::Rect& place,
                   QWidget* buddy);
// Gives every caption of a window one font, the largest from the window's own down to a still
// readable size, in half points, at which each caption fits its label's width.
void FitCaptions(QWidget* window);
