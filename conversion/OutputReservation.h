#pragma once

#include <QString>

#include <memory>
#include <sys/types.h>

namespace rendolia {

class TCacheFolder;

// The output file of one run, created empty and exclusively before the
// converter starts, so that the program only ever removes a file that its own
// run made: a file that was there before, or that replaced ours during the
// run, is left alone. The file is held open while reserved, so its inode
// cannot pass to a new file; and the reservation is recorded in the cache
// folder, so that the unfinished file of a program that was killed can be
// known as the program's own and taken back.
class TOutputReservation final {
public:
    enum class TStatus { Reserved, Exists, Failed };

    // Records go to Records; without one, leftovers are not recognised.
    explicit TOutputReservation(std::shared_ptr<TCacheFolder> Records = nullptr);
    // A run that never got to its judgement leaves nothing behind.
    ~TOutputReservation();
    TOutputReservation(const TOutputReservation &) = delete;
    TOutputReservation &operator=(const TOutputReservation &) = delete;

    // Creates Path; Exists when anything (file, folder, link) already stands
    // there that is not the unfinished file of a killed run of this program:
    // the very file its record names (device, inode, birth time), its program
    // gone. Such a file is removed first.
    TStatus Reserve(const QString &Path);
    // The last Reserve removed such a file.
    bool TookBackLeftover() const { return FTookBack; }
    bool IsReserved() const { return FFd >= 0; }
    const QString &Path() const { return FPath; }
    // Why the last Reserve failed (errno), 0 otherwise.
    int Error() const { return FError; }

    // "<device>:<inode>" of the reserved file, for the converter front.
    QString Identity() const;

    // True while the path still names the very file that Reserve created.
    bool StillOurs() const;

    // The reserved file's size, read through the file held, never through its
    // path; -1 (errno set) when it can no longer be opened for reading.
    qint64 ReadableSize() const;

    // Removes the path only while it is still the reserved file; forgets it.
    bool RemoveIfOurs();

    // The run made the file the user keeps: forget it without removing.
    void Release();

private:
    void Forget();
    bool TakeBackLeftover(const QByteArray &Name);

    std::shared_ptr<TCacheFolder> FRecords;
    QString FPath;
    QString FRecordName;
    int FFd = -1;
    int FError = 0;
    bool FTookBack = false;
};

} // namespace rendolia
