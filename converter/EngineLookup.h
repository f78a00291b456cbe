#pragma once

#include <string>

namespace rendolia::front {

// The variable that names the engine explicitly.
inline constexpr const char *EngineVariable = "RENDOLIA_FFMPEG";

// Set for the engine, so that a front that is started as the engine (another
// copy of the program folder on PATH) refuses instead of looping.
inline constexpr const char *FrontVariable = "RENDOLIA_FRONT_ACTIVE";

// The engine to run: the file the variable names, else the first executable
// "ffmpeg" on PATH; never this front itself. Empty when there is none.
std::string FindEngine(const char *Named, const char *SearchPath, const std::string &Self);

} // namespace rendolia::front
