#include "SourceProbe.h"

#include "EngineLookup.h"
#include "FrontArgs.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rendolia::front {

namespace {

using TClock = std::chrono::steady_clock;

// What a child may print before the rest is dropped unread.
constexpr std::size_t OutputLimit = 1 << 20;

// Rounded up: none left only once the deadline has passed, which is how the
// callers tell a child that gave up from one that took too long.
int MillisecondsLeft(TClock::time_point Deadline)
{
    const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - TClock::now()).count();
    return Left > 0 ? static_cast<int>(Left) : 0;
}

} // namespace

std::optional<std::string> RunForOutput(const std::string &Program, const std::vector<std::string> &Arguments,
                                        TClock::time_point Deadline)
{
    std::vector<char *> Argv;
    Argv.push_back(const_cast<char *>(Program.c_str()));
    for (const std::string &Word : Arguments)
        Argv.push_back(const_cast<char *>(Word.c_str()));
    Argv.push_back(nullptr);

    int Pipe[2];
    if (pipe2(Pipe, O_CLOEXEC) != 0)
        return std::nullopt;
    const int Null = open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t Parent = getpid();
    const pid_t Child = Null < 0 ? -1 : fork();
    if (Child == 0) {
        if (dup2(Null, STDIN_FILENO) < 0 || dup2(Pipe[1], STDOUT_FILENO) < 0 || dup2(Null, STDERR_FILENO) < 0)
            _exit(127);
        // The probe must not outlive the front, which dies with the program.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != Parent)
            _exit(127);
        execv(Program.c_str(), Argv.data());
        _exit(127);
    }
    close(Pipe[1]);
    if (Null >= 0)
        close(Null);
    if (Child < 0) {
        close(Pipe[0]);
        return std::nullopt;
    }

    std::string Output;
    bool Ended = false;
    for (;;) {
        // Checked before each read: a child that prints without end always
        // has more to read, and a poll at the deadline would still return it.
        const int Left = MillisecondsLeft(Deadline);
        if (Left <= 0)
            break;
        pollfd Wait{Pipe[0], POLLIN, 0};
        const int Ready = poll(&Wait, 1, Left);
        if (Ready < 0 && errno == EINTR)
            continue;
        if (Ready <= 0)
            break;
        char Buffer[4096];
        const ssize_t Length = read(Pipe[0], Buffer, sizeof Buffer);
        if (Length < 0 && errno == EINTR)
            continue;
        if (Length <= 0) {
            Ended = Length == 0;
            break;
        }
        if (Output.size() < OutputLimit)
            Output.append(Buffer, static_cast<std::size_t>(Length));
    }
    close(Pipe[0]);

    int Status = 0;
    pid_t Done = 0;
    // A child that closed its output may still linger: it gets the time left.
    while (Ended && (Done = waitpid(Child, &Status, WNOHANG)) == 0 && MillisecondsLeft(Deadline) > 0)
        poll(nullptr, 0, 5);
    if (Done != Child) {
        kill(Child, SIGKILL);
        while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
        }
        return std::nullopt;
    }
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
        return std::nullopt;
    return Output;
}

namespace {

// The probe escapes a '|', a backslash and a line break inside a value
// (a title's) with a backslash; a line break reads as a blank.
TStreamFields ReadFields(const std::string &Line)
{
    TStreamFields Fields;
    std::string Field;
    const auto Keep = [&Fields, &Field] {
        const auto Equals = Field.find('=');
        if (Equals != std::string::npos)
            Fields.emplace(Field.substr(0, Equals), Field.substr(Equals + 1));
        Field.clear();
    };
    for (std::size_t I = 0; I < Line.size(); ++I) {
        const char C = Line[I];
        if (C == '\\' && I + 1 < Line.size()) {
            const char Next = Line[++I];
            Field += Next == 'n' || Next == 'r' || Next == 't' ? ' ' : Next;
        } else if (C == '|') {
            Keep();
        } else {
            Field += C;
        }
    }
    Keep();
    return Fields;
}

// The line's source and the probe that is to read it, as WillDescribeSource tells.
std::optional<std::pair<std::string, std::string>> SourceAndProbe(const std::string &Engine, const char *SearchPath,
                                                                  const std::vector<std::string> &Arguments)
{
    const std::optional<std::string> Source = SourceToDescribe(Arguments);
    struct stat Info {};
    if (!Source || stat(Source->c_str(), &Info) != 0 || !S_ISREG(Info.st_mode))
        return std::nullopt;
    std::string Probe = FindProbe(Engine, SearchPath);
    if (Probe.empty())
        return std::nullopt;
    return std::make_pair(*Source, std::move(Probe));
}

} // namespace

