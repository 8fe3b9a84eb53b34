#pragma once

#include "ui/Twips.h"

class QLabel;
class QWidget;

// The small dialog font the windows' places and sizes were laid out for.
inline constexpr double kDialogPointSize = 8.0;
// No caption is drawn smaller: the desktop's smallest readable size.
inline constexpr double kSmallestCaptionPointSize = 8.0;

// Gives a window's controls a font no larger than the dialog font.
void UseDialogFont(QWidget* window);
// A caption at its place in its parent, naming the control it belongs to for screen readers.
QLabel* AddCaption(QWidget* parent, const char* name, const char* caption, const twips::Rect& place,
                   QWidget* buddy);
// Gives every caption of a window one font of the window's size, never below
// kSmallestCaptionPointSize, in the widest stretch of the window's family (regular,
// semi-condensed, condensed) at which every caption fits. A caption too wide for its label may take
// the free room up to the control on its right; one that fits nowhere is cut there and shows its
// whole text as a tooltip.
void FitCaptions(QWidget* window);
