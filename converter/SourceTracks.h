#pragma once

#include <string>
#include <vector>

namespace rendolia::front {

// The probe's words for a source's sound and subtitle tracks.
std::vector<std::string> TrackProbeArguments(const std::string &Source);

// The tracks of the probe's answer as the program reads them (FrontInterface.h,
// TracksOption): one line a sound or subtitle track, in the source's order,
// with no tab or line break inside a field.
std::string TrackListing(const std::string &ProbeListing);

// Answers "-rendolia-tracks -i <source>" on standard output: 0 when the
// source was read, else non-zero with a line on standard error.
int DescribeTracks(const std::string &Engine, const char *SearchPath, const std::string &Source);

} // namespace rendolia::front
