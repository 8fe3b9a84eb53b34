/*
 * Tells operands A and B apart by comparing widget addresses.
 */
#include "ui/Operands.h"

#include "ui/GridView.h"

#include <QLineEdit>

OperandControls* Operands::OfEditor(QObject* object) {
    if (object == a.editor)
        return &a;
    if (object == b.editor)
        return &b;
    return nullptr;
}

QString Operands::StepName(const char* name, const GridView& grid) const {
    // Any grid other than A's is taken for B's.
    return QString::fromUtf8(name).replace("{grid}", &grid == a.grid ? "A" : "B");
}
