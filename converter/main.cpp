// The converter front: the program folder's "ffmpeg". It rewrites the few
// option words that today's engine spells differently, runs the engine as its
// child and stays as the run's supervisor: when the program dies, or any
// signal asks the run to end, the whole run ends, also the children of an
// engine that is a wrapper. The engine's exit status passes through unchanged.
// Where a rewrite depends on the source, the engine starts at once with the
// words for the likeliest source. Its own account of the source, which it
// gives before it converts, shows whether they fit; where it does not tell,
// the engine's probe reads the source meanwhile. The engine starts again only
// when the source needs other words, which the probe then gives.
// With a size limit from the program the front runs the engine itself, pass
// after pass, until the output is under it (SizeLimit.h).
// An engine may say it is done when its file is not (the disk full while the
// index is written): the program's reserved output is read back before the
// run counts as done (NewFileCheck.h).
// Asked for a source's tracks ("-rendolia-tracks"), it lists them instead of
// converting (SourceTracks.h).
#include "EngineEncoders.h"
#include "EngineLookup.h"
#include "EngineRun.h"
#include "FrontArgs.h"
#include "InputCut.h"
#include "InputSummary.h"
#include "NewFileCheck.h"
#include "Reservation.h"
#include "SizeLimit.h"
#include "SourceProbe.h"
#include "SourceTracks.h"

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

using namespace rendolia::front;

namespace {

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
// engine, its children and the probe stay in it.
void EndRun(int)
{
    if (getpgrp() == getpid())
        kill(0, SIGKILL);
    else if (RunningEngine > 0)
        kill(RunningEngine, SIGKILL); // started by hand: the caller's group is not ours
    _exit(128 + SIGKILL);
}

const int EndSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1};

// Passes the engine's end on as the front's own.
int PassOn(const std::optional<int> &Ended)
{
    if (!Ended)
        return 126;
    const int Status = *Ended;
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

int Run(const std::string &Engine, const std::vector<std::string> &Words)
{
    const pid_t Child = StartEngine(Engine, Words);
    if (Child < 0) {
        std::fprintf(stderr, "ffmpeg: cannot start the conversion engine %s: %s\n", Engine.c_str(),
                     std::strerror(errno));
        return 126;
    }
    return PassOn(WaitForEnd(Child));
}

} // namespace

int main(int argc, char *argv[])
{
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

    if (std::getenv(FrontVariable)) {
        std::fprintf(stderr, "ffmpeg: the conversion engine found is another converter front (name the engine in %s)\n",
                     EngineVariable);
        return 126;
    }
    const char *PathVariable = std::getenv("PATH");
    const std::string SearchPath = PathVariable ? PathVariable : "";
    const char *Search = PathVariable ? SearchPath.c_str() : nullptr;
    const std::string EnginePath = FindEngine(std::getenv(EngineVariable), Search, SelfPath(argv[0]));
    if (EnginePath.empty()) {
        std::fprintf(stderr, "ffmpeg: no conversion engine found (install ffmpeg, or name it in %s)\n",
                     EngineVariable);
        return 127;
    }

    if (argc >= 4 && std::strcmp(argv[1], TracksOption) == 0 && std::strcmp(argv[2], "-i") == 0)
        return DescribeTracks(EnginePath, Search, argv[3]);

    std::vector<std::string> Given = ForEngineEncoders(EnginePath, {argv + 1, argv + argc});
    const std::optional<unsigned long long> SizeLimit = TakeSizeLimit(Given);
    // The rest reads the line as one of the whole source; each engine gets the part's words back.
    const TInputCut Cut = TakeInputCut(Given);
    // Decided once, on the output as the program left it: an engine started
    // early may already have written into it.
    const std::string Overwrite = OverwriteOption(Given, std::getenv(ReservedOutputVariable));
    setenv(FrontVariable, "1", 1);
    unsetenv(ReservedOutputVariable);
    // Only the program's reserved output is judged; by hand, the engine's word stands.
    const auto Judged = [&](int Code) {
        return Code == 0 && Overwrite == "-y" ? CheckNewFile(EnginePath, Search, Given.back()) : Code;
    };
    if (SizeLimit)
        return Judged(RunWithinSize(EnginePath, Search, Given, *SizeLimit, Overwrite, Cut));
    const auto Line = [&Overwrite, &Cut](const std::vector<std::string> &Arguments) {
        std::vector<std::string> Words{Overwrite};
        const std::vector<std::string> Cutting = WithInputCut(Cut, Arguments);
        Words.insert(Words.end(), Cutting.begin(), Cutting.end());
        return Words;
    };

    // Only into the output reserved for the run may an engine write that
    // might start again.
    if (Overwrite == "-y" && WillDescribeSource(EnginePath, Search, Given) && TEarlyEngine::Possible()) {
        const std::vector<std::string> Guess = RewriteArguments(Given, LikelySource());
        TEarlyEngine Early;
        if (Early.Start(EnginePath, Line(Guess))) {
            std::optional<TSourceDescription> Said =
                ReadInputSummary(Early.Hold(HoldsInputSummary, SummaryTimeLimit), *SourceToDescribe(Given),
                                 ChosenSound(Given));
            if (Said) {
                // An HDR source counts as one to tone-map here; whether the engine
                // has the filters for it is asked on the probe's path.
                Said->ToneMapFilters = true;
                if (RewriteArguments(Given, Said) == Guess)
                    return Judged(PassOn(Early.Keep()));
                Early.Drop();
            }
            const std::vector<std::string> Arguments =
                RewriteArguments(Given, DescribeSource(EnginePath, Search, Given));
            if (!Said && Arguments == Guess)
                return Judged(PassOn(Early.Keep()));
            Early.Drop();
            return Judged(Run(EnginePath, Line(Arguments)));
        }
    }
    return Judged(Run(EnginePath, Line(RewriteArguments(Given, DescribeSource(EnginePath, Search, Given)))));
}
