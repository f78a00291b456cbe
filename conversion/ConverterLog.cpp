#include "ConverterLog.h"

#include "CacheFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace rendolia {

namespace {

const QString LogPrefix = QStringLiteral("converter-");
const QString LogSuffix = QStringLiteral(".log");

bool WriteAll(int Fd, const char *Data, qint64 Size)
{
    while (Size > 0) {
        const ssize_t Written = ::write(Fd, Data, size_t(Size));
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0)
            return false;
        Data += Written;
        Size -= Written;
    }
    return true;
}

// Device and inode, and the birth time where the file system keeps one: a file
// made later in the log's place may get its inode number again.
QString IdentityOfDescriptor(int Fd)
{
    struct statx Info {};
    if (::statx(Fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_BTIME, &Info) != 0 || !S_ISREG(Info.stx_mode))
        return QString();
    QString Identity = QStringLiteral("%1:%2").arg(quint64(::makedev(Info.stx_dev_major, Info.stx_dev_minor))).arg(quint64(Info.stx_ino));
    if (Info.stx_mask & STATX_BTIME)
        Identity += QStringLiteral(":%1.%2").arg(qint64(Info.stx_btime.tv_sec)).arg(quint32(Info.stx_btime.tv_nsec));
    return Identity;
}

QByteArray ReadAt(int Fd, qint64 Offset, qint64 Size)
{
    QByteArray Data(Size, Qt::Uninitialized);
    qint64 Done = 0;
    while (Done < Size) {
        const ssize_t Got = ::pread(Fd, Data.data() + Done, size_t(Size - Done), off_t(Offset + Done));
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0)
            break;
        Done += Got;
    }
    Data.truncate(Done);
    return Data;
}

} // namespace

std::unique_ptr<TConverterLog> TConverterLog::Create(const std::shared_ptr<TCacheFolder> &Folder)
{
    if (!Folder)
        return nullptr;
    static std::atomic<int> Counter{0};
    const QString Stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int Try = 0; Try < 100; ++Try) {
        const QString Name = LogPrefix + Stamp + QStringLiteral("-%1-%2").arg(QCoreApplication::applicationPid()).arg(++Counter)
                             + LogSuffix;
        // Appending only, so that what the converter writes always lands at
        // the end, whatever is done to the head meanwhile.
        const int Fd = CreateExclusive(Folder->Descriptor(), QFile::encodeName(Name), O_RDWR | O_APPEND);
        if (Fd < 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        struct stat Info {};
        if (::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode) || Info.st_nlink != 1) {
            ::close(Fd);
            return nullptr;
        }
        // Room for the last words is taken now: on a full disk the run says it
        // keeps no log, rather than keep one that stays empty.
        if (::fallocate(Fd, FALLOC_FL_KEEP_SIZE, 0, off_t(ErrorLogCap)) != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
            ::unlinkat(Folder->Descriptor(), QFile::encodeName(Name).constData(), 0);
            ::close(Fd);
            return nullptr;
        }
        ::fcntl(Fd, F_SETFL, O_RDWR | O_APPEND); // blocking from here on, as a log is written
        std::unique_ptr<TConverterLog> Log(new TConverterLog(Folder, Name, Fd));
        // The oldest logs go; removing a name never touches another file.
        const QStringList Logs = Folder->RegularFiles(LogPrefix, LogSuffix);
        for (qsizetype I = 0; I + ErrorLogsKept + 1 < Logs.size(); ++I)
            if (Logs[I] != Name)
                Log->FOldLogs << Logs[I];
        Log->RemoveOldLogs();
        return Log;
    }
    return nullptr;
}

TConverterLog::TConverterLog(std::shared_ptr<TCacheFolder> Folder, QString Name, int Fd)
    : FFolder(std::move(Folder)), FName(std::move(Name)), FFd(Fd)
{
}

TConverterLog::~TConverterLog()
{
    ::close(FFd);
}

QString TConverterLog::Path() const
{
    return FFolder->FilePath(FName);
}

QString TConverterLog::Identity() const
{
    return IdentityOfDescriptor(FFd);
}

bool IsRunLog(const QString &Path, const QString &Identity)
{
    if (Path.isEmpty() || Identity.isEmpty())
        return false;
    const QByteArray Name = QFile::encodeName(Path);
    struct stat Info {};
    // A device is not even opened: opening one may do something.
    if (::lstat(Name.constData(), &Info) != 0 || !S_ISREG(Info.st_mode))
        return false;
    const int Fd = ::open(Name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0)
        return false;
    const bool Same = IdentityOfDescriptor(Fd) == Identity;
    ::close(Fd);
    return Same;
}

qint64 TConverterLog::Size() const
{
    struct stat Info {};
    return ::fstat(FFd, &Info) == 0 ? qint64(Info.st_size) : 0;
}

QByteArray TConverterLog::ReadNew(qint64 Limit)
{
    const qint64 End = Size();
    if (End < FReadOffset) // cut back after the run
        FReadOffset = 0;
    const qint64 From = std::max(FReadOffset, End - Limit);
    QByteArray Data = ReadAt(FFd, From, End - From);
    FReadOffset = From + Data.size();
    return Data;
}

