/*
 * Checks exact determinants, inverses and adjoints, and the rounding of fractions to doubles,
 * against answers worked out by hand and against reference routines. Grid texts pass through a
 * MemoryGrid and ReadDecimals to a decimal matrix, Run picks the operation, and SameResult
 * compares the outcome first and the values after it. Random matrices come from fixed seeds, so a
 * failing case can be made again from its data row. SetTerm builds the large integers of the
 * rounding tests from short formulas. The last tests hold the cost model to its order and stop a
 * calculation at each of its progress calls in turn.
 */
#include "evaluate/exact/Cost.h"
#include "evaluate/exact/Exact.h"
#include "evaluate/exact/NearestDouble.h"
#include "evaluate/grid/MemoryGrid.h"
#include "support/Bits.h"
#include "support/ExactReference.h"
#include "support/GridText.h"
#include "support/RandomMatrix.h"

#include <QtTest>

#include <flint/fmpq.h>
#include <flint/fmpz.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using exact::Operation;
using exact::Outcome;

// The tests compare outcomes by these names, as QStrings, so that a failure prints a word such as
// Singular and not a number.
const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Done:
        return "Done";
    case Outcome::Singular:
        return "Singular";
    case Outcome::OutOfRange:
        return "OutOfRange";
    case Outcome::Stopped:
        return "Stopped";
    }
    // Reached only by a value that is none of the four enumerators. With no default case a
    // compiler can point out an enumerator that was added and not named here.
    return "?";
}

// Empty when ReadDecimals refuses the grid, so a caller must test the result before it
// dereferences it. The format only tells how to read: the cells must already be written with its
// separator.
std::optional<exact::DecimalMatrix> Read(const Grid& cells, const NumberFormat& format = {}) {
    MemoryGrid grid(cells.rows, cells.cols);
    Load(grid, cells);
    return exact::ReadDecimals(grid, format);
}

// Lets a test take the operation as data. A test that does not listen for progress leaves out
// keepGoing and passes a default-made one.
exact::Result Run(Operation operation, const exact::DecimalMatrix& a,
                  const kernel::KeepGoing& keepGoing = {}) {
    switch (operation) {
    case Operation::Determinant:
        return exact::Determinant(a, keepGoing);
    case Operation::Inverse:
        return exact::Inverse(a, keepGoing);
    case Operation::Adjoint:
        return exact::Adjoint(a, keepGoing);
    }
    // Only a value outside the enumeration comes this far; it yields a default-made result.
    return {};
}

// The counterpart of Run for the expected side. It takes the entries themselves and not their
// texts, so a number misread from the grid shows up as a difference too.
exact::Result Reference(Operation operation, const RationalMatrix& a) {
    switch (operation) {
    case Operation::Determinant:
        return ReferenceDeterminant(a);
    case Operation::Inverse:
        return ReferenceInverse(a);
    case Operation::Adjoint:
        return ReferenceAdjoint(a);
    }
    return {};
}

// The same outcome and, when Done, the same bits.
bool SameResult(const exact::Result& got, const exact::Result& expected, const char* file,
                int line) {
    // qCompare records a failure under the caller's file and line but does not leave the test; it
    // only returns false, which is passed up to CHECK_SAME_RESULT.
    if (!QTest::qCompare(QString(OutcomeName(got.outcome)), QString(OutcomeName(expected.outcome)),
                         "outcome", "expected outcome", file, line))
        return false;
    // Other outcomes carry nothing more to compare: Singular against Singular is already a match.
    if (got.outcome != Outcome::Done)
        return true;
    if (SameBits(got.values, expected.values))
        return true;
    return QTest::qCompare(QString::fromStdString(Describe(GridOf(got.values))),
                           QString::fromStdString(Describe(GridOf(expected.values))), "values",
                           "expected values", file, line);
}

// A return inside SameResult would leave only SameResult, so the return that ends the test slot
// has to be expanded in the slot itself. The do-while makes the whole one statement, which can
// stand under a loop without braces, as in matchesReference. It works only in functions that
// return void.
#define CHECK_SAME_RESULT(got, expected)                                                           \
    do {                                                                                           \
        if (!SameResult(got, expected, __FILE__, __LINE__))                                        \
            return;                                                                                \
    } while (false)

// Row `to` becomes the sum of rows `first` and `second`: the rank drops by one, exactly.
void SumOfRows(std::vector<DecimalEntry>& entries, std::int32_t n, std::int32_t first,
               std::int32_t second, std::int32_t to) {
    // Only the mantissas are added and the exponents stay as they are, so the sum is exact where
    // the three entries of a column share one exponent: 1.5 and 2.0, held as 15 and 20 with
    // exponent -1, give 35, which is 3.5.
    for (std::int32_t j = 0; j < n; ++j)
        entries[static_cast<std::size_t>(to) * n + j].mantissa =
            entries[static_cast<std::size_t>(first) * n + j].mantissa +
            entries[static_cast<std::size_t>(second) * n + j].mantissa;
}

// Makes its engine anew from the seed, so equal arguments give equal entries, whatever was drawn
// before and in whatever order the data rows are built.
std::vector<DecimalEntry> Random(std::int32_t n, int digits, int fractionDigits,
                                 std::uint64_t seed) {
    RandomEngine engine(seed);
    return RandomDecimals(n, digits, fractionDigits, engine);
}

