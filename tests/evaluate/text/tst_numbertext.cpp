/*
 * Checks the two directions between doubles and cell text: which texts count as numbers and what
 * value they have, and how a double is written with 15 significant digits. The table-driven slots
 * pair a _data slot with a test of the same name, while two further slots draw thousands of seeded
 * numbers and take printf and strtod as their reference. Those two library functions follow the
 * process locale, so initTestCase sets the C locale before the tests run. A NumberFormat with a
 * point or a comma goes into the conversions. RoundHalfEven has a small table of its own and
 * shares nothing with the rest.
 */
#include "evaluate/text/NumberText.h"
#include "support/Bits.h"

#include <QtTest>

#include <bit>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace {

// Shared by the tests that loop over both formats; the data tables carry their separator in a
// column instead.
const NumberFormat kPoint{"."};
const NumberFormat kComma{","};

// Seventeen digits tell two neighbouring doubles apart and %a shows the exact mantissa, so a
// failure by one unit in the last place is visible in the message.
QString Describe(double x) {
    return QString::asprintf("%.17g (%a)", x, x);
}

// The longest result takes 22 characters (sign, 15 digits, point, E-324), so 64 bytes leave no
// room for truncation.
std::string PrintfG15(double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15G", x);
    return buffer;
}

// The nearest double to a text in the C locale, as the C library reads it.
double Strtod(const std::string& text) {
    // The end of the parse is not asked for, so trailing characters would go unnoticed: pass only
    // complete number texts. Overflow gives infinity and deep underflow zero, which SeededDoubles
    // filters out.
    return std::strtod(text.c_str(), nullptr);
}

// Doubles of every exponent, sign and mantissa, plus decimals of few digits near powers of ten,
// where the switch between the fixed and the exponent form and the rounding carry live.
std::vector<double> SeededDoubles(std::size_t count) {
    // A fixed seed lets a failure be repeated with the same build.
    std::mt19937_64 engine(20240611);
    // Wider than the range of double on purpose of reaching both ends: 999999e-330 reads as zero
    // and 1e310 as infinity, while the draws just inside give subnormals and numbers near DBL_MAX.
    std::uniform_int_distribution<int> exponent(-330, 310);
    std::uniform_int_distribution<int> mantissa(1, 999999);
    std::vector<double> values;
    // A pass adds none, one or two values, so the result can hold one more than asked for.
    while (values.size() < count) {
        const double bits = std::bit_cast<double>(engine());
        // Random bits with the top exponent are infinities or NaNs, which have no cell text to
        // read back. Zero is left out because printf writes -0.0 as "-0" where CellTextFromNumber
        // writes "0".
        if (std::isfinite(bits) && bits != 0.0)
            values.push_back(bits);
        const std::string text =
            std::to_string(mantissa(engine)) + "e" + std::to_string(exponent(engine));
        const double decimal = Strtod(text);
        if (std::isfinite(decimal) && decimal != 0.0)
            values.push_back(engine() & 1 ? -decimal : decimal);
    }
    return values;
}

// The written text reads back, and writing what it reads gives the same text again.
bool ReadsBack(double x, const NumberFormat& format) {
    const std::string text = CellTextFromNumber(x, format);
    // Asked first because NumberFromCellText gives 0 for a text it cannot read, which would hide
    // the real cause of a failure.
    if (!IsNumericText(text, format)) {
        qWarning("not read back: %s", text.c_str());
        return false;
    }
    // Compares texts, not bits, since 15 digits do not hold a whole double: 1.0 / 3.0 is written
    // 0.333333333333333, which reads as a different double that is written the same way. The check
    // for finite matters near DBL_MAX, whose text lies above DBL_MAX itself.
    const double back = NumberFromCellText(text, format);
    return std::isfinite(back) && CellTextFromNumber(back, format) == text;
}

} // namespace

