#include "CacheFolder.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace rendolia {

namespace {

// One step down, never through a link and never blocking on a FIFO.
int OpenChild(int ParentFd, const char *Name)
{
    const int Flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int Fd = ::openat(ParentFd, Name, Flags);
    if (Fd < 0 && errno == ENOENT && ::mkdirat(ParentFd, Name, 0700) == 0)
        Fd = ::openat(ParentFd, Name, Flags);
    return Fd;
}

} // namespace

std::shared_ptr<TCacheFolder> TCacheFolder::Open(const QString &Base)
{
    const QString Root = Base.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) : Base;
    if (Root.isEmpty())
        return nullptr;
    // The user's own cache folder may well be a link; what lies inside is ours.
    const QByteArray RootName = QFile::encodeName(Root);
    if (::mkdir(RootName.constData(), 0700) != 0 && errno != EEXIST)
        return nullptr;
    const int RootFd = ::open(RootName.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (RootFd < 0)
        return nullptr;
    const int MakerFd = OpenChild(RootFd, "Ombrix");
    ::close(RootFd);
    if (MakerFd < 0)
        return nullptr;
    const int Fd = OpenChild(MakerFd, "Rendolia");
    ::close(MakerFd);
    if (Fd < 0)
        return nullptr;
    return std::shared_ptr<TCacheFolder>(new TCacheFolder(Fd, Root + QStringLiteral("/Ombrix/Rendolia")));
}

TCacheFolder::~TCacheFolder()
{
    if (FFd >= 0)
        ::close(FFd);
}

QStringList TCacheFolder::RegularFiles(const QString &Prefix, const QString &Suffix) const
{
    const int ListFd = ::openat(FFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *Listing = ListFd < 0 ? nullptr : ::fdopendir(ListFd);
    if (!Listing) {
        if (ListFd >= 0)
            ::close(ListFd);
        return {};
    }
    std::vector<std::pair<struct timespec, QString>> Found;
    while (const dirent *Entry = ::readdir(Listing)) {
        const QString Name = QFile::decodeName(Entry->d_name);
        struct stat Info {};
        if (!Name.startsWith(Prefix) || !Name.endsWith(Suffix)
            || ::fstatat(FFd, Entry->d_name, &Info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(Info.st_mode))
            continue;
        Found.emplace_back(Info.st_ctim, Name);
    }
    ::closedir(Listing);
    std::sort(Found.begin(), Found.end(), [](const auto &A, const auto &B) {
        if (A.first.tv_sec != B.first.tv_sec)
            return A.first.tv_sec < B.first.tv_sec;
        if (A.first.tv_nsec != B.first.tv_nsec)
            return A.first.tv_nsec < B.first.tv_nsec;
        return A.second < B.second;
    });
    QStringList Names;
    for (const auto &Entry : Found)
        Names << Entry.second;
    return Names;
}

int CreateExclusive(int FolderFd, const QByteArray &Name, int Flags, unsigned Mode)
{
    // O_EXCL with O_CREAT never follows a link; O_NONBLOCK keeps a FIFO that
    // raced in from holding the open.
    return ::openat(FolderFd, Name.constData(), Flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                    Mode);
}

} // namespace rendolia
