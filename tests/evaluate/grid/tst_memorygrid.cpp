/*
 * Checks the text store of MemoryGrid by making the same changes to a grid and to a plain std::map
 * and comparing the two with Mismatch, which reads the grid in several ways. Writes, blocks,
 * clears and resizes are tried one by one and in long random runs, with texts of many lengths, and
 * the bytes the store holds are watched as well. One rule runs through the tests: an empty text is
 * the same as no text, so the map has no entry for it and the grid must not count it. Numbers
 * written to a grid are read back, and GridBlock and FirstEmptyCell are tested on small and very
 * large grids.
 */
#include "evaluate/GridExchange.h"
#include "evaluate/Messages.h"
#include "evaluate/grid/GridBlock.h"
#include "evaluate/grid/MemoryGrid.h"
#include "evaluate/text/NumberText.h"
#include "support/Bits.h"
#include "support/EvaluatorChecks.h"
#include "support/GridText.h"
#include "support/MemoryWorkbench.h"

#include <QtTest>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Cell = std::pair<std::int32_t, std::int32_t>;

// Every text by its cell: the plain store the grid's compact one must agree with.
using TextMap = std::map<Cell, std::string>;

// A text of `size` bytes that tells where and when it was written and differs from its
// neighbours in every byte position the test looks at.
std::string MarkedText(std::size_t size, std::uint32_t mark) {
    // Each byte lies between '!' and 'z', so a text has no blank and no zero byte that could be
    // taken for an end or for padding. MarkedText(3, 1) is "(5B": offsets 7, 20 and 33 from '!'.
    // Marks 90 apart give the same text.
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('!' + (mark * 7 + i * 13) % 90);
    return text;
}

// The first way the grid differs from the map, through every way of reading its texts; empty
// when they agree.
std::string Mismatch(const MemoryGrid& g, const TextMap& expected) {
    const auto where = [](std::int32_t r, std::int32_t c) {
        return "(" + std::to_string(r) + ", " + std::to_string(c) + ")";
    };
    // A cell missing from the map is wanted as an empty text. The view points into the map, which
    // must not change while the comparison runs.
    const auto wanted = [&](std::int32_t r, std::int32_t c) {
        const auto it = expected.find({r, c});
        return it == expected.end() ? std::string_view() : std::string_view(it->second);
    };
    for (std::int32_t r = 0; r < g.Rows(); ++r) {
        // The column that has to come next. Empty cells are visited too, so a column left out,
        // repeated or out of order shows at once.
        std::int32_t next = 0;
        std::string problem;
        const bool whole = g.VisitRowTexts(r, 0, g.Cols(), [&](std::int32_t c, std::string_view t) {
            if (c != next)
                problem = "visit skipped to " + where(r, c);
            else if (t != wanted(r, c))
                problem = "visit gave a wrong text at " + where(r, c);
            else if (g.TextView(r, c) != t || g.TextMatrix(r, c) != t)
                problem = "a single read differs at " + where(r, c);
            ++next;
            return problem.empty();
        });
        // Looked at before the result of the visit, since a problem makes the callback return
        // false and thereby ends the visit early as well; the first cause is the one to report.
        if (!problem.empty())
            return problem;
        // In a grid without columns the callback is not called at all, and the visit must still
        // return true.
        if (!whole || next != g.Cols())
            return "visit of row " + std::to_string(r) + " ended early";
    }
    // The map is ordered by row and then by column, and the iterator runs on across the rows, so
    // TextRows must give its texts in that same order with nothing extra in between.
    auto it = expected.begin();
    for (const auto& [r, cells] : g.TextRows()) {
        for (const auto& [c, text] : cells) {
            if (it == expected.end() || it->first != Cell(r, c) || it->second != text)
                return "TextRows gave a wrong or an extra text at " + where(r, c);
            ++it;
        }
    }
    // Entries left in the map are texts that TextRows did not give.
    if (it != expected.end())
        return "TextRows left out " + where(it->first.first, it->first.second);
    // The map holds no empty texts, so its size is the number of cells with text.
    if (g.TextCellCount() != expected.size())
        return "TextCellCount is " + std::to_string(g.TextCellCount()) + ", not " +
               std::to_string(expected.size());
    return {};
}

