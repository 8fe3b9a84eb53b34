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
