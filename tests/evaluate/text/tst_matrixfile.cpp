/*
 * Checks reading and writing of matrix files: delimited text as other tools save it, and Matrix
 * Market files in their array and coordinate forms. Read and Written fold the result variants into
 * plain values, which table-driven slots compare with grids, texts or messages. Two groups watch
 * memory instead: a replaced operator new records the largest block asked for, and the hooks of
 * memory::testing refuse claims or limit the bytes left. Those settings are shared by the whole
 * process, so the tests that use them hold a SeamReset. The later slots write grids, read them
 * back and compare the texts and the bits of their numbers.
 */
#include "evaluate/Memory.h"
#include "evaluate/Messages.h"
#include "evaluate/grid/MemoryGrid.h"
#include "evaluate/text/MatrixFile.h"
#include "support/EvaluatorChecks.h"
#include "support/GridText.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <variant>
#include <vector>

// The largest block asked of the heap while a test watches: a reader that allocates what a header
// declares shows here even when the allocation succeeds.
namespace {
// Off except around the one call being measured, so allocations of Qt Test and of other tests are
// not recorded.
std::atomic<bool> watchingAllocations{false};
// Atomic because operator new may be entered from several threads at once.
std::atomic<std::size_t> largestAllocation{0};
} // namespace

// Replaces the allocation function of the whole test program, so memory that strings and vectors
// take through the default allocator is seen as well. Nothing in here may use new itself, or it
// would call itself again.
void* operator new(std::size_t bytes) {
    if (watchingAllocations.load(std::memory_order_relaxed)) {
        std::size_t seen = largestAllocation.load(std::memory_order_relaxed);
        // A failed exchange loads the current value into seen, so the loop compares again. With
        // 500 bytes against 100, if another thread stores 300 first, the next turn tries 500
        // against 300; had it stored 800, the loop would end.
        while (bytes > seen && !largestAllocation.compare_exchange_weak(seen, bytes))
            ;
    }
    // malloc(0) may return null, yet new has to give a valid pointer for a size of 0, so one byte
    // is asked for.
    if (void* block = std::malloc(bytes > 0 ? bytes : 1))
        return block;
    // Callers of this form of new do not test for null; failure has to reach them as an exception.
    throw std::bad_alloc();
}
// Blocks now come from malloc, so they must go back through free; the library's own delete need
// not match.
void operator delete(void* block) noexcept {
    std::free(block);
}
// Compilers may call this form when they know the size, so it has to be replaced together with the
// plain one.
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

// Undoes a test's use of the memory seam, however the test ends.
struct SeamReset {
    // QCOMPARE and QVERIFY return from the slot when they fail, which would pass over any clean-up
    // at its end, but a destructor still runs. Without it, later tests would meet refused claims
    // or a tiny memory limit that they never asked for.
    ~SeamReset() {
        watchingAllocations = false;
        // An empty function takes the hook away, and nullopt below takes back the set number of
        // bytes.
        memory::testing::FailAllocations({});
        memory::testing::SetAvailableBytes(std::nullopt);
    }
};

// What a reading gave: the block as a grid literal, or the refusal's message.
struct Reading {
    // Left empty on a refusal, which is why refusal tests can compare the message alone.
    Grid block;
    QString refusal;
};

// Only a view of the bytes, so the array has to live until the reader returns.
std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The name does two jobs in the reader: its extension takes part in choosing the form, and it
// appears in the messages. No file is opened here.
Reading Read(const QByteArray& contents, const QString& name, const QString& separator = ".") {
    const auto result =
        ReadMatrixFile(View(contents), name.toStdString(), NumberFormat{separator.toStdString()});
    if (const auto* refused = std::get_if<BlockRefusal>(&result))
        return {{}, QString::fromStdString(refused->message)};
    const auto& block = std::get<CellBlock>(result);
    return {Grid{block.rows, block.cols, block.texts}, {}};
}

// Puts a refusal into the same string as a written text, marked by a prefix. A table can then list
// either as the expected text, and other tests look for the prefix to see whether the writing
// failed.
QString Written(const Grid& grid, FileKind kind, const QString& separator = ".") {
    const auto result = WriteMatrixFile(CellBlock{grid.rows, grid.cols, grid.texts}, kind,
                                        NumberFormat{separator.toStdString()});
    if (const auto* refused = std::get_if<BlockRefusal>(&result))
        return "refused: " + QString::fromStdString(refused->message);
    return QString::fromStdString(std::get<std::string>(result));
}

// The last cell has no separator after it, so 90000 ones apart by LF make 90000 lines, the last
// without a line end.
QByteArray Repeated(const QByteArray& cell, const QByteArray& apart, int count) {
    QByteArray text;
    for (int k = 0; k < count; ++k)
        text += (k > 0 ? apart : QByteArray()) + cell;
    return text;
}

} // namespace

// Lets FileKind be stored in a QVariant, which the test tables need for a column of that type. The
// macro has to stand outside any namespace and before the first such use.
Q_DECLARE_METATYPE(FileKind)

class MatrixFileTest : public QObject {
    Q_OBJECT
private slots:
    // The first rows cover delimited text, the rest Matrix Market. Expected grids hold texts, so a
    // number must also keep its spelling, such as .5 or -2e3, unless the locale or a sum changes
    // it.
    void reads_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<Grid>("expected");
        const Grid square = G("1 2 | 3 4");
        QTest::newRow("csv") << QByteArray("1,2\n3,4\n") << "m.csv"
                             << "." << square;
        // The mark is a literal of its own because the 1 after it would otherwise be taken into
        // the hex escape.
        QTest::newRow("tsv with CRLF, a mark and blank lines at the end")
            << QByteArray("\xEF\xBB\xBF"
                          "1\t2\r\n3\t4\r\n\r\n\r\n")
            << "m.tsv"
            << "." << square;
        QTest::newRow("txt apart by blanks, no last line end")
            << QByteArray(" 1  2\n3 4") << "m.txt"
            << "." << square;
        QTest::newRow("a header of names is skipped") << QByteArray("x,y\n1.5,2\n3,4\n") << "m.csv"
                                                      << "." << G("1.5 2 | 3 4");
        QTest::newRow("a header after blank lines is skipped")
            << QByteArray("\n\"a\"\t\"b\"\n1\t2\n") << "m.tsv"
            << "." << G("1 2");
        // The same rule as for pastes: points in the numbers show that the commas part the cells,
        // and the points then become commas.
        QTest::newRow("comma locale: point decimals apart by commas")
            << QByteArray("1.5,2\n3,-0.25\n") << "m.csv"
            << "," << G("1,5 2 | 3 -0,25");
        QTest::newRow("comma locale: point decimals apart by tabs")
            << QByteArray("1.5\t2\n3\t-0.25\n") << "m.tsv"
            << "," << G("1,5 2 | 3 -0,25");
        QTest::newRow("comma locale: its own decimals apart by semicolons")
            << QByteArray("1,5;2\n") << "m.csv"
            << "," << G("1,5 2");