// Forgets the texts outside rows x cols, as a grid's resize does.
void Crop(TextMap& texts, std::int32_t rows, std::int32_t cols) {
    // A growth needs no step of its own: the cells it adds are empty and so are absent from the
    // map.
    std::erase_if(texts, [&](const auto& entry) {
        return entry.first.first >= rows || entry.first.second >= cols;
    });
}

} // namespace

class MemoryGridTest : public QObject {
    Q_OBJECT
private slots:
    void resizeKeepsRemainingTexts();
    void keepsTextsWhole_data();
    void keepsTextsWhole();
    void agreesWithPlainMap_data();
    void agreesWithPlainMap();
    void visitsTheRowPartInTheGrid_data();
    void visitsTheRowPartInTheGrid();
    void writtenNumbersReadBack_data();
    void writtenNumbersReadBack();
    void textCellCountFollowsTexts();
    void hugeResizeStoresNoCells();
    void gridBlockTakesTheTextsAsHeld();
    void clearBlockEmptiesOnlyTheBlock();
    void writeBlockReplacesOnlyTheBlock();
    void firstEmptyCellVisitsTextOnly();
};
void MemoryGridTest::resizeKeepsRemainingTexts() {
    MemoryGrid g(3, 3);
    Load(g, G("1 2 3 | 4 5 6 | 7 8 9"));

    g.SetRows(2);
    g.SetCols(2);
    QCOMPARE(CellsOf(g), G("1 2 | 4 5"));

    g.SetRows(3);
    g.SetCols(4);
    // The cells given back by the growth are new cells: empty, not the texts they held before.
    QCOMPARE(CellsOf(g), G("1 2 _ _ | 4 5 _ _ | _ _ _ _"));
    // The 1, 2, 4 and 5 that outlived the cut; the 8 new cells do not count.
    QCOMPARE(g.TextCellCount(), std::size_t{4});

    // Cut and grown with no read in between: the 2 and the 5 must be gone, not merely out of
    // sight.
    g.SetCols(1);
    g.SetCols(3);
    QCOMPARE(CellsOf(g), G("1 _ _ | 4 _ _ | _ _ _"));
}

void MemoryGridTest::keepsTextsWhole_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("denseRow");

    // Lengths that differ by one byte stand next to each other, so a text cut or read one byte too
    // far at such a length is noticed. The last one is 1048576 bytes.
    for (const int size : {1, 22, 23, 24, 255, 256, 1 << 20})
        for (const bool dense : {true, false})
            QTest::addRow("%d bytes in a %s row", size, dense ? "full" : "mostly empty")
                << size << dense;
}

