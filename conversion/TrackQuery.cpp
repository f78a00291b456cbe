#include "TrackQuery.h"

#include "FrontInterface.h"
#include "LetGoOfProcess.h"

#include <QProcess>
#include <QTimer>

namespace rendolia {

namespace {

// The front gives up reading after ten seconds; this is for a front that hangs.
constexpr int AnswerTimeLimitMs = 20000;

} // namespace

TTrackQuery::TTrackQuery(QObject *Parent) : QObject(Parent) {}

TTrackQuery::~TTrackQuery()
{
    // A front still running goes with its QProcess, which kills it.
    if (FProcess)
        FProcess->disconnect(this);
}

void TTrackQuery::Drop()
{
    if (!FProcess)
        return;
    QProcess *Process = FProcess;
    FProcess = nullptr;
    Process->disconnect(this);
    // Never waited for: the window goes on while the killed front ends.
    LetGoOfProcess(Process);
}

void TTrackQuery::Ask(const QString &Converter, const QString &Source, TPathStyle Style)
{
    Drop();
    auto *Process = new QProcess(this);
    FProcess = Process;
    Process->setStandardInputFile(QProcess::nullDevice());
    Process->setStandardErrorFile(QProcess::nullDevice());
    const auto Answer = [this, Process, Source](std::optional<QList<TSourceTrack>> Tracks) {
        if (FProcess != Process)
            return;
        FProcess = nullptr;
        Process->disconnect(this);
        Process->deleteLater();
        if (Tracks)
            emit Known(Source, *Tracks);
        else
            emit Unknown(Source);
    };
    connect(Process, &QProcess::finished, this, [Process, Answer](int ExitCode, QProcess::ExitStatus Status) {
        if (Status == QProcess::NormalExit && ExitCode == 0)
            Answer(ParseTrackListing(Process->readAllStandardOutput()));
        else
            Answer(std::nullopt);
    });
    connect(Process, &QProcess::errorOccurred, this, [Answer](QProcess::ProcessError Error) {
        if (Error == QProcess::FailedToStart)
            Answer(std::nullopt);
    });
    QTimer::singleShot(AnswerTimeLimitMs, Process, [Process] { Process->kill(); });
    // The source as a path, whatever its first letter, and never the last word: a converter
    // that took this for a conversion would write into the null device, never into the source.
    Process->start(Converter, {QString::fromLatin1(front::TracksOption), QStringLiteral("-i"), AsPathWord(Source, Style),
                               QStringLiteral("-f"), QStringLiteral("null"), QProcess::nullDevice()});
}

} // namespace rendolia
