#include "SizeLimit.h"

#include "EngineLookup.h"
#include "EngineRun.h"
#include "FormatTable.h"
#include "FrontInterface.h"
#include "FrontArgs.h"
#include "SourceProbe.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rendolia::front {

namespace {

// Empties the file at Path only while it is still the file Held: a file that
// another program put there meanwhile is never touched.
void EmptyIfSame(const std::string &Path, const struct stat &Held)
{
    const int Fd = open(Path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0)
        return;
    struct stat Now {};
    if (fstat(Fd, &Now) == 0 && S_ISREG(Now.st_mode) && Now.st_dev == Held.st_dev && Now.st_ino == Held.st_ino)
        [[maybe_unused]] const int Emptied = ftruncate(Fd, 0);
    close(Fd);
}

} // namespace

namespace {

// The container's share and a fixed part for its headers and index.
constexpr double ContainerShare = 0.03;
constexpr double ContainerBytes = 4 * 1024;
// Below these the picture is no picture and the sound no sound.
constexpr int MinVideoRate = 32;
constexpr int MinSoundRate = 32;
// A still picture's least, which only a trial can show it needs no more than.
constexpr int MinStillRate = 8;
// The sound's share of a small budget.
constexpr double SoundShare = 0.15;
// Bits per pixel under which the frame shrinks; H.264 holds up at fewer, and
// MPEG-4 part 2 below this cannot reach its rate at all on a busy picture.
constexpr double MinBitsPerPixelH264 = 0.05;
constexpr double MinBitsPerPixelOther = 0.2;
// Each step keeps three quarters of each side, down to this shorter side.
constexpr int SmallestSide = 144;
// Makings again when the result is over, and the rate each one aims below.
constexpr int MaxRetries = 2;
constexpr double RetryMargin = 0.95;
// The share of the source a trial of the plain line encodes.
constexpr double TrialShare = 0.05;
// How far a trial's measure may fall short of the whole.
constexpr double TrialMargin = 0.1;

// The MP3 rates, which every other sound encoder takes too.
constexpr int SoundRates[] = {320, 256, 224, 192, 160, 128, 112, 96, 80, 64, 56, 48, 40, 32};

bool AllDigits(const std::string &Text)
{
    return !Text.empty() && Text.find_first_not_of("0123456789") == std::string::npos;
}

// "160kb", "160k", "160" -> 160; 0 for anything else.
int ReadRate(std::string Text)
{
    while (!Text.empty() && (Text.back() == 'b' || Text.back() == 'k'))
        Text.pop_back();
    return AllDigits(Text) && Text.size() < 6 ? std::stoi(Text) : 0;
}

bool IsQualityWord(const std::string &Word)
{
    return Word == "-cqp" || Word == "-qp" || Word == "-qscale" || Word == "-q:v";
}

bool IsSoundRateWord(const std::string &Word)
{
    return Word == "-ab" || Word == "-b:a";
}

bool IsFrameSizeWord(const std::string &Word)
{
    return Word == "-s" || Word == "-s:v";
}

bool IsH264(const std::string &Encoder)
{
    return Encoder == "libx264" || Encoder == "h264";
}

int Even(double Side)
{
    return std::max(2, static_cast<int>(Side / 2) * 2);
}

std::string Lower(std::string Text)
{
    for (char &C : Text)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Text;
}

const TOutputFormat *FormatOfLine(const std::vector<std::string> &Arguments)
{
    if (Arguments.empty())
        return nullptr;
    const std::string &Output = Arguments.back();
    const auto Dot = Output.find_last_of('.');
    const auto Slash = Output.find_last_of('/');
    if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash))
        return nullptr;
    return FormatOfExtension(Lower(Output.substr(Dot + 1)));
}

// The value the line gives an option last; empty when none.
std::string ValueOf(const std::vector<std::string> &Arguments, bool (*Is)(const std::string &))
{
    std::string Value;
    for (std::size_t I = 0; I + 2 < Arguments.size(); ++I)
        if (Is(Arguments[I]))
            Value = Arguments[I + 1];
    return Value;
}

