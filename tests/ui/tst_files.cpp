/*
 * Drives opening and saving of matrix files through a real window and checks the grids, the size
 * boxes, the message boxes and the bytes on disk. A test fills a grid, decides what the file
 * dialog will answer, chooses the menu item, and then compares snapshots. The answer comes from a
 * picker put in by pickPath, or from DialogAnswer where the dialog itself is under test. Failures
 * are provoked through process-wide switches (a file size limit, the memory hooks, the default
 * locale), so the helpers that set the first two put them back when their scope ends. Refusals are
 * checked against a snapshot taken before the attempt.
 */
#include "support/FileGestures.h"
#include "support/WindowFixture.h"

#include "evaluate/Memory.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A file that cannot be opened gives a text of its own, so that a comparison tells a missing file
// from an empty one.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

constexpr char kCsvFilter[] = "Comma-separated values (*.csv)";
constexpr char kTsvFilter[] = "Tab-separated values (*.tsv *.txt)";
constexpr char kMarketFilter[] = "Matrix Market (*.mtx)";
// Shares the *.csv pattern with the first filter, so only the filter's whole text tells the two
// CSV forms apart. The tests also look it up by that text among the filters offered.
constexpr char kSemicolonFilter[] = "CSV with semicolons and decimal commas (*.csv)";

// Makes a write of more than a few bytes to any file fail, as a full disk does, until it goes.
class FullDisk {
public:
    // Lowers only the soft limit, which a process may raise again up to the hard one, so the
    // destructor can restore it without privileges. The limit holds for the whole process, so
    // files the test prepares must be written before this object exists.
    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &former_);
        // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write return an error instead, so this comes before the limit is lowered.
        formerSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = former_;
        small.rlim_cur = 4;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    // Undoes the constructor in reverse: the limit is back before the signal regains its former
    // handling.
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &former_);
        std::signal(SIGXFSZ, formerSignal_);
    }
    // A copy would restore the limit a second time, perhaps while another object still relies on
    // the small one.
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit former_{};
    void (*formerSignal_)(int) = nullptr;
};