// Each row its own scale, from 10^-30 to 10^12, written positionally or with an exponent.
std::vector<DecimalEntry> MixedScales(std::int32_t n, std::uint64_t seed) {
    // The entries are drawn as whole numbers of up to 6 digits; their exponents are then replaced,
    // so that the mantissas keep their digits and only the scale changes.
    RandomEngine engine(seed);
    std::vector<DecimalEntry> entries = RandomDecimals(n, 6, 0, engine);
    std::uniform_int_distribution<std::int32_t> scale(-30, 12);
    std::uniform_int_distribution<std::int32_t> wobble(0, 3);
    for (std::int32_t i = 0; i < n; ++i) {
        // Drawn once for the row, while the wobble is drawn for each entry. With a row scale of
        // -30 the exponents of that row run from -30 to -27, whereas another row may lie near
        // 10^12: the rows are far apart, the entries of one row are not.
        const std::int32_t rowScale = scale(engine);
        for (std::int32_t j = 0; j < n; ++j)
            entries[static_cast<std::size_t>(i) * n + j].exponent = rowScale + wobble(engine);
    }
    return entries;
}

// The fixture's texts as a Grid with the separator of the format.
Grid Literal(const char* rows) {
    // G parts rows at '|', so "7 5 5; 6 4 4" must become "7 5 5| 6 4 4". The blanks beside the
    // separator do no harm, since cells are read by white space.
    std::string text(rows);
    for (char& c : text)
        if (c == ';')
            c = '|';
    return G(text);
}

// An integer from a text such as "2^53*3^90+3^90+1", so that the cases stay readable as the
// numbers they are.
void SetTerm(fmpz_t x, const std::string& term) {
    // The last "+" or "-" that is no sign adds or subtracts, then "*" multiplies, a leading "-"
    // negates and "b^k" is a power.
    for (std::size_t k = term.size(); k-- > 1;) {
        // The scan runs from the right, so the split falls at the last operator and a chain groups
        // from the left: "2^53*3^40-3^40-1" becomes (2^53*3^40-3^40) - 1. A split at the first
        // minus would subtract the difference 3^40-1 and so add 1 where it should be taken away.
        // The loop ends at index 1, which leaves a leading sign alone, and a sign straight after
        // '^' belongs to the exponent.
        if ((term[k] == '+' || term[k] == '-') && term[k - 1] != '^') {
            // x holds the left part while the right one is worked out, so the right one needs an
            // integer of its own. Each level of the recursion clears what it has initialised
            // before it returns.
            fmpz_t right;
            fmpz_init(right);
            SetTerm(x, term.substr(0, k));
            SetTerm(right, term.substr(k + 1));
            if (term[k] == '+')
                fmpz_add(x, x, right);
            else
                fmpz_sub(x, x, right);
            fmpz_clear(right);
            return;
        }
    }
    // No sum is left at this point. The order of factors does not matter to a product, so the
    // first '*' will do: "2*3^40*2^1074" is 2 times the value of "3^40*2^1074".
    const std::size_t star = term.find('*');
    if (star != std::string::npos) {
        fmpz_t right;
        fmpz_init(right);
        SetTerm(x, term.substr(0, star));
        SetTerm(right, term.substr(star + 1));
        fmpz_mul(x, x, right);
        fmpz_clear(right);
        return;
    }
    // The sign is taken off before the power is looked for, so it applies to the finished power:
    // "-2^1024" is -(2^1024), a negative number although the exponent is even.
    if (term[0] == '-') {
        SetTerm(x, term.substr(1));
        fmpz_neg(x, x);
        return;
    }
    const std::size_t caret = term.find('^');
    if (caret != std::string::npos) {
        // Base and exponent are both read as unsigned numbers, so a negative power must not come
        // here. roundsLikeMpfr cuts an ending such as "*2^-971" off before it calls SetTerm.
        fmpz_set_ui(x, std::stoul(term.substr(0, caret)));
        fmpz_pow_ui(x, x, std::stoul(term.substr(caret + 1)));
        return;
    }
    fmpz_set_str(x, term.c_str(), 10);
}

// What a Listener has heard: the number of calls, and the share done that each call reported, in
// order. The callback refers to this object, so it must outlive the calculation.
struct Counted {
    int calls = 0;
    std::vector<double> reported;
};

// Answers true until its stopAt-th call, which answers false; 0 never stops.
kernel::KeepGoing Listener(Counted& counted, int stopAt) {
    // The call is counted before the comparison, so stopAt 1 answers false at the very first call.
    // The count is at least 1 by then and does not match a stopAt of 0.
    return [&counted, stopAt](double done) {
        ++counted.calls;
        counted.reported.push_back(done);
        return counted.calls != stopAt;
    };
}

} // namespace

// These types travel through test data columns, which needs them known to QMetaType. The macro
// specialises a Qt template and therefore stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Grid)
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(std::vector<DecimalEntry>)

class ExactTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row added there. A slot without such a partner runs once.
    void knownResults_data();
    void knownResults();
    void matchesReference_data();
    void matchesReference();
    void largeDeterminantMatchesReference_data();
    void largeDeterminantMatchesReference();
    void readsDecimals_data();
    void readsDecimals();
    void refusesToRead_data();
    void refusesToRead();
    void roundsLikeMpfr_data();
    void roundsLikeMpfr();
    void roundsRandomRationalsLikeMpfr();
    void roundsScaledLikeMpfr_data();
    void roundsScaledLikeMpfr();
    void predictionIsDeterministicAndMonotone();
    void budgetChoosesThePath_data();
    void budgetChoosesThePath();
    void stopsWhenAsked_data();
    void stopsWhenAsked();
};

