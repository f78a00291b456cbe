#include "ProcessRunner.h"

#include "FrontInterface.h"

#include <QEventLoop>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace rendolia {

TProcessRunner::TProcessRunner()
{
    FSlice.setInterval(WaitSliceMs);
    connect(&FSlice, &QTimer::timeout, this, &TProcessRunner::Slice);
    connect(&FProcess, &QProcess::finished, this, &TProcessRunner::Ended);
}

TProcessRunner::~TProcessRunner()
{
    if (FRunning) {
        disconnect(&FProcess, nullptr, this, nullptr);
        EndGroup();
        FProcess.kill();
        FProcess.waitForFinished(-1);
        EndGroup();
    }
}

bool TProcessRunner::Start(const TCommandLine &Command, IRunnerHost &Host, const TRunSetup &Setup)
{
    FHost = &Host;
    FSetup = Setup;
    FResult = {};
    FCancelled = false;
    FProcess.setProgram(Command.Program);
    FProcess.setArguments(Command.Arguments);
    FProcess.setStandardInputFile(QProcess::nullDevice());
    FProcess.setStandardOutputFile(QProcess::nullDevice());
    FProcess.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.remove(QString::fromLatin1(front::ReservedOutputVariable));
    if (!Setup.ReservedOutput.isEmpty())
        Environment.insert(QString::fromLatin1(front::ReservedOutputVariable), Setup.ReservedOutput);
    FProcess.setProcessEnvironment(Environment);
    const pid_t Program = ::getpid();
    const int Log = Setup.ErrorLogFd;
    FProcess.setChildProcessModifier([Program, Log] {
        // The log is the descriptor the program made, never a path opened again.
        if (Log >= 0)
            ::dup2(Log, STDERR_FILENO);
        // Set before the exec, so there is no moment in which the converter
        // could outlive a program that dies.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != Program)
            ::_exit(127);
    });
    FProcess.start();
    if (!FProcess.waitForStarted()) {
        FResult.StartError = FProcess.errorString();
        return false;
    }
    FGroup = pid_t(FProcess.processId());
    FRunning = true;
    if (FProcess.state() == QProcess::NotRunning)
        Ended();
    else
        FSlice.start();
    return true;
}

void TProcessRunner::Slice()
{
    if (FSetup.OnSlice && FSetup.OnSlice())
        return;
    const int Position = FHost->ProgressPosition();
    FHost->SetProgressPosition((Position == 100 ? 5 : Position) + 1);
}

void TProcessRunner::Stop()
{
    if (!FRunning || FCancelled)
        return;
    FCancelled = true;
    EndGroup();
    FProcess.kill();
}

void TProcessRunner::Wait()
{
    if (!FRunning)
        return;
    QEventLoop Loop;
    connect(this, &TProcessRunner::Finished, &Loop, &QEventLoop::quit);
    Loop.exec();
    if (FRunning) {
        // The loop was left because the program quits: the run ends here.
        Stop();
        FProcess.waitForFinished(-1);
        if (FRunning)
            Ended();
    }
}

void TProcessRunner::Ended()
{
    if (!FRunning)
        return;
    FSlice.stop();
    // Whatever the converter left running of its own ends with the run.
    EndGroup();
    FGroup = 0;
    FRunning = false;
    FResult.Started = true;
    if (FCancelled) {
        FResult.ExitCode = CancelledResult;
        FHost->SetProgressPosition(0);
    } else {
        // A converter killed by a signal has no exit code of its own.
        FResult.ExitCode = FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
        FHost->SetProgressPosition(100);
    }
    emit Finished();
}

// The converter leads its own group, so its id names the group: a wrapper's
// children end with it. The id is not reused while any member lives.
void TProcessRunner::EndGroup()
{
    // Never 0 or 1: kill(0) and kill(-1) would reach this program and every other.
    if (FGroup > 1)
        ::kill(-FGroup, SIGKILL);
}

int RunAndWait(const TCommandLine &Command, IRunnerHost &Host)
{
    TProcessRunner Runner;
    if (!Runner.Start(Command, Host))
        return 0;
    Runner.Wait();
    return Runner.Result().ExitCode;
}

} // namespace rendolia