bool NoPicture(const std::vector<std::string> &Arguments)
{
    return std::find(Arguments.begin(), Arguments.end(), "-vn") != Arguments.end();
}

bool NoSound(const std::vector<std::string> &Arguments)
{
    return std::find(Arguments.begin(), Arguments.end(), "-an") != Arguments.end();
}

// The source's streams and its duration, in one reading by the probe.
std::optional<std::pair<TSourceDescription, double>> ProbeStreamsAndDuration(const std::string &Engine,
                                                                            const char *SearchPath,
                                                                            const std::string &Source)
{
    const std::string Probe = FindProbe(Engine, SearchPath);
    if (Probe.empty())
        return std::nullopt;
    std::vector<std::string> Words = ProbeArguments(Source);
    const auto Entries = std::find(Words.begin(), Words.end(), "-show_entries");
    if (Entries == Words.end() || Entries + 1 == Words.end())
        return std::nullopt;
    *(Entries + 1) += ":format=duration";
    const auto Listing = RunForOutput(Probe, Words, std::chrono::steady_clock::now() + ProbeTimeLimit);
    if (!Listing)
        return std::nullopt;
    const std::optional<TSourceDescription> Streams = ParseProbeListing(*Listing);
    // The format's line comes after the streams' and names no stream kind.
    const auto At = Listing->rfind("duration=");
    if (!Streams || At == std::string::npos || (At > 0 && (*Listing)[At - 1] != '\n'))
        return std::nullopt;
    const char *Begin = Listing->c_str() + At + 9;
    char *End = nullptr;
    const double Duration = std::strtod(Begin, &End);
    if (End == Begin || !std::isfinite(Duration) || Duration <= 0)
        return std::nullopt;
    return std::make_pair(*Streams, Duration);
}

void Say(const std::string &Line)
{
    std::fprintf(stderr, "rendolia: %s\n", Line.c_str());
    std::fflush(stderr);
}

// A folder of its own for the passes' statistics, in the program's cache
// folder where there is one. A run that was killed leaves its folder behind:
// the next one removes the folders whose process has gone.
class TPassFolder final {
public:
    TPassFolder()
    {
        const char *Cache = std::getenv("XDG_CACHE_HOME");
        const char *Home = std::getenv("HOME");
        std::string Base = Cache && *Cache == '/' ? std::string(Cache) : Home ? std::string(Home) + "/.cache" : "";
        Base += "/Ombrix/Rendolia";
        struct stat Info {};
        if (Base.front() != '/' || stat(Base.c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode)) {
            const char *Temporary = std::getenv("TMPDIR");
            Base = Temporary && *Temporary == '/' ? Temporary : "/tmp";
        }
        RemoveLeftovers(Base);
        FPath = Base + "/" + Prefix + std::to_string(getpid());
        if (mkdir(FPath.c_str(), 0700) != 0)
            FPath.clear();
    }
    ~TPassFolder()
    {
        if (!FPath.empty())
            RemoveFolder(FPath);
    }
    TPassFolder(const TPassFolder &) = delete;
    TPassFolder &operator=(const TPassFolder &) = delete;

    bool Made() const { return !FPath.empty(); }
    std::string LogPrefix() const { return FPath + "/pass"; }

private:
    static constexpr const char *Prefix = "rendolia-passes-";

    static void RemoveFolder(const std::string &Path)
    {
        if (DIR *Folder = opendir(Path.c_str())) {
            while (const dirent *Entry = readdir(Folder))
                if (std::strcmp(Entry->d_name, ".") != 0 && std::strcmp(Entry->d_name, "..") != 0)
                    unlink((Path + "/" + Entry->d_name).c_str());
            closedir(Folder);
        }
        rmdir(Path.c_str());
    }