void ExactTest::knownResults_data() {
    QTest::addColumn<Grid>("a");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<Outcome>("outcome");
    // The whole result's texts, or with row >= 0 the text of that one entry.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<Grid>("expected");

    const Grid five = Literal("3 2 0 1 0; 2 1 1 0 2; 1 0 2 3 1; 3 3 1 3 3; 1 3 0 2 2");
    QTest::newRow("5x5 whose unpivoted elimination gave 128: det -32")
        << five << Operation::Determinant << Outcome::Done << -1 << -1 << G("-32");
    // Row and col count from 0, so 4 and 4 are the entry the name calls (5,5). Its cofactor, the
    // determinant of the leading 4 x 4 block, is 16, and 16 / -32 is -0.5.
    QTest::newRow("5x5: inverse (5,5) -0.5")
        << five << Operation::Inverse << Outcome::Done << 4 << 4 << G("-0.5");
    // The first pivot is zero, so elimination in the given order would divide by zero: rows have
    // to be exchanged or another method used.
    const Grid zeroCorner = Literal("0 5 3 6 0; 7 5 1 7 4; 9 1 3 0 3; 1 9 9 1 6; 1 7 7 2 6");
    QTest::newRow("zero at (1,1): det 3228")
        << zeroCorner << Operation::Determinant << Outcome::Done << -1 << -1 << G("3228");
    // The second and third columns are equal, so the matrix is singular. For the determinant that
    // is an ordinary result, Done with 0; only the inverse below reports Singular.
    QTest::newRow("7 5 5 | 6 4 4 | 3 3 3: det 0")
        << Literal("7 5 5; 6 4 4; 3 3 3") << Operation::Determinant << Outcome::Done << -1 << -1
        << G("0");
    // The empty grid is just a filler: knownResults returns before it looks at the expected texts
    // when the outcome is not Done.
    QTest::newRow("7 5 5 | 6 4 4 | 3 3 3: inverse singular")
        << Literal("7 5 5; 6 4 4; 3 3 3") << Operation::Inverse << Outcome::Singular << -1 << -1
        << Grid{};
    QTest::newRow("6x6: inverse (3,3) 0.666666666666667")
        << Literal("3 2 1 1 1 0; 2 0 1 1 0 1; 2 0 0 0 3 0; 1 2 1 0 2 0; 2 1 0 2 0 0; "
                   "1 2 0 3 1 0")
        << Operation::Inverse << Outcome::Done << 2 << 2 << G("0.666666666666667");
    QTest::newRow("6x6: det 432")
        << Literal("3 1 0 3 3 3; 1 1 0 3 0 0; 3 1 2 3 1 3; 3 0 3 0 3 0; 0 1 1 2 3 2; "
                   "0 0 1 3 3 0")
        << Operation::Determinant << Outcome::Done << -1 << -1 << G("432");
    // Singular although no two rows or columns are alike: the first column plus three times the
    // second equals three times the third plus the fourth, in the first row 16 + 6 = 9 + 13.
    const Grid magic = Literal("16 2 3 13; 5 11 10 8; 9 7 6 12; 4 14 15 1");
    QTest::newRow("magic square: det 0")
        << magic << Operation::Determinant << Outcome::Done << -1 << -1 << G("0");
    QTest::newRow("magic square: inverse singular")
        << magic << Operation::Inverse << Outcome::Singular << -1 << -1 << Grid{};
    const Grid counting = Literal("1 2 3; 4 5 6; 7 8 9");
    QTest::newRow("1..9: det 0") << counting << Operation::Determinant << Outcome::Done << -1 << -1
                                 << G("0");
    // The adjoint exists where the inverse does not, so it cannot be had here by way of the
    // inverse. Its first entry is 5*9 - 6*8 = -3.
    QTest::newRow("1..9: adjoint of rank 2 exact")
        << counting << Operation::Adjoint << Outcome::Done << -1 << -1
        << G("-3 6 -3 | 6 -12 6 | -3 6 -3");
    const Grid tenths = Literal("0.1 0.1; 3.3 3.3");
    QTest::newRow("0.1 0.1 | 3.3 3.3: det 0, where doubles leave a remainder")
        << tenths << Operation::Determinant << Outcome::Done << -1 << -1 << G("0");
    QTest::newRow("0.1 0.1 | 3.3 3.3: inverse singular")
        << tenths << Operation::Inverse << Outcome::Singular << -1 << -1 << Grid{};
    // The adjoint of a 2 x 2 matrix swaps the diagonal and negates the other two entries, so the
    // entries must come back as typed, without any rounding remainder.
    QTest::newRow("0.1 0.1 | 3.3 3.3: adjoint")
        << tenths << Operation::Adjoint << Outcome::Done << -1 << -1 << G("3.3 -0.1 | -3.3 0.1");
    // All rows are multiples of the first, so each 2 x 2 minor vanishes, for example 1*4 - 2*2 =
    // 0. A zero adjoint is a valid result, with outcome Done.
    QTest::newRow("rank n - 2: adjoint zero")
        << Literal("1 2 3; 2 4 6; 3 6 9") << Operation::Adjoint << Outcome::Done << -1 << -1
        << G("0 0 0 | 0 0 0 | 0 0 0");
    QTest::newRow("1x1: det the value")
        << G("-2.5") << Operation::Determinant << Outcome::Done << -1 << -1 << G("-2.5");
    QTest::newRow("1x1: inverse 1 / value")
        << G("8") << Operation::Inverse << Outcome::Done << -1 << -1 << G("0.125");
    QTest::newRow("1x1 zero: inverse singular")
        << G("0") << Operation::Inverse << Outcome::Singular << -1 << -1 << Grid{};
    // The one cofactor of a 1 x 1 matrix is the determinant of an empty matrix, which is 1, so the
    // adjoint does not depend on the value, not even when that is zero.
    QTest::newRow("1x1 zero: adjoint 1")
        << G("0") << Operation::Adjoint << Outcome::Done << -1 << -1 << G("1");
    QTest::newRow("1x1: adjoint 1")
        << G("-7.25") << Operation::Adjoint << Outcome::Done << -1 << -1 << G("1");
    // The exact determinant is not zero but lies below the least subnormal double. That must be
    // told apart from a true zero, so the outcome is OutOfRange and not Done with 0.
    QTest::newRow("1E-200 on the diagonal: det 1E-400 rounds to 0")
        << G("1E-200 0 | 0 1E-200") << Operation::Determinant << Outcome::OutOfRange << -1 << -1
        << Grid{};
    // The range is judged by the entries of the result asked for: the inverse succeeds although
    // the determinant of the same matrix has no double.
    QTest::newRow("1E-200 on the diagonal: inverse 1E+200")
        << G("1E-200 0 | 0 1E-200") << Operation::Inverse << Outcome::Done << -1 << -1
        << G("1E+200 0 | 0 1E+200");
    QTest::newRow("1E+200 on the diagonal: det beyond the doubles")
        << G("1E+200 0 | 0 1E+200") << Operation::Determinant << Outcome::OutOfRange << -1 << -1
        << Grid{};
    // The adjoint of a diagonal 2 x 2 matrix swaps its two entries, so both stay within the
    // doubles.
    QTest::newRow("1E+200 and 1E-200: adjoint within range")
        << G("1E+200 0 | 0 1E-200") << Operation::Adjoint << Outcome::Done << -1 << -1
        << G("1E-200 0 | 0 1E+200");
}