        // Values run down the columns: 1 and 4 fill column 1, 2 and 5 column 2, 3 and 6 column 3,
        // which gives the rows 1 2 3 and 4 5 6.
        QTest::newRow("array general, column by column")
            << QByteArray("%%MatrixMarket matrix array real general\n% a comment\n2 3\n1\n4\n2\n"
                          "5\n3\n6\n")
            << "m.mtx"
            << "." << G("1 2 3 | 4 5 6");
        // Six values fill a 3 x 3 matrix: 1 2 3 go down column 1, 4 5 down column 2 from the
        // diagonal, and 6 is the last corner. Each one off the diagonal is also set in its
        // mirrored cell.
        QTest::newRow("array symmetric lists the lower triangle")
            << QByteArray("%%MatrixMarket matrix array real symmetric\n3 3\n1\n2\n3\n4\n5\n6\n")
            << "m.mtx"
            << "." << G("1 2 3 | 2 4 5 | 3 5 6");
        // The name ends in .txt, so the banner alone tells that this is Matrix Market.
        QTest::newRow("array integer, any case, CRLF, found by its first line")
            << QByteArray("%%matrixmarket MATRIX Array Integer General\r\n1 2\r\n  7 \r\n-8\r\n")
            << "m.txt"
            << "." << G("7 -8");
        // The size line gives rows, columns and the number of entries. Two of the six cells are
        // listed, and the other four are filled with 0.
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
        // The mirrored cell gets the value with its sign turned: -2 gives 2, and +7 gives -7,
        // while the listed cell keeps its plus sign.
        QTest::newRow("coordinate skew-symmetric mirrors with the sign flipped")
            << QByteArray("%%MatrixMarket matrix coordinate integer skew-symmetric\n3 3 3\n"
                          "2 1 5\n3 1 -2\n3 2 +7\n")
            << "m.mtx"
            << "." << G("0 -5 2 | 5 0 -7 | -2 +7 0");
        // Pattern entries have a row and a column but no value; each one sets its cell to 1.
        QTest::newRow("coordinate pattern marks 1")
            << QByteArray("%%MatrixMarket matrix coordinate pattern general\n2 2 2\n1 2\n2 1\n")
            << "m.mtx"
            << "." << G("0 1 | 1 0");
        QTest::newRow("coordinate pattern symmetric")
            << QByteArray("%%MatrixMarket matrix coordinate pattern symmetric\n2 2 1\n2 1\n")
            << "m.mtx"
            << "." << G("0 1 | 1 0");
        // Numbers in the file have points in any locale; the comma comes in when the cells are
        // made.
        QTest::newRow("comma locale: Matrix Market values take the comma")
            << QByteArray("%%MatrixMarket matrix array real general\n1 2\n1.25\n-3.5E-7\n")
            << "m.mtx"
            << "," << G("1,25 -3,5E-7");
        const QByteArray coordinate = "%%MatrixMarket matrix coordinate real general\n";
        const QByteArray symmetric = "%%MatrixMarket matrix coordinate real symmetric\n";
        // The two entries for row 1, column 1 add up: 1.5 + 2.25 = 3.75. The entry between them
        // shows that they need not be neighbours.
        QTest::newRow("an entry listed twice is summed")
            << coordinate + "2 2 3\n1 1 1.5\n2 2 4\n1 1 2.25\n"
            << "m.mtx"
            << "." << G("3.75 0 | 0 4");
        // In doubles 0.1 + 0.2 is slightly more than 0.3, and 17 digits would show
        // 0.30000000000000004. Rounding to 15 digits gives 0.3.
        QTest::newRow("a sum is written in 15 digits") << coordinate + "1 1 2\n1 1 0.1\n1 1 0.2\n"
                                                       << "m.mtx"
                                                       << "." << G("0.3");
        // A sum is a new text, 1.5 + 0.1 = 1.6 written as 1,6, while the entry listed once keeps
        // its own text, 7.
        QTest::newRow("comma locale: a sum takes the comma")
            << coordinate + "1 2 3\n1 2 1.5\n1 2 1e-1\n1 1 7\n"
            << "m.mtx"
            << "," << G("7 1,6");
        // Row 2, column 1 is listed as 1 and 3, so that cell and its mirror both become 4. The
        // diagonal entry has no other cell to set.
        QTest::newRow("symmetric: an entry listed twice is summed, with its mirror")
            << symmetric + "2 2 3\n2 1 1\n1 1 2\n2 1 3\n"
            << "m.mtx"
            << "." << G("2 4 | 4 0");
        // An entry and its mirror describe one value, so they are compared and not added, or the
        // result would be 10. The comparison is by number, as 5 and 5.0 agree, and both cells show
        // 5.
        QTest::newRow("symmetric: an entry and its mirror of the same value")
            << symmetric + "2 2 2\n2 1 5\n1 2 5.0\n"
            << "m.mtx"
            << "." << G("0 5 | 5 0");
        // For this kind, agreeing means the opposite sign: -3 above the diagonal and 3 below it.
        QTest::newRow("skew-symmetric: an entry and its mirror of the opposite value")
            << QByteArray("%%MatrixMarket matrix coordinate real skew-symmetric\n2 2 2\n1 2 -3\n"
                          "2 1 3\n")
            << "m.mtx"
            << "." << G("0 -3 | 3 0");
        // A pattern says whether an entry is there, not how large it is, so a repeat leaves 1 and
        // does not make 2.
        QTest::newRow("a pattern entry listed twice is one entry")
            << QByteArray("%%MatrixMarket matrix coordinate pattern general\n1 1 2\n1 1\n1 1\n")
            << "m.mtx"
            << "." << G("1");
    }
    void reads() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, name);
        QFETCH(QString, separator);
        QFETCH(Grid, expected);
        const Reading reading = Read(contents, name, separator);
        QCOMPARE(reading.refusal, QString());
        QCOMPARE(reading.block, expected);
    }

    // Messages for files also name the line, counted from 1 over the whole file with its headers,
    // comments and blank lines. The row counts data rows alone, so the two numbers may differ.
    void refuses_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        const QByteArray array = "%%MatrixMarket matrix array real general\n";
        const QByteArray coordinate = "%%MatrixMarket matrix coordinate real general\n";
        QTest::newRow("a cell that is no number")
            << QByteArray("1,2\n3,x\n") << "m.csv"
            << "Row 2, Column 2 Of m.csv On Line 2 Is Not A Number";
        QTest::newRow("after a header, the bad cell by its data row and its line")
            << QByteArray("a,b\n1,2\n3,x\n") << "m.csv"
            << "Row 2, Column 2 Of m.csv On Line 3 Is Not A Number";
        // With no row of numbers below it, the line of names is treated as data and its first cell
        // is refused.
        QTest::newRow("a header alone") << QByteArray("a,b\n") << "m.csv"
                                        << "Row 1, Column 1 Of m.csv On Line 1 Is Not A Number";
        // Skipping names is for the top of the file. After a row of numbers, a line of words is a
        // bad row.
        QTest::newRow("a second line that is not numeric is no header")
            << QByteArray("1,2\na,b\n3,4\n") << "m.csv"
            << "Row 2, Column 1 Of m.csv On Line 2 Is Not A Number";
        QTest::newRow("an infinite value") << QByteArray("1\t1e999\n") << "m.tsv"
                                           << "Row 1, Column 2 Of m.tsv On Line 1 Is Not A Number";
        QTest::newRow("an empty cell") << QByteArray("1,,3\n") << "m.csv"
                                       << "Row 1, Column 2 Of m.csv On Line 1 Is Empty";
        QTest::newRow("ragged rows") << QByteArray("1,2\n3\n") << "m.csv"
                                     << "Row 2 Of m.csv On Line 2 Has 1 Cells Where Row 1 Has 2";
        // The byte-order mark must not pass for a cell; apart from it there are just two line
        // ends.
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
        // The refusal comes from the banner alone, as there is no size line here to read.
        QTest::newRow("complex") << QByteArray("%%MatrixMarket matrix coordinate complex general\n")
                                 << "m.mtx"
                                 << "The Complex Or Hermitian Matrix Of m.mtx Cannot Be Read";
        QTest::newRow("hermitian")
            << QByteArray("%%MatrixMarket matrix array real hermitian\n") << "m.mtx"
            << "The Complex Or Hermitian Matrix Of m.mtx Cannot Be Read";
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
        QTest::newRow("32768 columns")
            << array + "1 32768\n"
            << "m.mtx"
            << "The Matrix Of m.mtx Does Not Fit In A Grid Of 32767 Rows And 32767 Columns";
        // Both dimensions are within the limit, but the unlisted zeros would need over a billion
        // cell texts. The file is refused for its number of cells, with a message of its own.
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
        QTest::newRow("an entry without its value")
            << coordinate + "2 2 1\n\n1 1\n"
            << "m.mtx"
            << "Line 4 Of m.mtx Is Not A Matrix Market Entry";
        // A skew-symmetric matrix has zeros on its diagonal, since each of those values must equal
        // its own negative, so an entry there is refused.
        QTest::newRow("a skew-symmetric diagonal")
            << QByteArray("%%MatrixMarket matrix coordinate real skew-symmetric\n2 2 1\n1 1 1\n")
            << "m.mtx"
            << "Line 3 Of m.mtx Is Not A Matrix Market Entry";
        // Row and column are those the entry itself names, 2 and 3, not its place in the list.
        QTest::newRow("a value that is no number, by its cell and line")
            << coordinate + "3 3 1\n2 3 nan\n"
            << "m.mtx"
            << "Row 2, Column 3 Of m.mtx On Line 3 Is Not A Number";
        // No locale helps here: Matrix Market values take points, so 2,5 is no number. As the
        // second value of a single column it belongs to row 2.
        QTest::newRow("an array value in a comma locale's form")
            << array + "2 1\n1\n2,5\n"
            << "m.mtx"
            << "Row 2, Column 1 Of m.mtx On Line 4 Is Not A Number";
        // An array has to list rows times columns values, 2 * 2 = 4; the message names the line
        // that demands them.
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
        QTest::newRow("symmetric: a mirror of another value, by its line")
            << QByteArray("%%MatrixMarket matrix coordinate real symmetric\n2 2 2\n2 1 5\n% x\n"
                          "1 2 6\n")
            << "m.mtx"
            << "Line 5 Of m.mtx Is Not A Matrix Market Entry";
        QTest::newRow("skew-symmetric: a mirror of the same sign, by its line")
            << QByteArray("%%MatrixMarket matrix coordinate real skew-symmetric\n2 2 2\n2 1 3\n"
                          "1 2 3\n")
            << "m.mtx"
            << "Line 4 Of m.mtx Is Not A Matrix Market Entry";
        // Both values are finite but their sum, 2e308, is past the largest double. The line named
        // is that of the entry which carries the sum over.
        QTest::newRow("a sum beyond the largest double, by its line")
            << coordinate + "1 1 2\n1 1 1e308\n1 1 1e308\n"
            << "m.mtx"
            << "Line 4 Of m.mtx Is Not A Matrix Market Entry";
    }
    void refuses() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QCOMPARE(Read(contents, name).refusal, message);
    }

    // Every banner of known words, read or refused by what it declares, and first lines of other
    // shapes. The body is a 2 x 2 matrix of the banner's form with (2, 1) set.
    void readsBanners_data() {
        // Of the three refusals, one is for a banner that cannot be understood, one for complex or
        // hermitian matrices, and one for a combination of known words that is not supported.
        QTest::addColumn<QByteArray>("banner");
        QTest::addColumn<Grid>("expected");
        QTest::addColumn<QString>("refusal");
        const QString header = "Line 1 Of m.mtx Is Not A Matrix Market Header";
        const QString complex = "The Complex Or Hermitian Matrix Of m.mtx Cannot Be Read";
        const QString kind = "The Matrix Market Kind Of m.mtx Cannot Be Read";
        const Grid none;
        // The body 1 2 3 4 fills the columns in turn, which puts 3 at the top right.
        const Grid general = G("1 3 | 2 4");
        // With three values the 2 lies below the diagonal and is mirrored, and 3 is the last
        // corner.
        const Grid lower = G("1 2 | 2 3");
        // Complex or hermitian is reported ahead of an unsupported combination: a hermitian
        // pattern array gets the complex message. The three words are known by place as well as by
        // spelling, so the right words in another order are no header, and neither are two or four
        // of them.
        const struct {
            const char* banner;
            Grid expected;
            QString refusal;
        } rows[] = {
            {"array real general", general, {}},
            {"array real symmetric", lower, {}},
            {"array real skew-symmetric", none, kind},
            {"array real hermitian", none, complex},
            {"array integer general", general, {}},
            {"array integer symmetric", lower, {}},
            {"array integer skew-symmetric", none, kind},
            {"array integer hermitian", none, complex},
            {"array pattern general", none, kind},
            {"array pattern symmetric", none, kind},
            {"array pattern skew-symmetric", none, kind},
            {"array pattern hermitian", none, complex},
            {"array complex general", none, complex},
            {"array complex symmetric", none, complex},
            {"array complex skew-symmetric", none, complex},
            {"array complex hermitian", none, complex},
            {"coordinate real general", G("0 0 | 5 0"), {}},
            {"coordinate real symmetric", G("0 5 | 5 0"), {}},
            {"coordinate real skew-symmetric", G("0 -5 | 5 0"), {}},
            {"coordinate real hermitian", none, complex},
            {"coordinate integer general", G("0 0 | 5 0"), {}},
            {"coordinate integer symmetric", G("0 5 | 5 0"), {}},
            {"coordinate integer skew-symmetric", G("0 -5 | 5 0"), {}},
            {"coordinate integer hermitian", none, complex},
            {"coordinate pattern general", G("0 0 | 1 0"), {}},
            {"coordinate pattern symmetric", G("0 1 | 1 0"), {}},
            {"coordinate pattern skew-symmetric", none, kind},
            {"coordinate pattern hermitian", none, complex},
            {"coordinate complex general", none, complex},
            {"coordinate complex symmetric", none, complex},
            {"coordinate complex skew-symmetric", none, complex},
            {"coordinate complex hermitian", none, complex},
            {"COORDINATE Real Skew-Symmetric", G("0 -5 | 5 0"), {}},
            {"array real", none, header},
            {"array real general general", none, header},
            {"dense real general", none, header},
            {"array double general", none, header},
            {"array real lower", none, header},
            {"skew-symmetric real array", none, header},
        };
        for (const auto& row : rows) {
            // Lower case is used just to choose the body, so the banner written in mixed case gets
            // a fitting one; the banner itself goes into the file as listed.
            const QByteArray words = QByteArray(row.banner).toLower();
            // An array gets three values when symmetric and four otherwise; a pattern entry has no
            // value, and other coordinate entries set 5. Skew-symmetric arrays also match the word
            // symmetric, but they are refused for their banner, so the body makes no difference to
            // them.
            const QByteArray body =
                !words.startsWith("coordinate")
                    ? words.contains("symmetric") ? "2 2\n1\n2\n3\n" : "2 2\n1\n2\n3\n4\n"
                : words.contains("pattern") ? "2 2 1\n2 1\n"
                                            : "2 2 1\n2 1 5\n";
            // The banner doubles as the name of the row, so a failure shows which combination
            // broke.
            QTest::newRow(row.banner)
                << "%%MatrixMarket matrix " + QByteArray(row.banner) + "\n" + body << row.expected
                << row.refusal;
        }
        QTest::newRow("another object")
            << QByteArray("%%MatrixMarket vector array real general\n") << none << header;
        QTest::newRow("the banner's words in any case")
            << QByteArray("%%matrixMARKET Matrix array real general\n2 2\n1\n2\n3\n4\n") << general
            << QString();
        // The first word runs on into the next, so it is not the banner word, and the name .mtx
        // then calls for a header that is missing.
        QTest::newRow("no blank after the banner")
            << QByteArray("%%MatrixMarketmatrix array real general\n") << none << header;
    }
    void readsBanners() {
        QFETCH(QByteArray, banner);
        QFETCH(Grid, expected);
        QFETCH(QString, refusal);
        // The name is .mtx throughout, so a first line that is not understood must be refused and
        // cannot fall back to delimited text.
        const Reading reading = Read(banner, "m.mtx");
        QCOMPARE(reading.refusal, refusal);
        QCOMPARE(reading.block, expected);
    }

    // Small files as each tool writes them, read in an English and a German locale.
    void readsWhatToolsWrite_data() {
        // Many texts appear twice, once for each locale: the numbers must come out equal, with the
        // decimal sign of the locale. The exceptions are texts whose points could group thousands,
        // where the locale decides the value.
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<Grid>("expected");

        const QByteArray wholes = "1,2\n3,4\n5,6\n";
        QTest::newRow("whole numbers apart by commas") << wholes << "m.csv"
                                                       << "." << G("1 2 | 3 4 | 5 6");
        // A file of plain whole numbers with commas is two columns even in a comma locale. The
        // paste tests expect the opposite of ReadCellBlock, where such commas are taken as
        // decimals.
        QTest::newRow("comma locale: whole numbers apart by commas are two columns")
            << wholes << "m.csv"
            << "," << G("1 2 | 3 4 | 5 6");
        // Each point stands before exactly three digits, so the text alone does not tell whether
        // 1.234 is a little over one or more than a thousand.
        const QByteArray shown = "1.234;5.678;12\n";
        QTest::newRow("comma locale: thousands points between semicolons")
            << shown << "m.csv"
            << "," << G("1234 5678 12");
        QTest::newRow("point locale: the same text follows the locale")
            << shown << "m.csv"
            << "." << G("1.234 5.678 12");
        // 2.25 has two digits after its point and so cannot be grouped. That settles the points of
        // the whole file as decimals, and 1.500 becomes 1,500 instead of 1500.
        QTest::newRow("comma locale: a decimal that is no group of three decides")
            << QByteArray("1.500;2.25\n") << "m.csv"
            << "," << G("1,500 2,25");

        const QByteArray savetxt = "# a,b\n1.500,2.250\n-3.000,4.000\n# done\n";
        QTest::newRow("numpy savetxt with header and footer")
            << savetxt << "m.csv"
            << "." << G("1.500 2.250 | -3.000 4.000");
        // All the decimals have three digits here too, but commas part the cells, so the points
        // can only be decimals.
        QTest::newRow("comma locale: numpy savetxt with header and footer")
            << savetxt << "m.csv"
            << "," << G("1,500 2,250 | -3,000 4,000");
        // The header starts with an empty name, so the first column is the index and is dropped
        // from each row.
        const QByteArray pandas = ",0,1\n0,1.5,2.0\n1,-3.0,4.25\n";
        QTest::newRow("pandas to_csv with its index") << pandas << "m.csv"
                                                      << "." << G("1.5 2.0 | -3.0 4.25");
        QTest::newRow("comma locale: pandas to_csv with its index")
            << pandas << "m.csv"
            << "," << G("1,5 2,0 | -3,0 4,25");
        // Row names may be words: the quoted names of the first column are dropped before the
        // cells are checked as numbers.
        QTest::newRow("R write.csv, quoted names and row names")
            << QByteArray("\"\",\"V1\",\"V2\"\n\"a\",1.5,2\n\"b\",3,-4\n") << "m.csv"
            << "." << G("1.5 2 | 3 -4");
        const QByteArray csv2 = "\"\";\"V1\";\"V2\"\n\"1\";1,5;2\n\"2\";3;-4\n";
        // Semicolons part the cells, so a comma inside one is a decimal sign, and 1,5 becomes 1.5
        // in the point locale.
        QTest::newRow("R write.csv2") << csv2 << "m.csv"
                                      << "." << G("1.5 2 | 3 -4");
        QTest::newRow("comma locale: R write.csv2") << csv2 << "m.csv"
                                                    << "," << G("1,5 2 | 3 -4");
        // The lines saying what was saved start with # and are skipped as comments. The size in
        // them is not needed, as the rows below show it.
        QTest::newRow("Octave save, text form")
            << QByteArray("# Created by Octave\n# name: A\n# type: matrix\n# rows: 2\n"
                          "# columns: 2\n 1 2.5\n 3 4\n\n\n")
            << "m.txt"
            << "." << G("1 2.5 | 3 4");
        // The commas between the cells are the same character as the decimal commas, and the
        // quotes alone tell them apart: three cells, not five.
        const QByteArray quoted = "\"1,5\",-2,\"0,3\"\n";
        QTest::newRow("comma locale: LibreOffice quotes its decimal commas")
            << quoted << "m.csv"
            << "," << G("1,5 -2 0,3");
        QTest::newRow("LibreOffice's German quotes in a point locale") << quoted << "m.csv"
                                                                       << "." << G("1.5 -2 0.3");
        // Each minus sign ends its literal, because the digit after it would be taken into the hex
        // escape. Points before the decimal comma are groups, so 1.234,5 becomes 1234,5 and
        // 1.000.000 loses both of its points.
        QTest::newRow("comma locale: as shown, thousands points and the minus sign")
            << QByteArray("1.234,5;\xE2\x88\x92"
                          "2;0,25\n\xE2\x88\x92"
                          "1.000.000;3;4\n")
            << "m.csv"
            << "," << G("1234,5 -2 0,25 | -1000000 3 4");
        // The quotes keep the commas in one cell, and with a point after the last group they can
        // only part thousands.
        QTest::newRow("English thousands commas in quotes")
            << QByteArray("\"1,234,567.89\",2\n") << "m.csv"
            << "." << G("1234567.89 2");
        // The three bytes are a thin space in UTF-8, which is dropped between digits. The literal
        // is split so that the 2 does not join the escape.
        QTest::newRow("comma locale: thin spaces group thousands") << QByteArray("1\xE2\x80\x89"
                                                                                 "234,5\t2\n")
                                                                   << "m.tsv"
                                                                   << "," << G("1234,5 2");
        // Two empty columns and two empty rows at the end are cut off, which leaves a 2 x 3
        // matrix.
        QTest::newRow("Gnumeric's empty cells and rows at the end")
            << QByteArray("1.5,-2,0.3,,\n4,5,6,,\n,,,,\n,,,,\n") << "m.csv"
            << "." << G("1.5 -2 0.3 | 4 5 6");
        QTest::newRow("Python csv on Windows: CR CR LF")
            << QByteArray("1.5,2\r\r\n3,4\r\r\n") << "m.csv"
            << "." << G("1.5 2 | 3 4");
        // The first line has one cell and the names below it have two, so lines above the data
        // need not be as wide as the data.
        QTest::newRow("a header of two lines") << QByteArray("Results\nx,y\n1,2\n") << "m.csv"
                                               << "." << G("1 2");
        QTest::newRow("blank lines between rows") << QByteArray("1 2\n\n3 4\n") << "m.txt"
                                                  << "." << G("1 2 | 3 4");
        // A line end between quotes belongs to the name. Cut at each line end, the header would
        // fall into three broken lines.
        QTest::newRow("quoted names on two lines are a header")
            << QByteArray("\"Sample\n1\",\"Sample\n2\"\n1,2\n3,4\n") << "m.csv"
            << "." << G("1 2 | 3 4");
        QTest::newRow("comma locale: R write.csv2, a name holding CRLF")
            << QByteArray("\"\";\"a\r\nb\";\"c\"\r\n\"1\";1,5;2\r\n") << "m.csv"
            << "," << G("1,5 2");
        // Comments have to be recognised before quotes, or this one would open a cell that
        // swallows the rows below it.
        QTest::newRow("a quote in a comment opens no cell")
            << QByteArray("# 5\" disks\n1,2\n\"3\",4\n") << "m.csv"
            << "." << G("1 2 | 3 4");
        // The open quote must not take in the next line, or the only row of numbers would be lost
        // in the header.
        QTest::newRow("a quote that nothing closes ends at its line")
            << QByteArray("a\"b,c\n1,2\n") << "m.csv"
            << "." << G("1 2");
    }
    void readsWhatToolsWrite() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, name);
        QFETCH(QString, separator);
        QFETCH(Grid, expected);
        const Reading reading = Read(contents, name, separator);
        QCOMPARE(reading.refusal, QString());
        QCOMPARE(reading.block, expected);
    }

    // Each case drops or joins something before the bad cell, so that its place in the matrix and
    // its place in the file come apart.
    void refusesAtTheBadCell_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("message");

        QTest::newRow("after comments, by its data row and its line")
            << QByteArray("# a\n# b\n1,2\n3,x\n") << "."
            << "Row 2, Column 2 Of m.csv On Line 4 Is Not A Number";
        QTest::newRow("after row labels, by its column of the matrix")
            << QByteArray(",a,b\n0,1,2\n1,3,x\n") << "."
            << "Row 2, Column 2 Of m.csv On Line 3 Is Not A Number";
        // An empty last cell is cut off only where its whole column is empty. Here row 1 has a 2
        // in that column, so the cell of row 2 is missing data.
        QTest::newRow("comma locale: after a blank line, an empty last cell within the data")
            << QByteArray("1;2\n\n3;\n") << ","
            << "Row 2, Column 2 Of m.csv On Line 3 Is Empty";
        // The empty cells at the end of row 1 do not count towards its width, so the message says
        // 2 and not 4.
        QTest::newRow("a short row is ragged")
            << QByteArray("1,2,,\n3\n") << "."
            << "Row 2 Of m.csv On Line 2 Has 1 Cells Where Row 1 Has 2";
        QTest::newRow("a group of two digits is no number")
            << QByteArray("\"1,23.5\",5\n") << "."
            << "Row 1, Column 1 Of m.csv On Line 1 Is Not A Number";
        // One number is enough to make the first line data, so the x is reported and the line is
        // not skipped as a header.
        QTest::newRow("a first line with a bad cell is no header")
            << QByteArray("1,x\n2,3\n") << "."
            << "Row 1, Column 2 Of m.csv On Line 1 Is Not A Number";
        QTest::newRow("after quoted names on two lines, by its line in the file")
            << QByteArray("\"Sample\n1\",\"Sample\n2\"\n5,6\n7,x\n") << "."
            << "Row 2, Column 2 Of m.csv On Line 5 Is Not A Number";
    }
    void refusesAtTheBadCell() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, separator);
        QFETCH(QString, message);
        QCOMPARE(Read(contents, "m.csv", separator).refusal, message);
    }

    // The greatest height allowed must be read in full; refuses_data has a file one row past the
    // limit.
    void largestArrayReads() {
        const Reading column =
            Read("%%MatrixMarket matrix array real general\n32767 1\n" + Repeated("2", "\n", 32767),
                 "m.mtx");
        QCOMPARE(column.refusal, QString());
        QCOMPARE(column.block, Filled(32767, 1, "2"));
    }

    // A size the listed values cannot fill is refused before anything of that size is asked
    // for: neither a claim of the declared cells nor an allocation of them happens.
    void unfilledSizeCostsNothing_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        const QByteArray array = "%%MatrixMarket matrix array real general\n";
        // 32767 * 32767 = 1073676289 values are declared and one is given.
        QTest::newRow("array general, 55 bytes")
            << array + "32767 32767\n1\n"
            << "m.mtx"
            << "The File m.mtx Has 1 Entries Where Line 2 Gives 1073676289";
        // The lower triangle with its diagonal has n * (n + 1) / 2 values: 32767 * 32768 / 2 =
        // 536854528.
        QTest::newRow("array symmetric")
            << QByteArray("%%MatrixMarket matrix array real symmetric\n32767 32767\n1\n2\n")
            << "m.mtx"
            << "The File m.mtx Has 2 Entries Where Line 2 Gives 536854528";
        // The name calls for delimited text, but the banner is found first, so the early refusal
        // has to work on this path too.
        QTest::newRow("the banner in a .csv") << array + "32767 32767\n1\n"
                                              << "m.csv"
                                              << "The File m.csv Has 1 Entries Where Line 2 "
                                                 "Gives 1073676289";
        QTest::newRow("array of 2000 x 2000 with three values")
            << array + "% x\n2000 2000\n1\n2\n3\n"
            << "m.mtx"
            << "The File m.mtx Has 3 Entries Where Line 3 Gives 4000000";
        // The count of entries is what falls short here, and the check has to come before the
        // zeros of 4 million cells are filled in.
        QTest::newRow("coordinate of 2000 x 2000 with fewer entries than its count")
            << QByteArray("%%MatrixMarket matrix coordinate real general\n2000 2000 2\n1 1 1\n")
            << "m.mtx"
            << "The File m.mtx Has 1 Entries Where Line 2 Gives 2";
    }
    void unfilledSizeCostsNothing() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, name);
        QFETCH(QString, message);
        const SeamReset reset;
        // The smallest header here declares 4 million cells, 128 MB of texts.
        constexpr std::size_t declared = std::size_t{4000000} * sizeof(std::string);
        std::vector<std::size_t> claimed;
        // The hook acts as a witness: it notes claims of at least the declared size and returns
        // false, so that none is refused and the reader goes its normal way.
        memory::testing::FailAllocations([&claimed](std::size_t bytes, memory::Use) {
            if (bytes >= declared)
                claimed.push_back(bytes);
            return false;
        });
        // Cleared before the watch is switched on, so that nothing recorded earlier counts.
        largestAllocation = 0;
        watchingAllocations = true;
        const Reading reading = Read(contents, name);
        // Switched off before the checks, which allocate for their own messages.
        watchingAllocations = false;
        QCOMPARE(reading.refusal, message);
        // The message may be built even when the check passes, so it must not call front() on an
        // empty vector.
        QVERIFY2(
            claimed.empty(),
            qPrintable(QString("a claim of %1 bytes").arg(claimed.empty() ? 0 : claimed.front())));
        // A hundredth of the declared size, about 1.3 MB with 32-byte strings, leaves room for the
        // small blocks of ordinary reading while a block for the declared cells stands out
        // clearly.
        QVERIFY2(largestAllocation < declared / 100,
                 qPrintable(QString("an allocation of %1 bytes").arg(largestAllocation.load())));
    }

    // A file whose values fill its size but not the memory left gives the box of operations; so
    // does an allocation that fails while it is read.
    void sizeBeyondTheMemoryIsRefused_data() {
        // An available value of 0 means that no limit is set; those rows make the claim itself
        // fail instead.
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<qulonglong>("available");
        QTest::addColumn<bool>("claimFails");
        const qulonglong mb = 1u << 20;
        // 90000 cells of texts and their values in the file's order take over 5 MB.
        const QByteArray general =
            "%%MatrixMarket matrix array real general\n300 300\n" + Repeated("1", "\n", 90000);
        // A 400 x 400 lower triangle fills 160000 cells, 5 MB of texts.
        const QByteArray symmetric =
            "%%MatrixMarket matrix array real symmetric\n400 400\n" + Repeated("1", "\n", 80200);
        // The unlisted zeros of 1000 x 1000 take 32 MB.
        const QByteArray coordinate =
            "%%MatrixMarket matrix coordinate real general\n1000 1000 1\n1 1 1\n";
        QTest::newRow("array general beyond 1 MB") << general << mb << false;
        // 80200 values are 400 * 401 / 2, exactly the lower triangle with its diagonal, so the
        // file is complete and only memory can stop it.
        QTest::newRow("array symmetric beyond 1 MB") << symmetric << mb << false;
        // The file has a single entry, so the need comes from the zeros it leaves out and not from
        // its length.
        QTest::newRow("coordinate zeros beyond 16 MB") << coordinate << 16 * mb << false;
        QTest::newRow("array general, its allocation fails") << general << 0ull << true;
        QTest::newRow("coordinate, its allocation fails") << coordinate << 0ull << true;
    }
    void sizeBeyondTheMemoryIsRefused() {
        QFETCH(QByteArray, contents);
        QFETCH(qulonglong, available);
        QFETCH(bool, claimFails);
        const SeamReset reset;
        if (available > 0)
            memory::testing::SetAvailableBytes(available);
        // Refuses claims made for cells and lets other uses through, so the refusal comes from the
        // matrix itself.
        if (claimFails)
            memory::testing::FailAllocations(
                [](std::size_t, memory::Use use) { return use == memory::Use::Cells; });
        // Too little memory left and a failed claim must end in the same message.
        QCOMPARE(Read(contents, "m.mtx").refusal, QString(msg::kTooLarge));
        // The hook goes first and then 1 GiB is made available. Reading the same bytes again
        // without a refusal proves that memory was the cause, not the contents.
        memory::testing::FailAllocations({});
        memory::testing::SetAvailableBytes(std::uint64_t{1} << 30);
        QCOMPARE(Read(contents, "m.mtx").refusal, QString());
    }

    void writes_data() {
        QTest::addColumn<Grid>("grid");
        QTest::addColumn<FileKind>("kind");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        // Two texts have blanks around them, which must not reach the file. The texts run row by
        // row: 1.5 -2 3E+16, then 4 5 .25.
        const Grid grid = Grid{2, 3, {" 1.5", "-2", "3E+16", "4", "5 ", ".25"}};
        QTest::newRow("csv") << grid << FileKind::Csv << "."
                             << "1.5,-2,3E+16\n4,5,.25\n";
        QTest::newRow("tsv") << grid << FileKind::Tsv << "."
                             << "1.5\t-2\t3E+16\n4\t5\t.25\n";
        // Taking the row-wise texts down the columns gives 1.5 4, then -2 5, then 3E+16 .25, after
        // a size line of rows and columns.
        QTest::newRow("mtx column by column")
            << grid << FileKind::MatrixMarket << "."
            << "%%MatrixMarket matrix array real general\n2 3\n1.5\n4\n-2\n5\n3E+16\n.25\n";
        // Commas part the cells in this form, so decimals are written with points whatever the
        // locale.
        QTest::newRow("comma locale: csv with point decimals")
            << G("1,5 -2,5E-07 | 3 0,25") << FileKind::Csv << ","
            << "1.5,-2.5E-07\n3,0.25\n";
        QTest::newRow("semicolon csv: decimal commas from either locale")
            << G("1.5 -2 | 3 .25") << FileKind::CsvSemicolon << "."
            << "1,5;-2\n3;,25\n";
        // A single column has no semicolon to show what parts the cells, so a bare 0,5 could be
        // read back as two cells. -2 has no comma and needs no quotes.
        QTest::newRow("semicolon csv: one column quotes its decimal commas")
            << G("0,5 | -2 | 1,5E-07") << FileKind::CsvSemicolon << ","
            << "\"0,5\"\n-2\n\"1,5E-07\"\n";
        QTest::newRow("an empty cell is refused")
            << G("1 2 | 3 _") << FileKind::Csv << "."
            << "refused: Row 2, Column 2 Is Empty: The Grid Is Not Saved";
        // Two blanks count as an empty cell, because texts are trimmed before they are judged.
        QTest::newRow("a blank cell is empty")
            << Grid{1, 2, {"1", "  "}} << FileKind::MatrixMarket << "."
            << "refused: Row 1, Column 2 Is Empty: The Grid Is Not Saved";
        QTest::newRow("a cell that is no number is refused")
            << G("1 x") << FileKind::Tsv << "."
            << "refused: Row 1, Column 2 Is Not A Number: The Grid Is Not Saved";
    }
    // One comparison covers both outcomes, since a refusal comes back from Written as a text too.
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
        // Takes a text with points and gives it the decimal sign of the locale under test, so one
        // list of numbers serves both. The argument is a copy, which is changed in place.
        const auto n = [&](std::string text) {
            if (separator == ",")
                std::replace(text.begin(), text.end(), '.', ',');
            return text;
        };
        const Grid grid{2, 3, {n("0.5"), n(" -1.25E-07 "), "3", n("1E+16"), n("-.75"), "0"}};
        // The same grid with the blanks gone from its second text: trimming is the one change a
        // trip through a file may make.
        const Grid trimmed{2, 3, {n("0.5"), n("-1.25E-07"), "3", n("1E+16"), n("-.75"), "0"}};
        // Gives an optional, which is dereferenced below, so the check for a value has to come
        // first.
        const auto kind = KindOfName(name.toStdString());
        QVERIFY(kind);
        const QString text = Written(grid, *kind, separator);
        QVERIFY(!text.startsWith("refused"));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile file(folder.filePath(name));
        // Opened without the text flag, so the bytes of the line ends are stored as written on any
        // platform.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        // Closing flushes what is still buffered, so that the reading below sees the whole file.
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Reading back = Read(file.readAll(), name, separator);
        QCOMPARE(back.refusal, QString());
        QCOMPARE(back.block, trimmed);
    }

    // The numbers the calculator writes, saved in every form and read back, keep their texts and
    // their doubles bit for bit: one column and two, in either locale.
    void savedNumbersReadBackBitForBit_data() {
        // A row is made for each list of numbers in each form, with one and two columns, in both
        // locales. Each list has an even length, so it fills two columns with nothing left over.
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("cols");
        QTest::addColumn<FileKind>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("separator");
        using limits = std::numeric_limits<double>;
        // The lists aim at texts that are hard to bring back. Rounded to 15 digits, the largest
        // double would be 1.79769313486232E+308, which is out of range, so its text has to be
        // chosen to stay finite. The numbers with three decimals look like grouped thousands once
        // a comma locale reads their points.
        const struct {
            const char* shows;
            QList<double> values;
        } numbers[] = {
            {"15-digit decimals",
             {1.0 / 3, 2.0 / 3, -1.0 / 7, 0.1 + 0.2, 123456.789012345, -9.87654321098765E-05}},
            {"negatives", {-1.5, -2, -0.25, -1E+16}},
            {"exponents", {1E+16, -2.5E+20, 1.5E-07, 1E-05}},
            {"4.44089209850063E-17", {4.44089209850063E-17, -4.44089209850063E-17, 1, 2}},
            {"-0 as 0", {-0.0, 0.0, -0.0, 1}},
            {"largest and smallest normal",
             {limits::max(), -limits::max(), limits::min(), -limits::min()}},
            {"subnormals",
             {limits::denorm_min(), -limits::denorm_min(), 1.23456789012346E-310,
              limits::min() / 2}},
            {"whole numbers", {1, 2, 3, 4, -5, 999999999999999}},
            {"three decimals", {1.234, 5.678, -12.345, 1234.567}},
        };
        // Two forms share the name m.csv, so for them the reader has to find out from the contents
        // whether commas or semicolons part the cells.
        const struct {
            const char* form;
            FileKind kind;
            const char* name;
        } forms[] = {{"csv", FileKind::Csv, "m.csv"},
                     {"tsv", FileKind::Tsv, "m.tsv"},
                     {"txt", FileKind::Tsv, "m.txt"},
                     {"mtx", FileKind::MatrixMarket, "m.mtx"},
                     {"semicolon csv", FileKind::CsvSemicolon, "m.csv"}};
        // The tag holds all four choices, which keeps the names of the rows distinct and lets a
        // single one be run by name.
        for (const auto& number : numbers)
            for (const int cols : {1, 2})
                for (const auto& form : forms)
                    for (const char* separator : {".", ","})
                        QTest::addRow("%s in %d column%s, %s, \"%s\" locale", number.shows, cols,
                                      cols == 1 ? "" : "s", form.form, separator)
                            << number.values << cols << form.kind << form.name << separator;
    }
    void savedNumbersReadBackBitForBit() {
        QFETCH(QList<double>, values);
        QFETCH(int, cols);
        QFETCH(FileKind, kind);
        QFETCH(QString, name);
        QFETCH(QString, separator);
        const NumberFormat format{separator.toStdString()};
        // The division has to come out even, or the texts added below would not match the rows
        // declared.
        Grid grid{static_cast<std::int32_t>(values.size() / cols), cols, {}};
        for (const double value : values)
            grid.texts.push_back(CellTextFromNumber(value, format));
        // The expected grid is built from CellTextFromNumber, so the file is tested with texts as
        // the calculator makes them, not with texts typed by hand.
        const QString text = Written(grid, kind, separator);
        QVERIFY2(!text.startsWith("refused"), qPrintable(text));
        const Reading back = Read(text.toUtf8(), name, separator);
        QCOMPARE(back.refusal, QString());
        QCOMPARE(back.block, grid);
        // Compares bits because == calls 0.0 and -0.0 equal and would miss a lost sign. The other
        // side is the number in the grid's text, not the double it came from, since 15 digits do
        // not always give back the original, as with 1.0 / 3.
        for (std::size_t k = 0; k < grid.texts.size(); ++k)
            QCOMPARE(std::bit_cast<std::uint64_t>(NumberFromCellText(back.block.texts[k], format)),
                     std::bit_cast<std::uint64_t>(NumberFromCellText(grid.texts[k], format)));
    }

    // The kind goes through the table as an int, so a mismatch is shown as two numbers.
    void namesToSaveUnder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<int>("kind");
        QTest::newRow("csv") << "/a/m.csv"
                             << "/a/m.csv" << int(FileKind::Csv);
        // Case does not matter when the extension is matched, and the name keeps its capitals.
        QTest::newRow("tsv in capitals") << "M.TSV"
                                         << "M.TSV" << int(FileKind::Tsv);
        QTest::newRow("txt is tab-separated") << "m.txt"
                                              << "m.txt" << int(FileKind::Tsv);
        QTest::newRow("mtx") << "m.mtx"
                             << "m.mtx" << int(FileKind::MatrixMarket);
        // The dot in the folder's name must not pass for the start of an extension.
        QTest::newRow("no extension takes .csv") << "/a.b/m"
                                                 << "/a.b/m.csv" << int(FileKind::Csv);
        // An extension that is not known stays in the name and .csv is added after it; replacing
        // it would change the name the user chose.
        QTest::newRow("another extension takes .csv") << "m.dat"
                                                      << "m.dat.csv" << int(FileKind::Csv);
    }
    void namesToSaveUnder() {
        QFETCH(QString, name);
        QFETCH(QString, saved);
        QFETCH(int, kind);
        const std::string savedName = SaveName(name.toStdString());
        QCOMPARE(QString::fromStdString(savedName), saved);
        // Asks for the kind of the name as saved, not as typed. The optional is dereferenced
        // unchecked, so SaveName has to return a name with an extension that KindOfName knows.
        QCOMPARE(int(*KindOfName(savedName)), kind);
    }
};

// Runs the slots without an application object. The include below supplies the meta-object code
// for the class above, without which the program would not link.
QTEST_APPLESS_MAIN(MatrixFileTest)
#include "tst_matrixfile.moc"
