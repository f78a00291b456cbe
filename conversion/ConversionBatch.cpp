#include "ConversionBatch.h"

#include "ConversionQueue.h"
#include "ConversionRun.h"
#include "OutputNaming.h"

namespace rendolia {

TConversionBatch::TConversionBatch(TConversionQueue &Queue, ConversionRequest Choices, QString FormatText,
                                   std::shared_ptr<TCacheFolder> Cache)
    : FQueue(Queue), FChoices(std::move(Choices)), FFormatText(std::move(FormatText)), FCache(std::move(Cache))
{
}

TConversionBatch::~TConversionBatch() = default;

void TConversionBatch::Run(IRunnerHost &Host)
{
    FRunning = true;
    FStopped = false;
    for (int Row = FQueue.NextWaiting(); Row >= 0 && !FStopped; Row = FQueue.NextWaiting()) {
        ConversionRequest Request = FChoices;
        Request.SourcePath = FQueue.At(Row).Source;
        Request.OutputPath = MakeOutputFileName(Request.SourcePath, FFormatText, true);
        TConversionRun Run(Request, FCache);
        if (Run.Reserve() == TOutputReservation::TStatus::Exists) {
            FQueue.SetState(Row, TQueueState::Skipped);
            continue;
        }
        FQueue.SetState(Row, TQueueState::Converting);
        FCurrent = &Run;
        connect(&Run, &TConversionRun::Progress, this, [this, Row](int Percent, int SecondsLeft) {
            FQueue.SetPercent(Row, Percent);
            emit Progress(Row, Percent, SecondsLeft);
        });
        if (Run.Start(Host))
            Run.Wait();
        FCurrent = nullptr;
        const TConversionOutcome &Outcome = Run.Outcome();
        if (Outcome.Outcome == TRunOutcome::Converted)
            FQueue.SetState(Row, TQueueState::Converted);
        else if (Outcome.Outcome == TRunOutcome::Cancelled && FStopped)
            FQueue.SetState(Row, TQueueState::Waiting);
        else
            FQueue.SetState(Row, TQueueState::Failed, Outcome.Reason);
    }
    FRunning = false;
}

void TConversionBatch::Stop()
{
    if (!FRunning)
        return;
    FStopped = true;
    if (FCurrent)
        FCurrent->Stop();
}

} // namespace rendolia
