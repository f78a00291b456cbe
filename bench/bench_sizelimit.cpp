// Outputs under a size limit, through the converter front, for sources of
// different kinds (a still picture, fast motion, grain) and sizes, into MP4 at
// the window's default quality: the final size as a share of the limit (goal
// 0.85 to 1.00, never above), the PSNR against the source beside that of a
// plain two-pass encode by the engine alone at the same size and frame (goal:
// within 0.3 dB), and the wall time against one plain conversion without a
// limit (goal: at most 2.1x). The limits are 10 MB and 25 MB over a film of
// Minutes minutes, scaled down to the sources' length, so that each source
// gets the bits per second that such a limit leaves.
// Usage: bench_sizelimit [seconds per source, default 12] [minutes the limits stand for, default 10]
#include "CommandLine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

using namespace rendolia;

namespace {

const QString Front = QStringLiteral(RENDOLIA_PROGRAM_DIR "ffmpeg");

bool Run(const QString &Program, const QStringList &Arguments, QByteArray *Errors = nullptr)
{
    QProcess Process;
    Process.start(Program, Arguments);
    if (!Process.waitForFinished(-1))
        return false;
    if (Errors)
        *Errors = Process.readAllStandardError();
    return Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0;
}

QString ProbeValue(const QString &Path, const QString &Entries)
{
    QProcess Probe;
    Probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-select_streams", "v:0", "-show_entries", Entries, "-of", "csv=p=0", Path});
    Probe.waitForFinished(-1);
    return QString::fromUtf8(Probe.readAllStandardOutput()).trimmed();
}

// The picture's PSNR against the source, scaled back to the source's frame.
double Psnr(const QString &Output, const QString &Source)
{
    QByteArray Errors;
    Run(QStringLiteral("ffmpeg"),
        {"-v", "info", "-i", Output, "-i", Source, "-lavfi", "[0:v][1:v]scale2ref=flags=bicubic[a][b];[a][b]psnr",
         "-f", "null", "-"},
        &Errors);
    const auto Match = QRegularExpression(QStringLiteral("PSNR .* average:([0-9.inf]+)")).match(QString::fromUtf8(Errors));
    return Match.hasMatch() ? Match.captured(1).toDouble() : -1;
}

double SoundBytes(const QString &Path)
{
    QProcess Probe;
    Probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                            "packet=size", "-of", "csv=p=0", Path});
    Probe.waitForFinished(-1);
    double Total = 0;
    for (const QByteArray &Line : Probe.readAllStandardOutput().split('\n'))
        Total += Line.trimmed().toDouble();
    return Total;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication App(argc, argv);
    const int Seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 12;
    const double Minutes = argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 10;
    QTemporaryDir Dir;
    struct TSource {
        const char *Name;
        const char *Picture;
    };
    const TSource Sources[] = {
        {"still 360p", "color=c=teal:size=640x360:rate=25:duration=%1,drawbox=x=100:y=80:w=200:h=120:color=white"},
        {"motion 360p", "testsrc2=size=640x360:rate=30:duration=%1"},
        {"grain 360p", "testsrc2=size=640x360:rate=25:duration=%1,noise=alls=25:allf=t"},
        {"motion 720p", "testsrc2=size=1280x720:rate=30:duration=%1"},
        {"grain 1080p", "testsrc2=size=1920x1080:rate=25:duration=%1,noise=alls=15:allf=t"},
    };
    std::printf("%-12s %6s %9s %6s %8s %8s %7s %6s %9s\n", "source", "limit", "bytes", "share", "psnr",
                "2pass", "delta", "time", "frame");
    for (const TSource &Kind : Sources) {
        const QString Source = Dir.filePath(QString::fromLatin1(Kind.Name).replace(u' ', u'_') + ".mkv");
        if (!Run(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i", QString::fromLatin1(Kind.Picture).arg(Seconds),
                  "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(Seconds), "-c:v",
                  "libx264", "-qp", "0", "-preset", "ultrafast", "-c:a", "flac", "-shortest", Source})) {
            std::printf("%s: cannot make the source\n", Kind.Name);
            continue;
        }
        // One plain conversion, as the program converts without a limit.
        ConversionRequest Request{Source, Dir.filePath("plain.mp4"), QString(), true, 8, Front};
        QFile::remove(Request.OutputPath);
        QElapsedTimer Clock;
        Clock.start();
        Run(Front, MakeCommandLine(Request).Arguments);
        const qint64 PlainMs = Clock.elapsed();

        for (const int Megabytes : {10, 25}) {
            const qint64 Limit = qint64(Megabytes * 1e6 * Seconds / (Minutes * 60));
            Request.OutputPath = Dir.filePath("limited.mp4");
            QFile::remove(Request.OutputPath);
            Request.SizeLimit = Limit;
            QByteArray Said;
            Clock.restart();
            const bool Done = Run(Front, MakeCommandLine(Request).Arguments, &Said);
            const qint64 LimitedMs = Clock.elapsed();
            const qint64 Size = QFileInfo(Request.OutputPath).size();
            if (!Done) {
                std::printf("%-12s %5dM failed: %s\n", Kind.Name, Megabytes, Said.right(200).constData());
                continue;
            }
            const QString Frame = ProbeValue(Request.OutputPath, "stream=width,height").replace(u',', u'x');

            // The engine alone, two passes at the same size and frame.
            const double VideoRate = (Size - SoundBytes(Request.OutputPath)) * 8 / Seconds / 1000;
            const QString Plain2 = Dir.filePath("twopass.mp4");
            const QStringList Common = {"-y", "-v", "error", "-i", Source, "-s", Frame, "-c:v", "libx264",
                                        "-pix_fmt", "yuv420p", "-b:v", QString::number(int(VideoRate)) + "k",
                                        "-passlogfile", Dir.filePath("ref")};
            Run(QStringLiteral("ffmpeg"), Common + QStringList{"-pass", "1", "-an", "-f", "null", "-"});
            Run(QStringLiteral("ffmpeg"), Common + QStringList{"-pass", "2", "-c:a", "aac", "-b:a", "32k", Plain2});
            const double Ours = Psnr(Request.OutputPath, Source);
            const double Theirs = Psnr(Plain2, Source);
            std::printf("%-12s %5dM %9lld %6.3f %8.2f %8.2f %7.2f %5.2fx %9s\n", Kind.Name, Megabytes, Size,
                        double(Size) / Limit, Ours, Theirs, Ours - Theirs, double(LimitedMs) / PlainMs,
                        qPrintable(Frame));
            std::fflush(stdout);
        }
    }
    return 0;
}
