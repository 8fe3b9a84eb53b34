/*
 * Checks how pasted text becomes a grid of cell texts, and how a grid is written back as text for
 * the clipboard or a script. Most tests are pairs of slots: Qt Test runs the one ending in _data
 * to fill a table, then calls its partner once per row, which fetches the columns by the names and
 * types declared there. Read folds the two outcomes of ReadCellBlock into one Reading, so a test
 * compares the refusal first and the block after it. The last pair closes the circle by sending
 * what TabText and MatrixText write back through Read.
 */
#include "evaluate/Messages.h"
#include "evaluate/text/CellBlock.h"
#include "support/EvaluatorChecks.h"
#include "support/GridText.h"

#include <QtTest>

#include <string>
#include <variant>

namespace {

// What a reading gave: the block as a grid literal, or the refusal's message.
struct Reading {
    // Stays empty when the text is refused, so a wrong refusal is best seen by comparing the
    // message first.
    Grid block;
    // Empty means the text was read; the tests take that as success.
    QString refusal;
};

// Passes the separator on as the decimal sign of the locale. The view is given the length of the
// byte array, so nothing depends on a terminating zero.
Reading Read(const QByteArray& text, const QString& separator) {
    const auto result =
        ReadCellBlock(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                      NumberFormat{separator.toStdString()});
    // A null result means the variant holds something else, so the early return must come before
    // std::get, which throws when the block is not there.
    if (const auto* refused = std::get_if<BlockRefusal>(&result))
        return {{}, QString::fromStdString(refused->message)};
    const auto& block = std::get<CellBlock>(result);
    return {Grid{block.rows, block.cols, block.texts}, {}};
}

// Undoes the last step of Read: the texts stay in the same order, row by row.
CellBlock BlockOf(const Grid& grid) {
    return {grid.rows, grid.cols, grid.texts};
}

// Puts the separator between the cells but not after the last: "1" and a tab with a count of 3
// give two tabs. A count of 0 gives an empty text.
QByteArray Repeated(const QByteArray& cell, const QByteArray& apart, int count) {
    QByteArray text;
    for (int k = 0; k < count; ++k)
        text += (k > 0 ? apart : QByteArray()) + cell;
    return text;
}

} // namespace

class CellBlockTest : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void largestBlockReads();
    void writes_data();
    void writes();
    void copiedBlockPastesBack_data();
    void copiedBlockPastesBack();
};

