/*
 * Checks the cyclic rotations of A's columns and rows and the exchange of two columns or two rows.
 * The helpers Rotate and Exchange write the typed numbers into the chooser boxes first and then
 * run cEvaluate, which reads them from the bench. Table rows fix the results in R, how fractions
 * in the boxes are rounded, and which message wins when several inputs are wrong. A separate test
 * compares the rotation kernels with repeated single steps, and the last one uses a decimal comma.
 */
#include "evaluate/DoubleMatrix.h"
#include "evaluate/Messages.h"
#include "evaluate/kernels/Rearrange.h"
#include "evaluate/operations/cEvaluate.h"
#include "support/EvaluatorChecks.h"
#include "support/MemoryWorkbench.h"

#include <QtTest>

#include <algorithm>
#include <string>

namespace {

// R as an earlier operation left it: another size than every result below.
const Grid kFormerR = G("9 8 7 6 | 5 4 3 2 | 1 0 -1 -2 | 3 3 3 3");
// B holds an empty cell: these operations must not look at it.
const Grid kUnusedB = G("_");

// Columns stands for moving to the right or swapping columns, Rows for moving to the bottom or
// swapping rows. The value selects both the boxes to fill and the operation to call.
enum class Axis { Columns, Rows };

// Runs a rotation with its count box; the other axis's box holds a count that would be refused,
// so reading the wrong box shows.
void Rotate(MemoryWorkbench& bench, Axis axis, const std::string& count) {
    // The count goes in as text, so parsing, sign check, rounding and upper limit are all part of
    // what the tests exercise.
    bench.Box(axis == Axis::Columns ? ChooserBox::RotateRight : ChooserBox::RotateBottom) = count;
    bench.Box(axis == Axis::Columns ? ChooserBox::RotateBottom : ChooserBox::RotateRight) = "-1";
    cEvaluate evaluate(bench);
    if (axis == Axis::Columns)
        evaluate.RotateRightMatrix();
    else
        evaluate.RotateBottomMatrix();
}

// Runs an exchange with its two number boxes; the other axis's boxes hold 0, which is refused.
void Exchange(MemoryWorkbench& bench, Axis axis, const std::string& first,
              const std::string& second) {
    // Picks the pair of boxes for the axis under test. All four boxes are set on each call, so
    // nothing is left over from an earlier exchange on the same bench.
    const bool rows = axis == Axis::Rows;
    bench.Box(rows ? ChooserBox::ExchangeRows1 : ChooserBox::ExchangeColumns1) = first;
    bench.Box(rows ? ChooserBox::ExchangeRows2 : ChooserBox::ExchangeColumns2) = second;
    bench.Box(rows ? ChooserBox::ExchangeColumns1 : ChooserBox::ExchangeRows1) = "0";
    bench.Box(rows ? ChooserBox::ExchangeColumns2 : ChooserBox::ExchangeRows2) = "0";
    cEvaluate evaluate(bench);
    if (rows)
        evaluate.ExchangeRows();
    else
        evaluate.ExchangeColumns();
}

// Fills a matrix row by row with 1, 2, 3 and so on; 2x3 gives 1 2 3 | 4 5 6. No value occurs
// twice, so an element in a wrong place cannot go unnoticed.
DoubleMatrix Counting(std::int32_t rows, std::int32_t cols) {
    DoubleMatrix m(rows, cols);
    for (std::int32_t i = 0; i < rows; ++i)
        for (std::int32_t j = 0; j < cols; ++j)
            m(i, j) = i * cols + j + 1;
    return m;
}

} // namespace

// Lets Qt Test carry the enum in its table columns, which hold their values as QVariant; it must
// stand outside any namespace.
Q_DECLARE_METATYPE(Axis)

class ShiftsTest : public QObject {
    Q_OBJECT
private slots:
    void rotate_data();
    void rotate();
    void rotateRefuses_data();
    void rotateRefuses();
    void shiftEqualsRepeatedSteps_data();
    void shiftEqualsRepeatedSteps();
    void exchange_data();
    void exchange();
    void exchangeRefuses_data();
    void exchangeRefuses();
    void numbersFollowTheLocale();
};

