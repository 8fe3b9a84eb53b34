#include "ui/Captions.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QList>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <vector>

namespace {

// The width a caption may take: its label's, or the free room up to the nearest control that
// starts on its right within its height.
int Room(const QLabel* label) {
    const QRect place = label->geometry();
    const QWidget* parent = label->parentWidget();
    if (!parent)
        return place.width();
    int nearest = INT_MAX;
    for (const QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A cell editor, hidden until a cell is edited, takes no room.
        if (other == label ||
            (other->isHidden() && other->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            continue;
        const QRect at = other->geometry();
        if (at.left() >= place.left() + place.width() && at.top() <= place.bottom() &&
            at.bottom() >= place.top())
            nearest = std::min(nearest, at.left() - place.left());
    }
    return nearest == INT_MAX ? place.width() : std::max(place.width(), nearest);
}

} // namespace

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
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    std::vector<int> rooms;
    for (const QLabel* label : labels)
        rooms.push_back(Room(label));

    QFont regular = window->font();
    if (!(regular.pointSizeF() >= kSmallestCaptionPointSize))
        regular.setPointSizeF(kSmallestCaptionPointSize);
    regular.setStretch(QFont::Unstretched);
    // Fontconfig picks the family's condensed face for a stretch; where the family has none, or
    // none that narrow, Qt narrows the glyphs of the nearest face to the stretch asked for.
    QFont semiCondensed = regular;
    semiCondensed.setStretch(QFont::SemiCondensed);
    QFont condensed = regular;
    condensed.setStretch(QFont::Condensed);

    const auto width = [](const QFont& font, const QLabel* label) {
        return QFontMetrics(font).horizontalAdvance(label->text());
    };
    const auto allFit = [&](const QFont& font, bool intoRoom) {
        for (qsizetype i = 0; i < labels.size(); ++i)
            if (width(font, labels[i]) > (intoRoom ? rooms[i] : labels[i]->width()))
                return false;
        return true;
    };
    // The widest stretch at which they all fit, a caption's own width before the room beside
    // it; all captions share one font, so that neighbours do not differ.
    QFont font = condensed;
    for (const QFont& tried : {regular, semiCondensed, condensed}) {
        if (allFit(tried, false) || allFit(tried, true)) {
            font = tried;
            break;
        }
    }
    for (qsizetype i = 0; i < labels.size(); ++i) {
        QLabel* label = labels[i];
        if (label->font() != font)
            label->setFont(font);
        const int needed = width(font, label);
        if (needed > label->width())
            label->resize(std::min(needed, rooms[i]), label->height());
        // Cut at the next control, the caption is still read whole from its tooltip.
        if (needed > label->width())
            label->setToolTip(label->text());
    }
}
