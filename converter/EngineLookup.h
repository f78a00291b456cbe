#pragma once

#include "FrontInterface.h"

#include <string>

namespace rendolia::front {

// The engine to run: the absolute file the variable names, else the first
// executable "ffmpeg" in an absolute folder of PATH (never the current folder);
// never this front itself. Empty when there is none.
std::string FindEngine(const char *Named, const char *SearchPath, const std::string &Self);

} // namespace rendolia::front
