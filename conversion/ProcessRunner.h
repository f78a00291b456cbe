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

// Runs the command without a console and with no standard handle attached,
// and waits for its end in a nested event loop, so the window is serviced the
// whole time. Every slice moves the host's progress bar and looks for a Stop
// request. Returns the exit code, CancelledResult after a Stop, or 0 when the
// program cannot be started (the bar is then left alone).
int RunAndWait(const TCommandLine &Command, IRunnerHost &Host);

} // namespace rendolia
