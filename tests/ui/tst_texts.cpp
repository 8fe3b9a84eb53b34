/*
 * Provokes the window's messages one by one and compares the box's text, title and buttons with
 * fixed wording. Each table row stores a lambda that acts on the test object, usually through the
 * helpers operate, setChooserBox, paste, open and save. The test method runs that lambda and then
 * collects the boxes from the fixture. Files live in one temporary folder shared by the rows, and
 * the memory limits some rows set are global, so they are undone after each row.
 */
#include "support/WindowFixture.h"

#include "evaluate/Memory.h"
#include "evaluate/Messages.h"
#include "evaluate/operations/Workbench.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <functional>

// Raise below needs the name before the class is defined; a reference to an incomplete type is
// enough there.
class TextsTest;

namespace {

// What the user does that raises a message, on the test's window.
using Raise = std::function<void(TextsTest&)>;

// Undoes a test's use of the memory seam, however the test ends.
struct SeamReset {
    // Failed QVERIFY and QCOMPARE checks return early from the test function, and a destructor
    // still runs then. Without it, a limit set by one row would carry over to the rows after it.
    ~SeamReset() {
        memory::testing::SetAvailableBytes(std::nullopt);
        memory::testing::FailAllocations({});
    }
};

} // namespace

// Lets QTest keep the lambdas in a table column and fetch them again.
Q_DECLARE_METATYPE(Raise)

