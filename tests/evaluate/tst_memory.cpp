#include "evaluate/Memory.h"
#include "evaluate/Messages.h"
#include "evaluate/operations/cEvaluate.h"
#include "support/EvaluatorChecks.h"
#include "support/MemoryWorkbench.h"

#include <QtTest>

#include <cstdint>
#include <functional>

namespace {

using Operation = void (cEvaluate::*)();

struct Case {
    Operation operation;
    Grid a;
    Grid b;
    Grid r;
};

// Every operation, on operands it accepts.
const std::vector<std::pair<const char*, Case>>& Cases() {
    static const std::vector<std::pair<const char*, Case>> cases{
        {"move", {&cEvaluate::MoveMatrix, G("1 2 | 3 4"), G("_"), G("5 6 7")}},
        {"exchange rows", {&cEvaluate::ExchangeRows, G("1 2 | 3 4"), G("_"), G("0")}},
        {"exchange columns", {&cEvaluate::ExchangeColumns, G("1 2 | 3 4"), G("_"), G("0")}},
        {"rotate right", {&cEvaluate::RotateRightMatrix, G("1 2 | 3 4"), G("_"), G("0")}},
        {"rotate bottom", {&cEvaluate::RotateBottomMatrix, G("1 2 | 3 4"), G("_"), G("0")}},
        {"transpose", {&cEvaluate::TransposeMatrix, G("1 2 3"), G("_"), G("0")}},
        {"add", {&cEvaluate::AddMatrix, G("1 2"), G("3 4"), G("0")}},
        {"multiply", {&cEvaluate::MultiplyMatrix, G("1 2"), G("3 | 4"), G("0")}},
        {"trace", {&cEvaluate::MatrixTrace, G("1 2 | 3 4"), G("_"), G("0")}},
        {"determinant", {&cEvaluate::MatrixDeterminant, G("1 2 | 3 4"), G("_"), G("0")}},
        {"adjoint", {&cEvaluate::MatrixAdjoint, G("1 2 | 3 4"), G("_"), G("0")}},
        {"inverse", {&cEvaluate::MatrixInverse, G("1 2 | 3 4"), G("_"), G("0")}},
    };
    return cases;
}

// Undoes a test's use of the memory seam, however the test ends.
struct SeamReset {
    ~SeamReset() {
        memory::testing::FailAllocations({});
        memory::testing::SetAvailableBytes(std::nullopt);
    }
};

} // namespace

Q_DECLARE_METATYPE(Operation)

class MemoryTest : public QObject {
    Q_OBJECT
private slots:
    void failedAllocationChangesNothing_data();
    void failedAllocationChangesNothing();
    void resultBeyondTheMemoryIsRefused_data();
    void resultBeyondTheMemoryIsRefused();
    void resultWithinTheMemoryIsWritten();
};

void MemoryTest::failedAllocationChangesNothing_data() {
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<Grid>("a");
    QTest::addColumn<Grid>("b");
    QTest::addColumn<Grid>("r");
    QTest::addColumn<bool>("inStore");
    for (const auto& [name, c] : Cases()) {
        // The first allocation of the operation fails, or only the one of R's new texts.
        QTest::addRow("%s, first allocation", name) << c.operation << c.a << c.b << c.r << false;
        QTest::addRow("%s, R's texts", name) << c.operation << c.a << c.b << c.r << true;
    }
}

// An allocation that fails, in the kernel or in writing the result, gives the one box and
// leaves all three grids and the size boxes as they were.
void MemoryTest::failedAllocationChangesNothing() {
    QFETCH(Operation, operation);
    QFETCH(Grid, a);
    QFETCH(Grid, b);
    QFETCH(Grid, r);
    QFETCH(bool, inStore);
    const SeamReset reset;
    MemoryWorkbench bench(a, b, r);
    memory::testing::FailAllocations(
        [inStore](std::size_t, memory::Use use) { return !inStore || use == memory::Use::Cells; });
    cEvaluate evaluate(bench);
    CHECK_REFUSES(bench, (evaluate.*operation)(), ErrorBox(msg::kTooLarge));
}