    static void RemoveLeftovers(const std::string &Base)
    {
        DIR *Folder = opendir(Base.c_str());
        if (!Folder)
            return;
        const std::size_t Length = std::strlen(Prefix);
        while (const dirent *Entry = readdir(Folder)) {
            const std::string Name = Entry->d_name;
            if (Name.compare(0, Length, Prefix) != 0 || !AllDigits(Name.substr(Length)) || Name.size() > Length + 9)
                continue;
            const pid_t Owner = static_cast<pid_t>(std::stol(Name.substr(Length)));
            struct stat Info {};
            const std::string Path = Base + "/" + Name;
            if (kill(Owner, 0) != 0 && errno == ESRCH && lstat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode)
                && Info.st_uid == getuid())
                RemoveFolder(Path);
        }
        closedir(Folder);
    }

    std::string FPath;
};

} // namespace

std::optional<unsigned long long> TakeSizeLimit(std::vector<std::string> &Arguments)
{
    std::optional<unsigned long long> Limit;
    // Neither a source's name nor the output path is an option.
    for (std::size_t I = 0; I + 2 < Arguments.size();) {
        if (Arguments[I] == "-i") {
            I += 2;
            continue;
        }
        if (Arguments[I] != SizeLimitOption) {
            ++I;
            continue;
        }
        const std::string Value = Arguments[I + 1];
        Arguments.erase(Arguments.begin() + static_cast<std::ptrdiff_t>(I),
                        Arguments.begin() + static_cast<std::ptrdiff_t>(I) + 2);
        Limit.reset();
        if (AllDigits(Value) && Value.size() < 19 && std::stoull(Value) > 0)
            Limit = std::stoull(Value);
    }
    return Limit;
}

double RateOf(unsigned long long Bytes, double Duration)
{
    return Duration > 0 ? static_cast<double>(Bytes) * 8 / 1000 / Duration : 0;
}

TSizePlan PlanSize(const TSizeInputs &Inputs)
{
    TSizePlan Plan;
    const double Room = static_cast<double>(Inputs.Limit) * (1 - ContainerShare) - ContainerBytes;
    Plan.TotalRate = Room > 0 ? RateOf(static_cast<unsigned long long>(Room), Inputs.Duration) : 0;
    Plan.Width = Inputs.Width;
    Plan.Height = Inputs.Height;
    if (Inputs.Duration <= 0)
        return Plan;

    if (Inputs.Sound) {
        const int Asked = Inputs.SoundRate > 0 ? Inputs.SoundRate : 128;
        const double Allowed = Inputs.Picture ? Plan.TotalRate * SoundShare : Plan.TotalRate;
        Plan.SoundRate = std::min(Asked, MinSoundRate);
        for (const int Rate : SoundRates)
            if (Rate <= Asked && Rate <= Allowed) {
                Plan.SoundRate = Rate;
                break;
            }
    }
    if (!Inputs.Picture) {
        Plan.Fits = Plan.SoundRate > 0 && Plan.SoundRate <= Plan.TotalRate;
        return Plan;
    }
    Plan.VideoRate = static_cast<int>(Plan.TotalRate) - Plan.SoundRate;
    Plan.Fits = Plan.VideoRate >= MinVideoRate;
    if (!Plan.Fits || Inputs.Width <= 0 || Inputs.Height <= 0)
        return Plan;

    const double FrameRate = Inputs.FrameRate > 0 ? Inputs.FrameRate : 25;
    const double Least = Inputs.FewBitsPerPixel ? MinBitsPerPixelH264 : MinBitsPerPixelOther;
    const auto BitsPerPixel = [&](int Width, int Height) {
        return Plan.VideoRate * 1000.0 / (double(Width) * Height * FrameRate);
    };
    double Scale = 1;
    while (BitsPerPixel(Plan.Width, Plan.Height) < Least) {
        const double Next = Scale * 0.75;
        if (std::min(Inputs.Width, Inputs.Height) * Next < SmallestSide)
            break;
        Scale = Next;
        Plan.Width = Even(Inputs.Width * Scale);
        Plan.Height = Even(Inputs.Height * Scale);
        Plan.Smaller = true;
    }
    return Plan;
}

