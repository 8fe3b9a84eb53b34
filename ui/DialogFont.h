#pragma once

class QLabel;
class QWidget;

// The small dialog font the windows' places and sizes were laid out for.
inline constexpr double kDialogPointSize = 8.0;

// Gives a window's controls a font no larger than the dialog font.
void UseDialogFont(QWidget* window);
// Makes a caption's font smaller, within reason, until its text fits the label's width.
void FitCaption(QLabel* label);
