#include "EngineLookup.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace rendolia::front {

namespace {

bool IsExecutableFile(const std::string &Path)
{
    struct stat Info {};
    return stat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode) && access(Path.c_str(), X_OK) == 0;
}

std::string RealPath(const std::string &Path)
{
    char Buffer[PATH_MAX];
    return realpath(Path.c_str(), Buffer) ? std::string(Buffer) : Path;
}

// The first executable Name in an absolute folder of PATH, other than RealSelf.
std::string FindOnPath(const char *SearchPath, const char *Name, const std::string &RealSelf)
{
    const std::string Path = SearchPath ? SearchPath : "";
    std::size_t Start = 0;
    while (Start <= Path.size()) {
        const std::size_t End = std::min(Path.find(':', Start), Path.size());
        const std::string Folder = Path.substr(Start, End - Start);
        // An empty or relative entry would mean the current folder, whatever that is.
        const std::string Candidate = Folder + "/" + Name;
        if (!Folder.empty() && Folder[0] == '/' && IsExecutableFile(Candidate) && RealPath(Candidate) != RealSelf)
            return Candidate;
        Start = End + 1;
    }
    return {};
}

} // namespace

std::string FindEngine(const char *Named, const char *SearchPath, const std::string &Self)
{
    const std::string RealSelf = RealPath(Self);
    if (Named && *Named)
        return Named[0] == '/' && IsExecutableFile(Named) && RealPath(Named) != RealSelf ? std::string(Named)
                                                                                           : std::string();
    return FindOnPath(SearchPath, "ffmpeg", RealSelf);
}

std::string FindProbe(const std::string &Engine, const char *SearchPath)
{
    const auto Slash = Engine.find_last_of('/');
    if (Slash != std::string::npos) {
        const std::string Beside = Engine.substr(0, Slash + 1) + "ffprobe";
        if (IsExecutableFile(Beside))
            return Beside;
    }
    return FindOnPath(SearchPath, "ffprobe", std::string());
}

} // namespace rendolia::front
