#include "ui/WindowIcon.h"
#include "ui/fLumetra.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace {

// The executable's own name, which Qt would take anyway: window titles that fall back on it,
// and the window class, stay as they are without the command line.
constexpr char kApplicationName[] = "lumetra";

void SetIdentity() {
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMETRA_VERSION));
    QCoreApplication::setOrganizationDomain(QStringLiteral(LUMETRA_DOMAIN));
    // The installed desktop entry's name, without ".desktop": the window manager matches on it.
    QGuiApplication::setDesktopFileName(QStringLiteral(LUMETRA_APP_ID));
}

[[noreturn]] void Refuse(const QString& why) {
    std::fprintf(stderr, "%s: %s\n", kApplicationName, qPrintable(why));
    std::exit(EXIT_FAILURE);
}

// The calculator reads no command line; it only answers --help and --version and refuses every
// other argument. This runs without a window, so it needs no display, and every path ends the
// program.
[[noreturn]] void AnswerCommandLine(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A desktop calculator for real matrices."));
    // Qt's options are written with one dash; "-platform" is one unknown option, not eight.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Not Qt's help option, whose --help-all would offer Qt's options, which are refused here.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();

    if (!parser.parse(app.arguments()))
        Refuse(parser.errorText());
    const QStringList rest = parser.positionalArguments();
    if (!rest.isEmpty())
        Refuse(QStringLiteral("Unexpected argument '%1'.").arg(rest.first()));
    if (parser.isSet(version))
        parser.showVersion();
    if (parser.isSet(help))
        parser.showHelp(EXIT_SUCCESS);
    // "--" alone ends the options and names none.
    Refuse(QStringLiteral("Unexpected argument '%1'.").arg(app.arguments().at(1)));
}

} // namespace

int main(int argc, char* argv[]) {
    SetIdentity();
    if (argc > 1)
        AnswerCommandLine(argc, argv);

    QApplication app(argc, argv);
    // The installed icon, named as the desktop entry names it.
    QApplication::setWindowIcon(ApplicationIcon(QStringLiteral(LUMETRA_APP_ID)));
    fLumetra window;
    QObject::connect(&window, &fLumetra::programEnded, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    return app.exec();
}
