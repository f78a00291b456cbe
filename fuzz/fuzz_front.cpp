// The converter front's argument rewriting, on any words (NUL separates them),
// and with the same bytes read as the probe's description of the source and
// as the engine's own account of it.
#include "FrontArgs.h"
#include "InputCut.h"
#include "InputSummary.h"
#include "Reservation.h"
#include "SourceProbe.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    std::vector<std::string> Words(1);
    for (size_t I = 0; I < Size; ++I) {
        if (Data[I] == 0)
            Words.emplace_back();
        else
            Words.back().push_back(char(Data[I]));
    }
    // The program's line always ends in the output path.
    const std::string Output = "/o/out.mp4";
    Words.push_back(Output);
    const std::string Text(reinterpret_cast<const char *>(Data), Size);
    const auto Source = rendolia::front::ParseProbeListing(Text);
    const auto Told = rendolia::front::ReadInputSummary(Text, Words.size() > 1 ? Words[1] : Output);
    // Only a whole account is read.
    if (Told && !rendolia::front::HoldsInputSummary(Text))
        __builtin_trap();
    for (const auto &Description : {decltype(Source)(), Source, Told}) {
        const std::vector<std::string> Rewritten = rendolia::front::RewriteArguments(Words, Description);
        // The source and the output always reach the engine as they were given.
        if (Words.size() >= 3 && Words.front() == "-i" && (Rewritten.size() < 2 || Rewritten[1] != Words[1]))
            __builtin_trap();
        if (Rewritten.empty() || Rewritten.back() != Output)
            __builtin_trap();
        rendolia::front::OverwriteOption(Rewritten, Words.front().c_str());
    }
    rendolia::front::SourceToDescribe(Words);
    // A part taken off the line goes back in its place, and its length is some seconds.
    std::vector<std::string> Rest = Words;
    const rendolia::front::TInputCut Cut = rendolia::front::TakeInputCut(Rest);
    if (rendolia::front::WithInputCut(Cut, Rest) != Words || (!Cut.Empty() && (Rest.empty() || Rest.front() != "-i")))
        __builtin_trap();
    const double Length = Cut.LengthIn(100);
    if (!std::isfinite(Length) || Length < 0 || Length > 100)
        __builtin_trap();
    return 0;
}
