// Converts a 10-second clip to MP4 once through the program's runner and the
// converter front, and once by running the engine directly with the same
// rewritten arguments; prints both times and their ratio (best of a few runs).
#include "CommandLine.h"
#include "FrontArgs.h"
#include "ProcessRunner.h"
#include "TestTools.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace rendolia;

namespace {

qint64 Timed(const std::function<void()> &Work)
{
    QElapsedTimer Clock;
    Clock.start();
    Work();
    return Clock.elapsed();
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
        for (const std::string &Word : front::RewriteArguments(Words))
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
    return 0;
}
