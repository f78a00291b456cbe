#pragma once

#include "FrontInterface.h"

#include <string>

namespace rendolia::front {

// The engine to run: the absolute file the variable names, else the first
// executable "ffmpeg" in an absolute folder of PATH (never the current folder);
// never this front itself. Empty when there is none.
std::string FindEngine(const char *Named, const char *SearchPath, const std::string &Self);

// The engine's own probe: the executable "ffprobe" in the engine's folder,
// else the first in an absolute folder of PATH. Empty when there is none.
std::string FindProbe(const std::string &Engine, const char *SearchPath);

} // namespace rendolia::front
