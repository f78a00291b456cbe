#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace rendolia::front {

// How long reading the new file back may take; past it the file is taken as
// the engine left it, neither whole nor broken.
inline constexpr std::chrono::milliseconds ReadBackTimeLimit{10000};

// What the engine's probe makes of a new file.
enum class TReadBack {
    Whole,   // its container reads, with a duration
    Broken,  // the probe cannot read it, or finds no duration
    Unknown, // no probe, an empty file or not a regular one, or no answer in time
};

struct TReadBackResult {
    TReadBack Verdict = TReadBack::Unknown;
    double Duration = -1; // seconds, for a whole file
};

// The probe's answer for "format=duration" ("12.345000"): the duration, or
// nothing where it gives none ("N/A", an empty or a garbled answer).
std::optional<double> ParseReadBackDuration(const std::string &Answer);

// Reads Output back with the engine's probe (as the front finds it beside the
// engine), bounded by Limit.
TReadBackResult ReadBack(const std::string &Engine, const char *SearchPath, const std::string &Output,
                         std::chrono::milliseconds Limit = ReadBackTimeLimit);

// After an engine that said it was done: the front's exit code for the run, 1
// when the new file does not read back. Says on standard error what it found:
// the new file's duration ("rendolia: new file lasts 10.020 s"), or why the
// run failed.
int CheckNewFile(const std::string &Engine, const char *SearchPath, const std::string &Output);

} // namespace rendolia::front