void TConverterLog::RemoveOldLogs()
{
    const qsizetype Count = std::min<qsizetype>(FOldLogs.size(), OldLogsRemovedAtOnce);
    for (qsizetype I = 0; I < Count; ++I)
        ::unlinkat(FFolder->Descriptor(), QFile::encodeName(FOldLogs[I]).constData(), 0);
    FOldLogs.remove(0, Count);
}

void TConverterLog::Cap()
{
    const qint64 End = Size();
    if (End <= ErrorLogRunLimit)
        return;
    // Whole blocks before the last words are freed; the file keeps its length.
    const qint64 Hole = (End - ErrorLogCap) & ~qint64(4095);
    if (Hole <= FHoleEnd)
        return;
    if (::fallocate(FFd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(FHoleEnd), off_t(Hole - FHoleEnd)) == 0) {
        FHoleEnd = Hole;
        return;
    }
    if (errno != EOPNOTSUPP)
        return;
    // A file system without holes: cut back in place, at the cost of what the
    // converter writes in between.
    const QByteArray Kept = ReadAt(FFd, End - ErrorLogCap, ErrorLogCap);
    if (::ftruncate(FFd, 0) == 0)
        WriteAll(FFd, Kept.constData(), Kept.size());
    FReadOffset = 0;
    FHoleEnd = 0;
}

void TConverterLog::Finish()
{
    const qint64 End = Size();
    if (End <= ErrorLogCap) {
        // Nothing was cut, but freed blocks read as zeros: none here.
        return;
    }
    const QByteArray Kept = ReadAt(FFd, End - ErrorLogCap, ErrorLogCap);
    if (::ftruncate(FFd, 0) == 0)
        WriteAll(FFd, Kept.constData(), Kept.size());
    FReadOffset = std::min(FReadOffset, qint64(Kept.size()));
    FHoleEnd = 0;
}

QByteArray TConverterLog::Tail() const
{
    const qint64 End = Size();
    const qint64 From = std::max<qint64>(0, End - ErrorLogCap);
    return ReadAt(FFd, From, End - From);
}

QString LastMeaningfulLine(const QByteArray &Log)
{
    // Progress lines end in a carriage return, so both ends of line count.
    static const QRegularExpression Noise(QStringLiteral(
        "^(frame=|size=|video:|\\[q#|Conversion failed!|Exiting normally|Press \\[q\\]|\\s*$"
        // Encoders' statistics and the muxer's summary at the end of a run.
        "|\\[[^\\]]+ @ 0x[0-9a-fA-F]+\\] +(Qavg|frame [IPB]|mb [IPB]|8x8|coded y|i16|i8|i4|Weighted|ref [PB]|kb/s|"
        "consecutive|direct|SSIM|PSNR|final ratefactor|Total|video:|audio:)"
        "|\\[out#|\\[aost#|\\[vost#)"));
    // The system's own reasons and the engine's error words win over any later line.
    static const QRegularExpression Error(
        QStringLiteral("(No space left|Permission denied|No such file|Read-only file system|Disk quota|Input/output error|"
                       "File too large|Is a directory|Not a directory|[Ee]rror|[Ii]nvalid|[Cc]annot|[Cc]ould not|"
                       "[Uu]nable to|not allowed|not supported|does not support|[Uu]nknown encoder|[Uu]nrecognized)"));
    const QStringList Lines = QString::fromUtf8(Log).split(QRegularExpression(QStringLiteral("[\r\n]")));
    QString Fallback;
    for (auto It = Lines.crbegin(); It != Lines.crend(); ++It) {
        const QString Line = It->trimmed();
        if (Noise.match(Line).hasMatch())
            continue;
        if (Error.match(Line).hasMatch())
            return Line;
        if (Fallback.isEmpty())
            Fallback = Line;
    }
    return Fallback;
}

QString EndOfRunError(const QByteArray &Log)
{
    // Words of a file that could not be written to its end; errors of the
    // source's reading (a damaged frame) leave a file that plays.
    static const QRegularExpression Unfinished(QStringLiteral(
        "(Error writing trailer|Error closing file|No space left on device|Disk quota exceeded|File too large|"
        "Input/output error|I/O error)"));
    // A progress line during the run; the last report ("Lsize=") comes after
    // the trailer is written, and so after its error.
    static const QRegularExpression Progress(QStringLiteral("^(frame=.*[^L]|)size="));
    const QStringList Lines = QString::fromUtf8(Log).split(QRegularExpression(QStringLiteral("[\r\n]")));
    for (auto It = Lines.crbegin(); It != Lines.crend(); ++It) {
        const QString Line = It->trimmed();
        if (Progress.match(Line).hasMatch())
            break;
        if (Unfinished.match(Line).hasMatch())
            return Line;
    }
    return QString();
}

double ReadBackDuration(const QByteArray &Log)
{
    static const QRegularExpression Said(QStringLiteral("^rendolia: new file lasts (\\d{1,12}(\\.\\d{1,9})?) s$"));
    const QStringList Lines = QString::fromUtf8(Log).split(QRegularExpression(QStringLiteral("[\r\n]")));
    for (auto It = Lines.crbegin(); It != Lines.crend(); ++It)
        if (const auto Match = Said.match(*It); Match.hasMatch())
            return Match.captured(1).toDouble();
    return -1;
}

} // namespace rendolia
