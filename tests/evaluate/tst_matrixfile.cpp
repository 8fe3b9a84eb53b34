/*
 * Checks the reading and writing of matrix files as comma, tab or blank separated text and in
 * Matrix Market form, and the helpers that go with saving a grid. Most tests are driven by a _data
 * slot that QTest runs before the slot of the same name, which fetches the columns by name. Read
 * and Written turn the library's variant results into plain values, so a refusal is compared by
 * its message like any other text. The tests share no state, and only the round trip touches the
 * disk. Grids are compared as texts, so the spelling of a number counts as well as its value.
 */
#include "evaluate/MatrixFile.h"
#include "evaluate/MemoryGrid.h"
#include "evaluate/Messages.h"
#include "support/EvaluatorChecks.h"
#include "support/GridText.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <variant>

namespace {

// What a reading gave: the block as a grid literal, or the refusal's message.
struct Reading {
    Grid block;
    // Empty when the reading succeeded; the tests rely on this to tell the two outcomes apart.
    QString refusal;
};

// The view owns nothing, so the byte array must outlive each use of it. Passing the size along
// keeps the length independent of any zero byte in the contents.
std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Only the name and the bytes go in, no file is opened, so a name such as m.csv need not exist on
// disk. A refusal leaves the block default-made, and a success leaves the refusal empty.
Reading Read(const QByteArray& contents, const QString& name, const QString& separator = ".") {
    const auto result =
        ReadMatrixFile(View(contents), name.toStdString(), NumberFormat{separator.toStdString()});
    if (const auto* refused = std::get_if<BlockRefusal>(&result))
        return {{}, QString::fromStdString(refused->message)};
    const auto& block = std::get<CellBlock>(result);
    return {Grid{block.rows, block.cols, block.texts}, {}};
}

// Folds both outcomes into one string: the file's text, or the message behind "refused: ". The
// prefix lets a data row expect either one in the same column, and lets savedGridReadsBack tell a
// refusal from file contents.
QString Written(const Grid& grid, FileKind kind, const QString& separator = ".") {
    const auto result = WriteMatrixFile(CellBlock{grid.rows, grid.cols, grid.texts}, kind,
                                        NumberFormat{separator.toStdString()});
    if (const auto* refused = std::get_if<BlockRefusal>(&result))
        return "refused: " + QString::fromStdString(refused->message);
    return QString::fromStdString(std::get<std::string>(result));
}

// Puts the separator between cells only, never after the last: "1", "\n" and 3 give "1\n2" shaped
// text of three lines without a final line end. A count of 0 gives an empty array.
QByteArray Repeated(const QByteArray& cell, const QByteArray& apart, int count) {
    QByteArray text;
    for (int k = 0; k < count; ++k)
        text += (k > 0 ? apart : QByteArray()) + cell;
    return text;
}

} // namespace

// Lets QTest keep a FileKind in a data column. The macro specializes a Qt template, so it has to
// stand outside any namespace and before the first addColumn<FileKind>.
Q_DECLARE_METATYPE(FileKind)

