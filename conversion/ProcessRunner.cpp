#include "ProcessRunner.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace rendolia {

int RunAndWait(const TCommandLine &Command, IRunnerHost &Host)
{
    QProcess Process;
    Process.setProgram(Command.Program);
    Process.setArguments(Command.Arguments);
    Process.setStandardInputFile(QProcess::nullDevice());
    Process.setStandardOutputFile(QProcess::nullDevice());
    Process.setStandardErrorFile(QProcess::nullDevice());
    Process.start();
    if (!Process.waitForStarted())
        return 0;

    bool Cancelled = false;
    QEventLoop Loop;
    QTimer Slice;
    Slice.setInterval(WaitSliceMs);
    QObject::connect(&Slice, &QTimer::timeout, &Loop, [&] {
        const int Position = Host.ProgressPosition();
        Host.SetProgressPosition((Position == 100 ? 5 : Position) + 1);
        if (Host.TakeStopRequest()) {
            Process.kill();
            Cancelled = true;
        }
    });
    QObject::connect(&Process, &QProcess::finished, &Loop, &QEventLoop::quit);
    if (Process.state() != QProcess::NotRunning) {
        Slice.start();
        Loop.exec();
        Slice.stop();
    }

    if (Cancelled) {
        Host.SetProgressPosition(0);
        return CancelledResult;
    }
    Host.SetProgressPosition(100);
    // A converter killed by a signal has no exit code of its own.
    return Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
}

} // namespace rendolia
