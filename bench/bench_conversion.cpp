// Converts a 10-second clip to MP4 once through the program's runner and the
// converter front, and once by running the engine directly with the same
// rewritten arguments; prints both times and their ratio (best of a few runs).
// Then the front's own share of a run's start, with and without its reading
// of the source: the front before an engine that does nothing, less that
// engine started alone (medians).
#include "CommandLine.h"
#include "FrontArgs.h"
#include "FrontInterface.h"
#include "ProcessRunner.h"
#include "SourceProbe.h"
#include "TestTools.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace rendolia;

namespace {

qint64 Timed(const std::function<void()> &Work)
{
    QElapsedTimer Clock;
    Clock.start();
    Work();
    return Clock.elapsed();
}

// Microseconds from start to end of one process, the median of Rounds.
qint64 MedianRun(const QString &Program, const QStringList &Arguments, const QProcessEnvironment &Environment)
{
    constexpr int Rounds = 31;
    std::vector<qint64> Times;
    for (int Round = 0; Round < Rounds; ++Round) {
        QProcess Process;
        Process.setProcessEnvironment(Environment);
        Process.setStandardOutputFile(QProcess::nullDevice());
        Process.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer Clock;
        Clock.start();
        Process.start(Program, Arguments);
        Process.waitForFinished(-1);
        Times.push_back(Clock.nsecsElapsed() / 1000);
    }
    std::nth_element(Times.begin(), Times.begin() + Rounds / 2, Times.end());
    return Times[Rounds / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication Application(argc, argv);
    const QString Engine = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"), {QStringLiteral("/usr/bin")});
    QTemporaryDir Dir;
    const QString Clip = Dir.filePath(QStringLiteral("clip.avi"));
    QProcess Make;
    Make.start(Engine, {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=10:size=640x480:rate=25", "-f",
                        "lavfi", "-i", "sine=duration=10", "-c:v", "mpeg4", "-c:a", "mp2", Clip});
    if (!Make.waitForFinished(-1) || Make.exitCode() != 0) {
        std::fprintf(stderr, "cannot make the test clip\n");
        return 1;
    }

    ConversionRequest Request{Clip, QString(), QString(), true, 8, QStringLiteral(RENDOLIA_PROGRAM_DIR "ffmpeg")};
    qint64 Program = std::numeric_limits<qint64>::max();
    qint64 Direct = std::numeric_limits<qint64>::max();
    for (int Round = 0; Round < 3; ++Round) {
        Request.OutputPath = Dir.filePath(QStringLiteral("runner%1.mp4").arg(Round));
        const TCommandLine Command = MakeCommandLine(Request);
        test::TNullRunnerHost Host;
        Program = std::min(Program, Timed([&] { RunAndWait(Command, Host); }));

        Request.OutputPath = Dir.filePath(QStringLiteral("direct%1.mp4").arg(Round));
        std::vector<std::string> Words;
        for (const QString &Word : MakeCommandLine(Request).Arguments)
            Words.push_back(Word.toStdString());
        QStringList Arguments;
        const QByteArray SearchPath = qgetenv("PATH");
        for (const std::string &Word :
             front::RewriteArguments(Words, front::DescribeSource(Engine.toStdString(), SearchPath.constData(), Words)))
            Arguments << QString::fromStdString(Word);
        Direct = std::min(Direct, Timed([&] {
                              QProcess Process;
                              Process.setStandardOutputFile(QProcess::nullDevice());
                              Process.setStandardErrorFile(QProcess::nullDevice());
                              Process.start(Engine, Arguments);
                              Process.waitForFinished(-1);
                          }));
    }
    std::printf("through the program: %lld ms\ndirect engine:       %lld ms\nratio:               %.3f\n",
                static_cast<long long>(Program), static_cast<long long>(Direct), double(Program) / double(Direct));

    // An engine that does nothing, with the real probe beside it.
    const QString Nothing = QStandardPaths::findExecutable(QStringLiteral("true"));
    const QString Idle = Dir.filePath(QStringLiteral("ffmpeg"));
    if (!QFile::link(Nothing, Idle)
        || !QFile::link(QStandardPaths::findExecutable(QStringLiteral("ffprobe")), Dir.filePath(QStringLiteral("ffprobe")))) {
        std::fprintf(stderr, "cannot set up the idle engine\n");
        return 1;
    }
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QString::fromLatin1(front::EngineVariable), Idle);
    const QString Front = Request.ConverterPath;
    Request.OutputPath = Dir.filePath(QStringLiteral("start.mp3")); // nothing depends on the source
    const qint64 Plain = MedianRun(Front, MakeCommandLine(Request).Arguments, Environment);
    Request.OutputPath = Dir.filePath(QStringLiteral("start.mp4")); // the source is read
    const qint64 Reading = MedianRun(Front, MakeCommandLine(Request).Arguments, Environment);
    const qint64 Alone = MedianRun(Nothing, {}, Environment);
    std::printf("front start, no source read:   %.1f ms\nfront start, source read:      %.1f ms\n",
                double(Plain - Alone) / 1000, double(Reading - Alone) / 1000);
    return 0;
}
