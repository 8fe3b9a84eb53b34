/*
 * Checks transpose, multiply and trace through cEvaluate, and the multiplication kernel directly.
 * The first two tests share one path: a table row names the operation, Run calls it on a loaded
 * bench, and either the new R or the single error message is checked. The last test bypasses grids
 * and texts, and compares the kernel with a reference product on generated matrices, including
 * sizes meant to cross its block limits.
 */
#include "evaluate/DoubleMatrix.h"
#include "evaluate/Messages.h"
#include "evaluate/kernels/Multiply.h"
#include "evaluate/operations/cEvaluate.h"
#include "support/Bits.h"
#include "support/EvaluatorChecks.h"
#include "support/MemoryWorkbench.h"
#include "support/RandomMatrix.h"
#include "support/Reference.h"

#include <QtTest>

namespace {

enum class Op { Transpose, Multiply, Trace };

// Turns the operation named in a table row into a call, so that one results test and one refusals
// test serve all three. MultiplyMatrix is the only one here that takes B as input.
void Run(MemoryWorkbench& bench, Op op) {
    cEvaluate evaluate(bench);
    switch (op) {
    case Op::Transpose:
        evaluate.TransposeMatrix();
        break;
    case Op::Multiply:
        evaluate.MultiplyMatrix();
        break;
    case Op::Trace:
        evaluate.MatrixTrace();
        break;
    }
}

// R as an earlier operation left it: another size than every result below.
const Grid kFormerR = G("9 8 7 6 | 5 4 3 2 | 1 0 -1 -2");

} // namespace

// Qt Test stores table values in QVariant, so the enum needs a metatype before addColumn and
// QFETCH can use it. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Op)

class ProductsTest : public QObject {
    Q_OBJECT
private slots:
    void results_data();
    void results();
    void refusals_data();
    void refusals();
    void multiplyMatchesPlainProduct_data();
    void multiplyMatchesPlainProduct();
};

void ProductsTest::results_data() {
    QTest::addColumn<Op>("op");
    QTest::addColumn<Grid>("a");
    QTest::addColumn<Grid>("b");
    QTest::addColumn<Grid>("expected");

    // B holds an empty cell wherever the operation must not look at it.
    const Grid unusedB = G("_");
    QTest::newRow("transpose of 2x3 is 3x2")
        << Op::Transpose << G("1 2 3 | 4 5 6") << unusedB << G("1 4 | 2 5 | 3 6");
    QTest::newRow("transpose of 3x2 is 2x3")
        << Op::Transpose << G("1 2 | 3 4 | 5 6") << unusedB << G("1 3 5 | 2 4 6");
    QTest::newRow("transpose of 1x1") << Op::Transpose << G("-7.25") << unusedB << G("-7.25");
    QTest::newRow("transpose of one row is one column")
        << Op::Transpose << G("1 2 3 4") << unusedB << G("1 | 2 | 3 | 4");
    QTest::newRow("transpose of one column is one row")
        << Op::Transpose << G("1 | 2 | 3") << unusedB << G("1 2 3");
    QTest::newRow("transpose of a symmetric matrix is itself")
        << Op::Transpose << G("1 2 | 2 3") << unusedB << G("1 2 | 2 3");
    // Values are written anew rather than their texts copied: 2.50 becomes 2.5, 1e2 becomes 100,
    // -0 becomes 0 and +3. becomes 3.
    QTest::newRow("transpose writes values in standard form")
        << Op::Transpose << G("2.50 1e2 | -0 +3.") << unusedB << G("2.5 0 | 100 3");

    // The first cell is 1*7 + 2*9 + 3*11 = 58 and the last is 4*8 + 5*10 + 6*12 = 154.
    QTest::newRow("2x3 by 3x2 gives 58 64 139 154")
        << Op::Multiply << G("1 2 3 | 4 5 6") << G("7 8 | 9 10 | 11 12") << G("58 64 | 139 154");
    QTest::newRow("1x1 by 1x1") << Op::Multiply << G("1.5") << G("-4") << G("-6");
    // From k = 0 up the 1 is lost against 1E+16; from the top down it would survive.
    QTest::newRow("1xn by nx1 adds from k = 0 up")
        << Op::Multiply << G("1 1E+16 -1E+16") << G("1 | 1 | 1") << G("0");
    // With an inner size of 1 there is nothing to add up: cell (2, 1) is just 3*5 = 15.
    QTest::newRow("nx1 by 1xm is single products")
        << Op::Multiply << G("1 | 2 | 3") << G("4 5") << G("4 5 | 8 10 | 12 15");
    QTest::newRow("3x2 by 2x4 gives 3x4")
        << Op::Multiply << G("1 2 | 3 4 | 5 6") << G("1 0 2 -1 | 0 1 3 2")
        << G("1 2 8 3 | 3 4 18 5 | 5 6 28 7");
    QTest::newRow("product summing to zero reads 0")
        << Op::Multiply << G("2.5 -2.5") << G("1 | 1") << G("0");

    QTest::newRow("trace of 3x3 is 15")
        << Op::Trace << G("1 2 3 | 4 5 6 | 7 8 9") << unusedB << G("15");
    QTest::newRow("trace of 1x1") << Op::Trace << G("-3.5") << unusedB << G("-3.5");
    QTest::newRow("trace of 2x2 is 5") << Op::Trace << G("1 2 | 3 4") << unusedB << G("5");
    // The nines off the diagonal would show in the result if they were added; only 1 + -1 counts.
    QTest::newRow("diagonal summing to zero reads 0")
        << Op::Trace << G("1 9 | 9 -1") << unusedB << G("0");
    // From the top, 1 + 1E+16 rounds to 1E+16 and the last element brings it to 0. Adding from the
    // bottom would leave 1, so the order of the additions is part of the result.
    QTest::newRow("trace adds from row 0 down")
        << Op::Trace << G("1 0 0 | 0 1E+16 0 | 0 0 -1E+16") << unusedB << G("0");
}