// Qt Test finds the tests by the private slots. A slot with a _data partner runs once for each row
// of that table, and QFETCH must use the column names and types declared there.
class NumberTextTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before the first test. Under a locale with a decimal comma, PrintfG15
    // would write "2,5" and Strtod would stop at a point, so the reference values would be wrong.
    void initTestCase() { std::setlocale(LC_ALL, "C"); }

    void accepts_data();
    void accepts();
    void rejects_data();
    void rejects();
    void writes_data();
    void writes();
    void writesWhatPrintfWrites();
    void fifteenDigitsRoundTrip();
    void everyTextReadsBack_data();
    void everyTextReadsBack();
    void roundHalfEven_data();
    void roundHalfEven();
};

void NumberTextTest::accepts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<double>("value");

    QTest::newRow("whole number") << "12"
                                  << "." << 12.0;
    QTest::newRow("separator without fraction") << "12."
                                                << "." << 12.0;
    QTest::newRow("fraction") << "12.5"
                              << "." << 12.5;
    QTest::newRow("fraction without whole part") << ".5"
                                                 << "." << 0.5;
    QTest::newRow("plus sign") << "+3"
                               << "." << 3.0;
    QTest::newRow("minus sign") << "-3.25"
                                << "." << -3.25;
    QTest::newRow("leading zeros") << "007"
                                   << "." << 7.0;
    // Blanks and tabs are skipped at both ends only; the tables of rejects() hold the cases where
    // one stands inside the number.
    QTest::newRow("blanks around") << " \t7.5 \t "
                                   << "." << 7.5;
    QTest::newRow("lower-case exponent") << "1e5"
                                         << "." << 1e5;
    QTest::newRow("signed exponent") << "1.5E-3"
                                     << "." << 1.5e-3;
    QTest::newRow("exponent and blanks") << "  -2.5E+02  "
                                         << "." << -250.0;
    QTest::newRow("exponent after bare separator") << "5.e1"
                                                   << "." << 50.0;
    // The exponent must be judged by its value, not by its number of digits, or this would be
    // taken for an overflow.
    QTest::newRow("exponent with leading zeros") << "1e0000000000000000000005"
                                                 << "." << 1e5;
    // These are the leading digits of the double nearest to 0.1, many more than the 17 that
    // identify it.
    QTest::newRow("nearest double of a long text") << "0.1000000000000000055511151231257827"
                                                   << "." << 0.1;
    // The text is 2^53 + 1, where doubles are 2 apart: it lies midway between ...992 and ...994,
    // and the tie goes to the even mantissa, ...992.
    QTest::newRow("halfway between doubles goes to even") << "9007199254740993"
                                                          << "." << 9007199254740992.0;
    // The deciding 1 stands far behind the 17th digit. A reader that cuts off late digits would
    // see the tie of the row above and give ...992.
    QTest::newRow("a hair above halfway goes up") << "9007199254740993.00000000000000000000001"
                                                  << "." << 9007199254740994.0;
    QTest::newRow("15-digit third") << "0.333333333333333"
                                    << "." << 0.333333333333333;
    QTest::newRow("largest double") << "1.7976931348623157E+308"
                                    << "." << DBL_MAX;
    // DBL_MAX rounded to 15 digits goes up, to a number that ordinary rounding would read as
    // infinity. The reader takes it as DBL_MAX, so that a written cell can be read again.
    // rejects_data() pins where this allowance ends.
    QTest::newRow("written text of the largest double") << "1.79769313486232E+308"
                                                        << "." << DBL_MAX;
    QTest::newRow("between the largest double and its written text") << "1.797693134862316e308"
                                                                     << "." << DBL_MAX;
    QTest::newRow("negative written text of the largest double") << "-1.79769313486232E+308"
                                                                 << "." << -DBL_MAX;
    QTest::newRow("smallest subnormal") << "4.94065645841247E-324"
                                        << "." << 4.9406564584124654e-324;
    // Too small is not an error: the value becomes zero, whereas too large is refused.
    QTest::newRow("underflow reads as zero") << "1e-400"
                                             << "." << 0.0;
    // The exponent does not fit in 64 bits, so it has to saturate rather than wrap round to some
    // ordinary value.
    QTest::newRow("far underflow reads as zero") << "1e-99999999999999999999"
                                                 << "." << 0.0;
    // A zero mantissa settles the value before the exponent can count as an overflow.
    QTest::newRow("zero with a huge exponent") << "0e99999999999"
                                               << "." << 0.0;
    QTest::newRow("comma locale") << "2,5"
                                  << "," << 2.5;
    QTest::newRow("comma locale, exponent") << "-1,5E-05"
                                            << "," << -1.5e-5;
    QTest::newRow("comma locale, whole number") << "58"
                                                << "," << 58.0;
}

