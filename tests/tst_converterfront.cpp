#include "CommandLine.h"
#include "EngineLookup.h"
#include "FrontArgs.h"
#include "InputSummary.h"
#include "OutputReservation.h"
#include "Reservation.h"
#include "ProcessRunner.h"
#include "SourceProbe.h"
#include "SourceTracks.h"
#include "TestTools.h"

#include <QStandardPaths>
#include <QUuid>
#include <QtTest>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace rendolia;

using TDescription = std::optional<front::TSourceDescription>;
Q_DECLARE_METATYPE(TDescription)

namespace {

const QString Front = QStringLiteral(RENDOLIA_PROGRAM_DIR "ffmpeg");

std::vector<std::string> Words(const QStringList &List)
{
    std::vector<std::string> Result;
    for (const QString &Word : List)
        Result.push_back(Word.toStdString());
    return Result;
}

QStringList Strings(const std::vector<std::string> &List)
{
    QStringList Result;
    for (const std::string &Word : List)
        Result << QString::fromStdString(Word);
    return Result;
}

// A 25 fps progressive SD clip with 48 kHz sound, changed as a row needs.
front::TSourceDescription Clip(const std::function<void(front::TSourceDescription &)> &Change = {})
{
    front::TSourceDescription Source;
    Source.HasVideo = Source.HasAudio = Source.ToneMapFilters = true;
    Source.Width = 320;
    Source.Height = 240;
    Source.RateNum = 25;
    Source.FieldOrder = "progressive";
    Source.Transfer = Source.Primaries = Source.Matrix = "bt709";
    Source.SampleRate = 48000;
    if (Change)
        Change(Source);
    return Source;
}

// A description in one line, for comparing: its known fields only.
QString Summary(const TDescription &Source)
{
    if (!Source)
        return QStringLiteral("none");
    QStringList Parts;
    if (Source->HasVideo) {
        QStringList Video = {QStringLiteral("video")};
        if (!Source->VideoCodec.empty())
            Video << QString::fromStdString(Source->VideoCodec);
        Video << QStringLiteral("%1x%2").arg(Source->Width).arg(Source->Height)
              << QStringLiteral("%1/%2").arg(Source->RateNum).arg(Source->RateDen);
        for (const std::string &Name : {Source->FieldOrder, Source->Transfer, Source->Primaries, Source->Matrix,
                                        Source->Range})
            if (!Name.empty())
                Video << QString::fromStdString(Name);
        if (Source->AttachedPicture)
            Video << QStringLiteral("cover");
        Parts << Video.join(u' ');
    }
    if (Source->HasAudio)
        Parts << QStringLiteral("audio %1").arg(Source->SampleRate);
    if (Source->StreamChoice)
        Parts << QStringLiteral("taken 0:%1 0:%2").arg(Source->VideoIndex).arg(Source->AudioIndex);
    if (Source->PairedAudioIndex >= 0)
        Parts << QStringLiteral("paired with 0:%1").arg(Source->PairedAudioIndex);
    return Parts.join(QStringLiteral("; "));
}

// A process has ended once it is gone or only its zombie is left.
bool HasEnded(qint64 Pid)
{
    QFile Stat(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!Stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray Line = Stat.readAll();
    const qsizetype Close = Line.lastIndexOf(')');
    return Close < 0 || Line.mid(Close + 2, 1) == "Z";
}

} // namespace

class TestConverterFront : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void Rewrites_data();
    void Rewrites();
    void SourceRewrites_data();
    void SourceRewrites();
    void ChosenTracks_data();
    void ChosenTracks();
    void ChosenSoundIsDescribed();
    void TrackListing_data();
    void TrackListing();
    void SourceReadOnlyWhereItMatters_data();
    void SourceReadOnlyWhereItMatters();
    void ProbeListing_data();
    void ProbeListing();
    void EngineAccount_data();
    void EngineAccount();
    void EngineAccountOfASourceNamedAcrossLines();
    void ToneMapFilterListing();
    void ProbeLookup();
    void DescribeRealSource();
    void ProbeThatFailsOrHangs_data();
    void ProbeThatFailsOrHangs();
    void SourceReadOnlyFromAFile_data();
    void SourceReadOnlyFromAFile();
    void FrontPassesTheSourceOn();
    void EngineStartsWhileTheSourceIsRead_data();
    void EngineStartsWhileTheSourceIsRead();
    void EngineLookup();
    void NoEngineFromTheCurrentFolder_data();
    void NoEngineFromTheCurrentFolder();
    void OverwriteOnlyTheReservation_data();
    void OverwriteOnlyTheReservation();
    void NoEngine();
    void TwoFrontsDoNotLoop();
    void ArgumentsReachTheEngine();
    void Vp9WhereTheEngineHasNoAv1_data();
    void Vp9WhereTheEngineHasNoAv1();
    void EndsWithTheEngine_data();
    void EndsWithTheEngine();
    void EndRequestEndsTheWholeRun_data();
    void EndRequestEndsTheWholeRun();
    void RealConversion_data();
    void RealConversion();

private:
    QTemporaryDir FDir;
    QString FClip;
};

void TestConverterFront::initTestCase()
{
    QVERIFY(FDir.isValid());
    QVERIFY2(QFileInfo(Front).isExecutable(), "the converter front is not built");
}

void TestConverterFront::Rewrites_data()
{
    QTest::addColumn<QStringList>("In");
    QTest::addColumn<QStringList>("Out");

    QTest::newRow("cqp") << QStringList{"-threads", "0", "-cqp", "26", "o"}
                         << QStringList{"-threads", "0", "-qp", "26", "o"};
    QTest::newRow("libfaac") << QStringList{"-acodec", "libfaac", "o"} << QStringList{"-acodec", "aac", "o"};
    QTest::newRow("bit rate") << QStringList{"-ab", "160kb", "o"} << QStringList{"-ab", "160k", "o"};
    QTest::newRow("odd width and height") << QStringList{"-s", "853x481", "o"} << QStringList{"-s", "852x480", "o"};
    QTest::newRow("odd smallest") << QStringList{"-s", "51x51", "o"} << QStringList{"-s", "50x50", "o"};
    QTest::newRow("even size unchanged") << QStringList{"-s", "640x480", "o"} << QStringList{"-s", "640x480", "o"};
    QTest::newRow("other codecs unchanged") << QStringList{"-acodec", "libmp3lame", "-ab", "32k", "o"}
                                            << QStringList{"-acodec", "libmp3lame", "-ab", "32k", "o"};
    QTest::newRow("source path is never rewritten") << QStringList{"-i", "-cqp", "-acodec", "copy", "o"}
                                                    << QStringList{"-i", "-cqp", "-acodec", "copy", "o"};
    QTest::newRow("source named like a codec") << QStringList{"-i", "libfaac", "o"}
                                               << QStringList{"-i", "libfaac", "o"};
    QTest::newRow("output path is never rewritten") << QStringList{"-acodec", "copy", "-cqp"}
                                                    << QStringList{"-acodec", "copy", "-cqp"};
    QTest::newRow("kb only as a bit rate") << QStringList{"-f", "160kb", "o"} << QStringList{"-f", "160kb", "o"};
    QTest::newRow("odd bit rate text unchanged") << QStringList{"-ab", "kb", "o"} << QStringList{"-ab", "kb", "o"};
    QTest::newRow("size that is no size unchanged") << QStringList{"-s", "hd720", "o"}
                                                    << QStringList{"-s", "hd720", "o"};
    // A chosen size is a box the picture fits in, its shape as shown; the engine's "-s" would stretch it.
    const QString Box852x480 = QStringLiteral("scale=w='if(gt(dar,852/480),852,max(2,2*round(480*dar/2)))':"
                                              "h='if(gt(dar,852/480),max(2,2*round(852/dar/2)),480)',setsar=1");
    const QString Box1280x720 = QStringLiteral("scale=w='if(gt(dar,1280/720),1280,max(2,2*round(720*dar/2)))':"
                                               "h='if(gt(dar,1280/720),max(2,2*round(1280/dar/2)),720)',setsar=1");
    QTest::newRow("whole mp4 line: the odd size made even, a box")
        << QStringList{"-i", "/v/a b.avi", "-s", "853x480", "-threads", "0", "-cqp", "26", "-vcodec", "libx264",
                       "-acodec", "libfaac", "-ab", "160kb", "/v/a b.mp4"}
        << QStringList{"-i", "/v/a b.avi", "-threads", "0", "-qp", "26", "-vcodec", "libx264", "-acodec", "aac",
                       "-ab", "160k", "-vf", Box852x480, "-pix_fmt", "yuv420p", "-movflags", "+faststart",
                       "-map_metadata", "0", "/v/a b.mp4"};
    QTest::newRow("avi at a chosen size: a box")
        << QStringList{"-i", "a", "-s", "1280x720", "-qscale", "4", "-f", "avi", "-acodec", "libmp3lame", "-ab",
                       "192k", "o.avi"}
        << QStringList{"-i", "a", "-qscale", "4", "-f", "avi", "-acodec", "libmp3lame", "-ab", "192k", "-vf",
                       Box1280x720, "-map_metadata", "0", "o.avi"};
    QTest::newRow("wmv at a chosen size: a box")
        << QStringList{"-i", "a", "-s", "1280x720", "-qscale", "4", "-vcodec", "wmv2", "o.wmv"}
        << QStringList{"-i", "a", "-qscale", "4", "-vcodec", "wmv2", "-vf", Box1280x720, "-ac", "2",
                       "-map_metadata", "0", "o.wmv"};
    QTest::newRow("every size word of the output taken off, the source's kept")
        << QStringList{"-s", "320x240", "-i", "a", "-s", "640x480", "-vcodec", "libx264", "-s:v", "1280x720",
                       "o.mkv"}
        << QStringList{"-s", "320x240", "-i", "a", "-vcodec", "libx264", "-vf", Box1280x720, "-pix_fmt", "yuv420p",
                       "-map_metadata", "0", "o.mkv"};
    // SVT-AV1 takes no side below 64: a strip fitted inside the box is framed in black up to it.
    QTest::newRow("webm at a chosen size: a box, at least 64 a side")
        << QStringList{"-i", "a", "-s", "1280x720", "-vcodec", "libsvtav1", "o.webm"}
        << QStringList{"-i", "a", "-vcodec", "libsvtav1", "-vf",
                       Box1280x720 + ",pad=w='max(iw,64)':h='max(ih,64)':x='(ow-iw)/2':y='(oh-ih)/2'",
                       "-map_metadata", "0", "o.webm"};
    QTest::newRow("chosen size with a filter of the line's own: the engine's size")
        << QStringList{"-i", "a", "-s", "1280x720", "-vf", "hflip", "o.mkv"}
        << QStringList{"-i", "a", "-s", "1280x720", "-vf", "hflip", "-pix_fmt", "yuv420p", "-map_metadata", "0",
                       "o.mkv"};
    QTest::newRow("chosen size, picture copied: nothing to scale")
        << QStringList{"-i", "a", "-s", "1280x720", "-c", "copy", "o.mkv"}
        << QStringList{"-i", "a", "-s", "1280x720", "-c", "copy", "-map_metadata", "0", "o.mkv"};
    QTest::newRow("chosen size into no format the front knows: unchanged")
        << QStringList{"-i", "a", "-s", "1280x720", "o"} << QStringList{"-i", "a", "-s", "1280x720", "o"};

    // Words added for sources as users have them, before the output path.
    const QString Even = QStringLiteral("crop=trunc(iw/2)*2:trunc(ih/2)*2");
    QTest::newRow("h264 at the source's size")
        << QStringList{"-i", "a", "-threads", "0", "-cqp", "26", "-vcodec", "libx264", "o.flv"}
        << QStringList{"-i", "a", "-threads", "0", "-qp", "26", "-vcodec", "libx264",
                       "-vf", Even, "-pix_fmt", "yuv420p", "-map_metadata", "0", "o.flv"};
    QTest::newRow("mov writes h264 by default")
        << QStringList{"-i", "a", "-qscale", "4", "-f", "mov", "-acodec", "libfaac", "-ab", "160kb", "o.mov"}
        << QStringList{"-i", "a", "-qscale", "4", "-f", "mov", "-acodec", "aac", "-ab", "160k",
                       "-vf", Even, "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-map_metadata", "0", "o.mov"};
    QTest::newRow("mkv by its extension in capitals")
        << QStringList{"-i", "a", "/v.x/O.MKV"}
        << QStringList{"-i", "a", "-vf", Even, "-pix_fmt", "yuv420p", "-map_metadata", "0", "/v.x/O.MKV"};
    QTest::newRow("named format wins over the extension") << QStringList{"-i", "a", "-f", "avi", "o.mov"}
                                                          << QStringList{"-i", "a", "-f", "avi", "-map_metadata", "0",
                                                                         "o.mov"};
    QTest::newRow("other encoder into mp4") << QStringList{"-i", "a", "-vcodec", "mpeg4", "o.mp4"}
                                            << QStringList{"-i", "a", "-vcodec", "mpeg4", "-movflags", "+faststart",
                                                           "-map_metadata", "0", "o.mp4"};
    QTest::newRow("stream copy into mkv") << QStringList{"-i", "a", "-c", "copy", "o.mkv"}
                                          << QStringList{"-i", "a", "-c", "copy", "-map_metadata", "0", "o.mkv"};
    QTest::newRow("folder with a dot, no extension") << QStringList{"-i", "a", "/v.mp4/o"}
                                                     << QStringList{"-i", "a", "/v.mp4/o"};
    QTest::newRow("own pixel format and filter kept")
        << QStringList{"-i", "a", "-vcodec", "libx264", "-pix_fmt:v", "yuv422p", "-vf", "hflip", "-movflags", "0",
                       "o.mp4"}
        << QStringList{"-i", "a", "-vcodec", "libx264", "-pix_fmt:v", "yuv422p", "-vf", "hflip", "-movflags", "0",
                       "-map_metadata", "0", "o.mp4"};
    QTest::newRow("index at the front of a mov named with -f")
        << QStringList{"-i", "a", "-c", "copy", "-f", "mov", "o"}
        << QStringList{"-i", "a", "-c", "copy", "-f", "mov", "-movflags", "+faststart", "-map_metadata", "0", "o"};
    QTest::newRow("own size: a box, no crop")
        << QStringList{"-i", "a", "-s", "852x480", "-vcodec", "libx264", "o"}
        << QStringList{"-i", "a", "-vcodec", "libx264", "-vf", Box852x480, "-pix_fmt", "yuv420p", "o"};
    QTest::newRow("sound filter is no picture filter")
        << QStringList{"-i", "a", "-filter:a", "volume=2", "-vcodec", "libx264", "o"}
        << QStringList{"-i", "a", "-filter:a", "volume=2", "-vcodec", "libx264",
                       "-vf", Even, "-pix_fmt", "yuv420p", "o"};
    QTest::newRow("words before the source are the source's")
        << QStringList{"-pix_fmt", "yuv444p", "-s", "640x480", "-i", "a", "-vcodec", "libx264", "o"}
        << QStringList{"-pix_fmt", "yuv444p", "-s", "640x480", "-i", "a", "-vcodec", "libx264",
                       "-vf", Even, "-pix_fmt", "yuv420p", "o"};
    QTest::newRow("wmv line")
        << QStringList{"-i", "a", "-qscale", "4", "-vcodec", "wmv2", "-acodec", "wmav2", "-ab", "160kb", "o.wmv"}
        << QStringList{"-i", "a", "-qscale", "4", "-vcodec", "wmv2", "-acodec", "wmav2", "-ab", "160k",
                       "-vf", Even, "-ac", "2", "-map_metadata", "0", "o.wmv"};
    QTest::newRow("wmv sound by default")
        << QStringList{"-i", "a", "o.wmv"} << QStringList{"-i", "a", "-ac", "2", "-map_metadata", "0", "o.wmv"};
    QTest::newRow("own channel count kept") << QStringList{"-i", "a", "-acodec", "wmav2", "-ac:a", "1", "o"}
                                            << QStringList{"-i", "a", "-acodec", "wmav2", "-ac:a", "1", "o"};
    QTest::newRow("avi line: the tags")
        << QStringList{"-i", "a", "-qscale", "4", "-f", "avi", "-acodec", "libmp3lame", "-ab", "192k", "o.avi"}
        << QStringList{"-i", "a", "-qscale", "4", "-f", "avi", "-acodec", "libmp3lame", "-ab", "192k",
                       "-map_metadata", "0", "o.avi"};
    QTest::newRow("own tag mapping kept") << QStringList{"-i", "a", "-map_metadata", "-1", "o.mkv"}
                                          << QStringList{"-i", "a", "-map_metadata", "-1", "-vf",
                                                         "crop=trunc(iw/2)*2:trunc(ih/2)*2", "-pix_fmt", "yuv420p",
                                                         "o.mkv"};
    QTest::newRow("mpg line unchanged") << QStringList{"-i", "a", "-qscale", "4", "-f", "vcd", "-ab", "192k", "o.mpg"}
                                        << QStringList{"-i", "a", "-qscale", "4", "-f", "vcd", "-ab", "192k", "o.mpg"};
    // H.263 has a few frame sizes only, and its players mostly ignore the pixel shape: the whole frame,
    // black around the picture.
    QTest::newRow("3gp line: the whole frame, index at the front")
        << QStringList{"-i", "a", "-s", "176x144", "-qscale", "16", "-vcodec", "h263", "-acodec", "aac", "-ac", "1",
                       "-ar", "8000", "-ab", "32k", "o.3gp"}
        << QStringList{"-i", "a", "-s", "176x144", "-qscale", "16", "-vcodec", "h263", "-acodec", "aac", "-ac", "1",
                       "-ar", "8000", "-ab", "32k", "-vf",
                       "scale=w='if(gt(dar,176/144),176,max(2,2*round(144*dar/2)))':"
                       "h='if(gt(dar,176/144),max(2,2*round(176/dar/2)),144)',setsar=1,"
                       "pad=176:144:(ow-iw)/2:(oh-ih)/2",
                       "-movflags", "+faststart", "-map_metadata", "0", "o.3gp"};
    QTest::newRow("mp3 line: the tags") << QStringList{"-i", "a", "-acodec", "libmp3lame", "-ab", "192k", "o.mp3"}
                                        << QStringList{"-i", "a", "-acodec", "libmp3lame", "-ab", "192k", "-map_metadata",
                                                       "0", "o.mp3"};
    QTest::newRow("webm line: even sides for SVT-AV1")
        << QStringList{"-i", "a", "-crf", "29", "-vcodec", "libsvtav1", "-preset", "8", "-acodec", "libopus", "-ab",
                       "128kb", "o.webm"}
        << QStringList{"-i", "a", "-crf", "29", "-vcodec", "libsvtav1", "-preset", "8", "-acodec", "libopus", "-ab",
                       "128k", "-vf", Even, "-map_metadata", "0", "o.webm"};
    const QString Palette = QStringLiteral(
        "split[c][p];[p]palettegen=stats_mode=diff[palette];[c][palette]paletteuse=dither=bayer:bayer_scale=4");
    const QString AtMost480 =
        QStringLiteral("scale=w='min(480,trunc(iw*sar))':h='max(1,round(min(480,trunc(iw*sar))/dar))',setsar=1,");
    QTest::newRow("gif line: slower, narrower, its own palette")
        << QStringList{"-i", "a", "-an", "-loop", "0", "o.gif"}
        << QStringList{"-i", "a", "-an", "-loop", "0", "-vf", "fps=25/2," + AtMost480 + Palette, "-map_metadata", "0",
                       "o.gif"};
    QTest::newRow("gif at a chosen size: a box, no cap")
        << QStringList{"-i", "a", "-s", "1280x720", "-an", "-loop", "0", "o.gif"}
        << QStringList{"-i", "a", "-an", "-loop", "0", "-vf", "fps=25/2," + Box1280x720 + u',' + Palette,
                       "-map_metadata", "0", "o.gif"};
    QTest::newRow("gif with a filter of the line's own")
        << QStringList{"-i", "a", "-vf", "hflip", "o.gif"}
        << QStringList{"-i", "a", "-vf", "hflip", "-map_metadata", "0", "o.gif"};
    QTest::newRow("no output path: nothing added") << QStringList{"-i", "a", "-vcodec", "libx264", "-ab", "160kb"}
                                                   << QStringList{"-i", "a", "-vcodec", "libx264", "-ab", "160k"};
    QTest::newRow("source path last: nothing added") << QStringList{"-vcodec", "libx264", "-i", "o.mp4"}
                                                     << QStringList{"-vcodec", "libx264", "-i", "o.mp4"};
}

