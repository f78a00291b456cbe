#include "HTTPThread.h"
#include "MainForm.h"
#include "Product.h"
#include "TerminationSignals.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(rendolia::ApplicationTitle));
    QApplication::setApplicationVersion(QString::fromUtf8(rendolia::ProgramVersion));
    // Lets the desktop match the window to its menu entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("com.rendolia.Rendolia"));

    rendolia::TStartOptions Options;
    Options.Folder = rendolia::TProgramFolder::OfRunningProgram();
    Options.SourceArgument = QApplication::arguments().value(1);
    const auto Fetch = std::make_shared<rendolia::TFetchContext>(Options.Folder.FetchModule());
    Options.Fetch = Fetch;

    rendolia::TTerminationSignals Signals;
    rendolia::TMainForm MainForm(Options);
    QObject::connect(&Signals, &rendolia::TTerminationSignals::Received, &MainForm,
                     &rendolia::TMainForm::TerminationRequested);
    MainForm.show();
    const int ExitCode = QApplication::exec();
    // A request still pending keeps nothing from ending.
    Fetch->AbortAll();
    return ExitCode;
}
