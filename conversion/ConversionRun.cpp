#include "ConversionRun.h"

#include "CacheFolder.h"
#include "ConverterLog.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rendolia {

qint64 FileSize64(const QString &Path)
{
    const int Fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0)
        return -1;
    struct stat Info {};
    const int Result = ::fstat(Fd, &Info);
    const int Error = errno;
    ::close(Fd);
    errno = Error;
    return Result == 0 ? qint64(Info.st_size) : -1;
}

namespace {

QString SystemReason(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

} // namespace

TConversionRun::TConversionRun(ConversionRequest Request, std::shared_ptr<TCacheFolder> Cache)
    : FRequest(std::move(Request)), FCache(std::move(Cache)), FReservation(FCache), FMeter(FRequest.Part)
{
    connect(&FRunner, &TProcessRunner::Finished, this, &TConversionRun::Judge);
    connect(&FRunner, &TProcessRunner::Slice, this, &TConversionRun::Measure);
}

TConversionRun::~TConversionRun() = default;

TOutputReservation::TStatus TConversionRun::Reserve()
{
    auto Status = FReservation.Reserve(FRequest.OutputPath);
    FReserveError = FReservation.Error();
    FTookBackLeftover = FReservation.TookBackLeftover();
    if (Status == TOutputReservation::TStatus::Exists && QFileInfo(FRequest.OutputPath).isDir()) {
        Status = TOutputReservation::TStatus::Failed;
        FReserveError = EISDIR;
    }
    return Status;
}

bool TConversionRun::Start()
{
    FOutcome = {};
    if (!FReservation.IsReserved()) {
        // Nowhere to write: the converter would only fail the same way.
        FOutcome = Fail(TRunOutcome::NoOutput, SystemReason(FReserveError ? FReserveError : ENOENT));
        End();
        return false;
    }
    FLog = TConverterLog::Create(FCache);
    FNoLog = !FLog;
    TRunSetup Setup;
    Setup.ReservedOutput = FReservation.Identity();
    if (FLog)
        Setup.ErrorLogFd = FLog->Descriptor();
    if (FRunner.Start(MakeCommandLine(FRequest), Setup))
        return true;
    FOutcome = Fail(TRunOutcome::NoOutput, FRunner.Result().StartError);
    End();
    return false;
}

void TConversionRun::Measure()
{
    if (!FLog) {
        emit Progress(-1, -1);
        return;
    }
    // An endless stream of warnings must not fill the disk.
    FLog->Cap();
    FLog->RemoveOldLogs();
    // Only what came since the last slice, and of a flood only its end.
    FMeter.Feed(FLog->ReadNew(ProgressReadLimit));
    const int Percent = FMeter.Percent();
    emit Progress(Percent, Percent < 0 ? -1 : FMeter.SecondsLeft());
}

void TConversionRun::Stop()
{
    FRunner.Stop();
}

TConversionOutcome TConversionRun::Fail(TRunOutcome Outcome, QString Reason)
{
    TConversionOutcome Failed;
    Failed.Outcome = Outcome;
    if (Reason.isEmpty() && FLog) {
        // A file left unfinished is the cause; what follows it only tells of it.
        const QByteArray Tail = FLog->Tail();
        Reason = EndOfRunError(Tail);
        if (Reason.isEmpty())
            Reason = LastMeaningfulLine(Tail);
        if (!Reason.isEmpty()) {
            Failed.LogPath = FLog->Path();
            Failed.LogIdentity = FLog->Identity();
        }
    }
    Failed.Reason = Reason;
    if (FLog && FRequest.SizeLimit > 0)
        Failed.Shortfall = ReadSizeShortfall(FLog->Tail());
    FReservation.RemoveIfOurs();
    return Failed;
}

void TConversionRun::Judge()
{
    if (FLog) {
        // What the last slice did not read still tells what the run did.
        FMeter.Feed(FLog->ReadNew(ProgressReadLimit));
        FLog->Finish();
    }
    const TRunResult &Run = FRunner.Result();
    // Judged on the file the run reserved; only the run's own file is removed.
    if (Run.ExitCode == CancelledResult) {
        FOutcome.Outcome = TRunOutcome::Cancelled;
        FReservation.RemoveIfOurs();
        End();
        return;
    }
    if (!FReservation.StillOurs() || Run.ExitCode != 0) {
        // A converter that failed or was killed left no finished file; one
        // that another program replaced is that program's.
        FOutcome = Fail(TRunOutcome::NoOutput);
    } else if (const qint64 Size = FReservation.ReadableSize(); Size < 0) {
        // A file nobody can read is no result.
        FOutcome = Fail(TRunOutcome::NoOutput, SystemReason(errno));
    } else if (Size == 0) {
        FOutcome = Fail(TRunOutcome::EmptyOutput);
    } else if (FLog && !EndOfRunError(FLog->Tail()).isEmpty()) {
        // The converter said it was done, but its own words say the file was not finished.
        FOutcome = Fail(TRunOutcome::NoOutput);
    } else {
        FReservation.Release();
        FOutcome.Outcome = TRunOutcome::Converted;
        FOutcome.Size = Size;
        FOutcome.SourceSize = FileSize64(FRequest.SourcePath);
        FOutcome.SmallerFrame = QString::fromLatin1(FMeter.SmallerFrame());
        if (FLog)
            FOutcome.Duration = ReadBackDuration(FLog->Tail());
        if (FMeter.Duration() > 0)
            FOutcome.SourceDuration = FMeter.Duration();
    }
    End();
}

void TConversionRun::End()
{
    FOutcome.LeftoverRemoved = FTookBackLeftover;
    FOutcome.NoLog = FNoLog;
    emit Finished();
}

} // namespace rendolia
