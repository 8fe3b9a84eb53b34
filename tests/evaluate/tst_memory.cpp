#include "evaluate/Memory.h"
#include "evaluate/Messages.h"
#include "evaluate/cEvaluate.h"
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
        memory::testing::FailClaims({});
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
    memory::testing::FailClaims(
        [inStore](std::size_t, memory::Use use) { return !inStore || use == memory::Use::Cells; });
    cEvaluate evaluate(bench);
    CHECK_REFUSES(bench, (evaluate.*operation)(), ErrorBox(msg::kTooLarge));
}

void MemoryTest::resultBeyondTheMemoryIsRefused_data() {
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("depth");
    // 20000 x 1 by 1 x 20000 gives 400 million cells: far beyond the 8 GB allowed.
    QTest::newRow("multiply 20000 x 1 by 1 x 20000")
        << &cEvaluate::MultiplyMatrix << 20000 << 20000 << 1;
    QTest::newRow("add 300 x 300") << &cEvaluate::AddMatrix << 300 << 300 << 0;
    QTest::newRow("transpose 300 x 300") << &cEvaluate::TransposeMatrix << 300 << 300 << 0;
}

void MemoryTest::resultBeyondTheMemoryIsRefused() {
    QFETCH(Operation, operation);
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(int, depth);
    const SeamReset reset;
    MemoryWorkbench bench;
    const auto fill = [](MemoryGrid& grid, int r, int c) {
        grid.Fill(r, c, std::vector<std::string>(static_cast<std::size_t>(r) * c, "1"));
    };
    if (depth > 0) {
        fill(bench.a, rows, depth);
        fill(bench.b, depth, cols);
        memory::testing::SetAvailableBytes(std::uint64_t{8} << 30);
    } else {
        fill(bench.a, rows, cols);
        fill(bench.b, rows, cols);
        // Enough for the operands, not for a result of the same size.
        memory::testing::SetAvailableBytes(std::uint64_t{1} << 20);
    }
    // The refusal comes before anything of the result is allocated.
    bool allocated = false;
    memory::testing::FailClaims([&allocated](std::size_t bytes, memory::Use) {
        allocated = allocated || bytes > (1u << 20);
        return true;
    });
    cEvaluate evaluate(bench);
    CHECK_REFUSES(bench, (evaluate.*operation)(), ErrorBox(msg::kTooLarge));
    QVERIFY(!allocated);
}

void MemoryTest::resultWithinTheMemoryIsWritten() {
    const SeamReset reset;
    MemoryWorkbench bench(G("1 2"), G("3 | 4"), G("0"));
    memory::testing::SetAvailableBytes(std::uint64_t{1} << 20);
    CHECK_WRITES_R(bench, cEvaluate(bench).MultiplyMatrix(), G("11"));
}

QTEST_APPLESS_MAIN(MemoryTest)
#include "tst_memory.moc"
