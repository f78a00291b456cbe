#pragma once

#include "CommandLine.h"

#include <QObject>
#include <QProcess>
#include <QTimer>

#include <functional>

namespace rendolia {

// What the runner needs of the window that waits for the converter.
class IRunnerHost {
public:
    virtual ~IRunnerHost() = default;
    virtual int ProgressPosition() const = 0;
    virtual void SetProgressPosition(int Position) = 0;
};

inline constexpr int CancelledResult = 40;
inline constexpr int WaitSliceMs = 200;

// How one run is set up beyond its command line.
struct TRunSetup {
    int ErrorLogFd = -1;    // the converter's standard error; -1: the null device
    QString ReservedOutput; // the output file's identity, for the converter front to overwrite
    // Called in every slice; true when it showed measured progress itself,
    // else the bar animates.
    std::function<bool()> OnSlice;
};

struct TRunResult {
    int ExitCode = 0;     // CancelledResult after a Stop; -1 when killed by a signal
    bool Started = false; // false: the program could not be started at all
    QString StartError;   // why it could not be started
};

// Runs one command without a console and with nothing read from it. The
// converter runs in a process group of its own that dies with this program;
// Stop, the end of the run and the runner's end end the whole group. Every
// slice moves the host's progress bar, unless the slice measured progress.
class TProcessRunner final : public QObject {
    Q_OBJECT
public:
    TProcessRunner();
    // A run still going when its runner goes is ended, with its whole group.
    ~TProcessRunner() override;
    TProcessRunner(const TProcessRunner &) = delete;
    TProcessRunner &operator=(const TProcessRunner &) = delete;

    // False when the program cannot be started (the bar is then left alone).
    bool Start(const TCommandLine &Command, IRunnerHost &Host, const TRunSetup &Setup = {});
    // Ends the run's group at once; the run ends as cancelled.
    void Stop();
    bool IsRunning() const { return FRunning; }
    // Waits for the end in a nested event loop, so the window is serviced the
    // whole time; a program that quits meanwhile ends the run.
    void Wait();
    const TRunResult &Result() const { return FResult; }

signals:
    void Finished();

private:
    void Slice();
    void Ended();
    void EndGroup();

    QProcess FProcess;
    QTimer FSlice;
    IRunnerHost *FHost = nullptr;
    TRunSetup FSetup;
    TRunResult FResult;
    pid_t FGroup = 0;
    bool FRunning = false;
    bool FCancelled = false;
};

// Runs the command to its end: the exit code, CancelledResult after a Stop,
// or 0 when the program cannot be started.
int RunAndWait(const TCommandLine &Command, IRunnerHost &Host);

} // namespace rendolia
