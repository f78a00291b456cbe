#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace rendolia {

class TCacheFolder;

// The converter's standard error of one run: a file of its own in the
// program's cache folder, so two windows never share one. It is created
// exclusively (never an existing file, link or FIFO), held open, and kept to a
// cap; the last few runs' logs stay, older ones are removed.
class TConverterLog final {
public:
    // Null when no log can be made (no cache folder, one that is not
    // writable, or a full disk); the run then goes on without one.
    static std::unique_ptr<TConverterLog> Create(const std::shared_ptr<TCacheFolder> &Folder);

    ~TConverterLog();
    TConverterLog(const TConverterLog &) = delete;
    TConverterLog &operator=(const TConverterLog &) = delete;

    // For the converter's standard error; appends only.
    int Descriptor() const { return FFd; }
    QString Path() const;
    // "<device>:<inode>" of the log file, to know it again when it is opened.
    QString Identity() const;

    // What the converter wrote since the last call, at most Limit bytes (the
    // newest): never the whole log again.
    QByteArray ReadNew(qint64 Limit = 256 * 1024);

    // During the run: past the run limit, the head's space is given back in
    // place, so the offsets of what the converter appends never move.
    void Cap();
    // During the run: some more of the old logs beyond those kept go (the
    // first already when the log is made).
    void RemoveOldLogs();
    // After the run: the log keeps its last words only.
    void Finish();
    // The last words, for the reason of a failure.
    QByteArray Tail() const;

private:
    TConverterLog(std::shared_ptr<TCacheFolder> Folder, QString Name, int Fd);
    qint64 Size() const;

    std::shared_ptr<TCacheFolder> FFolder;
    QString FName;
    int FFd = -1;
    qint64 FReadOffset = 0;
    qint64 FHoleEnd = 0; // the head given back so far
    QStringList FOldLogs; // still to remove
};

// The log keeps at most this much of the converter's last words; while the
// converter runs, it gives back space once it passes the run limit.
inline constexpr qint64 ErrorLogCap = 64 * 1024;
inline constexpr qint64 ErrorLogRunLimit = 1024 * 1024;
// What a slice reads of the log for the progress at most.
inline constexpr qint64 ProgressReadLimit = 64 * 1024;
// Logs of earlier runs kept beside the newest.
inline constexpr int ErrorLogsKept = 8;
// Old logs removed at a time: thousands left there go over a run's slices,
// and none of them holds the window long.
inline constexpr int OldLogsRemovedAtOnce = 256;

// Whether Path is still the regular file that a run made its log
// (Identity, as TConverterLog::Identity gave it): looked at without opening
// anything else, then checked on a descriptor opened without following a link
// and without blocking, so that a FIFO or a device put there never holds the
// caller. Only then may the log be shown.
bool IsRunLog(const QString &Path, const QString &Identity);

// The line of a converter's log that says why it failed: the last line that
// names an error, else the last that is not a progress, statistics or summary
// line. Empty when there is none.
QString LastMeaningfulLine(const QByteArray &Log);

// The line at the end of a converter's log, after its last progress, that
// says the new file could not be finished (its index not written, the file
// not closed, the disk full); empty when there is none. The engine says so
// and still exits with 0.
QString EndOfRunError(const QByteArray &Log);

// The new file's duration in seconds as the converter front read it back
// ("rendolia: new file lasts 10.020 s"); negative when it did not say.
double ReadBackDuration(const QByteArray &Log);

} // namespace rendolia
