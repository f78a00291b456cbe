// Sources as users have them, each converted into all nine formats through
// the converter front with the program's own words at quality 8.
#include "CommandLine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

using namespace rendolia;

namespace {

const QString Front = QStringLiteral(RENDOLIA_PROGRAM_DIR "ffmpeg");

struct TSource {
    const char *Name;
    QString File;
    QStringList Make; // the engine's words that make it, up to the file name
    QSize Shown;      // as players show it; empty: no picture
    int Channels;     // 0: no sound
};

// What the program's words for a format give with today's engine.
struct TFormat {
    const char *Extension;
    const char *VideoCodec; // nullptr: the format holds no picture
    bool EvenSides;         // the video encoder takes even sides only
    const char *AudioCodec;
    int MaxChannels;        // the encoder's limit, or the line's own channel count
};

const TFormat Formats[] = {
    {"mp4", "h264", true, "aac", 8},         {"flv", "h264", true, "aac", 8},
    {"mkv", "h264", true, "aac", 8},         {"mpg", "mpeg1video", false, "mp2", 2},
    {"avi", "mpeg4", false, "mp3", 2},       {"mov", "h264", true, "aac", 8},
    {"wmv", "wmv2", true, "wmav2", 2},       {"3gp", "h263", true, "aac", 1},
    {"mp3", nullptr, false, "mp3", 2},
};

// The program's fixed size for 3GP, whatever the source: H.263 has no upright sizes.
const QSize ThreeGpSize(176, 144);

QStringList Lavfi(const QString &Graph)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), Graph};
}

QStringList Picture(const QString &Size, double Seconds, int Rate = 25, const char *Source = "testsrc2")
{
    return Lavfi(QStringLiteral("%1=size=%2:rate=%3:duration=%4")
                     .arg(QString::fromLatin1(Source), Size)
                     .arg(Rate)
                     .arg(Seconds));
}

QStringList Sound(double Seconds, const QString &Layout = QStringLiteral("mono"))
{
    return Lavfi(QStringLiteral("sine=frequency=440:duration=%1,aformat=channel_layouts=%2").arg(Seconds).arg(Layout));
}

const QStringList QuickH264 = {"-c:v", "libx264", "-preset", "ultrafast"};
const QStringList QuickVp9 = {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8"};

QList<TSource> Sources()
{
    const QString Small = QStringLiteral("320x240");
    return {
        {"hevc 10-bit", "hevc10.mkv",
         Picture(Small, 1) + Sound(1)
             + QStringList{"-pix_fmt", "yuv420p10le", "-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
                           "log-level=error", "-c:a", "aac"},
         QSize(320, 240), 1},
        {"h264 4:4:4", "h264-444.mp4",
         Picture(Small, 1) + Sound(1) + QStringList{"-pix_fmt", "yuv444p"} + QuickH264 + QStringList{"-c:a", "aac"},
         QSize(320, 240), 1},
        {"vp9 opus", "vp9.webm", Picture(Small, 1) + Sound(1) + QuickVp9 + QStringList{"-c:a", "libopus"},
         QSize(320, 240), 1},
        {"5.1 sound", "surround51.mp4", Picture(Small, 1) + Sound(1, "5.1") + QuickH264 + QStringList{"-c:a", "aac"},
         QSize(320, 240), 6},
        {"7.1 sound", "surround71.mkv", Picture(Small, 1) + Sound(1, "7.1") + QuickH264 + QStringList{"-c:a", "flac"},
         QSize(320, 240), 8},
        // Made as phones make it: a landscape picture that a rotation tag turns upright.
        {"portrait", "portrait.mp4", {}, QSize(1080, 1920), 1},
        // testsrc, not testsrc2: the latter evens out the size itself.
        {"odd size", "odd.webm",
         Picture(QStringLiteral("853x479"), 1, 25, "testsrc") + Sound(1)
             + QStringList{"-pix_fmt", "yuv420p"} + QuickVp9 + QStringList{"-c:a", "libopus"},
         QSize(853, 479), 1},
        {"4k 60 fps", "4k60.mp4",
         Picture(QStringLiteral("3840x2160"), 0.25, 60) + Sound(0.25) + QuickH264 + QStringList{"-c:a", "aac"},
         QSize(3840, 2160), 1},
        {"sound only", "sound.m4a", Sound(1) + QStringList{"-c:a", "aac"}, QSize(), 1},
        {"no sound", "silent.mp4", Picture(Small, 1) + QuickH264, QSize(320, 240), 0},
    };
}

// Runs the engine itself; gives its reason when it fails, else nothing.
QString RunEngine(const QStringList &Arguments)
{
    QProcess Engine;
    Engine.setStandardInputFile(QProcess::nullDevice());
    Engine.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + Arguments);
    if (!Engine.waitForFinished(300000) || Engine.exitStatus() != QProcess::NormalExit || Engine.exitCode() != 0)
        return QStringLiteral("ffmpeg %1: %2")
            .arg(Arguments.join(u' '), QString::fromUtf8(Engine.readAllStandardError()));
    return QString();
}

QString MakeSource(const QTemporaryDir &Dir, const TSource &Source)
{
    const QString Path = Dir.filePath(Source.File);
    if (!Source.Make.isEmpty())
        return RunEngine(Source.Make + QStringList{Path});
    const QString Landscape = Dir.filePath(QStringLiteral("landscape.mp4"));
    const QString Error = RunEngine(Picture(QStringLiteral("1920x1080"), 1) + Sound(1) + QuickH264
                                    + QStringList{"-c:a", "aac", Landscape});
    return Error.isEmpty() ? RunEngine({"-i", Landscape, "-c", "copy", "-metadata:s:v:0", "rotate=90", Path}) : Error;
}

