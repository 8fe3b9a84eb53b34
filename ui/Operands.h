#pragma once

#include "ui/OperandControls.h"

#include <QString>

class GridView;
class QObject;

// Operands A and B: the grids that take edits, pastes, files and new sizes.
class Operands {
public:
    // The operand whose cell editor the object is; null for any other object.
    OperandControls* OfEditor(QObject* object);
    // A step's name, with the letter of the operand grid it changed.
    QString StepName(const char* name, const GridView& grid) const;

    OperandControls a{};
    OperandControls b{};
};