void MemoryTest::resultBeyondTheMemoryIsRefused_data() {
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qulonglong>("available");
    QTest::addColumn<qulonglong>("resultBytes");
    // A 300 x 300 result's doubles (720 KB) fit in 1 MB, its cells (over 2 MB) do not.
    const qulonglong mb = 1u << 20;
    QTest::newRow("move of a 300 x 300 R, A's cells beyond")
        << &cEvaluate::MoveMatrix << 300 << 300 << 0 << "1" << mb << 720000ull;
    QTest::newRow("add 300 x 300, R's cells beyond")
        << &cEvaluate::AddMatrix << 300 << 300 << 0 << "1" << mb << 720000ull;
    QTest::newRow("transpose 200 x 450, R's cells beyond")
        << &cEvaluate::TransposeMatrix << 200 << 450 << 0 << "1" << mb << 720000ull;
    QTest::newRow("exchange rows of 300 x 300, R's cells beyond")
        << &cEvaluate::ExchangeRows << 300 << 300 << 0 << "1" << mb << 720000ull;
    QTest::newRow("exchange columns of 300 x 300, R's cells beyond")
        << &cEvaluate::ExchangeColumns << 300 << 300 << 0 << "1" << mb << 720000ull;
    QTest::newRow("rotate right 300 x 300, R's cells beyond")
        << &cEvaluate::RotateRightMatrix << 300 << 300 << 0 << "1" << mb << 720000ull;
    QTest::newRow("rotate bottom 300 x 300, R's cells beyond")
        << &cEvaluate::RotateBottomMatrix << 300 << 300 << 0 << "1" << mb << 720000ull;
    // 400 million cells: the 3.2 GB of doubles fit in 8 GB, the cells do not.
    QTest::newRow("multiply 20000 x 1 by 1 x 20000, R's cells beyond")
        << &cEvaluate::MultiplyMatrix << 20000 << 20000 << 1 << "1" << (8ull << 30)
        << 3200000000ull;
    // A 1 x 500 result takes some 100 KB; B packed beside it takes 2 MB.
    QTest::newRow("multiply 1 x 500 by 500 x 500, B's packing beyond")
        << &cEvaluate::MultiplyMatrix << 1 << 500 << 500 << "1" << mb << 4000ull;
    // The working room of the exact path is about 3 MB for the determinant of 150 x 150
    // entries of 15 digits, 3.8 MB and 5.4 MB for the inverse and adjoint of 40 x 40, each
    // above the LU's (1.6 MB and 0.9 MB) with R: 2 MB tells the two apart.
    const QString digits = "123456789012345";
    QTest::newRow("exact determinant of 150 x 150, its working room beyond")
        << &cEvaluate::MatrixDeterminant << 150 << 150 << 0 << digits << 2 * mb << 8ull;
    QTest::newRow("exact inverse of 40 x 40, its working room beyond")
        << &cEvaluate::MatrixInverse << 40 << 40 << 0 << digits << 2 * mb << 12800ull;
    QTest::newRow("exact adjoint of 40 x 40, its working room beyond")
        << &cEvaluate::MatrixAdjoint << 40 << 40 << 0 << digits << 2 * mb << 12800ull;
    // Beyond the exact budget: the LU's working room, 2.6 MB for 300 x 300 and 1.3 MB for
    // 100 x 100 beside R's 2.2 MB.
    QTest::newRow("LU determinant of 300 x 300, its working room beyond")
        << &cEvaluate::MatrixDeterminant << 300 << 300 << 0 << digits << 2 * mb << 8ull;
    QTest::newRow("LU inverse of 100 x 100, its working room beyond")
        << &cEvaluate::MatrixInverse << 100 << 100 << 0 << digits << 3 * mb << 80000ull;
    QTest::newRow("LU adjoint of 100 x 100, its working room beyond")
        << &cEvaluate::MatrixAdjoint << 100 << 100 << 0 << digits << 3 * mb << 80000ull;
}

// The pre-check refuses before anything of the result's size is allocated: no claim reaches the
// bytes of the result's doubles. Such a claim fails, so that a missing pre-check shows as the
// claim, not as a large allocation; smaller ones, of the operands or a kernel's scratch, go.
void MemoryTest::resultBeyondTheMemoryIsRefused() {
    QFETCH(Operation, operation);
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(int, depth);
    QFETCH(QString, text);
    QFETCH(qulonglong, available);
    QFETCH(qulonglong, resultBytes);
    const SeamReset reset;
    MemoryWorkbench bench;
    const auto fill = [&text](MemoryGrid& grid, int r, int c) {
        grid.Fill(r, c,
                  std::vector<std::string>(static_cast<std::size_t>(r) * c, text.toStdString()));
    };
    if (depth > 0) {
        fill(bench.a, rows, depth);
        fill(bench.b, depth, cols);
    } else if (operation == &cEvaluate::MoveMatrix) {
        fill(bench.r, rows, cols);
    } else {
        fill(bench.a, rows, cols);
        fill(bench.b, rows, cols);
    }
    memory::testing::SetAvailableBytes(available);
    std::vector<std::size_t> claimed;
    memory::testing::FailAllocations([&claimed, resultBytes](std::size_t bytes, memory::Use) {
        if (bytes < resultBytes)
            return false;
        claimed.push_back(bytes);
        return true;
    });
    cEvaluate evaluate(bench);
    CHECK_REFUSES(bench, (evaluate.*operation)(), ErrorBox(msg::kTooLarge));
    QVERIFY2(claimed.empty(), qPrintable(QString("a claim of %1 bytes before the refusal")
                                             .arg(claimed.empty() ? 0 : claimed.front())));
}

void MemoryTest::resultWithinTheMemoryIsWritten() {
    const SeamReset reset;
    MemoryWorkbench bench(G("1 2"), G("3 | 4"), G("0"));
    memory::testing::SetAvailableBytes(std::uint64_t{1} << 20);
    CHECK_WRITES_R(bench, cEvaluate(bench).MultiplyMatrix(), G("11"));
}

QTEST_APPLESS_MAIN(MemoryTest)
#include "tst_memory.moc"
