#include "EngineRun.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rendolia::front {

volatile sig_atomic_t RunningEngine = 0;

namespace {

// Room for all an engine says while its source is read, so that it never
// waits for the front meanwhile.
constexpr int HeldRoom = 1 << 20;
constexpr std::size_t ReadSize = 16384;

// The front's children: it runs a single thread, and with the front as
// their subreaper the orphans of its engine are among them.
std::string ChildrenList()
{
    return "/proc/self/task/" + std::to_string(getpid()) + "/children";
}

// A descriptor that turns readable when the process ends; -1 where the
// system has none.
int EndDescriptor(pid_t Pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, Pid, 0));
}

std::vector<pid_t> Children()
{
    std::vector<pid_t> List;
    std::ifstream File(ChildrenList());
    for (pid_t Pid = 0; File >> Pid;)
        List.push_back(Pid);
    return List;
}

// Writes all of Bytes to the front's standard error, as far as it takes them.
void Pass(const char *Bytes, std::size_t Length)
{
    while (Length > 0) {
        const ssize_t Written = write(STDERR_FILENO, Bytes, Length);
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0)
            return; // a reader that went away: what follows is dropped
        Bytes += Written;
        Length -= static_cast<std::size_t>(Written);
    }
}

// Passes on one read of From; false at its end.
bool PassSome(int From)
{
    char Buffer[ReadSize];
    ssize_t Length;
    while ((Length = read(From, Buffer, sizeof Buffer)) < 0 && errno == EINTR) {
    }
    if (Length <= 0)
        return false;
    Pass(Buffer, static_cast<std::size_t>(Length));
    return true;
}

} // namespace

pid_t StartEngine(const std::string &Program, const std::vector<std::string> &Words, int ErrorOutput)
{
    std::vector<char *> Argv;
    Argv.reserve(Words.size() + 2);
    Argv.push_back(const_cast<char *>(Program.c_str()));
    for (const std::string &Word : Words)
        Argv.push_back(const_cast<char *>(Word.c_str()));
    Argv.push_back(nullptr);

    // Held while the engine starts, so that the end of the run knows it.
    sigset_t All;
    sigset_t Before;
    sigfillset(&All);
    sigprocmask(SIG_BLOCK, &All, &Before);
    const pid_t Front = getpid();
    const pid_t Child = fork();
    if (Child == 0) {
        // The engine ends with the front, whatever ends the front.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != Front)
            _exit(127);
        if (ErrorOutput >= 0 && dup2(ErrorOutput, STDERR_FILENO) < 0)
            _exit(127);
        // The front's handlers are not the engine's.
        for (int Signal = 1; Signal < NSIG; ++Signal) {
            struct sigaction Action {};
            if (sigaction(Signal, nullptr, &Action) == 0 && Action.sa_handler != SIG_DFL
                && Action.sa_handler != SIG_IGN)
                std::signal(Signal, SIG_DFL);
        }
        sigprocmask(SIG_SETMASK, &Before, nullptr);
        execv(Program.c_str(), Argv.data());
        std::fprintf(stderr, "ffmpeg: cannot start the conversion engine %s: %s\n", Program.c_str(),
                     std::strerror(errno));
        _exit(126);
    }
    const int Error = errno;
    if (Child > 0)
        RunningEngine = Child;
    sigprocmask(SIG_SETMASK, &Before, nullptr);
    errno = Error;
    return Child;
}

std::optional<int> WaitForEnd(pid_t Child)
{
    int Status = 0;
    while (waitpid(Child, &Status, 0) < 0)
        if (errno != EINTR)
            return std::nullopt;
    return Status;
}

bool TEarlyEngine::Possible()
{
    const int Self = EndDescriptor(getpid());
    if (Self < 0)
        return false;
    close(Self);
    return access(ChildrenList().c_str(), R_OK) == 0;
}

TEarlyEngine::~TEarlyEngine()
{
    Drop();
}

bool TEarlyEngine::Start(const std::string &Program, const std::vector<std::string> &Words)
{
    int Pipe[2];
    if (pipe2(Pipe, O_CLOEXEC) != 0)
        return false;
    fcntl(Pipe[0], F_SETPIPE_SZ, HeldRoom);
    // What the engine leaves running becomes the front's, so that Drop finds it.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    FChild = StartEngine(Program, Words, Pipe[1]);
    close(Pipe[1]);
    FMessages = Pipe[0];
    if (FChild > 0)
        FEnd = EndDescriptor(FChild);
    if (FEnd < 0) {
        Drop();
        return false;
    }
    return true;
}

const std::string &TEarlyEngine::Hold(const std::function<bool(std::string_view)> &Enough,
                                      std::chrono::milliseconds Limit)
{
    using TClock = std::chrono::steady_clock;
    const TClock::time_point Deadline = TClock::now() + Limit;
    while (FMessages >= 0 && FHeld.size() < static_cast<std::size_t>(HeldRoom) && !Enough(FHeld)) {
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
        pollfd Waits[2] = {{FMessages, POLLIN, 0}, {FEnd, POLLIN, 0}};
        const int Ready = Left > 0 ? poll(Waits, 2, static_cast<int>(Left)) : 0;
        if (Ready < 0 && errno == EINTR)
            continue;
        // What it said before its end is read first.
        if (Ready <= 0 || (Waits[0].revents == 0 && Waits[1].revents != 0))
            break;
        char Buffer[ReadSize];
        const ssize_t Length = read(FMessages, Buffer, sizeof Buffer);
        if (Length < 0 && errno == EINTR)
            continue;
        if (Length <= 0)
            break;
        FHeld.append(Buffer, static_cast<std::size_t>(Length));
    }
    return FHeld;
}

std::optional<int> TEarlyEngine::Keep()
{
    // The engine's own messages never ended a run: a reader that went away
    // ends none now that they pass through the front.
    std::signal(SIGPIPE, SIG_IGN);
    Pass(FHeld.data(), FHeld.size());
    FHeld.clear();
    pollfd Waits[2] = {{FEnd, POLLIN, 0}, {FMessages, POLLIN, 0}};
    nfds_t Count = 2;
    for (;;) {
        if (poll(Waits, Count, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (Count == 2 && Waits[1].revents != 0 && !PassSome(FMessages))
            Count = 1;
        if (Waits[0].revents != 0)
            break;
    }
    // What it said before its end, and no more: a process it left behind
    // may hold the pipe open.
    if (Count == 2 && fcntl(FMessages, F_SETFL, O_NONBLOCK) == 0)
        for (std::size_t Reads = 0; Reads < HeldRoom / ReadSize && PassSome(FMessages); ++Reads) {
        }
    const std::optional<int> Status = WaitForEnd(FChild);
    FChild = -1;
    return Status;
}

void TEarlyEngine::Drop()
{
    if (FChild > 0) {
        kill(FChild, SIGKILL);
        RunningEngine = 0;
        // Each process it started, once orphaned, is the front's child: ended
        // and waited for until none is left.
        for (;;) {
            for (const pid_t Child : Children())
                kill(Child, SIGKILL);
            if (waitpid(-1, nullptr, 0) < 0 && errno != EINTR)
                break;
        }
        FChild = -1;
    }
    FHeld.clear();
    for (int *Fd : {&FMessages, &FEnd})
        if (*Fd >= 0) {
            close(*Fd);
            *Fd = -1;
        }
}

} // namespace rendolia::front
