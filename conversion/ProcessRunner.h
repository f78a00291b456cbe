#pragma once

#include "CommandLine.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <sys/types.h>

class QSocketNotifier;

namespace rendolia {

inline constexpr int CancelledResult = 40;
inline constexpr int WaitSliceMs = 200;

// How one run is set up beyond its command line.
struct TRunSetup {
    int ErrorLogFd = -1;    // the converter's standard error; -1: the null device
    QString ReservedOutput; // the output file's identity, for the converter front to overwrite
};

struct TRunResult {
    int ExitCode = 0;     // CancelledResult after a Stop; -1 when killed by a signal
    bool Started = false; // false: the program could not be started at all
    QString StartError;   // why it could not be started
};

// Runs one command without a console and with nothing read from it. The
// converter runs in a process group of its own that dies with this program;
// Stop, the end of the run and the runner's end end the whole group. The
// group's leader stays unreaped until its group is ended, so that the group's
// id can never name another program's processes.
class TProcessRunner final : public QObject {
    Q_OBJECT
public:
    TProcessRunner();
    // A run still going when its runner goes is ended, with its whole group.
    ~TProcessRunner() override;
    TProcessRunner(const TProcessRunner &) = delete;
    TProcessRunner &operator=(const TProcessRunner &) = delete;

    // False when the program cannot be started; nothing is sent then.
    bool Start(const TCommandLine &Command, const TRunSetup &Setup = {});
    // Ends the run's group at once; the run ends as cancelled.
    void Stop();
    bool IsRunning() const { return FPid > 0; }
    const TRunResult &Result() const { return FResult; }

signals:
    // Every WaitSliceMs while the run lasts.
    void Slice();
    void Finished();

private:
    void Check();
    void EndGroup();

    QTimer FSlice;
    std::unique_ptr<QSocketNotifier> FExitNotifier;
    int FPidFd = -1;
    pid_t FPid = 0; // the converter, leader of its group; 0 while none runs
    TRunResult FResult;
    bool FCancelled = false;
};

} // namespace rendolia
