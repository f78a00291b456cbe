#pragma once

#include <QString>

#include <sys/types.h>

namespace rendolia {

// The output file of one run, created empty and exclusively before the
// converter starts, so that the program only ever removes a file that its own
// run made: a file that was there before, or that replaced ours during the
// run, is left alone.
class TOutputReservation final {
public:
    enum class TStatus { Reserved, Exists, Failed };

    TOutputReservation() = default;
    // A run that never got to its judgement leaves nothing behind.
    ~TOutputReservation() { RemoveIfOurs(); }
    TOutputReservation(const TOutputReservation &) = delete;
    TOutputReservation &operator=(const TOutputReservation &) = delete;

    // Creates Path; Exists when anything (file, folder, link) already stands there.
    TStatus Reserve(const QString &Path);
    bool IsReserved() const { return FReserved; }
    const QString &Path() const { return FPath; }

    // "<device>:<inode>" of the reserved file, for the converter front.
    QString Identity() const;

    // True while the path still names the very file that Reserve created.
    bool StillOurs() const;

    // Removes the path only while it is still the reserved file; forgets it.
    bool RemoveIfOurs();

    // The run made the file the user keeps: forget it without removing.
    void Release() { FReserved = false; }

private:
    QString FPath;
    bool FReserved = false;
    dev_t FDevice = 0;
    ino_t FInode = 0;
};

} // namespace rendolia