void ProductsTest::results() {
    QFETCH(Op, op);
    QFETCH(Grid, a);
    QFETCH(Grid, b);
    QFETCH(Grid, expected);

    MemoryWorkbench bench(a, b, kFormerR);
    CHECK_WRITES_R(bench, Run(bench, op), expected);
}

void ProductsTest::refusals_data() {
    QTest::addColumn<Op>("op");
    QTest::addColumn<Grid>("a");
    QTest::addColumn<Grid>("b");
    QTest::addColumn<QString>("message");

    const QString numeric = msg::kNumericMatrix;
    const QString shapes = msg::kColumnsMatchRows;
    const QString square = msg::kSquare;
    const QString outside = msg::kOutsideDouble;
    // Complete operand for rows where the fault lies in A or in the shapes. Its 2x2 size also
    // makes it a square B that does not help a non-square A pass the trace.
    const Grid full = G("1 2 | 3 4");

    // The first and the last cell are tried separately, so a check that skips either end of the
    // grid is caught.
    QTest::newRow("transpose with its first cell empty")
        << Op::Transpose << G("_ 2 3 | 4 5 6") << full << numeric;
    QTest::newRow("transpose with its last cell empty")
        << Op::Transpose << G("1 2 3 | 4 5 _") << full << numeric;

    // Equal sizes are enough for a sum but not for a product: A has 3 columns while B has 2 rows.
    QTest::newRow("2x3 by 2x3 is refused")
        << Op::Multiply << G("1 2 3 | 4 5 6") << G("1 2 3 | 4 5 6") << shapes;
    QTest::newRow("2x2 by 3x3 is refused")
        << Op::Multiply << full << G("1 2 3 | 4 5 6 | 7 8 9") << shapes;
    QTest::newRow("empty cell in A wins over the shapes")
        << Op::Multiply << G("1 _ 3 | 4 5 6") << G("1 2 3 | 4 5 6") << numeric;
    QTest::newRow("empty cell in B wins over the shapes")
        << Op::Multiply << G("1 2 3 | 4 5 6") << G("1 2 3 | 4 5 _") << numeric;
    QTest::newRow("empty cells in A and B give one box")
        << Op::Multiply << G("_ 2 | 3 4") << G("1 2 | _ 4") << numeric;
    QTest::newRow("product of 1E+308 values overflows")
        << Op::Multiply << G("1E+308") << G("10") << outside;
    // 1E+308 + 1E+308 is already infinite, and adding -1E+308 does not bring it back. The refusal
    // follows the running sum, not the exact total of 1E+308.
    QTest::newRow("partial sum overflows though the total would fit")
        << Op::Multiply << G("1E+308 1E+308 -1E+308") << G("1 | 1 | 1") << outside;

    QTest::newRow("trace of 2x3 is refused") << Op::Trace << G("1 2 3 | 4 5 6") << full << square;
    QTest::newRow("trace of 3x2 is refused") << Op::Trace << G("1 2 | 3 4 | 5 6") << full << square;
    QTest::newRow("not square with an empty cell reports the cell")
        << Op::Trace << G("1 2 3 | 4 5 _") << full << numeric;
    // The trace needs only 1 and 4, yet the whole of A must be numeric before it is computed.
    QTest::newRow("empty cell off the diagonal stops the trace")
        << Op::Trace << G("1 _ | 3 4") << full << numeric;
    QTest::newRow("diagonal of 1E+308 overflows")
        << Op::Trace << G("1E+308 0 | 0 1E+308") << full << outside;
}