void ExactTest::knownResults() {
    QFETCH(Grid, a);
    QFETCH(Operation, operation);
    QFETCH(Outcome, outcome);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(Grid, expected);

    const auto matrix = Read(a);
    QVERIFY(matrix);
    const exact::Result result = Run(operation, *matrix);
    QCOMPARE(QString(OutcomeName(result.outcome)), QString(OutcomeName(outcome)));
    if (outcome != Outcome::Done)
        return;
    const Grid texts = GridOf(result.values);
    // A negative row asks for the whole result. Otherwise the one text is picked row by row: row
    // 2, col 2 of a 6 x 6 result is text 2*6 + 2 = 14.
    if (row < 0)
        QCOMPARE(texts, expected);
    else
        QCOMPARE(texts.texts[static_cast<std::size_t>(row) * texts.cols + col], expected.texts[0]);
}

void ExactTest::matchesReference_data() {
    QTest::addColumn<std::int32_t>("n");
    QTest::addColumn<std::vector<DecimalEntry>>("entries");
    QTest::addColumn<QString>("separator");

    // The size goes into the name because one kind of matrix is added in several sizes, and a
    // failure must tell which of them it was.
    auto add = [](const char* name, std::int32_t n, const std::vector<DecimalEntry>& entries,
                  const char* separator = ".") {
        QTest::addRow("%s, %d x %d", name, n, n) << n << entries << QString(separator);
    };
    for (std::int32_t n : {2, 3, 5, 8})
        add("integers -3..3", n, Random(n, 1, 0, 10 + n));
    for (std::int32_t n : {4, 7})
        add("3-digit decimals", n, Random(n, 3, 2, 20 + n));
    for (std::int32_t n : {3, 6, 10})
        add("15-digit decimals", n, Random(n, 15, 14, 30 + n));
    // The last row becomes the sum of the first two, so the determinant must be exactly 0 and the
    // inverse Singular, while the adjoint still has to match the reference entry by entry.
    for (std::int32_t n : {3, 5, 9}) {
        auto entries = Random(n, 2, 1, 40 + n);
        SumOfRows(entries, n, 0, 1, n - 1);
        add("rank n - 1", n, entries);
    }
    for (std::int32_t n : {4, 7}) {
        auto entries = Random(n, 15, 14, 50 + n);
        SumOfRows(entries, n, 0, 1, n - 1);
        add("rank n - 1 of 15-digit decimals", n, entries);
    }
    for (std::int32_t n : {4, 6}) {
        auto entries = Random(n, 2, 0, 60 + n);
        SumOfRows(entries, n, 0, 1, n - 1);
        SumOfRows(entries, n, 1, 2, n - 2);
        add("rank n - 2", n, entries);
    }
    // The first two entries of row 0 become equal, and so do those of row 1. With a, a over b, b
    // the leading minor is a*b - b*a = 0, so elimination in the given order finds no second pivot
    // and has to look further.
    for (std::int32_t n : {4, 6}) {
        auto entries = Random(n, 3, 1, 70 + n);
        // The leading 2 x 2 block is singular and the matrix is not.
        entries[1] = entries[0];
        entries[static_cast<std::size_t>(n) + 1] = entries[static_cast<std::size_t>(n)];
        add("singular leading block", n, entries);
    }
    for (std::int32_t n : {4, 6})
        add("mixed row scales", n, MixedScales(n, 80 + n));
    for (std::int32_t n : {3, 6})
        add("comma separator", n, Random(n, 15, 14, 90 + n), ",");
}

void ExactTest::matchesReference() {
    QFETCH(std::int32_t, n);
    QFETCH(std::vector<DecimalEntry>, entries);
    QFETCH(QString, separator);
    const NumberFormat format{separator.toStdString()};

    // One format both writes and reads the texts. If they differed, the comma cases would be
    // refused and the comparison with the reference never reached.
    const auto matrix = Read(DecimalGrid(n, entries, format), format);
    QVERIFY(matrix);
    const RationalMatrix rationals(n, entries);
    for (Operation operation : {Operation::Determinant, Operation::Inverse, Operation::Adjoint})
        CHECK_SAME_RESULT(Run(operation, *matrix), Reference(operation, rationals));
}

