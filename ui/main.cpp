#include "CommandLineRequest.h"
#include "HTTPThread.h"
#include "MainForm.h"
#include "Product.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"

#include <QApplication>

namespace {

QStringList ArgumentsOf(int argc, char *argv[])
{
    QStringList Arguments;
    for (int Index = 0; Index < argc; ++Index)
        Arguments << QString::fromLocal8Bit(argv[Index]);
    return Arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    // Help and version need no display: answered before one is opened, they work in any terminal.
    // The application object only gives the usage line the program's name.
    if (rendolia::ParseCommandLine(ArgumentsOf(argc, argv)).ExitCode == 0) {
        QCoreApplication Core(argc, argv);
        return rendolia::AnswerCommandLine(rendolia::ParseCommandLine(QCoreApplication::arguments()));
    }

    // It takes Qt's own options (-platform, -style, ...) off the command line.
    QApplication Application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(rendolia::ApplicationTitle));
    QApplication::setApplicationVersion(QString::fromUtf8(rendolia::ProgramVersion));
    // Lets the desktop match the window to its menu entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("com.rendolia.Rendolia"));
    const rendolia::TCommandLineRequest Request = rendolia::ParseCommandLine(QApplication::arguments());
    if (Request.ExitCode)
        return rendolia::AnswerCommandLine(Request);

    // One window per session: a later start hands its files to the first.
    rendolia::TSingleInstance Instance;
    if (!Request.NewWindow && !Instance.Claim() && rendolia::TSingleInstance::HandOver(Request.Files))
        return 0;

    rendolia::TStartOptions Options;
    Options.Folder = rendolia::TProgramFolder::OfRunningProgram();
    Options.SourceArgument = Request.Files.value(0);
    Options.SourceArguments = Request.Files;
    const auto Fetch = std::make_shared<rendolia::TFetchContext>(Options.Folder.FetchModule());
    Options.Fetch = Fetch;

    rendolia::TTerminationSignals Signals;
    rendolia::TMainForm MainForm(Options);
    QObject::connect(&Signals, &rendolia::TTerminationSignals::Received, &MainForm,
                     &rendolia::TMainForm::TerminationRequested);
    QObject::connect(&Instance, &rendolia::TSingleInstance::FilesHanded, &MainForm, &rendolia::TMainForm::OpenFiles);
    MainForm.show();
    const int ExitCode = QApplication::exec();
    // A request still pending keeps nothing from ending.
    Fetch->AbortAll();
    return ExitCode;
}