// Two things are pinned here: which character parts the cells, and what is dropped before the
// cells are counted. The expected texts carry the decimal sign of the row's own separator, even
// where the pasted text used the other one.
void CellBlockTest::reads_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<Grid>("expected");

    const Grid square = G("1 2 | 3 4");
    QTest::newRow("tabs apart, LF ends") << QByteArray("1\t2\n3\t4\n") << "." << square;
    QTest::newRow("CRLF ends") << QByteArray("1\t2\r\n3\t4\r\n") << "." << square;
    QTest::newRow("CR ends, no last line end") << QByteArray("1\t2\r3\t4") << "." << square;
    QTest::newRow("blank lines at both ends")
        << QByteArray("\n \n1 2\n3 4\n\n  \n") << "." << square;
    // The second line ends in CR CR LF. The spare CR must not count as one more row.
    QTest::newRow("blank lines between rows are no data")
        << QByteArray("1 2\n\n3 4\r\r\n") << "." << square;
    QTest::newRow("semicolons apart") << QByteArray("1;2\n3;4") << "." << square;
    QTest::newRow("commas apart in a point locale") << QByteArray("1,2\n3,4") << "." << square;
    QTest::newRow("runs of blanks apart, none at the ends")
        << QByteArray("  1   2 \n 3 4  ") << "." << square;
    // Once a tab is found the blanks no longer part cells, so the first line has two cells rather
    // than four pieces.
    QTest::newRow("blanks around tab-separated cells are trimmed")
        << QByteArray("1 \t 2\n 3\t4 ") << "." << square;
    QTest::newRow("semicolons win over commas")
        << QByteArray("1.5;2\n3;4") << "." << G("1.5 2 | 3 4");
    QTest::newRow("one cell") << QByteArray("7") << "." << G("7");
    QTest::newRow("one column") << QByteArray("1\n2\n3\n") << "." << G("1 | 2 | 3");
    QTest::newRow("typed forms are kept as typed")
        << QByteArray("+.5\t1e3\t-2.50") << "." << G("+.5 1e3 -2.50");
    // The literal is split after the mark because a hex escape takes every hex digit that follows:
    // joined, \xBF and 1 would be read as one escape too large for a char.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "1,2")
                                     << "." << G("1 2");
    QTest::newRow("flat brackets") << QByteArray("[1 2; 3 4]") << "." << square;
    // The semicolon before the closing bracket opens no third, empty row.
    QTest::newRow("flat brackets with commas and a last semicolon")
        << QByteArray(" [1, 2; 3, 4;]\n") << "." << square;
    QTest::newRow("flat brackets over lines") << QByteArray("[1 2\n 3 4]") << "." << square;
    QTest::newRow("nested brackets") << QByteArray("[[1, 2], [3, 4]]") << "." << square;
    QTest::newRow("nested brackets as a script prints them")
        << QByteArray("[[1. 2.]\n [3. 4.]]") << "." << G("1. 2. | 3. 4.");

    QTest::newRow("comma locale: semicolons apart") << QByteArray("1,5;2,5") << "," << G("1,5 2,5");
    QTest::newRow("comma locale: blanks apart") << QByteArray("1,5 2,5") << "," << G("1,5 2,5");
    QTest::newRow("comma locale: tabs apart")
        << QByteArray("1,5\t2\n3\t4,25") << "," << G("1,5 2 | 3 4,25");
    // The points show that the commas part the cells, so 1.5,2.5 is two cells, and their points
    // are then turned into the commas of the locale.
    QTest::newRow("comma locale: a text of a point locale takes commas")
        << QByteArray("1.5,2.5\n3,-4e-1\n") << "," << G("1,5 2,5 | 3 -4e-1");
    // Each point here is followed by exactly three digits, so in a comma locale it groups
    // thousands and is dropped: 1.234 becomes 1234.
    QTest::newRow("comma locale: thousands points between semicolons")
        << QByteArray("1.234;5.678;12") << "," << G("1234 5678 12");
    // Nothing but the commas could tell, so the locale decides: one column of 1,2 and 3,4 here,
    // while the same text in a point locale gives two columns.
    QTest::newRow("comma locale: a paste of commas alone follows the locale")
        << QByteArray("1,2\n3,4") << "," << G("1,2 | 3,4");
    // The grouping comma goes and the Unicode minus sign becomes a plain hyphen, so the cells can
    // be read as numbers later.
    QTest::newRow("a spreadsheet's thousands and minus sign") << QByteArray("1,234.5\t\xE2\x88\x92"
                                                                            "2\n")
                                                              << "." << G("1234.5 -2");
    QTest::newRow("comma locale: quoted decimal commas")
        << QByteArray("\"1,5\";\"-2\"") << "," << G("1,5 -2");
    QTest::newRow("comments and a header are no rows")
        << QByteArray("# numpy\nx y\n1 2\n3 4") << "." << square;
    // The empty name above the first column marks it as labels, so 1 and 2 at the line starts are
    // dropped and the matrix is 2 x 2.
    QTest::newRow("a header with an empty first name marks row labels")
        << QByteArray("\tA\tB\n1\t1\t2\n2\t3\t4") << "." << square;
    // Columns and rows that are empty to the end are cut off, which leaves two columns. Between
    // tabs the same kind of empty last cell is refused, as refuses_data shows.
    QTest::newRow("empty cells and rows at the end of comma rows")
        << QByteArray("1,2,,\n3,4,,\n,,,\n") << "." << square;
    QTest::newRow("CR CR LF ends") << QByteArray("1;2\r\r\n3;4\r\r\n") << "." << square;
    // Brackets are read with point decimals whatever the locale, and the cells then take its
    // comma.
    QTest::newRow("comma locale: brackets take point decimals")
        << QByteArray("[1.5 2; 3 -0.25]") << "," << G("1,5 2 | 3 -0,25");
}