void ExactTest::largeDeterminantMatchesReference_data() {
    QTest::addColumn<std::int32_t>("n");
    QTest::addColumn<std::vector<DecimalEntry>>("entries");

    // From 60 on the determinant takes the accelerated route, below it the plain multimodular.
    QTest::newRow("59 x 59 integers") << 59 << Random(59, 1, 0, 101);
    QTest::newRow("60 x 60 integers") << 60 << Random(60, 1, 0, 102);
    QTest::newRow("64 x 64 15-digit decimals") << 64 << Random(64, 15, 14, 103);
    // Row 60, the last one, becomes the sum of rows 3 and 40, so the determinant is exactly 0 at a
    // size that lies above the change of route.
    auto singular = Random(61, 3, 1, 104);
    SumOfRows(singular, 61, 3, 40, 60);
    QTest::newRow("61 x 61 of rank 60") << 61 << singular;
}

void ExactTest::largeDeterminantMatchesReference() {
    QFETCH(std::int32_t, n);
    QFETCH(std::vector<DecimalEntry>, entries);
    const auto matrix = Read(DecimalGrid(n, entries));
    QVERIFY(matrix);
    CHECK_SAME_RESULT(exact::Determinant(*matrix, {}),
                      ReferenceDeterminant(RationalMatrix(n, entries)));
}

void ExactTest::readsDecimals_data() {
    QTest::addColumn<Grid>("a");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("det");

    // Built cell by cell because G splits at white space and could not keep the blanks and the
    // tab. The determinant is 1.5*0.5 - (-20)*0.3 = 0.75 + 6 = 6.75.
    QTest::newRow("signs, blanks and both exponent letters")
        << Grid{2, 2, {" +1.5 ", "\t-2e1", "3E-1", ".5"}} << "."
        << "6.75";
    QTest::newRow("a trailing separator and leading zeros") << G("5. 0 | 0 007.250") << "."
                                                            << "36.25";
    // 1.5*1 - 2*0.25 = 1. Were the comma not taken as the separator, the matrix would not read as
    // these numbers.
    QTest::newRow("a comma separator") << G("1,5 2 | 0,25 1") << ","
                                       << "1";
    QTest::newRow("zeros in many forms") << G("0.000 0E+99 | -0 1") << "."
                                         << "0";
    // 1E-400 has no double other than 0, so it has to be read as a decimal: only then does 1E-400
    // * 1E+300 give 1E-100 and not 0.
    QTest::newRow("an exponent far below the doubles cancels in the row's scale")
        << G("1E-400 0 | 0 1E+300") << "."
        << "1E-100";
    QTest::newRow("a separator of two characters") << G("1::5 0 | 0 2") << "::"
                                                   << "3";
}

void ExactTest::readsDecimals() {
    QFETCH(Grid, a);
    QFETCH(QString, separator);
    QFETCH(QString, det);
    const NumberFormat format{separator.toStdString()};
    const auto matrix = Read(a, format);
    QVERIFY(matrix);
    const exact::Result result = exact::Determinant(*matrix, {});
    QCOMPARE(QString(OutcomeName(result.outcome)), QString("Done"));
    // A determinant is a single value, at (0, 0). Its text is made without the format, so the
    // expected text uses the default separator even where the cells had another one.
    QCOMPARE(QString::fromStdString(CellTextFromNumber(result.values(0, 0))), det);
}

void ExactTest::refusesToRead_data() {
    QTest::addColumn<Grid>("a");
    QTest::addColumn<QString>("separator");

    QTest::newRow("not square") << G("1 2 3 | 4 5 6") << ".";
    QTest::newRow("an empty cell") << G("1 _ | 3 4") << ".";
    QTest::newRow("a text that is no number") << G("1 x | 3 4") << ".";
    QTest::newRow("a point where the separator is a comma") << G("1.5 2 | 3 4") << ",";
    // Too large is refused on reading, while a value too small for the doubles, such as the 1E-400
    // in readsDecimals, is read.
    QTest::newRow("a value beyond the doubles") << G("1E+400 0 | 0 1") << ".";
    QTest::newRow("an exponent without digits") << G("1E 0 | 0 1") << ".";
    // At a common scale of 10^-29999 the 1 beside it would become 10^29999, an integer of 30000
    // digits.
    QTest::newRow("a row whose digits span 30000 places") << G("1E-29999 1 | 0 1") << ".";
}

void ExactTest::refusesToRead() {
    QFETCH(Grid, a);
    QFETCH(QString, separator);
    QVERIFY(!Read(a, NumberFormat{separator.toStdString()}));
}