void MemoryGridTest::keepsTextsWhole() {
    QFETCH(int, size);
    QFETCH(bool, denseRow);
    const std::string text = MarkedText(static_cast<std::size_t>(size), 1);
    const std::string other = MarkedText(static_cast<std::size_t>(size), 2);
    MemoryGrid g(3, 200);
    TextMap expected;
    // Makes one change to both the grid and the map. An empty text erases the map's entry, in
    // keeping with the grid, where such a cell holds nothing.
    const auto set = [&](std::int32_t r, std::int32_t c, const std::string& t) {
        g.SetTextMatrix(r, c, t);
        if (t.empty())
            expected.erase({r, c});
        else
            expected[{r, c}] = t;
    };
    // A full row holds a text in every cell; a mostly empty one two texts far apart.
    const std::vector<std::int32_t> neighbours =
        denseRow ? std::vector<std::int32_t>{0, 1, 2, 3, 5, 6, 7, 8}
                 : std::vector<std::int32_t>{0, 180};
    // Long and short neighbours mix: even columns get 30 bytes and odd ones 3. The marks start at
    // 10, away from the 1 and 2 of the two texts under test, so a text that strays into another
    // cell is recognised.
    for (std::int32_t c : neighbours)
        set(1, c, MarkedText(c % 2 == 0 ? 30 : 3, static_cast<std::uint32_t>(c) + 10));
    set(1, 4, text);
    set(0, 4, other);
    // The lengths are compared first, so that a text cut short is reported by two numbers and not
    // by a long dump.
    QCOMPARE(g.TextMatrix(1, 4).size(), text.size());
    QVERIFY2(Mismatch(g, expected).empty(), Mismatch(g, expected).c_str());

    // Neighbours written over and emptied, and a block over the cells around it.
    set(1, 3, "");
    set(1, 5, MarkedText(40, 3));
    // The cells before the text are emptied one after another, which must leave the text in column
    // 4 as it is.
    for (std::int32_t c : {0, 1, 2})
        set(1, c, "");
    // The block covers rows 0 and 1, columns 5 to 7, with its texts row by row. The second and the
    // fourth are empty, so (0, 6) is empty afterwards, and (1, 5) loses the 40 bytes it has just
    // been given.
    g.WriteBlock(0, 5, 2, 3, {"a", "", MarkedText(25, 4), "", "b", MarkedText(60, 5)});
    expected.erase({0, 6});
    expected.erase({1, 5});
    expected[{0, 5}] = "a";
    expected[{0, 7}] = MarkedText(25, 4);
    expected[{1, 6}] = "b";
    expected[{1, 7}] = MarkedText(60, 5);
    QVERIFY2(Mismatch(g, expected).empty(), Mismatch(g, expected).c_str());

    // A cut just after it and a growth again keep it; the cells cut off come back empty.
    g.SetCols(5);
    // Five columns are 0 to 4, so the text under test sits in the last column that is left.
    Crop(expected, 3, 5);
    g.SetCols(200);
    QVERIFY2(Mismatch(g, expected).empty(), Mismatch(g, expected).c_str());
    // Four columns from 0 are columns 0 to 3: the clearing ends right beside the text, which must
    // stay.
    g.ClearBlock(0, 0, 3, 4);
    std::erase_if(expected, [](const auto& entry) { return entry.first.second < 4; });
    QVERIFY2(Mismatch(g, expected).empty(), Mismatch(g, expected).c_str());

    // Replaced by a short text and by another long one, it takes nothing with it.
    set(1, 4, "7");
    // The two long texts together take 2097152 bytes, and the bound is 1048576 + 65536. It can be
    // met only if the replaced text has given its bytes back.
    if (size == 1 << 20) {
        // Only the other cell's long text is left.
        QVERIFY(g.StoreBytes() < other.size() + 65536);
    }
    set(1, 4, other);
    QVERIFY2(Mismatch(g, expected).empty(), Mismatch(g, expected).c_str());
    // Emptied, with everything else, the store holds nothing more.
    g.ClearBlock(0, 0, 3, 200);
    expected.clear();
    QVERIFY2(Mismatch(g, expected).empty(), Mismatch(g, expected).c_str());
    // Exactly zero: room kept for later use would show here too.
    QCOMPARE(g.StoreBytes(), std::size_t{0});
}

void MemoryGridTest::agreesWithPlainMap_data() {
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed : {1u, 2u, 3u, 4u})
        QTest::addRow("seed %u", seed) << seed;
}

