// The converter front: the program folder's "ffmpeg". It rewrites the few
// option words that today's engine spells differently, runs the engine as its
// child and stays as the run's supervisor: when the program dies, or any
// signal asks the run to end, the whole run ends, also the children of an
// engine that is a wrapper. The engine's exit status passes through unchanged.
#include "EngineLookup.h"
#include "FrontArgs.h"
#include "Reservation.h"
#include "SourceProbe.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t Engine = 0;

std::string SelfPath(const char *Argv0)
{
    char Buffer[PATH_MAX];
    const ssize_t Length = readlink("/proc/self/exe", Buffer, sizeof Buffer - 1);
    if (Length <= 0)
        return Argv0;
    return std::string(Buffer, static_cast<std::size_t>(Length));
}

// The program died or the run is asked to end: everything of the run goes.
// The program starts the front as the leader of a group of its own, and the
// engine and its children stay in it.
void EndRun(int)
{
    if (getpgrp() == getpid())
        kill(0, SIGKILL);
    else if (Engine > 0)
        kill(Engine, SIGKILL); // started by hand: the caller's group is not ours
    _exit(128 + SIGKILL);
}

const int EndSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1};

// Passes the engine's end on as the front's own.
int PassOn(int Status)
{
    if (WIFEXITED(Status))
        return WEXITSTATUS(Status);
    const int Signal = WTERMSIG(Status);
    struct rlimit NoCore = {0, 0};
    setrlimit(RLIMIT_CORE, &NoCore); // the engine's crash, not the front's
    std::signal(Signal, SIG_DFL);
    sigset_t Set;
    sigemptyset(&Set);
    sigaddset(&Set, Signal);
    sigprocmask(SIG_UNBLOCK, &Set, nullptr);
    raise(Signal);
    return 128 + Signal;
}

} // namespace

int main(int argc, char *argv[])
{
    sigset_t Ends;
    sigemptyset(&Ends);
    for (int Signal : EndSignals)
        sigaddset(&Ends, Signal);
    struct sigaction Action {};
    Action.sa_handler = EndRun;
    sigfillset(&Action.sa_mask);
    for (int Signal : EndSignals)
        sigaction(Signal, &Action, nullptr);

    const pid_t Parent = getppid();
    // The program's death reaches the front as a signal it can act on.
    prctl(PR_SET_PDEATHSIG, SIGUSR1);
    if (getppid() != Parent)
        return 1;

    if (std::getenv(rendolia::front::FrontVariable)) {
        std::fprintf(stderr, "ffmpeg: the conversion engine found is another converter front (name the engine in %s)\n",
                     rendolia::front::EngineVariable);
        return 126;
    }
    const std::string EnginePath = rendolia::front::FindEngine(std::getenv(rendolia::front::EngineVariable),
                                                               std::getenv("PATH"), SelfPath(argv[0]));
    if (EnginePath.empty()) {
        std::fprintf(stderr, "ffmpeg: no conversion engine found (install ffmpeg, or name it in %s)\n",
                     rendolia::front::EngineVariable);
        return 127;
    }

    const std::vector<std::string> Given(argv + 1, argv + argc);
    const std::vector<std::string> Arguments = rendolia::front::RewriteArguments(
        Given, rendolia::front::DescribeSource(EnginePath, std::getenv("PATH"), Given));
    std::vector<char *> Exec;
    Exec.reserve(Arguments.size() + 3);
    Exec.push_back(const_cast<char *>(EnginePath.c_str()));
    Exec.push_back(const_cast<char *>(
        rendolia::front::OverwriteOption(Arguments, std::getenv(rendolia::front::ReservedOutputVariable))));
    for (const std::string &Word : Arguments)
        Exec.push_back(const_cast<char *>(Word.c_str()));
    Exec.push_back(nullptr);

    setenv(rendolia::front::FrontVariable, "1", 1);
    unsetenv(rendolia::front::ReservedOutputVariable);
    const pid_t Front = getpid();
    // Held while the engine starts, so that the end of the run knows it.
    sigprocmask(SIG_BLOCK, &Ends, nullptr);
    const pid_t Child = fork();
    if (Child < 0) {
        std::fprintf(stderr, "ffmpeg: cannot start the conversion engine %s: %s\n", EnginePath.c_str(),
                     std::strerror(errno));
        return 126;
    }
    if (Child == 0) {
        // The engine ends with the front, whatever ends the front.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != Front)
            _exit(127);
        for (int Signal : EndSignals)
            std::signal(Signal, SIG_DFL);
        sigprocmask(SIG_UNBLOCK, &Ends, nullptr);
        execv(EnginePath.c_str(), Exec.data());
        std::fprintf(stderr, "ffmpeg: cannot start the conversion engine %s: %s\n", EnginePath.c_str(),
                     std::strerror(errno));
        _exit(126);
    }
    Engine = Child;
    sigprocmask(SIG_UNBLOCK, &Ends, nullptr);
    int Status = 0;
    while (waitpid(Child, &Status, 0) < 0)
        if (errno != EINTR)
            return 126;
    return PassOn(Status);
}
