// The windows' places on a small screen: 1280 x 1024 pixels at scale 2, so 640 x 512 in Qt's
// units, on the offscreen platform configured for it before the application starts.
#include "support/WindowFixture.h"

#include "ui/Twips.h"

#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QRect FrameOf(const QWidget* window) {
    return window->frameGeometry();
}

QString Describe(const QWidget* window) {
    const QRect r = FrameOf(window);
    return QString("frame %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect GlobalRect(const QWidget* control) {
    return QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
}

} // namespace

class PlacementTest : public WindowTest {
    Q_OBJECT
private slots:
    void screenIsTheSmallOne() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->devicePixelRatio(), 2.0);
        QCOMPARE(screen->geometry().size(), QSize(640, 512));
    }

    void mainWindowIsWhollyOnTheScreen() {
        const QRect area = f.window->screen()->availableGeometry();
        QVERIFY2(area.contains(FrameOf(f.window.get())), qPrintable(Describe(f.window.get())));
    }

    // There is room beside the buttons, so the chooser does not cover them.
    void chooserLeavesTheButtonsFree() {
        f.click("Command1");
        fFunctions* chooser = f.chooser();
        QVERIFY(chooser && chooser->isVisible());
        const QRect area = chooser->screen()->availableGeometry();
        QVERIFY2(area.contains(FrameOf(chooser)), qPrintable(Describe(chooser)));
        for (const char* name : {"cAdd", "Command1"})
            QVERIFY2(!FrameOf(chooser).intersects(GlobalRect(f.button(name))), name);
    }

    // A window whose frame is 200 x 120 put at a designed corner (in pixels) on the 640 x 512
    // screen, beside rectangles to keep clear; its place is its frame's corner.
    void windowPlaces_data() {
        QTest::addColumn<QPoint>("designed");
        QTest::addColumn<QList<QRect>>("keepClear");
        QTest::addColumn<QPoint>("placed");
        QTest::newRow("a designed place that fits holds")
            << QPoint(100, 100) << QList<QRect>{} << QPoint(100, 100);
        QTest::newRow("past the bottom right, the whole frame comes back on the screen")
            << QPoint(600, 500) << QList<QRect>{} << QPoint(440, 392);
        QTest::newRow("above the top left, the title bar comes back on the screen")
            << QPoint(-50, -30) << QList<QRect>{} << QPoint(0, 0);
        QTest::newRow("a designed place beside the rectangles holds")
            << QPoint(100, 100) << QList<QRect>{{300, 100, 50, 20}} << QPoint(100, 100);
        QTest::newRow("over a rectangle, the nearest clear place: above it")
            << QPoint(100, 100) << QList<QRect>{{150, 200, 50, 20}} << QPoint(100, 80);
        QTest::newRow("over a rectangle near the top, the nearest clear place: left of it")
            << QPoint(100, 10) << QList<QRect>{{250, 20, 50, 200}} << QPoint(50, 10);
        QTest::newRow("clear of both of two rectangles")
            << QPoint(100, 100) << QList<QRect>{{150, 200, 300, 20}, {150, 70, 300, 20}}
            << QPoint(100, 220);
        QTest::newRow("moved onto the screen, then clear of a rectangle")
            << QPoint(600, 500) << QList<QRect>{{500, 400, 20, 20}} << QPoint(440, 280);
        QTest::newRow("with no clear place anywhere, it covers and stays on the screen")
            << QPoint(100, 100) << QList<QRect>{{0, 0, 640, 512}} << QPoint(100, 100);
    }
    void windowPlaces() {
        QFETCH(QPoint, designed);
        QFETCH(QList<QRect>, keepClear);
        QFETCH(QPoint, placed);
        QWidget window;
        window.resize(QSize(200, 120).shrunkBy(twips::FrameMargins(&window)));
        const double dpi = twips::Dpi(&window);
        twips::PlaceWindow(&window, twips::FromPixels(designed.x(), dpi),
                           twips::FromPixels(designed.y(), dpi), keepClear);
        QCOMPARE(window.pos(), placed);
    }

    // Before the window shows, its frame is not known: the estimate still leaves room for a
    // title bar taller than the frame's other sides.
    void estimatedFrameHasATitleBar() {
        QWidget window;
        const QMargins frame = twips::FrameMargins(&window);
        QVERIFY2(frame.top() >= 16 && frame.top() > frame.bottom(), "no room for a title bar");
    }
};

int main(int argc, char* argv[]) {
    QTemporaryDir folder;
    if (!folder.isValid())
        return EXIT_FAILURE;
    const QString config = folder.filePath("screen.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return EXIT_FAILURE;
    file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
               R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    PlacementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_placement.moc"
