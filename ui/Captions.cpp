#include "ui/Captions.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>
#include <algorithm>

void UseDialogFont(QWidget* window) {
    QFont font = window->font();
    if (font.pointSizeF() > kDialogPointSize) {
        font.setPointSizeF(kDialogPointSize);
        window->setFont(font);
    }
}

QLabel* AddCaption(QWidget* parent, const char* name, const char* caption, const twips::Rect& place,
                   QWidget* buddy) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    twips::PlaceControl(label, place);
    label->setBuddy(buddy);
    return label;
}

void FitCaptions(QWidget* window) {
    // The smallest font that stays readable; below it a caption is clipped instead.
    constexpr double kSmallestPointSize = 6.0;
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    const auto allFit = [&labels](const QFont& font) {
        const QFontMetrics metrics(font);
        return std::all_of(labels.begin(), labels.end(), [&metrics](const QLabel* label) {
            return metrics.horizontalAdvance(label->text()) <= label->width();
        });
    };
    // One size for all, so that neighbouring captions do not differ.
    QFont font = window->font();
    while (!allFit(font) && font.pointSizeF() - 0.5 >= kSmallestPointSize)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    for (QLabel* label : labels)
        if (label->font() != font)
            label->setFont(font);
}
