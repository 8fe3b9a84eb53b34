/*
 * Drives the real main window for the window tests and records what it shows. BoxWatcher polls on
 * a 5 ms timer whose ticks also arrive inside a modal box's own event loop, so a click that opens
 * such a box returns once the box has been recorded and closed. The helpers of WindowFixture look
 * controls up by name and send them mouse and key events, so open() must come first. WindowTest
 * calls open() before a test and afterwards fails it for boxes still in the list.
 */
#include "support/WindowFixture.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <utility>

QStringList MessageTexts(const QList<SeenBox>& boxes) {
    QStringList list;
    for (const SeenBox& box : boxes)
        list << box.text;
    return list;
}

BoxWatcher::BoxWatcher() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { closeOpenBox(); });
    timer_.start();
}

void BoxWatcher::closeOpenBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("seen").toBool())
        return;
    // Marks the box, so that a later tick that finds it still open does not record it twice.
    box->setProperty("seen", true);
    SeenBox record{box->windowTitle(), box->text(), {}, 0};
    // Whole lines by integer division: a label 26 pixels high with a line spacing of 13 gives 2.
    // Without such a label, lines stays 0.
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

char* toString(const GridSnapshot& s) {
    return QTest::toString(QString("%1 x %2 {%3}").arg(s.rows).arg(s.cols).arg(s.texts.join(", ")));
}

GridSnapshot Snapshot(const CellGrid& grid) {
    GridSnapshot s{grid.Rows(), grid.Cols(), {}};
    for (int i = 0; i < grid.Rows(); ++i)
        for (int j = 0; j < grid.Cols(); ++j)
            s.texts << QString::fromStdString(grid.TextMatrix(i, j));
    return s;
}

QStringList Texts(const CellGrid& grid) {
    return Snapshot(grid).texts;
}

QString CaptionFontProblem(const QWidget* window) {
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    if (labels.isEmpty())
        return "no captions";
    const QFont font = labels.first()->font();
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() + 0.5);
    // False from the start when half a point more exceeds the window's own size; otherwise one
    // caption too wide in the larger font is enough to clear it in the loop.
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

QString ControlText(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* box = qobject_cast<const QLineEdit*>(control))
        return box->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    return {};
}

void WindowFixture::open() {
    // The old window goes before the new one is built; assigning make_unique alone would build the
    // second while the first still lived.
    window.reset();
    boxes.seen.clear();
    window = std::make_unique<fLumetra>();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void WindowFixture::close() {
    window.reset();
}

void WindowFixture::clickCell(const char* gridName, int row, int col) const {
    GridView* g = grid(gridName);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(row, col).center());
}

void WindowFixture::rightClickCell(const char* gridName, int row, int col) const {
    GridView* g = grid(gridName);
    // Through the window, as the platform delivers it: the press then opens the context menu.
    const QPoint at = g->viewport()->mapTo(window.get(), g->CellRect(row, col).center());
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, at);
}

void WindowFixture::chooseFromMenu(const char* gridName, int row, int col,
                                   const QString& item) const {
    rightClickCell(gridName, row, col);
    // Looked up right after the click, so the menu has to open without blocking.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY2(menu && menu->parent() == grid(gridName), "the grid's context menu did not open");
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions())
        // Chosen by the text the user reads, without the mnemonic's marker.
        if (QString(action->text()).remove('&') == item)
            chosen = action;
    // Closed before the check, so that a missing item leaves no popup open. The action is
    // triggered after this, so closing must not delete it at once.
    menu->close();
    QVERIFY2(chosen, qPrintable("no item " + item + " in the context menu"));
    chosen->trigger();
}

QStringList WindowFixture::sizeBoxes() const {
    QStringList texts;
    for (const char* name : {"tRowsA", "tColumnsA", "tRowsB", "tColumnsB"})
        texts << box(name)->text();
    return texts;
}

void WindowFixture::click(const char* name) const {
    QTest::mouseClick(child(name), Qt::LeftButton);
}

// The keys go to whatever has the focus, so the click must have put it in the editor. An empty
// text leaves the editor open and empty.
void WindowFixture::typeCell(const char* gridName, int row, int col, const QString& text) const {
    clickCell(gridName, row, col);
    QTest::keyClicks(QApplication::focusWidget(), text);
}

void WindowFixture::fillGrid(const char* gridName, int rows, int cols,
                             const QStringList& texts) const {
    GridView* g = grid(gridName);
    g->SetRows(rows);
    g->SetCols(cols);
    // Row by row: with 3 columns, k = 5 is cell (1, 2). value() gives an empty text past the
    // list's end, so a short list blanks the remaining cells.
    for (int k = 0; k < rows * cols; ++k)
        g->SetTextMatrix(k / cols, k % cols, texts.value(k).toStdString());
}

void WindowFixture::enterSize(char operand, const QString& rows, const QString& columns) const {
    const QByteArray side(1, operand);
    // Set directly, without key events, so the focus stays where it was until the click below.
    box(("tRows" + side).constData())->setText(rows);
    box(("tColumns" + side).constData())->setText(columns);
    click(("cEnter" + side).constData());
}

// The chooser must exist already, so a test clicks Command1 first. A failing QVERIFY leaves only
// this function; the calling test goes on with its next line.
void WindowFixture::choose(const char* option) const {
    QRadioButton* o = chooser()->findChild<QRadioButton*>(option);
    QVERIFY(o);
    QTest::mouseClick(o, Qt::LeftButton);
    QVERIFY(o->isChecked());
}

void WindowTest::init() {
    QLocale::setDefault(QLocale::c());
    f.open();
}

void WindowTest::cleanup() {
    const QList<SeenBox> unexpected = f.takeBoxes();
    f.close();
    // Restored before the check, because a failing QVERIFY2 returns at once.
    QLocale::setDefault(QLocale::c());
    QStringList shown;
    for (const SeenBox& box : unexpected)
        shown << QString("\"%1\": \"%2\"").arg(box.title, box.text);
    QVERIFY2(unexpected.isEmpty(),
             qPrintable("a message box the test did not expect: " + shown.join(", ")));
}