void MemoryGridTest::agreesWithPlainMap() {
    QFETCH(unsigned, seed);
    std::mt19937 random(seed);
    // Both ends are included, which is why an upper end of Rows() or Cols() below reaches one past
    // the last index.
    const auto pick = [&](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(random);
    };
    std::uint32_t mark = 0;
    const auto someText = [&]() -> std::string {
        // Two of the nine sizes are 0, so a good part of the writes empties a cell. The mark rises
        // with each call, so that a stale text seldom looks like the new one.
        static constexpr std::size_t kSizes[] = {0, 0, 1, 5, 22, 23, 24, 40, 300};
        return MarkedText(kSizes[pick(0, std::size(kSizes) - 1)], ++mark);
    };
    MemoryGrid g(6, 48);
    TextMap expected;
    for (int step = 0; step < 1500; ++step) {
        // Of 100 steps about 60 set one cell, 20 write a block, 10 clear one, 5 write numbers and
        // 5 change the size.
        const int kind = pick(0, 99);
        if (kind < 60) {
            // Rows up to one past the end and beyond, and columns from -1 to Cols(), are drawn on
            // purpose: a write outside the grid must change nothing.
            const std::int32_t r = pick(0, g.Rows() + 1);
            const std::int32_t c = pick(-1, g.Cols());
            const std::string text = someText();
            g.SetTextMatrix(r, c, text);
            if (r < g.Rows() && c >= 0 && c < g.Cols()) {
                if (text.empty())
                    expected.erase({r, c});
                else
                    expected[{r, c}] = text;
            }
        } else if (kind < 80) {
            // Blocks may begin above or left of the grid and run past its other edges; the part
            // inside must be written all the same.
            const std::int32_t top = pick(-2, g.Rows());
            const std::int32_t left = pick(-3, g.Cols());
            const std::int32_t rows = pick(1, 4);
            const std::int32_t cols = pick(1, 30);
            std::vector<std::string> texts;
            for (std::int32_t k = 0; k < rows * cols; ++k)
                texts.push_back(someText());
            g.WriteBlock(top, left, rows, cols, texts);
            for (std::int32_t i = 0; i < rows; ++i)
                for (std::int32_t j = 0; j < cols; ++j) {
                    const std::int32_t r = top + i;
                    const std::int32_t c = left + j;
                    // Texts that fall outside are skipped but still take their place in the list:
                    // with left = -3 the first three texts of each block row are passed over, and
                    // the fourth goes to column 0.
                    if (r < 0 || r >= g.Rows() || c < 0 || c >= g.Cols())
                        continue;
                    const std::string& text = texts[static_cast<std::size_t>(i * cols + j)];
                    if (text.empty())
                        expected.erase({r, c});
                    else
                        expected[{r, c}] = text;
                }
        } else if (kind < 90) {
            const std::int32_t top = pick(-2, g.Rows());
            const std::int32_t left = pick(-3, g.Cols());
            const std::int32_t rows = pick(1, 3);
            const std::int32_t cols = pick(1, 40);
            g.ClearBlock(top, left, rows, cols);
            // No test against the grid's edges is needed here, as the map holds only cells inside
            // the grid.
            std::erase_if(expected, [&](const auto& entry) {
                const auto [r, c] = entry.first;
                return r >= top && r < top + rows && c >= left && c < left + cols;
            });
        } else if (kind < 95) {
            // Numbers over the top rows, each row replaced whole.
            const std::int32_t rows = pick(1, 3);
            const std::int32_t cols = pick(1, 50);
            std::vector<double> values;
            // A whole number times a power of two is an exact double, and exponents from -80 to 80
            // give texts of very different lengths, with and without an exponent part.
            for (std::int32_t k = 0; k < rows * cols; ++k)
                values.push_back(std::ldexp(pick(-999999, 999999), pick(-80, 80)));
            g.WriteNumbers(values.data(), rows, cols, {});
            // The whole of each written row goes from the map, including the columns to the right
            // of the numbers, since WriteNumbers leaves nothing of the old row.
            std::erase_if(expected, [&](const auto& entry) { return entry.first.first < rows; });
            for (std::int32_t i = 0; i < std::min(rows, g.Rows()); ++i)
                for (std::int32_t j = 0; j < std::min(cols, g.Cols()); ++j)
                    expected[{i, j}] =
                        CellTextFromNumber(values[static_cast<std::size_t>(i * cols + j)]);
        } else {
            // Sizes down to 0 are drawn, so later steps also meet a grid with no rows or no
            // columns. The texts cut off must not come back when it grows again.
            if (pick(0, 1) == 0)
                g.SetRows(pick(0, 8));
            else
                g.SetCols(pick(0, 60));
            Crop(expected, g.Rows(), g.Cols());
        }
        // Compared after each step, so that the step named in a failure is the one that did the
        // damage.
        const std::string mismatch = Mismatch(g, expected);
        QVERIFY2(mismatch.empty(),
                 qPrintable(QString("step %1: %2").arg(step).arg(mismatch.c_str())));
    }
    // After a long mix of changes, emptying the grid must bring the store back to nothing; bytes
    // left behind by an earlier step would show here.
    g.ClearBlock(0, 0, g.Rows(), g.Cols());
    QCOMPARE(g.TextCellCount(), std::size_t{0});
    QCOMPARE(g.StoreBytes(), std::size_t{0});
}

