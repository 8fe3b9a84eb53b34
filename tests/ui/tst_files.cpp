#include "support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

namespace {

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

void WriteFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Drags the data over the widget and drops it there, as a file manager does.
bool Drop(QWidget* target, QMimeData* data) {
    const QPointF at(10, 10);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace

class FilesTest : public WindowTest {
    Q_OBJECT
private:
    QTemporaryDir settingsFolder_;
    QTemporaryDir folder_;
    // The dialogs asked for, and the folder each was given.
    QList<fLumetra::FileDialog> dialogs_;
    QStringList folders_;

    // The next dialog gives this path.
    void choose(const QString& path) {
        f.window->SetFileChooser([this, path](fLumetra::FileDialog dialog, const QString& folder) {
            dialogs_ << dialog;
            folders_ << folder;
            return path;
        });
    }
    QString inFolder(const QString& name) const { return folder_.filePath(name); }
    QList<GridSnapshot> grids() const {
        return {Snapshot(*f.grid("mDataGridA")), Snapshot(*f.grid("mDataGridB")),
                Snapshot(*f.grid("mDataGridR"))};
    }

private slots:
    void initTestCase() {
        QVERIFY(settingsFolder_.isValid() && folder_.isValid());
        // The remembered folder goes to a folder of the test's own, not the user's settings.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder_.path());
        QSettings().clear();
    }

    // The grid takes the file's size exactly, shrinking or growing, formatted as "E" leaves it.
    void openFillsTheGrid_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<GridSnapshot>("expected");
        QTest::newRow("csv with a header") << "m.csv" << QByteArray("a,b,c\n1,2.5,3\n") << "."
                                           << GridSnapshot{1, 3, {"1", "2.5", "3"}};
        QTest::newRow("Matrix Market coordinate")
            << "m.mtx"
            << QByteArray("%%MatrixMarket matrix coordinate real general\n3 1 1\n2 1 -4.5\n") << "."
            << GridSnapshot{3, 1, {"0", "-4.5", "0"}};
        QTest::newRow("comma locale: point decimals take the comma")
            << "m.tsv" << QByteArray("1.5\t2\n") << "," << GridSnapshot{1, 2, {"1,5", "2"}};
    }
    void openFillsTheGrid() {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(QString, separator);
        QFETCH(GridSnapshot, expected);
        if (separator == ",") {
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
            f.open();
        }
        const QString path = inFolder(name);
        WriteFile(path, contents);
        f.fillGrid("mDataGridA", 4, 4, QStringList(16, "9"));
        f.box("tRowsA")->setText("4");
        f.box("tColumnsA")->setText("4");
        choose(path);
        f.chooseFromMenu("mDataGridA", 0, 0, "Open...");
        QVERIFY(f.boxes.seen.isEmpty());
        GridView* a = f.grid("mDataGridA");
        QCOMPARE(Snapshot(*a), expected);
        QCOMPARE(f.sizeBoxes(), QStringList({QString::number(expected.rows),
                                             QString::number(expected.cols), "2", "2"}));
        for (int c = 0; c < expected.cols; ++c) {
            QCOMPARE(a->ColWidth(c), 560);
            QCOMPARE(a->ColAlignment(c), std::int16_t(0));
        }
        for (int r = 0; r < expected.rows; ++r)
            QCOMPARE(a->RowHeight(r), 280);
        QCOMPARE(dialogs_.last(), fLumetra::FileDialog::Open);
        // The next dialog opens in the folder of this file.
        f.chooseFromMenu("mDataGridB", 0, 0, "Open...");
        QCOMPARE(folders_.last(), QDir(folder_.path()).absolutePath());
        QVERIFY(f.boxes.seen.isEmpty());
    }

    // A grid saved in each form gives the file's text, and the file opened into B gives the
    // grid's texts back.
    void saveAndReadBack_data() {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("csv") << "."
                             << "m.csv"
                             << "m.csv" << QByteArray("0.5,-2,3\n4,1E+16,.25\n");
        QTest::newRow("tsv") << "."
                             << "m.tsv"
                             << "m.tsv" << QByteArray("0.5\t-2\t3\n4\t1E+16\t.25\n");
        QTest::newRow("mtx") << "."
                             << "m.mtx"
                             << "m.mtx"
                             << QByteArray("%%MatrixMarket matrix array real general\n2 3\n0.5\n4\n"
                                           "-2\n1E+16\n3\n.25\n");
        QTest::newRow("no extension takes .csv")
            << "."
            << "plain"
            << "plain.csv" << QByteArray("0.5,-2,3\n4,1E+16,.25\n");
        QTest::newRow("comma locale: csv with point decimals")
            << ","
            << "m.csv"
            << "m.csv" << QByteArray("0.5,-2,3\n4,1E+16,.25\n");
    }
    void saveAndReadBack() {
        QFETCH(QString, separator);
        QFETCH(QString, chosen);
        QFETCH(QString, saved);
        QFETCH(QByteArray, contents);
        if (separator == ",") {
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
            f.open();
        }
        const auto n = [&](QString text) { return text.replace(".", separator); };
        const QStringList texts{n("0.5"), "-2", "3", "4", n("1E+16"), n(".25")};
        f.fillGrid("mDataGridA", 2, 3, texts);
        choose(inFolder(chosen));
        f.chooseFromMenu("mDataGridA", 0, 0, "Save As...");
        QVERIFY(f.boxes.seen.isEmpty());
        QCOMPARE(dialogs_.last(), fLumetra::FileDialog::Save);
        QCOMPARE(Contents(inFolder(saved)), contents);
        choose(inFolder(saved));
        f.chooseFromMenu("mDataGridB", 0, 0, "Open...");
        QVERIFY(f.boxes.seen.isEmpty());
        QCOMPARE(Snapshot(*f.grid("mDataGridB")), (GridSnapshot{2, 3, texts}));
        QCOMPARE(f.sizeBoxes(), QStringList({"2", "2", "2", "3"}));
    }

    void resultGridSaves() {
        choose(inFolder("r.mtx"));
        f.chooseFromMenu("mDataGridR", 0, 0, "Save As...");
        QVERIFY(f.boxes.seen.isEmpty());
        QCOMPARE(Contents(inFolder("r.mtx")),
                 QByteArray("%%MatrixMarket matrix array real general\n2 2\n0\n0\n0\n0\n"));
    }

    // A refused file shows one box naming it and leaves every grid and size box as it was.
    void refusedOpenChangesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("message");
        QTest::newRow("a cell that is no number") << "bad.csv" << QByteArray("1,2\n3,x\n")
                                                  << "Row 2, Column 2 Of bad.csv Is Not A Number";
        QTest::newRow("a bad Matrix Market entry")
            << "bad.mtx"
            << QByteArray("%%MatrixMarket matrix coordinate real general\n2 2 1\n1 9 1\n")
            << "Line 3 Of bad.mtx Is Not A Matrix Market Entry";
        QTest::newRow("complex") << "c.mtx"
                                 << QByteArray("%%MatrixMarket matrix array complex general\n")
                                 << "The Complex Or Hermitian Matrix Of c.mtx Cannot Be Read";
        QTest::newRow("a file that is not there")
            << "missing.csv" << QByteArray() << "Cannot Read The File missing.csv";
    }
    void refusedOpenChangesNothing() {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        if (!contents.isEmpty())
            WriteFile(inFolder(name), contents);
        f.fillGrid("mDataGridA", 3, 2, {"1", "2", "3", "4", "5", "6"});
        f.grid("mDataGridB")->SetTextMatrix(1, 1, "7");
        f.box("tRowsB")->setText("5");
        const QList<GridSnapshot> before = grids();
        const QStringList boxes = f.sizeBoxes();
        choose(inFolder(name));
        f.chooseFromMenu("mDataGridA", 0, 0, "Open...");
        const QList<SeenBox> seen = f.takeBoxes();
        QCOMPARE(BoxTexts(seen), QStringList({message}));
        QCOMPARE(seen.first().title, QString("Error"));
        QCOMPARE(grids(), before);
        QCOMPARE(f.sizeBoxes(), boxes);
    }

