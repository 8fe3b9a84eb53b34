// Draws the README's picture from the real window: opens it on Qt's offscreen platform, enters
// A = [1 2 3; 4 5 6] and B = [7 8; 9 10; 11 12], multiplies them with the chooser, clicks a
// result cell, and writes the window and the chooser side by side as one PNG.
//   lumetra_screenshot OUT.png
#include "ui/GridView.h"
#include "ui/fFunctions.h"
#include "ui/fLumetra.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Room between the two windows and around them, in pixels.
constexpr int kMargin = 12;
// The offscreen platform draws no window frames: a thin line marks each window's edge.
constexpr QRgb kEdge = 0xff9a9a9a;

[[noreturn]] void Fail(const QString& why) {
    std::fprintf(stderr, "lumetra_screenshot: %s\n", qPrintable(why));
    std::exit(EXIT_FAILURE);
}

template <typename T> T* Child(const QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        Fail(QStringLiteral("no control named %1").arg(QString::fromLatin1(name)));
    return found;
}

void Click(const QWidget* window, const char* button) {
    Child<QPushButton>(window, button)->click();
}

// Sizes an operand with its size boxes and "E" button, then fills its cells row by row.
void Enter(fLumetra& window, CellGrid& grid, char operand, int rows, int cols,
           const QStringList& texts) {
    const QByteArray side(1, operand);
    Child<QLineEdit>(&window, ("tRows" + side).constData())->setText(QString::number(rows));
    Child<QLineEdit>(&window, ("tColumns" + side).constData())->setText(QString::number(cols));
    Click(&window, ("cEnter" + side).constData());
    for (int k = 0; k < rows * cols; ++k)
        grid.SetTextMatrix(k / cols, k % cols, texts.at(k).toStdString());
}

// A press and release on a cell, as the mouse gives them: the grid makes it current and the
// window shows its full text in the viewer box.
void ClickCell(GridView* grid, int row, int col) {
    const QPointF at = grid->CellRect(row, col).center();
    const QPointF global = grid->viewport()->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &event);
    }
}

QStringList Texts(const CellGrid& grid) {
    QStringList texts;
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Cols(); ++c)
            texts << QString::fromStdString(grid.TextMatrix(r, c));
    return texts;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
        return 2;
    }
    // The picture is the same on any machine with the same fonts: no screen, no theme.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // An operation that refuses its input opens a modal box, which would wait for ever here.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            Fail(QStringLiteral("a box opened: %1").arg(box->windowTitle()));
    });
    watch.start(100);

    fLumetra window;
    window.show();
    Enter(window, window.GridA(), 'A', 2, 3, {"1", "2", "3", "4", "5", "6"});
    Enter(window, window.GridB(), 'B', 3, 2, {"7", "8", "9", "10", "11", "12"});
    Click(&window, "Command1");
    fFunctions* chooser = window.chooser();
    if (!chooser || !chooser->isVisible())
        Fail(QStringLiteral("\"Functions\" did not show the chooser"));
    Child<QRadioButton>(chooser, "oMultiply")->setChecked(true);
    Click(&window, "cAdd");

    const QStringList product{"58", "64", "139", "154"};
    if (window.GridR().Rows() != 2 || window.GridR().Cols() != 2 ||
        Texts(window.GridR()) != product)
        Fail(QStringLiteral("R holds %1 instead of %2")
                 .arg(Texts(window.GridR()).join(' '), product.join(' ')));
    ClickCell(Child<GridView>(&window, "mDataGridR"), 1, 1);
    app.processEvents();

    const QImage main = window.grab().toImage();
    const QImage options = chooser->grab().toImage();
    QImage picture(kMargin + main.width() + kMargin + options.width() + kMargin,
                   kMargin + std::max(main.height(), options.height()) + kMargin,
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setPen(QColor::fromRgb(kEdge));
        const QPoint places[] = {{kMargin, kMargin}, {kMargin + main.width() + kMargin, kMargin}};
        const QImage* windows[] = {&main, &options};
        for (int i = 0; i < 2; ++i) {
            painter.drawImage(places[i], *windows[i]);
            painter.drawRect(QRect(places[i], windows[i]->size()).adjusted(-1, -1, 0, 0));
        }
    }
    if (!picture.save(QString::fromLocal8Bit(argv[1]), "PNG"))
        Fail(QStringLiteral("cannot write %1").arg(QString::fromLocal8Bit(argv[1])));
    return EXIT_SUCCESS;
}
