// A 10-second clip converted to MP4 as the program converts it (output
// reserved, log written, progress read), through the converter front without
// and with its reading of the source, and by the engine alone with the same
// words: the median wall and processor time of each over several rounds, and
// the ratios to the engine alone. Then the front's own share of a run's
// start: how much later an engine that does nothing starts behind the front
// than on its own, without the source read, with it (the engine starts at
// once; this one gives no account of its source, so the probe settles the
// words), with the read before the start (an output not reserved, as in a
// run by hand), and for a source whose words differ from the likeliest
// source's (the engine that counts is the second one).
// Usage: bench_conversion [rounds]
#include "CacheFolder.h"
#include "CommandLine.h"
#include "ConversionRun.h"
#include "FrontArgs.h"
#include "FrontInterface.h"
#include "OutputReservation.h"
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
#include <ctime>
#include <sys/resource.h>
#include <functional>
#include <memory>
#include <vector>

using namespace rendolia;

namespace {

constexpr int StartRounds = 31;

qint64 Median(std::vector<qint64> Values)
{
    std::nth_element(Values.begin(), Values.begin() + Values.size() / 2, Values.end());
    return Values[Values.size() / 2];
}

// The processor time of the waited-for children so far, in milliseconds:
// Qt waits for the front and the engine, the front for the engine and probe.
qint64 ChildrenCpuMs()
{
    rusage Usage{};
    getrusage(RUSAGE_CHILDREN, &Usage);
    return qint64(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) * 1000
           + (Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1000;
}

qint64 MonotonicNs()
{
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return qint64(Now.tv_sec) * 1000000000 + Now.tv_nsec;
}

QByteArray LoadAverage()
{
    QFile File(QStringLiteral("/proc/loadavg"));
    return File.open(QIODevice::ReadOnly) ? File.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

// How the front finds its engine and probe in one kind of run.
struct TSetup {
    QString Engine;
    QByteArray SearchPath;
};

void Use(const TSetup &Setup)
{
    qputenv(front::EngineVariable, QFile::encodeName(Setup.Engine));
    qputenv("PATH", Setup.SearchPath);
}

// One conversion as the program runs it, in milliseconds; -1 when it fails.
qint64 ProgramRun(const ConversionRequest &Request, const std::shared_ptr<TCacheFolder> &Cache)
{
    QElapsedTimer Clock;
    Clock.start();
    TConversionRun Run(Request, Cache);
    if (Run.Reserve() != TOutputReservation::TStatus::Reserved)
        return -1;
    if (!Run.Start() || !test::WaitForEnd(Run))
        return -1;
    const qint64 Elapsed = Clock.elapsed();
    return Run.Outcome().Outcome == TRunOutcome::Converted ? Elapsed : -1;
}

// The engine alone, its messages into a log as in the program's runs.
qint64 EngineRun(const QString &Engine, const QStringList &Arguments, const QString &Log)
{
    QProcess Process;
    Process.setStandardInputFile(QProcess::nullDevice());
    Process.setStandardOutputFile(QProcess::nullDevice());
    Process.setStandardErrorFile(Log);
    QElapsedTimer Clock;
    Clock.start();
    Process.start(Engine, Arguments);
    Process.waitForFinished(-1);
    const qint64 Elapsed = Clock.elapsed();
    return Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0 ? Elapsed : -1;
}

// Nanoseconds from starting Program until the engine noted its start;
// Prepare gives each round its arguments. -1 when a round fails.
qint64 StartDelay(const QString &Program, const QString &Stamp,
                  const std::function<QStringList(int Round, QProcessEnvironment &)> &Prepare)
{
    std::vector<qint64> Delays;
    for (int Round = 0; Round < StartRounds; ++Round) {
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("RENDOLIA_BENCH_STAMP"), Stamp);
        const QStringList Arguments = Prepare(Round, Environment);
        QFile::remove(Stamp);
        QProcess Process;
        Process.setProcessEnvironment(Environment);
        Process.setStandardInputFile(QProcess::nullDevice());
        Process.setStandardOutputFile(QProcess::nullDevice());
        Process.setStandardErrorFile(QProcess::nullDevice());
        Process.setChildProcessModifier([] { ::setpgid(0, 0); }); // as the program starts the front
        const qint64 Launched = MonotonicNs();
        Process.start(Program, Arguments);
        Process.waitForFinished(-1);
        const qint64 Started = test::FileBytes(Stamp).trimmed().toLongLong();
        if (Started <= 0)
            return -1;
        Delays.push_back(Started - Launched);
    }
    return Median(Delays);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication Application(argc, argv);
    const int Rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;
    const QString Engine = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"), {QStringLiteral("/usr/bin")});
    const QString Probe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"), {QStringLiteral("/usr/bin")});
    QTemporaryDir Dir;
    const auto Folder = [&Dir](const QString &Name) {
        QDir(Dir.path()).mkpath(Name);
        return Dir.filePath(Name);
    };
    const QString Clip = Dir.filePath(QStringLiteral("clip.avi"));
    QProcess Make;
    Make.start(Engine, {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=10:size=640x480:rate=25", "-f",
                        "lavfi", "-i", "sine=duration=10", "-c:v", "mpeg4", "-c:a", "mp2", Clip});
    const std::shared_ptr<TCacheFolder> Cache = TCacheFolder::Open(Folder(QStringLiteral("cache")));
    // Without the source read: an engine with no probe beside it, and none on PATH.
    const QString Bare = Folder(QStringLiteral("bare"));
    if (!Make.waitForFinished(-1) || Make.exitCode() != 0 || !Cache
        || !QFile::link(Engine, Bare + QStringLiteral("/ffmpeg"))) {
        std::fprintf(stderr, "cannot set up the clip, the cache folder or the engine without a probe\n");
        return 1;
    }
    const QByteArray OwnPath = qgetenv("PATH");
    const TSetup Unread{Bare + QStringLiteral("/ffmpeg"), QFile::encodeName(Bare)};
    const TSetup Read{Engine, OwnPath};

    ConversionRequest Request{Clip, QString(), QString(), true, 8, QStringLiteral(RENDOLIA_PROGRAM_DIR "ffmpeg")};
    const auto Output = [&Dir](const QString &Name, int Round) {
        return Dir.filePath(QStringLiteral("%1-%2.mp4").arg(Name).arg(Round));
    };
    // The engine alone gets the words the front gives it.
    Request.OutputPath = Output(QStringLiteral("alone"), 0);
    std::vector<std::string> Given;
    for (const QString &Word : MakeCommandLine(Request).Arguments)
        Given.push_back(Word.toStdString());
    const std::vector<std::string> Rewritten =
        front::RewriteArguments(Given, front::DescribeSource(Engine.toStdString(), OwnPath.constData(), Given));

    std::printf("load average before: %s\n", LoadAverage().constData());
    // Wall and processor time of each kind of run, by round.
    std::vector<qint64> Alone, WithoutRead, WithRead;
    std::vector<qint64> AloneCpu, WithoutReadCpu, WithReadCpu;
    for (int Round = 0; Round < Rounds; ++Round) {
        // Each in turn first, so that a change of the machine's load falls on all alike.
        for (int Turn = 0; Turn < 3; ++Turn) {
            qint64 Time = -1;
            const qint64 CpuBefore = ChildrenCpuMs();
            const int Kind = (Round + Turn) % 3;
            switch (Kind) {
            case 0: {
                QStringList Arguments{QStringLiteral("-y")};
                for (const std::string &Word : Rewritten)
                    Arguments << QString::fromStdString(Word);
                Arguments.last() = Output(QStringLiteral("alone"), Round);
                Time = EngineRun(Engine, Arguments, Dir.filePath(QStringLiteral("alone.log")));
                Alone.push_back(Time);
                break;
            }
            case 1:
                Use(Unread);
                Request.OutputPath = Output(QStringLiteral("unread"), Round);
                Time = ProgramRun(Request, Cache);
                WithoutRead.push_back(Time);
                break;
            default:
                Use(Read);
                Request.OutputPath = Output(QStringLiteral("read"), Round);
                Time = ProgramRun(Request, Cache);
                WithRead.push_back(Time);
                break;
            }
            if (Time < 0) {
                std::fprintf(stderr, "a conversion failed\n");
                return 1;
            }
            (Kind == 0 ? AloneCpu : Kind == 1 ? WithoutReadCpu : WithReadCpu).push_back(ChildrenCpuMs() - CpuBefore);
        }
    }
    qputenv("PATH", OwnPath);
    qunsetenv(front::EngineVariable);
    // A shared machine's load drifts between rounds more than within one:
    // each ratio is the median of the rounds' own ratios.
    const auto Ratio = [](const std::vector<qint64> &Kind, const std::vector<qint64> &Base) {
        std::vector<double> Ratios;
        for (std::size_t Round = 0; Round < Kind.size(); ++Round)
            Ratios.push_back(double(Kind[Round]) / double(Base[Round]));
        std::nth_element(Ratios.begin(), Ratios.begin() + Ratios.size() / 2, Ratios.end());
        return Ratios[Ratios.size() / 2];
    };
    const auto Line = [&](const char *Name, const std::vector<qint64> &Wall, const std::vector<qint64> &Cpu) {
        std::printf("  %-38s %6lld ms  ratio %.3f   processor %6lld ms  ratio %.3f\n", Name,
                    static_cast<long long>(Median(Wall)), Ratio(Wall, Alone), static_cast<long long>(Median(Cpu)),
                    Ratio(Cpu, AloneCpu));
    };
    std::printf("10-second clip to MP4, median of %d rounds:\n", Rounds);
    Line("engine alone:", Alone, AloneCpu);
    Line("through the program, no source read:", WithoutRead, WithoutReadCpu);
    Line("through the program, source read:", WithRead, WithReadCpu);

    // The same words behind an engine that only notes its start; its probe is the real one.
    const QString Idle = QStringLiteral(ENGINE_STAMP);
    const QString IdleBare = Folder(QStringLiteral("idle-bare"));
    const QString IdleRead = Folder(QStringLiteral("idle-read"));
    if (!QFile::link(Idle, IdleBare + QStringLiteral("/ffmpeg"))
        || !QFile::link(Idle, IdleRead + QStringLiteral("/ffmpeg"))
        || !QFile::link(Probe, IdleRead + QStringLiteral("/ffprobe"))) {
        std::fprintf(stderr, "cannot set up the idle engine\n");
        return 1;
    }
    const QString Stamp = Dir.filePath(QStringLiteral("stamp"));
    const QString Front = Request.ConverterPath;
    // Held until the next round, so that the file stays reserved while the front runs.
    std::unique_ptr<TOutputReservation> Reservation;
    const auto Behind = [&](const QString &Folder, bool Reserved, const QString &Source, const QString &Extension) {
        return [&, Folder, Reserved, Source, Extension](int Round, QProcessEnvironment &Environment) {
            Environment.insert(QString::fromLatin1(front::EngineVariable), Folder + QStringLiteral("/ffmpeg"));
            Environment.insert(QStringLiteral("PATH"), Folder);
            Request.SourcePath = Source;
            Request.OutputPath = Dir.filePath(QStringLiteral("start-%1-%2-%3.%4")
                                                  .arg(QFileInfo(Folder).fileName())
                                                  .arg(Reserved)
                                                  .arg(Round)
                                                  .arg(Extension));
            Reservation = std::make_unique<TOutputReservation>();
            if (Reserved && Reservation->Reserve(Request.OutputPath) == TOutputReservation::TStatus::Reserved)
                Environment.insert(QString::fromLatin1(front::ReservedOutputVariable), Reservation->Identity());
            return MakeCommandLine(Request).Arguments;
        };
    };
    // A clip without sound into AVI: its words differ from the likeliest source's.
    const QString Silent = Dir.filePath(QStringLiteral("silent.avi"));
    Make.start(Engine, {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=1:size=640x480:rate=25", "-c:v",
                        "mpeg4", Silent});
    const bool Made = Make.waitForFinished(-1) && Make.exitCode() == 0;
    const QString Mp4 = QStringLiteral("mp4");
    const qint64 Direct = StartDelay(Idle, Stamp, [](int, QProcessEnvironment &) { return QStringList(); });
    const qint64 Plain = StartDelay(Front, Stamp, Behind(IdleBare, true, Clip, Mp4));
    const qint64 Early = StartDelay(Front, Stamp, Behind(IdleRead, true, Clip, Mp4));
    const qint64 First = StartDelay(Front, Stamp, Behind(IdleRead, false, Clip, Mp4));
    const qint64 Again = StartDelay(Front, Stamp, Behind(IdleRead, true, Silent, QStringLiteral("avi")));
    if (!Made || Direct < 0 || Plain < 0 || Early < 0 || First < 0 || Again < 0) {
        std::fprintf(stderr, "the idle engine did not start\n");
        return 1;
    }
    std::printf("the front's added start time, median of %d:\n"
                "  no source read:                      %6.1f ms\n"
                "  source read while the engine starts: %6.1f ms\n"
                "  source read before the start:        %6.1f ms (an output not reserved)\n"
                "  source read, then started again:     %6.1f ms (a source that needs other words)\n",
                StartRounds, double(Plain - Direct) / 1e6, double(Early - Direct) / 1e6, double(First - Direct) / 1e6,
                double(Again - Direct) / 1e6);
    std::printf("load average after: %s\n", LoadAverage().constData());
    return 0;
}