void ShiftsTest::rotate_data() {
    QTest::addColumn<Axis>("axis");
    QTest::addColumn<Grid>("a");
    QTest::addColumn<QString>("count");
    QTest::addColumn<Grid>("expected");

    const Axis right = Axis::Columns;
    const Axis bottom = Axis::Rows;
    const Grid a23 = G("1 2 3 | 4 5 6");
    const Grid row5 = G("1 2 3 4 5");
    const Grid column5 = G("1 | 2 | 3 | 4 | 5");

    // An element in column j lands in column (j + count) mod Cols. With count 1 the 3 leaves the
    // right edge and comes back in front, giving 3 1 2.
    QTest::newRow("right 1 on 2x3") << right << a23 << "1" << G("3 1 2 | 6 4 5");
    QTest::newRow("right 2 on 2x3") << right << a23 << "2" << G("2 3 1 | 5 6 4");
    QTest::newRow("right Cols gives A back") << right << a23 << "3" << a23;
    QTest::newRow("right Cols + 1 equals right 1") << right << a23 << "4" << G("3 1 2 | 6 4 5");
    // Rows follow the same rule downwards: the last row, 4 5 6, wraps round to the top.
    QTest::newRow("bottom 1 on 2x3") << bottom << a23 << "1" << G("4 5 6 | 1 2 3");
    QTest::newRow("bottom Rows gives A back") << bottom << a23 << "2" << a23;
    QTest::newRow("bottom Rows + 1 equals bottom 1") << bottom << a23 << "3" << G("4 5 6 | 1 2 3");
    QTest::newRow("bottom 1 on 3x3")
        << bottom << G("1 2 3 | 4 5 6 | 7 8 9") << "1" << G("7 8 9 | 1 2 3 | 4 5 6");

    // Even without any movement R is written from the numbers, not from A's texts, so 2.50 becomes
    // 2.5, 1e1 becomes 10 and -0 becomes 0.
    QTest::newRow("count 0 writes A in standard form")
        << right << G("2.50 1e1 -0") << "0" << G("2.5 10 0");
    // The sign check compares the value with zero, and -0 is equal to zero, so the minus in the
    // text alone does not refuse it.
    QTest::newRow("count -0 is not below zero") << right << row5 << "-0" << row5;
    QTest::newRow("count 0.4 rotates none") << right << row5 << "0.4" << row5;
    // Halves go to the even neighbour, here 0. The following rows show both directions: 1.5 goes
    // up to 2, 2.5 goes down to 2 and 3.5 goes up to 4.
    QTest::newRow("count 0.5 rotates none") << right << row5 << "0.5" << row5;
    QTest::newRow("count 1.5 rotates twice") << right << row5 << "1.5" << G("4 5 1 2 3");
    QTest::newRow("count 2.5 rotates twice") << right << row5 << "2.5" << G("4 5 1 2 3");
    QTest::newRow("count 3.5 rotates four times") << right << row5 << "3.5" << G("2 3 4 5 1");
    QTest::newRow("bottom count 3.5 rotates four times")
        << bottom << column5 << "3.5" << G("2 | 3 | 4 | 5 | 1");
    QTest::newRow("count with blanks and exponent") << right << row5 << " 2E0 " << G("4 5 1 2 3");
    // Rounding comes before the upper limit: 32766.5 goes to the even 32766, the largest count
    // allowed. 32766 mod 5 is 1, so the row moves by one place.
    QTest::newRow("count 32766.5 rounds to 32766") << right << row5 << "32766.5" << G("5 1 2 3 4");
    // 32766 is 3 * 10922, so every column ends where it began.
    QTest::newRow("right 32766 on 2x3 is whole turns") << right << a23 << "32766" << a23;
    // 32766 mod 7 is 6, and moving down 6 places in 7 rows looks like moving up one.
    QTest::newRow("bottom 32766 on 7x1 moves 6 places")
        << bottom << G("1 | 2 | 3 | 4 | 5 | 6 | 7") << "32766" << G("2 | 3 | 4 | 5 | 6 | 7 | 1");

    // Five rows and one column: a rotation that worked along the wrong axis would reorder the
    // values instead of leaving them.
    QTest::newRow("single column to the right is unchanged") << right << column5 << "2" << column5;
    QTest::newRow("single row to the bottom is unchanged") << bottom << row5 << "2" << row5;
    QTest::newRow("1x1 to the right") << right << G("4") << "7" << G("4");
    QTest::newRow("1x1 to the bottom") << bottom << G("4") << "7" << G("4");
}