void MemoryGridTest::visitsTheRowPartInTheGrid_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("visited");

    // Row 0 is full, row 1 holds two texts far apart, row 2 none.
    QTest::newRow("a full row") << 0 << 0 << 6 << QStringList{"a", "b", "c", "d", "e", "f"};
    QTest::newRow("inside a full row") << 0 << 2 << 3 << QStringList{"c", "d", "e"};
    // Columns -2 to 97 are asked for and cut to 0 to 5, the ones that exist.
    QTest::newRow("from before the grid to beyond it")
        << 0 << -2 << 100 << QStringList{"a", "b", "c", "d", "e", "f"};
    QTest::newRow("a mostly empty row") << 1 << 0 << 6 << QStringList{"", "x", "", "", "", "y"};
    // Cells without text are visited as well, with an empty text, so a caller can count on one
    // call for each column.
    QTest::newRow("between its texts") << 1 << 2 << 3 << QStringList{"", "", ""};
    QTest::newRow("a row with no text") << 2 << 1 << 2 << QStringList{"", ""};
    // A row that does not exist gives no call and no error: the visit still returns true.
    QTest::newRow("a row outside the grid") << 3 << 0 << 6 << QStringList{};
    QTest::newRow("no columns") << 0 << 3 << 0 << QStringList{};
    QTest::newRow("columns beyond the grid") << 0 << 6 << 4 << QStringList{};
}

