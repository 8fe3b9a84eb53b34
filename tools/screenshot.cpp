// Draws the README's picture from the real window: opens it on Qt's offscreen platform, enters
// A = [1 2 3; 4 5 6] and B = [7 8; 9 10; 11 12], multiplies them with the chooser, clicks a
// result cell, and writes the window and the chooser side by side as one PNG. Given more names, it
// also draws operand A's context menu, then the progress box of a long product.
//   lumetra_screenshot OUT.png [MENU.png [PROGRESS.png]]
#include "ui/GridView.h"
#include "ui/fFunctions.h"
#include "ui/fLumetra.h"

#include "evaluate/text/CellBlock.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

void Save(const QImage& picture, const char* path) {
    if (!picture.save(QString::fromLocal8Bit(path), "PNG"))
        Fail(QStringLiteral("cannot write %1").arg(QString::fromLocal8Bit(path)));
}

// The window with operand A's context menu open over its cell (1, 1), after a paste.
QImage MenuPicture(fLumetra& window) {
    auto* grid = Child<GridView>(&window, "mDataGridA");
    grid->setFocus(Qt::OtherFocusReason);
    grid->SetCurrentCell(0, 1);
    grid->SelectBlock({0, 0, 2, 3});
    const QPoint at = grid->CellRect(1, 1).center();
    emit grid->customContextMenuRequested(at);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        Fail(QStringLiteral("the context menu did not open"));
    QApplication::processEvents();
    QImage picture = window.grab().toImage();
    const qreal scale = picture.devicePixelRatio();
    picture.setDevicePixelRatio(1);
    QImage popup = menu->grab().toImage();
    popup.setDevicePixelRatio(1);
    menu->close();
    QPainter painter(&picture);
    const QPoint place = grid->viewport()->mapTo(&window, at) * scale;
    painter.drawImage(place, popup);
    painter.setPen(QColor::fromRgb(kEdge));
    painter.drawRect(QRect(place, popup.size()).adjusted(0, 0, -1, -1));
    return picture;
}

// The progress box of a product that takes a while, grabbed once it shows, then cancelled.
QImage ProgressPicture(fLumetra& window, fFunctions& chooser) {
    constexpr int kSize = 4000;
    for (char side : {'A', 'B'}) {
        const QByteArray name(1, side);
        Child<QLineEdit>(&window, ("tRows" + name).constData())->setText(QString::number(kSize));
        Child<QLineEdit>(&window, ("tColumns" + name).constData())->setText(QString::number(kSize));
        Click(&window, ("cEnter" + name).constData());
        auto* grid = Child<GridView>(&window, ("mDataGrid" + name).constData());
        grid->WriteBlock(
            0, 0,
            CellBlock{kSize, kSize, std::vector<std::string>(std::size_t{kSize} * kSize, "1.5")});
    }
    Child<QRadioButton>(&chooser, "oMultiply")->setChecked(true);
    QImage picture;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        // The latest look of the box, until its bar has moved.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QProgressDialog*>(top); box && box->isVisible()) {
                picture = box->grab().toImage();
                if (box->value() > box->minimum())
                    box->cancel();
            }
    });
    look.start(50);
    Click(&window, "cAdd");
    if (picture.isNull())
        Fail(QStringLiteral("no progress box showed"));
    return picture;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s OUT.png [MENU.png [PROGRESS.png]]\n", argv[0]);
        return 2;
    }
    // The picture is the same on any machine with the same fonts: no screen, no theme.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The offscreen platform names no icon theme and looks in no system folder for one; the
    // menus are drawn as a desktop shows them.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() +
                                   QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                             QStringLiteral("icons"),
                                                             QStandardPaths::LocateDirectory));
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }

    // An operation that refuses its input opens a modal box, which would wait for ever here.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [] {
        QWidget* box = QApplication::activeModalWidget();
        if (box && !qobject_cast<QProgressDialog*>(box))
            Fail(QStringLiteral("a box opened: %1").arg(box->windowTitle()));
    });
    watch.start(100);

    fLumetra window;
    window.show();
    Enter(window, *Child<GridView>(&window, "mDataGridA"), 'A', 2, 3,
          {"1", "2", "3", "4", "5", "6"});
    Enter(window, *Child<GridView>(&window, "mDataGridB"), 'B', 3, 2,
          {"7", "8", "9", "10", "11", "12"});
    Click(&window, "Command1");
    fFunctions* chooser = window.chooser();
    if (!chooser || !chooser->isVisible())
        Fail(QStringLiteral("\"Functions\" did not show the chooser"));
    Child<QRadioButton>(chooser, "oMultiply")->setChecked(true);
    Click(&window, "cAdd");

    const QStringList product{"58", "64", "139", "154"};
    const GridView& result = *Child<GridView>(&window, "mDataGridR");
    if (result.Rows() != 2 || result.Cols() != 2 || Texts(result) != product)
        Fail(QStringLiteral("R holds %1 instead of %2")
                 .arg(Texts(result).join(' '), product.join(' ')));
    ClickCell(Child<GridView>(&window, "mDataGridR"), 1, 1);
    app.processEvents();

    // Laid out in the pictures' own pixels, which are twice as many at scale 2.
    QImage main = window.grab().toImage();
    main.setDevicePixelRatio(1);
    QImage options = chooser->grab().toImage();
    options.setDevicePixelRatio(1);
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
    Save(picture, argv[1]);
    if (argc > 2)
        Save(MenuPicture(window), argv[2]);
    if (argc > 3)
        Save(ProgressPicture(window, *chooser), argv[3]);
    return EXIT_SUCCESS;
}
