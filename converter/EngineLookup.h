#pragma once

#include <string>

namespace rendolia::front {

// The variable that names the engine explicitly.
inline constexpr const char *EngineVariable = "RENDOLIA_FFMPEG";

// The engine to run: the file the variable names, else the first executable
// "ffmpeg" on PATH that is not this front itself. Empty when there is none.
std::string FindEngine(const char *Named, const char *SearchPath, const std::string &Self);

} // namespace rendolia::front
