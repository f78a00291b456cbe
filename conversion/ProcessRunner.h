#pragma once

#include "CommandLine.h"

namespace rendolia {

// What the runner needs of the window that waits for the converter.
class IRunnerHost {
public:
    virtual ~IRunnerHost() = default;
    virtual int ProgressPosition() const = 0;
    virtual void SetProgressPosition(int Position) = 0;
    // Reports a pending Stop request and clears it.
    virtual bool TakeStopRequest() = 0;
};

inline constexpr int CancelledResult = 40;
inline constexpr int WaitSliceMs = 200;

// How one run is set up beyond its command line.
struct TRunSetup {
    QString ErrorLogPath;   // the converter's standard error; empty: the null device
    QString ReservedOutput; // the output file's identity, for the converter front to overwrite
};

struct TRunResult {
    int ExitCode = 0;     // CancelledResult after a Stop; -1 when killed by a signal
    bool Started = false; // false: the program could not be started at all
};

// Runs the command without a console and with nothing read from it, and
// waits for its end in a nested event loop, so the window is serviced the
// whole time. Every slice moves the host's progress bar and looks for a Stop
// request. The converter runs in a process group of its own that dies with
// this program; Stop, the end of the run and EndActiveRun end the whole group.
TRunResult RunConverter(const TCommandLine &Command, IRunnerHost &Host, const TRunSetup &Setup);

// The exit code, CancelledResult after a Stop, or 0 when the program cannot be
// started (the bar is then left alone).
int RunAndWait(const TCommandLine &Command, IRunnerHost &Host);

// Ends the running converter's process group at once and waits for the
// converter to end; for a program that has to quit in the middle of a run.
void EndActiveRun();

// The log keeps at most this much of the converter's last words; while the
// converter runs, it is cut back to that once it passes the run limit.
inline constexpr qint64 ErrorLogCap = 64 * 1024;
inline constexpr qint64 ErrorLogRunLimit = 1024 * 1024;

} // namespace rendolia