// The three readers must agree on the same text. The bits are compared, so a zero of the wrong
// sign fails where == would let it pass.
void NumberTextTest::accepts() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(double, value);
    const std::string utf8 = text.toStdString();
    const NumberFormat format{separator.toStdString()};

    QVERIFY(IsNumericText(utf8, format));
    const auto parsed = ParseNumericText(utf8, format);
    // QVERIFY leaves the slot on failure, which keeps the next line from dereferencing an empty
    // optional.
    QVERIFY(parsed.has_value());
    QVERIFY2(SameBits(*parsed, value), qPrintable(Describe(*parsed)));
    QVERIFY(SameBits(NumberFromCellText(utf8, format), value));
}

void NumberTextTest::rejects_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");

    QTest::newRow("empty") << ""
                           << ".";
    QTest::newRow("blank alone") << " "
                                 << ".";
    QTest::newRow("blanks and tab alone") << " \t "
                                          << ".";
    QTest::newRow("sign alone") << "-"
                                << ".";
    QTest::newRow("separator alone") << "."
                                     << ".";
    QTest::newRow("sign and separator") << "+."
                                        << ".";
    QTest::newRow("sign followed by a blank") << "- 1"
                                              << ".";
    QTest::newRow("two signs") << "+-1"
                               << ".";
    QTest::newRow("thousands separator") << "1,000"
                                         << ".";
    QTest::newRow("blank inside") << "1 000"
                                  << ".";
    QTest::newRow("two separators") << "1.2.3"
                                    << ".";
    QTest::newRow("exponent without digits") << "1e"
                                             << ".";
    QTest::newRow("exponent sign without digits") << "1e+"
                                                  << ".";
    QTest::newRow("exponent alone") << "e5"
                                    << ".";
    QTest::newRow("fractional exponent") << "1e5.5"
                                         << ".";
    QTest::newRow("blank before exponent") << "1 e5"
                                           << ".";
    QTest::newRow("trailing letter") << "12a"
                                     << ".";
    // strtod reads this word, nan and the hexadecimal forms below as numbers; cell text must not.
    QTest::newRow("inf") << "inf"
                         << ".";
    QTest::newRow("INF") << "INF"
                         << ".";
    QTest::newRow("nan") << "nan"
                         << ".";
    QTest::newRow("hex") << "0x10"
                         << ".";
    QTest::newRow("hex float") << "0x1p3"
                               << ".";
    QTest::newRow("overflow") << "1e309"
                              << ".";
    QTest::newRow("negative overflow") << "-1e309"
                                       << ".";
    // One unit more in the 15th digit than the text written for DBL_MAX.
    QTest::newRow("just above the largest written text") << "1.79769313486233E+308"
                                                         << ".";
    // The excess stands in the 20th digit. The limit is therefore exact: 1.79769313486232E+308 is
    // read as DBL_MAX, and a text above it is refused even if it would round to the same 17
    // digits.
    QTest::newRow("a hair above the largest written text") << "1.7976931348623200001E+308"
                                                           << ".";
    QTest::newRow("far overflow") << "1e99999999999999999999"
                                  << ".";
    QTest::newRow("point in the comma locale") << "2.5"
                                               << ",";
    QTest::newRow("comma locale, blank alone") << " "
                                               << ",";
}

// NumberFromCellText has no way to report a refusal and gives plain 0.0, so a caller that must
// tell "abc" from "0" has to ask one of the other two functions.
void NumberTextTest::rejects() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    const std::string utf8 = text.toStdString();
    const NumberFormat format{separator.toStdString()};

    QVERIFY(!IsNumericText(utf8, format));
    QVERIFY(!ParseNumericText(utf8, format).has_value());
    QVERIFY(SameBits(NumberFromCellText(utf8, format), 0.0));
}