void TestConverterFront::Rewrites()
{
    QFETCH(QStringList, In);
    QFETCH(QStringList, Out);
    QCOMPARE(front::RewriteArguments(Words(In)), Words(Out));
}

void TestConverterFront::SourceRewrites_data()
{
    QTest::addColumn<TDescription>("Source");
    QTest::addColumn<QStringList>("Options"); // the program's, between source and output
    QTest::addColumn<QString>("Output");
    QTest::addColumn<QStringList>("Added");

    const QStringList Mp4 = {"-threads", "0", "-qp", "26", "-vcodec", "libx264", "-acodec", "aac", "-ab", "160k"};
    const QStringList Mkv = Mp4;
    const QStringList Mpg = {"-qscale", "4", "-f", "vcd", "-ab", "192k"};
    const QStringList MpgSized = QStringList{"-s", "640x480"} + Mpg;
    const QStringList Avi = {"-qscale", "4", "-f", "avi", "-acodec", "libmp3lame", "-ab", "192k"};
    const QStringList Wmv = {"-qscale", "4", "-vcodec", "wmv2", "-acodec", "wmav2", "-ab", "160k"};
    const QStringList Mov = {"-qscale", "4", "-f", "mov", "-acodec", "aac", "-ab", "160k"};
    const QStringList ThreeGp = {"-s", "176x144", "-qscale", "4", "-vcodec", "h263", "-acodec", "aac",
                                 "-ac", "1", "-ar", "8000", "-ab", "32k"};
    const QStringList Mp3 = {"-acodec", "libmp3lame", "-ab", "192k"};
    const QString Even = QStringLiteral("crop=trunc(iw/2)*2:trunc(ih/2)*2");
    const QStringList H264 = {"-vf", Even, "-pix_fmt", "yuv420p"};
    const QString Yadif = QStringLiteral("yadif=deint=interlaced");
    const QString ToSdr = QStringLiteral(":t=linear:npl=100,format=gbrpf32le,zscale=p=709,tonemap=tonemap=hable:desat=0,"
                                         "zscale=t=709:m=709:r=limited,format=yuv420p");
    const QStringList Bt709 = {"-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709"};
    const QString Fit640x480 = QStringLiteral("scale=w='if(gt(dar,640/480),640,max(2,2*round(480*dar/2)))':"
                                              "h='if(gt(dar,640/480),max(2,2*round(640/dar/2)),480)',setsar=1,"
                                              "pad=640:480:(ow-iw)/2:(oh-ih)/2");
    const QString Within4095 =
        QStringLiteral("scale=w='2*trunc(iw*min(1,4094/max(iw,ih))/2)':h='2*trunc(ih*min(1,4094/max(iw,ih))/2)'");
    const QStringList LateSound = {"-af", "aresample=first_pts=0"};
    const QString Fit176x144 = QStringLiteral("scale=w='if(gt(dar,176/144),176,max(2,2*round(144*dar/2)))':"
                                              "h='if(gt(dar,176/144),max(2,2*round(176/dar/2)),144)',setsar=1,"
                                              "pad=176:144:(ow-iw)/2:(oh-ih)/2");
    const QString GifTail = QStringLiteral(
        "scale=w='min(480,trunc(iw*sar))':h='max(1,round(min(480,trunc(iw*sar))/dar))',setsar=1,"
        "split[c][p];[p]palettegen=stats_mode=diff[palette];[c][palette]paletteuse=dither=bayer:bayer_scale=4");
    using S = front::TSourceDescription;

    QTest::newRow("ordinary clip into mp4: as for any source") << TDescription(Clip()) << Mp4 << "mp4" << H264;
    QTest::newRow("ordinary clip into mpg: nothing") << TDescription(Clip()) << Mpg << "mpg" << QStringList();
    QTest::newRow("no description, chosen size into mpg: fitted")
        << TDescription() << MpgSized << "mpg" << QStringList{"-vf", Fit640x480};
    QTest::newRow("no description, avi: nothing") << TDescription() << Avi << "avi" << QStringList();

    // Interlaced pictures
    const auto Interlaced = [](const char *Order) { return TDescription(Clip([=](S &C) { C.FieldOrder = Order; })); };
    QTest::newRow("interlaced into mp4") << Interlaced("tt") << Mp4 << "mp4"
                                         << QStringList{"-vf", Yadif + u',' + Even, "-pix_fmt", "yuv420p"};
    QTest::newRow("interlaced into 3gp at its size")
        << Interlaced("bb") << ThreeGp << "3gp" << QStringList{"-vf", Yadif + u',' + Fit176x144};
    QTest::newRow("interlaced into mpg at a chosen size")
        << Interlaced("tb") << MpgSized << "mpg" << QStringList{"-vf", Yadif + u',' + Fit640x480};
    QTest::newRow("interlaced into wmv") << Interlaced("bt") << Wmv << "wmv"
                                         << QStringList{"-vf", Yadif + u',' + Even, "-ac", "2"};
    QTest::newRow("field order unknown: left alone") << Interlaced("unknown") << Mpg << "mpg" << QStringList();
    // Fields that only the frames tell: the deinterlacer touches the frames marked so.
    const auto Untold = [](const char *Codec, const char *Order) {
        return TDescription(Clip([=](S &C) {
            C.VideoCodec = Codec;
            C.FieldOrder = Order;
        }));
    };
    QTest::newRow("camcorder DV into mp4") << Untold("dvvideo", "unknown") << Mp4 << "mp4"
                                           << QStringList{"-vf", Yadif + u',' + Even, "-pix_fmt", "yuv420p"};
    QTest::newRow("camcorder DV into mpg") << Untold("dvvideo", "") << Mpg << "mpg" << QStringList{"-vf", Yadif};
    QTest::newRow("ProRes without a field order into mov")
        << Untold("prores", "unknown") << Mov << "mov" << QStringList{"-vf", Yadif + u',' + Even, "-pix_fmt", "yuv420p"};
    QTest::newRow("DV told progressive: left alone") << Untold("dvvideo", "progressive") << Mpg << "mpg" << QStringList();
    QTest::newRow("MPEG-4 camera clip without a field order: left alone")
        << Untold("mpeg4", "unknown") << Mpg << "mpg" << QStringList();
    QTest::newRow("interlaced with a filter of the line's own")
        << Interlaced("tt") << Mp4 + QStringList{"-vf", "hflip"} << "mp4" << QStringList{"-pix_fmt", "yuv420p"};
    QTest::newRow("interlaced into gif: deinterlaced first")
        << Interlaced("tt") << QStringList{"-an", "-loop", "0"} << "gif"
        << QStringList{"-vf", Yadif + ",fps=25/2," + GifTail};
    QTest::newRow("10 fps into gif: its own rate")
        << TDescription(Clip([](S &C) { C.RateNum = 10; })) << QStringList{"-an", "-loop", "0"} << "gif"
        << QStringList{"-vf", GifTail};
    QTest::newRow("12.5 fps into gif: its own rate")
        << TDescription(Clip([](S &C) {
               C.RateNum = 25;
               C.RateDen = 2;
           }))
        << QStringList{"-an", "-loop", "0"} << "gif" << QStringList{"-vf", GifTail};
    QTest::newRow("interlaced into mp3: no picture") << Interlaced("tt") << Mp3 << "mp3" << QStringList();

    // Pictures of high dynamic range
    const TDescription Pq = Clip([](S &C) {
        C.Transfer = "smpte2084";
        C.Primaries = "bt2020";
        C.Matrix = "bt2020nc";
    });
    const TDescription HlgUntagged = Clip([](S &C) {
        C.Transfer = "arib-std-b67";
        C.Primaries = "unknown";
        C.Matrix = "";
    });
    QTest::newRow("pq into mp4") << Pq << Mp4 << "mp4"
                                 << QStringList{"-vf", "zscale=tin=16" + ToSdr + u',' + Even, "-pix_fmt", "yuv420p"}
                                        + Bt709;
    QTest::newRow("hlg, primaries and matrix untagged, into mov")
        << HlgUntagged << Mov << "mov"
        << QStringList{"-vf", "zscale=tin=18:pin=9:min=9" + ToSdr + u',' + Even, "-pix_fmt", "yuv420p"} + Bt709;
    QTest::newRow("pq into mpg") << Pq << Mpg << "mpg" << QStringList{"-vf", "zscale=tin=16" + ToSdr} + Bt709;
    QTest::newRow("interlaced pq: deinterlaced first")
        << TDescription(Clip([](S &C) {
               C.Transfer = "smpte2084";
               C.FieldOrder = "tt";
           }))
        << Mpg << "mpg" << QStringList{"-vf", Yadif + ",zscale=tin=16" + ToSdr} + Bt709;
    QTest::newRow("pq, engine without the filters: as for any source")
        << TDescription(Clip([](S &C) {
               C.Transfer = "smpte2084";
               C.ToneMapFilters = false;
           }))
        << Mp4 << "mp4" << H264;
    QTest::newRow("pq with colour tags of the line's own")
        << Pq << Mpg + QStringList{"-color_trc", "bt709"} << "mpg" << QStringList{"-vf", "zscale=tin=16" + ToSdr};
    QTest::newRow("pq copied into mkv") << Pq << QStringList{"-c", "copy"} << "mkv" << QStringList();
    const auto Range = [](const char *Name) { return TDescription(Clip([=](S &C) { C.Range = Name; })); };
    QTest::newRow("full range into mp4") << Range("pc") << Mp4 << "mp4"
                                         << QStringList{"-vf", "scale=out_range=tv," + Even, "-pix_fmt", "yuv420p"};
    QTest::newRow("full range into mpg") << Range("pc") << Mpg << "mpg" << QStringList{"-vf", "scale=out_range=tv"};
    QTest::newRow("full range into gif: the palette's own colours")
        << Range("pc") << QStringList{"-an", "-loop", "0"} << "gif" << QStringList{"-vf", "fps=25/2," + GifTail};
    QTest::newRow("limited range into mp4: as for any source") << Range("tv") << Mp4 << "mp4" << H264;
    QTest::newRow("full range pq: the tone-map makes it limited")
        << TDescription(Clip([](S &C) {
               C.Transfer = "smpte2084";
               C.Range = "pc";
           }))
        << Mpg << "mpg" << QStringList{"-vf", "zscale=tin=16" + ToSdr} + Bt709;

    // MPEG-1 frame rates, sizes and sample rates
    const auto Rate = [](long long Num, long long Den) {
        return TDescription(Clip([=](S &C) {
            C.RateNum = Num;
            C.RateDen = Den;
        }));
    };
    QTest::newRow("15 fps into mpg: each frame twice") << Rate(15, 1) << Mpg << "mpg" << QStringList{"-r", "30"};
    QTest::newRow("10 fps into mpg") << Rate(10, 1) << Mpg << "mpg" << QStringList{"-r", "30"};
    QTest::newRow("12 fps into mpg") << Rate(12, 1) << Mpg << "mpg" << QStringList{"-r", "24"};
    QTest::newRow("12.5 fps into mpg") << Rate(25, 2) << Mpg << "mpg" << QStringList{"-r", "25"};
    QTest::newRow("14.985 fps into mpg") << Rate(15000, 1001) << Mpg << "mpg" << QStringList{"-r", "30000/1001"};
    QTest::newRow("11.988 fps into mpg") << Rate(12000, 1001) << Mpg << "mpg" << QStringList{"-r", "24000/1001"};
    QTest::newRow("1 fps into mpg") << Rate(1, 1) << Mpg << "mpg" << QStringList{"-r", "24"};
    QTest::newRow("7 fps into mpg: no even rate") << Rate(7, 1) << Mpg << "mpg" << QStringList{"-r", "25"};
    QTest::newRow("20 fps into mpg") << Rate(20, 1) << Mpg << "mpg" << QStringList{"-r", "25"};
    QTest::newRow("23.976 fps kept") << Rate(24000, 1001) << Mpg << "mpg" << QStringList();
    QTest::newRow("29.97 fps kept") << Rate(30000, 1001) << Mpg << "mpg" << QStringList();
    QTest::newRow("60 fps kept") << Rate(60, 1) << Mpg << "mpg" << QStringList();
    QTest::newRow("rate unknown") << Rate(0, 1) << Mpg << "mpg" << QStringList();
    QTest::newRow("15 fps, rate of the line's own") << Rate(15, 1) << Mpg + QStringList{"-r", "10"} << "mpg"
                                                    << QStringList();
    QTest::newRow("15 fps into mp4: any rate goes") << Rate(15, 1) << Mp4 << "mp4" << H264;
    QTest::newRow("1 fps into flv: no reordering") << Rate(1, 1) << Mp4 << "flv" << H264 + QStringList{"-bf", "0"};
    QTest::newRow("25 fps into flv") << Rate(25, 1) << Mp4 << "flv" << H264;
    QTest::newRow("1 fps into flv, reordering of the line's own")
        << Rate(1, 1) << Mp4 + QStringList{"-bf", "2"} << "flv" << H264;
    const TDescription Large = Clip([](S &C) {
        C.Width = 4096;
        C.Height = 2160;
    });
    QTest::newRow("4096 wide into mpg") << Large << Mpg << "mpg" << QStringList{"-vf", Within4095};
    QTest::newRow("4096 high into mpg") << TDescription(Clip([](S &C) { C.Height = 4096; })) << Mpg << "mpg"
                                        << QStringList{"-vf", Within4095};
    QTest::newRow("4095 wide into mpg: legal") << TDescription(Clip([](S &C) { C.Width = 4095; })) << Mpg << "mpg"
                                               << QStringList();
    QTest::newRow("4096 wide at a chosen size: fitted only")
        << Large << MpgSized << "mpg" << QStringList{"-vf", Fit640x480};
    // Slow pictures into Windows Media, which writes no frame durations: the last frame lasts.
    const auto WmvRate = [&](const char *Fps) { return QStringList{"-vf", Fps + (u',' + Even), "-ac", "2"}; };
    QTest::newRow("1 fps into wmv: 10 fps") << Rate(1, 1) << Wmv << "wmv" << WmvRate("fps=10/1");
    QTest::newRow("3 fps into wmv: each frame 4 times") << Rate(3, 1) << Wmv << "wmv" << WmvRate("fps=12/1");
    QTest::newRow("7.5 fps into wmv: twice") << Rate(15, 2) << Wmv << "wmv" << WmvRate("fps=30/2");
    QTest::newRow("0.5 fps into wmv") << Rate(1, 2) << Wmv << "wmv" << WmvRate("fps=20/2");
    QTest::newRow("10 fps into wmv: as for any source") << Rate(10, 1) << Wmv << "wmv"
                                                         << QStringList{"-vf", Even, "-ac", "2"};
    QTest::newRow("1 fps into wmv, filters of the line's own")
        << Rate(1, 1) << Wmv + QStringList{"-vf", "hflip"} << "wmv" << QStringList{"-ac", "2"};
    QTest::newRow("1 fps into mp4: durations kept") << Rate(1, 1) << Mp4 << "mp4" << H264;
    // Pictures smaller than the encoder takes, framed in black; a strip too wide to show stretched.
    const auto Sides = [](int Width, int Height) {
        return TDescription(Clip([=](S &C) {
            C.Width = Width;
            C.Height = Height;
        }));
    };
    const auto Pad = [](const char *Side) {
        return QStringLiteral("pad=w='max(iw,%1)':h='max(ih,%1)':x='(ow-iw)/2':y='(oh-ih)/2'").arg(QLatin1String(Side));
    };
    const QStringList Webm = {"-crf", "29", "-vcodec", "libsvtav1", "-preset", "8", "-acodec", "libopus", "-ab", "160k"};
    QTest::newRow("1x1 into mp4: 2x2") << Sides(1, 1) << Mp4 << "mp4"
                                       << QStringList{"-vf", Pad("2") + u',' + Even, "-pix_fmt", "yuv420p"};
    QTest::newRow("1 high into wmv") << Sides(640, 1) << Wmv << "wmv"
                                     << QStringList{"-vf", Pad("2") + u',' + Even, "-ac", "2"};
    QTest::newRow("2x2 into mp4: as for any source") << Sides(2, 2) << Mp4 << "mp4" << H264;
    QTest::newRow("1x1 into webm: 64x64") << Sides(1, 1) << Webm << "webm" << QStringList{"-vf", Pad("64") + u',' + Even};
    QTest::newRow("4000x16 into webm") << Sides(4000, 16) << Webm << "webm" << QStringList{"-vf", Pad("64") + u',' + Even};
    QTest::newRow("64x64 into webm: as for any source") << Sides(64, 64) << Webm << "webm" << QStringList{"-vf", Even};
    QTest::newRow("1x1 into avi: the encoder takes it") << Sides(1, 1) << Avi << "avi" << LateSound;
    QTest::newRow("1x1 into mpg: the encoder takes it") << Sides(1, 1) << Mpg << "mpg" << QStringList();
    // Fitted inside 3GP's frame with square pixels: stretched, they would show too wide for the file to tell.
    QTest::newRow("4000x16 into 3gp: fitted") << Sides(4000, 16) << ThreeGp << "3gp" << QStringList{"-vf", Fit176x144};
    QTest::newRow("228x1 into 3gp: fitted") << Sides(228, 1) << ThreeGp << "3gp" << QStringList{"-vf", Fit176x144};
    QTest::newRow("4000x16 into mpg at its size") << Sides(4000, 16) << Mpg << "mpg" << QStringList();
    QTest::newRow("4096 wide into mp4") << Large << Mp4 << "mp4" << H264;
    QTest::newRow("sound alone at a chosen size: no picture to fit")
        << TDescription(Clip([](S &C) { C.HasVideo = false; })) << QStringList{"-s", "1280x720"} + Mp4 << "mp4"
        << QStringList{"-pix_fmt", "yuv420p"};
    const auto Sound = [](int SampleRate) {
        return TDescription(Clip([=](S &C) { C.SampleRate = SampleRate; }));
    };
    QTest::newRow("8 kHz into mpg") << Sound(8000) << Mpg << "mpg" << QStringList{"-ar", "44100"};
    QTest::newRow("22.05 kHz into mpg") << Sound(22050) << Mpg << "mpg" << QStringList{"-ar", "44100"};
    QTest::newRow("32 kHz into mpg") << Sound(32000) << Mpg << "mpg" << QStringList();
    QTest::newRow("96 kHz into mpg: the engine picks 48") << Sound(96000) << Mpg << "mpg" << QStringList();
    QTest::newRow("8 kHz into mpg, rate of the line's own")
        << Sound(8000) << Mpg + QStringList{"-ar", "22050"} << "mpg" << QStringList();
    QTest::newRow("8 kHz into mp4") << Sound(8000) << Mp4 << "mp4" << H264;

    // Sample rates that players take
    QTest::newRow("96 kHz into mp4") << Sound(96000) << Mp4 << "mp4" << H264 + QStringList{"-ar", "48000"};
    QTest::newRow("96 kHz into mkv") << Sound(96000) << Mkv << "mkv" << H264 + QStringList{"-ar", "48000"};
    QTest::newRow("96 kHz into mov") << Sound(96000) << Mov << "mov" << H264 + QStringList{"-ar", "48000"};
    QTest::newRow("96 kHz into wmv") << Sound(96000) << Wmv << "wmv"
                                     << QStringList{"-vf", Even, "-ar", "48000", "-ac", "2"};
    QTest::newRow("96 kHz into 3gp: rate of the line's own") << Sound(96000) << ThreeGp << "3gp"
                                                               << QStringList{"-vf", Fit176x144};
    QTest::newRow("96 kHz into mp3: the encoder picks 48") << Sound(96000) << Mp3 << "mp3" << QStringList();
    QTest::newRow("48 kHz into mp4") << Sound(48000) << Mp4 << "mp4" << H264;
    QTest::newRow("96 kHz copied") << Sound(96000) << QStringList{"-qscale", "4", "-acodec", "copy"} << "mp4"
                                   << H264;

    // Covers of music files
    const TDescription Cover = Clip([](S &C) { C.AttachedPicture = true; });
    const QStringList Plain = {"-disposition:v:0", "0"};
    QTest::newRow("cover into mp4") << Cover << Mp4 << "mp4" << H264 + Plain;
    QTest::newRow("cover into mov") << Cover << Mov << "mov" << H264 + Plain;
    QTest::newRow("cover into 3gp") << Cover << ThreeGp << "3gp" << QStringList{"-vf", Fit176x144} + Plain;
    QTest::newRow("cover into mkv: kept") << Cover << Mkv << "mkv" << H264;
    QTest::newRow("cover into mp3: kept") << Cover << Mp3 << "mp3" << QStringList();
    QTest::newRow("cover, disposition of the line's own")
        << Cover << Mp4 + QStringList{"-disposition", "default"} << "mp4" << H264;

    // Sources with a choice of streams: the engine is told the ones described.
    const auto Choice = [](int Video, int Audio, bool Cover = false) {
        return TDescription(Clip([=](S &C) {
            C.StreamChoice = true;
            C.VideoIndex = Video;
            C.AudioIndex = Audio;
            C.AttachedPicture = Cover;
        }));
    };
    QTest::newRow("two sounds into mp4") << Choice(0, 2) << Mp4 << "mp4"
                                         << QStringList{"-map", "0:0", "-map", "0:2"} + H264;
    QTest::newRow("two programs into mpg") << Choice(3, 4) << Mpg << "mpg" << QStringList{"-map", "0:3", "-map", "0:4"};
    QTest::newRow("two sounds into mp3: no picture, as the engine takes none")
        << Choice(0, 2) << Mp3 << "mp3" << QStringList{"-map", "0:2"};
    QTest::newRow("two sounds and a cover into mp3: the cover kept")
        << Choice(3, 1, true) << Mp3 << "mp3" << QStringList{"-map", "0:3", "-map", "0:1"};
    QTest::newRow("two pictures into gif: no sound")
        << Choice(1, 0) << QStringList{"-an", "-loop", "0"} << "gif"
        << QStringList{"-map", "0:1", "-vf", "fps=25/2," + GifTail};
    QTest::newRow("two sounds, streams of the line's own")
        << Choice(0, 2) << Mp4 + QStringList{"-map", "0:1"} << "mp4" << H264;
    // A pair of mono tracks as one stereo track.
    const TDescription Pair = Clip([](S &C) {
        C.StreamChoice = true;
        C.AudioIndex = 1;
        C.PairedAudioIndex = 2;
    });
    const QString Join = QStringLiteral("[0:1][0:2]join=inputs=2:channel_layout=stereo:map=0.0-FL|1.0-FR");
    QTest::newRow("mono pair into mp4")
        << Pair << Mp4 << "mp4" << QStringList{"-map", "0:0", "-map", "[sound]"} + H264
                                    + QStringList{"-filter_complex", Join + "[sound]"};
    QTest::newRow("mono pair into avi: from time 0 in the same filter")
        << Pair << Avi << "avi"
        << QStringList{"-map", "0:0", "-map", "[sound]", "-filter_complex", Join + ",aresample=first_pts=0[sound]"};
    QTest::newRow("mono pair into mp3")
        << Pair << Mp3 << "mp3" << QStringList{"-map", "[sound]", "-filter_complex", Join + "[sound]"};
    QTest::newRow("mono pair, a sound filter of the line's own: the first track")
        << Pair << Mp4 + QStringList{"-af", "volume=2"} << "mp4" << QStringList{"-map", "0:0", "-map", "0:1"} + H264;
    QTest::newRow("mono pair, sound copied: the first track")
        << Pair << Mp4 + QStringList{"-c:a", "copy"} << "mp4" << QStringList{"-map", "0:0", "-map", "0:1"} + H264;
    QTest::newRow("mono pair, no sound") << Pair << Mp4 + QStringList{"-an"} << "mp4"
                                         << QStringList{"-map", "0:0"} + H264;
    QTest::newRow("mono pair, streams of the line's own")
        << Pair << Mp4 + QStringList{"-map", "0:1"} << "mp4" << H264;

    // Sound that starts late in AVI
    QTest::newRow("picture and sound into avi") << TDescription(Clip()) << Avi << "avi" << LateSound;
    QTest::newRow("sound only into avi")
        << TDescription(Clip([](S &C) { C.HasVideo = false; })) << Avi << "avi" << QStringList();
    QTest::newRow("no sound into avi")
        << TDescription(Clip([](S &C) { C.HasAudio = false; })) << Avi << "avi" << QStringList();
    QTest::newRow("avi with a sound filter of the line's own")
        << TDescription(Clip()) << Avi + QStringList{"-af", "volume=2"} << "avi" << QStringList();
    QTest::newRow("avi without picture") << TDescription(Clip()) << Avi + QStringList{"-vn"} << "avi"
                                         << QStringList();
    // Slow pictures and thin sound in AVI: the picture's times kept, the MP3 delay short.
    const QStringList Kept = {"-avoid_negative_ts", "disabled"};
    QTest::newRow("1 fps into avi") << Rate(1, 1) << Avi << "avi" << LateSound + Kept;
    QTest::newRow("23.976 fps into avi: as for any source") << Rate(24000, 1001) << Avi << "avi" << LateSound;
    QTest::newRow("15 fps, 8 kHz into avi")
        << TDescription(Clip([](S &C) {
               C.RateNum = 15;
               C.SampleRate = 8000;
           }))
        << Avi << "avi" << LateSound + Kept + QStringList{"-ar", "44100"};
    QTest::newRow("22.05 kHz into avi") << Sound(22050) << Avi << "avi" << LateSound + QStringList{"-ar", "44100"};
    QTest::newRow("32 kHz into avi") << Sound(32000) << Avi << "avi" << LateSound;
    QTest::newRow("8 kHz sound alone into avi")
        << TDescription(Clip([](S &C) {
               C.HasVideo = false;
               C.SampleRate = 8000;
           }))
        << Avi << "avi" << QStringList();
    QTest::newRow("1 fps, times of the line's own")
        << Rate(1, 1) << Avi + QStringList{"-avoid_negative_ts", "make_zero"} << "avi" << LateSound;
    QTest::newRow("interlaced pq 96 kHz into avi")
        << TDescription(Clip([](S &C) {
               C.FieldOrder = "tt";
               C.Transfer = "smpte2084";
               C.SampleRate = 96000;
           }))
        << Avi << "avi" << QStringList{"-vf", Yadif + ",zscale=tin=16" + ToSdr} + Bt709 + LateSound;
}