// The refusal is compared first, so a failing row shows the reader's message instead of two unlike
// grids.
void CellBlockTest::reads() {
    QFETCH(QByteArray, text);
    QFETCH(QString, separator);
    QFETCH(Grid, expected);
    const Reading reading = Read(text, separator);
    QCOMPARE(reading.refusal, QString());
    QCOMPARE(reading.block, expected);
}

// Rows and columns in the messages count from 1 and cover the data alone, not a header above it.
void CellBlockTest::refuses_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("message");

    QTest::newRow("a cell that is no number")
        << QByteArray("1\t2\n3\tx\n") << "."
        << "Row 2, Column 2 Of The Pasted Block Is Not A Number";
    // 1e309 lies beyond the largest double, about 1.8e308, so it has no finite value.
    QTest::newRow("an overflowing number") << QByteArray("1 1e309") << "."
                                           << "Row 1, Column 2 Of The Pasted Block Is Not A Number";
    QTest::newRow("an empty cell between tabs") << QByteArray("1\t\t3") << "."
                                                << "Row 1, Column 2 Of The Pasted Block Is Empty";
    QTest::newRow("a last tab makes an empty cell")
        << QByteArray("1\t2\t\n3\t4\t\n") << "."
        << "Row 1, Column 3 Of The Pasted Block Is Empty";
    QTest::newRow("a shorter row") << QByteArray("1 2 3\n4 5") << "."
                                   << "Row 2 Of The Pasted Block Has 2 Cells Where Row 1 Has 3";
    QTest::newRow("a longer row") << QByteArray("1;2\r\n3;4;5\r\n") << "."
                                  << "Row 2 Of The Pasted Block Has 3 Cells Where Row 1 Has 2";
    // Row 2 has two faults, a bad cell and too few cells. The message expected is the one for the
    // cell, so cells are checked before the width of their row.
    QTest::newRow("a bad cell is met before the row ends short")
        << QByteArray("1 2 3\nx 5") << "."
        << "Row 2, Column 1 Of The Pasted Block Is Not A Number";
    QTest::newRow("ragged bracket rows")
        << QByteArray("[1 2; 3]") << "."
        << "Row 2 Of The Pasted Block Has 1 Cells Where Row 1 Has 2";
    // Without its last bracket the text is not taken as a bracket form, so the first cell keeps
    // its brackets and is no number.
    QTest::newRow("an unclosed inner bracket")
        << QByteArray("[[1, 2], [3, 4]") << "."
        << "Row 1, Column 1 Of The Pasted Block Is Not A Number";
    // Blanks do not prove that the points are decimals, as commas between the cells would, so 1.5
    // is judged by the comma locale and fails.
    QTest::newRow("comma locale: point decimals apart by blanks")
        << QByteArray("1.5 2.5") << ","
        << "Row 1, Column 1 Of The Pasted Block Is Not A Number";
    // The tab parts the cells, which leaves 1;2 as a single cell.
    QTest::newRow("tabs win over semicolons")
        << QByteArray("1;2\t3") << "."
        << "Row 1, Column 1 Of The Pasted Block Is Not A Number";
    QTest::newRow("after a header, the bad cell by its row of the data")
        << QByteArray("x y\n1 2\n3 x") << "."
        << "Row 2, Column 2 Of The Pasted Block Is Not A Number";
    QTest::newRow("a group of two digits is no number")
        << QByteArray("1,23.5\t2") << "."
        << "Row 1, Column 1 Of The Pasted Block Is Not A Number";
    QTest::newRow("nothing") << QByteArray() << "." << msg::kBlockNoCells;
    QTest::newRow("blanks and line ends alone")
        << QByteArray(" \n\t\r\n") << "." << msg::kBlockNoCells;
    QTest::newRow("empty brackets") << QByteArray("[]") << "." << msg::kBlockNoCells;
    // One past the limit of 32767 in each direction; largestBlockReads covers the other side of
    // it.
    QTest::newRow("32768 columns") << Repeated("1", "\t", 32768) << "." << msg::kBlockTooLarge;
    QTest::newRow("32768 rows") << Repeated("1", "\n", 32768) << "." << msg::kBlockTooLarge;
}