void ShiftsTest::rotate() {
    QFETCH(Axis, axis);
    QFETCH(Grid, a);
    QFETCH(QString, count);
    QFETCH(Grid, expected);

    MemoryWorkbench bench(a, kUnusedB, kFormerR);
    CHECK_WRITES_R(bench, Rotate(bench, axis, count.toStdString()), expected);
}

// Three messages separate the ways a count can fail: below zero, not a number, and too many. An
// incomplete A comes before all of them.
void ShiftsTest::rotateRefuses_data() {
    QTest::addColumn<Axis>("axis");
    QTest::addColumn<Grid>("a");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("message");

    const Grid a23 = G("1 2 3 | 4 5 6");
    const QString negative = msg::kTimesNotNegative;
    const QString numeric = msg::kTimesNumeric;
    const QString tooMany = msg::kTimesAtMost32766;

    QTest::newRow("negative count") << Axis::Columns << a23 << "-1" << negative;
    QTest::newRow("negative count to the bottom") << Axis::Rows << a23 << "-2.5" << negative;
    // Rounded first, -0.4 would become zero and pass. The refusal shows that the sign is tested on
    // the value as typed.
    QTest::newRow("count -0.4 is below zero") << Axis::Columns << a23 << "-0.4" << negative;
    QTest::newRow("count that is no number") << Axis::Columns << a23 << "two" << numeric;
    QTest::newRow("count with a thousands separator") << Axis::Rows << a23 << "1,000" << numeric;
    QTest::newRow("empty count") << Axis::Rows << a23 << "" << numeric;
    // The first whole number past the limit; 32766 is accepted in the rotation table.
    QTest::newRow("count 32767 is too many") << Axis::Columns << a23 << "32767" << tooMany;
    QTest::newRow("count 32767.5 rounds to 32768") << Axis::Rows << a23 << "32767.5" << tooMany;
    // A value this large fits no built-in integer type, and converting it would be undefined
    // behaviour, so the limit has to be applied while it is still a double.
    QTest::newRow("count 1E+300 is too many") << Axis::Columns << a23 << "1E+300" << tooMany;
    // A is read before the count box, so the message about the cell appears although -1 would be
    // refused too.
    QTest::newRow("empty cell wins over a negative count")
        << Axis::Columns << G("1 2 3 | 4 _ 6") << "-1" << QString(msg::kNumericMatrix);
    QTest::newRow("empty cell wins over a count that is no number")
        << Axis::Rows << G("_ 2 3 | 4 5 6") << "x" << QString(msg::kNumericMatrix);
}

void ShiftsTest::rotateRefuses() {
    QFETCH(Axis, axis);
    QFETCH(Grid, a);
    QFETCH(QString, count);
    QFETCH(QString, message);

    MemoryWorkbench bench(a, kUnusedB, kFormerR);
    CHECK_REFUSES(bench, Rotate(bench, axis, count.toStdString()), ErrorBox(message.toStdString()));
}

void ShiftsTest::shiftEqualsRepeatedSteps_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");

    QTest::newRow("1x1") << 1 << 1;
    QTest::newRow("1x5") << 1 << 5;
    QTest::newRow("4x1") << 4 << 1;
    QTest::newRow("3x7") << 3 << 7;
    QTest::newRow("6x4") << 6 << 4;
}

