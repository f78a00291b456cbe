#include "ConversionSession.h"

#include "ConversionQueue.h"
#include "OutputNaming.h"
#include "SourceRule.h"

#include <QFileInfo>

#include <utility>

namespace rendolia {

// FQueue can refer to the queue made here because FOwnQueue is declared, and so initialised,
// before it.
TConversionSession::TConversionSession(const ConversionRequest &Request, IOutputQuestion &Question,
                                       std::shared_ptr<TCacheFolder> Cache, int Bar)
    : FOwnQueue(std::make_unique<TConversionQueue>()), FQueue(*FOwnQueue), FChoices(Request), FQuestion(&Question),
      FCache(std::move(Cache)), FBar(Bar)
{
    FQueue.Add({Request.SourcePath});
}

// The caller's queue is held by reference, so it must outlive the session.
TConversionSession::TConversionSession(TConversionQueue &Queue, const ConversionRequest &Choices,
                                       const QString &FormatText, std::shared_ptr<TCacheFolder> Cache, int Bar)
    : FQueue(Queue), FChoices(Choices), FFormatText(FormatText), FCache(std::move(Cache)), FBar(Bar)
{
}

TConversionSession::~TConversionSession()
{
    // The run goes before the list it names.
    FRun.reset();
}

ConversionRequest TConversionSession::RequestFor(int Row) const
{
    // A single file goes where the user said, by the path as typed.
    if (FQuestion)
        return FChoices;
    ConversionRequest Request = FChoices;
    // A part is a point in one source: each file of a list converts whole.
    Request.Part = TVideoPart();
    Request.SourcePath = FQueue.At(Row).Source;
    // Tracks are chosen for one file: each file of a list keeps its own default.
    Request.Tracks.reset();
    // As the list names it, else by the rule now.
    Request.OutputPath = FQueue.At(Row).Output;
    if (Request.OutputPath.isEmpty())
        Request.OutputPath = OutputFileNameFor(Request.SourcePath, FFormatText, true);
    return Request;
}

// Only the status Exists is settled here; with any other the run goes back to the caller. Null
// means either that a list's row was marked Skipped and the next may follow, or, with Refused
// true, that the single file is not to be converted.
std::unique_ptr<TConversionRun> TConversionSession::Reserve(int Row, bool *Refused)
{
    ConversionRequest Request = RequestFor(Row);
    auto Run = std::make_unique<TConversionRun>(Request, FCache);
    // Reserving the output is the existence check: nothing can slip in between.
    if (Run->Reserve() != TOutputReservation::TStatus::Exists)
        return Run;
    if (!FQuestion) {
        FQueue.SetOutput(Row, Request.OutputPath);
        FQueue.SetState(Row, TQueueState::Skipped);
        return nullptr;
    }
    *Refused = true;
    const QString Free = NextFreeName(Request.OutputPath);
    if (Free.isEmpty()) {
        FQuestion->OutputTaken(Request.OutputPath);
        return nullptr;
    }
    Request.OutputPath = FQuestion->ChooseFreeName(Request.OutputPath, Free);
    if (Request.OutputPath.isEmpty())
        return nullptr;
    Run = std::make_unique<TConversionRun>(Request, FCache);
    if (Run->Reserve() == TOutputReservation::TStatus::Exists) { // taken meanwhile
        FQuestion->OutputTaken(Request.OutputPath);
        return nullptr;
    }
    // RequestFor answers from FChoices for a single file, so the chosen name has to replace the
    // taken one there.
    FChoices.OutputPath = Request.OutputPath;
    *Refused = false;
    return Run;
}

bool TConversionSession::Start()
{
    FRunning = true;
    FStopped = false;
    if (FQuestion && FQueue.Count() == 1 && !SourceGone(0)) {
        bool Refused = false;
        auto Run = Reserve(0, &Refused);
        if (!Run) {
            FRunning = false;
            return false;
        }
        FRun = std::move(Run);
    }
    StartNext();
    return true;
}

void TConversionSession::StartNext()
{
    for (int Row = FQueue.NextWaiting(); Row >= 0 && !FStopped; Row = FQueue.NextWaiting()) {
        std::unique_ptr<TConversionRun> Run = std::move(FRun);
        bool Refused = false;
        if (!Run && SourceGone(Row))
            continue;
        if (!Run)
            Run = Reserve(Row, &Refused);
        if (!Run) {
            if (Refused)
                break;
            continue;
        }
        FRun = std::move(Run);
        FRow = Row;
        FQueue.SetState(Row, TQueueState::Converting);
        FQueue.SetOutput(Row, FRun->Request().OutputPath);
        connect(FRun.get(), &TConversionRun::Progress, this, &TConversionSession::Measured);
        // Queued: the run is let go once its own sending is over.
        connect(FRun.get(), &TConversionRun::Finished, this, &TConversionSession::RunEnded, Qt::QueuedConnection);
        emit FileStarted(Row, FRun->Request().OutputPath);
        FAwake.Hold(QStringLiteral("Converting ") + QFileInfo(FRun->Request().SourcePath).fileName());
        FRun->Start();
        return;
    }
    // Queued too: whoever started the session hears of its end after Start.
    QMetaObject::invokeMethod(this, &TConversionSession::End, Qt::QueuedConnection);
}

bool TConversionSession::SourceGone(int Row)
{
    // Checked at its turn, without blocking: a list's files may change while they wait.
    const ConversionRequest Request = RequestFor(Row);
    if (IsSourceFile(Request.SourcePath))
        return false;
    FLastOutcome = TConversionOutcome();
    FLastOutcome.SourceGone = true;
    FLastOutput = Request.OutputPath;
    FQueue.SetState(Row, TQueueState::Failed);
    FQueue.SetSourceGone(Row);
    ++FFailed;
    emit FileEnded(Row, FLastOutcome);
    return true;
}

// A negative Percent leaves the row's own percent alone and moves only the bar: from 42 to 43, or
// from 100 to 6.
void TConversionSession::Measured(int Percent, int SecondsLeft)
{
    if (Percent >= 0) {
        FQueue.SetPercent(FRow, Percent);
        MoveBar(Percent, Percent, SecondsLeft);
    } else {
        // Nothing measured: the bar climbs a step a slice, round again after the full bar.
        MoveBar((FBar == 100 ? 5 : FBar) + 1);
    }
}

void TConversionSession::RunEnded()
{
    const std::unique_ptr<TConversionRun> Run = std::move(FRun);
    if (!Run)
        return;
    FLastOutcome = Run->Outcome();
    FLastOutput = Run->Request().OutputPath;
    FLeftoversRemoved += FLastOutcome.LeftoverRemoved;
    FWithoutLog += FLastOutcome.NoLog;
    const int Row = std::exchange(FRow, -1);
    switch (FLastOutcome.Outcome) {
    case TRunOutcome::Converted:
        FQueue.SetState(Row, TQueueState::Converted);
        if (FLastOutcome.LargerThanSource())
            FQueue.SetLarger(Row);
        if (FLastOutcome.EndedShort())
            FQueue.SetEndedShort(Row, FLastOutcome.Duration, FLastOutcome.SourceDuration);
        MoveBar(100);
        break;
    case TRunOutcome::Cancelled:
        // A Stop leaves the file for the next press; the converter's own exit 40 is a failure.
        FQueue.SetState(Row, FStopped ? TQueueState::Waiting : TQueueState::Failed, FLastOutcome.Reason);
        FFailed += !FStopped;
        MoveBar(FStopped ? 0 : 100);
        break;
    case TRunOutcome::NoOutput:
    case TRunOutcome::EmptyOutput:
        FQueue.SetState(Row, TQueueState::Failed, FLastOutcome.Reason);
        ++FFailed;
        MoveBar(0);
        break;
    }
    emit FileEnded(Row, FLastOutcome);
    if (FQuestion || FStopped)
        End();
    else
        StartNext();
}

// Marks the session and passes the stop on; the end itself comes from RunEnded, or from the End
// that StartNext has queued when no file was left to start.
void TConversionSession::Stop()
{
    if (!FRunning)
        return;
    FStopped = true;
    if (FRun)
        FRun->Stop();
}

void TConversionSession::End()
{
    if (!FRunning)
        return;
    FRunning = false;
    FAwake.Release();
    TSessionSummary Summary;
    Summary.Single = FQuestion != nullptr;
    Summary.Stopped = FStopped;
    const TConversionQueue::TSummary Sum = FQueue.Summary();
    Summary.Converted = Sum.Converted;
    Summary.Skipped = Sum.Skipped;
    Summary.Failed = Sum.Failed;
    Summary.Larger = Sum.Larger;
    Summary.FailedThisPress = FFailed;
    Summary.LeftoversRemoved = FLeftoversRemoved;
    Summary.WithoutLog = FWithoutLog;
    Summary.Outcome = FLastOutcome;
    Summary.Output = FLastOutput;
    // A list ends with a full bar when all went well, else an empty one.
    if (!Summary.Single)
        MoveBar(!Summary.Stopped && Summary.Failed == 0 ? 100 : 0);
    emit Ended(Summary);
}

void TConversionSession::MoveBar(int Bar, int Percent, int SecondsLeft)
{
    FBar = Bar;
    emit Progress(Bar, Percent, SecondsLeft);
}

} // namespace rendolia