void TestConverterFront::SourceRewrites()
{
    QFETCH(TDescription, Source);
    QFETCH(QStringList, Options);
    QFETCH(QString, Output);
    QFETCH(QStringList, Added);
    const QStringList Input = {"-i", "/v/a.mkv"};
    const QStringList Path = {QStringLiteral("/v/o.") + Output};
    // The index at the front and the source's tags come last, whatever the source (see Rewrites).
    const QStringList IndexAtFront = QStringList{"mp4", "mov", "3gp"}.contains(Output)
                                         ? QStringList{"-movflags", "+faststart"}
                                         : QStringList();
    // The engine's MPEG-1 ("vcd") holds no tags.
    const QStringList Tags = Output == u"mpg" ? QStringList() : QStringList{"-map_metadata", "0"};
    const QStringList Expected = Input + Options + Added + IndexAtFront + Tags + Path;
    QCOMPARE(Strings(front::RewriteArguments(Words(Input + Options + Path), Source)), Expected);
}

void TestConverterFront::ChosenTracks_data()
{
    QTest::addColumn<TDescription>("Source");
    QTest::addColumn<QStringList>("Options"); // the program's, the choice of tracks among them
    QTest::addColumn<QString>("Output");
    QTest::addColumn<QStringList>("Added");

    const QStringList Mp4 = {"-threads", "0", "-qp", "26", "-vcodec", "libx264", "-acodec", "aac", "-ab", "160k"};
    const QStringList Avi = {"-qscale", "4", "-f", "avi", "-acodec", "libmp3lame", "-ab", "192k"};
    const QStringList Mp3 = {"-acodec", "libmp3lame", "-ab", "192k"};
    const QStringList H264 = {"-vf", "crop=trunc(iw/2)*2:trunc(ih/2)*2", "-pix_fmt", "yuv420p"};
    const QStringList Chosen = {"-rendolia-sound", "2", "-rendolia-subtitle", "3", "-rendolia-subtitle", "4"};
    const QStringList Maps = {"-map", "0:1", "-map", "0:2", "-map", "0:3", "-map", "0:4"};
    // The picture described is stream 1; its sound of choice would have been another.
    const TDescription Film = Clip([](front::TSourceDescription &C) {
        C.StreamChoice = true;
        C.VideoIndex = 1;
        C.AudioIndex = 5;
        C.SubtitleCodecs = {{3, "subrip"}, {4, "mov_text"}};
    });

    QTest::newRow("sound and two subtitles into mp4: mov_text")
        << Film << Mp4 + Chosen << "mp4" << Maps + QStringList{"-c:s", "mov_text"} + H264;
    QTest::newRow("into mov: mov_text")
        << Film << QStringList{"-qscale", "4", "-f", "mov", "-acodec", "aac", "-ab", "160k"} + Chosen << "mov"
        << Maps + QStringList{"-c:s", "mov_text"} + H264;
    QTest::newRow("into mkv: copied, mov_text as srt")
        << Film << Mp4 + Chosen << "mkv" << Maps + QStringList{"-c:s:0", "copy", "-c:s:1", "srt"} + H264;
    QTest::newRow("into avi: no subtitles")
        << Film << Avi + Chosen << "avi"
        << QStringList{"-map", "0:1", "-map", "0:2", "-af", "aresample=first_pts=0"};
    QTest::newRow("into mp3: the sound alone") << Film << Mp3 + Chosen << "mp3" << QStringList{"-map", "0:2"};
    QTest::newRow("a sound chosen in a source of one picture")
        << TDescription(Clip()) << Mp4 + QStringList{"-rendolia-sound", "1"} << "mp4"
        << QStringList{"-map", "0:0", "-map", "0:1"} + H264;
    QTest::newRow("subtitles alone, of a source without sound")
        << TDescription(Clip([](front::TSourceDescription &C) { C.HasAudio = false; }))
        << Mp4 + QStringList{"-rendolia-subtitle", "1"} << "mkv"
        << QStringList{"-map", "0:0", "-map", "0:1", "-c:s:0", "copy"} + H264;
    QTest::newRow("not described: any plain picture")
        << TDescription() << Mp4 + Chosen << "mkv"
        << QStringList{"-map", "0:V:0?", "-map", "0:2", "-map", "0:3", "-map", "0:4", "-c:s:0", "copy", "-c:s:1",
                       "copy"}
               + H264;
    QTest::newRow("streams of the line's own")
        << Film << Mp4 + QStringList{"-map", "0:0"} + Chosen << "mp4" << H264;
    QTest::newRow("a subtitle codec of the line's own")
        << Film << Mp4 + QStringList{"-c:s", "ass"} + Chosen << "mkv" << Maps + H264;
    QTest::newRow("a pair of mono sounds, one chosen: kept alone")
        << TDescription(Clip([](front::TSourceDescription &C) {
               C.StreamChoice = true;
               C.AudioIndex = 1;
               C.PairedAudioIndex = 2;
           }))
        << Mp4 + QStringList{"-rendolia-sound", "2"} << "mp4" << QStringList{"-map", "0:0", "-map", "0:2"} + H264;
    QTest::newRow("a value that is no index: no choice")
        << TDescription(Clip()) << Mp4 + QStringList{"-rendolia-sound", "-1"} << "mp4" << H264;
}