    // An empty cell is refused before anything is written: a former file stays whole.
    void saveWithAnEmptyCellWritesNothing() {
        const QString path = inFolder("kept.csv");
        WriteFile(path, "former\n");
        f.fillGrid("mDataGridB", 2, 2, {"1", "2", "3", ""});
        choose(path);
        f.chooseFromMenu("mDataGridB", 0, 0, "Save As...");
        QCOMPARE(BoxTexts(f.takeBoxes()),
                 QStringList({"Row 2, Column 2 Is Empty: The Grid Is Not Saved"}));
        QCOMPARE(Contents(path), QByteArray("former\n"));
        QCOMPARE(QDir(folder_.path()).entryList(QDir::Files).filter("kept"),
                 QStringList({"kept.csv"}));
    }

    void saveIntoAMissingFolderFails() {
        f.fillGrid("mDataGridA", 1, 1, {"1"});
        choose(inFolder("nowhere/m.csv"));
        f.chooseFromMenu("mDataGridA", 0, 0, "Save As...");
        QCOMPARE(BoxTexts(f.takeBoxes()), QStringList({"Cannot Write The File m.csv"}));
    }

    void canceledDialogsDoNothing() {
        const QList<GridSnapshot> before = grids();
        dialogs_.clear();
        choose(QString());
        f.chooseFromMenu("mDataGridA", 0, 0, "Open...");
        f.chooseFromMenu("mDataGridA", 0, 0, "Save As...");
        QCOMPARE(dialogs_, (QList{fLumetra::FileDialog::Open, fLumetra::FileDialog::Save}));
        QCOMPARE(grids(), before);
        QVERIFY(f.boxes.seen.isEmpty());
    }

    void dropOntoBOpensTheFile() {
        const QString path = inFolder("dropped.csv");
        WriteFile(path, "1,2\n3,4\n5,6\n");
        QWidget* port = f.grid("mDataGridB")->viewport();
        QMimeData text;
        text.setText("1,2");
        QVERIFY(!Drop(port, &text));
        QMimeData files;
        files.setUrls({QUrl("https://lumetra.example/m.csv"), QUrl::fromLocalFile(path)});
        QVERIFY(Drop(port, &files));
        QTRY_COMPARE(Snapshot(*f.grid("mDataGridB")),
                     (GridSnapshot{3, 2, {"1", "2", "3", "4", "5", "6"}}));
        QCOMPARE(f.sizeBoxes(), QStringList({"2", "2", "3", "2"}));
        QCOMPARE(Snapshot(*f.grid("mDataGridA")), (GridSnapshot{2, 2, {"", "", "", ""}}));
        QVERIFY(f.boxes.seen.isEmpty());
    }
};

QTEST_MAIN(FilesTest)
#include "tst_files.moc"