std::vector<std::string> ProbeArguments(const std::string &Source)
{
    return {"-v", "error", "-show_entries",
            "stream=index,codec_type,codec_name,width,height,r_frame_rate,avg_frame_rate,field_order,color_transfer,"
            "color_primaries,color_space,color_range,sample_rate,channels:stream_tags=language:stream_disposition=default,attached_pic",
            "-of", "compact=p=0", "-i", Source};
}

std::vector<TStreamFields> ReadProbeStreams(const std::string &Listing)
{
    // A stream of a program is listed under it first, without its
    // disposition, and again among all the streams: one stream, all fields.
    std::vector<TStreamFields> Streams;
    std::map<std::string, std::size_t> Places;
    std::istringstream Stream(Listing);
    std::string Line;
    while (std::getline(Stream, Line)) {
        TStreamFields Fields = ReadFields(Line);
        const auto Index = Fields.find("index");
        const auto Known = Index == Fields.end() ? Places.end() : Places.find(Index->second);
        if (Known != Places.end()) {
            for (auto &[Key, Value] : Fields)
                Streams[Known->second][Key] = std::move(Value);
        } else if (!Fields.empty()) {
            if (Index != Fields.end())
                Places.emplace(Index->second, Streams.size());
            Streams.push_back(std::move(Fields));
        }
    }
    return Streams;
}

std::optional<TSourceDescription> ParseProbeListing(const std::string &Listing, int ChosenSound)
{
    return DescribeStreams(ReadProbeStreams(Listing), ChosenSound);
}

// True only when both filters are listed, as whole names in the second word of a line.
bool ListsToneMapFilters(const std::string &Listing)
{
    bool Scale = false;
    bool ToneMap = false;
    std::istringstream Stream(Listing);
    std::string Line;
    while (std::getline(Stream, Line)) {
        // " .SC zscale  V->V  Apply resizing, ...": flags, then the name.
        std::istringstream Words(Line);
        std::string Flags;
        std::string Name;
        Words >> Flags >> Name;
        Scale = Scale || Name == "zscale";
        ToneMap = ToneMap || Name == "tonemap";
    }
    return Scale && ToneMap;
}

// Starts no process, so a true answer still leaves DescribeSource free to return nothing when the
// probe fails or is late.
bool WillDescribeSource(const std::string &Engine, const char *SearchPath, const std::vector<std::string> &Arguments)
{
    return SourceAndProbe(Engine, SearchPath, Arguments).has_value();
}

std::optional<TSourceDescription> DescribeSource(const std::string &Engine, const char *SearchPath,
                                                 const std::vector<std::string> &Arguments,
                                                 std::chrono::milliseconds TimeLimit)
{
    const auto Read = SourceAndProbe(Engine, SearchPath, Arguments);
    if (!Read)
        return std::nullopt;
    const TClock::time_point Deadline = TClock::now() + TimeLimit;
    const std::optional<std::string> Listing = RunForOutput(Read->second, ProbeArguments(Read->first), Deadline);
    std::optional<TSourceDescription> Source =
        Listing ? ParseProbeListing(*Listing, ChosenSound(Arguments)) : std::nullopt;
    if (!Source)
        return std::nullopt;
    // Engines built without the tone-map filters convert such a source as before.
    TSourceDescription Equipped = *Source;
    Equipped.ToneMapFilters = true;
    if (RewriteArguments(Arguments, Equipped) != RewriteArguments(Arguments, Source)) {
        const std::optional<std::string> Filters = RunForOutput(Engine, {"-hide_banner", "-filters"}, Deadline);
        Source->ToneMapFilters = Filters && ListsToneMapFilters(*Filters);
    }
    return Source;
}

} // namespace rendolia::front