// Writes nothing into a named pipe, but ends it whenever someone opens it for reading: a reader
// sees an empty file instead of waiting for ever.
class PipeCloser {
public:
    // The thread starts while the members are being initialised and keeps its own copy of the
    // path, so the caller's byte array may be a temporary.
    explicit PipeCloser(const QByteArray& path)
        : thread_([this, path] {
              while (!stop_.load()) {
                  // Without O_NONBLOCK this open would wait for a reader and the destructor could
                  // never join. With it, the open fails at once while nobody reads, and the loop
                  // tries again 5 ms later.
                  const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0)
                      ::close(fd);
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    // The flag must be set before the join, or the loop would not end. The wait is about one 5 ms
    // sleep at most.
    ~PipeCloser() {
        stop_.store(true);
        thread_.join();
    }

private:
    // Declared before thread_ because members are initialised in that order: the thread reads this
    // flag as soon as it runs.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

// Qt Test runs all the slots on one object, so both folders and the two dialog lists carry over
// from test to test. Tests that compare the whole of dialogs_ clear it first, and the others look
// only at its last entry.
class FilesTest : public WindowTest {
    Q_OBJECT
private:
    QTemporaryDir settingsFolder_;
    QTemporaryDir folder_;
    // The dialogs asked for, and the folder each was given.
    QList<GridFiles::FileDialog> dialogs_;
    // Grows together with dialogs_: entry i of both lists belongs to the same dialog.
    QStringList folders_;

    // The next dialog gives this path.
    void pickPath(const QString& path) {
        // The picker stays in place after one dialog, so later dialogs get the same path until
        // pickPath is called again. An empty path stands for a canceled dialog.
        f.window->SetFilePathPicker(
            [this, path](GridFiles::FileDialog dialog, const QString& folder) {
                dialogs_ << dialog;
                folders_ << folder;
                return path;
            });
    }
    QString inFolder(const QString& name) const { return folder_.filePath(name); }
    // Copies the state of A, B and R in that order, so one comparison shows a change in any of
    // them.
    QList<GridSnapshot> grids() const {
        return {Snapshot(*f.grid("mDataGridA")), Snapshot(*f.grid("mDataGridB")),
                Snapshot(*f.grid("mDataGridR"))};
    }

private slots:
    void initTestCase() {
        QVERIFY(settingsFolder_.isValid() && folder_.isValid());
        // The remembered folder goes to a folder of the test's own, not the user's settings.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        // The format and the path must be set before the first QSettings object is made, since
        // they do not affect objects that already exist. A default-made QSettings then reads and
        // writes below settingsFolder_.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder_.path());
        QSettings().clear();
    }

    // The grid takes the file's size exactly, shrinking or growing, formatted as "E" leaves it.
    void openFillsTheGrid_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<GridSnapshot>("expected");
        // The line a,b,c is taken as a header and not counted, so one row of three columns
        // remains.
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
        // The default locale is changed before the window is opened again, so the window starts
        // with the decimal comma.
        if (separator == ",") {
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
            f.open();
        }
        const QString path = inFolder(name);
        WriteFile(path, contents);
        // Every cell starts as 9 in a grid larger than any of the files, so a row, column or text
        // left over from before the open shows in the snapshot.
        f.fillGrid("mDataGridA", 4, 4, QStringList(16, "9"));
        f.box("tRowsA")->setText("4");
        f.box("tColumnsA")->setText("4");
        pickPath(path);
        f.chooseFromMenu("mDataGridA", 0, 0, "Open...");
        QVERIFY(f.boxes.seen.isEmpty());
        GridView* a = f.grid("mDataGridA");
        QCOMPARE(Snapshot(*a), expected);
        // The boxes come as A's rows and columns, then B's. Only A's pair follows the file.
        QCOMPARE(f.sizeBoxes(), QStringList({QString::number(expected.rows),
                                             QString::number(expected.cols), "2", "2"}));
        for (int c = 0; c < expected.cols; ++c) {
            QCOMPARE(a->ColWidth(c), 560);
            QCOMPARE(a->ColAlignment(c), std::int16_t(0));
        }
        for (int r = 0; r < expected.rows; ++r)
            QCOMPARE(a->RowHeight(r), 280);
        QCOMPARE(dialogs_.last(), GridFiles::FileDialog::Open);
        // The next dialog opens in the folder of this file.
        f.chooseFromMenu("mDataGridB", 0, 0, "Open...");
        // The picker still answers with the same file, so B opens it too. What counts here is the
        // folder handed to that second dialog.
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
        // The array form lists values column by column: the rows 0.5,-2,3 and 4,1E+16,.25 come out
        // as 0.5, 4, then -2, 1E+16, then 3, .25. The texts are written as they stand in the
        // cells, not reformatted.
        QTest::newRow("mtx") << "."
                             << "m.mtx"
                             << "m.mtx"
                             << QByteArray("%%MatrixMarket matrix array real general\n2 3\n0.5\n4\n"
                                           "-2\n1E+16\n3\n.25\n");
        QTest::newRow("no extension takes .csv")
            << "."
            << "plain"
            << "plain.csv" << QByteArray("0.5,-2,3\n4,1E+16,.25\n");
        // The cells hold 0,5 and ,25 here, but the comma already separates the columns, so the
        // file gets decimal points and equals the one from the point locale.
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
        // Takes its text by value because replace() changes it in place. With a comma, 0.5 becomes
        // 0,5, while 1E+16 has no point and stays.
        const auto n = [&](QString text) { return text.replace(".", separator); };
        const QStringList texts{n("0.5"), "-2", "3", "4", n("1E+16"), n(".25")};
        f.fillGrid("mDataGridA", 2, 3, texts);
        pickPath(inFolder(chosen));
        f.chooseFromMenu("mDataGridA", 0, 0, "Save As...");
        QVERIFY(f.boxes.seen.isEmpty());
        QCOMPARE(dialogs_.last(), GridFiles::FileDialog::Save);
        QCOMPARE(Contents(inFolder(saved)), contents);
        // Reads the name that was really written, which differs from the chosen one where an
        // extension was added: plain became plain.csv.
        pickPath(inFolder(saved));
        f.chooseFromMenu("mDataGridB", 0, 0, "Open...");
        QVERIFY(f.boxes.seen.isEmpty());
        QCOMPARE(Snapshot(*f.grid("mDataGridB")), (GridSnapshot{2, 3, texts}));
        // Opening into B sets its boxes to 2 and 3. Filling A through the fixture does not touch
        // A's boxes, which still read 2 and 2.
        QCOMPARE(f.sizeBoxes(), QStringList({"2", "2", "2", "3"}));
    }

    // Nothing is computed first: the four zeros below the size line are what R holds from the
    // start.
    void resultGridSaves() {
        pickPath(inFolder("r.mtx"));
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
        // The message gives both the matrix row and the line of the file. They agree here because
        // the first line is numeric and so counts as row 1.
        QTest::newRow("a cell that is no number")
            << "bad.csv" << QByteArray("1,2\n3,x\n")
            << "Row 2, Column 2 Of bad.csv On Line 2 Is Not A Number";
        QTest::newRow("a bad Matrix Market entry")
            << "bad.mtx"
            << QByteArray("%%MatrixMarket matrix coordinate real general\n2 2 1\n1 9 1\n")
            << "Line 3 Of bad.mtx Is Not A Matrix Market Entry";
        QTest::newRow("complex") << "c.mtx"
                                 << QByteArray("%%MatrixMarket matrix array complex general\n")
                                 << "The Complex Or Hermitian Matrix Of c.mtx Cannot Be Read";
        // The size is within the limit for each side, but 32767 x 32767 asks for 1073676289 values
        // and the file has one. The refusal must name both counts.
        QTest::newRow("a Matrix Market size its values cannot fill")
            << "big.mtx" << QByteArray("%%MatrixMarket matrix array real general\n32767 32767\n1\n")
            << "The File big.mtx Has 1 Entries Where Line 2 Gives 1073676289";
        QTest::newRow("a file that is not there")
            << "missing.csv" << QByteArray() << "Cannot Read The File missing.csv";
    }
    void refusedOpenChangesNothing() {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        // Empty contents mark the row whose file must not exist.
        if (!contents.isEmpty())
            WriteFile(inFolder(name), contents);
        f.fillGrid("mDataGridA", 3, 2, {"1", "2", "3", "4", "5", "6"});
        f.grid("mDataGridB")->SetTextMatrix(1, 1, "7");
        // The box now says 5 rows while B has another number, so an open that brought the boxes
        // into line with the grids would be noticed.
        f.box("tRowsB")->setText("5");
        const QList<GridSnapshot> before = grids();
        const QStringList boxes = f.sizeBoxes();
        pickPath(inFolder(name));
        f.chooseFromMenu("mDataGridA", 0, 0, "Open...");
        const QList<SeenBox> seen = f.takeBoxes();
        // This comparison also guards the next line: it leaves the test unless there is exactly
        // one box, so first() is never called on an empty list.
        QCOMPARE(MessageTexts(seen), QStringList({message}));
        QCOMPARE(seen.first().title, QString("Error"));
        QCOMPARE(grids(), before);
        QCOMPARE(f.sizeBoxes(), boxes);
    }

    // An empty cell is refused before anything is written: a former file stays whole.
    void saveWithAnEmptyCellWritesNothing() {
        const QString path = inFolder("kept.csv");
        WriteFile(path, "former\n");
        // Only the last cell is empty. A save that wrote while it checked would already have put
        // out the first three values by then.
        f.fillGrid("mDataGridB", 2, 2, {"1", "2", "3", ""});
        pickPath(path);
        f.chooseFromMenu("mDataGridB", 0, 0, "Save As...");
        QCOMPARE(MessageTexts(f.takeBoxes()),
                 QStringList({"Row 2, Column 2 Is Empty: The Grid Is Not Saved"}));
        QCOMPARE(Contents(path), QByteArray("former\n"));
        // The folder is shared with other tests, so the list is narrowed to names containing
        // "kept". A temporary file named after the target would show up here.
        QCOMPARE(QDir(folder_.path()).entryList(QDir::Files).filter("kept"),
                 QStringList({"kept.csv"}));
    }

    void saveIntoAMissingFolderFails() {
        f.fillGrid("mDataGridA", 1, 1, {"1"});
        // The folder nowhere is never created. The message gives the bare file name, not the path.
        pickPath(inFolder("nowhere/m.csv"));
        f.chooseFromMenu("mDataGridA", 0, 0, "Save As...");
        QCOMPARE(MessageTexts(f.takeBoxes()), QStringList({"Cannot Write The File m.csv"}));
    }

    void canceledDialogsDoNothing() {
        const QList<GridSnapshot> before = grids();
        dialogs_.clear();
        // A null string makes both dialogs below count as canceled. They must still be asked for,
        // which dialogs_ proves.
        pickPath(QString());
        f.chooseFromMenu("mDataGridA", 0, 0, "Open...");
        f.chooseFromMenu("mDataGridA", 0, 0, "Save As...");
        QCOMPARE(dialogs_, (QList{GridFiles::FileDialog::Open, GridFiles::FileDialog::Save}));
        QCOMPARE(grids(), before);
        QVERIFY(f.boxes.seen.isEmpty());
    }

    // The dialog's chosen filter decides the form and the extension of a bare name; a name's
    // own extension decides over it. Each file opens into B as the grid was.
    void saveDialogChoosesTheForm_data() {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QByteArray>("contents");
        const QByteArray csv("0.5,-2,3\n4,1E+16,.25\n");
        const QByteArray market("%%MatrixMarket matrix array real general\n2 3\n0.5\n4\n-2\n"
                                "1E+16\n3\n.25\n");
        QTest::newRow("csv: a bare name takes .csv") << "." << kCsvFilter << "m"
                                                     << "m.csv" << csv;
        QTest::newRow("Matrix Market: a bare name takes .mtx") << "." << kMarketFilter << "m"
                                                               << "m.mtx" << market;
        QTest::newRow("tsv: a bare name takes .tsv")
            << "." << kTsvFilter << "m"
            << "m.tsv" << QByteArray("0.5\t-2\t3\n4\t1E+16\t.25\n");
        // The filter says CSV but the typed name ends in .mtx, so the file must hold the Matrix
        // Market form under exactly that name.
        QTest::newRow("the name's extension decides over the filter")
            << "." << kCsvFilter << "m.mtx"
            << "m.mtx" << market;
        QTest::newRow("comma locale: csv keeps commas and point decimals")
            << "," << kCsvFilter << "m"
            << "m.csv" << csv;
        // With semicolons between the columns the decimal comma is free, so the cells are written
        // as they stand: ,25 and not .25.
        QTest::newRow("comma locale: semicolons and decimal commas")
            << "," << kSemicolonFilter << "m"
            << "m.csv" << QByteArray("0,5;-2;3\n4;1E+16;,25\n");
    }
    void saveDialogChoosesTheForm() {
        QFETCH(QString, separator);
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QFETCH(QByteArray, contents);
        if (separator == ",") {
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
            f.open();
        }
        // A folder of its own for each row lets the test compare the complete list of files, so a
        // second file under the bare name would be caught.
        QTemporaryDir folder;
        // The dialog starts in the remembered folder, which is where the bare name typed into it
        // is meant to land.
        QSettings().setValue("files/lastFolder", folder.path());
        const auto n = [&](QString text) { return text.replace(".", separator); };
        const QStringList texts{n("0.5"), "-2", "3", "4", n("1E+16"), n(".25")};
        f.fillGrid("mDataGridA", 2, 3, texts);
        // Must exist before the menu item is chosen: the checks right after that call expect the
        // dialog to have been answered already.
        DialogAnswer answer(filter, typed);
        f.chooseFromMenu("mDataGridA", 0, 0, "Save As...");
        QVERIFY(answer.answered);
        QVERIFY(f.boxes.seen.isEmpty());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({saved}));
        QCOMPARE(Contents(folder.filePath(saved)), contents);
        // The comma form is offered only where the locale writes decimal commas.
        QCOMPARE(answer.offered.contains(kSemicolonFilter), separator == ",");
        // From here on a picker answers in place of the dialog, as only the save was to go through
        // it.
        pickPath(folder.filePath(saved));
        f.chooseFromMenu("mDataGridB", 0, 0, "Open...");
        QVERIFY(f.boxes.seen.isEmpty());
        QCOMPARE(Snapshot(*f.grid("mDataGridB")), (GridSnapshot{2, 3, texts}));
    }

    // A bare name whose completed name exists is asked about; answered No, nothing is written.
    void saveAsksBeforeReplacingTheCompletedName() {
        QTemporaryDir folder;
        const QString path = folder.filePath("m.csv");
        WriteFile(path, "former\n");
        QSettings().setValue("files/lastFolder", folder.path());
        f.fillGrid("mDataGridA", 1, 1, {"1"});
        DialogAnswer answer(kCsvFilter, "m");
        f.chooseFromMenu("mDataGridA", 0, 0, "Save As...");
        const QList<SeenBox> seen = f.takeBoxes();
        QCOMPARE(seen.size(), 1);
        // The user typed m, so finding m.csv in the question shows that the extension was added
        // before the check for an existing file.
        QVERIFY2(seen.first().text.contains("m.csv"), qPrintable(seen.first().text));
        QCOMPARE(Contents(path), QByteArray("former\n"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({"m.csv"}));
    }

    // A write the disk refuses, however late, shows one box and leaves the former file whole,
    // with no temporary file beside it.
    void saveOntoAFullDiskKeepsTheFormerFile() {
        QTemporaryDir folder;
        const QString path = folder.filePath("kept.csv");
        WriteFile(path, "former\n");
        f.fillGrid("mDataGridA", 1, 2, {"123456789", "2"});
        pickPath(path);
        {
            // Lives only for the save. The limit would otherwise also hit later writes of this
            // process, such as a test log that goes to a file.
            const FullDisk full;
            f.chooseFromMenu("mDataGridA", 0, 0, "Save As...");
        }
        QCOMPARE(MessageTexts(f.takeBoxes()), QStringList({"Cannot Write The File kept.csv"}));
        QCOMPARE(Contents(path), QByteArray("former\n"));
        // Hidden and system entries are listed too, as a temporary file left behind may be one of
        // them and a plain listing would miss it.
        QCOMPARE(
            QDir(folder.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList({"kept.csv"}));
    }

    // What is no regular file is refused without being read: a pipe, an endless device, a
    // folder.
    void openRefusesWhatIsNoFile_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("a named pipe") << "pipe"
                                      << "Cannot Read The File pipe";
        // An absolute path passes through absoluteFilePath() unchanged, so this row leaves the
        // temporary folder. The message still shows only the last part, zero.
        QTest::newRow("an endless device") << "/dev/zero"
                                           << "Cannot Read The File zero";
        QTest::newRow("a folder") << "folder.csv"
                                  << "Cannot Read The File folder.csv";
    }
    // The pipe and the folder are made for every row, though each row opens only one target. The
    // closer is declared after the folder, so its thread has ended before the folder is removed.
    void openRefusesWhatIsNoFile() {
        QFETCH(QString, path);
        QFETCH(QString, message);
        QTemporaryDir folder;
        QVERIFY(::mkfifo(QFile::encodeName(folder.filePath("pipe")).constData(), 0600) == 0);
        QVERIFY(QDir(folder.path()).mkdir("folder.csv"));
        const QString target = QDir(folder.path()).absoluteFilePath(path);
        // Were the pipe opened, it ends at once rather than holding the test.
        const PipeCloser closer(QFile::encodeName(folder.filePath("pipe")));
        f.fillGrid("mDataGridA", 1, 2, {"1", "2"});
        const QList<GridSnapshot> before = grids();
        pickPath(target);
        f.chooseFromMenu("mDataGridA", 0, 0, "Open...");
        QCOMPARE(MessageTexts(f.takeBoxes()), QStringList({message}));
        QCOMPARE(grids(), before);
    }

    // A file the memory cannot hold, or an allocation that fails while it is read, shows the
    // too-large box and changes nothing.
    void openBeyondTheMemoryChangesNothing_data() {
        QTest::addColumn<bool>("claimFails");
        QTest::newRow("larger than the memory left") << false;
        QTest::newRow("an allocation fails") << true;
    }
    void openBeyondTheMemoryChangesNothing() {
        QFETCH(bool, claimFails);
        const QString path = inFolder("big.csv");
        // The line is 4 bytes long, so 256 of them make 1024 bytes, just more than the 1000 that
        // the first case reports as available.
        WriteFile(path, QByteArray("1,2\n").repeated(256));
        // Set up before either hook is changed, because a failing QCOMPARE returns from the test
        // at once and the hooks would otherwise stay on for the tests after it.
        const auto restore = qScopeGuard([] {
            memory::testing::SetAvailableBytes(std::nullopt);
            memory::testing::FailAllocations({});
        });
        if (claimFails)
            memory::testing::FailAllocations([](std::size_t, memory::Use) { return true; });
        else
            memory::testing::SetAvailableBytes(1000);
        f.fillGrid("mDataGridA", 1, 2, {"1", "2"});
        const QList<GridSnapshot> before = grids();
        const QStringList boxes = f.sizeBoxes();
        pickPath(path);
        f.chooseFromMenu("mDataGridA", 0, 0, "Open...");
        QCOMPARE(MessageTexts(f.takeBoxes()),
                 QStringList({"The Result Is Too Large For The Memory Of This Computer"}));
        QCOMPARE(grids(), before);
        QCOMPARE(f.sizeBoxes(), boxes);
    }

    // A read held up on its worker shows the progress box, and its Cancel ends the read with
    // nothing changed and no message.
    void longOpenShowsProgressAndCancels() {
        const QString path = inFolder("slow.csv");
        WriteFile(path, "1,2\n3,4\n");
        f.fillGrid("mDataGridA", 1, 2, {"1", "2"});
        const QList<GridSnapshot> before = grids();
        const QStringList boxes = f.sizeBoxes();
        // Both are atomic because the hook below runs on the reading thread while the test sets
        // release on its own.
        std::atomic<bool> release{false};
        std::atomic<int> held{0};
        // The first claim of the read waits until the test lets it go.
        memory::testing::FailAllocations([&](std::size_t, memory::Use) {
            // fetch_add gives 0 only to the first claim, so later ones pass without waiting. The
            // 20 seconds bound the wait if the progress box never appears.
            if (held.fetch_add(1) == 0) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!release && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Returning false lets the claim succeed, so the read can only be ended by Cancel and
            // not by a lack of memory.
            return false;
        });
        // Declared after release and held, so it runs before they are destroyed. It lets a waiting
        // claim go first and then removes the hook that refers to them.
        const auto restore = qScopeGuard([&] {
            release = true;
            memory::testing::FailAllocations({});
        });
        bool canceled = false;
        QTimer poll;
        poll.setInterval(10);
        // Runs from the event loop while the menu choice below is still under way, which is why
        // the timer is started before it. Ticks before the box is visible do nothing.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = f.window->findChild<QProgressDialog*>("progress");
            if (canceled || !box || !box->isVisible())
                return;
            // Set before the click, since handling the click may run further timer ticks and they
            // must not click again.
            canceled = true;
            auto* cancel = box->findChild<QPushButton*>();
            QVERIFY(cancel);
            QTest::mouseClick(cancel, Qt::LeftButton);
            // Released only after the click, so the read is already canceled when it goes on and
            // cannot finish first.
            release = true;
        });
        poll.start();
        pickPath(path);
        f.chooseFromMenu("mDataGridA", 0, 0, "Open...");
        QVERIFY(canceled);
        QVERIFY(f.boxes.seen.isEmpty());
        QCOMPARE(grids(), before);
        QCOMPARE(f.sizeBoxes(), boxes);
        QVERIFY(!f.window->Working());
    }

