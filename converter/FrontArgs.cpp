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

} // namespace

std::vector<std::string> RewriteArguments(const std::vector<std::string> &Arguments)
{
    std::vector<std::string> Result;
    Result.reserve(Arguments.size());
    for (std::size_t I = 0; I < Arguments.size(); ++I) {
        const std::string &Word = Arguments[I];
        const bool HasValue = I + 1 < Arguments.size();
        if (Word == "-i" && HasValue) {
            Result.push_back(Word);
            Result.push_back(Arguments[++I]);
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
    return Result;
}

} // namespace rendolia::front
