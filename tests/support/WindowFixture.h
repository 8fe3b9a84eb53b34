#pragma once

#include "ui/GridView.h"
#include "ui/fFunctions.h"
#include "ui/fLumetra.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <memory>

// A message box as the user saw it.
struct SeenBox {
    QString title;
    QString text;
    QStringList buttons;
    // How many lines the text takes on the screen.
    int lines = 0;
};

// Closes every modal message box as soon as it opens, with its OK button, and remembers what
// it showed; a test never hangs on an unexpected box, it sees it in the list.
class BoxWatcher : public QObject {
public:
    BoxWatcher() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { closeOpenBox(); });
        timer_.start();
    }

    QList<SeenBox> seen;

    QStringList texts() const {
        QStringList list;
        for (const SeenBox& box : seen)
            list << box.text;
        return list;
    }
    void clear() { seen.clear(); }

private:
    void closeOpenBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("seen").toBool())
            return;
        box->setProperty("seen", true);
        SeenBox record{box->windowTitle(), box->text(), {}, 0};
        if (const auto* label = box->findChild<QLabel*>("qt_msgbox_label"))
            record.lines = label->sizeHint().height() / QFontMetrics(label->font()).lineSpacing();
        for (QAbstractButton* button : box->buttons())
            record.buttons << button->text().remove('&');
        seen << record;
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            box->reject();
    }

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
inline char* toString(const GridSnapshot& s) {
    return QTest::toString(QString("%1 x %2 {%3}").arg(s.rows).arg(s.cols).arg(s.texts.join(", ")));
}

inline GridSnapshot Snapshot(const CellGrid& grid) {
    GridSnapshot s{grid.Rows(), grid.Cols(), {}};
    for (int i = 0; i < grid.Rows(); ++i)
        for (int j = 0; j < grid.Cols(); ++j)
            s.texts << QString::fromStdString(grid.TextMatrix(i, j));
    return s;
}

inline QStringList Texts(const CellGrid& grid) {
    return Snapshot(grid).texts;
}

// Empty when every caption (label) of a window is drawn in one font, fits its label's width in
// it, and half a point more, up to the window's own size, would not fit them all; else what is
// wrong.
inline QString CaptionFontProblem(const QWidget* window) {
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    if (labels.isEmpty())
        return "no captions";
    const QFont font = labels.first()->font();
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() + 0.5);
    bool largerFits = larger.pointSizeF() <= window->font().pointSizeF();
    for (const QLabel* label : labels) {
        const QString name = label->objectName();
        if (label->font().pointSizeF() != font.pointSizeF())
            return QString("%1 is drawn at %2 pt, %3 at %4 pt")
                .arg(name)
                .arg(label->font().pointSizeF())
                .arg(labels.first()->objectName())
                .arg(font.pointSizeF());
        if (QFontMetrics(font).horizontalAdvance(label->text()) > label->width())
            return QString("%1 does not fit its %2 px").arg(name).arg(label->width());
        if (QFontMetrics(larger).horizontalAdvance(label->text()) > label->width())
            largerFits = false;
    }
    if (largerFits)
        return QString("every caption would fit at %1 pt").arg(larger.pointSizeF());
    return {};
}

// A fresh main window, shown and active, for each test.
class WindowFixture {
public:
    WindowFixture() : window(std::make_unique<fLumetra>()) {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    template <typename T = QWidget> T* child(const char* name) const {
        T* found = window->findChild<T*>(name);
        if (!found)
            qFatal("no control named %s", name);
        return found;
    }
    GridView* grid(const char* name) const { return child<GridView>(name); }
    QLineEdit* box(const char* name) const { return child<QLineEdit>(name); }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }

    void clickCell(const char* gridName, int row, int col) const {
        GridView* g = grid(gridName);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(row, col).center());
    }
    void click(const char* name) const { QTest::mouseClick(child(name), Qt::LeftButton); }
    // Clicks the cell, types the text and leaves the editor by clicking another control.
    void typeCell(const char* gridName, int row, int col, const QString& text) const {
        clickCell(gridName, row, col);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }
    void fillGrid(const char* gridName, int rows, int cols, const QStringList& texts) const {
        GridView* g = grid(gridName);
        g->SetRows(rows);
        g->SetCols(cols);
        for (int k = 0; k < rows * cols; ++k)
            g->SetTextMatrix(k / cols, k % cols, texts.value(k).toStdString());
    }
    fFunctions* chooser() const { return window->chooser(); }
    void choose(const char* option) const {
        QRadioButton* o = chooser()->findChild<QRadioButton*>(option);
        QVERIFY(o);
        QTest::mouseClick(o, Qt::LeftButton);
        QVERIFY(o->isChecked());
    }

    BoxWatcher boxes;
    std::unique_ptr<fLumetra> window;
};

inline void PinLocale() {
    QLocale::setDefault(QLocale::c());
}
