#pragma once

class GridView;
class QLineEdit;

// An operand grid, the cell editor laid over its cells and the grid's size boxes.
struct OperandControls {
    GridView* grid;
    QLineEdit* editor;
    QLineEdit* rowsBox;
    QLineEdit* columnsBox;
};