    // Open and Save As have their keys on a focused grid, the platform's or else Ctrl+O and
    // Ctrl+Shift+S; R opens nothing.
    void keysOpenAndSave() {
        dialogs_.clear();
        pickPath(QString());
        // The same two keys go to both grids, but only three dialogs are expected: two from A,
        // then the Save of R.
        for (const char* name : {"mDataGridA", "mDataGridR"}) {
            GridView* grid = f.grid(name);
            grid->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(grid, Qt::Key_O, Qt::ControlModifier);
            QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        }
        QCOMPARE(dialogs_, (QList{GridFiles::FileDialog::Open, GridFiles::FileDialog::Save,
                                  GridFiles::FileDialog::Save}));
        QVERIFY(f.boxes.seen.isEmpty());
    }

    void dropOntoBOpensTheFile() {
        const QString path = inFolder("dropped.csv");
        WriteFile(path, "1,2\n3,4\n5,6\n");
        QWidget* port = f.grid("mDataGridB")->viewport();
        QMimeData text;
        text.setText("1,2");
        // Plain text is refused as a drop, even though it would read as a row of numbers.
        QVERIFY(!Drop(port, &text));
        QMimeData files;
        // The web address comes first on purpose: the local file must be picked out of the list,
        // not simply the first entry.
        files.setUrls({QUrl("https://lumetra.example/m.csv"), QUrl::fromLocalFile(path)});
        QVERIFY(Drop(port, &files));
        // The open may finish after the drop event has returned, so this keeps running the event
        // loop until the grid matches or the time is up. The checks below rely on that wait.
        QTRY_COMPARE(Snapshot(*f.grid("mDataGridB")),
                     (GridSnapshot{3, 2, {"1", "2", "3", "4", "5", "6"}}));
        QCOMPARE(f.sizeBoxes(), QStringList({"2", "2", "3", "2"}));
        QCOMPARE(Snapshot(*f.grid("mDataGridA")), (GridSnapshot{2, 2, {"", "", "", ""}}));
        QVERIFY(f.boxes.seen.isEmpty());
    }
};

QTEST_MAIN(FilesTest)
#include "tst_files.moc"