void TestConverterFront::ChosenTracks()
{
    QFETCH(TDescription, Source);
    QFETCH(QStringList, Options);
    QFETCH(QString, Output);
    QFETCH(QStringList, Added);
    const QStringList Input = {"-i", "/v/a.mkv"};
    const QStringList Path = {QStringLiteral("/v/o.") + Output};
    const QStringList IndexAtFront =
        QStringList{"mp4", "mov"}.contains(Output) ? QStringList{"-movflags", "+faststart"} : QStringList();
    // The program's words, each with its value, never reach the engine.
    QStringList Kept;
    for (qsizetype I = 0; I < Options.size(); ++I) {
        if (Options[I].startsWith(u"-rendolia-"))
            ++I;
        else
            Kept << Options[I];
    }
    const QStringList Expected = Input + Kept + Added + IndexAtFront + QStringList{"-map_metadata", "0"} + Path;
    QCOMPARE(Strings(front::RewriteArguments(Words(Input + Options + Path), Source)), Expected);
}

void TestConverterFront::ChosenSoundIsDescribed()
{
    // The sound the user keeps is the one whose rate the rewrite looks at.
    const std::string Listing = "index=0|codec_type=video|codec_name=h264|width=320|height=240|r_frame_rate=25/1\n"
                                "index=1|codec_type=audio|sample_rate=48000|disposition:default=1\n"
                                "index=2|codec_type=audio|sample_rate=96000|disposition:default=0\n"
                                "index=3|codec_type=subtitle|codec_name=mov_text\n";
    QCOMPARE(Summary(front::ParseProbeListing(Listing)), QStringLiteral("video h264 320x240 25/1; audio 48000; taken 0:0 0:1"));
    const TDescription Chosen = front::ParseProbeListing(Listing, 2);
    QCOMPARE(Summary(Chosen), QStringLiteral("video h264 320x240 25/1; audio 96000; taken 0:0 0:2"));
    QCOMPARE(Chosen->SubtitleCodecs, (std::map<int, std::string>{{3, "mov_text"}}));
    QCOMPARE(front::ChosenSound(Words({"-i", "a.mkv", "-rendolia-sound", "2", "o.mp4"})), 2);
    QCOMPARE(front::ChosenSound(Words({"-i", "a.mkv", "o.mp4"})), -1);
    // Of mono sounds, which the front pairs where none is chosen, the chosen one alone.
    const std::string Mono = "index=0|codec_type=video|codec_name=h264|width=320|height=240|r_frame_rate=25/1\n"
                             "index=1|codec_type=audio|channels=1|sample_rate=48000\n"
                             "index=2|codec_type=audio|channels=1|sample_rate=48000\n";
    QCOMPARE(front::ParseProbeListing(Mono)->PairedAudioIndex, 2);
    const TDescription Alone = front::ParseProbeListing(Mono, 2);
    QCOMPARE(Alone->PairedAudioIndex, -1);
    QCOMPARE(Alone->AudioIndex, 2);
    // The engine's own account reads the same.
    const std::string Account = "Input #0, matroska,webm, from 'a.mkv':\n"
                                "  Stream #0:0: Video: h264 (High), yuv420p(progressive), 320x240, 25 fps, 25 tbr\n"
                                "  Stream #0:1(eng): Audio: aac (LC), 48000 Hz, stereo, fltp (default)\n"
                                "  Stream #0:2(rus): Audio: aac (LC), 96000 Hz, stereo, fltp\n"
                                "  Stream #0:3(eng): Subtitle: mov_text (tx3g / 0x67337874), 0 kb/s\n"
                                "Stream mapping:\n";
    const TDescription Said = front::ReadInputSummary(Account, "a.mkv", 2);
    QVERIFY(Said);
    QCOMPARE(Said->SampleRate, 96000);
    QCOMPARE(Said->SubtitleCodecs, (std::map<int, std::string>{{3, "mov_text"}}));
}

void TestConverterFront::TrackListing_data()
{
    QTest::addColumn<QString>("Probe");
    QTest::addColumn<QString>("Expected");

    QTest::newRow("sounds and subtitles, the picture left out")
        << "index=0|codec_name=h264|codec_type=video|disposition:default=1\n"
           "index=1|codec_name=aac|codec_type=audio|channels=2|disposition:default=0|tag:language=eng\n"
           "index=2|codec_name=ac3|codec_type=audio|channels=6|disposition:default=1|tag:language=rus|tag:title=Dub\n"
           "index=3|codec_name=subrip|codec_type=subtitle|disposition:default=0\n"
        << "1\taudio\taac\t2\t0\teng\t\n2\taudio\tac3\t6\t1\trus\tDub\n3\tsubtitle\tsubrip\t0\t0\t\t\n";
    QTest::newRow("a title of escaped bars, breaks and tabs")
        << "index=1|codec_name=aac|codec_type=audio|channels=1|tag:title=a \\| b\\nc\td\\\\e|disposition:default=1\n"
        << "1\taudio\taac\t1\t1\t\ta | b c d\\e\n";
    QTest::newRow("a program's stream listed twice, once")
        << "index=1|codec_name=mp2|codec_type=audio|channels=2\n\n"
           "index=1|codec_name=mp2|codec_type=audio|channels=2|disposition:default=1\n"
        << "1\taudio\tmp2\t2\t1\t\t\n";
    QTest::newRow("no index, or channels that are none")
        << "codec_name=aac|codec_type=audio\nindex=2|codec_name=aac|codec_type=audio|channels=N/A\n"
        << "2\taudio\taac\t0\t0\t\t\n";
    QTest::newRow("nothing") << "" << "";
}

