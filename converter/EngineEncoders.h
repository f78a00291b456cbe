#pragma once

#include <string>
#include <vector>

namespace rendolia::front {

// Whether the engine's "-encoders" listing names the encoder.
bool ListsEncoder(const std::string &Listing, const std::string &Name);

// Whether the engine has the encoder. Its listing is asked of it once and kept
// in the program's cache folder (CacheRoot/Ombrix/Rendolia) under the engine's
// path, size and change time, since asking takes the engine's whole start.
// Taken as there when the engine does not answer.
bool EngineHasEncoder(const std::string &Engine, const std::string &Name, const std::string &CacheRoot);

// The user's cache folder ($XDG_CACHE_HOME, else ~/.cache); empty when neither is set.
std::string UserCacheRoot();

// The line as this engine takes it: AV1 made VP9 where it has no AV1 encoder.
std::vector<std::string> ForEngineEncoders(const std::string &Engine, const std::vector<std::string> &Arguments);

} // namespace rendolia::front
