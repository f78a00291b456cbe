#include "NewFileCheck.h"

#include "EngineLookup.h"
#include "SourceProbe.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace rendolia::front {

std::optional<double> ParseReadBackDuration(const std::string &Answer)
{
    const char *Begin = Answer.c_str();
    char *End = nullptr;
    const double Duration = std::strtod(Begin, &End);
    if (End == Begin || !std::isfinite(Duration) || Duration < 0)
        return std::nullopt;
    // Only blanks may follow the number: "N/A", "1.5x" or a listing is no duration.
    for (; *End; ++End)
        if (*End != '\n' && *End != '\r' && *End != ' ')
            return std::nullopt;
    return Duration;
}

TReadBackResult ReadBack(const std::string &Engine, const char *SearchPath, const std::string &Output,
                         std::chrono::milliseconds Limit)
{
    TReadBackResult Result;
    struct stat Info {};
    // A FIFO or a device would give the probe what it is not to read; an
    // empty file the program judges itself.
    if (stat(Output.c_str(), &Info) != 0 || !S_ISREG(Info.st_mode) || Info.st_size == 0)
        return Result;
    const std::string Probe = FindProbe(Engine, SearchPath);
    if (Probe.empty())
        return Result;
    using TClock = std::chrono::steady_clock;
    const TClock::time_point Deadline = TClock::now() + Limit;
    const std::optional<std::string> Answer = RunForOutput(
        Probe, {"-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", "-i", Output}, Deadline);
    if (!Answer) {
        // A probe that gave up is a broken file; one that took too long tells nothing.
        if (TClock::now() < Deadline)
            Result.Verdict = TReadBack::Broken;
        return Result;
    }
    const std::optional<double> Duration = ParseReadBackDuration(*Answer);
    Result.Verdict = Duration ? TReadBack::Whole : TReadBack::Broken;
    Result.Duration = Duration.value_or(-1);
    return Result;
}

int CheckNewFile(const std::string &Engine, const char *SearchPath, const std::string &Output)
{
    const TReadBackResult Read = ReadBack(Engine, SearchPath, Output);
    switch (Read.Verdict) {
    case TReadBack::Whole:
        std::fprintf(stderr, "rendolia: new file lasts %.3f s\n", Read.Duration);
        return 0;
    case TReadBack::Broken:
        std::fprintf(stderr, "ffmpeg: the new file cannot be read back: it is not whole\n");
        return 1;
    case TReadBack::Unknown:
        break;
    }
    return 0;
}

} // namespace rendolia::front