std::string VideoEncoderOf(const std::vector<std::string> &Arguments)
{
    for (std::size_t I = Arguments.size(); I-- > 1;)
        if ((Arguments[I - 1] == "-vcodec" || Arguments[I - 1] == "-c:v") && I + 1 < Arguments.size())
            return Arguments[I];
    const TOutputFormat *Format = FormatOfLine(Arguments);
    return Format ? Format->VideoEncoder : "";
}

namespace {

double WholeSize(double PictureBytes, const TSizeInputs &Inputs)
{
    const double SoundRate = Inputs.Sound ? (Inputs.SoundRate > 0 ? Inputs.SoundRate : 128) : 0;
    return (PictureBytes + SoundRate * 1000 / 8 * Inputs.Duration) / (1 - ContainerShare) + ContainerBytes;
}

} // namespace

std::optional<double> PlainSizeGuess(const std::vector<std::string> &Arguments, const TSizeInputs &Inputs)
{
    double PictureBytes = 0;
    if (Inputs.Picture) {
        const std::string Quality = ValueOf(Arguments, IsQualityWord);
        if (!AllDigits(Quality) || Quality.size() > 3)
            return std::nullopt;
        const double Value = std::max(1, std::stoi(Quality));
        // H.264 halves its bits every six steps of its quantiser; the older
        // encoders' bits fall with the quantiser's scale. Both on the
        // generous side, from busy pictures.
        const double BitsPerPixel =
            IsH264(VideoEncoderOf(Arguments)) ? 0.25 * std::exp2((22 - Value) / 6) : 0.6 / Value;
        PictureBytes = BitsPerPixel * Inputs.Width * Inputs.Height * (Inputs.FrameRate > 0 ? Inputs.FrameRate : 25)
                       / 8 * Inputs.Duration;
    }
    return WholeSize(PictureBytes, Inputs);
}

std::vector<std::string> WithRates(const std::vector<std::string> &Arguments, const TSizePlan &Plan)
{
    std::vector<std::string> Result;
    bool SizeSet = false;
    for (std::size_t I = 0; I < Arguments.size(); ++I) {
        const std::string &Word = Arguments[I];
        const bool HasValue = I + 2 < Arguments.size(); // never the output path
        if (HasValue && IsQualityWord(Word) && Plan.VideoRate > 0) {
            Result.insert(Result.end(), {"-b:v", std::to_string(Plan.VideoRate) + "k"});
            ++I;
        } else if (HasValue && IsSoundRateWord(Word) && Plan.SoundRate > 0) {
            Result.insert(Result.end(), {Word, std::to_string(Plan.SoundRate) + "k"});
            ++I;
        } else if (HasValue && IsFrameSizeWord(Word) && Plan.Smaller) {
            Result.insert(Result.end(), {Word, std::to_string(Plan.Width) + "x" + std::to_string(Plan.Height)});
            SizeSet = true;
            ++I;
        } else {
            Result.push_back(Word);
        }
    }
    if (Result.empty())
        return Result;
    // What the line leaves to the encoder's defaults is set as well.
    std::vector<std::string> Added;
    if (Plan.Smaller && !SizeSet)
        Added.insert(Added.end(), {"-s", std::to_string(Plan.Width) + "x" + std::to_string(Plan.Height)});
    if (Plan.VideoRate > 0 && ValueOf(Arguments, IsQualityWord).empty())
        Added.insert(Added.end(), {"-b:v", std::to_string(Plan.VideoRate) + "k"});
    if (Plan.SoundRate > 0 && ValueOf(Arguments, IsSoundRateWord).empty())
        Added.insert(Added.end(), {"-b:a", std::to_string(Plan.SoundRate) + "k"});
    Result.insert(Result.end() - 1, Added.begin(), Added.end());
    return Result;
}

