/*
 * Checks the step that turns a matrix printed by numpy, Octave or R into plain rows of
 * tab-separated numbers, which the ordinary readers then take. ConsoleRows gets the text, the
 * locale's number format and a string for its output, and returns a view. The first pair of tests
 * covers displays it rewrites, the second covers texts it must hand back as the very same bytes.
 * The last pair goes through ReadCellBlock and ReadMatrixFile, to show that both make use of the
 * rewriting.
 */
#include "evaluate/text/CellBlock.h"
#include "evaluate/text/ConsoleText.h"
#include "evaluate/text/MatrixFile.h"
#include "support/EvaluatorChecks.h"
#include "support/GridText.h"

#include <QtTest>

#include <string>
#include <variant>

namespace {

// Copies nothing: the view points into the byte array, which must outlive it. The test of
// untouched texts relies on this when it compares addresses.
std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Octave's display of a 2 x 10 matrix in two blocks of columns.
const QByteArray kOctaveBlocks = "B =\n"
                                 "\n"
                                 " Columns 1 through 8:\n"
                                 "\n"
                                 "   0.7060   0.2769  -0.0971   0.6948   0.9502   0.4387   0.7655"
                                 "   0.1869\n"
                                 "   0.0318   0.0462   0.8235   0.3171   0.0344   0.3816   0.7952"
                                 "   0.4898\n"
                                 "\n"
                                 " Columns 9 and 10:\n"
                                 "\n"
                                 "   0.4456   0.6463\n"
                                 "   0.6463  -0.7094\n"
                                 "\n";
// Row k of the second block follows row k of the first, so 8 and 2 columns give rows of 10.
const QByteArray kOctaveJoined = "0.7060\t0.2769\t-0.0971\t0.6948\t0.9502\t0.4387\t0.7655\t0.1869\t"
                                 "0.4456\t0.6463\n"
                                 "0.0318\t0.0462\t0.8235\t0.3171\t0.0344\t0.3816\t0.7952\t0.4898\t"
                                 "0.6463\t-0.7094\n";

} // namespace

class TestConsoleText : public QObject {
    Q_OBJECT

private slots:
    // Expected rows have a tab between cells and LF after each row, with no names, labels or
    // brackets left. Decimals take the sign of the row's separator, but digits and exponents stay
    // as printed.
    void rows_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QByteArray>("rows");

        QTest::newRow("numpy repr") << QByteArray("array([[1. , 2.5],\n       [3. , 4. ]])") << "."
                                    << QByteArray("1.\t2.5\n3.\t4.\n");
        QTest::newRow("numpy repr with a dtype and negative numbers")
            << QByteArray("array([[ 1, -2],\n       [-3,  4]], dtype=int8)") << "."
            << QByteArray("1\t-2\n-3\t4\n");
        QTest::newRow("numpy exponent form")
            << QByteArray("array([[ 1.e+00, -2.5e-10],\n       [ 3.e+05,  4.e+00]])") << "."
            << QByteArray("1.e+00\t-2.5e-10\n3.e+05\t4.e+00\n");
        // A line end inside an inner bracket does not end the row: 3. on the second line is the
        // fourth cell of row 1.
        QTest::newRow("numpy rows wrapped over lines")
            << QByteArray("array([[ 0.,  1.,  2.,\n         3.],\n       [ 4.,  5.,  6.,\n"
                          "         7.]], dtype=float32)")
            << "." << QByteArray("0.\t1.\t2.\t3.\n4.\t5.\t6.\t7.\n");
        QTest::newRow("numpy one-dimensional array is one row")
            << QByteArray("array([1.5, 2. , 3. ])") << "." << QByteArray("1.5\t2.\t3.\n");
        // A point with no digit after it is changed as well, so 1. becomes 1, with the comma as
        // part of the number.
        QTest::newRow("numpy matrix in a comma locale takes decimal commas")
            << QByteArray("matrix([[1. , 2.5],\n        [3. , 4. ]])") << ","
            << QByteArray("1,\t2,5\n3,\t4,\n");
        // The word passes through unchanged, so that the refusal can come from the cell reader,
        // which knows the row and column to name.
        QTest::newRow("numpy nan stays for the grammar to name")
            << QByteArray("array([[nan,  1.]])") << "." << QByteArray("nan\t1.\n");

