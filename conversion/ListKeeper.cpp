/*
 * Keeps one window's conversion list on disk so that a later start can read it back. The
 * constructor claims a numbered list by locking its lock file; without a claim nothing is read or
 * written. Changes in the queue start a short pause, after which Hand takes a snapshot on this
 * object's side and a single writer thread puts it in the file. Read has to come before the first
 * such write, which replaces the list left by an earlier run.
 */
#include "ListKeeper.h"

#include "CacheFolder.h"
#include "ConversionQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace rendolia {

namespace {

// One window's list each; more windows than this keep none.
constexpr int MaxLists = 32;
// Long enough that a burst of changes (a list cleared, a file ended and the next begun) is one write.
constexpr int PauseMs = 300;

// Number 1 goes without its digit: "list.lock" and "list.json", then "list-2.lock" and
// "list-2.json".
QString ListName(int Number, const char *Suffix)
{
    return (Number == 1 ? QStringLiteral("list") : QStringLiteral("list-%1").arg(Number)) + QLatin1String(Suffix);
}

void TellIgnored(const QString &Path, const QString &Why)
{
    qWarning("Rendolia: the kept list %s is ignored (%s)", qPrintable(Path), qPrintable(Why));
}

} // namespace

QString StateHome()
{
    // An unset, empty or relative value falls back to the folder under the home directory.
    const QString Set = qEnvironmentVariable("XDG_STATE_HOME");
    return QDir::isAbsolutePath(Set) ? Set : QDir::homePath() + QStringLiteral("/.local/state");
}

