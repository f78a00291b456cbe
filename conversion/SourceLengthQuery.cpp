#include "SourceLengthQuery.h"

#include "LetGoOfProcess.h"
#include "PathRules.h"
#include "ProgressMeter.h"

#include <QProcess>
#include <QTimer>

#include <memory>

namespace rendolia {

namespace {

// A source the engine has not opened by then (a stalled network folder) tells nothing.
constexpr int AnswerTimeLimitMs = 20000;
// The account comes first; whatever follows is not needed.
constexpr qint64 AccountLimit = 256 * 1024;

} // namespace

TSourceLengthQuery::TSourceLengthQuery(QObject *Parent) : QObject(Parent) {}

TSourceLengthQuery::~TSourceLengthQuery()
{
    // Questions ended but not yet gone end here.
    for (QProcess *Process : findChildren<QProcess *>()) {
        Process->disconnect(this);
        Process->kill();
        Process->waitForFinished(1000);
    }
}

void TSourceLengthQuery::Cancel()
{
    if (FProcess)
        LetGo(FProcess);
}

void TSourceLengthQuery::LetGo(QProcess *Process)
{
    if (FProcess == Process)
        FProcess = nullptr;
    Process->disconnect(this);
    LetGoOfProcess(Process);
}

void TSourceLengthQuery::Ask(const QString &Converter, const QString &Source)
{
    Cancel();
    auto *Process = new QProcess(this);
    FProcess = Process;
    Process->setStandardInputFile(QProcess::nullDevice());
    Process->setStandardOutputFile(QProcess::nullDevice());
    auto Meter = std::make_shared<TProgressMeter>();
    auto Read = std::make_shared<qint64>(0);
    const auto Done = [this, Process] {
        if (FProcess == Process)
            LetGo(Process);
    };
    // The length once the account tells it; at the end, or past the account's size, nothing more comes.
    const auto Take = [this, Process, Meter, Read, Source, Done](bool Last) {
        const QByteArray Bytes = Process->readAllStandardError();
        *Read += Bytes.size();
        Meter->Feed(Last ? Bytes + '\n' : Bytes);
        if (Meter->Duration() > 0) {
            Done();
            emit Known(Source, Meter->Duration());
        } else if (Last || *Read > AccountLimit) {
            Done();
        }
    };
    connect(Process, &QProcess::readyReadStandardError, this, [Take] { Take(false); });
    connect(Process, &QProcess::finished, this, [Take] { Take(true); });
    connect(Process, &QProcess::errorOccurred, this, [Done](QProcess::ProcessError Error) {
        if (Error == QProcess::FailedToStart)
            Done();
    });
    QTimer::singleShot(AnswerTimeLimitMs, Process, [Process] { Process->kill(); });
    // The line ends in an output, as every line of the converter's does: never in the source,
    // which a converter that takes its last word for the output would overwrite.
    Process->start(Converter, {QStringLiteral("-hide_banner"), QStringLiteral("-i"), AsPathWord(Source),
                               QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-f"), QStringLiteral("null"),
                               QProcess::nullDevice()});
}

} // namespace rendolia
