#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rendolia::front {

// A part of the source that the line asks for with options of the source
// before its "-i": "-ss <start>", and "-t <length>" or "-to <end>".
struct TInputCut {
    std::vector<std::string> Words; // as the line gave them
    double Start = 0;
    std::optional<double> Length;
    bool Empty() const { return Words.empty(); }
    // The part's length in a source of Duration seconds.
    double LengthIn(double Duration) const;
};

// Takes those words off the front of the line, so that the rest begins with
// "-i" as a line of the whole source does; the line stays as it is, with no
// cut, when its words are others or do not read as seconds.
TInputCut TakeInputCut(std::vector<std::string> &Arguments);

// The line with the cut's words before its first "-i".
std::vector<std::string> WithInputCut(const TInputCut &Cut, std::vector<std::string> Line);

} // namespace rendolia::front
