#pragma once

#include <QStringList>

#include <optional>

namespace rendolia {

// What the command line asks of this start: the files to convert (full paths, as
// named; the window refuses what is no source) and whether a window of its own is wanted; or only a
// text and the end, for --help, --version and a command line the program does
// not understand.
struct TCommandLineRequest {
    QStringList Files;
    bool NewWindow = false;
    // Set when the start ends at once: 0 after help or version, else WrongCommandLine.
    std::optional<int> ExitCode;
    QString Text;
};

// The exit code of a command line with an option the program does not know.
inline constexpr int WrongCommandLine = 2;

// Reads the arguments of the program (the first names the program). The usage
// line names the program as the application object has it, so the help text
// is whole only once one exists.
TCommandLineRequest ParseCommandLine(const QStringList &Arguments);

// Prints the text of a start that ends at once (help and version on standard
// output, a wrong command line on standard error) and returns its exit code.
int AnswerCommandLine(const TCommandLineRequest &Request);

} // namespace rendolia
