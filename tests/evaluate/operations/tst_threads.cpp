#include "evaluate/operations/cEvaluate.h"
#include "evaluate/work/ShareWorkTesting.h"
#include "support/EvaluatorChecks.h"
#include "support/MemoryWorkbench.h"
#include "support/RandomMatrix.h"

#include <QtTest>

namespace {

using Operation = void (cEvaluate::*)();

// Lets every thread start again, however a test ends.
struct StartsReset {
    ~StartsReset() { kernel::testing::FailThreadStartsAfter(kernel::testing::kEveryThreadStarts); }
};

// R after the operation on A and B, with the threads the system gives.
GridState ResultOf(Operation operation, const Grid& a, const Grid& b, unsigned starts) {
    kernel::testing::FailThreadStartsAfter(starts);
    MemoryWorkbench bench(a, b, G("0"));
    cEvaluate evaluate(bench);
    (evaluate.*operation)();
    kernel::testing::FailThreadStartsAfter(kernel::testing::kEveryThreadStarts);
    if (!bench.messages.shown.empty())
        qWarning("the operation showed: %s", bench.messages.shown.front().text.c_str());
    return StateOf(bench.r);
}

} // namespace

class ThreadsTest : public QObject {
    Q_OBJECT
private slots:
    void sameResultWithFewerThreads_data();
    void sameResultWithFewerThreads();
};

namespace {

// Each kernel at a size at which it shares its work among threads.
const struct {
    const char* name;
    Operation operation;
    int n;
} kOperations[] = {
    {"multiply", &cEvaluate::MultiplyMatrix, 260},
    {"determinant", &cEvaluate::MatrixDeterminant, 400},
    {"adjoint", &cEvaluate::MatrixAdjoint, 40},
    {"inverse", &cEvaluate::MatrixInverse, 40},
};

} // namespace

void ThreadsTest::sameResultWithFewerThreads_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<unsigned>("starts");
    for (int op = 0; op < static_cast<int>(std::size(kOperations)); ++op)
        for (const unsigned starts : {0u, 1u, 2u})
            QTest::addRow("%s, %u threads start", kOperations[op].name, starts) << op << starts;
}

// When the system gives no thread, or fewer than the kernel asks for, the operation goes on
// with those it has and gives R bit for bit as with every thread.
void ThreadsTest::sameResultWithFewerThreads() {
    QFETCH(int, op);
    QFETCH(unsigned, starts);
    const StartsReset reset;
    const int n = kOperations[op].n;
    RandomEngine engine(4711u + static_cast<unsigned>(n));
    // Near the identity, so the determinant of the large matrix stays within a double.
    DoubleMatrix a = UniformMatrix(n, n, engine, -1.0 / n, 1.0 / n);
    for (int i = 0; i < n; ++i)
        a(i, i) += 1.0;
    const Grid gridA = GridOf(a);
    const Grid gridB = GridOf(UniformMatrix(n, n, engine, -1.0, 1.0));

    const Operation operation = kOperations[op].operation;
    const GridState all = ResultOf(operation, gridA, gridB, kernel::testing::kEveryThreadStarts);
    QVERIFY(all.grid.rows > 1 || all.grid.texts.front() != "0");
    QVERIFY(ResultOf(operation, gridA, gridB, starts) == all);
}

QTEST_APPLESS_MAIN(ThreadsTest)
#include "tst_threads.moc"