void MemoryGridTest::visitsTheRowPartInTheGrid() {
    QFETCH(int, row);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(QStringList, visited);
    MemoryGrid g(3, 40);
    g.WriteBlock(0, 0, 1, 6, {"a", "b", "c", "d", "e", MarkedText(30, 0)});
    // Replaces the 30 bytes just written by the block with a single letter; nothing of the longer
    // text may show in the visits.
    g.SetTextMatrix(0, 5, "f");
    g.SetTextMatrix(1, 1, "x");
    g.SetTextMatrix(1, 5, "y");
    g.SetTextMatrix(1, 39, "z");
    // Cuts off the "z" in column 39, so the request for 100 columns must not find it.
    g.SetCols(6);

    QStringList seen;
    QList<int> cols;
    QVERIFY(g.VisitRowTexts(row, first, count, [&](std::int32_t c, std::string_view text) {
        cols.append(c);
        seen.append(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        return true;
    }));
    QCOMPARE(seen, visited);
    // The columns reported are the grid's own and not counted from the start of the request: with
    // first = -2 the first one is 0.
    for (int k = 0; k < cols.size(); ++k)
        QCOMPARE(cols[k], std::max(first, 0) + k);

    // Told to stop at the second cell, it hears of no third.
    if (visited.size() >= 2) {
        // The callback agrees to the first cell and refuses the second. The visit must then return
        // false, the sign that it was ended early.
        int heard = 0;
        QVERIFY(!g.VisitRowTexts(row, first, count,
                                 [&](std::int32_t, std::string_view) { return ++heard < 2; }));
        QCOMPARE(heard, 2);
    }
}

void MemoryGridTest::writtenNumbersReadBack_data() {
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("mostBytesPerCell");

    // With a separator of one byte the longest number text has 22 bytes: the sign, 15 digits, the
    // point and "E+308".
    QTest::newRow("point") << "." << 32;
    QTest::newRow("comma") << "," << 32;
    // U+066B, two bytes: the longest text, -1.79769313486232E+308, just fits its cell.
    QTest::newRow("two-byte separator") << QString(QChar(0x066B)) << 32;
    // U+2396, three bytes: texts with a fraction go to the side table.
    QTest::newRow("three-byte separator") << QString(QChar(0x2396)) << 96;
}

void MemoryGridTest::writtenNumbersReadBack() {
    QFETCH(QString, separator);
    QFETCH(int, mostBytesPerCell);
    const NumberFormat format{separator.toStdString()};
    // The two counts differ, so that rows and columns taken for each other would show.
    constexpr std::int32_t kRows = 300;
    constexpr std::int32_t kCols = 301;
    std::mt19937_64 random(7);
    std::vector<double> values;
    const std::vector<double> extremes = {
        0.0,  -0.0, DBL_MAX, -DBL_MAX, DBL_MIN,           -DBL_MIN, 4.9e-324, -4.9406564584e-324,
        1e15, 1e-5, 0.1,     -1.0 / 3, 123456789012345.0, 1e16,     0.5};
    values.insert(values.end(), extremes.begin(), extremes.end());
    while (values.size() < static_cast<std::size_t>(kRows) * kCols) {
        // Every double from its bits, and many of the short decimals that are typed.
        double x = 0.0;
        // An even count takes a double made from 64 random bits, an odd one a short decimal. A
        // draw that is not finite leaves the count as it is, so the next round draws bits again.
        if (values.size() % 2 == 0) {
            const std::uint64_t bits = random();
            std::memcpy(&x, &bits, sizeof x);
        } else {
            // Thousandths from -1000 to 1000. The remainder is made signed before the subtraction,
            // which would otherwise wrap around for results below zero.
            x = static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) / 1000;
        }
        // Random bits can also spell an infinity or a NaN, which are no numbers for a cell.
        if (std::isfinite(x))
            values.push_back(x);
    }
    const DoubleMatrix m(kRows, kCols, values);
    MemoryGrid g(2, 2);
    // The grid starts smaller than the matrix and with a text in it, so the write has to set the
    // size and replace what was there.
    g.SetTextMatrix(1, 1, "old");
    WriteGridMatrix(g, m, format);

    std::size_t longest = 0;
    std::vector<double> expected;
    for (std::int32_t r = 0; r < kRows; ++r)
        for (std::int32_t c = 0; c < kCols; ++c) {
            const double x = m(r, c);
            const std::string text = CellTextFromNumber(x, format);
            if (g.TextView(r, c) != text)
                QFAIL(qPrintable(QString("(%1, %2) holds %3, not %4")
                                     .arg(r)
                                     .arg(c)
                                     .arg(QString::fromStdString(g.TextMatrix(r, c)),
                                          QString::fromStdString(text))));
            longest = std::max(longest, text.size());
            // The text keeps 15 digits, so the number to expect is the one the text stands for and
            // not x itself: -1/3 comes back as -0.333333333333333.
            expected.push_back(*ParseNumericText(text, format));
        }
    // The room foreseen must be reached exactly, not just suffice. -DBL_MAX among the extremes
    // makes sure that a text of full length occurs.
    QCOMPARE(longest, NumberTextRoom(format));

    RecordingMessages messages;
    // The checking form is used together with messages that are recorded, so a cell it objected to
    // would show as a message and not just as a missing matrix.
    const auto read = ReadGridMatrix(g, ReadForm::Checking, messages, format);
    QVERIFY(read.has_value());
    QVERIFY(messages.shown.empty());
    QVERIFY(SameBits(*read, DoubleMatrix(kRows, kCols, expected)));

    const std::vector<std::string> texts = g.Texts();
    // Writing the numbers that were read must give the same texts again: after the first rounding
    // to a text nothing more is lost.
    WriteGridMatrix(g, *read, format);
    QVERIFY(g.Texts() == texts);

    const std::size_t cells = static_cast<std::size_t>(kRows) * kCols;
    // Checked after the second write, so room left over from the first one would count as well.
    // BytesForCells must be an upper bound for what is really held.
    QVERIFY2(g.StoreBytes() <= MemoryGrid::BytesForCells(cells, format),
             qPrintable(QString("%1 bytes held, %2 foreseen")
                            .arg(g.StoreBytes())
                            .arg(MemoryGrid::BytesForCells(cells, format))));
    // An absolute limit besides the foreseen one, which alone would also pass if both had grown:
    // 32 bytes a cell make 2889600 bytes for these 90300 cells.
    QVERIFY2(g.StoreBytes() <= cells * static_cast<std::size_t>(mostBytesPerCell),
             qPrintable(QString("%1 bytes a cell").arg(double(g.StoreBytes()) / double(cells))));
}

