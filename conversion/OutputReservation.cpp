#include "OutputReservation.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rendolia {

TOutputReservation::TStatus TOutputReservation::Reserve(const QString &Path)
{
    FPath = Path;
    FReserved = false;
    const QByteArray Name = QFile::encodeName(Path);
    // O_EXCL also refuses a symbolic link, even a dangling one.
    const int Fd = ::open(Name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (Fd < 0)
        return errno == EEXIST ? TStatus::Exists : TStatus::Failed;
    struct stat Info {};
    const bool Known = ::fstat(Fd, &Info) == 0;
    ::close(Fd);
    if (!Known) {
        ::unlink(Name.constData());
        return TStatus::Failed;
    }
    FDevice = Info.st_dev;
    FInode = Info.st_ino;
    FReserved = true;
    return TStatus::Reserved;
}

QString TOutputReservation::Identity() const
{
    return FReserved ? QStringLiteral("%1:%2").arg(quint64(FDevice)).arg(quint64(FInode)) : QString();
}

bool TOutputReservation::StillOurs() const
{
    struct stat Info {};
    return FReserved && ::lstat(QFile::encodeName(FPath).constData(), &Info) == 0 && S_ISREG(Info.st_mode)
           && Info.st_dev == FDevice && Info.st_ino == FInode;
}

bool TOutputReservation::RemoveIfOurs()
{
    const bool Ours = StillOurs();
    FReserved = false;
    return Ours && ::unlink(QFile::encodeName(FPath).constData()) == 0;
}

} // namespace rendolia
