/*
 * Turns the program's arguments into a request that either lists files to open or carries a text
 * and an exit code. Parsing has no side effects of its own: it neither prints nor quits, and
 * leaves both to the caller, which passes a request with an exit code to AnswerCommandLine. The
 * error, help and version cases exclude one another, in that order.
 */
#include "CommandLineRequest.h"

#include "OutputFormats.h"
#include "Product.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace rendolia {

TCommandLineRequest ParseCommandLine(const QStringList &Arguments)
{
    QCommandLineParser Parser;
    Parser.setApplicationDescription(
        QStringLiteral("Rendolia converts a video to %1, in one window.").arg(FormatCaptionList(QStringLiteral("or"))));
    // Own help option: Qt's would add --help-all, whose Qt options only Qt's own handling can print.
    const QCommandLineOption Help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Display this help and exit."));
    const QCommandLineOption Version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Display the version and exit."));
    const QCommandLineOption NewWindow(
        QStringLiteral("new-window"),
        QStringLiteral("Open a window of its own instead of handing the files to the window already open."));
    Parser.addOptions({Help, Version, NewWindow});
    Parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("The videos to convert. Every argument after -- is a file."),
                                 QStringLiteral("[--] [file...]"));

    TCommandLineRequest Request;
    // parse() reports failure through its result, where process() would print and end the program
    // itself. An unknown option wins over --help: "--help --bogus" gives WrongCommandLine, with
    // the error above the usage.
    if (!Parser.parse(Arguments)) {
        Request.ExitCode = WrongCommandLine;
        Request.Text = Parser.errorText() + QStringLiteral("\n\n") + Parser.helpText();
    } else if (Parser.isSet(Help)) {
        Request.ExitCode = 0;
        Request.Text = Parser.helpText();
    } else if (Parser.isSet(Version)) {
        Request.ExitCode = 0;
        Request.Text = QString::fromUtf8(ApplicationTitle) + u' ' + QString::fromUtf8(ProgramVersion) + u'\n';
    }
    // Tests whether a code is set, not its value: help and version set 0 and must return here too.
    if (Request.ExitCode)
        return Request;

    Request.NewWindow = Parser.isSet(NewWindow);
    // Relative names are resolved against the current directory, so parse before anything changes
    // it.
    for (const QString &Argument : Parser.positionalArguments()) {
        // A file named relative to the shell's folder becomes a full path. Every name goes on:
        // the window says which it refuses.
        if (!Argument.isEmpty())
            Request.Files << QFileInfo(Argument).absoluteFilePath();
    }
    return Request;
}

int AnswerCommandLine(const TCommandLineRequest &Request)
{
    const int ExitCode = Request.ExitCode.value_or(0);
    std::fputs(Request.Text.toLocal8Bit().constData(), ExitCode == 0 ? stdout : stderr);
    return ExitCode;
}

} // namespace rendolia