void ExactTest::roundsLikeMpfr_data() {
    QTest::addColumn<QString>("num");
    QTest::addColumn<QString>("den");
    // The double expected, or nothing for OutOfRange.
    QTest::addColumn<std::optional<double>>("expected");

    auto add = [](const char* name, const char* num, const char* den, std::optional<double> x) {
        QTest::newRow(name) << QString(num) << QString(den) << x;
    };
    add("zero is +0.0", "0", "7", 0.0);
    add("one third", "1", "3", 1.0 / 3.0);
    add("minus one third", "-1", "3", -1.0 / 3.0);
    // (2^53+1)/2 is 2^52 + 1/2. Doubles are 1 apart from 2^52 on, so this is a tie between 2^52
    // and 2^52 + 1, and the even 2^52 wins.
    add("halfway, to the even one below", "2^53+1", "2", 0x1p52);
    // 2^52 + 3/2 is a tie too, but here the even neighbour is the upper one, so cutting off the
    // fraction would be wrong.
    add("halfway, to the even one above", "2^53+3", "2", 0x1p52 + 2);
    add("halfway negative, to the even one", "-2^53-3", "2", -(0x1p52 + 2));
    // The value is 2^52 + 1/2 + 1/(2*3^90). The last part is far below anything 64 quotient bits
    // could show, so the rounding has to take the remainder of the division into account.
    add("just above halfway", "2^53*3^90+3^90+1", "2*3^90", 0x1p52 + 1);
    add("just below halfway", "2^53*3^90+3^90-1", "2*3^90", 0x1p52);
    add("a quarter above: down", "2^54+1", "4", 0x1p52);
    add("three quarters above: up", "2^54+3", "4", 0x1p52 + 1);
    add("the least subnormal", "1", "2^1074", 0x1p-1074);
    // A tie between 0 and 2^-1074 goes to 0, the even one. The value itself is not zero, so the
    // answer is nothing and not 0.0.
    add("half the least subnormal rounds to 0", "1", "2^1075", std::nullopt);
    add("just above half the least subnormal", "2^200+1", "2^1275", 0x1p-1074);
    add("just below half the least subnormal", "2^200-1", "2^1275", std::nullopt);
    // In units of 2^-1074 this is 1.5, and the next case is 2.5. Both are ties, and both go to the
    // even 2, which is 2^-1073.
    add("one and a half least subnormals: to two", "3", "2^1075", 0x1p-1073);
    add("two and a half least subnormals: to two", "5", "2^1075", 0x1p-1073);
    add("a subnormal third", "1", "3*2^1050", 0x1p-1050 / 3);
    // The value is 2^-1022 - 2^-1075, midway between the last subnormal and the first normal
    // double. The tie goes up, across the border between the two kinds.
    add("halfway between the largest subnormal and the least normal", "2^53-1", "2^1075",
        0x1p-1022);
    add("the largest subnormal", "2^52-1", "2^1074", 0x1p-1022 - 0x1p-1074);
    add("just below the least normal", "2^53*3^40-3^40-1", "2*3^40*2^1074", 0x1p-1022 - 0x1p-1074);
    // The denominator stands for 2^-971, so the value is (2^53-1) * 2^971, which is DBL_MAX.
    add("the largest double", "2^53-1", "1*2^-971", DBL_MAX);
    // The value is 2^1024 - 2^970, midway between DBL_MAX and 2^1024. The tie would go to 2^1024,
    // which no double holds, so there is no result. The next case lies a little lower and must
    // still give DBL_MAX.
    add("halfway to 2^1024 overflows", "2^54-1", "1*2^-970", std::nullopt);
    add("just below halfway to 2^1024", "2^54*3^30-3^30-1", "3^30*2^-970", DBL_MAX);
    add("2^1024 overflows", "-2^1024", "1", std::nullopt);
    // Numerator and denominator have thousands of bits each, far beyond what a double can hold,
    // yet the quotient is just 3/7.
    add("huge numerator and denominator", "3^5001", "7*3^5000", 3.0 / 7.0);
    add("huge and tiny", "-3^700", "2^3000", std::nullopt);
}

void ExactTest::roundsLikeMpfr() {
    QFETCH(QString, num);
    QFETCH(QString, den);
    QFETCH(std::optional<double>, expected);

    fmpz_t p;
    fmpz_t q;
    fmpz_init(p);
    fmpz_init(q);
    // A denominator "a*2^-k" stands for a / 2^-k: the power of two moves to the numerator.
    const std::string denText = den.toStdString();
    const std::size_t negativePower = denText.find("*2^-");
    SetTerm(p, num.toStdString());
    SetTerm(q, denText.substr(0, negativePower));
    // Skips the four characters of "*2^-": "3^30*2^-970" leaves 3^30 as the denominator and
    // multiplies the numerator by 2^970. Without such an ending the search gives npos, and substr
    // above has taken the whole text.
    if (negativePower != std::string::npos)
        fmpz_mul_2exp(p, p, std::stoul(denText.substr(negativePower + 4)));
    const std::optional<double> got = exact::NearestDouble(p, q);
    const std::optional<double> mpfr = MpfrNearest(p, q);
    // Cleared before the first check, since a failing check returns from the slot at once and
    // would leave the integers behind.
    fmpz_clear(p);
    fmpz_clear(q);
    // The reference is held to the written answers as well, because roundsRandomRationalsLikeMpfr
    // relies on it with no other answer at hand.
    QCOMPARE(got.has_value(), expected.has_value());
    QCOMPARE(mpfr.has_value(), expected.has_value());
    if (expected) {
        QVERIFY2(SameBits(*got, *expected), QByteArray::number(*got, 'a', 13));
        QVERIFY(SameBits(*mpfr, *expected));
    }
}

