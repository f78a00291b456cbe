#pragma once

#include "SourceDescription.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace rendolia::front {

// How long the reading of a source may take before the run goes on without it.
inline constexpr std::chrono::milliseconds ProbeTimeLimit{10000};

// The source of the line (the converter's arguments) described by the
// engine's own probe, once and without a shell; only when some rewrite of the
// line could depend on it. Nothing when the probe is missing, fails, or takes
// longer than the limit: the line is then rewritten as for any source.
std::optional<TSourceDescription> DescribeSource(const std::string &Engine, const char *SearchPath,
                                                 const std::vector<std::string> &Arguments,
                                                 std::chrono::milliseconds TimeLimit = ProbeTimeLimit);

// The probe's words for a source's streams, and the reading of its answer
// (one line per stream, "key=value" fields between "|").
std::vector<std::string> ProbeArguments(const std::string &Source);
std::optional<TSourceDescription> ParseProbeListing(const std::string &Listing);

// Whether the engine's "-filters" listing holds the filters that tone-map.
bool ListsToneMapFilters(const std::string &Listing);

} // namespace rendolia::front
