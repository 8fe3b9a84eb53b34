#pragma once

#include "ui/GridView.h"
#include "ui/fFunctions.h"
#include "ui/fLumetra.h"

#include <QApplication>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <utility>

// A message box as the user saw it.
struct SeenBox {
    QString title;
    QString text;
    QStringList buttons;
    // How many lines the text takes on the screen.
    int lines = 0;
};

QStringList MessageTexts(const QList<SeenBox>& boxes);

// Closes every modal message box as soon as it opens, with its OK button, and remembers what
// it showed; a test never hangs on an unexpected box, it sees it in the list.
class BoxWatcher : public QObject {
public:
    BoxWatcher();

    // The boxes seen and not yet taken.
    QList<SeenBox> seen;

private:
    void closeOpenBox();

    QTimer timer_;
};

// The grid's size and every text, to show that nothing changed.
struct GridSnapshot {
    int rows = 0;
    int cols = 0;
    QStringList texts;
    bool operator==(const GridSnapshot&) const = default;
};

Q_DECLARE_METATYPE(GridSnapshot)

// Shown by QCOMPARE when two snapshots differ.
char* toString(const GridSnapshot& s);
GridSnapshot Snapshot(const CellGrid& grid);
QStringList Texts(const CellGrid& grid);

// Empty when every caption (label) of a window is drawn in one font, fits its label's width in
// it, and half a point more, up to the window's own size, would not fit them all; else what is
// wrong.
QString CaptionFontProblem(const QWidget* window);
// What a control shows as its caption or text: a label's, a box's, a button's; else nothing.
QString ControlText(const QWidget* control);

// Places and sizes are pinned in pixels at 96 dpi, the offscreen platform's; on a screen of
// another logical dpi the test is skipped.
#define SKIP_UNLESS_96_DPI(widget)                                                                 \
    do {                                                                                           \
        if ((widget)->logicalDpiX() != 96 || (widget)->logicalDpiY() != 96)                        \
            QSKIP("pixel places are pinned at 96 dpi and this screen has another");                \
    } while (false)

// The main window of one test, shown and active, and the message boxes it showed.
class WindowFixture {
public:
    // A fresh window, in place of the one before.
    void open();
    void close();

    // The boxes seen since they were last taken; a test takes those it expects.
    QList<SeenBox> takeBoxes() { return std::exchange(boxes.seen, {}); }

    template <typename T = QWidget> T* child(const char* name) const {
        T* found = window->findChild<T*>(name);
        if (!found)
            qFatal("no control named %s", name);
        return found;
    }
    GridView* grid(const char* name) const { return child<GridView>(name); }
    QLineEdit* box(const char* name) const { return child<QLineEdit>(name); }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }

    void clickCell(const char* gridName, int row, int col) const;
    // Right-clicks the cell; the grid's context menu opens as a popup, which the test closes.
    void rightClickCell(const char* gridName, int row, int col) const;
    // Right-clicks the cell and chooses the item of the context menu that opened, by its text.
    void chooseFromMenu(const char* gridName, int row, int col, const QString& item) const;
    // The four size boxes' texts: rows and columns of A, then of B.
    QStringList sizeBoxes() const;
    void click(const char* name) const;
    // Clicks the cell and types the text into the editor that opens over it.
    void typeCell(const char* gridName, int row, int col, const QString& text) const;
    void fillGrid(const char* gridName, int rows, int cols, const QStringList& texts) const;
    // Types the size boxes of operand 'A' or 'B' and presses its "E" button.
    void enterSize(char operand, const QString& rows, const QString& columns) const;
    fFunctions* chooser() const { return window->chooser(); }
    void choose(const char* option) const;

    BoxWatcher boxes;
    std::unique_ptr<fLumetra> window;
};

// The window tests derive from it: each test function gets a fresh window in the C locale.
// Afterwards a message box the test did not take fails it, and the locale is C again, whatever
// happened.
class WindowTest : public QObject {
    Q_OBJECT
protected:
    WindowFixture f;

private slots:
    void init();
    void cleanup();
};