void ExactTest::roundsRandomRationalsLikeMpfr() {
    RandomEngine engine(2026);
    std::uniform_int_distribution<int> numBits(0, 1300);
    std::uniform_int_distribution<int> denBits(1, 1300);
    std::uniform_int_distribution<int> tail(0, 3);
    fmpz_t p;
    fmpz_t q;
    fmpz_t noise;
    fmpz_init(p);
    fmpz_init(q);
    fmpz_init(noise);
    flint_rand_t state;
    flint_randinit(state);
    for (int k = 0; k < 20000; ++k) {
        fmpz_randbits(p, state, static_cast<flint_bitcnt_t>(numBits(engine)));
        fmpz_randbits(q, state, static_cast<flint_bitcnt_t>(denBits(engine)));
        // fmpz_randbits gives numbers of either sign. The denominator is kept above zero, so the
        // sign of the fraction is that of the numerator.
        fmpz_abs(q, q);
        if (fmpz_is_zero(q))
            fmpz_one(q);
        // Numerators close to a halfway point: a 54-bit odd number, shifted, give or take a little.
        if (tail(engine) == 0) {
            // In about one round of four p becomes m*q + noise, with m odd and of 54 bits. A
            // double holds 53 bits, so m alone lies midway between two doubles, and noise/q, tiny
            // for a large q, moves the value just off that point.
            fmpz_randbits(p, state, 54);
            fmpz_setbit(p, 0);
            fmpz_mul(p, p, q);
            fmpz_randbits(noise, state, 3);
            fmpz_add(p, p, noise);
            // Divides the value by a power of two up to 2^1300, which carries some of these cases
            // down through the subnormal doubles and below them.
            fmpz_mul_2exp(q, q, static_cast<ulong>(numBits(engine)));
        }
        const auto got = exact::NearestDouble(p, q);
        const auto expected = MpfrNearest(p, q);
        // Two empty answers agree. One empty answer is a difference, found before anything is
        // dereferenced.
        const bool same =
            got.has_value() == expected.has_value() && (!got || SameBits(*got, *expected));
        if (!same) {
            // Given a null buffer, FLINT allocates the string itself, so flint_free has to release
            // it. The text holds its own copy, which is why both can go before QFAIL returns.
            char* ps = fmpz_get_str(nullptr, 10, p);
            char* qs = fmpz_get_str(nullptr, 10, q);
            const QByteArray text = QByteArray("p=") + ps + " q=" + qs;
            flint_free(ps);
            flint_free(qs);
            QFAIL(text.constData());
        }
    }
    flint_randclear(state);
    fmpz_clear(p);
    fmpz_clear(q);
    fmpz_clear(noise);
}

void ExactTest::roundsScaledLikeMpfr_data() {
    QTest::addColumn<QString>("num");
    QTest::addColumn<QString>("den");
    QTest::addColumn<int>("tens");

    // Below the least normal double, about 2.2E-308, so the result has fewer bits than usual and
    // must be rounded once, at its final precision.
    QTest::newRow("1E-310: subnormal") << "1"
                                       << "1" << -310;
    QTest::newRow("7E+300 / 3") << "7"
                                << "3" << 300;
    QTest::newRow("1E+309 overflows") << "1"
                                      << "1" << 309;
    QTest::newRow("1E-400 rounds to 0") << "1"
                                        << "1" << -400;
    // 3^2000 is about 10^954, so the value is near 10^-346 and below the subnormals: nothing is
    // expected although the numerator is huge.
    QTest::newRow("big numerator, far below") << "3^2000"
                                              << "1" << -1300;
    // About -10^306, which is in range although neither 3^2000 nor 10^1260 is. The size has to be
    // judged from all the parts together.
    QTest::newRow("big denominator, far above") << "-2"
                                                << "3^2000" << 1260;
    // Written out, this power of ten would have two thousand million digits, so the answer has to
    // come from the size of the exponent.
    QTest::newRow("far beyond, with no power made") << "1"
                                                    << "1" << 2000000000;
    QTest::newRow("far below, with no power made") << "1"
                                                   << "1" << -2000000000;
}

void ExactTest::roundsScaledLikeMpfr() {
    QFETCH(QString, num);
    QFETCH(QString, den);
    QFETCH(int, tens);
    fmpz_t p;
    fmpz_t q;
    fmpz_init(p);
    fmpz_init(q);
    SetTerm(p, num.toStdString());
    SetTerm(q, den.toStdString());
    // Taken first, because p or q is multiplied by the power of ten further down and would then no
    // longer be the unscaled fraction.
    const auto got = exact::NearestDouble(p, q, tens);
    std::optional<double> expected;
    // For the two enormous exponents no reference is worked out. The expected value stays empty,
    // which is the right answer there, since both lie far outside the doubles.
    if (std::abs(tens) < 100000) {
        fmpz_t power;
        fmpz_init_set_ui(power, 10);
        fmpz_pow_ui(power, power, static_cast<ulong>(std::abs(tens)));
        // A positive exponent goes into the numerator and a negative one into the denominator, so
        // that both stay integers: 1E-310 is compared as 1 / 10^310.
        fmpz_mul(tens > 0 ? p : q, tens > 0 ? p : q, power);
        fmpz_clear(power);
        expected = MpfrNearest(p, q);
    }
    fmpz_clear(p);
    fmpz_clear(q);
    QCOMPARE(got.has_value(), expected.has_value());
    if (expected)
        QVERIFY(SameBits(*got, *expected));
}

void ExactTest::predictionIsDeterministicAndMonotone() {
    const Grid cells = DecimalGrid(40, Random(40, 15, 14, 5));
    // The same cells are read twice into separate matrices. The prediction must depend on the
    // matrix alone, so that the same input takes the same path each time.
    const auto first = Read(cells);
    const auto second = Read(cells);
    QVERIFY(first && second);
    for (Operation operation : {Operation::Determinant, Operation::Inverse, Operation::Adjoint}) {
        QCOMPARE(exact::PredictedSeconds(operation, *first),
                 exact::PredictedSeconds(operation, *second));
        // The sizes include 59 and 60, where the determinant changes its route: the predicted time
        // must not fall at that step. Zero bits are covered as well.
        for (std::int64_t n : {1, 2, 4, 10, 50, 59, 60, 100, 300, 1000})
            for (std::int64_t bits : {0, 1, 4, 50, 64, 200, 5000}) {
                const double here = exact::ModelSeconds(operation, n, bits, n * bits);
                // Each line raises one argument by 1 and holds the others, the fourth included, at
                // their values, so a fall can be put down to that one argument.
                QVERIFY(exact::ModelSeconds(operation, n + 1, bits, n * bits) >= here);
                QVERIFY(exact::ModelSeconds(operation, n, bits + 1, n * bits) >= here);
                QVERIFY(exact::ModelSeconds(operation, n, bits, n * bits + 1) >= here);
            }
    }
}

