#include "support/WindowFixture.h"

#include "evaluate/Memory.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QProgressDialog>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Undoes a test's use of the memory seam, however the test ends.
struct SeamReset {
    ~SeamReset() { memory::testing::FailClaims({}); }
};

void PressByAccessibility(QWidget* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

class LongWorkTest : public WindowTest {
    Q_OBJECT
private:
    QList<GridSnapshot> grids() const {
        return {Snapshot(*f.grid("mDataGridA")), Snapshot(*f.grid("mDataGridB")),
                Snapshot(*f.grid("mDataGridR"))};
    }

private slots:
    // An operation held up on its worker: the window shows the progress box, ignores every
    // other command, and Cancel ends the operation with nothing changed.
    void longOperationShowsProgressAndCancels() {
        const SeamReset reset;
        f.fillGrid("mDataGridA", 2, 2, {"1", "2", "3", "4"});
        f.fillGrid("mDataGridB", 2, 2, {"5", "6", "7", "8"});
        f.click("Command1");
        f.choose("oMultiply");
        f.box("tRowsA")->setText("3");
        const QList<GridSnapshot> before = grids();
        const QStringList boxesBefore = f.sizeBoxes();

        // The first matrix the operation allocates, on its worker, waits for the test.
        std::atomic<bool> release{false};
        std::atomic<int> held{0};
        memory::testing::FailClaims([&](std::size_t, memory::Use use) {
            if (use == memory::Use::Matrix && held.fetch_add(1) == 0) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!release && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return false;
        });

        bool sawBox = false;
        QTimer::singleShot(900, f.window.get(), [&] {
            const auto* box = f.window->findChild<QProgressDialog*>("progress");
            sawBox = box && box->isVisible() && box->labelText() == "Evaluating, Please Wait";
            // Commands that would change a grid, by mouse, key, menu and screen reader alike.
            PressByAccessibility(f.button("cAdd"));
            f.click("cEnterA");
            GridView* a = f.grid("mDataGridA");
            QTest::keyClick(a, Qt::Key_7);
            a->findChild<QAction*>("aClear")->trigger();
            QTest::qWait(300); // long enough for the screen reader's press to arrive
            if (box) {
                auto* cancel = box->findChild<QPushButton*>();
                if (cancel)
                    QTest::mouseClick(cancel, Qt::LeftButton);
            }
            release = true;
        });
        f.click("cAdd");
        release = true;
        QVERIFY(sawBox);
        QCOMPARE(grids(), before);
        QCOMPARE(f.sizeBoxes(), boxesBefore);
        QVERIFY(!f.window->findChild<QProgressDialog*>("progress"));
        QVERIFY(!f.box("tInputA")->isVisible());
        // The window works as before once the operation has ended.
        memory::testing::FailClaims({});
        f.click("cAdd");
        QCOMPARE(Texts(*f.grid("mDataGridR")), QStringList({"19", "22", "43", "50"}));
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
        memory::testing::FailClaims([](std::size_t, memory::Use) { return true; });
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
