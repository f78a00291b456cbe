#include "ProcessRunner.h"

#include "FrontInterface.h"

#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace rendolia {

namespace {

// The words of an exec, made before the fork: the child may only call what is
// safe after a fork in a program with threads.
struct TExecWords {
    std::vector<QByteArray> Storage;
    std::vector<char *> Arguments;
    std::vector<char *> Environment;
};

TExecWords MakeExecWords(const TCommandLine &Command, const TRunSetup &Setup)
{
    TExecWords Words;
    Words.Storage.push_back(QFile::encodeName(Command.Program));
    for (const QString &Argument : Command.Arguments)
        Words.Storage.push_back(QFile::encodeName(Argument));
    const size_t ArgumentCount = Words.Storage.size();
    // The environment as this program has it, byte for byte, but for the front's variable.
    const QByteArray Reserved = QByteArray(front::ReservedOutputVariable) + '=';
    for (char **Entry = environ; Entry && *Entry; ++Entry)
        if (!QByteArray(*Entry).startsWith(Reserved))
            Words.Storage.push_back(QByteArray(*Entry));
    if (!Setup.ReservedOutput.isEmpty())
        Words.Storage.push_back(Reserved + Setup.ReservedOutput.toUtf8());
    for (size_t Index = 0; Index < Words.Storage.size(); ++Index)
        (Index < ArgumentCount ? Words.Arguments : Words.Environment).push_back(Words.Storage[Index].data());
    Words.Arguments.push_back(nullptr);
    Words.Environment.push_back(nullptr);
    return Words;
}

// The program's file: a bare name is looked up on PATH, as a shell would.
QByteArray ProgramFile(const QString &Program)
{
    if (!Program.contains(u'/')) {
        const QString Found = QStandardPaths::findExecutable(Program);
        if (!Found.isEmpty())
            return QFile::encodeName(Found);
    }
    return QFile::encodeName(Program);
}

int OpenPidFd(pid_t Pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, Pid, 0));
#else
    Q_UNUSED(Pid);
    return -1;
#endif
}

} // namespace

TProcessRunner::TProcessRunner()
{
    FSlice.setInterval(WaitSliceMs);
    connect(&FSlice, &QTimer::timeout, this, [this] {
        // Without a process descriptor, the slice is where the end is noticed.
        Check();
        if (FPid > 0)
            emit Slice();
    });
}

TProcessRunner::~TProcessRunner()
{
    if (FPid > 0) {
        EndGroup();
        ::waitpid(FPid, nullptr, 0);
    }
    if (FPidFd >= 0)
        ::close(FPidFd);
}

bool TProcessRunner::Start(const TCommandLine &Command, const TRunSetup &Setup)
{
    FResult = {};
    FCancelled = false;
    TExecWords Words = MakeExecWords(Command, Setup);
    const QByteArray File = ProgramFile(Command.Program);
    int Report[2];
    if (::pipe2(Report, O_CLOEXEC) != 0) {
        FResult.StartError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const int Null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const int Log = Setup.ErrorLogFd >= 0 ? Setup.ErrorLogFd : Null;
    const pid_t Program = ::getpid();
    const pid_t Child = ::fork();
    if (Child == 0) {
        // Set before the exec, so there is no moment in which the converter
        // could outlive a program that dies.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != Program)
            ::_exit(127);
        // The log is the descriptor the program made, never a path opened again.
        ::dup2(Null, STDIN_FILENO);
        ::dup2(Null, STDOUT_FILENO);
        ::dup2(Log, STDERR_FILENO);
        sigset_t None;
        ::sigemptyset(&None);
        ::sigprocmask(SIG_SETMASK, &None, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        ::execve(File.constData(), Words.Arguments.data(), Words.Environment.data());
        const int Error = errno;
        [[maybe_unused]] const ssize_t Written = ::write(Report[1], &Error, sizeof Error);
        ::_exit(127);
    }
    const int ForkError = errno;
    ::close(Report[1]);
    if (Null >= 0)
        ::close(Null);
    if (Child < 0) {
        ::close(Report[0]);
        FResult.StartError = QString::fromLocal8Bit(std::strerror(ForkError));
        return false;
    }
    // Both sides set the group, so that a Stop right after the start finds it.
    ::setpgid(Child, Child);
    int Error = 0;
    ssize_t Read;
    do
        Read = ::read(Report[0], &Error, sizeof Error);
    while (Read < 0 && errno == EINTR);
    ::close(Report[0]);
    if (Read == ssize_t(sizeof Error)) {
        ::waitpid(Child, nullptr, 0);
        FResult.StartError = QString::fromLocal8Bit(std::strerror(Error));
        return false;
    }
    FPid = Child;
    // The end is told at once where the system gives a process descriptor.
    FPidFd = OpenPidFd(Child);
    if (FPidFd >= 0) {
        FExitNotifier = std::make_unique<QSocketNotifier>(FPidFd, QSocketNotifier::Read);
        connect(FExitNotifier.get(), &QSocketNotifier::activated, this, &TProcessRunner::Check);
    }
    FSlice.start();
    return true;
}

void TProcessRunner::Check()
{
    if (FPid <= 0)
        return;
    // Looked at, not reaped: while the leader is unreaped its id cannot pass to another group.
    siginfo_t Info {};
    if (::waitid(P_PID, id_t(FPid), &Info, WEXITED | WNOHANG | WNOWAIT) == 0 && Info.si_pid == 0)
        return;
    // Whatever the converter left running of its own ends with the run.
    EndGroup();
    int Status = 0;
    const pid_t Reaped = ::waitpid(FPid, &Status, 0);
    FSlice.stop();
    FExitNotifier.reset();
    if (FPidFd >= 0)
        ::close(FPidFd);
    FPidFd = -1;
    FPid = 0;
    FResult.Started = true;
    if (FCancelled)
        FResult.ExitCode = CancelledResult;
    else
        // A converter killed by a signal has no exit code of its own.
        FResult.ExitCode = Reaped > 0 && WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    emit Finished();
}

void TProcessRunner::Stop()
{
    if (FPid <= 0 || FCancelled)
        return;
    FCancelled = true;
    EndGroup();
}

// The converter leads its own group, so its id names the group: a wrapper's
// children end with it.
void TProcessRunner::EndGroup()
{
    // Never 0 or 1: kill(0) and kill(-1) would reach this program and every other.
    if (FPid > 1)
        ::kill(-FPid, SIGKILL);
}

} // namespace rendolia
