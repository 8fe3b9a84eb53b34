/*
 * Lowers font sizes and never raises them; a font sized in pixels reports -1 points and stays as
 * it is.
 */
#include "ui/DialogFont.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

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
    // From 8.0 the tries are 7.5, 7.0, 6.5 and 6.0; there 5.5 >= 6.0 fails and the loop ends.
    while (QFontMetrics(font).horizontalAdvance(label->text()) > label->width() &&
           font.pointSizeF() - 0.5 >= kSmallestPointSize)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    if (font != label->font())
        label->setFont(font);
}
