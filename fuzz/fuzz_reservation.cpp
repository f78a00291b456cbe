// Reservation records as a killed program, a damaged disk or another user
// might leave them in the cache folder, read when an output is reserved: the
// user's own file at that path stays unless a record names it exactly
// (device, inode and birth time), and nothing else anywhere is touched.
#include "CacheFolder.h"
#include "OutputReservation.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

struct TPlace {
    QString Folder = QDir::tempPath() + QStringLiteral("/fuzz_reservation-%1").arg(::getpid());
    QString Users = Folder + QStringLiteral("/users.mp4");
    std::shared_ptr<rendolia::TCacheFolder> Cache;
    TPlace()
    {
        QDir().mkpath(Folder);
        Cache = rendolia::TCacheFolder::Open(Folder + QStringLiteral("/cache"));
    }
    // Each run would otherwise leave its folder in the temporary folder.
    ~TPlace() { QDir(Folder).removeRecursively(); }
};

void PutUsersFile(const QString &Path)
{
    QFile File(Path);
    if (File.size() == 0 && File.open(QIODevice::WriteOnly))
        File.write("the user's video");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    static TPlace Place;
    if (!Place.Cache)
        return 0;
    PutUsersFile(Place.Users);
    struct statx Before {};
    if (::statx(AT_FDCWD, QFile::encodeName(Place.Users).constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME,
                &Before) != 0)
        return 0;
    // A dead program's record, and one whose name says nothing.
    for (const char *Name : {"reserved-999999999-1.rec", "reserved-x.rec"}) {
        const int Fd = ::openat(Place.Cache->Descriptor(), Name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (Fd < 0)
            return 0;
        [[maybe_unused]] const ssize_t Written = ::write(Fd, Data, Size);
        ::close(Fd);
    }
    rendolia::TOutputReservation Reservation(Place.Cache);
    const auto Status = Reservation.Reserve(Place.Users);
    if (Status == rendolia::TOutputReservation::TStatus::Reserved) {
        // Only a record that names the very file may take it back.
        const QByteArray Named = ' ' + QByteArray::number(quint64(::makedev(Before.stx_dev_major, Before.stx_dev_minor)))
                                 + ' ' + QByteArray::number(quint64(Before.stx_ino)) + ' '
                                 + QByteArray::number(qint64(Before.stx_btime.tv_sec)) + ' '
                                 + QByteArray::number(qint64(Before.stx_btime.tv_nsec)) + '\n';
        if (!QByteArray::fromRawData(reinterpret_cast<const char *>(Data), qsizetype(Size)).contains(Named))
            __builtin_trap();
    }
    Reservation.RemoveIfOurs();
    for (const char *Name : {"reserved-999999999-1.rec", "reserved-x.rec"})
        ::unlinkat(Place.Cache->Descriptor(), Name, 0);
    return 0;
}
