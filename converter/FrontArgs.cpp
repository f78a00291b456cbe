#include "FrontArgs.h"

#include <cctype>
#include <optional>

namespace rendolia::front {

namespace {

bool AllDigits(const std::string &Text)
{
    if (Text.empty())
        return false;
    for (unsigned char C : Text)
        if (!std::isdigit(C))
            return false;
    return true;
}

// "160kb" -> "160k"; anything else unchanged.
std::string RewriteBitRate(const std::string &Rate)
{
    if (Rate.size() > 2 && Rate.compare(Rate.size() - 2, 2, "kb") == 0
        && AllDigits(Rate.substr(0, Rate.size() - 2)))
        return Rate.substr(0, Rate.size() - 1);
    return Rate;
}

std::optional<long> ReadSide(const std::string &Text)
{
    if (!AllDigits(Text) || Text.size() > 9)
        return std::nullopt;
    return std::stol(Text);
}

// H.264 and WMV encoders refuse odd frame sides: "853x480" -> "852x480".
std::string RewriteFrameSize(const std::string &Size)
{
    const auto X = Size.find('x');
    if (X == std::string::npos)
        return Size;
    const auto Width = ReadSide(Size.substr(0, X));
    const auto Height = ReadSide(Size.substr(X + 1));
    if (!Width || !Height)
        return Size;
    return std::to_string(*Width & ~1L) + "x" + std::to_string(*Height & ~1L);
}

std::string Lower(std::string Text)
{
    for (char &C : Text)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Text;
}

bool IsOption(const std::string &Word, const char *Name)
{
    const std::size_t Length = std::char_traits<char>::length(Name);
    return Word.compare(0, Length, Name) == 0 && (Word.size() == Length || Word[Length] == ':');
}

// What the line asks of its output: the words after the last source and
// before the output path, where the last naming of an option wins.
struct TOutputOptions {
    std::string VideoCodec;
    std::string AudioCodec;
    std::string Format;
    bool PixelFormat = false;
    bool Channels = false;
    bool FrameSize = false;
    bool VideoFilter = false;
};

TOutputOptions ReadOutputOptions(const std::vector<std::string> &Words, std::size_t Begin, std::size_t End)
{
    TOutputOptions Options;
    for (std::size_t I = Begin; I < End; ++I) {
        const std::string &Word = Words[I];
        if (IsOption(Word, "-pix_fmt"))
            Options.PixelFormat = true;
        else if (IsOption(Word, "-ac"))
            Options.Channels = true;
        else if (IsOption(Word, "-s"))
            Options.FrameSize = true;
        else if (Word == "-vf" || Word == "-filter" || IsOption(Word, "-filter:v") || Word == "-filter_complex"
                 || Word == "-lavfi")
            Options.VideoFilter = true;
        if (I + 1 == End)
            break;
        if (Word == "-f") {
            Options.Format = Words[++I];
        } else if (Word == "-vcodec" || Word == "-c:v" || Word == "-codec:v") {
            Options.VideoCodec = Words[++I];
        } else if (Word == "-acodec" || Word == "-c:a" || Word == "-codec:a") {
            Options.AudioCodec = Words[++I];
        } else if (Word == "-c" || Word == "-codec") {
            Options.VideoCodec = Options.AudioCodec = Words[++I];
        }
    }
    return Options;
}

// The format the engine writes: the one named with "-f", else the one the
// output path's extension stands for.
std::string OutputFormat(const TOutputOptions &Options, const std::string &OutputPath)
{
    if (!Options.Format.empty())
        return Options.Format;
    const auto Slash = OutputPath.find_last_of('/');
    const auto Dot = OutputPath.find_last_of('.');
    if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash))
        return std::string();
    const std::string Extension = Lower(OutputPath.substr(Dot + 1));
    if (Extension == "mkv")
        return "matroska";
    if (Extension == "wmv" || Extension == "wma")
        return "asf";
    return Extension;
}

// Without a video encoder named, these formats write H.264 with today's engine.
bool WritesH264(const TOutputOptions &Options, const std::string &Format)
{
    if (!Options.VideoCodec.empty())
        return Options.VideoCodec == "libx264" || Options.VideoCodec == "h264";
    return Format == "mp4" || Format == "mov" || Format == "matroska";
}

// A source of odd width or height kept at its size: these encoders refuse it.
bool NeedsEvenSides(const TOutputOptions &Options, const std::string &Format)
{
    return WritesH264(Options, Format) || Options.VideoCodec == "wmv2";
}

// The WMA encoders refuse more than two channels instead of downmixing.
bool TakesTwoChannelsAtMost(const TOutputOptions &Options, const std::string &Format)
{
    const std::string Codec = Options.AudioCodec.empty() && Format == "asf" ? "wmav2" : Options.AudioCodec;
    return Codec == "wmav1" || Codec == "wmav2";
}

// Words that make the output play widely, placed among the output's options.
std::vector<std::string> OutputAdditions(const std::vector<std::string> &Words, std::size_t OptionsBegin)
{
    const std::size_t OutputIndex = Words.size() - 1;
    const TOutputOptions Options = ReadOutputOptions(Words, OptionsBegin, OutputIndex);
    const std::string Format = OutputFormat(Options, Words[OutputIndex]);
    std::vector<std::string> Additions;
    if (!Options.FrameSize && !Options.VideoFilter && NeedsEvenSides(Options, Format))
        Additions.insert(Additions.end(), {"-vf", "crop=trunc(iw/2)*2:trunc(ih/2)*2"});
    // Today's engine keeps a 10-bit or 4:4:4 source so in H.264, which most
    // players refuse; the engines of old always wrote 8-bit 4:2:0.
    if (!Options.PixelFormat && WritesH264(Options, Format))
        Additions.insert(Additions.end(), {"-pix_fmt", "yuv420p"});
    if (!Options.Channels && TakesTwoChannelsAtMost(Options, Format))
        Additions.insert(Additions.end(), {"-ac", "2"});
    return Additions;
}

} // namespace

std::vector<std::string> RewriteArguments(const std::vector<std::string> &Arguments)
{
    std::vector<std::string> Result;
    Result.reserve(Arguments.size() + 6);
    std::size_t OptionsBegin = 0;
    bool OutputStandsAlone = false;
    for (std::size_t I = 0; I < Arguments.size(); ++I) {
        const std::string &Word = Arguments[I];
        const bool HasValue = I + 1 < Arguments.size();
        OutputStandsAlone = !HasValue;
        if (Word == "-i" && HasValue) {
            Result.push_back(Word);
            Result.push_back(Arguments[++I]);
            OptionsBegin = Result.size();
        } else if (Word == "-cqp" && HasValue) {
            Result.push_back("-qp");
        } else if ((Word == "-acodec" || Word == "-c:a") && HasValue) {
            Result.push_back(Word);
            const std::string &Codec = Arguments[++I];
            Result.push_back(Codec == "libfaac" ? "aac" : Codec);
        } else if ((Word == "-ab" || Word == "-b:a") && HasValue) {
            Result.push_back(Word);
            Result.push_back(RewriteBitRate(Arguments[++I]));
        } else if (Word == "-s" && HasValue) {
            Result.push_back(Word);
            Result.push_back(RewriteFrameSize(Arguments[++I]));
        } else {
            Result.push_back(Word);
        }
    }
    if (OutputStandsAlone && OptionsBegin < Result.size()) {
        const std::vector<std::string> Additions = OutputAdditions(Result, OptionsBegin);
        Result.insert(Result.end() - 1, Additions.begin(), Additions.end());
    }
    return Result;
}

} // namespace rendolia::front