void NumberTextTest::writes_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0.0 << "."
                          << "0";
    // The sign of a zero is dropped, unlike in printf's "-0".
    QTest::newRow("zero of negative sign") << -0.0 << "."
                                           << "0";
    QTest::newRow("zero of negative sign, comma locale") << -0.0 << ","
                                                         << "0";
    QTest::newRow("whole number") << 58.0 << "."
                                  << "58";
    QTest::newRow("negative whole number") << -3.0 << "."
                                           << "-3";
    QTest::newRow("fraction") << 44.5 << "."
                              << "44.5";
    QTest::newRow("tenth") << 0.1 << "."
                           << "0.1";
    QTest::newRow("third") << 1.0 / 3.0 << "."
                           << "0.333333333333333";
    // Sixteen nines round at the 15th digit, the carry runs through to 1.00000000000000, and the
    // trailing zeros and the point go.
    QTest::newRow("rounding carries") << 0.9999999999999999 << "."
                                      << "1";
    // Decimal exponent 14, the last one written in fixed form; the next whole number, 1E+15,
    // switches.
    QTest::newRow("fifteen nines") << 999999999999999.0 << "."
                                   << "999999999999999";
    QTest::newRow("1E+15 takes the exponent form") << 1e15 << "."
                                                   << "1E+15";
    // The 16th digit, 6, rounds the 5 before it up to 6.
    QTest::newRow("sixteen digits round") << 1234567890123456.0 << "."
                                          << "1.23456789012346E+15";
    // Exponent -4 is the smallest one kept in fixed form, as the next row shows from the other
    // side.
    QTest::newRow("1E-04 stays fixed") << 1e-4 << "."
                                       << "0.0001";
    QTest::newRow("1E-05 takes the exponent form") << 1e-5 << "."
                                                   << "1E-05";
    QTest::newRow("negative small") << -1.5e-7 << "."
                                    << "-1.5E-07";
    QTest::newRow("machine epsilon") << 4.440892098500626e-16 << "."
                                     << "4.44089209850063E-16";
    QTest::newRow("three-digit exponent") << 1e100 << "."
                                          << "1E+100";
    QTest::newRow("largest double") << DBL_MAX << "."
                                    << "1.79769313486232E+308";
    // 2.2250738585072014E-308 rounds to 2.22507385850720, and the final zero is dropped, so 14
    // digits remain.
    QTest::newRow("smallest normal") << DBL_MIN << "."
                                     << "2.2250738585072E-308";
    QTest::newRow("smallest subnormal") << 4.9406564584124654e-324 << "."
                                        << "4.94065645841247E-324";
    QTest::newRow("comma locale") << 2.5 << ","
                                  << "2,5";
    QTest::newRow("comma locale, exponent") << -1.5e-7 << ","
                                            << "-1,5E-07";
    QTest::newRow("comma locale, whole number") << 58.0 << ","
                                                << "58";
}

void NumberTextTest::writes() {
    QFETCH(double, value);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    const NumberFormat format{separator.toStdString()};

    QCOMPARE(QString::fromStdString(CellTextFromNumber(value, format)), text);
    // Holds the table itself against printf. Zeros are skipped for their sign, and the comma rows
    // because PrintfG15 writes a point.
    if (value != 0.0 && format.decimalSeparator == ".")
        QCOMPARE(QString::fromStdString(PrintfG15(value)), text);
}

void NumberTextTest::writesWhatPrintfWrites() {
    for (double x : SeededDoubles(4000)) {
        const std::string expected = PrintfG15(x);
        const std::string point = CellTextFromNumber(x, kPoint);
        QVERIFY2(point == expected,
                 qPrintable(Describe(x) + " -> " + QString::fromStdString(point)));
        // %G writes at most one point, so one replacement gives the comma text; "1E+15" has none
        // and is the same in both formats.
        std::string comma = expected;
        if (const auto at = comma.find('.'); at != std::string::npos)
            comma.replace(at, 1, ",");
        QCOMPARE(CellTextFromNumber(x, kComma), comma);
        QVERIFY(ReadsBack(x, kPoint));
        QVERIFY(ReadsBack(x, kComma));
    }
}