struct TStream {
    QString Kind;
    QString Codec;
    QString PixelFormat;
    QSize Shown;
    int Channels = 0;
};

// The streams of a file as ffprobe reads them; the shown size takes the
// rotation into account.
QList<TStream> ProbeStreams(const QString &Path)
{
    QProcess Probe;
    Probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries",
                 "stream=codec_type,codec_name,pix_fmt,width,height,channels:stream_side_data=rotation", "-of",
                 "json", Path});
    if (!Probe.waitForFinished(60000))
        return {};
    QList<TStream> Streams;
    const QJsonArray List = QJsonDocument::fromJson(Probe.readAllStandardOutput()).object()["streams"].toArray();
    for (const QJsonValue &Value : List) {
        const QJsonObject Object = Value.toObject();
        TStream Stream{Object["codec_type"].toString(), Object["codec_name"].toString(),
                       Object["pix_fmt"].toString(), QSize(Object["width"].toInt(), Object["height"].toInt()),
                       Object["channels"].toInt()};
        for (const QJsonValue &Side : Object["side_data_list"].toArray())
            if (std::abs(Side.toObject()["rotation"].toInt()) % 180 == 90)
                Stream.Shown.transpose();
        Streams << Stream;
    }
    return Streams;
}

} // namespace

class TestFrontSources : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void Conversion_data();
    void Conversion();

private:
    QTemporaryDir FDir;
    QHash<QString, QString> FMade; // source name -> made file
};

void TestFrontSources::initTestCase()
{
    QVERIFY(FDir.isValid());
    QVERIFY2(QFileInfo(Front).isExecutable(), "the converter front is not built");
}

void TestFrontSources::Conversion_data()
{
    QTest::addColumn<int>("SourceIndex");
    QTest::addColumn<int>("FormatIndex");
    QTest::addColumn<bool>("Converts");

    const QList<TSource> List = Sources();
    for (int S = 0; S < List.size(); ++S)
        for (int F = 0; F < int(std::size(Formats)); ++F) {
            // Nothing to write: a soundless source has no sound track to give.
            const bool Converts = !(List[S].Channels == 0 && !Formats[F].VideoCodec);
            QTest::addRow("%s -> %s", List[S].Name, Formats[F].Extension) << S << F << Converts;
        }
}

void TestFrontSources::Conversion()
{
    QFETCH(int, SourceIndex);
    QFETCH(int, FormatIndex);
    QFETCH(bool, Converts);
    const TSource Source = Sources().at(SourceIndex);
    const TFormat &Format = Formats[FormatIndex];

    // Each source is made once per run, by the first row that needs it.
    const QString Name = QString::fromLatin1(Source.Name);
    if (!FMade.contains(Name)) {
        const QString Error = MakeSource(FDir, Source);
        QVERIFY2(Error.isEmpty(), qPrintable(Error));
        FMade.insert(Name, FDir.filePath(Source.File));
        for (const TStream &Stream : ProbeStreams(FMade[Name]))
            if (Stream.Kind == u"video")
                QCOMPARE(Stream.Shown, Source.Shown);
    }

    const QString Extension = QString::fromLatin1(Format.Extension);
    const bool ThreeGp = Extension == u"3gp";
    const QString Output =
        FDir.filePath(QFileInfo(Source.File).completeBaseName() + QStringLiteral(" converted.") + Extension);
    ConversionRequest Request{FMade[Name], Output, ThreeGp ? QStringLiteral("176x144") : QString(), !ThreeGp, 8,
                              Front};
    const TCommandLine Command = MakeCommandLine(Request);
    QProcess Process;
    Process.setStandardInputFile(QProcess::nullDevice());
    Process.start(Command.Program, Command.Arguments);
    QVERIFY(Process.waitForFinished(300000));
    // The engine's reason comes last, after its banner.
    const QString Error = QString::fromUtf8(Process.readAllStandardError()).right(600);

    if (!Converts) {
        QVERIFY(Process.exitStatus() == QProcess::NormalExit && Process.exitCode() != 0);
        QVERIFY2(!QFile::exists(Output), "a failed conversion left its output");
        return;
    }
    QVERIFY2(Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0, qPrintable(Error));

    const QList<TStream> Streams = ProbeStreams(Output);
    QStringList Kinds;
    for (const TStream &Stream : Streams)
        Kinds << Stream.Kind;
    Kinds.sort();
    QStringList Expected;
    if (Source.Channels > 0)
        Expected << QStringLiteral("audio");
    if (Source.Shown.isValid() && Format.VideoCodec)
        Expected << QStringLiteral("video");
    QCOMPARE(Kinds, Expected);

    for (const TStream &Stream : Streams) {
        if (Stream.Kind == u"video") {
            QCOMPARE(Stream.Codec, QString::fromLatin1(Format.VideoCodec));
            // 10-bit and 4:4:4 H.264 do not play on most players.
            if (Stream.Codec == u"h264")
                QCOMPARE(Stream.PixelFormat, QStringLiteral("yuv420p"));
            QSize Shown = ThreeGp ? ThreeGpSize : Source.Shown;
            if (Format.EvenSides)
                Shown = QSize(Shown.width() & ~1, Shown.height() & ~1);
            QCOMPARE(Stream.Shown, Shown);
        } else {
            QCOMPARE(Stream.Codec, QString::fromLatin1(Format.AudioCodec));
            // Downmixed only as far as the encoder needs.
            QVERIFY2(Stream.Channels <= Format.MaxChannels, qPrintable(QString::number(Stream.Channels)));
            QVERIFY2(Stream.Channels >= std::min(Source.Channels, Format.MaxChannels),
                     qPrintable(QString::number(Stream.Channels)));
        }
    }
}

QTEST_GUILESS_MAIN(TestFrontSources)
#include "tst_frontsources.moc"