void ExactTest::budgetChoosesThePath_data() {
    QTest::addColumn<std::int32_t>("n");
    QTest::addColumn<int>("digits");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<bool>("admitted");

    QTest::newRow("100x100 15-digit determinant admitted")
        << 100 << 15 << Operation::Determinant << true;
    QTest::newRow("50x50 15-digit inverse admitted") << 50 << 15 << Operation::Inverse << true;
    QTest::newRow("50x50 15-digit adjoint admitted") << 50 << 15 << Operation::Adjoint << true;
    // One-digit entries keep the numbers as small as they can be, so it is the size of the matrix
    // alone that has to lead to the refusal.
    QTest::newRow("1000x1000 determinant refused") << 1000 << 1 << Operation::Determinant << false;
    QTest::newRow("400x400 inverse refused") << 400 << 1 << Operation::Inverse << false;
    QTest::newRow("400x400 adjoint refused") << 400 << 1 << Operation::Adjoint << false;
}

void ExactTest::budgetChoosesThePath() {
    QFETCH(std::int32_t, n);
    QFETCH(int, digits);
    QFETCH(Operation, operation);
    QFETCH(bool, admitted);
    // One digit stands before the point: 15 digits mean 14 after it, and 1 digit means whole
    // numbers.
    const auto matrix = Read(DecimalGrid(n, Random(n, digits, digits - 1, 7)));
    // A matrix too large for any operation is not even read; the caller takes the double path.
    const bool within = matrix && exact::WithinBudget(operation, *matrix);
    // A matrix that was not read and one that was read but costs too much both count as not
    // admitted.
    QCOMPARE(within, admitted);
    // The foreseen memory must be more than one n x n array of 8-byte values, which is 80000 bytes
    // for n = 100.
    if (matrix)
        QVERIFY(exact::WorkingBytes(operation, *matrix) >
                static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(n) * 8);
}

void ExactTest::stopsWhenAsked_data() {
    QTest::addColumn<Grid>("a");
    QTest::addColumn<Operation>("operation");
    // Between the FLINT calls, and for the inverse and the adjoint once per row of the result.
    QTest::addColumn<int>("leastCalls");

    // With 6 rows, an inverse or an adjoint that asks once per row asks at least 6 times, hence
    // the 6 below. For the determinant 2 is the least, a report of 0 and a report of 1.
    const Grid regular = DecimalGrid(6, Random(6, 3, 1, 3));
    std::vector<DecimalEntry> rankOneLess = Random(6, 3, 1, 4);
    // Row 5 becomes the sum of rows 0 and 1. The determinant is then 0, so the adjoint cannot be
    // the inverse times the determinant and must be found in another way, which has to listen too.
    SumOfRows(rankOneLess, 6, 0, 1, 5);
    QTest::newRow("determinant") << regular << Operation::Determinant << 2;
    QTest::newRow("inverse") << regular << Operation::Inverse << 6;
    QTest::newRow("adjoint") << regular << Operation::Adjoint << 6;
    QTest::newRow("adjoint of rank n - 1")
        << DecimalGrid(6, rankOneLess) << Operation::Adjoint << 6;
}

void ExactTest::stopsWhenAsked() {
    QFETCH(Grid, a);
    QFETCH(Operation, operation);
    QFETCH(int, leastCalls);
    const auto matrix = Read(a);
    QVERIFY(matrix);

    // A first run that is never stopped tells how many calls there are; the loop below then stops
    // at each of them.
    Counted all;
    QCOMPARE(QString(OutcomeName(Run(operation, *matrix, Listener(all, 0)).outcome)),
             QString("Done"));
    QVERIFY2(all.calls >= leastCalls, QByteArray::number(all.calls));
    // Progress starts at 0, ends at exactly 1 and does not fall in between. Equal reports in a row
    // are allowed.
    QCOMPARE(all.reported.front(), 0.0);
    QCOMPARE(all.reported.back(), 1.0);
    QVERIFY(std::is_sorted(all.reported.begin(), all.reported.end()));
    // A false at any one of the calls stops it.
    for (int stopAt = 1; stopAt <= all.calls; ++stopAt) {
        // A fresh count for each run, as the numbering of the calls starts again. This relies on
        // repeated runs asking equally often.
        Counted counted;
        const exact::Result result = Run(operation, *matrix, Listener(counted, stopAt));
        QCOMPARE(QString(OutcomeName(result.outcome)), QString("Stopped"));
        // Once it has heard false the calculation must not ask again, or the count would pass
        // stopAt. This holds for the last call as well, where the work is already reported as
        // done.
        QCOMPARE(counted.calls, stopAt);
        // A stopped run hands out no half-finished values.
        QVERIFY(result.values.empty());
    }
}

// Makes a main without an application object, as nothing here needs an event loop. The moc output
// is included below because the class with Q_OBJECT is defined in a .cpp file.
QTEST_APPLESS_MAIN(ExactTest)
#include "tst_exact.moc"