// Stricter than ReadsBack: a double that comes from a decimal of 15 digits must return with the
// same bits, because 15 digits survive the way through a normal double.
void NumberTextTest::fifteenDigitsRoundTrip() {
    std::mt19937_64 engine(15);
    // Both bounds have exactly 15 digits.
    std::uniform_int_distribution<std::int64_t> mantissa(100000000000000, 999999999999999);
    // The values run from 1e-293 to just under 1e308: no overflow, and no subnormals, whose fewer
    // mantissa bits would break the round trip.
    std::uniform_int_distribution<int> exponent(-307, 293);
    for (int k = 0; k < 4000; ++k) {
        const std::string decimal =
            std::to_string(mantissa(engine)) + "e" + std::to_string(exponent(engine));
        const double x = (k & 1) ? -Strtod(decimal) : Strtod(decimal);
        for (const NumberFormat& format : {kPoint, kComma}) {
            const std::string text = CellTextFromNumber(x, format);
            QVERIFY2(SameBits(NumberFromCellText(text, format), x),
                     qPrintable(QString::fromStdString(decimal + " -> " + text)));
        }
    }
}

void NumberTextTest::everyTextReadsBack_data() {
    QTest::addColumn<double>("value");

    QTest::newRow("largest double") << DBL_MAX;
    // This double and the next one down, 1.7976931348623155E+308 and 1.7976931348623153E+308, also
    // round up to 1.79769313486232E+308, so they depend on the same allowance as DBL_MAX.
    QTest::newRow("below the largest double") << std::nextafter(DBL_MAX, 0.0);
    QTest::newRow("two below the largest double")
        << std::nextafter(std::nextafter(DBL_MAX, 0.0), 0.0);
    QTest::newRow("negative largest double") << -DBL_MAX;
    QTest::newRow("smallest normal") << DBL_MIN;
    QTest::newRow("largest subnormal") << std::nextafter(DBL_MIN, 0.0);
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min();
    QTest::newRow("negative smallest subnormal") << -std::numeric_limits<double>::denorm_min();
    // Written "0" and read as positive zero: the text repeats although the bits do not.
    QTest::newRow("zero of negative sign") << -0.0;
    QTest::newRow("third") << 1.0 / 3.0;
}

void NumberTextTest::everyTextReadsBack() {
    QFETCH(double, value);
    for (const NumberFormat& format : {kPoint, kComma})
        QVERIFY(ReadsBack(value, format));
}

void NumberTextTest::roundHalfEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");

    QTest::newRow("2.5 goes down to even") << 2.5 << 2.0;
    QTest::newRow("3.5 goes up to even") << 3.5 << 4.0;
    QTest::newRow("2.6 goes to nearest") << 2.6 << 3.0;
    QTest::newRow("2.4 goes to nearest") << 2.4 << 2.0;
    QTest::newRow("-2.5 goes to even") << -2.5 << -2.0;
    QTest::newRow("-3.5 goes to even") << -3.5 << -4.0;
    QTest::newRow("0.5 goes to zero") << 0.5 << 0.0;
    QTest::newRow("1.5 goes to two") << 1.5 << 2.0;
    QTest::newRow("whole number stays") << 32766.0 << 32766.0;
    // The nearest double below 2.5, so 2 is the nearest whole number here and no tie is involved.
    QTest::newRow("just below a half") << 2.4999999999999996 << 2.0;
}

void NumberTextTest::roundHalfEven() {
    QFETCH(double, value);
    QFETCH(double, rounded);
    // Compared with ==, which leaves the sign of a zero result open: 0.5 may give 0.0 or -0.0.
    const double result = RoundHalfEven(value);
    QVERIFY2(result == rounded, qPrintable(Describe(result)));
}

// Runs without a Qt application object, as nothing here needs an event loop. The .moc include
// below is needed because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(NumberTextTest)
#include "tst_numbertext.moc"
