#include "support/WindowFixture.h"

#include "ui/Captions.h"
#include "ui/WindowIcon.h"

#include <QClipboard>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

namespace {

constexpr char kTestTheme[] = "lumetra-test";
constexpr char kAppId[] = "example.lumetra.Lumetra";

// A small icon theme holding the given icons, each a 16 px square.
bool WriteTheme(const QString& root, const QStringList& icons) {
    const QString folder = root + '/' + kTestTheme;
    if (!QDir().mkpath(folder + "/16x16/actions"))
        return false;
    QFile index(folder + "/index.theme");
    if (!index.open(QIODevice::WriteOnly))
        return false;
    index.write("[Icon Theme]\nName=Test\nDirectories=16x16/actions\n\n"
                "[16x16/actions]\nSize=16\nType=Fixed\n");
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(Qt::red);
    for (const QString& icon : icons)
        if (!square.save(folder + "/16x16/actions/" + icon + ".png"))
            return false;
    return true;
}

QColor Highlight(const QWidget* w) {
    return w->palette().color(QPalette::Active, QPalette::Highlight);
}

// The colour at a point of the cell, in the grid's own picture.
QColor CellPixel(const GridView* grid, const QImage& picture, int row, int col, QPoint inside) {
    const QRect cell = grid->CellRect(row, col).translated(grid->viewport()->pos());
    return picture.pixelColor(cell.topLeft() + inside);
}

} // namespace