// The one cyclic shift must give what n one-place steps give, for every n across several turns.
void ShiftsTest::shiftEqualsRepeatedSteps() {
    QFETCH(int, rows);
    QFETCH(int, cols);

    DoubleMatrix stepsRight = Counting(rows, cols);
    DoubleMatrix stepsDown = Counting(rows, cols);
    // The range covers more than two full turns along the longer side. For 3x7 it runs from 0 to
    // 16, which takes the 7 columns past counts 7 and 14. Entering each pass, stepsRight and
    // stepsDown have been moved exactly times places.
    for (int times = 0; times <= 2 * std::max(rows, cols) + 2; ++times) {
        // The kernels work in place, so each count needs an unrotated matrix; reusing the last one
        // would add the counts up.
        DoubleMatrix right = Counting(rows, cols);
        kernel::RotateColumnsRight(right, times);
        QVERIFY2(right == stepsRight, qPrintable(QString("right %1").arg(times)));
        DoubleMatrix down = Counting(rows, cols);
        kernel::RotateRowsDown(down, times);
        QVERIFY2(down == stepsDown, qPrintable(QString("down %1").arg(times)));
        // The single steps come after the comparisons. Moved ahead of them, they would put the
        // stepped matrices one place in front of the count under test.
        kernel::RotateColumnsRightOnce(stepsRight, rows, cols);
        kernel::RotateRowsDownOnce(stepsDown, rows, cols);
    }
}

// The numbers in the boxes start at 1, unlike the zero-based indices used in the code. The order
// of the two numbers must not matter, which the swapped pairs show.
void ShiftsTest::exchange_data() {
    QTest::addColumn<Axis>("axis");
    QTest::addColumn<Grid>("a");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<Grid>("expected");

    const Axis rows = Axis::Rows;
    const Axis columns = Axis::Columns;
    const Grid a32 = G("1 2 | 3 4 | 5 6");
    const Grid a23 = G("1 2 3 | 4 5 6");
    const Grid a22 = G("1 2 | 3 4");
    const Grid rows1and3 = G("5 6 | 3 4 | 1 2");

    QTest::newRow("rows 1 and 3 on 3x2") << rows << a32 << "1"
                                         << "3" << rows1and3;
    QTest::newRow("rows 3 and 1 give the same") << rows << a32 << "3"
                                                << "1" << rows1and3;
    QTest::newRow("columns 1 and 3 on 2x3") << columns << a23 << "1"
                                            << "3" << G("3 2 1 | 6 5 4");
    QTest::newRow("columns 3 and 1 give the same") << columns << a23 << "3"
                                                   << "1" << G("3 2 1 | 6 5 4");
    QTest::newRow("initial rows 1 and 2 on 2x2") << rows << a22 << "1"
                                                 << "2" << G("3 4 | 1 2");
    QTest::newRow("initial columns 1 and 2 on 2x2") << columns << a22 << "1"
                                                    << "2" << G("2 1 | 4 3");
    // Naming the same row twice is allowed and leaves a plain copy of A in R.
    QTest::newRow("rows 2 and 2 copy A") << rows << a32 << "2"
                                         << "2" << a32;
    // Halves are resolved differently from rotation counts: here they go to the odd neighbour, so
    // 0.5 and 1.5 both name row 1 and 2.5 names row 3. A count of 1.5, by contrast, rotates twice.
    // One shared rounding helper would break one of the two tables.
    QTest::newRow("row 1.5 names row 1") << rows << a32 << "1.5"
                                         << "3" << rows1and3;
    QTest::newRow("row 2.5 names row 3") << rows << a32 << "1"
                                         << "2.5" << rows1and3;
    QTest::newRow("row 2.4 names row 2") << rows << a32 << "1"
                                         << "2.4" << G("3 4 | 1 2 | 5 6");
    QTest::newRow("row 0.5 names row 1") << rows << a32 << "0.5"
                                         << "2" << G("3 4 | 1 2 | 5 6");
    QTest::newRow("numbers with blanks and exponent") << rows << a32 << " 1 "
                                                      << "3E0" << rows1and3;
    // The matrix is wider than it is high, so a loop over the row count instead of the column
    // count would leave the third column unswapped.
    QTest::newRow("rows on 2x3 move all three columns") << rows << a23 << "1"
                                                        << "2" << G("4 5 6 | 1 2 3");
    QTest::newRow("columns on 3x2 move all three rows") << columns << a32 << "1"
                                                        << "2" << G("2 1 | 4 3 | 6 5");
    // With a single row, 1 and 1 is the only whole-number pair in range. Nothing moves, but the
    // values are still rewritten in standard form.
    QTest::newRow("one row with 1 and 1 writes A in standard form")
        << rows << G("2.50 1e1 -0") << "1"
        << "1" << G("2.5 10 0");
}

