/*
 * Checks how the raw bytes of a file become UTF-8 text or are refused, and that the matrix reader
 * passes through the same decoding. TextOfBytes takes the bytes and a string of the caller's for
 * converted text, and gives the text or nothing. A UTF-16 byte-order mark selects conversion;
 * other bytes keep their values apart from a dropped UTF-8 mark, and NUL, DEL or an unexpected
 * control byte makes the file not text. ReadMatrixFile is then run on similar bytes and gives
 * either a block of cells or a refusal with its message.
 */
#include "evaluate/Messages.h"
#include "evaluate/text/MatrixFile.h"
#include "evaluate/text/TextEncoding.h"
#include "support/EvaluatorChecks.h"
#include "support/GridText.h"

#include <QtTest>

#include <string>
#include <variant>

namespace {

// The bytes of a literal, NULs included.
template <std::size_t N> QByteArray Bytes(const char (&literal)[N]) {
    // N counts the terminating NUL, hence the - 1. The length must be given: from a bare pointer
    // QByteArray would stop at the first NUL, which in UTF-16 LE follows the first digit.
    return QByteArray(literal, static_cast<qsizetype>(N - 1));
}

// Borrows the bytes: the array must outlive the view and stay unchanged.
std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The first eight bytes of every PNG file, then the length and type of its first chunk.
const QByteArray kPng = Bytes("\x89PNG\r\n\x1A\n\0\0\0\rIHDR");

} // namespace