        QTest::newRow("Octave one block")
            << QByteArray("A =\n\n   1.5000  -2.0000\n   3.0000   4.0000\n\n") << "."
            << QByteArray("1.5000\t-2.0000\n3.0000\t4.0000\n");
        QTest::newRow("Octave blocks of columns joined side by side")
            << kOctaveBlocks << "." << kOctaveJoined;
        // The header has one wording for two columns and another for a single one, and both must
        // be known. CRLF in the display still gives LF in the rows.
        QTest::newRow("Octave last block of one column, CRLF, no name line")
            << QByteArray(" Columns 1 and 2:\r\n\r\n   1   2\r\n   4   5\r\n\r\n Column 3:\r\n\r\n"
                          "   3\r\n   6\r\n")
            << "," << QByteArray("1\t2\t3\n4\t5\t6\n");

        QTest::newRow("R print") << QByteArray("     [,1] [,2]\n[1,]    1  2.5\n[2,]   -3  4.0\n")
                                 << "," << QByteArray("1\t2,5\n-3\t4,0\n");
        // The row labels start again at [1,] under the new column header, which marks a block to
        // be joined at the right instead of more rows below.
        QTest::newRow("R blocks of columns joined side by side")
            << QByteArray("     [,1] [,2]\n[1,]    1    2\n[2,]    4    5\n     [,3]\n[1,] 3e+05\n"
                          "[2,] 6e-01\n")
            << "." << QByteArray("1\t2\t3e+05\n4\t5\t6e-01\n");
        // R pads the shorter labels once [10,] needs more room, so a label may have a blank before
        // it.
        QTest::newRow("R row labels padded from the tenth row")
            << QByteArray("      [,1]\n [1,]    1\n [2,]    2\n [3,]    3\n [4,]    4\n"
                          " [5,]    5\n [6,]    6\n [7,]    7\n [8,]    8\n [9,]    9\n"
                          "[10,]   10\n")
            << "." << QByteArray("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
    }
    // The string for the output is declared before the view and outlives it, since the view may
    // point into it. The view has no terminating zero, so the copy is made with its size.
    void rows() {
        QFETCH(QByteArray, text);
        QFETCH(QString, separator);
        QFETCH(QByteArray, rows);
        std::string written;
        const std::string_view read =
            ConsoleRows(View(text), NumberFormat{separator.toStdString()}, written);
        QCOMPARE(QByteArray(read.data(), static_cast<qsizetype>(read.size())), rows);
    }

    // What is not a console display, or one whose parts do not fit together, is left to the
    // block grammar as it stands.
    void untouched_data() {
        // Guessing at any of these could give a wrong matrix without a word, so they go on
        // unchanged and the block grammar decides.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("plain rows") << QByteArray("1 2\n3 4\n");
        QTest::newRow("bracket form") << QByteArray("[1 2; 3 4]");
        QTest::newRow("nested bracket form, as numpy prints") << QByteArray("[[1. 2.]\n [3. 4.]]");
        QTest::newRow("numpy three dimensions")
            << QByteArray("array([[[1, 2]],\n\n       [[3, 4]]])");
        // The dots stand for values that were never printed, so the matrix cannot be rebuilt.
        QTest::newRow("numpy summarised with an ellipsis")
            << QByteArray("array([[   0,    1, ...,  998,  999],\n       ...,\n"
                          "       [9000, 9001, ..., 9998, 9999]])");
        QTest::newRow("numpy without its closing parenthesis") << QByteArray("array([[1, 2]]");
        // The numbers are shown divided by the factor: 1.0000 here means 1000. Joining the rows as
        // printed would make each value wrong by that factor.
        QTest::newRow("Octave common scale factor")
            << QByteArray("A =\n\n   1.0e+03  *\n\n   1.0000   0.0020\n   0.0030   0.0040\n");
        // The factor line has two words, as many as the row below it has cells, so a count of
        // words alone would not tell it from a row.
        QTest::newRow("Octave scale factor over two columns")
            << QByteArray("A =\n\n   1.0e+03  *\n   1.0000   0.0020\n");
        // Column 3 is missing between the blocks, so putting them side by side would shift the
        // later columns.
        QTest::newRow("Octave blocks skip a column")
            << QByteArray(" Columns 1 and 2:\n\n 1 2\n\n Columns 4 and 5:\n\n 4 5\n");
        QTest::newRow("Octave blocks of different heights")
            << QByteArray(" Columns 1 and 2:\n\n 1 2\n 3 4\n\n Column 3:\n\n 5\n");
        QTest::newRow("Octave block narrower than its header")
            << QByteArray(" Columns 1 through 3:\n\n 1 2\n");
        QTest::newRow("name line over comma-separated rows") << QByteArray("total =\n1,2\n3,4\n");
        // With no column headers, nothing says whether the second run belongs below the first or
        // beside it.
        QTest::newRow("name line over two runs of rows") << QByteArray("x =\n1 2\n\n3 4\n");
        // The labels must run 1, 2, 3 and so on; taken as they come, these rows would be swapped.
        QTest::newRow("R row labels out of order")
            << QByteArray("     [,1]\n[2,]    1\n[1,]    2\n");
        QTest::newRow("R column labels skip one") << QByteArray("     [,1] [,3]\n[1,]    1    2\n");
        QTest::newRow("R row shorter than its header") << QByteArray("     [,1] [,2]\n[1,]    1\n");
        QTest::newRow("R row names in place of labels") << QByteArray("  [,1] [,2]\na    1    2\n");
    }
    void untouched() {
        QFETCH(QByteArray, text);
        std::string written;
        const std::string_view read = ConsoleRows(View(text), NumberFormat{"."}, written);
        // The same address and length prove that the input itself came back, not an equal copy.
        // The casts matter because QCOMPARE compares two char pointers as strings.
        QCOMPARE(static_cast<const void*>(read.data()), static_cast<const void*>(text.constData()));
        QCOMPARE(read.size(), static_cast<std::size_t>(text.size()));
    }