// Every message the user can meet, as the box shows it, raised by what raises it: the words
// exactly as they stand, odd capitals and blanks included, and the rows, columns, lines and
// files filled in.
class TextsTest : public WindowTest {
    Q_OBJECT
public:
    // Fills the grids and runs the option from the chooser.
    void operate(const char* option, const QStringList& a, int colsA = 2, const QStringList& b = {},
                 int colsB = 1) {
        // The row count is the number of texts divided by the columns, so the texts must fill
        // whole rows: four texts in 2 columns make 2 x 2, two texts make 1 x 2.
        f.fillGrid("mDataGridA", static_cast<int>(a.size()) / colsA, colsA, a);
        // An empty b leaves grid B as it was.
        if (!b.isEmpty())
            f.fillGrid("mDataGridB", static_cast<int>(b.size()) / colsB, colsB, b);
        // setChooserBox may already have opened the chooser and typed into it, so Command1 is
        // clicked just when the chooser is not showing.
        if (!f.chooser() || !f.chooser()->isVisible())
            f.click("Command1");
        f.choose(option);
        f.click("cAdd");
    }
    void setChooserBox(const char* box, const QString& text) {
        if (!f.chooser() || !f.chooser()->isVisible())
            f.click("Command1");
        // box must be the object name of a line edit inside the chooser, as the found widget is
        // used directly.
        f.chooser()->findChild<QLineEdit*>(box)->setText(text);
    }
    // Sizes A to 2 rows by colsA columns, then pastes with the cell in row 0 and column col as the
    // current one. col counts from 0 and must be below colsA.
    void paste(const QString& clipboard, int colsA = 2, int col = 0) {
        GridView* a = f.grid("mDataGridA");
        f.enterSize('A', "2", QString::number(colsA));
        QGuiApplication::clipboard()->setText(clipboard);
        a->setFocus(Qt::OtherFocusReason);
        a->SetCurrentCell(0, col);
        QTest::keySequence(a, QKeySequence::Paste);
    }
    // Opens a file of these contents into A, or a file that is not there.
    void open(const QString& name, const QByteArray& contents) {
        const QString path = folder_.filePath(name);
        // A null array means that no file is written, which is how a missing file is produced. An
        // empty but non-null array would create an empty file.
        if (!contents.isNull()) {
            QFile file(path);
            // A failure here is recorded but returns from this helper alone. The file closes at
            // the end of the block, so its contents are written out before the window opens it.
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        // Stands in for the file dialog. The path is captured by value because the window keeps
        // the picker after this method has returned.
        f.window->SetFilePathPicker([path](GridFiles::FileDialog, const QString&) { return path; });
        f.chooseFromMenu("mDataGridA", 0, 0, "Open...");
    }
    void save(const QString& name, const QStringList& texts) {
        // texts must hold four values, laid row by row into a 2 x 2 grid B.
        f.fillGrid("mDataGridB", 2, 2, texts);
        const QString path = folder_.filePath(name);
        f.window->SetFilePathPicker([path](GridFiles::FileDialog, const QString&) { return path; });
        f.chooseFromMenu("mDataGridB", 0, 0, "Save As...");
    }
    // Sends a text straight to the window's messages, for a case that no user action here can
    // reach.
    void show(const char* text, const char* title) {
        f.window->workbench().Messages().ShowMessage(text, title);
    }

private:
    QTemporaryDir folder_;

private slots:
    void messagesReadExactly_data() {
        QTest::addColumn<Raise>("raise");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // Adds one row of the table. The title is "Error" unless given; the singular inverse is
        // the one row that passes another.
        const auto row = [](const char* name, Raise raise, const char* text,
                            const char* title = "Error") {
            QTest::newRow(name) << raise << QString(text) << QString(title);
        };
        // Four ones make a 2 x 2 matrix, a valid operand whose determinant is 1 x 1 - 1 x 1 = 0,
        // so it also serves as the singular one. The lambdas copy it, since they run after this
        // method has returned.
        const QStringList four(4, "1");
        row(
            "an empty cell",
            [](TextsTest& t) {
                t.operate("oTranspose", {"1", "", "3", "4"});
            },
            "Enter Numeric Value For The Matrix");
        // No grid of the window can have no rows: the reader's own check, as it shows.
        row(
            "a grid size out of range",
            [](TextsTest& t) { t.show(msg::kGridSize, msg::kTitleError); },
            "A Matrix Must Have From 1 To 32767 Rows And Columns");
        // Both factors fit in a double, but their product 1E+600 is far above its limit of about
        // 1.8E+308.
        row(
            "a result beyond a double",
            [](TextsTest& t) { t.operate("oMultiply", {"1E+300"}, 1, {"1E+300"}); },
            "Result Is Outside The Range Of A Double");
        row(
            "a result beyond the memory",
            [four](TextsTest& t) {
                // With no bytes available, even a 2 x 2 result is too large.
                memory::testing::SetAvailableBytes(0);
                t.operate("oTranspose", four);
            },
            "The Result Is Too Large For The Memory Of This Computer");
        // A is 2 x 2 and B is 1 x 1.
        row(
            "sizes differ, lower-case and",
            [four](TextsTest& t) { t.operate("oAdd", four, 2, {"1"}); },
            "Row and Column Sizes Of The Two Matrices Should Match");
        // A has 2 columns and B has 1 row.
        row(
            "columns against rows, a leading blank",
            [four](TextsTest& t) { t.operate("oMultiply", four, 2, {"1"}); },
            " Number Of Columns Of The First Matrix Should Match The Number Of Rows Of The "
            "Second Matrix");
        row(
            "not square",
            [](TextsTest& t) {
                t.operate("oDeterminant", {"1", "2"});
            },
            "Input Matrix Should Be A Square Matrix");
        row(
            "a count that is no number",
            [four](TextsTest& t) {
                // The box is filled before operate runs, which then finds the chooser open and
                // leaves it so.
                t.setChooserBox("tRotateRight", "x");
                t.operate("oRotateRight", four);
            },
            "Enter Numeric Value For The Number Of Times");
        row(
            "a count below zero, lower-case value",
            [four](TextsTest& t) {
                t.setChooserBox("tRotateBottom", "-1");
                t.operate("oRotateBottom", four);
            },
            "Enter A value Greater Than Or Equal To Zero");
        // 32767 is the first count above the limit.
        row(
            "a count above 32766, lower-case value",
            [four](TextsTest& t) {
                t.setChooserBox("tRotateRight", "32767");
                t.operate("oRotateRight", four);
            },
            "Enter A value Less Than Or Equal To 32766");
        // 3 lies beyond the two columns of the matrix.
        row(
            "an exchange number, Row1 in one word",
            [four](TextsTest& t) {
                t.setChooserBox("tExchangeColumns2", "3");
                t.operate("oExchangeColumns", four);
            },
            "Enter An Appropriate Value For Row1");
        row(
            "a singular inverse, titled Message",
            [four](TextsTest& t) { t.operate("oInverse", four); },
            "Cannot Find Inverse As Determinant Is Equal To Zero", "Message");
        row(
            "a rows box that is no number", [](TextsTest& t) { t.f.enterSize('A', "x", "2"); },
            "Enter Numeric Value For Number Of Rows");
        row(
            "a columns box that is no number",
            [](TextsTest& t) { t.f.enterSize('B', "2", "2.5x"); },
            "Enter Numeric Value For Number Of Columns");
        // 0 and, in the next row, 32768 are the nearest values outside the range on either side.
        row(
            "a rows box out of range", [](TextsTest& t) { t.f.enterSize('B', "0", "2"); },
            "Enter A Number Of Rows From 1 To 32767");
        row(
            "a columns box out of range", [](TextsTest& t) { t.f.enterSize('A', "2", "32768"); },
            "Enter A Number Of Columns From 1 To 32767");
        row(
            "a paste of no numbers", [](TextsTest& t) { t.paste(" \n"); },
            "The Clipboard Holds No Numbers To Paste");
        // The two tabs side by side in the second line leave its middle cell empty.
        row(
            "a pasted block with an empty cell", [](TextsTest& t) { t.paste("1\t2\t3\n4\t\t6\n"); },
            "Row 2, Column 2 Of The Pasted Block Is Empty");
        // "3e" starts like a number but its exponent has no digits.
        row(
            "a pasted block with a cell that is no number",
            [](TextsTest& t) { t.paste("1\t2\t3e\n"); },
            "Row 1, Column 3 Of The Pasted Block Is Not A Number");
        // The first two rows agree on 2 cells, so row 3 is the first to differ.
        row(
            "a pasted block with ragged rows", [](TextsTest& t) { t.paste("1\t2\n3\t4\n5\n"); },
            "Row 3 Of The Pasted Block Has 1 Cells Where Row 1 Has 2");
        // The current cell is in the last column, index 32766, so the second pasted value would
        // need a column 32768.
        row(
            "a pasted block too large", [](TextsTest& t) { t.paste("1\t2", 32767, 32766); },
            "The Pasted Block Does Not Fit In A Grid Of 32767 Rows And 32767 Columns");
        row(
            "a copy too large",
            [](TextsTest& t) {
                GridView* a = t.f.grid("mDataGridA");
                // The largest grid has 32767 x 32767 = 1,073,676,289 cells, all of which are then
                // selected.
                t.f.enterSize('A', "32767", "32767");
                a->setFocus(Qt::OtherFocusReason);
                QTest::keySequence(a, QKeySequence::SelectAll);
                QTest::keySequence(a, QKeySequence::Copy);
            },
            "The Selection Is Too Large To Copy");
        row(
            "an undo or redo beyond the memory",
            [](TextsTest& t) {
                t.paste("1\t2\n");
                // Must come after the paste, which supplies the step to undo and would otherwise
                // meet the failing allocations itself. The function answers true for any size and
                // use.
                memory::testing::FailAllocations([](std::size_t, memory::Use) { return true; });
                QTest::keySequence(t.f.grid("mDataGridA"), QKeySequence::Undo);
            },
            "There Is Not Enough Memory To Take This Step");
        row(
            "a file that cannot be read", [](TextsTest& t) { t.open("missing.csv", QByteArray()); },
            "Cannot Read The File missing.csv");
        row(
            "a file of no numbers", [](TextsTest& t) { t.open("blank.tsv", " \n\n"); },
            "The File blank.tsv Holds No Numbers");
        row(
            "a file with an empty cell", [](TextsTest& t) { t.open("gap.csv", "1,2\n3,\n"); },
            "Row 2, Column 2 Of gap.csv On Line 2 Is Empty");
        row(
            "a file with a cell that is no number",
            [](TextsTest& t) { t.open("word.csv", "1,two\n"); },
            "Row 1, Column 2 Of word.csv On Line 1 Is Not A Number");
        row(
            "a file with ragged rows", [](TextsTest& t) { t.open("ragged.csv", "1,2\n3,4,5\n"); },
            "Row 2 Of ragged.csv On Line 2 Has 3 Cells Where Row 1 Has 2");
        // 40000 rows exceed 32767, although the file lists a single entry.
        row(
            "a file too large",
            [](TextsTest& t) {
                t.open("tall.mtx", "%%MatrixMarket matrix coordinate real general\n40000 1 1\n"
                                   "1 1 1\n");
            },
            "The Matrix Of tall.mtx Does Not Fit In A Grid Of 32767 Rows And 32767 Columns");
        // Each side is within the limit here; it is the product, over a thousand million cells,
        // that is refused.
        row(
            "a coordinate file of too many cells",
            [](TextsTest& t) {
                t.open("wide.mtx", "%%MatrixMarket matrix coordinate real general\n"
                                   "32767 32767 1\n1 1 1\n");
            },
            "The Matrix Of wide.mtx Has Too Many Cells To Open");
        row(
            "a Matrix Market file without its header",
            [](TextsTest& t) { t.open("plain.mtx", "1 2\n"); },
            "Line 1 Of plain.mtx Is Not A Matrix Market Header");
        row(
            "a complex Matrix Market file",
            [](TextsTest& t) {
                t.open("complex.mtx", "%%MatrixMarket matrix array complex general\n1 1\n1 0\n");
            },
            "The Complex Or Hermitian Matrix Of complex.mtx Cannot Be Read");
        // A pattern matrix gives positions without values, which has no meaning in the array
        // layout that lists values alone.
        row(
            "a Matrix Market kind not read",
            [](TextsTest& t) {
                t.open("kind.mtx", "%%MatrixMarket matrix array pattern general\n1 1\n");
            },
            "The Matrix Market Kind Of kind.mtx Cannot Be Read");
        row(
            "a bad Matrix Market size line",
            [](TextsTest& t) {
                t.open("size.mtx", "%%MatrixMarket matrix array real general\n% note\n2 x\n");
            },
            "Line 3 Of size.mtx Is Not A Matrix Market Size");
        row(
            "a bad Matrix Market entry",
            [](TextsTest& t) {
                t.open("entry.mtx",
                       "%%MatrixMarket matrix coordinate real general\n2 2 2\n1 1 1\n3 1 1\n");
            },
            "Line 4 Of entry.mtx Is Not A Matrix Market Entry");
        // The size line promises 3 entries and 2 follow.
        row(
            "a Matrix Market count that differs",
            [](TextsTest& t) {
                t.open("count.mtx", "%%MatrixMarket matrix coordinate real general\n2 2 3\n"
                                    "1 1 1\n2 2 1\n");
            },
            "The File count.mtx Has 2 Entries Where Line 2 Gives 3");
        row(
            "a symmetric file not square",
            [](TextsTest& t) {
                t.open("sym.mtx", "%%MatrixMarket matrix array real symmetric\n2 3\n");
            },
            "The Symmetric Matrix Of sym.mtx Is Not Square");
        // The third text is the first cell of the second row, hence row 2, column 1.
        row(
            "a save at an empty cell",
            [](TextsTest& t) {
                t.save("b.csv", {"1", "2", "", "4"});
            },
            "Row 2, Column 1 Is Empty: The Grid Is Not Saved");
        row(
            "a save at a cell that is no number",
            [](TextsTest& t) {
                t.save("b.csv", {"1", "x", "3", "4"});
            },
            "Row 1, Column 2 Is Not A Number: The Grid Is Not Saved");
        // The folder "nowhere" is not created, so the path cannot be opened for writing. The
        // message gives the bare file name without the folder.
        row(
            "a file that cannot be written",
            [](TextsTest& t) {
                t.save("nowhere/b.tsv", {"1", "2", "3", "4"});
            },
            "Cannot Write The File b.tsv");
    }
    void messagesReadExactly() {
        QFETCH(Raise, raise);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // Declared before the action runs, so the memory limits are lifted once the boxes have
        // been checked.
        const SeamReset reset;
        QVERIFY(folder_.isValid());
        raise(*this);
        const QList<SeenBox> seen = f.takeBoxes();
        // Compared first: with no box this check ends the test before first() is called on an
        // empty list, and a second message fails it too.
        QCOMPARE(MessageTexts(seen), QStringList({text}));
        QCOMPARE(seen.first().title, title);
        QCOMPARE(seen.first().buttons, QStringList({"OK"}));
    }

    void aboutBoxReadsExactly() {
        f.window->findChild<QAction*>("mAboutUs")->trigger();
        const QList<SeenBox> seen = f.takeBoxes();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().title, QString("About Us"));
        const QString indent(18, ' ');
        // The lines are parted by a bare carriage return, and those after the first begin with 18
        // blanks; both belong to the exact text.
        QCOMPARE(seen.first().text, "Lumetra matrix calculator, made by the Lumetra team\r" +
                                        indent + "lumetra@lumetra.example\r" + indent +
                                        "https://www.lumetra.example");
    }
};

QTEST_MAIN(TextsTest)
#include "tst_texts.moc"
