#pragma once

#include "CommandLine.h"
#include "OutputReservation.h"
#include "ProgressMeter.h"
#include "ProcessRunner.h"
#include "SizeLimitRule.h"

#include <QObject>

#include <algorithm>
#include <memory>

namespace rendolia {

class TCacheFolder;
class TConverterLog;

// The size of the file at Path, or -1 (errno set) when it cannot be opened
// for reading; never blocks on a FIFO.
qint64 FileSize64(const QString &Path);

// How a run ended, judged by the output file.
enum class TRunOutcome {
    Converted,   // a finished, non-empty file the user keeps
    Cancelled,   // stopped, or the converter's own exit 40
    NoOutput,    // the converter failed, could not start, or no file of the run's own is there
    EmptyOutput, // the converter said it was done but left nothing in the file
};

struct TConversionOutcome {
    TRunOutcome Outcome = TRunOutcome::NoOutput;
    QString Reason;  // the converter's or the system's words on a failure; may be empty
    QString LogPath; // the run's log, when the reason came from it
    QString LogIdentity; // that log's file, to be shown only while the path still names it (IsRunLog)
    // A converted file's size and its source's; -1 where unknown.
    qint64 Size = -1;
    qint64 SourceSize = -1;
    bool LargerThanSource() const { return SourceSize > 0 && Size > SourceSize; }
    // A converted file's duration as read back, and the one its source
    // announced, in seconds; negative where unknown.
    double Duration = -1;
    double SourceDuration = -1;
    // The source ended before the time it announced (a file cut short): by
    // more than a second and more than 2 %, so that the rounding of the
    // containers is no shortfall.
    bool EndedShort() const
    {
        return Duration >= 0 && SourceDuration > 0 && SourceDuration - Duration > std::max(1.0, SourceDuration * 0.02);
    }
    // The unfinished file of a killed run of the program stood at the output
    // and was removed first.
    bool LeftoverRemoved = false;
    // Nothing ran: when its turn came, the source was gone or no longer a file it takes
    // (a folder, a FIFO, a device), which the engine would fail on or wait on for ever.
    bool SourceGone = false;
    // The converter ran without a log (the cache folder missing, not writable
    // or full): no measured progress, and no reason of its own to show.
    bool NoLog = false;
    // A size limit's doing: the frame made smaller to meet it ("854x480"), or
    // the limit leaving too little, when nothing was converted.
    QString SmallerFrame;
    std::optional<TSizeShortfall> Shortfall;
};

// One conversion: the request, its output reservation, its log, the converter
// process and its stop request, and at the end the outcome. The run removes
// only the file that it made itself.
class TConversionRun final : public QObject {
    Q_OBJECT
public:
    // Cache: the program's cache folder for the log and the reservation's
    // record; without one the run has neither.
    TConversionRun(ConversionRequest Request, std::shared_ptr<TCacheFolder> Cache);
    ~TConversionRun() override;

    const ConversionRequest &Request() const { return FRequest; }

    // Reserves the output; this is the existence check, so nothing can slip
    // in between it and the run. Exists: something other than a folder
    // stands there. Failed: the run will fail at its start with the reason.
    TOutputReservation::TStatus Reserve();

    // Starts the converter; the outcome comes with Finished. False when it is
    // already over (it could not start, or no output could be reserved), with
    // the outcome ready and Finished sent.
    bool Start();
    void Stop();
    bool IsRunning() const { return FRunner.IsRunning(); }
    const TConversionOutcome &Outcome() const { return FOutcome; }

signals:
    // Each slice of the run: the measured share 0..99, never going back, or -1
    // while unknown; SecondsLeft -1 while unknown.
    void Progress(int Percent, int SecondsLeft);
    // Not to be deleted by a direct receiver.
    void Finished();

private:
    void Measure();
    void Judge();
    void End();
    TConversionOutcome Fail(TRunOutcome Outcome, QString Reason = QString());

    ConversionRequest FRequest;
    std::shared_ptr<TCacheFolder> FCache;
    TOutputReservation FReservation;
    int FReserveError = 0;
    bool FTookBackLeftover = false;
    bool FNoLog = false;
    std::unique_ptr<TConverterLog> FLog;
    TProgressMeter FMeter;
    TProcessRunner FRunner;
    TConversionOutcome FOutcome;
};

} // namespace rendolia
