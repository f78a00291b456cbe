#include "ProcessRunner.h"

#include "FrontInterface.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace rendolia {

namespace {

struct TActiveRun {
    QProcess *Process = nullptr;
    pid_t Group = 0;
};
TActiveRun Active;

// The converter leads its own group, so its id names the group: a wrapper's
// children end with it. The id is not reused while any member lives.
void EndGroup(pid_t Group)
{
    // Never 0 or 1: kill(0) and kill(-1) would reach this program and every other.
    if (Group > 1)
        ::kill(-Group, SIGKILL);
}

// Keeps the last words of the log.
void KeepTail(const QString &Path)
{
    QFile Log(Path);
    if (Log.size() <= ErrorLogCap || !Log.open(QIODevice::ReadWrite))
        return;
    Log.seek(Log.size() - ErrorLogCap);
    const QByteArray Tail = Log.read(ErrorLogCap);
    Log.resize(0);
    Log.write(Tail);
}

} // namespace

TRunResult RunConverter(const TCommandLine &Command, IRunnerHost &Host, const TRunSetup &Setup)
{
    QProcess Process;
    Process.setProgram(Command.Program);
    Process.setArguments(Command.Arguments);
    Process.setStandardInputFile(QProcess::nullDevice());
    Process.setStandardOutputFile(QProcess::nullDevice());
    bool Logging = false;
    if (!Setup.ErrorLogPath.isEmpty()) {
        QFile Log(Setup.ErrorLogPath);
        Logging = Log.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    if (Logging)
        Process.setStandardErrorFile(Setup.ErrorLogPath, QIODevice::Append);
    else
        Process.setStandardErrorFile(QProcess::nullDevice());
    if (!Setup.ReservedOutput.isEmpty()) {
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QString::fromLatin1(front::ReservedOutputVariable), Setup.ReservedOutput);
        Process.setProcessEnvironment(Environment);
    }
    const pid_t Program = ::getpid();
    Process.setChildProcessModifier([Program] {
        // Set before the exec, so there is no moment in which the converter
        // could outlive a program that dies.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != Program)
            ::_exit(127);
    });
    Process.start();
    if (!Process.waitForStarted())
        return {};

    const pid_t Group = pid_t(Process.processId());
    Active = {&Process, Group};
    bool Cancelled = false;
    QEventLoop Loop;
    QTimer Slice;
    Slice.setInterval(WaitSliceMs);
    QObject::connect(&Slice, &QTimer::timeout, &Loop, [&] {
        const int Position = Host.ProgressPosition();
        Host.SetProgressPosition((Position == 100 ? 5 : Position) + 1);
        // An endless stream of warnings must not fill the disk. The converter
        // appends, so it goes on at the new end.
        if (Logging && QFileInfo(Setup.ErrorLogPath).size() > ErrorLogRunLimit)
            KeepTail(Setup.ErrorLogPath);
        if (Host.TakeStopRequest()) {
            EndGroup(Group);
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
    if (Process.state() != QProcess::NotRunning) {
        // The loop was left because the program quits: the run ends here.
        EndGroup(Group);
        Process.kill();
        Process.waitForFinished(-1);
        Cancelled = true;
    }
    // Whatever the converter left running of its own ends with the run.
    EndGroup(Group);
    Active = {};
    if (Logging)
        KeepTail(Setup.ErrorLogPath);

    if (Cancelled) {
        Host.SetProgressPosition(0);
        return {CancelledResult, true};
    }
    Host.SetProgressPosition(100);
    // A converter killed by a signal has no exit code of its own.
    return {Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1, true};
}

int RunAndWait(const TCommandLine &Command, IRunnerHost &Host)
{
    return RunConverter(Command, Host, {}).ExitCode;
}

void EndActiveRun()
{
    if (!Active.Process)
        return;
    EndGroup(Active.Group);
    Active.Process->kill();
    Active.Process->waitForFinished(-1);
}

} // namespace rendolia