void ProductsTest::refusals() {
    QFETCH(Op, op);
    QFETCH(Grid, a);
    QFETCH(Grid, b);
    QFETCH(QString, message);

    MemoryWorkbench bench(a, b, kFormerR);
    CHECK_REFUSES(bench, Run(bench, op), ErrorBox(message.toStdString()));
}

// Sizes run from a single product up to matrices past the block limits named in the rows,
// including inner sizes, row counts and column counts that are 1 or odd, where leftover handling
// matters.
void ProductsTest::multiplyMatchesPlainProduct_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("inner");
    QTest::addColumn<int>("cols");

    QTest::newRow("1x1 by 1x1") << 1 << 1 << 1;
    QTest::newRow("1x9 by 9x1") << 1 << 9 << 1;
    QTest::newRow("9x1 by 1x7") << 9 << 1 << 7;
    QTest::newRow("5x3 by 3x2") << 5 << 3 << 2;
    QTest::newRow("8x8 by 8x8") << 8 << 8 << 8;
    QTest::newRow("7x130 by 130x5, past one block of k") << 7 << 130 << 5;
    QTest::newRow("33x64 by 64x259, past one block of columns") << 33 << 64 << 259;
    QTest::newRow("6x300 by 300x517") << 6 << 300 << 517;
}

void ProductsTest::multiplyMatchesPlainProduct() {
    QFETCH(int, rows);
    QFETCH(int, inner);
    QFETCH(int, cols);

    // The seed depends only on the sizes, so a failing row fails again with the same data. For 1x1
    // by 1x1 it is 20240611 + 7919 + 31 + 1 = 20248562.
    RandomEngine engine(20240611u + static_cast<unsigned>(rows * 7919 + inner * 31 + cols));
    const DoubleMatrix a = WideRangeMatrix(rows, inner, engine);
    // B continues the random sequence where A stopped, so swapping these two lines would change
    // the data of every row.
    const DoubleMatrix b = WideRangeMatrix(inner, cols, engine);

    const DoubleMatrix fast = kernel::Multiply(a, b);
    QCOMPARE(fast.rows(), rows);
    QCOMPARE(fast.cols(), cols);
    // No tolerance is allowed. A faster kernel may reorder its loops over blocks, but the terms of
    // each cell must still be added in an order that rounds like the reference.
    QVERIFY(SameBits(fast, reference::Multiply(a, b)));
}

QTEST_APPLESS_MAIN(ProductsTest)
#include "tst_products.moc"