class MatrixFileTest : public QObject {
    Q_OBJECT
private slots:
    void reads_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<Grid>("expected");
        const Grid square = G("1 2 | 3 4");
        QTest::newRow("csv") << QByteArray("1,2\n3,4\n") << "m.csv"
                             << "." << square;
        // The literal is cut after the byte order mark because a hex escape takes every hex digit
        // that follows; joined, \xBF would swallow the 1 of the first cell. The blank lines at the
        // end must not count as rows.
        QTest::newRow("tsv with CRLF, a mark and blank lines at the end")
            << QByteArray("\xEF\xBB\xBF"
                          "1\t2\r\n3\t4\r\n\r\n\r\n")
            << "m.tsv"
            << "." << square;
        // A blank at the start of a line and a run of two blanks make no empty cells, unlike two
        // commas side by side, which refuses_data expects to be refused.
        QTest::newRow("txt apart by blanks, no last line end")
            << QByteArray(" 1  2\n3 4") << "m.txt"
            << "." << square;
        // The first line may be dropped only when it is not numeric and the lines after it are;
        // the rows in refuses_data cover the cases where it must stay.
        QTest::newRow("a header of names is skipped") << QByteArray("x,y\n1.5,2\n3,4\n") << "m.csv"
                                                      << "." << G("1.5 2 | 3 4");
        QTest::newRow("a header after blank lines is skipped")
            << QByteArray("\n\"a\"\t\"b\"\n1\t2\n") << "m.tsv"
            << "." << G("1 2");
        // The comma separates cells here although it is also the locale's decimal sign: "1.5,2" is
        // two cells, not three. The point is then turned into the locale's comma, giving "1,5" and
        // "2".
        QTest::newRow("comma locale: point decimals apart by commas")
            << QByteArray("1.5,2\n3,-0.25\n") << "m.csv"
            << "," << G("1,5 2 | 3 -0,25");
        QTest::newRow("comma locale: point decimals apart by tabs")
            << QByteArray("1.5\t2\n3\t-0.25\n") << "m.tsv"
            << "," << G("1,5 2 | 3 -0,25");
        // With semicolons between the cells the comma is free to be a decimal sign, so "1,5;2" is
        // the two cells "1,5" and "2".
        QTest::newRow("comma locale: its own decimals apart by semicolons")
            << QByteArray("1,5;2\n") << "m.csv"
            << "," << G("1,5 2");