namespace {

std::vector<std::string> PictureWords(const std::vector<std::string> &Arguments, const std::string &VideoEncoder)
{
    std::vector<std::string> Result;
    bool Named = false;
    for (std::size_t I = 0; I + 1 < Arguments.size(); ++I) {
        const std::string &Word = Arguments[I];
        const bool HasValue = I + 2 < Arguments.size();
        if (HasValue
            && (Word == "-acodec" || Word == "-c:a" || IsSoundRateWord(Word) || Word == "-ac" || Word == "-ar"
                || Word == "-f" || Word == "-af")) {
            ++I;
            continue;
        }
        Named = Named || Word == "-vcodec" || Word == "-c:v";
        Result.push_back(Word);
    }
    // Without its container the line would leave the encoder to another one's default.
    if (!Named)
        Result.insert(Result.end(), {"-vcodec", VideoEncoder});
    Result.push_back("-an");
    return Result;
}

} // namespace

namespace {

std::vector<std::string> Pass(const std::vector<std::string> &WithRates, const char *Number, const std::string &PassLog)
{
    std::vector<std::string> Result = WithRates;
    if (!Result.empty())
        Result.insert(Result.end() - 1, {"-pass", Number, "-passlogfile", PassLog});
    return Result;
}

} // namespace

std::vector<std::string> FirstPass(const std::vector<std::string> &WithRates, const std::string &PassLog,
                                   const std::string &Scratch)
{
    std::vector<std::string> Result = Pass(WithRates, "1", PassLog);
    if (!Result.empty())
        Result.back() = Scratch;
    return Result;
}

std::vector<std::string> TrialWords(const std::vector<std::string> &Arguments, const std::string &VideoEncoder,
                                    double Start, double Length, const std::string &Output)
{
    char Seconds[2][32];
    std::snprintf(Seconds[0], sizeof Seconds[0], "%.3f", Start);
    std::snprintf(Seconds[1], sizeof Seconds[1], "%.3f", Length);
    // Quiet: its progress is not the run's.
    std::vector<std::string> Result{"-nostats", "-loglevel", "error", "-ss", Seconds[0]};
    const std::vector<std::string> Picture = PictureWords(Arguments, VideoEncoder);
    Result.insert(Result.end(), Picture.begin(), Picture.end());
    Result.insert(Result.end(), {"-t", Seconds[1], Output});
    return Result;
}

std::optional<TTrialPackets> CountTrialPackets(const std::string &Listing)
{
    TTrialPackets Packets;
    std::istringstream Stream(Listing);
    std::string Line;
    while (std::getline(Stream, Line)) {
        // "size,flags": "4123,K__" for a key frame.
        const auto Comma = Line.find(',');
        if (Comma == std::string::npos || !AllDigits(Line.substr(0, Comma)) || Comma > 9)
            return std::nullopt;
        const double Bytes = std::stod(Line.substr(0, Comma));
        if (Line.compare(Comma + 1, 1, "K") == 0) {
            ++Packets.Keys;
            Packets.KeyBytes += Bytes;
        } else {
            ++Packets.Others;
            Packets.OtherBytes += Bytes;
        }
    }
    if (Packets.Keys == 0)
        return std::nullopt;
    return Packets;
}

double PictureFromTrial(const TTrialPackets &Packets, int Slices, double TrialSeconds, double Duration)
{
    const double Frames = Packets.Keys + Packets.Others;
    const double Whole = Frames / TrialSeconds * Duration;
    // Each slice starts on a key frame the whole would not have; a whole
    // keeps at least the encoders' usual one in every 250.
    const double Extra = std::max(0, Packets.Keys - Slices) / Frames;
    const double Keys = std::min(Whole, std::max({1.0, Whole / 250, 1 + Extra * Whole}));
    const double KeySize = Packets.KeyBytes / Packets.Keys;
    const double OtherSize = Packets.Others > 0 ? Packets.OtherBytes / Packets.Others : KeySize;
    return Keys * KeySize + (Whole - Keys) * OtherSize;
}