    // Pastes and files both read a console display as the matrix it shows.
    void read_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("fileName"); // empty for a paste
        QTest::addColumn<QString>("separator");
        QTest::addColumn<Grid>("expected");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("numpy pasted in a comma locale")
            << QByteArray("array([[1. , 2.5],\n       [3. , 4. ]])") << QString() << ","
            << G("1, 2,5 | 3, 4,") << QString();
        QTest::newRow("R print pasted")
            << QByteArray("     [,1] [,2]\n[1,]    1  2.5\n[2,]   -3  4.0\n") << QString() << "."
            << G("1 2.5 | -3 4.0") << QString();
        // The position is that of the cell in the matrix, so it is the same whether or not the
        // brackets and the word array stand in front.
        QTest::newRow("numpy nan pasted is refused at its cell")
            << QByteArray("array([[ 1., nan]])") << QString() << "." << Grid{}
            << "Row 1, Column 2 Of The Pasted Block Is Not A Number";
        QTest::newRow("Octave blocks saved to a file")
            << kOctaveBlocks << "b.txt"
            << "."
            << G("0.7060 0.2769 -0.0971 0.6948 0.9502 0.4387 0.7655 0.1869 0.4456 0.6463 | "
                 "0.0318 0.0462 0.8235 0.3171 0.0344 0.3816 0.7952 0.4898 0.6463 -0.7094")
            << QString();
    }
    void read() {
        QFETCH(QByteArray, text);
        QFETCH(QString, fileName);
        QFETCH(QString, separator);
        QFETCH(Grid, expected);
        QFETCH(QString, refusal);
        const NumberFormat format{separator.toStdString()};
        // Both readers give the same result type, so one set of checks serves pastes and files.
        const auto result = fileName.isEmpty()
                                ? ReadCellBlock(View(text), format)
                                : ReadMatrixFile(View(text), fileName.toStdString(), format);
        // If the row expected a block, its refusal is empty and the comparison fails with the
        // reader's message in view.
        if (const auto* refused = std::get_if<BlockRefusal>(&result)) {
            QCOMPARE(QString::fromStdString(refused->message), refusal);
            return;
        }
        // Fails when a refusal was expected but the text was read, before the grids are compared.
        QCOMPARE(QString(), refusal);
        const auto& block = std::get<CellBlock>(result);
        // The inner parentheses keep the commas between the braces from being taken as separators
        // of macro arguments.
        QCOMPARE((Grid{block.rows, block.cols, block.texts}), expected);
    }
};

QTEST_APPLESS_MAIN(TestConsoleText)
#include "tst_consoletext.moc"
