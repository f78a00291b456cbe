#pragma once

#include <QString>

#include <memory>

namespace rendolia {

// The program's own folder ("Ombrix/Rendolia") in the user's cache or state folder, held
// open so that every file in it is made relative to the folder itself: a
// folder that is a link, or that is swapped for one later, is never written
// through.
class TCacheFolder final {
public:
    // Opens (and makes, private to the user) Base/Ombrix/Rendolia; Base is the
    // user's cache folder when empty. Null when it cannot be opened safely.
    static std::shared_ptr<TCacheFolder> Open(const QString &Base = QString());

    ~TCacheFolder();
    TCacheFolder(const TCacheFolder &) = delete;
    TCacheFolder &operator=(const TCacheFolder &) = delete;

    int Descriptor() const { return FFd; }
    const QString &Path() const { return FPath; }
    QString FilePath(const QString &Name) const { return FPath + u'/' + Name; }

    // Names in the folder that start with Prefix and end with Suffix, each a
    // regular file (not a link), oldest first by change time.
    QStringList RegularFiles(const QString &Prefix, const QString &Suffix) const;

private:
    TCacheFolder(int Fd, QString Path) : FFd(Fd), FPath(std::move(Path)) {}
    int FFd = -1;
    QString FPath;
};

// Creates Name in Folder exclusively: never an existing file, link, FIFO or
// device. The descriptor is close-on-exec; -1 on failure, with errno set.
int CreateExclusive(int FolderFd, const QByteArray &Name, int Flags, unsigned Mode = 0600);

} // namespace rendolia