void MemoryGridTest::textCellCountFollowsTexts() {
    MemoryGrid g(4, 4);
    QCOMPARE(g.TextCellCount(), std::size_t{0});
    // Three writes go to two cells, and the second write to (1, 3) replaces its text, so the count
    // below is 2.
    g.SetTextMatrix(1, 3, "7");
    g.SetTextMatrix(1, 0, "8");
    g.SetTextMatrix(1, 3, "9");
    QCOMPARE(g.TextCellCount(), std::size_t{2});
    QCOMPARE(g.TextMatrix(1, 3), std::string("9"));
    // Emptying a cell that is already empty must not lower the count.
    g.SetTextMatrix(2, 2, "");
    QCOMPARE(g.TextCellCount(), std::size_t{2});
    g.SetTextMatrix(1, 0, "");
    QCOMPARE(g.TextCellCount(), std::size_t{1});
    // Cells outside the grid do not exist.
    g.SetTextMatrix(4, 0, "1");
    g.SetTextMatrix(0, -1, "1");
    QCOMPARE(g.TextCellCount(), std::size_t{1});
    // The last text left is in row 1, which this cuts off, so the row must vanish from TextRows
    // too.
    g.SetRows(1);
    QCOMPARE(g.TextCellCount(), std::size_t{0});
    QVERIFY(g.TextRows().empty());
}

void MemoryGridTest::hugeResizeStoresNoCells() {
    MemoryGrid g(2, 2);
    Load(g, G("1 2 | 3 4"));
    // Storing something for each cell would be out of the question at this size: the time and
    // memory used may depend on the texts only.
    g.SetRows(kMaxGridCount);
    g.SetCols(kMaxGridCount);
    QCOMPARE(g.Rows(), kMaxGridCount);
    QCOMPARE(g.Cols(), kMaxGridCount);
    QCOMPARE(g.TextCellCount(), std::size_t{4});
    // TextRows lists just the rows that hold text, here the first two.
    QCOMPARE(g.TextRows().size(), std::size_t{2});
    QCOMPARE(g.TextMatrix(kMaxGridCount - 1, kMaxGridCount - 1), std::string());
    g.SetTextMatrix(kMaxGridCount - 1, kMaxGridCount - 1, "5");
    QCOMPARE(g.TextCellCount(), std::size_t{5});
    QCOMPARE(g.TextRows().size(), std::size_t{3});
    // The position just past the last row, at 240 for each row, must come out right although none
    // of these rows was given a height.
    QCOMPARE(g.RowPos(kMaxGridCount), kMaxGridCount * 240);
}

void MemoryGridTest::gridBlockTakesTheTextsAsHeld() {
    MemoryGrid grid(3, 3);
    Load(grid, G("1 2 3 | 4 _ 6 | 7 8 9"));
    const CellBlock block = GridBlock(grid, 1, 1, 2, 2);
    QCOMPARE((Grid{block.rows, block.cols, block.texts}), G("_ 6 | 8 9"));

    // A text too long for its cell comes whole; cells beyond the grid's edges come empty.
    const std::string longText(5000, 'x');
    grid.SetTextMatrix(2, 0, longText);
    // The block starts at column -1 and ends with row 3 of a 3 x 3 grid, so its first column and
    // its last row lie outside. The text of (1, 0) therefore lands at (0, 1) of the block.
    const CellBlock edges = GridBlock(grid, 1, -1, 3, 3);
    QCOMPARE((Grid{edges.rows, edges.cols, edges.texts}),
             (Grid{3, 3, {"", "4", "", "", longText, "8", "", "", ""}}));
}

