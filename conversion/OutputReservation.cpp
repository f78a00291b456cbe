#include "OutputReservation.h"

#include "CacheFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace rendolia {

namespace {

const QString RecordPrefix = QStringLiteral("reserved-");
const QString RecordSuffix = QStringLiteral(".rec");

// What tells a file apart from any later one at the same path: device, inode,
// and its birth time where the file system keeps one (an inode number alone
// passes to the next file once the old one is gone).
struct TFileIdentity {
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 BornSec = 0;
    qint64 BornNsec = 0;
    bool operator==(const TFileIdentity &) const = default;
};

bool IdentityOf(int DirFd, const char *Name, int Flags, TFileIdentity *Identity, struct statx *Info)
{
    if (::statx(DirFd, Name, Flags | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, Info) != 0)
        return false;
    Identity->Device = ::makedev(Info->stx_dev_major, Info->stx_dev_minor);
    Identity->Inode = Info->stx_ino;
    Identity->BornSec = (Info->stx_mask & STATX_BTIME) ? Info->stx_btime.tv_sec : 0;
    Identity->BornNsec = (Info->stx_mask & STATX_BTIME) ? Info->stx_btime.tv_nsec : 0;
    return true;
}

// The start time of a process, in clock ticks after boot: with the id it
// names one process, even once the id has been reused. 0 when it is gone.
quint64 ProcessStart(qint64 Pid)
{
    QFile Stat(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!Stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray Text = Stat.readAll();
    const qsizetype End = Text.lastIndexOf(')');
    if (End < 0)
        return 0;
    // Field 22; the name in parentheses (field 2) may hold blanks.
    const QList<QByteArray> Fields = Text.mid(End + 2).split(' ');
    return Fields.size() > 19 ? Fields[19].toULongLong() : 0;
}

struct TRecord {
    qint64 Pid = 0;
    quint64 Start = 0;
    TFileIdentity File;
    QString Path;
};

QByteArray Format(const TRecord &Record)
{
    return QByteArray::number(Record.Pid) + ' ' + QByteArray::number(Record.Start) + ' '
           + QByteArray::number(Record.File.Device) + ' ' + QByteArray::number(Record.File.Inode) + ' '
           + QByteArray::number(Record.File.BornSec) + ' ' + QByteArray::number(Record.File.BornNsec) + '\n'
           + Record.Path.toUtf8();
}

bool Parse(const QByteArray &Text, TRecord *Record)
{
    const qsizetype Break = Text.indexOf('\n');
    if (Break < 0)
        return false;
    const QList<QByteArray> Fields = Text.left(Break).split(' ');
    if (Fields.size() != 6)
        return false;
    bool Ok[6] = {};
    Record->Pid = Fields[0].toLongLong(&Ok[0]);
    Record->Start = Fields[1].toULongLong(&Ok[1]);
    Record->File.Device = Fields[2].toULongLong(&Ok[2]);
    Record->File.Inode = Fields[3].toULongLong(&Ok[3]);
    Record->File.BornSec = Fields[4].toLongLong(&Ok[4]);
    Record->File.BornNsec = Fields[5].toLongLong(&Ok[5]);
    Record->Path = QString::fromUtf8(Text.mid(Break + 1));
    return std::all_of(std::begin(Ok), std::end(Ok), [](bool B) { return B; }) && Record->Pid > 0;
}

QByteArray ReadRecord(int FolderFd, const QString &Name)
{
    const int Fd = ::openat(FolderFd, QFile::encodeName(Name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0)
        return {};
    QByteArray Text(8192, Qt::Uninitialized);
    const ssize_t Got = ::read(Fd, Text.data(), size_t(Text.size()));
    ::close(Fd);
    Text.truncate(Got > 0 ? Got : 0);
    return Text;
}

bool ProgramGone(const TRecord &Record)
{
    return ProcessStart(Record.Pid) != Record.Start;
}

QString RecordFileName(qint64 Pid, int Number)
{
    return RecordPrefix + QStringLiteral("%1-%2").arg(Pid).arg(Number) + RecordSuffix;
}

// The program that a record's name says made it ("reserved-<pid>-<n>.rec"),
// while it runs. A reused id only keeps a useless record for a while longer.
bool NamedProgramRunning(const QString &Name)
{
    const QStringView Middle = QStringView(Name).mid(RecordPrefix.size());
    return ProcessStart(Middle.left(Middle.indexOf(u'-')).toLongLong()) != 0;
}

} // namespace

TOutputReservation::TOutputReservation(std::shared_ptr<TCacheFolder> Records) : FRecords(std::move(Records)) {}

TOutputReservation::~TOutputReservation()
{
    RemoveIfOurs();
}

TOutputReservation::TStatus TOutputReservation::Reserve(const QString &Path)
{
    Forget();
    FPath = Path;
    FError = 0;
    FTookBack = false;
    const QByteArray Name = QFile::encodeName(Path);
    const auto Create = [&] {
        // O_EXCL also refuses a symbolic link, even a dangling one.
        return ::open(Name.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                      0666);
    };
    int Fd = Create();
    FError = Fd < 0 ? errno : 0;
    FTookBack = FError == EEXIST && TakeBackLeftover(Name);
    if (FTookBack) {
        Fd = Create();
        FError = Fd < 0 ? errno : 0;
    }
    if (Fd < 0)
        return FError == EEXIST ? TStatus::Exists : TStatus::Failed;
    FFd = Fd;
    if (FRecords) {
        struct statx Info {};
        TRecord Record;
        Record.Pid = QCoreApplication::applicationPid();
        Record.Start = ProcessStart(Record.Pid);
        Record.Path = Path;
        static std::atomic<int> Counter{0};
        if (IdentityOf(FFd, "", AT_EMPTY_PATH, &Record.File, &Info)) {
            const QString FileName = RecordFileName(Record.Pid, ++Counter);
            const int RecordFd = CreateExclusive(FRecords->Descriptor(), QFile::encodeName(FileName), O_WRONLY);
            if (RecordFd >= 0) {
                const QByteArray Text = Format(Record);
                if (::write(RecordFd, Text.constData(), size_t(Text.size())) == Text.size())
                    FRecordName = FileName;
                ::close(RecordFd);
                if (FRecordName.isEmpty())
                    ::unlinkat(FRecords->Descriptor(), QFile::encodeName(FileName).constData(), 0);
            }
        }
    }
    return TStatus::Reserved;
}

bool TOutputReservation::TakeBackLeftover(const QByteArray &Name)
{
    if (!FRecords)
        return false;
    bool TakenBack = false;
    for (const QString &RecordName : FRecords->RegularFiles(RecordPrefix, RecordSuffix)) {
        TRecord Record;
        const bool Valid = Parse(ReadRecord(FRecords->Descriptor(), RecordName), &Record);
        if (Valid && !ProgramGone(Record))
            continue;
        // A record is created before it is written: one that does not read
        // yet is another window's on its way in, until that window is gone.
        if (!Valid && NamedProgramRunning(RecordName))
            continue;
        struct statx Info {};
        TFileIdentity Standing;
        const QByteArray RecordedName = QFile::encodeName(Record.Path);
        const bool Same = Valid && IdentityOf(AT_FDCWD, RecordedName.constData(), 0, &Standing, &Info)
                          && Standing == Record.File && S_ISREG(Info.stx_mode);
        // Written into, it is still the killed run's unfinished file, as long
        // as its birth time tells it from a later file that took its inode.
        const bool Born = Record.File.BornSec != 0 || Record.File.BornNsec != 0;
        const bool Leftover = Same && (Info.stx_size == 0 || Born);
        // Kept while its file may still be the program's: taken back when its
        // own path is converted to.
        if (Same && (Record.Path != FPath || !Leftover))
            continue;
        // A record whose file is gone or is another file now is only forgotten.
        if (Leftover && !TakenBack)
            TakenBack = ::unlink(Name.constData()) == 0;
        ::unlinkat(FRecords->Descriptor(), QFile::encodeName(RecordName).constData(), 0);
    }
    return TakenBack;
}

QString TOutputReservation::Identity() const
{
    struct stat Info {};
    if (FFd < 0 || ::fstat(FFd, &Info) != 0)
        return QString();
    return QStringLiteral("%1:%2").arg(quint64(Info.st_dev)).arg(quint64(Info.st_ino));
}

bool TOutputReservation::StillOurs() const
{
    struct stat Held {};
    struct stat Standing {};
    // The file held open keeps its inode number to itself.
    return FFd >= 0 && ::fstat(FFd, &Held) == 0 && ::lstat(QFile::encodeName(FPath).constData(), &Standing) == 0
           && S_ISREG(Standing.st_mode) && Standing.st_dev == Held.st_dev && Standing.st_ino == Held.st_ino;
}

qint64 TOutputReservation::ReadableSize() const
{
    if (FFd < 0) {
        errno = EBADF;
        return -1;
    }
    // Opened anew through the descriptor, so the file's own rights are asked.
    const QByteArray Held = "/proc/self/fd/" + QByteArray::number(FFd);
    const int Fd = ::open(Held.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat Info {};
    if (Fd < 0) {
        // Without /proc, the held descriptor still tells the size.
        if (errno != ENOENT)
            return -1;
        return ::fstat(FFd, &Info) == 0 ? qint64(Info.st_size) : -1;
    }
    const int Result = ::fstat(Fd, &Info);
    const int Error = errno;
    ::close(Fd);
    errno = Error;
    return Result == 0 ? qint64(Info.st_size) : -1;
}

bool TOutputReservation::RemoveIfOurs()
{
    const bool Ours = StillOurs();
    const bool Removed = Ours && ::unlink(QFile::encodeName(FPath).constData()) == 0;
    Forget();
    return Removed;
}

void TOutputReservation::Release()
{
    Forget();
}

void TOutputReservation::Forget()
{
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
    if (FRecords && !FRecordName.isEmpty())
        ::unlinkat(FRecords->Descriptor(), QFile::encodeName(FRecordName).constData(), 0);
    FRecordName.clear();
}

} // namespace rendolia
