/*
 * Takes a time range given before the source's "-i" off an argument line and puts it back later.
 * TakeInputCut reads the option pairs, keeps their words and erases them from the caller's line;
 * WithInputCut inserts those words again unaltered. LengthIn turns the numbers read into a playing
 * time.
 */
#include "InputCut.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace rendolia::front {

namespace {

// Plain seconds, as the program writes them ("83", "60.25").
std::optional<double> ReadSeconds(const std::string &Text)
{
    if (Text.empty() || Text.size() > 20 || Text.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    char *End = nullptr;
    const double Value = std::strtod(Text.c_str(), &End);
    // "1.2.3" passes the digit test above, but strtod stops at its second dot.
    if (End != Text.c_str() + Text.size() || !std::isfinite(Value))
        return std::nullopt;
    return Value;
}

} // namespace

double TInputCut::LengthIn(double Duration) const
{
    // Start 50 and length 30 in a source of 60 seconds: min(60, 80) - 50 gives 10.
    const double End = Length ? std::min(Duration, Start + *Length) : Duration;
    return std::max(0.0, End - Start);
}

TInputCut TakeInputCut(std::vector<std::string> &Arguments)
{
    TInputCut Cut;
    // Kept until the loop ends, as "-ss" may follow "-to": end 90 and start 30 make length 60.
    std::optional<double> End;
    std::size_t I = 0;
    for (; I + 1 < Arguments.size() && Arguments[I] != "-i"; I += 2) {
        const std::string &Word = Arguments[I];
        const std::optional<double> Value = ReadSeconds(Arguments[I + 1]);
        if (!Value || (Word != "-ss" && Word != "-t" && Word != "-to"))
            return TInputCut();
        if (Word == "-ss")
            Cut.Start = *Value;
        else if (Word == "-t")
            Cut.Length = *Value;
        else
            End = *Value;
    }
    if (I == 0 || I >= Arguments.size() || Arguments[I] != "-i")
        return TInputCut();
    // The engine takes "-t" over "-to".
    if (End && !Cut.Length)
        Cut.Length = std::max(0.0, *End - Cut.Start);
    Cut.Words.assign(Arguments.begin(), Arguments.begin() + static_cast<std::ptrdiff_t>(I));
    Arguments.erase(Arguments.begin(), Arguments.begin() + static_cast<std::ptrdiff_t>(I));
    return Cut;
}

std::vector<std::string> WithInputCut(const TInputCut &Cut, std::vector<std::string> Line)
{
    const auto Source = std::find(Line.begin(), Line.end(), "-i");
    Line.insert(Source, Cut.Words.begin(), Cut.Words.end());
    return Line;
}

} // namespace rendolia::front