void MemoryGridTest::clearBlockEmptiesOnlyTheBlock() {
    MemoryGrid grid(4, 4);
    Load(grid, G("1 2 3 4 | 5 6 7 8 | 9 10 11 12 | 13 14 15 16"));
    grid.ClearBlock(1, 1, 2, 2);
    QCOMPARE(CellsOf(grid), G("1 2 3 4 | 5 _ _ 8 | 9 _ _ 12 | 13 14 15 16"));
    QCOMPARE(grid.TextCellCount(), std::size_t{12});
    // A single column over all rows; rows 1 and 2 keep just their first text, as the middle cells
    // are empty already.
    grid.ClearBlock(0, 3, 4, 1);
    QCOMPARE(CellsOf(grid), G("1 2 3 _ | 5 _ _ _ | 9 _ _ _ | 13 14 15 _"));

    // The whole of the largest grid: only its few texts are visited.
    MemoryGrid huge(32767, 32767);
    huge.SetTextMatrix(0, 0, "1");
    huge.SetTextMatrix(32766, 32766, "2");
    huge.ClearBlock(0, 0, 32767, 32767);
    QCOMPARE(huge.TextCellCount(), std::size_t{0});
    QVERIFY(huge.TextRows().empty());
}

void MemoryGridTest::writeBlockReplacesOnlyTheBlock() {
    MemoryGrid grid(3, 4);
    Load(grid, G("1 2 3 4 | 5 _ 7 8 | 9 10 11 12"));
    // An empty text in the block empties its cell; the part past the grid's edge is left out.
    const Grid block = G("a b c | _ e f");
    grid.WriteBlock(1, 1, block.rows, block.cols, block.texts);
    // The block fits exactly. It fills the empty (1, 1) and empties (2, 1), so the count stays at
    // 11.
    QCOMPARE(CellsOf(grid), G("1 2 3 4 | 5 a b c | 9 _ e f"));
    QCOMPARE(grid.TextCellCount(), std::size_t{11});
    grid.WriteBlock(2, 2, block.rows, block.cols, block.texts);
    // Only the first two texts of the block's first row fall inside the grid. The second row and
    // the third column are dropped, and the grid does not grow to take them.
    QCOMPARE(CellsOf(grid), G("1 2 3 4 | 5 a b c | 9 _ a b"));
    QCOMPARE(grid.TextCellCount(), std::size_t{11});
}

void MemoryGridTest::firstEmptyCellVisitsTextOnly() {
    MemoryGrid grid(3, 3);
    QCOMPARE(FirstEmptyCell(grid), (std::optional<std::pair<std::int32_t, std::int32_t>>{{0, 0}}));
    grid.Fill(3, 3, {"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    QCOMPARE(FirstEmptyCell(grid), std::nullopt);
    // A cell with nothing but a blank counts as empty here, although it does hold a text.
    grid.SetTextMatrix(2, 1, " ");
    QCOMPARE(FirstEmptyCell(grid), (std::optional<std::pair<std::int32_t, std::int32_t>>{{2, 1}}));
    // The cells are searched row by row, so (1, 2) now comes before the (2, 1) found above, and
    // (0, 0) before both.
    grid.SetTextMatrix(1, 2, "");
    QCOMPARE(FirstEmptyCell(grid), (std::optional<std::pair<std::int32_t, std::int32_t>>{{1, 2}}));
    grid.SetTextMatrix(0, 0, "");
    QCOMPARE(FirstEmptyCell(grid), (std::optional<std::pair<std::int32_t, std::int32_t>>{{0, 0}}));
    // Nearly all of the cells are empty here, and the answer must be the one right after the only
    // text, found without going through the rest.
    MemoryGrid largest(32767, 32767);
    largest.SetTextMatrix(0, 0, "1");
    QCOMPARE(FirstEmptyCell(largest),
             (std::optional<std::pair<std::int32_t, std::int32_t>>{{0, 1}}));
}

QTEST_APPLESS_MAIN(MemoryGridTest)
#include "tst_memorygrid.moc"