std::vector<std::string> SecondPass(const std::vector<std::string> &WithRates, const std::string &PassLog)
{
    return Pass(WithRates, "2", PassLog);
}

int RunWithinSize(const std::string &Engine, const char *SearchPath, const std::vector<std::string> &Arguments,
                  unsigned long long Limit, const std::string &Overwrite, const TInputCut &Cut)
{
    if (Arguments.size() < 3 || Arguments[0] != "-i") {
        Say("size limit: no source to measure");
        return 1;
    }
    const std::string &Output = Arguments.back();
    struct stat Before {};
    const bool OutputWasThere = lstat(Output.c_str(), &Before) == 0;
    // The engine may write into the output again only where it could the first time.
    const bool MayRewrite = Overwrite == "-y" || !OutputWasThere;

    const std::optional<TSourceDescription> Source = DescribeSource(Engine, SearchPath, Arguments);
    const auto Probed = ProbeStreamsAndDuration(Engine, SearchPath, Arguments[1]);
    if (!Probed) {
        Say("size limit: the source's duration is unknown");
        return 1;
    }
    const TSourceDescription &Streams = Probed->first;

    const std::string Encoder = VideoEncoderOf(Arguments);
    TSizeInputs Inputs;
    Inputs.Duration = Cut.LengthIn(Probed->second);
    if (Inputs.Duration <= 0) {
        Say("size limit: the part lies past the source's end");
        return 1;
    }
    Inputs.Limit = Limit;
    Inputs.Picture = Streams.HasVideo && !Encoder.empty() && !NoPicture(Arguments);
    Inputs.Sound = Streams.HasAudio && !NoSound(Arguments);
    Inputs.Width = Streams.Width;
    Inputs.Height = Streams.Height;
    const std::string Size = ValueOf(Arguments, IsFrameSizeWord);
    if (const auto X = Size.find('x'); X != std::string::npos && AllDigits(Size.substr(0, X))
                                       && AllDigits(Size.substr(X + 1)) && Size.size() < 12) {
        Inputs.Width = std::stoi(Size.substr(0, X)) & ~1;
        Inputs.Height = std::stoi(Size.substr(X + 1)) & ~1;
    }
    if (Streams.RateNum > 0)
        Inputs.FrameRate = double(Streams.RateNum) / double(Streams.RateDen);
    Inputs.SoundRate = ReadRate(ValueOf(Arguments, IsSoundRateWord));
    Inputs.FewBitsPerPixel = IsH264(Encoder);

    const TSizePlan Plan = PlanSize(Inputs);
    const auto TooLittle = [&]() {
        char Line[128];
        std::snprintf(Line, sizeof Line, "size limit: %.0f %llu %.0f", Inputs.Duration, Limit,
                      std::floor(Plan.TotalRate));
        Say(Line);
        return 1;
    };
    // Too little for a moving picture may still hold a still one: a trial tells.
    if (!Plan.Fits && (!Inputs.Picture || Plan.TotalRate < (Inputs.Sound ? MinSoundRate : 0) + MinStillRate))
        return TooLittle();

    // Once a run of the front's wrote the output, the next may write it again.
    bool Wrote = false;
    // A trial seeks by itself, in the source's own times.
    const auto Run = [&](const std::vector<std::string> &Words, const std::optional<TSourceDescription> &Described,
                         bool Trial = false) {
        const bool IntoOutput = Words.back() == Output;
        std::vector<std::string> Line{Wrote && MayRewrite ? std::string("-y") : Overwrite};
        Wrote = Wrote || IntoOutput;
        const std::vector<std::string> Rewritten =
            Trial ? RewriteArguments(Words, Described) : WithInputCut(Cut, RewriteArguments(Words, Described));
        Line.insert(Line.end(), Rewritten.begin(), Rewritten.end());
        const pid_t Child = StartEngine(Engine, Line);
        if (Child < 0) {
            std::fprintf(stderr, "ffmpeg: cannot start the conversion engine %s: %s\n", Engine.c_str(),
                         std::strerror(errno));
            return std::optional<int>();
        }
        const std::optional<int> Ended = WaitForEnd(Child);
        RunningEngine = 0;
        return Ended;
    };
    const auto Succeeded = [](const std::optional<int> &Ended) {
        return Ended && WIFEXITED(*Ended) && WEXITSTATUS(*Ended) == 0;
    };
    const auto OutputSize = [&Output]() -> long long {
        struct stat Info {};
        return stat(Output.c_str(), &Info) == 0 ? static_cast<long long>(Info.st_size) : -1;
    };
    // A failed engine's end is the run's; a crash is passed on by the caller.
    const auto Failure = [](const std::optional<int> &Ended) {
        if (!Ended)
            return 126;
        return WIFEXITED(*Ended) ? std::max(1, WEXITSTATUS(*Ended)) : 128 + WTERMSIG(*Ended);
    };

    // Never a file over the limit: emptied in place, so the program still
    // knows it as its own and removes it; removed where the front made it.
    const auto Missed = [&]() {
        char Line[128];
        std::snprintf(Line, sizeof Line, "size limit missed: %lld %llu", OutputSize(), Limit);
        Say(Line);
        if (Overwrite == "-y")
            EmptyIfSame(Output, Before);
        else if (!OutputWasThere)
            unlink(Output.c_str());
        return 1;
    };

    int Passes = 0;
    int Total = 0;
    const auto Announce = [&Passes, &Total]() { Say("pass " + std::to_string(++Passes) + " of " + std::to_string(Total)); };

    TPassFolder Folder;
    // What the plain line's picture takes, from a few slices of the source;
    // nothing when a slice could not be made or measured.
    const auto TrialPicture = [&]() -> std::optional<double> {
        const std::string Probe = FindProbe(Engine, SearchPath);
        if (Probe.empty() || !Folder.Made())
            return std::nullopt;
        const int Slices = Inputs.Duration >= 60 ? 3 : 1;
        const double Length = std::min(Inputs.Duration, std::clamp(Inputs.Duration * TrialShare / Slices, 2.0, 10.0));
        const std::string Trial = Folder.LogPrefix() + "-trial.mkv";
        std::string Listing;
        for (int Slice = 0; Slice < Slices; ++Slice) {
            const double Start =
                Cut.Start + std::max(0.0, Inputs.Duration * (2 * Slice + 1) / (2 * Slices) - Length / 2);
            if (!Succeeded(Run(TrialWords(Arguments, Encoder, Start, Length, Trial), Source, true)))
                return std::nullopt;
            const auto Packets = RunForOutput(Probe,
                                              {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                               "packet=size,flags", "-of", "csv=p=0", Trial},
                                              std::chrono::steady_clock::now() + ProbeTimeLimit);
            unlink(Trial.c_str());
            if (!Packets)
                return std::nullopt;
            Listing += *Packets;
        }
        const auto Counted = CountTrialPackets(Listing);
        return Counted ? std::optional(PictureFromTrial(*Counted, Slices, Slices * Length, Inputs.Duration))
                       : std::nullopt;
    };
    // One making of Words: the run's end where its file fits, nothing where
    // it came out over.
    const auto Attempt = [&](const std::vector<std::string> &Words) -> std::optional<int> {
        Total = Passes + 1;
        Announce();
        const std::optional<int> Ended = Run(Words, Source);
        if (!Succeeded(Ended))
            return Failure(Ended);
        const long long Made = OutputSize();
        if (Made >= 0 && static_cast<unsigned long long>(Made) <= Limit)
            return 0;
        return std::nullopt;
    };

    // A line that fits as it stands runs unchanged. The guess from its
    // quality words is for busy pictures; where it says no, a trial tells a
    // still picture from a busy one.
    const std::optional<double> Guess = PlainSizeGuess(Arguments, Inputs);
    const bool Fits = Guess && *Guess <= static_cast<double>(Limit);
    // The bytes of the plain picture, where a trial measured them; below 0 where not.
    double Picture = -1;
    if (!Fits && Guess && Inputs.Picture && MayRewrite)
        Picture = TrialPicture().value_or(-1);
    const double PictureRate = Picture >= 0 ? RateOf(static_cast<unsigned long long>(Picture), Inputs.Duration) : 0;
    if (!Plan.Fits && !Fits && (Picture < 0 || PictureRate * (1 + TrialMargin) + (Inputs.Sound ? MinSoundRate : 0) > Plan.TotalRate))
        return TooLittle();
    if (MayRewrite && (Fits || (Picture >= 0 && WholeSize(Picture, Inputs) <= static_cast<double>(Limit))))
        if (const std::optional<int> Ended = Attempt(Arguments))
            return *Ended;
    // A picture that fits at its quality keeps it, frame and all, and the
    // sound takes what it leaves.
    if (MayRewrite && Picture >= 0 && Inputs.Sound && Passes == 0) {
        TSizePlan SoundOnly;
        const double Left = Plan.TotalRate - PictureRate * (1 + TrialMargin);
        const int Asked = Inputs.SoundRate > 0 ? Inputs.SoundRate : 128;
        for (const int Rate : SoundRates)
            if (Rate <= Asked && Rate <= Left && Rate >= MinSoundRate) {
                SoundOnly.SoundRate = Rate;
                break;
            }
        if (SoundOnly.SoundRate > 0)
            if (const std::optional<int> Ended = Attempt(WithRates(Arguments, SoundOnly)))
                return *Ended;
    }
    Total = Passes;

    if (!Plan.Fits)
        return Missed();
    if (Plan.Smaller)
        Say("frame made smaller: " + std::to_string(Plan.Width) + "x" + std::to_string(Plan.Height));
    const bool TwoPasses = Inputs.Picture && (IsH264(Encoder) || Encoder == "mpeg4");
    const bool Split = TwoPasses && Folder.Made();
    TSizePlan Current = Plan;
    Total += Split ? 2 : 1;
    if (Split) {
        Announce();
        // Into a file of the output's kind: its container decides which frames are made.
        const auto Slash = Output.find_last_of('/');
        const auto Dot = Output.find_last_of('.');
        const std::string Scratch = Folder.LogPrefix() + "-first"
                                    + (Dot != std::string::npos && (Slash == std::string::npos || Dot > Slash)
                                           ? Output.substr(Dot)
                                           : std::string());
        const std::optional<int> Ended = Run(FirstPass(WithRates(Arguments, Current), Folder.LogPrefix(), Scratch), Source);
        unlink(Scratch.c_str());
        if (!Succeeded(Ended))
            return Failure(Ended);
    }
    for (int Making = 0;; ++Making) {
        Announce();
        const std::vector<std::string> Words = WithRates(Arguments, Current);
        const std::optional<int> Ended = Run(Split ? SecondPass(Words, Folder.LogPrefix()) : Words, Source);
        if (!Succeeded(Ended))
            return Failure(Ended);
        const long long Made = OutputSize();
        if (Made >= 0 && static_cast<unsigned long long>(Made) <= Limit)
            return 0;
        if (Making == MaxRetries || Made <= 0)
            break;
        // Aimed below the limit by the share it was over.
        const double Share = static_cast<double>(Limit) * RetryMargin / static_cast<double>(Made);
        const int Lowered = static_cast<int>(Current.VideoRate * Share);
        if (Inputs.Picture) {
            if (Lowered < MinVideoRate)
                break;
            Current.VideoRate = Lowered;
        } else {
            const double Allowed = Current.SoundRate * Share;
            const int Before = Current.SoundRate;
            for (const int Rate : SoundRates)
                if (Rate < Before && Rate <= Allowed) {
                    Current.SoundRate = Rate;
                    break;
                }
            if (Current.SoundRate == Before)
                break;
        }
        ++Total;
    }

    return Missed();
}

} // namespace rendolia::front