TListKeeper::TListKeeper(const QString &Base, QObject *Parent) : QObject(Parent)
{
    FPause.setSingleShot(true);
    FPause.setInterval(PauseMs);
    connect(&FPause, &QTimer::timeout, this, &TListKeeper::Hand);
    FWriter.setMaxThreadCount(1);
    const QString Root = Base.isEmpty() ? StateHome() : Base;
    QDir().mkpath(QFileInfo(Root).path());
    FFolder = TCacheFolder::Open(Root);
    if (!FFolder)
        return;
    // The lowest number with a free lock is taken, so a window started alone gets list 1 and what
    // was left there; a second one fails on lock 1 and tries 2. Lock files stay in place, as a
    // file made anew under the same name could be locked twice.
    for (int Number = 1; Number <= MaxLists; ++Number) {
        const QByteArray Lock = QFile::encodeName(ListName(Number, ".lock"));
        const int Fd = ::openat(FFolder->Descriptor(), Lock.constData(),
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
        struct stat Info {};
        // The kernel lets go of the lock with the process, however it ends.
        if (Fd >= 0 && ::fstat(Fd, &Info) == 0 && S_ISREG(Info.st_mode) && ::flock(Fd, LOCK_EX | LOCK_NB) == 0) {
            FLockFd = Fd;
            FName = ListName(Number, ".json");
            return;
        }
        if (Fd >= 0)
            ::close(Fd);
    }
    qWarning("Rendolia: no list of its own for this window, the list is not kept (%s)",
             qPrintable(FFolder->Path()));
}

TListKeeper::~TListKeeper()
{
    // A change still in its pause is written now, so the queue and whatever Choices uses must
    // still exist. The lock goes last: released earlier, another window could claim the list while
    // it is being written.
    Flush();
    if (FLockFd >= 0)
        ::close(FLockFd);
}

QString TListKeeper::FilePath() const
{
    return Claimed() ? FFolder->FilePath(FName) : QString();
}

std::optional<TListState> TListKeeper::Read() const
{
    if (!Claimed())
        return std::nullopt;
    const QByteArray Name = QFile::encodeName(FName);
    // Never through a link, never held by a FIFO.
    const int Fd = ::openat(FFolder->Descriptor(), Name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0) {
        if (errno != ENOENT)
            TellIgnored(FilePath(), QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    struct stat Info {};
    QByteArray Bytes;
    QString Why;
    if (::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) {
        Why = QStringLiteral("no regular file");
    } else if (Info.st_size > MaxListStateBytes) {
        Why = QStringLiteral("too large");
    } else {
        // Read to its end, but never past the most a list can be.
        Bytes.resize(qsizetype(Info.st_size) + 1);
        // The spare byte lets the end be seen without growing: a file of 500 bytes gets a buffer
        // of 501, the first read gives 500 and the next 0. If the file grew meanwhile, the full
        // buffer doubles, up to one byte past the limit.
        qsizetype Got = 0;
        while (Got < Bytes.size() && Got <= MaxListStateBytes) {
            const ssize_t Read = ::read(Fd, Bytes.data() + Got, std::size_t(Bytes.size() - Got));
            if (Read < 0 && errno == EINTR)
                continue;
            if (Read <= 0)
                break;
            Got += Read;
            if (Got == Bytes.size() && Got <= MaxListStateBytes)
                Bytes.resize(std::min<qsizetype>(Bytes.size() * 2, MaxListStateBytes + 1));
        }
        Bytes.resize(Got);
    }
    ::close(Fd);
    std::optional<TListState> State;
    if (Why.isEmpty())
        State = ParseListState(Bytes, &Why);
    if (!State) {
        TellIgnored(FilePath(), Why);
        return std::nullopt;
    }
    // The disk may have changed since the list was written. One source that is now a folder or a
    // device drops the whole list. An item cut off while converting waits again, and a missing one
    // does so once its source is back; other states stay.
    for (TQueueItem &Item : State->Items) {
        const QFileInfo Source(Item.Source);
        if (Source.exists() && !Source.isFile()) {
            TellIgnored(FilePath(), QStringLiteral("%1 is no regular file").arg(Item.Source));
            return std::nullopt;
        }
        const bool ToConvert = Item.State == TQueueState::Waiting || Item.State == TQueueState::Converting
                               || Item.State == TQueueState::Missing;
        if (ToConvert)
            Item.State = Source.exists() ? TQueueState::Waiting : TQueueState::Missing;
    }
    return State;
}

void TListKeeper::Keep(const TConversionQueue &Queue, std::function<TListChoices()> Choices)
{
    FQueue = &Queue;
    FChoices = std::move(Choices);
    if (!Claimed())
        return;
    connect(&Queue, &QAbstractItemModel::rowsInserted, this, &TListKeeper::Changed);
    connect(&Queue, &QAbstractItemModel::rowsRemoved, this, &TListKeeper::Changed);
    connect(&Queue, &QAbstractItemModel::modelReset, this, &TListKeeper::Changed);
    // An empty list of roles means that all may have changed, so it counts as a change.
    connect(&Queue, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &Roles) {
                // The share of the file converting is not kept.
                if (!Roles.contains(TConversionQueue::PercentRole))
                    Changed();
            });
}

void TListKeeper::Changed()
{
    // A running pause is not restarted: under a steady stream of changes the list is still written
    // about every 300 ms, rather than only after the last.
    if (Claimed() && FQueue && !FPause.isActive())
        FPause.start();
}

void TListKeeper::Flush()
{
    if (FPause.isActive()) {
        FPause.stop();
        Hand();
    }
    FWriter.waitForDone();
}

void TListKeeper::Hand()
{
    if (!FQueue)
        return;
    // A copy of the rows shares their data: cheap here, written out there.
    TListState State{FChoices ? FChoices() : TListChoices{}, FQueue->Items()};
    // A snapshot not yet taken by the writer is replaced, so only the newest is written. A writer
    // already running picks it up by itself.
    QMutexLocker Lock(&FMutex);
    FPending = std::move(State);
    if (FWriting)
        return;
    FWriting = true;
    FWriter.start([this] { WritePending(); });
}

void TListKeeper::WritePending()
{
    for (;;) {
        std::optional<TListState> State;
        {
            // Finding nothing pending and clearing FWriting happen under one lock. Otherwise Hand
            // could leave a snapshot in between, see a writer still running and start none, and
            // that snapshot would stay unwritten.
            QMutexLocker Lock(&FMutex);
            State = std::exchange(FPending, std::nullopt);
            if (!State) {
                FWriting = false;
                return;
            }
        }
        Write(*State);
    }
}

void TListKeeper::Write(const TListState &State)
{
    const QByteArray Name = QFile::encodeName(FName);
    QString Error;
    if (State.Items.isEmpty()) {
        // No list: no file.
        if (::unlinkat(FFolder->Descriptor(), Name.constData(), 0) != 0 && errno != ENOENT)
            Error = QString::fromLocal8Bit(std::strerror(errno));
    } else {
        // Through the folder held open: a folder swapped for a link meanwhile is never written through.
        // Without /proc, by its path.
        const QString Held = QStringLiteral("/proc/self/fd/%1").arg(FFolder->Descriptor());
        // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves
        // the previous list whole.
        QSaveFile File((QFileInfo::exists(Held) ? Held : FFolder->Path()) + u'/' + FName);
        if (!File.open(QIODevice::WriteOnly) || File.write(ListStateBytes(State)) < 0 || !File.commit())
            Error = File.errorString();
    }
    // Only the first failure is told, as each later change would repeat it.
    if (!Error.isEmpty() && !FWriteFailTold.exchange(true))
        qWarning("Rendolia: the list could not be kept in %s (%s)", qPrintable(FilePath()), qPrintable(Error));
}

} // namespace rendolia
