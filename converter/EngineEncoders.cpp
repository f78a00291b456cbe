#include "EngineEncoders.h"

#include "FrontArgs.h"
#include "SourceProbe.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace rendolia::front {

namespace {

const char CacheName[] = "engine-encoders";

// Only a folder that the program made; never through a link inside the root.
int OpenCacheFolder(const std::string &Root)
{
    if (Root.empty())
        return -1;
    const int Flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    const int RootFd = open(Root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (RootFd < 0)
        return -1;
    const int Company = openat(RootFd, "Ombrix", Flags);
    close(RootFd);
    if (Company < 0)
        return -1;
    const int Folder = openat(Company, "Rendolia", Flags);
    close(Company);
    return Folder;
}

// The engine as the kept listing names it: its path, size and change time.
std::string EngineKey(const std::string &Engine)
{
    struct stat Info {};
    if (stat(Engine.c_str(), &Info) != 0)
        return std::string();
    return Engine + '\n' + std::to_string(Info.st_size) + ' ' + std::to_string(Info.st_mtim.tv_sec) + '.'
           + std::to_string(Info.st_mtim.tv_nsec) + '\n';
}

std::string ReadKept(int Folder)
{
    const int Fd = openat(Folder, CacheName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0)
        return std::string();
    std::string Text;
    char Buffer[4096];
    ssize_t Length = 0;
    while ((Length = read(Fd, Buffer, sizeof Buffer)) > 0 && Text.size() < (1 << 20))
        Text.append(Buffer, static_cast<std::size_t>(Length));
    close(Fd);
    return Text;
}

// Written whole under a name of its own, then put in place.
void Keep(int Folder, const std::string &Text)
{
    const std::string Temporary = std::string(CacheName) + '.' + std::to_string(getpid());
    const int Fd = openat(Folder, Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Fd < 0)
        return;
    const bool Written = write(Fd, Text.data(), Text.size()) == static_cast<ssize_t>(Text.size());
    close(Fd);
    if (!Written || renameat(Folder, Temporary.c_str(), Folder, CacheName) != 0)
        unlinkat(Folder, Temporary.c_str(), 0);
}

} // namespace

bool ListsEncoder(const std::string &Listing, const std::string &Name)
{
    std::istringstream Stream(Listing);
    std::string Line;
    while (std::getline(Stream, Line)) {
        // " V....D libsvtav1  SVT-AV1 ...": flags, then the name.
        std::istringstream Words(Line);
        std::string Flags;
        std::string Listed;
        Words >> Flags >> Listed;
        if (Listed == Name)
            return true;
    }
    return false;
}

bool EngineHasEncoder(const std::string &Engine, const std::string &Name, const std::string &CacheRoot)
{
    const std::string Key = EngineKey(Engine);
    const int Folder = OpenCacheFolder(CacheRoot);
    std::string Listing;
    if (Folder >= 0 && !Key.empty()) {
        const std::string Kept = ReadKept(Folder);
        if (Kept.compare(0, Key.size(), Key) == 0)
            Listing = Kept.substr(Key.size());
    }
    if (Listing.empty()) {
        const auto Asked =
            RunForOutput(Engine, {"-hide_banner", "-encoders"}, std::chrono::steady_clock::now() + ProbeTimeLimit);
        if (!Asked || Asked->empty()) {
            if (Folder >= 0)
                close(Folder);
            return true; // the engine says why when it runs
        }
        Listing = *Asked;
        if (Folder >= 0 && !Key.empty())
            Keep(Folder, Key + Listing);
    }
    if (Folder >= 0)
        close(Folder);
    return ListsEncoder(Listing, Name);
}

std::string UserCacheRoot()
{
    const char *Cache = std::getenv("XDG_CACHE_HOME");
    if (Cache && Cache[0] == '/')
        return Cache;
    const char *Home = std::getenv("HOME");
    return Home && Home[0] == '/' ? std::string(Home) + "/.cache" : std::string();
}

std::vector<std::string> ForEngineEncoders(const std::string &Engine, const std::vector<std::string> &Arguments)
{
    const std::vector<std::string> Vp9 = WithoutAv1(Arguments);
    if (Vp9 == Arguments || EngineHasEncoder(Engine, "libsvtav1", UserCacheRoot()))
        return Arguments;
    return Vp9;
}

} // namespace rendolia::front
