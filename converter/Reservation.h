#pragma once

#include <string>
#include <vector>

namespace rendolia::front {

// The engine's overwrite option for a run: "-y" when the output (the last
// word) is still the empty file the program reserved ("<device>:<inode>" in
// Reserved), so the engine writes into it; otherwise "-n", so that the engine
// never overwrites a file that was there before.
const char *OverwriteOption(const std::vector<std::string> &Arguments, const char *Reserved);

} // namespace rendolia::front