void ShiftsTest::exchange() {
    QFETCH(Axis, axis);
    QFETCH(Grid, a);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(Grid, expected);

    MemoryWorkbench bench(a, kUnusedB, kFormerR);
    CHECK_WRITES_R(bench, Exchange(bench, axis, first.toStdString(), second.toStdString()),
                   expected);
}

// Unlike a rotation count, an exchange number has one message for everything: out of range, empty
// or not a number.
void ShiftsTest::exchangeRefuses_data() {
    QTest::addColumn<Axis>("axis");
    QTest::addColumn<Grid>("a");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");

    const Axis rows = Axis::Rows;
    const Axis columns = Axis::Columns;
    const Grid a32 = G("1 2 | 3 4 | 5 6");
    const QString number = msg::kExchangeNumber;

    QTest::newRow("row 0") << rows << a32 << "0"
                           << "1" << number;
    QTest::newRow("negative row") << rows << a32 << "-1"
                                  << "1" << number;
    QTest::newRow("row N + 1") << rows << a32 << "4"
                               << "1" << number;
    // 3.2 is nearest to row 3, yet it is refused. The upper bound applies to the typed value,
    // before any rounding.
    QTest::newRow("row just above N") << rows << a32 << "3.2"
                                      << "1" << number;
    QTest::newRow("second number above N") << rows << a32 << "1"
                                           << "4" << number;
    QTest::newRow("second number 0") << columns << a32 << "1"
                                     << "0" << number;
    // The two boxes are judged together, so two wrong numbers must not produce two messages.
    QTest::newRow("both numbers wrong give one box") << rows << a32 << "0"
                                                     << "9" << number;
    QTest::newRow("empty number box") << rows << a32 << ""
                                      << "1" << number;
    QTest::newRow("number box that is no number") << columns << a32 << "1"
                                                  << "two" << number;
    // 0.4 is nearer to 0 than to 1 and so names no row, while 0.5 in the results table is just
    // enough for row 1.
    QTest::newRow("row 0.4 names no row") << rows << a32 << "0.4"
                                          << "1" << number;
    // 3 would be a valid column of this matrix. The refusal proves that row numbers are held
    // against the row count; the next case does the same for columns.
    QTest::newRow("row 3 on 2x3 is refused by the rows") << rows << G("1 2 3 | 4 5 6") << "1"
                                                         << "3" << number;
    QTest::newRow("column 3 on 3x2 is refused by the columns") << columns << a32 << "1"
                                                               << "3" << number;
    QTest::newRow("empty cell wins over a box of 0") << rows << G("1 2 | 3 _ | 5 6") << "0"
                                                     << "0" << QString(msg::kNumericMatrix);
}

void ShiftsTest::exchangeRefuses() {
    QFETCH(Axis, axis);
    QFETCH(Grid, a);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);

    MemoryWorkbench bench(a, kUnusedB, kFormerR);
    CHECK_REFUSES(bench, Exchange(bench, axis, first.toStdString(), second.toStdString()),
                  ErrorBox(message.toStdString()));
}

// Counts and exchange numbers are read with the decimal separator of the user's locale.
void ShiftsTest::numbersFollowTheLocale() {
    MemoryWorkbench bench;
    bench.format.decimalSeparator = ",";
    // The cells hold whole numbers only, so these texts read the same with either separator and
    // just the box texts depend on the comma.
    Load(bench.a, G("1 2 3 4 5"));
    // 1,5 is read as 1.5 and rounds to 2 places, giving 4 5 1 2 3. With a point as separator the
    // text would not be the number meant here.
    Rotate(bench, Axis::Columns, "1,5");
    QCOMPARE(CellsOf(bench.r), G("4 5 1 2 3"));

    Load(bench.a, G("1 | 2 | 3"));
    // 2,5 is read as 2.5 and names row 3, so the first and the last row change places.
    Exchange(bench, Axis::Rows, "1", "2,5");
    QCOMPARE(CellsOf(bench.r), G("3 | 2 | 1"));
    // Checked once at the end, since the recorder keeps the messages of both operations.
    QVERIFY(bench.messages.shown.empty());
}

// The tests need no application object, so this main runs them without one. The class is declared
// in this source file, which is why the generated moc code is included after it.
QTEST_APPLESS_MAIN(ShiftsTest)
#include "tst_shifts.moc"
