#include "support/WindowFixture.h"

#include "support/MemoryWorkbench.h"

#include "evaluate/Memory.h"
#include "evaluate/operations/cEvaluate.h"
#include "evaluate/work/Discard.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QClipboard>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QShortcutEvent>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Undoes a test's use of the memory seam, however the test ends.
struct SeamReset {
    ~SeamReset() { memory::testing::FailAllocations({}); }
};

// Keeps the background freer from freeing while it lives; then lets it free everything.
struct FreeingHeld {
    FreeingHeld() { discard::testing::HoldFreeing(true); }
    ~FreeingHeld() {
        discard::testing::HoldFreeing(false);
        discard::Drain();
    }
};

// How the user gives the progress box's Cancel.
enum class Press { Click, Space, Return, Escape };

void PressByAccessibility(QWidget* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

Q_DECLARE_METATYPE(Press)

class LongWorkTest : public WindowTest {
    Q_OBJECT
private:
    QList<GridSnapshot> grids() const {
        return {Snapshot(*f.grid("mDataGridA")), Snapshot(*f.grid("mDataGridB")),
                Snapshot(*f.grid("mDataGridR"))};
    }

private slots:
    void longOperationShowsProgressAndCancels_data() {
        QTest::addColumn<Press>("press");
        QTest::addColumn<bool>("late");
        QTest::newRow("a click on Cancel while the product is computed") << Press::Click << false;
        QTest::newRow("Space on the focused Cancel while the product is computed")
            << Press::Space << false;
        QTest::newRow("Return on the focused Cancel while the product is computed")
            << Press::Return << false;
        QTest::newRow("Escape while the product is computed") << Press::Escape << false;
        QTest::newRow("a click on Cancel as the product is written") << Press::Click << true;
        QTest::newRow("Escape as the product is written") << Press::Escape << true;
    }
    // An operation held up on its worker: the window shows the progress box, ignores every
    // other command, and Cancel, however given, ends the operation with nothing changed. Held
    // once its result is computed (late), the operation ends without waiting for the free of
    // the values it discards.
    void longOperationShowsProgressAndCancels() {
        QFETCH(Press, press);
        QFETCH(bool, late);
        const SeamReset reset;
        const int n = late ? 1000 : 2;
        if (late) {
            f.fillGrid("mDataGridA", n, 1, QStringList(n, "1"));
            f.fillGrid("mDataGridB", 1, n, QStringList(n, "2"));
        } else {
            f.fillGrid("mDataGridA", 2, 2, {"1", "2", "3", "4"});
            f.fillGrid("mDataGridB", 2, 2, {"5", "6", "7", "8"});
        }
        f.click("Command1");
        f.choose("oMultiply");
        f.box("tRowsA")->setText("3");
        const QList<GridSnapshot> before = grids();
        const QStringList boxesBefore = f.sizeBoxes();
        QGuiApplication::clipboard()->setText("kept");

        // The first matrix the operation allocates on its worker (late: the first store of
        // cell texts, once the product is computed) waits for the test.
        const memory::Use heldUse = late ? memory::Use::Cells : memory::Use::Matrix;
        std::atomic<bool> release{false};
        std::atomic<int> held{0};
        memory::testing::FailAllocations([&](std::size_t, memory::Use use) {
            if (use == heldUse && held.fetch_add(1) == 0) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!release && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return false;
        });
        const FreeingHeld freeing;

        bool sawBox = false;
        bool sawCancel = false;
        QTimer::singleShot(900, f.window.get(), [&] {
            const auto releasing = qScopeGuard([&] { release = true; });
            auto* box = f.window->findChild<QProgressDialog*>("progress");
            sawBox = box && box->isVisible() && box->labelText() == "Evaluating, Please Wait";
            // Commands that would change a grid, by mouse, key, menu and screen reader alike.
            PressByAccessibility(f.button("cAdd"));
            f.click("cEnterA");
            GridView* a = f.grid("mDataGridA");
            QTest::keyClick(a, Qt::Key_7);
            a->findChild<QAction*>("aClear")->trigger();
            // Only the progress box's own shortcuts are heard: Copy, which changes no grid,
            // would otherwise fill the clipboard.
            auto* copy = a->findChild<QAction*>("aCopy");
            QShortcutEvent shortcut(copy->shortcut(), 0);
            QCoreApplication::sendEvent(copy, &shortcut);
            QTest::qWait(300); // long enough for the screen reader's press to arrive
            if (!box)
                return;
            auto* cancel = box->findChild<QPushButton*>();
            QVERIFY(cancel);
            box->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(box));
            switch (press) {
            case Press::Click:
                QTest::mouseClick(cancel, Qt::LeftButton);
                break;
            case Press::Space:
            case Press::Return:
                cancel->setFocus(Qt::TabFocusReason);
                QVERIFY(cancel->hasFocus());
                QTest::keyClick(cancel, press == Press::Space ? Qt::Key_Space : Qt::Key_Return);
                break;
            case Press::Escape:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            }
            // The work goes on only once the window has heard the stop.
            QTRY_VERIFY_WITH_TIMEOUT(box->wasCanceled(), 5000);
            sawCancel = true;
        });
        f.click("cAdd");
        release = true;
        QVERIFY(sawBox);
        QVERIFY(sawCancel);
        QCOMPARE(grids(), before);
        QCOMPARE(f.sizeBoxes(), boxesBefore);
        QCOMPARE(QGuiApplication::clipboard()->text(), "kept");
        QVERIFY(!f.window->findChild<QProgressDialog*>("progress"));
        QVERIFY(!f.box("tInputA")->isVisible());
        if (late)
            QVERIFY(discard::testing::Waiting() >= 1);
        // The window works as before once the operation has ended.
        memory::testing::FailAllocations({});
        f.click("cAdd");
        if (late) {
            QCOMPARE(f.grid("mDataGridR")->Rows(), n);
            QCOMPARE(f.grid("mDataGridR")->Cols(), n);
            QCOMPARE(f.grid("mDataGridR")->TextMatrix(n - 1, n - 1), "2");
        } else {
            QCOMPARE(Texts(*f.grid("mDataGridR")), QStringList({"19", "22", "43", "50"}));
        }
    }

    void lateStopFreesAwayFromTheOperation_data() {
        QTest::addColumn<int>("stopAt");
        QTest::newRow("stopped at the last report of the writing") << 1;
        QTest::newRow("stopped once the whole result is written") << 2;
    }
    // A stop late in the writing of a large result discards the written store and the values:
    // the operation returns before either is freed, and both are freed afterwards.
    void lateStopFreesAwayFromTheOperation() {
        // Answers no the stopAt-th time it hears the whole share done: the writing's last
        // report comes first, then the operation's own last look before it hands the result in.
        struct StoppingBench : MemoryWorkbench {
            int stopAt = 0;
            int ends = 0;
            bool KeepGoing(double done) override { return done < 1.0 || ++ends != stopAt; }
        };
        QFETCH(int, stopAt);
        StoppingBench bench;
        bench.stopAt = stopAt;
        Load(bench.a, Filled(1000, 1, "1"));
        Load(bench.b, Filled(1, 1000, "2"));
        const WorkbenchState before = StateOf(bench);
        {
            const FreeingHeld freeing;
            cEvaluate(bench).MultiplyMatrix();
            QCOMPARE(bench.ends, stopAt);
            QCOMPARE(bench.messages.shown, std::vector<RecordingMessages::Message>{});
            QVERIFY(StateOf(bench) == before);
            QCOMPARE(discard::testing::Waiting(), std::size_t{2});
        }
        QCOMPARE(discard::testing::Waiting(), std::size_t{0});
    }

    void failedAllocationChangesNothing_data() {
        QTest::addColumn<QString>("option");
        QTest::newRow("multiply") << "oMultiply";
        QTest::newRow("move") << "oMove";
        QTest::newRow("inverse") << "oInverse";
    }
    // The message box is a real one: title, text and one OK button.
    void failedAllocationChangesNothing() {
        QFETCH(QString, option);
        const SeamReset reset;
        f.fillGrid("mDataGridA", 2, 2, {"1", "2", "3", "5"});
        f.fillGrid("mDataGridB", 2, 2, {"5", "6", "7", "8"});
        f.fillGrid("mDataGridR", 1, 3, {"9", "8", "7"});
        f.click("Command1");
        f.choose(option.toLatin1().constData());
        const QList<GridSnapshot> before = grids();
        const QStringList boxesBefore = f.sizeBoxes();
        memory::testing::FailAllocations([](std::size_t, memory::Use) { return true; });
        f.click("cAdd");
        const QList<SeenBox> seen = f.takeBoxes();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().title, "Error");
        QCOMPARE(seen.first().text, "The Result Is Too Large For The Memory Of This Computer");
        QCOMPARE(seen.first().buttons, QStringList({"OK"}));
        QCOMPARE(grids(), before);
        QCOMPARE(f.sizeBoxes(), boxesBefore);
    }

    // A number text of 40000 characters (1.000...0e5, which is 100000) is stored whole, in a
    // cell and in a size box.
    void longTextsAreKeptWhole() {
        const QString cell = "1." + QString(40000, '0') + "e5";
        f.enterSize('A', "1." + QString(40000, '0'), "1");
        QCOMPARE(f.grid("mDataGridA")->Rows(), 1);
        f.clickCell("mDataGridA", 0, 0);
        QLineEdit* editor = f.box("tInputA");
        QVERIFY(editor->isVisible());
        editor->insert(cell);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(QString::fromStdString(f.grid("mDataGridA")->TextMatrix(0, 0)), cell);
        f.enterSize('B', "1", "1");
        f.fillGrid("mDataGridB", 1, 1, {"1"});
        f.click("Command1");
        f.choose("oMultiply");
        f.click("cAdd");
        QCOMPARE(Texts(*f.grid("mDataGridR")), QStringList({"100000"}));
    }
};

QTEST_MAIN(LongWorkTest)
#include "tst_longwork.moc"
