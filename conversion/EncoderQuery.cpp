/*
 * Asks the converter for its encoders and works out which ones a format lacks. Ask starts the
 * process and returns; when it ends well, ParseEncoderListing turns its output into the set that
 * Known sends, the kind MissingEncoders takes. FProcess is set while a question is open, and
 * another Ask is ignored until it is cleared.
 */
#include "EncoderQuery.h"

#include <QProcess>
#include <QTimer>

namespace rendolia {

namespace {

// An engine that has not listed its encoders by then never will.
constexpr int AnswerTimeLimitMs = 20000;

} // namespace

QSet<QString> ParseEncoderListing(const QByteArray &Listing)
{
    QSet<QString> Encoders;
    bool Listed = false;
    for (const QByteArray &Line : Listing.split('\n')) {
        // " V....D libsvtav1  SVT-AV1 ...": flags, then the name, after a " ------" line.
        const QList<QByteArray> Words = Line.simplified().split(' ');
        if (Words.size() < 2 && !Words.isEmpty() && Words[0].startsWith("---")) {
            Listed = true;
            continue;
        }
        // Lines above the dashes are passed over, or their second words would count as names. A
        // listing without dashes gives an empty set.
        if (Listed && Words.size() >= 2)
            Encoders.insert(QString::fromLatin1(Words[1]));
    }
    return Encoders;
}

// One encoder is enough: for "libsvtav1 libvpx-vp9", an engine with only the second gives an empty
// list, one with neither gives both names.
QStringList MissingEncoders(const TOutputFormat &Format, const QSet<QString> &Encoders)
{
    const QStringList Needed = QString::fromLatin1(Format.Encoders).split(u' ', Qt::SkipEmptyParts);
    for (const QString &Encoder : Needed)
        if (Encoders.contains(Encoder))
            return {};
    return Needed;
}

TEncoderQuery::TEncoderQuery(QObject *Parent) : QObject(Parent) {}

TEncoderQuery::~TEncoderQuery()
{
    if (FProcess) {
        // Disconnected first, or the wait below could run the finished handler during destruction.
        FProcess->disconnect(this);
        FProcess->kill();
        FProcess->waitForFinished(1000);
    }
}

void TEncoderQuery::Ask(const QString &Converter)
{
    if (FProcess)
        return;
    FProcess = new QProcess(this);
    FProcess->setStandardInputFile(QProcess::nullDevice());
    FProcess->setStandardErrorFile(QProcess::nullDevice());
    connect(FProcess, &QProcess::finished, this, [this](int ExitCode, QProcess::ExitStatus Status) {
        const QByteArray Listing = FProcess->readAllStandardOutput();
        FProcess->deleteLater();
        FProcess = nullptr;
        const QSet<QString> Encoders = ParseEncoderListing(Listing);
        if (Status == QProcess::NormalExit && ExitCode == 0 && !Encoders.isEmpty())
            emit Known(Encoders);
    });
    connect(FProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError Error) {
        // A process that failed to start sends no finished, so it is let go here.
        if (Error == QProcess::FailedToStart && FProcess) {
            FProcess->deleteLater();
            FProcess = nullptr;
        }
    });
    // With the process as its context the timer lapses when the process is deleted. It is set
    // before start, since a failed start may clear FProcess.
    QTimer::singleShot(AnswerTimeLimitMs, FProcess, [Process = FProcess] { Process->kill(); });
    FProcess->start(Converter, {QStringLiteral("-hide_banner"), QStringLiteral("-encoders")});
}

} // namespace rendolia