void TestConverterFront::TrackListing()
{
    QFETCH(QString, Probe);
    QFETCH(QString, Expected);
    QCOMPARE(QString::fromStdString(front::TrackListing(Probe.toStdString())), Expected);
}

void TestConverterFront::SourceReadOnlyWhereItMatters_data()
{
    QTest::addColumn<QString>("Extension");
    QTest::addColumn<QString>("Size");
    QTest::addColumn<bool>("Read");

    // The program's own lines
    for (const char *Extension : {"mp4", "flv", "mkv", "mpg", "avi", "mov", "wmv"})
        QTest::newRow(Extension) << QString::fromLatin1(Extension) << QString() << true;
    QTest::newRow("3gp") << "3gp" << "176x144" << true;
    QTest::newRow("mp3: the sound taken, where there are several") << "mp3" << QString() << true;
    QTest::newRow("webm") << "webm" << QString() << true;
    QTest::newRow("gif: its rate depends on the source's") << "gif" << QString() << true;
    QTest::newRow("other extension: copies the sound") << "ogv" << QString() << false;
}

void TestConverterFront::SourceReadOnlyWhereItMatters()
{
    QFETCH(QString, Extension);
    QFETCH(QString, Size);
    QFETCH(bool, Read);
    const QString Source = QStringLiteral("/v/-a b.avi");
    const ConversionRequest Request{Source, "/v/a." + Extension, Size, Size.isEmpty(), 8, Front};
    const std::optional<std::string> Described = front::SourceToDescribe(Words(MakeCommandLine(Request).Arguments));
    QCOMPARE(Described.has_value(), Read);
    if (Read)
        QCOMPARE(QString::fromStdString(*Described), Source);
}

void TestConverterFront::ProbeListing_data()
{
    QTest::addColumn<QString>("Listing");
    QTest::addColumn<QString>("Expected");

    QTest::newRow("picture and sound")
        << "codec_type=video|width=1920|height=1080|color_space=bt2020nc|color_transfer=arib-std-b67|"
           "color_primaries=bt2020|field_order=progressive|r_frame_rate=30000/1001|avg_frame_rate=30000/1001|"
           "disposition:attached_pic=0\n"
           "codec_type=audio|sample_rate=48000|r_frame_rate=0/0|avg_frame_rate=0/0|disposition:attached_pic=0\n"
        << "video 1920x1080 30000/1001 progressive arib-std-b67 bt2020 bt2020nc; audio 48000";
    QTest::newRow("sound first, then a cover")
        << "codec_type=audio|sample_rate=44100|disposition:attached_pic=0\n"
           "codec_type=video|width=600|height=600|color_transfer=unknown|field_order=unknown|r_frame_rate=90000/1|"
           "avg_frame_rate=0/0|disposition:attached_pic=1\n"
        << "video 600x600 90000/1 unknown unknown cover; audio 44100";
    QTest::newRow("a cover, then the picture the engine takes")
        << "codec_type=video|width=600|height=600|r_frame_rate=90000/1|disposition:attached_pic=1\n"
           "codec_type=video|width=720|height=576|field_order=bb|r_frame_rate=25/1|disposition:attached_pic=0\n"
           "codec_type=video|width=64|height=64|r_frame_rate=5/1|disposition:attached_pic=0\n"
        << "video 720x576 25/1 bb; taken 0:1 0:0";
    // Engine versions take the largest picture and the sound of most channels, the newer ones the default first.
    QTest::newRow("two programs: the first picture and the first sound")
        << "index=0|codec_name=h264|codec_type=video|width=320|height=180|field_order=progressive|r_frame_rate=25/1|"
           "disposition:default=0|disposition:attached_pic=0\n"
           "index=1|codec_name=aac|codec_type=audio|sample_rate=44100|disposition:default=0|disposition:attached_pic=0\n"
           "index=2|codec_name=mpeg2video|codec_type=video|width=480|height=270|field_order=bb|r_frame_rate=25/1|"
           "disposition:default=0|disposition:attached_pic=0\n"
           "index=3|codec_name=ac3|codec_type=audio|sample_rate=48000|disposition:default=0|disposition:attached_pic=0\n"
        << "video h264 320x180 25/1 progressive; audio 44100; taken 0:0 0:1";
    QTest::newRow("a program's streams listed under it, then among all")
        << "index=0|codec_name=mpeg2video|codec_type=video|width=320|height=240|field_order=tt|r_frame_rate=25/1|\n"
           "index=1|codec_name=mp2|codec_type=audio|sample_rate=48000\n\n"
           "index=0|codec_name=mpeg2video|codec_type=video|width=320|height=240|field_order=tt|r_frame_rate=25/1|"
           "disposition:default=0|disposition:attached_pic=0|\n"
           "index=1|codec_name=mp2|codec_type=audio|sample_rate=48000|disposition:default=0|disposition:attached_pic=0\n"
        << "video mpeg2video 320x240 25/1 tt; audio 48000";
    QTest::newRow("the default sound before the first")
        << "index=0|codec_type=audio|sample_rate=48000|disposition:default=0\n"
           "index=1|codec_type=video|codec_name=dvvideo|width=720|height=576|field_order=unknown|r_frame_rate=25/1|"
           "disposition:default=1\n"
           "index=2|codec_type=audio|sample_rate=32000|disposition:default=1\n"
           "index=3|codec_type=audio|sample_rate=44100|disposition:default=1\n"
        << "video dvvideo 720x576 25/1 unknown; audio 32000; taken 0:1 0:2";
    // One sound channel a track: the first two make a stereo pair, whichever is marked the default.
    const QString Mono = QStringLiteral("codec_type=audio|sample_rate=48000|channels=1|disposition:default=%1\n");
    const QString Picture = QStringLiteral("codec_type=video|width=720|height=576|r_frame_rate=25/1\n");
    QTest::newRow("four mono tracks: the first two paired")
        << Picture + Mono.arg(0) + Mono.arg(0) + Mono.arg(0) + Mono.arg(0)
        << "video 720x576 25/1; audio 48000; taken 0:0 0:1; paired with 0:2";
    QTest::newRow("two mono tracks, the second the default")
        << Picture + Mono.arg(0) + Mono.arg(1) << "video 720x576 25/1; audio 48000; taken 0:0 0:1; paired with 0:2";
    QTest::newRow("mono and stereo tracks: no pair")
        << Picture + Mono.arg(0) + "codec_type=audio|sample_rate=48000|channels=2|disposition:default=0\n"
        << "video 720x576 25/1; audio 48000; taken 0:0 0:1";
    QTest::newRow("one mono track") << Picture + Mono.arg(0) << "video 720x576 25/1; audio 48000";
    QTest::newRow("mono tracks of two languages: no pair")
        << Picture + Mono.arg(0).replace(u'\n', "|tag:language=eng\n") + Mono.arg(0).replace(u'\n', "|tag:language=deu\n")
        << "video 720x576 25/1; audio 48000; taken 0:0 0:1";
    QTest::newRow("mono tracks of one language: paired")
        << Picture + Mono.arg(0).replace(u'\n', "|tag:language=eng\n") + Mono.arg(0).replace(u'\n', "|tag:language=eng\n")
        << "video 720x576 25/1; audio 48000; taken 0:0 0:1; paired with 0:2";
    QTest::newRow("mono tracks at two rates: no pair")
        << Picture + Mono.arg(0) + "codec_type=audio|sample_rate=44100|channels=1\n"
        << "video 720x576 25/1; audio 48000; taken 0:0 0:1";
    QTest::newRow("two programs of a mono sound each: no pair")
        << Picture + Mono.arg(0) + Picture + Mono.arg(0) << "video 720x576 25/1; audio 48000; taken 0:0 0:1";
    QTest::newRow("a timestamp clock for a rate: the average counts")
        << "codec_type=video|width=160|height=120|r_frame_rate=1000/1|avg_frame_rate=15/1\n"
        << "video 160x120 15/1";
    QTest::newRow("no base rate: the average counts")
        << "codec_type=video|width=160|height=120|r_frame_rate=0/0|avg_frame_rate=10/1\n" << "video 160x120 10/1";
    QTest::newRow("no rate at all") << "codec_type=video|width=160|height=120|r_frame_rate=0/0|avg_frame_rate=0/0\n"
                                    << "video 160x120 0/1";
    QTest::newRow("numbers that are none")
        << "codec_type=video|width=-5|height=99999999999|r_frame_rate=N/A|avg_frame_rate=1/0\n"
           "codec_type=audio|sample_rate=N/A\n"
        << "video 0x0 0/1; audio 0";
    QTest::newRow("subtitles only") << "codec_type=subtitle\n" << "none";
    QTest::newRow("nothing") << "" << "none";
}

void TestConverterFront::ProbeListing()
{
    QFETCH(QString, Listing);
    QFETCH(QString, Expected);
    QCOMPARE(Summary(front::ParseProbeListing(Listing.toStdString())), Expected);
}

