#include "HTTPThread.h"
#include "MainForm.h"
#include "Product.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(rendolia::ApplicationTitle));
    QApplication::setApplicationVersion(QString::fromUtf8(rendolia::ProgramVersion));
    // Lets the desktop match the window to its menu entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("com.rendolia.Rendolia"));

    // One window per session: a later start hands its files to the first.
    const rendolia::TCommandLineRequest Request = rendolia::ParseCommandLine(QApplication::arguments());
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
