/*
 * Starts the built program as a child process and compares what it prints and its exit code with
 * exact expected texts. The two table-driven tests hand each row's arguments to RunWithoutDisplay,
 * which waits for the end and returns an Outcome; they check that the run finished before they
 * look at the rest. The window test starts its own process, because there a program that is still
 * running is the success.
 */
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QtTest>

// The built program as a user starts it from a terminal: it answers --help and --version,
// refuses every other argument, and needs no display for either; with no argument it opens its
// window.
class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void refuses_data();
    void refuses();
    void withoutArgumentsTheWindowStaysOpen();
};

namespace {

// LUMETRA_PROGRAM has to be a string literal at compile time, since QStringLiteral accepts nothing
// else.
const QString kProgram = QStringLiteral(LUMETRA_PROGRAM);

// The defaults describe a run that did not end: the texts stay empty and exitCode stays -1, so
// finished has to be checked first.
struct Outcome {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program to its end with no display of any kind in its environment.
Outcome RunWithoutDisplay(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only this copy changes; the environment of the test process keeps its variables.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(kProgram, arguments);
    Outcome outcome;
    // The wait gives false after 60 seconds, and also when the program could not be started, so
    // both cases return an unfinished Outcome.
    outcome.finished = process.waitForFinished(60000);
    if (!outcome.finished) {
        process.kill();
        // Reaps the killed child, so that the QProcess is not destroyed while it still runs.
        process.waitForFinished();
        return outcome;
    }
    // After a crash exitCode() has no meaning; -1 matches neither the 0 nor the 1 that the tests
    // expect.
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

const QString kVersion = QStringLiteral("lumetra " LUMETRA_VERSION "\n");

// The usage line repeats the path the program was started with, so it is built from kProgram. The
// comparison is exact: a change to an option's description, or to the spacing, must be made here
// too.
QString HelpText() {
    return QStringLiteral("Usage: ") + kProgram +
           QStringLiteral(" [options]\n"
                          "A desktop calculator for real matrices.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help     Displays this help.\n"
                          "  -v, --version  Displays version information.\n");
}

} // namespace

void CommandLineTest::answers_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");

    QTest::newRow("--version prints the name and the project's version")
        << QStringList{"--version"} << kVersion;
    QTest::newRow("-v is --version") << QStringList{"-v"} << kVersion;
    QTest::newRow("--help names both options") << QStringList{"--help"} << HelpText();
    QTest::newRow("-h is --help") << QStringList{"-h"} << HelpText();
    QTest::newRow("--version wins over --help") << QStringList{"--help", "--version"} << kVersion;
    QTest::newRow("-- after an option ends the options")
        << QStringList{"--version", "--"} << kVersion;
}

void CommandLineTest::answers() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    const Outcome outcome = RunWithoutDisplay(arguments);
    QVERIFY2(outcome.finished, "the program did not end");
    // Standard error is compared first, so that an unexpected message shows up in the failure
    // report.
    QCOMPARE(outcome.err, QString());
    QCOMPARE(outcome.out, output);
    QCOMPARE(outcome.exitCode, 0);
}

void CommandLineTest::refuses_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("an unknown long option")
        << QStringList{"--bogus"} << "lumetra: Unknown option 'bogus'.\n";
    QTest::newRow("an unknown short option")
        << QStringList{"-x"} << "lumetra: Unknown option 'x'.\n";
    // One unknown option is enough to refuse the whole call: the version is not printed either.
    QTest::newRow("an unknown option beside --version")
        << QStringList{"--version", "--bogus"} << "lumetra: Unknown option 'bogus'.\n";
    QTest::newRow("a Qt option is one word, and is refused")
        << QStringList{"-platform", "offscreen"} << "lumetra: Unknown option 'platform'.\n";
    QTest::newRow("--help-all is not offered")
        << QStringList{"--help-all"} << "lumetra: Unknown option 'help-all'.\n";
    QTest::newRow("a file name") << QStringList{"matrix.txt"}
                                 << "lumetra: Unexpected argument 'matrix.txt'.\n";
    QTest::newRow("a file name after --version")
        << QStringList{"--version", "matrix.txt"} << "lumetra: Unexpected argument 'matrix.txt'.\n";
    // Unlike the row where it follows --version, here no option precedes it, so it is reported as
    // an argument.
    QTest::newRow("-- alone names no option")
        << QStringList{"--"} << "lumetra: Unexpected argument '--'.\n";
    QTest::newRow("an empty argument") << QStringList{""} << "lumetra: Unexpected argument ''.\n";
}

void CommandLineTest::refuses() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Outcome outcome = RunWithoutDisplay(arguments);
    QVERIFY2(outcome.finished, "the program did not end: it may have opened its window");
    QCOMPARE(outcome.out, QString());
    QCOMPARE(outcome.err, message);
    QCOMPARE(outcome.exitCode, 1);
}

void CommandLineTest::withoutArgumentsTheWindowStaysOpen() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(kProgram, QStringList{});
    // Without this check a program that failed to start would pass: the wait below would return
    // false, just as for one that is still running.
    QVERIFY(process.waitForStarted());
    // Still running a while later: it did not take the missing arguments for a command.
    const bool ended = process.waitForFinished(2000);
    // The child is ended before the check, because a failing QVERIFY2 returns from the test at
    // once.
    process.kill();
    process.waitForFinished();
    QVERIFY2(!ended, qPrintable(QStringLiteral("ended with %1: %2")
                                    .arg(process.exitCode())
                                    .arg(QString::fromLocal8Bit(process.readAllStandardError()))));
}

// The test itself creates no GUI application, so it needs no display of its own.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
