#pragma once

#include "SourceDescription.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace rendolia::front {

// How long the reading of a source may take before the run goes on without it.
inline constexpr std::chrono::milliseconds ProbeTimeLimit{10000};

// Whether DescribeSource runs the probe for the line: some rewrite could
// depend on the source, the source is a regular file (a pipe or a device
// would give the probe what the engine is to read), and a probe is found.
bool WillDescribeSource(const std::string &Engine, const char *SearchPath, const std::vector<std::string> &Arguments);

// The source of the line (the converter's arguments) described by the
// engine's own probe, once and without a shell; only where WillDescribeSource
// says so. Nothing when the probe fails or takes longer than the limit: the
// line is then rewritten as for any source.
std::optional<TSourceDescription> DescribeSource(const std::string &Engine, const char *SearchPath,
                                                 const std::vector<std::string> &Arguments,
                                                 std::chrono::milliseconds TimeLimit = ProbeTimeLimit);

// The probe's words for a source's streams, and the reading of its answer
// (one line per stream, "key=value" fields between "|"), with the sound of
// the index ChosenSound where it is one.
std::vector<std::string> ProbeArguments(const std::string &Source);
std::optional<TSourceDescription> ParseProbeListing(const std::string &Listing, int ChosenSound = -1);

// The streams of such an answer in their order, each once.
std::vector<TStreamFields> ReadProbeStreams(const std::string &Listing);

// Runs Program with its standard output read into a string; nothing when it
// cannot start, fails, or is still running at Deadline (it is then killed).
std::optional<std::string> RunForOutput(const std::string &Program, const std::vector<std::string> &Arguments,
                                        std::chrono::steady_clock::time_point Deadline);

// Whether the engine's "-filters" listing holds the filters that tone-map.
bool ListsToneMapFilters(const std::string &Listing);

} // namespace rendolia::front