void TestConverterFront::EngineAccount_data()
{
    QTest::addColumn<QString>("Messages"); // what the engine said so far
    QTest::addColumn<bool>("Whole");       // its account of the source is whole
    QTest::addColumn<QString>("Expected");

    // As today's engine gives it, with its banner and a warning before.
    const QString Interlaced =
        "ffmpeg version 5.1\n  built with gcc 12\nGuessed Channel Layout for Input Stream #0.1 : mono\n"
        "Input #0, mpeg, from '/v/it's.mpg':\n"
        "  Metadata:\n    title           : a\n                    : b\n"
        "  Duration: 00:00:01.02, start: 0.529089, bitrate: 916 kb/s\n"
        "  Stream #0:0[0x1e0]: Video: mpeg2video (Main), yuv420p(tv, top first), 320x240 [SAR 1:1 DAR 4:3], 25 fps, "
        "25 tbr, 90k tbn\n"
        "    Side data:\n      cpb: bitrate max/min/avg: 0/0/0 buffer size: 49152 vbv_delay: N/A\n"
        "  Stream #0:1[0x1c0]: Audio: mp2, 44100 Hz, mono, s16p, 384 kb/s\n";
    QTest::newRow("interlaced, its end not yet begun") << Interlaced << false << "none";
    QTest::newRow("interlaced") << Interlaced + "Stream mapping:\n" << true << "video mpeg2video 320x240 25/1 tt tv; audio 44100";
    QTest::newRow("from another source")
        << QString(Interlaced).replace("it's", "other") + "Stream mapping:\n" << true << "none";
    QTest::newRow("HDR, 1000/1001 rates")
        << "Input #0, matroska,webm, from '/v/it's.mpg':\n"
           "  Stream #0:0: Video: hevc (Main 10), yuv420p10le(tv, bt2020nc/bt2020/smpte2084, progressive), "
           "3840x2160 [SAR 1:1 DAR 16:9], 59.94 fps, 59.94 tbr, 1k tbn (default)\n"
           "  Stream #0:1(eng): Audio: opus, 48000 Hz, stereo, fltp (default)\n"
           "[out#0 @ 0x1] Codec AVOption b has not been used\n"
        << true << "video hevc 3840x2160 60000/1001 progressive smpte2084 bt2020 bt2020nc tv; audio 48000";
    QTest::newRow("music with a cover")
        << "Input #0, mp3, from '/v/it's.mpg':\n"
           "  Stream #0:0: Audio: mp3, 22050 Hz, mono, fltp, 64 kb/s\n"
           "  Stream #0:1: Video: png, rgb24(pc), 600x600 [SAR 1:1 DAR 1:1], 90k tbr, 90k tbn (attached pic)\n"
           "    Metadata:\n      comment         : Cover (front)\n"
           "Stream mapping:\n"
        << true << "video png 600x600 90000/1 unknown pc cover; audio 22050";
    QTest::newRow("camera: one name for the colour, a clock for a rate")
        << "Input #0, avi, from '/v/it's.mpg':\n"
           "  Stream #0:0: Video: mjpeg (Baseline) (MJPG / 0x47504A4D), yuvj420p(pc, bt470bg, left), 640x480, "
           "14.99 fps, 1000k tbr, 15 tbn\n"
           "  Stream #0:1: Audio: pcm_u8 ([1][0][0][0] / 0x0001), 8000 Hz, mono, u8, 64 kb/s\n"
           "Stream mapping:\n"
        << true << "video mjpeg 640x480 15000/1001 unknown bt470bg bt470bg bt470bg pc; audio 8000";
    // Streams four spaces in, a codec rate, no field order.
    QTest::newRow("older engine, stream in a program twice")
        << "Input #0, mpegts, from '/v/it's.mpg':\n"
           "  Duration: 00:00:10.00, start: 1.400000, bitrate: 2000 kb/s\n"
           "  Program 1\n"
           "    Stream #0:0[0x100]: Video: h264 (High) ([27][0][0][0] / 0x001B), yuv420p(tv, bt709), 1920x1080 "
           "[SAR 1:1 DAR 16:9], 12.50 fps, 12.50 tbr, 90k tbn, 25 tbc\n"
           "  Program 2\n"
           "    Stream #0:0[0x100]: Video: h264 (High) ([27][0][0][0] / 0x001B), yuv420p(tv, bt709), 1920x1080 "
           "[SAR 1:1 DAR 16:9], 12.50 fps, 12.50 tbr, 90k tbn, 25 tbc\n"
           "Stream mapping:\n"
        << true << "video h264 1920x1080 1250/100 unknown bt709 bt709 bt709 tv";
    QTest::newRow("the same stream told two ways")
        << "Input #0, mpegts, from '/v/it's.mpg':\n"
           "    Stream #0:0: Video: h264, yuv420p(tv, bt709), 1920x1080, 25 fps, 25 tbr, 90k tbn\n"
           "    Stream #0:0: Video: h264, yuv420p(tv, bt709, top first), 1920x1080, 25 fps, 25 tbr, 90k tbn\n"
           "Stream mapping:\n"
        << true << "none";
    QTest::newRow("a tag's key that reads as a stream, not among them")
        << "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/v/it's.mpg':\n"
           "  Stream #0:0: Video: h264, yuv420p(tv, bt709, progressive), 1920x1080, 29.97 fps, 29.97 tbr, 30k tbn\n"
           "    Metadata:\n"
           "      Stream #0:1: Audio: aac, 8000 Hz: x\n"
           "Stream mapping:\n"
        << true << "video h264 1920x1080 30000/1001 progressive bt709 bt709 bt709 tv";
    QTest::newRow("brackets that do not pair")
        << "Input #0, avi, from '/v/it's.mpg':\n"
           "  Stream #0:0: Video: h264, yuv420p(tv, bt709, 640x480, 25 fps, 25 tbr, 25 tbn\n"
           "Stream mapping:\n"
        << true << "none";
    QTest::newRow("a colour of four parts")
        << "Input #0, avi, from '/v/it's.mpg':\n"
           "  Stream #0:0: Video: h264, yuv420p(tv, a/b/c/d), 640x480, 25 fps, 25 tbr, 25 tbn\n"
           "Stream mapping:\n"
        << true << "none";
    QTest::newRow("rates that are none")
        << "Input #0, avi, from '/v/it's.mpg':\n"
           "  Stream #0:0: Video: h264, yuv420p, 640x480, 99999999999 fps, 25 tbn\n"
           "Stream mapping:\n"
        << true << "none";
    QTest::newRow("camcorder DV: no field order told")
        << "Input #0, dv, from '/v/it's.mpg':\n"
           "  Duration: 00:00:01.00, start: 0.000000, bitrate: 28800 kb/s\n"
           "  Stream #0:0: Video: dvvideo, yuv420p, 720x576 [SAR 64:45 DAR 16:9], 25000 kb/s, 25 fps, 25 tbr, 25 tbn\n"
           "  Stream #0:1: Audio: pcm_s16le, 48000 Hz, stereo, s16, 1536 kb/s\n"
           "Stream mapping:\n"
        << true << "video dvvideo 720x576 25/1 unknown; audio 48000";
    QTest::newRow("two programs, as today's engine tells them")
        << "Input #0, mpegts, from '/v/it's.mpg':\n"
           "  Duration: 00:00:01.02, start: 1.418667, bitrate: 2195 kb/s\n"
           "  Program 1 \n    Metadata:\n      service_name    : One\n"
           "  Stream #0:0[0x100]: Video: h264 (Constrained Baseline) ([27][0][0][0] / 0x001B), yuv420p(progressive), "
           "320x180 [SAR 1:1 DAR 16:9], 25 fps, 25 tbr, 90k tbn\n"
           "  Stream #0:1[0x101]: Audio: aac (LC) ([15][0][0][0] / 0x000F), 48000 Hz, mono, fltp, 72 kb/s\n"
           "  Program 2 \n    Metadata:\n      service_name    : Two\n"
           "  Stream #0:2[0x102]: Video: mpeg2video (Main) ([2][0][0][0] / 0x0002), yuv420p(tv, bottom first), "
           "480x270 [SAR 1:1 DAR 16:9], 25 fps, 25 tbr, 90k tbn\n"
           "  Stream #0:3[0x103]: Audio: ac3 (AC-3 / 0x332D4341), 48000 Hz, 5.1(side), fltp, 448 kb/s\n"
           "Stream mapping:\n"
        << true << "video h264 320x180 25/1 progressive; audio 48000; taken 0:0 0:1";
    QTest::newRow("the default sound second")
        << "Input #0, matroska,webm, from '/v/it's.mpg':\n"
           "  Stream #0:0: Video: h264 (High), yuv420p(progressive), 320x240, 25 fps, 25 tbr, 1k tbn (default)\n"
           "  Stream #0:1(eng): Audio: aac (LC), 44100 Hz, 5.1, fltp\n"
           "  Stream #0:2(deu): Audio: aac (LC), 48000 Hz, stereo, fltp (default) (forced)\n"
           "Stream mapping:\n"
        << true << "video h264 320x240 25/1 progressive; audio 48000; taken 0:0 0:2";
    QTest::newRow("mono tracks of a studio file")
        << "Guessed Channel Layout for Input Stream #0.1 : mono\n"
           "Input #0, mxf, from '/v/it's.mpg':\n"
           "  Stream #0:0: Video: mpeg2video (Main), yuv420p(tv, progressive), 320x240 [SAR 1:1 DAR 4:3], 25 fps, "
           "25 tbr, 25 tbn\n"
           "  Stream #0:1: Audio: pcm_s16le, 48000 Hz, mono, s16, 768 kb/s\n"
           "  Stream #0:2: Audio: pcm_s24le, 48000 Hz, 1 channels, s32, 1152 kb/s\n"
           "  Stream #0:3: Audio: pcm_s16le, 48000 Hz, mono, s16, 768 kb/s\n"
           "Stream mapping:\n"
        << true << "video mpeg2video 320x240 25/1 progressive tv; audio 48000; taken 0:0 0:1; paired with 0:2";
    QTest::newRow("mono tracks of two languages")
        << "Input #0, matroska,webm, from '/v/it's.mpg':\n"
           "  Stream #0:0(eng): Audio: aac (LC), 44100 Hz, mono, fltp (default)\n"
           "  Stream #0:1[0x1c0](deu): Audio: aac (LC), 44100 Hz, mono, fltp\n"
           "Stream mapping:\n"
        << true << "audio 44100; taken 0:0 0:0";
    QTest::newRow("a mono and a stereo track")
        << "Input #0, mxf, from '/v/it's.mpg':\n"
           "  Stream #0:0: Audio: pcm_s16le, 48000 Hz, mono, s16, 768 kb/s\n"
           "  Stream #0:1: Audio: pcm_s16le, 48000 Hz, stereo, s16, 1536 kb/s\n"
           "Stream mapping:\n"
        << true << "audio 48000; taken 0:0 0:0";
    QTest::newRow("subtitles only")
        << "Input #0, srt, from '/v/it's.mpg':\n  Stream #0:0: Subtitle: subrip\nStream mapping:\n" << true << "none";
    QTest::newRow("the source cannot be read")
        << "/v/it's.mpg: Invalid data found when processing input\n" << false << "none";
    QTest::newRow("nothing yet") << "" << false << "none";
}

void TestConverterFront::EngineAccount()
{
    QFETCH(QString, Messages);
    QFETCH(bool, Whole);
    QFETCH(QString, Expected);
    const std::string Text = Messages.toStdString();
    QCOMPARE(front::HoldsInputSummary(Text), Whole);
    QCOMPARE(Summary(front::ReadInputSummary(Text, "/v/it's.mpg")), Expected);
}

void TestConverterFront::EngineAccountOfASourceNamedAcrossLines()
{
    // A name whose second line passes for a progressive stream, before the
    // real, interlaced one: the account is not taken.
    const std::string Source = "/v/a.mpg':\n  Stream #0:0: Video: h264, yuv420p(progressive), 8x8, 25 fps, 25 tbr\nx";
    const std::string Messages = "Input #0, mpeg, from '" + Source + "':\n"
                                 "  Stream #0:0: Video: mpeg2video, yuv420p(tv, top first), 720x576, 25 fps, 25 tbr\n"
                                 "Stream mapping:\n";
    QVERIFY(front::HoldsInputSummary(Messages));
    QCOMPARE(Summary(front::ReadInputSummary(Messages, Source)), QStringLiteral("none"));
}

void TestConverterFront::ToneMapFilterListing()
{
    const std::string Both = "Filters:\n  T.. = Timeline support\n ------\n"
                             " .S. tonemap           V->V       Conversion to/from different dynamic ranges.\n"
                             " ... tonemap_vaapi     V->V       VAAPI VPP for tone-mapping\n"
                             " .SC zscale            V->V       Apply resizing, colorspace and bit depth conversion.\n";
    QVERIFY(front::ListsToneMapFilters(Both));
    QVERIFY(!front::ListsToneMapFilters(
        " .S. tonemap           V->V       Conversion to/from different dynamic ranges.\n"
        " ... zscale_cuda       V->V       Apply resizing, colorspace and bit depth conversion.\n"));
    QVERIFY(!front::ListsToneMapFilters(" .SC zscale            V->V       Apply resizing.\n"));
    QVERIFY(!front::ListsToneMapFilters(""));
}

void TestConverterFront::ProbeLookup()
{
    QTemporaryDir Work;
    QDir(Work.path()).mkpath(QStringLiteral("engine"));
    QDir(Work.path()).mkpath(QStringLiteral("bare"));
    QDir(Work.path()).mkpath(QStringLiteral("path"));
    const QString Engine = test::WriteScript(Work, QStringLiteral("engine/ffmpeg"), "exit 0");
    const QString Beside = test::WriteScript(Work, QStringLiteral("engine/ffprobe"), "exit 0");
    const QString Bare = test::WriteScript(Work, QStringLiteral("bare/ffmpeg"), "exit 0");
    const QString OnPath = test::WriteScript(Work, QStringLiteral("path/ffprobe"), "exit 0");
    const QByteArray SearchPath = ("here:" + Work.filePath(QStringLiteral("bare")) + u':' + Work.filePath("path")).toUtf8();

    QCOMPARE(QString::fromStdString(front::FindProbe(Engine.toStdString(), SearchPath.constData())), Beside);
    QCOMPARE(QString::fromStdString(front::FindProbe(Bare.toStdString(), SearchPath.constData())), OnPath);
    QVERIFY(front::FindProbe(Bare.toStdString(), "here:.").empty());
    QVERIFY(front::FindProbe(Bare.toStdString(), nullptr).empty());
}

void TestConverterFront::DescribeRealSource()
{
    const QString Clip = FDir.filePath(QStringLiteral("-described clip.avi"));
    QVERIFY(test::MakeClip(Clip, 1));
    const ConversionRequest Request{Clip, FDir.filePath(QStringLiteral("described.mpg")), "", true, 8, Front};
    const std::string Engine = QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).toStdString();
    const QByteArray SearchPath = qgetenv("PATH");
    const TDescription Source =
        front::DescribeSource(Engine, SearchPath.constData(), Words(MakeCommandLine(Request).Arguments));
    QCOMPARE(Summary(Source), QStringLiteral("video mpeg4 320x240 25/1 unknown unknown unknown unknown unknown; audio 44100"));
}

void TestConverterFront::ProbeThatFailsOrHangs_data()
{
    QTest::addColumn<QByteArray>("Probe");

    const QByteArray Listing = "echo 'codec_type=video|width=320|height=240|r_frame_rate=15/1'";
    QTest::newRow("fails") << Listing + "; exit 1";
    QTest::newRow("killed") << Listing + "; kill -9 $$";
    QTest::newRow("hangs") << Listing + "; exec sleep 60";
    QTest::newRow("hangs with its output closed") << Listing + "; exec sleep 60 >&-";
    QTest::newRow("not executable") << QByteArray();
}

void TestConverterFront::ProbeThatFailsOrHangs()
{
    QFETCH(QByteArray, Probe);
    QTemporaryDir Work;
    const QString Engine = test::WriteScript(Work, QStringLiteral("ffmpeg"), "exit 0");
    const QString Pid = Work.filePath(QStringLiteral("probe.pid"));
    const QString ProbePath = test::WriteScript(Work, QStringLiteral("ffprobe"),
                                                "echo $$ > '" + Pid.toUtf8() + "'\n" + Probe);
    if (Probe.isEmpty())
        QVERIFY(QFile::setPermissions(ProbePath, QFile::ReadOwner)); // found, but not executable
    const QString File = test::Touch(Work.filePath(QStringLiteral("a.avi")));
    const std::vector<std::string> Line = Words({"-i", File, "-qscale", "4", "-f", "vcd", "-ab", "192k", "o.mpg"});
    const TDescription Source =
        front::DescribeSource(Engine.toStdString(), nullptr, Line, std::chrono::milliseconds(500));
    QCOMPARE(Summary(Source), QStringLiteral("none"));
    // The probe ran where it could, and nothing of it is left running.
    QFile PidFile(Pid);
    QCOMPARE(PidFile.open(QIODevice::ReadOnly), !Probe.isEmpty());
    if (PidFile.isOpen())
        QVERIFY(HasEnded(PidFile.readAll().trimmed().toLongLong()));
}

void TestConverterFront::SourceReadOnlyFromAFile_data()
{
    QTest::addColumn<QString>("Kind");
    QTest::addColumn<bool>("Read");

    QTest::newRow("a file") << "file" << true;
    QTest::newRow("a link to a file") << "link" << true;
    // The probe would take from a pipe what the engine is to read.
    QTest::newRow("a named pipe") << "pipe" << false;
    QTest::newRow("missing") << "missing" << false;
}

void TestConverterFront::SourceReadOnlyFromAFile()
{
    QFETCH(QString, Kind);
    QFETCH(bool, Read);
    QTemporaryDir Work;
    const std::string Engine = test::WriteScript(Work, QStringLiteral("ffmpeg"), "exit 0").toStdString();
    const QString Ran = Work.filePath(QStringLiteral("probe ran"));
    test::WriteScript(Work, QStringLiteral("ffprobe"),
                      "touch '" + Ran.toUtf8() + "'\necho 'codec_type=audio|sample_rate=8000'");
    const QString File = test::Touch(Work.filePath(QStringLiteral("file.avi")));
    QString Source = Work.filePath(QStringLiteral("source.avi"));
    if (Kind == u"file")
        Source = File;
    else if (Kind == u"link")
        QVERIFY(QFile::link(File, Source));
    else if (Kind == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(Source).constData(), 0600), 0);
    const std::vector<std::string> Line = Words({"-i", Source, "-qscale", "4", "-f", "vcd", "-ab", "192k", "o.mpg"});
    QCOMPARE(front::WillDescribeSource(Engine, nullptr, Line), Read);
    QCOMPARE(Summary(front::DescribeSource(Engine, nullptr, Line)), Read ? "audio 8000" : "none");
    QCOMPARE(QFile::exists(Ran), Read);
}