// Each _data slot fills the table for the slot named without the suffix, which runs once per row.
class TestTextEncoding : public QObject {
    Q_OBJECT

private slots:
    void text_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        // Line ends are not normalised; CRLF and LF both come out as they went in.
        QTest::newRow("UTF-8 stands as it is")
            << Bytes("1,5\t-2\r\n3 4\n") << Bytes("1,5\t-2\r\n3 4\n");
        // The literal is split after \xBF because a hex escape swallows every hex digit that
        // follows, here the 1. The splits after \0 before a digit below serve the same end for
        // octal escapes.
        QTest::newRow("UTF-8 loses its byte-order mark") << Bytes("\xEF\xBB\xBF"
                                                                  "1;2\n")
                                                         << Bytes("1;2\n");
        // Low byte first: 31 00 is "1". The mark itself does not appear in the result.
        QTest::newRow("UTF-16 LE with its mark, as spreadsheets save Unicode text")
            << Bytes("\xFF\xFE"
                     "1\0\t\0-\0"
                     "2\0,\0"
                     "5\0\r\0\n\0")
            << Bytes("1\t-2,5\r\n");
        QTest::newRow("UTF-16 BE with its mark") << Bytes("\xFE\xFF\0"
                                                          "1\0 \0"
                                                          "2\0\n")
                                                 << Bytes("1 2\n");
        // U+2212 is stored as 12 22 and becomes E2 88 92; U+00A0 is A0 00 and becomes C2 A0.
        // Decoding keeps both characters and does not turn them into an ASCII minus or blank.
        QTest::newRow("UTF-16 minus sign and no-break space become UTF-8")
            << Bytes("\xFF\xFE\x12\x22"
                     "1\0\xA0\0"
                     "2\0")
            << Bytes("\xE2\x88\x92"
                     "1\xC2\xA0"
                     "2");
        // D83D and DE00 combine to 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which takes four
        // bytes in UTF-8.
        QTest::newRow("UTF-16 surrogate pair becomes one four-byte character")
            << Bytes("\xFE\xFF\xD8\x3D\xDE\x00\0"
                     "1")
            << Bytes("\xF0\x9F\x98\x80"
                     "1");
        // Empty text is a result and differs from the refusal, which is an empty optional.
        QTest::newRow("UTF-16 with only its mark is empty text") << Bytes("\xFF\xFE") << Bytes("");
        // F6 DF is not valid UTF-8, yet the bytes pass through unchanged: validity is not a
        // condition for being text.
        QTest::newRow("legacy code page header stays text") << Bytes("Gr\xF6\xDF"
                                                                     "e\n1\n")
                                                            << Bytes("Gr\xF6\xDF"
                                                                     "e\n1\n");
        QTest::newRow("form feed and vertical tab are text") << Bytes("1\f\v2") << Bytes("1\f\v2");
        // Permitted control bytes and bytes above 7F stand at varied places in a run of several
        // dozen bytes, so a check that takes many bytes at once must accept them too.
        QTest::newRow("line ends, Tabs and UTF-8 inside long lines")
            << Bytes("0.5\t0.25\t\xE2\x88\x92"
                     "0.125\r\n0.0625\t3\xC2\xA0"
                     "000\t7\r\n")
            << Bytes("0.5\t0.25\t\xE2\x88\x92"
                     "0.125\r\n0.0625\t3\xC2\xA0"
                     "000\t7\r\n");
    }
    void text() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        // Keep this string and the bytes alive for as long as the result is read, since the result
        // may refer to either.
        std::string converted;
        const auto read = TextOfBytes(View(bytes), converted);
        QVERIFY(read.has_value());
        QCOMPARE(QByteArray(read->data(), static_cast<qsizetype>(read->size())), text);
    }

    void notText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("PNG header") << kPng;
        // The NUL is the last byte, so the check has to reach the very end.
        QTest::newRow("NUL after numbers") << Bytes("1 2\n3 4\n\0");
        // The encoding is not guessed: without the mark the bytes count as single-byte text, and
        // their zero high bytes refuse them.
        QTest::newRow("UTF-16 without its mark shows NULs") << Bytes("1\0 \0"
                                                                     "2\0");
        QTest::newRow("control byte SOH") << Bytes("1\x01"
                                                   "2");
        // 7F lies outside the control range below 20 and needs a condition of its own.
        QTest::newRow("DEL") << Bytes("1\x7F");
        // In this row and the next two the bad byte has offset 14, 15 and 16, on both sides of a
        // 16-byte boundary.
        QTest::newRow("NUL inside a long line") << Bytes("0.5,0.25,0.125\0,0.0625,3");
        QTest::newRow("escape inside a long line") << Bytes("0.5,0.25,0.125,\x1B[0m,0.0625");
        QTest::newRow("DEL inside a long line") << Bytes("0.5,0.25,0.125,0\x7F,0.0625");
        // Three bytes follow the mark, so the last unit is half a unit; the file is refused rather
        // than cut short.
        QTest::newRow("UTF-16 of odd length") << Bytes("\xFF\xFE"
                                                       "1\0"
                                                       "2");
        // 3D D8 is D83D, whose partner would lie past the end of the data.
        QTest::newRow("UTF-16 high surrogate at the end") << Bytes("\xFF\xFE"
                                                                   "1\0\x3D\xD8");
        // The next unit is 0031, outside DC00 to DFFF, so the pair cannot be completed.
        QTest::newRow("UTF-16 high surrogate before a digit") << Bytes("\xFF\xFE\x3D\xD8"
                                                                       "1\0");
        QTest::newRow("UTF-16 lone low surrogate") << Bytes("\xFE\xFF\xDE\x00\0"
                                                            "1");
        // The rule against NUL applies to the decoded characters: the zero byte of "1" is fine,
        // the unit 0000 is not.
        QTest::newRow("UTF-16 holding a NUL character") << Bytes("\xFF\xFE"
                                                                 "1\0\0\0");
    }
    void notText() {
        QFETCH(QByteArray, bytes);
        std::string converted;
        QVERIFY(!TextOfBytes(View(bytes), converted).has_value());
    }

    // The reading of a file goes through the decoding before it looks at any cell.
    void readMatrixFile_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<Grid>("expected");
        QTest::addColumn<QString>("refusal");
        // The row with a and b is a header and is absent from the expected cells.
        QTest::newRow("UTF-16 LE Unicode text with a header") << Bytes("\xFF\xFE"
                                                                       "a\0\t\0"
                                                                       "b\0\r\0\n\0"
                                                                       "1\0\t\0"
                                                                       "2\0.\0"
                                                                       "5\0\r\0\n\0")
                                                              << "m.txt"
                                                              << "." << G("1 2.5") << QString();
        // The cells keep the file's own spelling, "1,5", which needs the comma format to count as
        // a number.
        QTest::newRow("UTF-16 BE decimal commas in a comma locale")
            << Bytes("\xFE\xFF\0"
                     "1\0,\0"
                     "5\0\t\0"
                     "2\0\n")
            << "m.txt"
            << "," << G("1,5 2") << QString();
        // Decodes to a Matrix Market banner, the size line "1 1" and the single value 7; the size
        // line is not part of the cells.
        QTest::newRow("UTF-16 Matrix Market") << Bytes("\xFF\xFE%\0%\0M\0"
                                                       "a\0t\0r\0i\0x\0M\0"
                                                       "a\0r\0k\0"
                                                       "e\0t\0 \0m\0"
                                                       "a\0t\0r\0"
                                                       "i\0x\0 \0"
                                                       "a\0r\0r\0"
                                                       "a\0y\0 \0r\0"
                                                       "e\0"
                                                       "a\0l\0 \0g\0"
                                                       "e\0n\0"
                                                       "e\0r\0"
                                                       "a\0l\0\n\0"
                                                       "1\0 \0"
                                                       "1\0\n\0"
                                                       "7\0\n\0")
                                              << "m.mtx"
                                              << "." << G("7") << QString();
        // The extension does not make it text; the message repeats the given name.
        QTest::newRow("PNG named .csv is not text")
            << kPng << "picture.csv"
            << "." << Grid{} << "The File picture.csv Is Not Text";
        // The one value that "1 1" calls for is absent too, but the refusal is about the encoding,
        // since decoding comes first.
        QTest::newRow("NUL in a Matrix Market file is not text")
            << Bytes("%%MatrixMarket matrix array real general\n1 1\n\0") << "m.mtx"
            << "." << Grid{} << "The File m.mtx Is Not Text";
    }
    void readMatrixFile() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, name);
        QFETCH(QString, separator);
        QFETCH(Grid, expected);
        QFETCH(QString, refusal);
        const auto read = ReadMatrixFile(View(contents), name.toStdString(),
                                         NumberFormat{separator.toStdString()});
        // An unexpected refusal fails here as well, with its message shown against the empty
        // string of the row.
        if (const auto* refused = std::get_if<BlockRefusal>(&read)) {
            QCOMPARE(QString::fromStdString(refused->message), refusal);
            return;
        }
        // A block was read, so the row must not expect a refusal; if it does, the failure shows
        // the message that was due.
        QCOMPARE(QString(), refusal);
        const auto& block = std::get<CellBlock>(read);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((Grid{block.rows, block.cols, block.texts}), expected);
    }
};

QTEST_APPLESS_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
