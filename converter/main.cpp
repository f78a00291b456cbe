// The converter front: the program folder's "ffmpeg". It rewrites the few
// option words that today's engine spells differently and then becomes the
// engine, so that the process the program waits for and kills is the engine.
#include "EngineLookup.h"
#include "FrontArgs.h"
#include "Reservation.h"
#include "SourceProbe.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

namespace {

std::string SelfPath(const char *Argv0)
{
    char Buffer[PATH_MAX];
    const ssize_t Length = readlink("/proc/self/exe", Buffer, sizeof Buffer - 1);
    if (Length <= 0)
        return Argv0;
    return std::string(Buffer, static_cast<std::size_t>(Length));
}

} // namespace

int main(int argc, char *argv[])
{
    const pid_t Parent = getppid();
    // The engine must not outlive the program that started it; the setting
    // survives the exec below.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != Parent)
        return 1;

    if (std::getenv(rendolia::front::FrontVariable)) {
        std::fprintf(stderr, "ffmpeg: the conversion engine found is another converter front (name the engine in %s)\n",
                     rendolia::front::EngineVariable);
        return 126;
    }
    const std::string Engine = rendolia::front::FindEngine(std::getenv(rendolia::front::EngineVariable),
                                                           std::getenv("PATH"), SelfPath(argv[0]));
    if (Engine.empty()) {
        std::fprintf(stderr, "ffmpeg: no conversion engine found (install ffmpeg, or name it in %s)\n",
                     rendolia::front::EngineVariable);
        return 127;
    }

    const std::vector<std::string> Given(argv + 1, argv + argc);
    const std::vector<std::string> Arguments = rendolia::front::RewriteArguments(
        Given, rendolia::front::DescribeSource(Engine, std::getenv("PATH"), Given));
    std::vector<char *> Exec;
    Exec.reserve(Arguments.size() + 3);
    Exec.push_back(const_cast<char *>(Engine.c_str()));
    Exec.push_back(const_cast<char *>(
        rendolia::front::OverwriteOption(Arguments, std::getenv(rendolia::front::ReservedOutputVariable))));
    for (const std::string &Word : Arguments)
        Exec.push_back(const_cast<char *>(Word.c_str()));
    Exec.push_back(nullptr);

    setenv(rendolia::front::FrontVariable, "1", 1);
    unsetenv(rendolia::front::ReservedOutputVariable);
    execv(Engine.c_str(), Exec.data());
    std::fprintf(stderr, "ffmpeg: cannot start the conversion engine %s: %s\n", Engine.c_str(),
                 std::strerror(errno));
    return 126;
}