void TestConverterFront::FrontPassesTheSourceOn()
{
    // The engine and its probe stand in: the probe tells of an interlaced
    // 15 fps source with 8 kHz sound and a second sound, and notes its words.
    QTemporaryDir Work;
    const QString Record = Work.filePath(QStringLiteral("engine-args.txt"));
    const QString ProbeRecord = Work.filePath(QStringLiteral("probe-args.txt"));
    const QString Engine = test::WriteScript(
        Work, QStringLiteral("ffmpeg"),
        QByteArray("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '") + Record.toUtf8() + "'; exit 0");
    test::WriteScript(Work, QStringLiteral("ffprobe"),
                      QByteArray("for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '") + ProbeRecord.toUtf8()
                          + "'\necho 'codec_type=video|width=320|height=240|field_order=tt|r_frame_rate=15/1'\n"
                            "echo 'codec_type=audio|sample_rate=8000'\necho 'codec_type=audio|sample_rate=48000'");
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QString::fromLatin1(front::EngineVariable), Engine);

    const QString Source = test::Touch(Work.filePath(QStringLiteral("-clip.avi")));
    for (const char *Extension : {"mpg", "mp3"}) {
        const QString Output = Work.filePath(QStringLiteral("out.") + QString::fromLatin1(Extension));
        QProcess Process;
        Process.setProcessEnvironment(Environment);
        const TCommandLine Command = MakeCommandLine({Source, Output, "", true, 8, Front});
        Process.start(Command.Program, Command.Arguments);
        QVERIFY(Process.waitForFinished(30000));
        QCOMPARE(Process.exitCode(), 0);
        QFile File(Record);
        QVERIFY(File.open(QIODevice::ReadOnly));
        const QStringList Expected =
            Extension == QByteArrayView("mpg")
                ? QStringList{"-n", "-i", Source, "-qscale", "4", "-f", "vcd", "-ab", "192k", "-map", "0:0", "-map",
                              "0:1", "-vf", "yadif=deint=interlaced", "-r", "30", "-ar", "44100", Output}
                : QStringList{"-n", "-i", Source, "-acodec", "libmp3lame", "-ab", "192k", "-map", "0:1",
                              "-map_metadata", "0", Output};
        QCOMPARE(QString::fromUtf8(File.readAll()).split(u'\n', Qt::SkipEmptyParts), Expected);
    }
    // Asked once for each, with the source given as the value of "-i".
    QFile File(ProbeRecord);
    QVERIFY(File.open(QIODevice::ReadOnly));
    const QStringList Asked = QString::fromUtf8(File.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList Once = Strings(front::ProbeArguments(Source.toStdString()));
    QCOMPARE(Asked, Once + Once);
    QCOMPARE(Asked.mid(Asked.size() - 2), (QStringList{"-i", Source}));
}

void TestConverterFront::EngineStartsWhileTheSourceIsRead_data()
{
    QTest::addColumn<QString>("Extension");
    QTest::addColumn<QStringList>("Options"); // the program's words, rewritten
    QTest::addColumn<QByteArray>("Listing");  // the probe's answer; empty: it fails
    QTest::addColumn<QByteArray>("FirstEnd"); // how the first engine goes on after its start
    QTest::addColumn<QStringList>("Added");   // the words the source adds
    QTest::addColumn<bool>("Again");          // the engine runs again with the source's words
    QTest::addColumn<QByteArray>("Account");  // what the first engine tells of its source (%1: its path)
    QTest::addColumn<bool>("Probed");         // the probe read the source

    const QStringList Mpg = {"-qscale", "4", "-f", "vcd", "-ab", "192k"};
    const QStringList Avi = {"-qscale", "4", "-f", "avi", "-acodec", "libmp3lame", "-ab", "192k"};
    const QByteArray Usual = "echo 'codec_type=video|width=640|height=480|field_order=progressive|r_frame_rate=25/1'\n"
                             "echo 'codec_type=audio|sample_rate=44100'";
    const QByteArray Ends = "exit 7";
    // AVI holds the source's tags; the engine's MPEG-1 ("vcd") none.
    const QStringList Tags = {"-map_metadata", "0"};
    // Its own child outlives it and keeps its messages open.
    const QByteArray LeavesAChild = "\"$sleeper\" 60 & echo $! > child; exit 7";
    // Its own child works on until both are ended.
    const QByteArray Works = "\"$sleeper\" 60 & echo $! > child; wait";

    const QByteArray Untold;
    QTest::newRow("usual source: the engine started is kept")
        << "mpg" << Mpg << Usual << Ends << QStringList() << false << Untold << true;
    QTest::newRow("its child keeps its messages open")
        << "mpg" << Mpg << Usual << LeavesAChild << QStringList() << false << Untold << true;
    QTest::newRow("probe fails where the usual words hold") << "mpg" << Mpg << QByteArray() << Ends << QStringList()
                                                            << false << Untold << true;
    QTest::newRow("interlaced 15 fps at 8 kHz: started again")
        << "mpg" << Mpg
        << QByteArray("echo 'codec_type=video|width=320|height=240|field_order=tt|r_frame_rate=15/1'\n"
                      "echo 'codec_type=audio|sample_rate=8000'")
        << Works << QStringList{"-vf", "yadif=deint=interlaced", "-r", "30", "-ar", "44100"} << true << Untold
        << true;
    QTest::newRow("no sound into AVI: started again")
        << "avi" << Avi << QByteArray("echo 'codec_type=video|width=320|height=240|r_frame_rate=25/1'") << Works
        << Tags << true << Untold << true;
    QTest::newRow("probe fails where the usual words do not hold")
        << "avi" << Avi << QByteArray() << Works << Tags << true << Untold << true;

    // The engine's own account of the source settles the words where it fits.
    const QByteArray Told = "Input #0, avi, from '%1':\n"
                            "  Stream #0:0: Video: mpeg4, yuv420p, 640x480, 25 fps, 25 tbr, 25 tbn\n"
                            "  Stream #0:1: Audio: mp3, 44100 Hz, stereo, fltp, 128 kb/s\n"
                            "Stream mapping:\n";
    QTest::newRow("account of a usual source: kept, no probe")
        << "mpg" << Mpg << Usual << Ends << QStringList() << false << Told << false;
    QTest::newRow("account of a usual source, its child keeps its messages open: kept, no probe")
        << "avi" << Avi << Usual << LeavesAChild << QStringList{"-af", "aresample=first_pts=0"} + Tags << false << Told
        << false;
    QTest::newRow("account of an interlaced source: started again with the probe's words")
        << "mpg" << Mpg
        << QByteArray("echo 'codec_type=video|width=320|height=240|field_order=tt|r_frame_rate=15/1'\n"
                      "echo 'codec_type=audio|sample_rate=8000'")
        << Works << QStringList{"-vf", "yadif=deint=interlaced", "-r", "30", "-ar", "44100"} << true
        << QByteArray(Told).replace("yuv420p,", "yuv420p(top first),").replace("44100 Hz", "8000 Hz") << true;
    QTest::newRow("account of another source: the probe decides")
        << "mpg" << Mpg << Usual << Ends << QStringList() << false << QByteArray(Told).replace("%1", "/x/other.avi")
        << true;
}

void TestConverterFront::EngineStartsWhileTheSourceIsRead()
{
    // The run as the program starts it, into the output it reserved; each
    // engine notes its words, and the probe waits for the first engine to start.
    QFETCH(QString, Extension);
    QFETCH(QStringList, Options);
    QFETCH(QByteArray, Listing);
    QFETCH(QByteArray, FirstEnd);
    QFETCH(QStringList, Added);
    QFETCH(bool, Again);
    QFETCH(QByteArray, Account);
    QFETCH(bool, Probed);
    QTemporaryDir Work;
    const QByteArray Folder = Work.path().toUtf8();
    const QString Source = test::Touch(Work.filePath(QStringLiteral("clip.avi")));
    const QByteArray Told = QByteArray(Account).replace("%1", Source.toUtf8());
    test::Touch(Work.filePath(QStringLiteral("account")), Told);
    const QString Sleeper = test::MarkedSleep(Work, QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString Engine = test::WriteScript(
        Work, QStringLiteral("ffmpeg"),
        "cd '" + Folder + "'\nsleeper='" + Sleeper.toUtf8()
            + "'\nrun=1; [ -e run1 ] && run=2\n"
              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > run$run\n"
              "if [ $run = 2 ]; then\n"
              "  [ -e child ] && kill -0 \"$(cat child)\" 2>/dev/null && touch left\n"
              "  echo 'message of run 2' >&2; exit 5\n"
              "fi\n"
              "touch started; cat account >&2; echo 'message of run 1' >&2\n"
            + FirstEnd);
    test::WriteScript(Work, QStringLiteral("ffprobe"),
                      "cd '" + Folder + "'\ntouch probed\nfor i in $(seq 100); do [ -e started ] && break; sleep 0.05; done\n"
                                        "[ -e started ] && touch overlapped\n"
                          + (Listing.isEmpty() ? QByteArray("exit 1") : Listing));
    const QString Output = Work.filePath(QStringLiteral("out.") + Extension);
    TOutputReservation Reservation;
    QCOMPARE(Reservation.Reserve(Output), TOutputReservation::TStatus::Reserved);
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QString::fromLatin1(front::EngineVariable), Engine);
    Environment.insert(QString::fromLatin1(front::ReservedOutputVariable), Reservation.Identity());

    QProcess Process;
    Process.setProcessEnvironment(Environment);
    Process.setChildProcessModifier([] { ::setpgid(0, 0); });
    const TCommandLine Command = MakeCommandLine({Source, Output, "", true, 8, Front});
    Process.start(Command.Program, Command.Arguments);
    const bool Ended = Process.waitForFinished(30000);
    const QByteArray Child = test::FileBytes(Work.filePath(QStringLiteral("child"))).trimmed();
    if (Child.toInt() > 1)
        ::kill(Child.toInt(), SIGKILL);
    // The front ends with its engine, whatever the engine left running.
    QVERIFY(Ended);

    QCOMPARE(QFile::exists(Work.filePath(QStringLiteral("probed"))), Probed);
    if (Probed && Account.isEmpty())
        QVERIFY2(QFile::exists(Work.filePath(QStringLiteral("overlapped"))), "the engine waited for the probe");
    QCOMPARE(Process.exitCode(), Again ? 5 : 7);
    // Only the messages of the engine that counts reach the log.
    QCOMPARE(Process.readAllStandardError(),
             Again ? QByteArray("message of run 2\n") : Told + "message of run 1\n");
    const auto Run = [&Work](int Number) {
        return QString::fromUtf8(test::FileBytes(Work.filePath(QStringLiteral("run%1").arg(Number))))
            .split(u'\n', Qt::SkipEmptyParts);
    };
    const QStringList Expected = QStringList{"-y", "-i", Source} + Options + Added + QStringList{Output};
    QCOMPARE(Run(Again ? 2 : 1), Expected);
    if (Again) {
        QVERIFY(Run(1) != Expected);
        QVERIFY2(!QFile::exists(Work.filePath(QStringLiteral("left"))),
                 "the first engine's child still ran when the second engine started");
    } else {
        QVERIFY(!QFile::exists(Work.filePath(QStringLiteral("run2"))));
    }
}

void TestConverterFront::EngineLookup()
{
    QDir(FDir.path()).mkpath(QStringLiteral("a"));
    QDir(FDir.path()).mkpath(QStringLiteral("b"));
    const QString SelfLink = FDir.filePath(QStringLiteral("a/ffmpeg"));
    QVERIFY(QFile::link(Front, SelfLink));
    const QString Engine = test::WriteScript(FDir, QStringLiteral("b/ffmpeg"), "exit 0");
    const std::string Path = (FDir.filePath("a") + u':' + FDir.filePath("b")).toStdString();
    const std::string Self = Front.toStdString();

    // The front itself, also behind a link, is passed over.
    QCOMPARE(QString::fromStdString(front::FindEngine(nullptr, Path.c_str(), Self)), Engine);
    QCOMPARE(QString::fromStdString(front::FindEngine("", Path.c_str(), Self)), Engine);
    // A named engine wins; a named one that is missing means none.
    QCOMPARE(QString::fromStdString(front::FindEngine("/bin/sh", Path.c_str(), Self)), QStringLiteral("/bin/sh"));
    QVERIFY(front::FindEngine("/no/such/ffmpeg", Path.c_str(), Self).empty());
    QVERIFY(front::FindEngine(SelfLink.toUtf8().constData(), Path.c_str(), Self).empty());
    QVERIFY(front::FindEngine(nullptr, FDir.filePath("a").toUtf8().constData(), Self).empty());
    QVERIFY(front::FindEngine(nullptr, nullptr, Self).empty());
}

void TestConverterFront::NoEngineFromTheCurrentFolder_data()
{
    QTest::addColumn<QByteArray>("Named");
    QTest::addColumn<QByteArray>("SearchPath");

    QTest::newRow("PATH empty") << QByteArray() << QByteArray("");
    QTest::newRow("PATH with an empty entry") << QByteArray() << QByteArray("/no/such:");
    QTest::newRow("PATH with an empty middle entry") << QByteArray() << QByteArray("/no::/such");
    QTest::newRow("PATH with dot") << QByteArray() << QByteArray(".");
    QTest::newRow("PATH with a relative folder") << QByteArray() << QByteArray("here");
    QTest::newRow("named relative") << QByteArray("ffmpeg") << QByteArray("/no/such");
    QTest::newRow("named relative with a folder") << QByteArray("here/ffmpeg") << QByteArray("/no/such");
}

void TestConverterFront::NoEngineFromTheCurrentFolder()
{
    QFETCH(QByteArray, Named);
    QFETCH(QByteArray, SearchPath);
    // An engine in the current folder and in a relative one: neither may run.
    QTemporaryDir Work;
    QDir(Work.path()).mkpath(QStringLiteral("here"));
    test::WriteScript(Work, QStringLiteral("ffmpeg"), "exit 0");
    test::WriteScript(Work, QStringLiteral("here/ffmpeg"), "exit 0");
    const QString Before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(Work.path()));
    const std::string Found =
        front::FindEngine(Named.isNull() ? nullptr : Named.constData(), SearchPath.constData(), Front.toStdString());
    QDir::setCurrent(Before);
    QCOMPARE(QString::fromStdString(Found), QString());
}

void TestConverterFront::OverwriteOnlyTheReservation_data()
{
    QTest::addColumn<QString>("Case");
    QTest::addColumn<QString>("Expected");

    QTest::newRow("the reserved empty file") << "reserved" << "-y";
    QTest::newRow("no reservation named") << "unnamed" << "-n";
    QTest::newRow("another file's identity") << "other" << "-n";
    QTest::newRow("reserved file written meanwhile") << "written" << "-n";
    QTest::newRow("reserved file replaced by a link to it") << "link" << "-n";
    QTest::newRow("output missing") << "missing" << "-n";
    QTest::newRow("identity that is no identity") << "garbage" << "-n";
}