// A text that is read after all gives an empty refusal, so it fails this comparison too.
void CellBlockTest::refuses() {
    QFETCH(QByteArray, text);
    QFETCH(QString, separator);
    QFETCH(QString, message);
    QCOMPARE(Read(text, separator).refusal, message);
}

void CellBlockTest::largestBlockReads() {
    const Reading row = Read(Repeated("1", "\t", 32767), ".");
    QCOMPARE(row.refusal, QString());
    QCOMPARE(row.block, Filled(1, 32767, "1"));
    // The extra CRLF ends the last row. If it opened another, the column would have 32768 rows and
    // be refused.
    const Reading column = Read(Repeated("2", "\r\n", 32767) + "\r\n", ".");
    QCOMPARE(column.refusal, QString());
    QCOMPARE(column.block, Filled(32767, 1, "2"));
}

void CellBlockTest::writes_data() {
    QTest::addColumn<Grid>("block");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("tabText");
    QTest::addColumn<QString>("matrixText");

    QTest::newRow("2x2") << G("1 2 | 3 4") << "."
                         << "1\t2\n3\t4\n"
                         << "[1 2; 3 4]";
    QTest::newRow("one cell") << G("-7.25") << "."
                              << "-7.25\n"
                              << "[-7.25]";
    QTest::newRow("one column") << G("1 | 2 | 3") << "."
                                << "1\n2\n3\n"
                                << "[1; 2; 3]";
    // An empty cell leaves nothing after the tab, but a script needs a value in that place, so the
    // bracket form writes NaN.
    QTest::newRow("an empty cell") << G("1 _ | 3 4") << "."
                                   << "1\t\n3\t4\n"
                                   << "[1 NaN; 3 4]";
    QTest::newRow("texts as held, blanks trimmed for a script")
        << Grid{1, 2, {" 12 ", "1e3"}} << "."
        << " 12 \t1e3\n"
        << "[12 1e3]";
    QTest::newRow("comma locale: copied as held, points for a script")
        << G("1,5 -2,5E-07 | 3 0,333333333333333") << ","
        << "1,5\t-2,5E-07\n3\t0,333333333333333\n"
        << "[1.5 -2.5E-07; 3 0.333333333333333]";
}

// TabText takes no number format because it copies the texts as held; MatrixText needs it to turn
// decimal commas into points.
void CellBlockTest::writes() {
    QFETCH(Grid, block);
    QFETCH(QString, separator);
    QFETCH(QString, tabText);
    QFETCH(QString, matrixText);
    const CellBlock cells = BlockOf(block);
    QCOMPARE(QString::fromStdString(TabText(cells)), tabText);
    QCOMPARE(QString::fromStdString(MatrixText(cells, NumberFormat{separator.toStdString()})),
             matrixText);
}

// Padded and empty cells are left out, since they could not come back unchanged: MatrixText trims
// blanks, and an empty cell between tabs is refused.
void CellBlockTest::copiedBlockPastesBack_data() {
    QTest::addColumn<Grid>("block");
    QTest::addColumn<QString>("separator");
    QTest::newRow("results") << G("58 64 | 139 154 | -4.44089209850063E-17 1E+15") << ".";
    QTest::newRow("one cell") << G("0") << ".";
    QTest::newRow("comma locale") << G("1,5 2 | -0,25 3E-05") << ",";
}

// Both copied forms read back as the block they were written from.
void CellBlockTest::copiedBlockPastesBack() {
    QFETCH(Grid, block);
    QFETCH(QString, separator);
    const CellBlock cells = BlockOf(block);
    const NumberFormat format{separator.toStdString()};
    // The bracket form carries points even in a comma locale, so its reading has to turn them
    // back: 1,5 is written as 1.5 and must return as 1,5.
    for (const std::string& text : {TabText(cells), MatrixText(cells, format)}) {
        const Reading reading = Read(QByteArray::fromStdString(text), separator);
        QCOMPARE(reading.refusal, QString());
        QCOMPARE(reading.block, block);
    }
}

// Makes a main that needs no application object. The include after it brings in the meta-object
// code that Q_OBJECT requires for a class declared in a source file.
QTEST_APPLESS_MAIN(CellBlockTest)
#include "tst_cellblock.moc"
