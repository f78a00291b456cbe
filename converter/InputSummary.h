#pragma once

#include "SourceDescription.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace rendolia::front {

// How long the front waits for the engine's own account of its source before
// it asks the probe instead.
inline constexpr std::chrono::milliseconds SummaryTimeLimit{2000};

// Whether Messages, what the engine said so far, hold the whole of its
// account of its input: the "Input #0, ..." line, the indented lines under
// it, and the start of a line that is not part of it.
bool HoldsInputSummary(std::string_view Messages);

// The source as the engine's account of it in Messages describes it, read
// into the probe's terms; Source is the line's source as given. Nothing when
// that account is missing, cut short, or holds anything that reads two ways.
// Rates are as exact as the account prints them (two decimals; the rates of
// 1000/1001 are restored). A file's own tags can imitate these lines: such a
// file at worst gets the words of a plainer source. ChosenSound as for DescribeStreams.
std::optional<TSourceDescription> ReadInputSummary(std::string_view Messages, const std::string &Source,
                                                  int ChosenSound = -1);

} // namespace rendolia::front