void TestConverterFront::OverwriteOnlyTheReservation()
{
    QFETCH(QString, Case);
    QFETCH(QString, Expected);
    QTemporaryDir Work;
    const QString Output = Work.filePath(QStringLiteral("out.mp4"));
    const QString Other = Work.filePath(QStringLiteral("other.mp4"));
    TOutputReservation Reservation;
    QCOMPARE(Reservation.Reserve(Output), TOutputReservation::TStatus::Reserved);
    TOutputReservation OtherFile;
    QCOMPARE(OtherFile.Reserve(Other), TOutputReservation::TStatus::Reserved);
    QByteArray Identity = Reservation.Identity().toUtf8();
    if (Case == u"other") {
        Identity = OtherFile.Identity().toUtf8();
    } else if (Case == u"written") {
        QFile File(Output);
        QVERIFY(File.open(QIODevice::Append));
        File.write("the user's");
    } else if (Case == u"link") {
        QVERIFY(QFile::rename(Output, Work.filePath(QStringLiteral("moved.mp4"))));
        QVERIFY(QFile::link(Work.filePath(QStringLiteral("moved.mp4")), Output));
    } else if (Case == u"missing") {
        QVERIFY(QFile::remove(Output));
    } else if (Case == u"garbage") {
        Identity += "x";
    }
    const std::vector<std::string> Arguments = Words({"-i", "in.avi", "-acodec", "copy", Output});
    QCOMPARE(QString::fromLatin1(front::OverwriteOption(Arguments, Case == u"unnamed" ? nullptr : Identity.constData())),
             Expected);
}

void TestConverterFront::NoEngine()
{
    QProcess Process;
    QProcessEnvironment Environment;
    Environment.insert(QStringLiteral("PATH"), QFileInfo(Front).absolutePath());
    Process.setProcessEnvironment(Environment);
    Process.start(Front, {QStringLiteral("-i"), QStringLiteral("x.avi"), QStringLiteral("y.mp4")});
    QVERIFY(Process.waitForFinished(30000));
    QVERIFY(Process.exitCode() != 0);
    QVERIFY(Process.exitCode() != CancelledResult);
    const QString Error = QString::fromUtf8(Process.readAllStandardError());
    QCOMPARE(Error.count(u'\n'), 1);
    QVERIFY(Error.contains(QStringLiteral("engine")));
}

void TestConverterFront::TwoFrontsDoNotLoop()
{
    // Two program folders on PATH: each front would take the other for the engine.
    QTemporaryDir Other;
    QVERIFY(QFile::copy(Front, Other.filePath(QStringLiteral("ffmpeg"))));
    QFile::setPermissions(Other.filePath(QStringLiteral("ffmpeg")), QFile::ReadOwner | QFile::ExeOwner);
    QProcess Process;
    QProcessEnvironment Environment;
    Environment.insert(QStringLiteral("PATH"), QFileInfo(Front).absolutePath() + u':' + Other.path());
    Process.setProcessEnvironment(Environment);
    Process.start(Front, {QStringLiteral("-i"), QStringLiteral("x.avi"), QStringLiteral("y.mp4")});
    QVERIFY(Process.waitForFinished(30000));
    QVERIFY(Process.exitCode() != 0);
    QVERIFY(QString::fromUtf8(Process.readAllStandardError()).contains(QStringLiteral("another converter front")));
}

void TestConverterFront::ArgumentsReachTheEngine()
{
    const QString Record = FDir.filePath(QStringLiteral("engine-args.txt"));
    const QString Engine = test::WriteScript(
        FDir, QStringLiteral("recorder"),
        QByteArray("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '") + Record.toUtf8() + "'; exit 7");
    const QString Source = QString::fromUtf8("/tmp/My \"Videos\"/-поездка 1.avi");
    const QString Output = QString::fromUtf8("/tmp/My \"Videos\"/-поездка 1.mp4");

    QProcess Process;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QString::fromLatin1(front::EngineVariable), Engine);
    Process.setProcessEnvironment(Environment);
    ConversionRequest Request{Source, Output, "", true, 8, Front};
    const TCommandLine Command = MakeCommandLine(Request);
    Process.start(Command.Program, Command.Arguments);
    QVERIFY(Process.waitForFinished(30000));
    QCOMPARE(Process.exitCode(), 7); // the engine's own code comes back

    QFile File(Record);
    QVERIFY(File.open(QIODevice::ReadOnly));
    // Nothing was reserved here, so the engine is told never to overwrite.
    const QStringList Expected = {"-n",      "-i",      Source,   "-threads", "0",   "-qp",     "26",
                                  "-vcodec", "libx264", "-acodec", "aac",     "-ab", "160k",
                                  "-vf",     "crop=trunc(iw/2)*2:trunc(ih/2)*2", "-pix_fmt", "yuv420p",
                                  "-movflags", "+faststart", "-map_metadata", "0", Output};
    QCOMPARE(QString::fromUtf8(File.readAll()).split(u'\n', Qt::SkipEmptyParts), Expected);
}

void TestConverterFront::Vp9WhereTheEngineHasNoAv1_data()
{
    QTest::addColumn<QByteArray>("Encoders"); // the engine's, as it lists them
    QTest::addColumn<QStringList>("Expected"); // the video words the engine is given

    const QByteArray Listing = "Encoders:\n V..... = Video\n ------\n V....D libx264 H.264\n A..... libopus Opus\n";
    QTest::newRow("AV1 and VP9: AV1") << Listing + " V..... libsvtav1 SVT-AV1\n V....D libvpx-vp9 VP9\n"
                                      << QStringList{"-crf", "29", "-vcodec", "libsvtav1", "-preset", "8"};
    QTest::newRow("VP9 alone: VP9 at constant quality")
        << Listing + " V....D libvpx-vp9 VP9\n"
        << QStringList{"-crf", "29", "-vcodec", "libvpx-vp9", "-b:v", "0", "-deadline", "good", "-cpu-used", "4",
                       "-row-mt", "1"};
    // The engine itself then says what it lacks.
    QTest::newRow("no listing: the line as it is") << QByteArray()
                                                   << QStringList{"-crf", "29", "-vcodec", "libsvtav1", "-preset", "8"};
}

void TestConverterFront::Vp9WhereTheEngineHasNoAv1()
{
    QFETCH(QByteArray, Encoders);
    QFETCH(QStringList, Expected);
    QTemporaryDir Work;
    QVERIFY(Work.isValid());
    const QString Cache = Work.filePath(QStringLiteral("cache"));
    QVERIFY(QDir().mkpath(Cache + QStringLiteral("/Ombrix/Rendolia")));
    const QString Listing = Work.filePath(QStringLiteral("listing"));
    const QString Asked = Work.filePath(QStringLiteral("asked"));
    const QString Record = Work.filePath(QStringLiteral("arguments"));
    {
        QFile File(Listing);
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write(Encoders);
    }
    const QString Engine = test::WriteScript(
        Work, QStringLiteral("engine"),
        "case \"$*\" in *-encoders*) echo >> '" + Asked.toUtf8() + "'; cat '" + Listing.toUtf8()
            + "'; exit 0;; esac\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + Record.toUtf8() + "'");

    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QString::fromLatin1(front::EngineVariable), Engine);
    Environment.insert(QStringLiteral("XDG_CACHE_HOME"), Cache);
    const QStringList Line = {"-i", "/v/a.avi", "-crf", "29", "-vcodec", "libsvtav1", "-preset", "8", "-an",
                              "-vf", "null", "/v/o.webm"};
    // Twice: the second run takes the listing the first one kept.
    for (int Run = 0; Run < 2; ++Run) {
        QProcess Process;
        Process.setProcessEnvironment(Environment);
        Process.start(Front, Line);
        QVERIFY(Process.waitForFinished(30000));
        QCOMPARE(Process.exitCode(), 0);
        QFile File(Record);
        QVERIFY(File.open(QIODevice::ReadOnly));
        const QStringList Given = QString::fromUtf8(File.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(Given.mid(3, Expected.size()), Expected);
    }
    QFile File(Asked);
    QVERIFY(File.open(QIODevice::ReadOnly));
    QCOMPARE(File.readAll().size(), Encoders.isEmpty() ? 2 : 1);
}

void TestConverterFront::EndsWithTheEngine_data()
{
    QTest::addColumn<QByteArray>("Script");
    QTest::addColumn<int>("Code");   // the front's exit code, when it exits
    QTest::addColumn<int>("Signal"); // the signal that ends it otherwise

    QTest::newRow("exit 0") << QByteArray("exit 0") << 0 << 0;
    QTest::newRow("exit 40") << QByteArray("exit 40") << 40 << 0;
    QTest::newRow("exit 255") << QByteArray("exit 255") << 255 << 0;
    QTest::newRow("killed") << QByteArray("kill -KILL $$") << 0 << int(SIGKILL);
    QTest::newRow("crashed") << QByteArray("kill -SEGV $$") << 0 << int(SIGSEGV);
}

void TestConverterFront::EndsWithTheEngine()
{
    // The front stays as the engine's supervisor and passes its end on unchanged.
    QFETCH(QByteArray, Script);
    QFETCH(int, Code);
    QFETCH(int, Signal);
    const QString Engine = test::WriteScript(FDir, QStringLiteral("ender"), Script);
    QProcess Process;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QString::fromLatin1(front::EngineVariable), Engine);
    Process.setProcessEnvironment(Environment);
    Process.start(Front, {QStringLiteral("-i"), QStringLiteral("a"), QStringLiteral("b")});
    QVERIFY(Process.waitForFinished(30000));
    if (Signal == 0) {
        QCOMPARE(Process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Process.exitCode(), Code);
    } else {
        QCOMPARE(Process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(Process.exitCode(), Signal); // Qt gives a crash's signal as the code
    }
}

void TestConverterFront::EndRequestEndsTheWholeRun_data()
{
    QTest::addColumn<int>("Signal");
    QTest::addColumn<bool>("Reading"); // the engine started while a probe, that hangs, reads the source
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false;
    QTest::newRow("SIGTERM while the source is read") << int(SIGTERM) << true;
    QTest::newRow("the program's death while the source is read") << int(SIGUSR1) << true;
}

void TestConverterFront::EndRequestEndsTheWholeRun()
{
    // A front that leads its group, as the program starts it, with an engine
    // behind a wrapper: a signal to the front ends the wrapper's engine too,
    // and the probe.
    QFETCH(int, Signal);
    QFETCH(bool, Reading);
    QTemporaryDir Work;
    const QString Sleep = test::MarkedSleep(Work, QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString Wrapper = test::WriteScript(Work, QStringLiteral("ffmpeg"), "'" + Sleep.toUtf8() + "' 60 & wait");
    const QString ProbeSleep = test::MarkedSleep(Work, QUuid::createUuid().toString(QUuid::WithoutBraces));
    QStringList Arguments = {QStringLiteral("-i"), QStringLiteral("a"), QStringLiteral("b")};
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QString::fromLatin1(front::EngineVariable), Wrapper);
    TOutputReservation Reservation;
    if (Reading) {
        test::WriteScript(Work, QStringLiteral("ffprobe"), "exec '" + ProbeSleep.toUtf8() + "' 60");
        const QString Output = Work.filePath(QStringLiteral("out.mpg"));
        QCOMPARE(Reservation.Reserve(Output), TOutputReservation::TStatus::Reserved);
        Environment.insert(QString::fromLatin1(front::ReservedOutputVariable), Reservation.Identity());
        const QString Source = test::Touch(Work.filePath(QStringLiteral("clip.avi")));
        Arguments = MakeCommandLine({Source, Output, "", true, 8, Front}).Arguments;
    }
    QProcess Process;
    Process.setProcessEnvironment(Environment);
    Process.setChildProcessModifier([] { ::setpgid(0, 0); });
    Process.start(Front, Arguments);
    QVERIFY(Process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(test::ProcessRunsWith(Sleep), 10000);
    if (Reading)
        QTRY_VERIFY_WITH_TIMEOUT(test::ProcessRunsWith(ProbeSleep), 10000);
    ::kill(pid_t(Process.processId()), Signal);
    QVERIFY(Process.waitForFinished(30000));
    QTRY_VERIFY_WITH_TIMEOUT(!test::ProcessRunsWith(Sleep), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!test::ProcessRunsWith(ProbeSleep), 10000);
}

void TestConverterFront::RealConversion_data()
{
    QTest::addColumn<QString>("Extension");
    QTest::addColumn<QString>("Size");
    QTest::addColumn<QStringList>("Streams");
    const QStringList AudioVideo = {"audio", "video"};

    for (const char *Extension : {"mp4", "flv", "mkv", "mpg", "avi", "mov", "wmv"})
        QTest::newRow(Extension) << QString::fromLatin1(Extension) << QString() << AudioVideo;
    QTest::newRow("3gp") << "3gp" << "176x144" << AudioVideo;
    QTest::newRow("mp3") << "mp3" << QString() << QStringList{"audio"};
    QTest::newRow("mp4 odd width") << "mp4" << "853x480" << AudioVideo;
    QTest::newRow("wmv odd sides") << "wmv" << "51x51" << AudioVideo;
    QTest::newRow("mkv odd large") << "mkv" << "1999x1999" << AudioVideo;
}

void TestConverterFront::RealConversion()
{
    QFETCH(QString, Extension);
    QFETCH(QString, Size);
    QFETCH(QStringList, Streams);
    if (FClip.isEmpty()) {
        FClip = FDir.filePath(QString::fromUtf8("source clip \"ä\".avi"));
        QVERIFY(test::MakeClip(FClip, 2));
    }
    const QString Output =
        FDir.filePath(QStringLiteral("-out %1.%2").arg(QString::fromLatin1(QTest::currentDataTag()), Extension));
    ConversionRequest Request{FClip, Output, Size, Size.isEmpty(), 8, Front};
    QCOMPARE(test::RunToEnd(MakeCommandLine(Request)), 0);
    QVERIFY(QFileInfo(Output).size() > 0);
    QCOMPARE(test::StreamKinds(Output), Streams);
}

QTEST_GUILESS_MAIN(TestConverterFront)
#include "tst_converterfront.moc"