class ConventionsTest : public WindowTest {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(themeRoot_.isValid());
        // Icons are looked up once per name, so the theme is in place before any window.
        QVERIFY(WriteTheme(themeRoot_.path(),
                           {"edit-undo", "edit-redo", "edit-copy", "edit-paste", "edit-clear",
                            "document-open", "document-save-as", kAppId}));
        QIcon::setThemeSearchPaths({themeRoot_.path()});
        QIcon::setThemeName(kTestTheme);
    }

    void controlsWhoseCaptionSaysLittleHaveTooltips_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tip");
        QTest::newRow("E of A") << "cEnterA"
                                << "Give Operand A The Number Of Rows And Columns Entered";
        QTest::newRow("E of B") << "cEnterB"
                                << "Give Operand B The Number Of Rows And Columns Entered";
        QTest::newRow("rows of A")
            << "tRowsA"
            << "Number Of Rows Of Operand A, From 1 To 32767, Set By Its E Button";
        QTest::newRow("columns of A")
            << "tColumnsA"
            << "Number Of Columns Of Operand A, From 1 To 32767, Set By Its E Button";
        QTest::newRow("rows of B")
            << "tRowsB"
            << "Number Of Rows Of Operand B, From 1 To 32767, Set By Its E Button";
        QTest::newRow("columns of B")
            << "tColumnsB"
            << "Number Of Columns Of Operand B, From 1 To 32767, Set By Its E Button";
        QTest::newRow("Functions") << "Command1"
                                   << "Show Or Hide The Functions To Choose From";
        QTest::newRow("Evaluate") << "cAdd"
                                  << "Evaluate The Function Chosen In Functions";
        QTest::newRow("viewer box") << "tOutputR"
                                    << "The Whole Text Of The Result Cell Clicked Last";
    }
    void controlsWhoseCaptionSaysLittleHaveTooltips() {
        QFETCH(QString, name);
        QFETCH(QString, tip);
        QCOMPARE(f.child(name.toLatin1().constData())->toolTip(), tip);
    }

    // Every item but Undo and Redo, whose texts name their step, has its own mnemonic, and every
    // item shows the theme's icon.
    void menuItemsHaveIconsAndMnemonics_data() {
        QTest::addColumn<QString>("grid");
        QTest::newRow("A") << "mDataGridA";
        QTest::newRow("B") << "mDataGridB";
        QTest::newRow("R") << "mDataGridR";
    }
    void menuItemsHaveIconsAndMnemonics() {
        QFETCH(QString, grid);
        const QByteArray gridName = grid.toLatin1();
        f.rightClickCell(gridName.constData(), 0, 0);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QList<QKeySequence> mnemonics;
        for (const QAction* item : menu->actions()) {
            if (item->isSeparator())
                continue;
            QVERIFY2(!item->icon().isNull(), qPrintable(item->objectName()));
            QVERIFY(!item->icon().availableSizes().isEmpty());
            if (item->objectName() == "aUndo" || item->objectName() == "aRedo")
                continue;
            const QKeySequence mnemonic = QKeySequence::mnemonic(item->text());
            QVERIFY2(!mnemonic.isEmpty(), qPrintable(item->text()));
            QVERIFY2(!mnemonics.contains(mnemonic), qPrintable(item->text()));
            mnemonics << mnemonic;
        }
        menu->close();
    }

    // The items come from the stack, yet the window takes the step: an open editor is checked
    // first, and a refused check takes none.
    void undoItemRunsTheWindowsChecks() {
        f.typeCell("mDataGridA", 0, 0, "5");
        QTest::keyClick(f.box("tInputA"), Qt::Key_Return);
        QTest::keyClick(f.box("tInputA"), Qt::Key_Escape);
        QCOMPARE(f.grid("mDataGridA")->TextMatrix(0, 0), std::string("5"));
        f.typeCell("mDataGridA", 1, 1, "x");
        QAction* undo = f.grid("mDataGridA")->findChild<QAction*>("aUndo");
        QCOMPARE(undo->text(), QString("Undo Edit Cell Of A"));
        QVERIFY(undo->isEnabled());
        undo->trigger();
        QCOMPARE(MessageTexts(f.takeBoxes()), QStringList({"Enter Numeric Value For The Matrix"}));
        QCOMPARE(f.grid("mDataGridA")->TextMatrix(0, 0), std::string("5"));
    }

    void windowIconIsTheInstalledOneOrTheBuiltInCopy() {
        QCOMPARE(ApplicationIcon(kAppId).name(), QString(kAppId));
        const QIcon builtIn = ApplicationIcon("example.lumetra.NotInstalled");
        QVERIFY(builtIn.name().isEmpty());
        for (int size : {16, 32, 48})
            QCOMPARE(builtIn.pixmap(size).size(), QSize(size, size));
        // The built-in copy is the program's drawing: its lit cell is amber.
        const QImage drawn = builtIn.pixmap(128).toImage();
        QCOMPARE(drawn.pixelColor(84, 84), QColor("#f4b63f"));
    }

    // The captions' floor, measured on the real window: one font of at least 8 pt, in which
    // each caption fits its label and its label stops short of the control on its right.
    void captionsAreLegibleAndFit() {
        const QList<QLabel*> labels = f.window->findChildren<QLabel*>();
        QVERIFY(!labels.isEmpty());
        const QFont font = labels.first()->font();
        QVERIFY2(font.pointSizeF() >= kSmallestCaptionPointSize,
                 qPrintable(QString::number(font.pointSizeF())));
        for (const QLabel* label : labels) {
            const QString name = label->objectName();
            QVERIFY2(label->font() == font, qPrintable(name));
            QVERIFY2(QFontMetrics(font).horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(name));
            const int end = label->x() + QFontMetrics(font).horizontalAdvance(label->text());
            for (const QWidget* other :
                 label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const QRect at = other->geometry();
                if (other->isVisible() && at.left() > label->x() && at.top() <= label->y() &&
                    at.bottom() >= label->y())
                    QVERIFY2(end <= at.left(),
                             qPrintable(name + " runs into " + other->objectName()));
            }
        }
    }

    // FitCaptions on small windows: the widest stretch that fits, never a smaller size; a caption
    // that fits nowhere is cut at the control on its right and read whole from its tooltip.
    void captionFontKeepsItsFloor_data() {
        QTest::addColumn<int>("less");
        QTest::addColumn<bool>("condensed");
        QTest::addColumn<bool>("cut");
        QTest::newRow("fits: the regular face") << 0 << false << false;
        QTest::newRow("too wide, even with the room beside it: condensed") << 8 << true << false;
        QTest::newRow("far too wide: cut at the box, with a tooltip") << 80 << true << true;
    }
    void captionFontKeepsItsFloor() {
        QFETCH(int, less);
        QFETCH(bool, condensed);
        QFETCH(bool, cut);
        QWidget window;
        QFont font = window.font();
        font.setPointSizeF(kDialogPointSize);
        font.setStretch(QFont::Unstretched);
        window.setFont(font);
        const QString text = "Number Of Columns:";
        const int regular = QFontMetrics(font).horizontalAdvance(text);
        auto* box = new QLineEdit(&window);
        box->setGeometry(regular - less + 7, 0, 25, 19);
        QLabel* label =
            AddCaption(&window, "lColumns", "Number Of Columns:",
                       {0, 0, twips::FromPixels(regular - less, twips::Dpi(&window)), 255}, box);
        label->resize(regular - less, label->height());
        FitCaptions(&window);
        QCOMPARE(label->font().pointSizeF(), kDialogPointSize);
        QCOMPARE(label->font().stretch() < QFont::Unstretched, condensed);
        QVERIFY(label->geometry().right() < box->x());
        QCOMPARE(label->toolTip(), cut ? text : QString());
    }

    // A focused grid is framed in the selection's colour, and its current cell, drawn plain in
    // that frame, stands out from a selected block around it; without the focus it still stands
    // out as a plain cell.
    void focusFrameAndCurrentCellAreSeen_data() {
        QTest::addColumn<bool>("focused");
        QTest::newRow("focused grid") << true;
        QTest::newRow("grid without the focus") << false;
    }
    void focusFrameAndCurrentCellAreSeen() {
        QFETCH(bool, focused);
        GridView* grid = f.grid("mDataGridA");
        f.enterSize('A', "3", "3");
        grid->SetCurrentCell(1, 1);
        grid->SelectBlock({0, 0, 3, 3});
        if (focused)
            grid->setFocus(Qt::OtherFocusReason);
        else
            f.box("tRowsB")->setFocus(Qt::OtherFocusReason);
        QCOMPARE(grid->hasFocus(), focused);
        const QImage picture = grid->grab().toImage();
        const QColor highlight = Highlight(grid);
        const QColor base = grid->palette().color(QPalette::Base);
        const QColor selected = CellPixel(grid, picture, 0, 0, {5, 5});
        QVERIFY(selected != base);
        QCOMPARE(CellPixel(grid, picture, 1, 1, {5, 5}), base);
        QCOMPARE(CellPixel(grid, picture, 1, 1, {0, 5}) == highlight, focused);
        QCOMPARE(picture.pixelColor(0, picture.height() / 2) == highlight, focused);
    }

    // A block pasted into a focused grid is selected with its top-left cell current.
    void currentCellStaysSeenAfterAPaste() {
        GridView* grid = f.grid("mDataGridA");
        QGuiApplication::clipboard()->setText("1\t2\n3\t4\n");
        grid->setFocus(Qt::OtherFocusReason);
        QTest::keySequence(grid, QKeySequence::Paste);
        QCOMPARE(grid->SelectedBlock(), (CellRange{0, 0, 2, 2}));
        const QImage picture = grid->grab().toImage();
        QCOMPARE(CellPixel(grid, picture, 0, 0, {0, 8}), Highlight(grid));
        // Beside the texts, which stand at the cells' left.
        const QPoint blank(grid->CellRect(0, 0).width() - 5, 3);
        QVERIFY(CellPixel(grid, picture, 0, 0, blank) != CellPixel(grid, picture, 1, 1, blank));
    }

private:
    QTemporaryDir themeRoot_;
};

QTEST_MAIN(ConventionsTest)
#include "tst_conventions.moc"