        // The values run down each column in turn: 1 and 4 fill column 1, 2 and 5 column 2, 3 and
        // 6 column 3.
        QTest::newRow("array general, column by column")
            << QByteArray("%%MatrixMarket matrix array real general\n% a comment\n2 3\n1\n4\n2\n"
                          "5\n3\n6\n")
            << "m.mtx"
            << "." << G("1 2 3 | 4 5 6");
        // Each column starts at its diagonal cell: 1 2 3 is column 1, 4 5 is column 2 from row 2
        // down, and 6 is the last cell. A size of 3 therefore takes 3 * 4 / 2 = 6 values, and the
        // upper half is mirrored.
        QTest::newRow("array symmetric lists the lower triangle")
            << QByteArray("%%MatrixMarket matrix array real symmetric\n3 3\n1\n2\n3\n4\n5\n6\n")
            << "m.mtx"
            << "." << G("1 2 3 | 2 4 5 | 3 5 6");
        // The name ends in .txt, so the header line alone has to lead to the Matrix Market
        // reading.
        QTest::newRow("array integer, any case, CRLF, found by its first line")
            << QByteArray("%%matrixmarket MATRIX Array Integer General\r\n1 2\r\n  7 \r\n-8\r\n")
            << "m.txt"
            << "." << G("7 -8");
        // Indices count from 1, so "2 3 -2e3" lands in the last cell of the second row. The third
        // number of the size line is the count of entries, not of cells.
        QTest::newRow("coordinate general fills zeros")
            << QByteArray("%%MatrixMarket matrix coordinate real general\n%\n2 3 2\n1 1 1.5\n"
                          "2 3 -2e3\n")
            << "m.mtx"
            << "." << G("1.5 0 0 | 0 0 -2e3");
        QTest::newRow("coordinate symmetric mirrors")
            << QByteArray("%%MatrixMarket matrix coordinate real symmetric\n3 3 3\n1 1 4\n"
                          "3 1 .5\n3 2 -1\n")
            << "m.mtx"
            << "." << G("4 0 .5 | 0 0 -1 | .5 -1 0");
        // The flip works on the text of the value: 5 mirrors to -5, -2 to 2 and +7 to -7, while
        // the listed cell keeps its own spelling, plus sign included. The diagonal is filled with
        // zeros.
        QTest::newRow("coordinate skew-symmetric mirrors with the sign flipped")
            << QByteArray("%%MatrixMarket matrix coordinate integer skew-symmetric\n3 3 3\n"
                          "2 1 5\n3 1 -2\n3 2 +7\n")
            << "m.mtx"
            << "." << G("0 -5 2 | 5 0 -7 | -2 +7 0");
        QTest::newRow("coordinate pattern marks 1")
            << QByteArray("%%MatrixMarket matrix coordinate pattern general\n2 2 2\n1 2\n2 1\n")
            << "m.mtx"
            << "." << G("0 1 | 1 0");
        QTest::newRow("coordinate pattern symmetric")
            << QByteArray("%%MatrixMarket matrix coordinate pattern symmetric\n2 2 1\n2 1\n")
            << "m.mtx"
            << "." << G("0 1 | 1 0");
        QTest::newRow("comma locale: Matrix Market values take the comma")
            << QByteArray("%%MatrixMarket matrix array real general\n1 2\n1.25\n-3.5E-7\n")
            << "m.mtx"
            << "," << G("1,25 -3,5E-7");
    }
    void reads() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, name);
        QFETCH(QString, separator);
        QFETCH(Grid, expected);
        const Reading reading = Read(contents, name, separator);
        // Compared first, so that a file refused by mistake fails with its message instead of a
        // mere difference in grids.
        QCOMPARE(reading.refusal, QString());
        QCOMPARE(reading.block, expected);
    }

    // Rows, columns and lines in the messages count from 1. Line numbers are those of the file
    // itself, so comments and blank lines count too.
    void refuses_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        const QByteArray array = "%%MatrixMarket matrix array real general\n";
        const QByteArray coordinate = "%%MatrixMarket matrix coordinate real general\n";
        QTest::newRow("a cell that is no number") << QByteArray("1,2\n3,x\n") << "m.csv"
                                                  << "Row 2, Column 2 Of m.csv Is Not A Number";
        // The x in the third line keeps "a,b" from being taken for a header, so the blame falls on
        // row 1 and not on the x.
        QTest::newRow("a header with a later line that is not numeric is no header")
            << QByteArray("a,b\n1,2\n3,x\n") << "m.csv"
            << "Row 1, Column 1 Of m.csv Is Not A Number";
        QTest::newRow("a header alone") << QByteArray("a,b\n") << "m.csv"
                                        << "Row 1, Column 1 Of m.csv Is Not A Number";
        QTest::newRow("a second line that is not numeric is no header")
            << QByteArray("1,2\na,b\n3,4\n") << "m.csv"
            << "Row 2, Column 1 Of m.csv Is Not A Number";
        // The text is well formed but beyond the range of a double, and a value that is not finite
        // is refused as no number.
        QTest::newRow("an infinite value") << QByteArray("1\t1e999\n") << "m.tsv"
                                           << "Row 1, Column 2 Of m.tsv Is Not A Number";
        QTest::newRow("an empty cell") << QByteArray("1,,3\n") << "m.csv"
                                       << "Row 1, Column 2 Of m.csv Is Empty";
        QTest::newRow("ragged rows") << QByteArray("1,2\n3\n") << "m.csv"
                                     << "Row 2 Of m.csv Has 1 Cells Where Row 1 Has 2";
        QTest::newRow("nothing") << QByteArray("\xEF\xBB\xBF\n\n") << "m.csv"
                                 << "The File m.csv Holds No Numbers";
        QTest::newRow("32768 rows")
            << Repeated("1", "\n", 32768) << "m.txt"
            << "The Matrix Of m.txt Does Not Fit In A Grid Of 32767 Rows And 32767 Columns";

        QTest::newRow(".mtx without its first line")
            << QByteArray("2 2\n1\n2\n3\n4\n") << "m.mtx"
            << "Line 1 Of m.mtx Is Not A Matrix Market Header";
        QTest::newRow("an unknown field")
            << QByteArray("%%MatrixMarket matrix array text general\n") << "m.mtx"
            << "Line 1 Of m.mtx Is Not A Matrix Market Header";
        QTest::newRow("complex") << QByteArray("%%MatrixMarket matrix coordinate complex general\n")
                                 << "m.mtx"
                                 << "The Complex Or Hermitian Matrix Of m.mtx Cannot Be Read";
        // The field is real, yet the symmetry word alone is enough for the same refusal as a
        // complex field.
        QTest::newRow("hermitian")
            << QByteArray("%%MatrixMarket matrix array real hermitian\n") << "m.mtx"
            << "The Complex Or Hermitian Matrix Of m.mtx Cannot Be Read";
        // Both words are known, but their pairing is not: a pattern has no values, and an array
        // lists nothing else. Hence a message other than the one for a bad header.
        QTest::newRow("a pattern array")
            << QByteArray("%%MatrixMarket matrix array pattern general\n1 1\n") << "m.mtx"
            << "The Matrix Market Kind Of m.mtx Cannot Be Read";
        QTest::newRow("a size line that is no size")
            << array + "% note\n2 x\n"
            << "m.mtx"
            << "Line 3 Of m.mtx Is Not A Matrix Market Size";
        QTest::newRow("a coordinate size without its count") << coordinate + "2 2\n"
                                                             << "m.mtx"
                                                             << "Line 2 Of m.mtx Is Not A Matrix "
                                                                "Market Size";
        // No values follow the size line, so the size has to be judged before the entries are
        // counted; otherwise the message would be about missing entries.
        QTest::newRow("32768 columns")
            << array + "1 32768\n"
            << "m.mtx"
            << "The Matrix Of m.mtx Does Not Fit In A Grid Of 32767 Rows And 32767 Columns";
        // Each side fits the grid limit, but filling in the zeros would make 32767 * 32767 =
        // 1,073,676,289 cells out of one entry. This limit is on the cell count, apart from the
        // one on rows and columns.
        QTest::newRow("a coordinate matrix of too many zeros")
            << coordinate + "32767 32767 1\n1 1 1\n"
            << "m.mtx"
            << "The Matrix Of m.mtx Has Too Many Cells To Open";
        QTest::newRow("a symmetric matrix that is not square")
            << QByteArray("%%MatrixMarket matrix array real symmetric\n2 3\n") << "m.mtx"
            << "The Symmetric Matrix Of m.mtx Is Not Square";
        QTest::newRow("an index past the size") << coordinate + "2 2 1\n3 1 1\n"
                                                << "m.mtx"
                                                << "Line 3 Of m.mtx Is Not A Matrix Market Entry";
        // The blank line is skipped as an entry but still counted: header 1, size 2, blank 3,
        // entry 4.
        QTest::newRow("an entry without its value")
            << coordinate + "2 2 1\n\n1 1\n"
            << "m.mtx"
            << "Line 4 Of m.mtx Is Not A Matrix Market Entry";
        // A skew-symmetric matrix has zeros on its diagonal, since each such cell equals its own
        // negative, so an entry there is refused.
        QTest::newRow("a skew-symmetric diagonal")
            << QByteArray("%%MatrixMarket matrix coordinate real skew-symmetric\n2 2 1\n1 1 1\n")
            << "m.mtx"
            << "Line 3 Of m.mtx Is Not A Matrix Market Entry";
        // The entry's shape is right, so the message names the cell its indices give instead of
        // the line.
        QTest::newRow("a value that is no number, by its cell")
            << coordinate + "3 3 1\n2 3 nan\n"
            << "m.mtx"
            << "Row 2, Column 3 Of m.mtx Is Not A Number";
        QTest::newRow("an array value in a comma locale's form")
            << array + "2 1\n1\n2,5\n"
            << "m.mtx"
            << "Row 2, Column 1 Of m.mtx Is Not A Number";
        QTest::newRow("too few array values")
            << array + "2 2\n1\n2\n3\n"
            << "m.mtx"
            << "The File m.mtx Has 3 Entries Where Line 2 Gives 4";
        QTest::newRow("too many coordinate entries")
            << coordinate + "2 2 1\n1 1 1\n2 2 2\n"
            << "m.mtx"
            << "The File m.mtx Has 2 Entries Where Line 2 Gives 1";
        QTest::newRow("no size line") << array + "% only comments\n"
                                      << "m.mtx"
                                      << "The File m.mtx Holds No Numbers";
    }
    void refuses() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, name);
        QFETCH(QString, message);
        // An accepted file has an empty refusal, so it fails here as well. Read falls back on the
        // point as decimal separator.
        QCOMPARE(Read(contents, name).refusal, message);
    }

    // The accepted side of the limit that the 32768 rows case goes past. A single column reaches
    // it with 32767 values, and its last one has no line end after it.
    void largestArrayReads() {
        const Reading column =
            Read("%%MatrixMarket matrix array real general\n32767 1\n" + Repeated("2", "\n", 32767),
                 "m.mtx");
        QCOMPARE(column.refusal, QString());
        QCOMPARE(column.block, Filled(32767, 1, "2"));
    }

    void writes_data() {
        QTest::addColumn<Grid>("grid");
        QTest::addColumn<FileKind>("kind");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        // Blanks around a number are trimmed in the file, while spellings such as .25 and 3E+16
        // must pass through unchanged.
        const Grid grid = Grid{2, 3, {" 1.5", "-2", "3E+16", "4", "5 ", ".25"}};
        QTest::newRow("csv") << grid << FileKind::Csv << "."
                             << "1.5,-2,3E+16\n4,5,.25\n";
        QTest::newRow("tsv") << grid << FileKind::Tsv << "."
                             << "1.5\t-2\t3E+16\n4\t5\t.25\n";
        QTest::newRow("mtx column by column")
            << grid << FileKind::MatrixMarket << "."
            << "%%MatrixMarket matrix array real general\n2 3\n1.5\n4\n-2\n5\n3E+16\n.25\n";
        // Decimals are written with a point whatever the locale, which leaves the comma free to
        // separate the cells.
        QTest::newRow("comma locale: csv with point decimals")
            << G("1,5 -2,5E-07 | 3 0,25") << FileKind::Csv << ","
            << "1.5,-2.5E-07\n3,0.25\n";
        QTest::newRow("an empty cell is refused")
            << G("1 2 | 3 _") << FileKind::Csv << "."
            << "refused: Row 2, Column 2 Is Empty: The Grid Is Not Saved";
        // A cell of blanks alone is reported as empty, not as a bad number, because nothing is
        // left of it after trimming.
        QTest::newRow("a blank cell is empty")
            << Grid{1, 2, {"1", "  "}} << FileKind::MatrixMarket << "."
            << "refused: Row 1, Column 2 Is Empty: The Grid Is Not Saved";
        QTest::newRow("a cell that is no number is refused")
            << G("1 x") << FileKind::Tsv << "."
            << "refused: Row 1, Column 2 Is Not A Number: The Grid Is Not Saved";
    }
    void writes() {
        QFETCH(Grid, grid);
        QFETCH(FileKind, kind);
        QFETCH(QString, separator);
        QFETCH(QString, text);
        QCOMPARE(Written(grid, kind, separator), text);
    }

    // Every form written, saved to a file and read back gives the texts as the grid held them,
    // trimmed, in either locale.
    void savedGridReadsBack_data() {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("name");
        for (const char* separator : {".", ","})
            for (const char* name : {"m.csv", "m.tsv", "m.txt", "m.mtx"})
                QTest::addRow("%s in a \"%s\" locale", name, separator) << separator << name;
    }
    void savedGridReadsBack() {
        QFETCH(QString, separator);
        QFETCH(QString, name);
        // Spells a number in the locale under test by swapping the point for a comma; in the point
        // locale the text comes back as it was.
        const auto n = [&](std::string text) {
            if (separator == ",")
                std::replace(text.begin(), text.end(), '.', ',');
            return text;
        };
        const Grid grid{2, 3, {n("0.5"), n(" -1.25E-07 "), "3", n("1E+16"), n("-.75"), "0"}};
        const Grid trimmed{2, 3, {n("0.5"), n("-1.25E-07"), "3", n("1E+16"), n("-.75"), "0"}};
        // The kind follows from the name, as when a user saves, so m.txt is written with tabs. It
        // must be known to hold a value before it is dereferenced below.
        const auto kind = KindOfName(name.toStdString());
        QVERIFY(kind);
        const QString text = Written(grid, *kind, separator);
        // Without this check the refusal's text would be saved as if it were the matrix.
        QVERIFY(!text.startsWith("refused"));
        // The folder is removed with its contents when this object goes, and being declared before
        // the file it outlives it.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        // Closing flushes what was written; QFile also refuses to open again while it is still
        // open.
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Reading back = Read(file.readAll(), name, separator);
        QCOMPARE(back.refusal, QString());
        QCOMPARE(back.block, trimmed);
    }

    void namesToSaveUnder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<int>("kind");
        QTest::newRow("csv") << "/a/m.csv"
                             << "/a/m.csv" << int(FileKind::Csv);
        QTest::newRow("tsv in capitals") << "M.TSV"
                                         << "M.TSV" << int(FileKind::Tsv);
        QTest::newRow("txt is tab-separated") << "m.txt"
                                              << "m.txt" << int(FileKind::Tsv);
        QTest::newRow("mtx") << "m.mtx"
                             << "m.mtx" << int(FileKind::MatrixMarket);
        // The dot in the folder's name is no extension; only the last part of the path counts.
        QTest::newRow("no extension takes .csv") << "/a.b/m"
                                                 << "/a.b/m.csv" << int(FileKind::Csv);
        // The unknown extension stays and .csv is added after it, so m.dat becomes m.dat.csv.
        QTest::newRow("another extension takes .csv") << "m.dat"
                                                      << "m.dat.csv" << int(FileKind::Csv);
    }
    void namesToSaveUnder() {
        QFETCH(QString, name);
        QFETCH(QString, saved);
        QFETCH(int, kind);
        const std::string savedName = SaveName(name.toStdString());
        QCOMPARE(QString::fromStdString(savedName), saved);
        // Dereferenced without a check, which holds only as long as SaveName gives names whose
        // kind KindOfName knows.
        QCOMPARE(int(*KindOfName(savedName)), kind);
    }

    // The steps empty ever earlier cells while the later ones stay empty, so each answer must be
    // the first in row order: (1,2) comes before (2,1) although its column is higher. A blank text
    // counts as empty, as it does on saving.
    void firstEmptyCellVisitsTextOnly() {
        MemoryGrid grid(3, 3);
        QCOMPARE(FirstEmptyCell(grid),
                 (std::optional<std::pair<std::int32_t, std::int32_t>>{{0, 0}}));
        grid.Fill(3, 3, {"1", "2", "3", "4", "5", "6", "7", "8", "9"});
        QCOMPARE(FirstEmptyCell(grid), std::nullopt);
        grid.SetTextMatrix(2, 1, " ");
        QCOMPARE(FirstEmptyCell(grid),
                 (std::optional<std::pair<std::int32_t, std::int32_t>>{{2, 1}}));
        grid.SetTextMatrix(1, 2, "");
        QCOMPARE(FirstEmptyCell(grid),
                 (std::optional<std::pair<std::int32_t, std::int32_t>>{{1, 2}}));
        grid.SetTextMatrix(0, 0, "");
        QCOMPARE(FirstEmptyCell(grid),
                 (std::optional<std::pair<std::int32_t, std::int32_t>>{{0, 0}}));
        // The answer is the second of over a billion cells, so a search that ends at its first
        // find has almost nothing to do even here.
        MemoryGrid largest(32767, 32767);
        largest.SetTextMatrix(0, 0, "1");
        QCOMPARE(FirstEmptyCell(largest),
                 (std::optional<std::pair<std::int32_t, std::int32_t>>{{0, 1}}));
    }
};

// Makes a main without a Qt application object. The .moc include after it brings in the
// meta-object code that Q_OBJECT needs for a class defined in a .cpp file.
QTEST_APPLESS_MAIN(MatrixFileTest)
#include "tst_matrixfile.moc"
