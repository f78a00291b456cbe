// Sources as users have them, each converted into the formats it concerns
// (most into every format) through the converter front with the program's own
// words at quality 8, and each output read back with the engine's own tools.
#include "CommandLine.h"
#include "EngineLookup.h"
#include "FrontArgs.h"
#include "FrontInterface.h"
#include "InputSummary.h"
#include "SourceProbe.h"
#include "OutputReservation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

using namespace rendolia;

namespace {

const QString Front = QStringLiteral(RENDOLIA_PROGRAM_DIR "ffmpeg");

struct TSource {
    const char *Name;
    QString File;
    QStringList Make;        // the engine's words that make it, up to the file name
    QSize Shown;             // as players show it; empty: no picture
    int Channels;            // 0: no sound
    QStringList Into = {};   // the formats it concerns; empty: every format
    QSize Chosen = {};       // the size chosen in the program; empty: the source's own
    bool FlashAndBeep = false; // a white frame and a beep at the same moment
    bool Tagged = false;       // a title, an author, a creation date and chapters (tests/data/tagged.ffmeta)
    bool Woven = false;        // its frames are woven from fields, whatever its probe tells of their order
};

// What the program's words for a format give with today's engine.
struct TFormat {
    const char *Extension;
    const char *VideoCodec; // nullptr: the format holds no picture
    bool EvenSides;         // the video encoder takes even sides only
    int Smallest;           // the least side the video encoder takes
    const char *AudioCodec; // nullptr: the format holds no sound
    int MaxChannels;        // the encoder's limit, or the line's own channel count
    bool IndexAtFront = false; // the index before the media data, for playing while the file arrives
    // What of the source's own the format holds, as the engine's probe reads it back:
    // "tags" (title, author), "date" (creation), "chapters".
    const char *Keeps = "";
};

const TFormat Formats[] = {
    {"mp4", "h264", true, 2, "aac", 8, true, "tags date chapters"},
    {"flv", "h264", true, 2, "aac", 8, false, "tags date"},
    {"mkv", "h264", true, 2, "aac", 8, false, "tags date chapters"},
    {"mpg", "mpeg1video", false, 1, "mp2", 2},
    {"avi", "mpeg4", false, 1, "mp3", 2, false, "tags"},
    {"mov", "h264", true, 2, "aac", 8, true, "tags date chapters"},
    // Windows Media keeps no creation date of the source's.
    {"wmv", "wmv2", true, 2, "wmav2", 2, false, "tags chapters"},
    // 3GP writes the title and author as 3GPP boxes, which the probe does not read.
    {"3gp", "h263", true, 2, "aac", 1, true, "date chapters"},
    {"mp3", nullptr, false, 1, "mp3", 2, false, "tags date chapters"},
    // SVT-AV1 takes no side below 64.
    {"webm", "av1", true, 64, "opus", 8, false, "tags date chapters"},
    {"gif", "gif", false, 1, nullptr, 0},
};

// What sites take as an animated picture: at most 480 wide, at most 12.5 frames a second.
const int AnimatedWidth = 480;
const double AnimatedRate = 12.5;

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

QStringList Sound(double Seconds, const QString &Layout = QStringLiteral("mono"), int SampleRate = 44100)
{
    return Lavfi(QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2,aformat=channel_layouts=%3")
                     .arg(SampleRate)
                     .arg(Seconds)
                     .arg(Layout));
}

const QStringList QuickH264 = {"-c:v", "libx264", "-preset", "ultrafast"};
const QStringList QuickVp9 = {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8"};
const QStringList QuickHevc10 = {"-pix_fmt", "yuv420p10le", "-c:v", "libx265", "-preset", "ultrafast",
                                 "-x265-params", "log-level=error"};
const QStringList VideoFormats = {"mp4", "flv", "mkv", "mpg", "avi", "mov", "wmv", "3gp", "webm", "gif"};

// High dynamic range as phones record it: 10-bit HEVC tagged BT.2020 with PQ or HLG.
QStringList PhoneHdr(const char *Transfer)
{
    return Picture(QStringLiteral("160x120"), 1) + Sound(1) + QuickHevc10
           + QStringList{"-color_primaries", "bt2020", "-color_trc", QString::fromLatin1(Transfer), "-colorspace",
                         "bt2020nc", "-c:a", "aac"};
}

QList<TSource> Sources()
{
    const QString Small = QStringLiteral("320x240");
    const QStringList CamcorderDv =
        Lavfi(QStringLiteral("testsrc2=size=720x576:rate=50:duration=1,tinterlace=interleave_bottom,setfield=bff"))
        + Sound(1, QStringLiteral("stereo"), 48000)
        + QStringList{"-c:v", "dvvideo", "-pix_fmt", "yuv420p", "-aspect", "16:9", "-c:a", "pcm_s16le"};
    const QStringList OnePixel = Lavfi(QStringLiteral("color=c=red:size=1x1:rate=25:duration=1,format=rgb24"))
                                 + Sound(1) + QStringList{"-c:v", "ffv1", "-c:a", "flac"};
    const QStringList Strip = Picture(QStringLiteral("4000x16"), 1, 25, "testsrc") + Sound(1)
                              + QStringList{"-pix_fmt", "yuv420p"} + QuickH264 + QStringList{"-c:a", "aac"};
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

        // Slow pictures and thin sound, which MPEG-1 does not take as they are.
        {.Name = "old phone: 15 fps, 8 kHz",
         .File = "phone.3gp",
         .Make = Picture(QStringLiteral("176x144"), 1, 15) + Sound(1, QStringLiteral("mono"), 8000)
                 + QStringList{"-c:v", "h263", "-c:a", "aac"},
         .Shown = QSize(176, 144),
         .Channels = 1,
         .Into = {"mpg"}},
        {.Name = "animation: 10 fps", .File = "anim.gif", .Make = Picture(QStringLiteral("160x120"), 1, 10),
         .Shown = QSize(160, 120), .Channels = 0, .Into = {"mpg"}},
        {.Name = "slides: 1 fps, 22.05 kHz",
         .File = "slides.flv",
         .Make = Picture(QStringLiteral("160x120"), 2, 1) + Sound(2, QStringLiteral("mono"), 22050)
                 + QStringList{"-c:v", "flv", "-c:a", "libmp3lame"},
         .Shown = QSize(160, 120),
         .Channels = 1,
         .Into = {"mpg"}},
        {.Name = "single picture", .File = "still.jpg",
         .Make = Picture(QStringLiteral("160x120"), 1) + QStringList{"-frames:v", "1"}, .Shown = QSize(160, 120),
         .Channels = 0, .Into = {"mpg"}},
        // A TV recording: fields of a 50 Hz picture woven into 25 frames.
        {.Name = "interlaced",
         .File = "tv.ts",
         .Make = Lavfi(QStringLiteral("testsrc2=size=320x240:rate=50:duration=2,tinterlace=interleave_top,setfield=tff"))
                 + Sound(2, QStringLiteral("stereo"), 48000)
                 + QStringList{"-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-top", "1", "-q:v", "3", "-c:a", "mp2"},
         .Shown = QSize(320, 240),
         .Channels = 2,
         .Into = VideoFormats},
        {.Name = "music with a cover",
         .File = "cover.mp3",
         .Make = Sound(2) + Lavfi(QStringLiteral("testsrc2=size=300x300:rate=1:duration=1"))
                 + QStringList{"-map", "0", "-map", "1", "-c:a", "libmp3lame", "-c:v", "png", "-disposition:v",
                               "attached_pic"},
         .Shown = QSize(300, 300),
         .Channels = 1,
         .Into = {"mp4", "mov", "3gp", "mp3"}},
        {.Name = "hdr pq", .File = "pq.mp4", .Make = PhoneHdr("smpte2084"), .Shown = QSize(160, 120), .Channels = 1,
         .Into = VideoFormats},
        {.Name = "hdr hlg", .File = "hlg.mov", .Make = PhoneHdr("arib-std-b67"), .Shown = QSize(160, 120),
         .Channels = 1, .Into = {"mp4", "mov"}},
        // The sound starts half a second after the picture; flash and beep at 1 s.
        {.Name = "late sound",
         .File = "late.mkv",
         .Make = Lavfi(QStringLiteral("color=c=black:size=160x120:rate=25:duration=2,"
                                      "drawbox=color=white:thickness=fill:enable='between(t,1,1.035)'"))
                 + QStringList{"-itsoffset", "0.5"}
                 + Lavfi(QStringLiteral("aevalsrc='if(between(t,0.5,0.6),sin(2*PI*1000*t),0)':s=44100:d=1.5"))
                 + QuickH264 + QStringList{"-c:a", "flac"},
         .Shown = QSize(160, 120),
         .Channels = 1,
         .Into = {"avi", "mpg", "mp4", "wmv"},
         .FlashAndBeep = true},
        {.Name = "96 kHz 24-bit sound",
         .File = "hires.mov",
         .Make = Picture(QStringLiteral("160x120"), 1) + Sound(1, QStringLiteral("stereo"), 96000) + QuickH264
                 + QStringList{"-c:a", "pcm_s24le"},
         .Shown = QSize(160, 120),
         .Channels = 2,
         .Into = {"mp4", "flv", "mkv", "mov", "wmv"}},
        // Shapes that MPEG-1's few pixel shapes would distort at a chosen size.
        {.Name = "portrait at 640x480", .File = "portrait.mp4", .Make = {}, .Shown = QSize(1080, 1920),
         .Channels = 1, .Into = {"mpg"}, .Chosen = QSize(640, 480)},
        {.Name = "cinema at 640x480",
         .File = "cinema.mp4",
         .Make = Picture(QStringLiteral("478x200"), 1) + Sound(1) + QuickH264 + QStringList{"-c:a", "aac"},
         .Shown = QSize(478, 200),
         .Channels = 1,
         .Into = {"mpg"},
         .Chosen = QSize(640, 480)},
        // A chosen size is a box: the picture fits inside it as shown, with square pixels.
        {.Name = "portrait at 1280x720", .File = "portrait.mp4", .Make = {}, .Shown = QSize(1080, 1920),
         .Channels = 1, .Into = {"mp4", "flv", "mkv", "avi", "mov", "wmv", "3gp", "webm", "gif"}, .Chosen = QSize(1280, 720)},
        {.Name = "upright portrait at 1280x720",
         .File = "upright.mp4",
         .Make = Picture(QStringLiteral("270x480"), 1) + Sound(1) + QuickH264 + QStringList{"-c:a", "aac"},
         .Shown = QSize(270, 480),
         .Channels = 1,
         .Into = {"mp4", "avi", "wmv", "3gp", "webm", "mpg"},
         .Chosen = QSize(1280, 720)},
        {.Name = "4:3 at 1280x720",
         .File = "fourthree.mkv",
         .Make = Picture(QStringLiteral("320x240"), 1) + Sound(1) + QuickH264 + QStringList{"-c:a", "aac"},
         .Shown = QSize(320, 240),
         .Channels = 1,
         .Into = {"mp4", "flv", "mkv", "avi", "mov", "wmv", "3gp", "webm", "gif", "mpg"},
         .Chosen = QSize(1280, 720)},
        {.Name = "tagged, with chapters",
         .File = "tagged.mp4",
         .Make = Picture(QStringLiteral("320x240"), 2) + Sound(2)
                 + QStringList{"-f", "ffmetadata", "-i", QStringLiteral(RENDOLIA_TEST_DATA_DIR "tagged.ffmeta"), "-map",
                               "0", "-map", "1", "-map_metadata", "2", "-map_chapters", "2"}
                 + QuickH264 + QStringList{"-c:a", "aac"},
         .Shown = QSize(320, 240),
         .Channels = 1,
         .Tagged = true},
        // A DV camcorder's tape: bottom field first, wide pixels; the probe knows no field order.
        {.Name = "camcorder DV",
         .File = "camcorder.dv",
         .Make = CamcorderDv,
         .Shown = QSize(720, 576),
         .Channels = 2,
         // A GIF is narrowed by the shown shape, which the checks below take from square pixels.
         .Into = QStringList(VideoFormats).filter(QRegularExpression(QStringLiteral("^(?!gif$)"))),
         .Woven = true},
        {.Name = "camcorder DV at 640x480", .File = "camcorder.dv", .Make = CamcorderDv, .Shown = QSize(720, 576),
         .Channels = 2, .Into = {"mp4", "avi", "wmv", "gif"}, .Chosen = QSize(640, 480), .Woven = true},
        // A broadcast recording of two programs: engines take the larger picture and the more channels.
        {.Name = "two programs",
         .File = "programs.ts",
         .Make = Picture(QStringLiteral("320x180"), 1) + Sound(1)
                 + Lavfi(QStringLiteral("testsrc2=size=480x270:rate=50:duration=1,tinterlace=interleave_top,setfield=tff"))
                 + Sound(1, QStringLiteral("5.1"), 48000)
                 + QStringList{"-map", "0:v", "-map", "1:a", "-map", "2:v", "-map", "3:a", "-c:v:0", "libx264",
                               "-preset", "ultrafast", "-c:a:0", "aac", "-c:v:1", "mpeg2video", "-flags:v:1",
                               "+ilme+ildct", "-c:a:1", "ac3", "-program", "title=One:st=0:st=1", "-program",
                               "title=Two:st=2:st=3"},
         .Shown = QSize(320, 180),
         .Channels = 1},
        // Two sound tracks, neither marked the default: engines differ in which they take.
        {.Name = "two sound tracks",
         .File = "tracks.mkv",
         .Make = Picture(QStringLiteral("320x240"), 1) + Sound(1, QStringLiteral("stereo")) + Sound(1, QStringLiteral("5.1"))
                 + QStringList{"-map", "0", "-map", "1", "-map", "2"} + QuickH264
                 + QStringList{"-c:a", "aac", "-disposition:a:0", "0", "-disposition:a:1", "0"},
         .Shown = QSize(320, 240),
         .Channels = 2,
         .Into = {"mp4", "mkv"}},
        // Full range, as some phones record it; VP9 comes out of the decoder unmarked by its pixel format.
        {.Name = "full range h264",
         .File = "full.mp4",
         .Make = Picture(QStringLiteral("160x120"), 1) + Sound(1) + QStringList{"-pix_fmt", "yuvj420p"} + QuickH264
                 + QStringList{"-c:a", "aac"},
         .Shown = QSize(160, 120),
         .Channels = 1,
         .Into = {"mp4"}},
        {.Name = "full range vp9",
         .File = "full.webm",
         .Make = Picture(QStringLiteral("160x120"), 1) + Sound(1) + QStringList{"-pix_fmt", "yuv420p", "-color_range", "pc"}
                 + QuickVp9 + QStringList{"-c:a", "libopus"},
         .Shown = QSize(160, 120),
         .Channels = 1,
         .Into = {"mp4", "flv", "mkv", "mov"}},
        // Slides or a camera at 1 fps, and an old phone's 15 fps with 8 kHz sound: into AVI the
        // MP3 encoder's start delay must move neither the picture nor the sound, nor may FLV
        // count the H.264 encoder's reordering into the length.
        {.Name = "slides with sound: 1 fps",
         .File = "slides1fps.mp4",
         .Make = Lavfi(QStringLiteral("color=c=black:size=160x120:rate=1:duration=5,"
                                      "drawbox=color=white:thickness=fill:enable='between(t,3,3.035)'"))
                 + Lavfi(QStringLiteral("aevalsrc='if(between(t,3,3.1),sin(2*PI*1000*t),0)':s=44100:d=5")) + QuickH264
                 + QStringList{"-c:a", "aac"},
         .Shown = QSize(160, 120),
         .Channels = 1,
         .Into = {"avi", "flv", "wmv", "mp4", "mkv", "mov", "webm"},
         .FlashAndBeep = true},
        {.Name = "phone with sound: 15 fps, 8 kHz",
         .File = "phone15.3gp",
         .Make = Lavfi(QStringLiteral("color=c=black:size=176x144:rate=15:duration=3,"
                                      "drawbox=color=white:thickness=fill:enable='between(t,2,2.035)'"))
                 + Lavfi(QStringLiteral("aevalsrc='if(between(t,2,2.1),sin(2*PI*1000*t),0)':s=8000:d=3"))
                 + QStringList{"-c:v", "mpeg4", "-c:a", "aac"},
         .Shown = QSize(176, 144),
         .Channels = 1,
         .Into = {"avi"},
         .FlashAndBeep = true},
        // A studio file: one sound channel a track, the first two left and right.
        {.Name = "four mono tracks",
         .File = "studio.mxf",
         .Make = Picture(QStringLiteral("320x240"), 1) + Sound(1, QStringLiteral("mono"), 48000)
                 + Sound(1, QStringLiteral("mono"), 48000) + Sound(1, QStringLiteral("mono"), 48000)
                 + Sound(1, QStringLiteral("mono"), 48000)
                 + QStringList{"-map", "0", "-map", "1", "-map", "2", "-map", "3", "-map", "4", "-c:v", "mpeg2video",
                               "-c:a", "pcm_s16le"},
         .Shown = QSize(320, 240),
         .Channels = 2},
        // Sizes at the edge: a single pixel, and a strip far wider than tall.
        {.Name = "one pixel",
         .File = "pixel.mkv",
         .Make = OnePixel,
         .Shown = QSize(1, 1),
         .Channels = 1},
        {.Name = "strip 4000x16",
         .File = "strip.mp4",
         .Make = Strip,
         .Shown = QSize(4000, 16),
         .Channels = 1},
        {.Name = "one pixel at 640x480", .File = "pixel.mkv",
         .Make = OnePixel,
         .Shown = QSize(1, 1), .Channels = 1, .Into = {"mp4", "wmv", "webm"}, .Chosen = QSize(640, 480)},
        {.Name = "strip 4000x16 at 1280x720", .File = "strip.mp4",
         .Make = Strip,
         .Shown = QSize(4000, 16), .Channels = 1, .Into = {"mp4", "mkv", "avi", "wmv", "gif"},
         .Chosen = QSize(1280, 720)},
        {.Name = "dci 4k",
         .File = "dci4k.mp4",
         .Make = Picture(QStringLiteral("4096x2160"), 0.2) + Sound(0.2) + QuickH264 + QStringList{"-c:a", "aac"},
         .Shown = QSize(4096, 2160),
         .Channels = 1,
         .Into = {"mpg"}},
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

QString MakeSource(const QDir &Folder, const TSource &Source)
{
    const QString Path = Folder.filePath(Source.File);
    if (!Source.Make.isEmpty())
        return RunEngine(Source.Make + QStringList{Path});
    const QString Landscape = Folder.filePath(QStringLiteral("landscape.mp4"));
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
    int SampleRate = 0;
    double FrameRate = 0;
    QString FieldOrder;
    QString Profile;
    QStringList Colour; // primaries, transfer, matrix
    QString Range;
    bool Cover = false;
    double PixelShape = 1; // the sample aspect ratio; 1 where the file gives none
};

double ReadRate(const QString &Text, QChar Between = u'/')
{
    const QStringList Parts = Text.split(Between);
    return Parts.size() == 2 && Parts[1].toDouble() > 0 ? Parts[0].toDouble() / Parts[1].toDouble() : 0;
}

// The streams of a file as ffprobe reads them; the shown size takes the
// rotation into account.
QList<TStream> ProbeStreams(const QString &Path)
{
    QProcess Probe;
    Probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries",
                 "stream=codec_type,codec_name,profile,pix_fmt,width,height,channels,sample_rate,r_frame_rate,field_order,"
                 "color_primaries,color_transfer,color_space,color_range,sample_aspect_ratio:stream_side_data=rotation:stream_disposition=attached_pic",
                 "-of", "json", Path});
    if (!Probe.waitForFinished(60000))
        return {};
    QList<TStream> Streams;
    const QJsonArray List = QJsonDocument::fromJson(Probe.readAllStandardOutput()).object()["streams"].toArray();
    for (const QJsonValue &Value : List) {
        const QJsonObject Object = Value.toObject();
        TStream Stream{Object["codec_type"].toString(),
                       Object["codec_name"].toString(),
                       Object["pix_fmt"].toString(),
                       QSize(Object["width"].toInt(), Object["height"].toInt()),
                       Object["channels"].toInt(),
                       Object["sample_rate"].toString().toInt(),
                       ReadRate(Object["r_frame_rate"].toString()),
                       Object["field_order"].toString(),
                       Object["profile"].toString(),
                       {Object["color_primaries"].toString(), Object["color_transfer"].toString(),
                        Object["color_space"].toString()},
                       Object["color_range"].toString(),
                       Object["disposition"].toObject()["attached_pic"].toInt() == 1};
        if (const double Pixel = ReadRate(Object["sample_aspect_ratio"].toString(), u':'); Pixel > 0)
            Stream.PixelShape = Pixel;
        for (const QJsonValue &Side : Object["side_data_list"].toArray())
            if (std::abs(Side.toObject()["rotation"].toInt()) % 180 == 90) {
                Stream.Shown.transpose();
                Stream.PixelShape = 1 / Stream.PixelShape;
            }
        Streams << Stream;
    }
    return Streams;
}

// What a file holds of its own: "title", "artist" and "creation_time" from its
// tags, and "chapters" with their count.
QHash<QString, QString> OwnTags(const QString &Path)
{
    QProcess Probe;
    Probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format_tags:chapter=start_time", "-of",
                                           "json", Path});
    if (!Probe.waitForFinished(60000))
        return {};
    const QJsonObject Object = QJsonDocument::fromJson(Probe.readAllStandardOutput()).object();
    QHash<QString, QString> Tags;
    const QJsonObject Format = Object["format"].toObject()["tags"].toObject();
    for (auto Tag = Format.begin(); Tag != Format.end(); ++Tag)
        Tags.insert(Tag.key().toLower(), Tag.value().toString());
    Tags.insert(QStringLiteral("chapters"), QString::number(Object["chapters"].toArray().size()));
    return Tags;
}

// The first stream of a kind that is no cover, else the cover.
std::optional<TStream> FirstStream(const QList<TStream> &Streams, const QString &Kind)
{
    std::optional<TStream> Found;
    for (const TStream &Stream : Streams)
        if (Stream.Kind == Kind && (!Found || (Found->Cover && !Stream.Cover)))
            Found = Stream;
    return Found;
}

// What the engine logs while it decodes a file's streams to nothing.
QString DecodeLog(const QStringList &Words)
{
    QProcess Engine;
    Engine.setStandardInputFile(QProcess::nullDevice());
    Engine.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-nostats"} + Words);
    Engine.waitForFinished(120000);
    return QString::fromUtf8(Engine.readAllStandardError());
}

// Frames the engine's field detector finds woven from two fields, and those it finds progressive;
// only in the middle part given, where a picture has black bars, at whose edges it finds neither.
std::pair<int, int> WovenAndProgressive(const QString &Path, const QSize &Part = QSize())
{
    const QString Crop = Part.isEmpty() ? QString() : QStringLiteral("crop=%1:%2,").arg(Part.width()).arg(Part.height());
    const QRegularExpressionMatch Match =
        QRegularExpression(QStringLiteral("Multi frame detection: TFF: *(\\d+) BFF: *(\\d+) Progressive: *(\\d+)"))
            .match(DecodeLog({"-i", Path, "-map", "0:v:0", "-vf", Crop + "idet", "-f", "null", "-"}));
    if (!Match.hasMatch())
        return {-1, -1};
    return {Match.captured(1).toInt() + Match.captured(2).toInt(), Match.captured(3).toInt()};
}

// The part of the picture that is not black, as the engine's crop detector finds it.
QSize Content(const QString &Path)
{
    const QString Log = DecodeLog({"-i", Path, "-vf", "cropdetect=limit=16:round=2:reset=1", "-f", "null", "-"});
    QRegularExpressionMatchIterator Matches = QRegularExpression(QStringLiteral("crop=(\\d+):(\\d+):")).globalMatch(Log);
    QSize Last;
    while (Matches.hasNext()) {
        const QRegularExpressionMatch Match = Matches.next();
        Last = QSize(Match.captured(1).toInt(), Match.captured(2).toInt());
    }
    return Last;
}

// How far the beep comes after the flash, both read in one pass so that the
// streams keep their offsets; nothing when either is missing.
std::optional<double> BeepAfterFlash(const QString &Path)
{
    const QString Log =
        DecodeLog({"-i", Path, "-map", "0:v:0", "-vf",
                   "signalstats,metadata=mode=print:key=lavfi.signalstats.YAVG", "-f", "null", "-", "-map", "0:a:0",
                   "-af", "silencedetect=noise=-30dB:duration=0.05", "-f", "null", "-"});
    std::optional<double> Flash;
    std::optional<double> Beep;
    double FrameTime = 0;
    const QRegularExpression Time(QStringLiteral("pts_time:([-0-9.]+)"));
    const QRegularExpression Bright(QStringLiteral("lavfi\\.signalstats\\.YAVG=([0-9.]+)"));
    const QRegularExpression SoundStart(QStringLiteral("silence_end: ([-0-9.]+)"));
    for (const QString &Line : Log.split(u'\n')) {
        if (const auto Match = Time.match(Line); Match.hasMatch())
            FrameTime = Match.captured(1).toDouble();
        if (const auto Match = Bright.match(Line); Match.hasMatch() && !Flash && Match.captured(1).toDouble() > 128)
            Flash = FrameTime;
        if (const auto Match = SoundStart.match(Line); Match.hasMatch() && !Beep)
            Beep = Match.captured(1).toDouble();
    }
    if (!Flash || !Beep)
        return std::nullopt;
    return *Beep - *Flash;
}

// How long a file lasts as the engine's probe reads it; 0 when unknown.
double FileDuration(const QString &Path)
{
    QProcess Probe;
    Probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries", "format=duration", "-of", "default=noprint_wrappers=1:nokey=1", Path});
    if (!Probe.waitForFinished(60000))
        return 0;
    return Probe.readAllStandardOutput().trimmed().toDouble();
}

// Where a file's picture ends: its last frame's time and duration, where the
// format tells one; 0 when unknown.
double PictureEnd(const QString &Path)
{
    QProcess Probe;
    Probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                           "packet=pts_time,duration_time", "-of", "csv=p=0", Path});
    if (!Probe.waitForFinished(60000))
        return 0;
    double End = 0;
    for (const QByteArray &Line : Probe.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> Fields = Line.trimmed().split(',');
        // "N/A" reads as no duration.
        if (!Fields.isEmpty() && !Fields[0].isEmpty())
            End = std::max(End, Fields[0].toDouble() + (Fields.size() > 1 ? Fields[1].toDouble() : 0.0));
    }
    return End;
}

bool IsMpeg1Rate(double Rate)
{
    for (double Legal : {24000.0 / 1001, 24.0, 25.0, 30000.0 / 1001, 30.0, 50.0, 60000.0 / 1001, 60.0})
        if (std::abs(Rate - Legal) < 1e-3)
            return true;
    return false;
}

bool IsWhole(double Value)
{
    return Value >= 1 && std::abs(Value - std::round(Value)) < 1e-3;
}

// The names of a QuickTime-family file's top-level boxes, in their order.
QStringList TopLevelBoxes(const QString &Path)
{
    QFile File(Path);
    QStringList Names;
    if (!File.open(QIODevice::ReadOnly))
        return Names;
    while (!File.atEnd()) {
        const QByteArray Header = File.read(16);
        if (Header.size() < 8)
            break;
        quint64 Size = qFromBigEndian<quint32>(Header.constData());
        if (Size == 1 && Header.size() == 16)
            Size = qFromBigEndian<quint64>(Header.constData() + 8);
        else if (Size == 0)
            Size = quint64(File.size() - File.pos() + Header.size());
        Names << QString::fromLatin1(Header.mid(4, 4));
        if (Size < 8 || !File.seek(File.pos() - Header.size() + qint64(Size)))
            break;
    }
    return Names;
}

double Shape(const QSize &Size)
{
    return double(Size.width()) / Size.height();
}

// The shape as players show the picture: its pixels' shape counted in.
double ShownShape(const TStream &Stream)
{
    return Shape(Stream.Shown) * Stream.PixelShape;
}

QString AsText(const QSize &Size)
{
    return QStringLiteral("%1x%2").arg(Size.width()).arg(Size.height());
}

// The engine the front runs, as the front finds it: the one RENDOLIA_FFMPEG
// names (an older engine, say), else the first on PATH.
QString FrontEngine()
{
    const QString Named = qEnvironmentVariable(front::EngineVariable);
    return Named.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("ffmpeg")) : Named;
}

// Whether that engine has the filters that tone-map; without them an HDR
// source converts as before.
bool EngineToneMaps()
{
    QProcess Engine;
    Engine.start(FrontEngine(), {"-hide_banner", "-filters"});
    return Engine.waitForFinished(60000) && front::ListsToneMapFilters(Engine.readAllStandardOutput().toStdString());
}

// Where the account of a source that the front's engine gives before it
// converts would make the front choose other words than its probe's listing
// does: the format and both lines; nothing when they agree for every format.
QString AccountDisagrees(const QString &Path, const TSource &Source)
{
    const QString EnginePath = FrontEngine();
    const QString ProbePath = QString::fromStdString(
        front::FindProbe(EnginePath.toStdString(), qgetenv("PATH").constData()));
    QProcess Engine;
    Engine.setStandardInputFile(QProcess::nullDevice());
    Engine.start(EnginePath, {"-hide_banner", "-i", Path});
    QProcess Probe;
    QStringList ProbeWords;
    for (const std::string &Word : front::ProbeArguments(Path.toStdString()))
        ProbeWords << QString::fromStdString(Word);
    Probe.start(ProbePath, ProbeWords);
    if (!Engine.waitForFinished(60000) || !Probe.waitForFinished(60000))
        return QStringLiteral("the engine or its probe did not end");
    const auto Equipped = [](std::optional<front::TSourceDescription> Description) {
        if (Description)
            Description->ToneMapFilters = true;
        return Description;
    };
    const auto Told = Equipped(front::ReadInputSummary(Engine.readAllStandardError().toStdString(), Path.toStdString()));
    const auto Listed = Equipped(front::ParseProbeListing(Probe.readAllStandardOutput().toStdString()));
    if (!Told || !Listed)
        return QStringLiteral("the account or the listing did not read");
    for (const TFormat &Format : Formats) {
        const QString Extension = QString::fromLatin1(Format.Extension);
        const QSize Chosen = Extension == u"3gp" ? ThreeGpSize : Source.Chosen;
        const QString Size = Chosen.isEmpty() ? QString() : QStringLiteral("%1x%2").arg(Chosen.width()).arg(Chosen.height());
        std::vector<std::string> Words;
        for (const QString &Word : MakeCommandLine({Path, "/o/out." + Extension, Size, Size.isEmpty(), 8, Front}).Arguments)
            Words.push_back(Word.toStdString());
        const auto Line = [&Words](const std::optional<front::TSourceDescription> &Description) {
            QStringList List;
            for (const std::string &Word : front::RewriteArguments(Words, Description))
                List << QString::fromStdString(Word);
            return List.join(u' ');
        };
        if (Line(Told) != Line(Listed))
            return Extension + QStringLiteral(": told: ") + Line(Told) + QStringLiteral("; listed: ") + Line(Listed);
    }
    return QString();
}

struct TMade {
    QString Path;
    std::optional<TStream> Video;
    std::optional<TStream> Audio;
};

// The part of the whole that this run does, as CTest cuts it (tests/CMakeLists.txt):
// RENDOLIA_FRONTSOURCES_PART "sources" makes the sources in RENDOLIA_FRONTSOURCES_FOLDER
// and checks them, a format's extension converts them into that format, so that the
// formats' conversions spread over the cores. Unset (a run by hand): all of it.
const char PartVariable[] = "RENDOLIA_FRONTSOURCES_PART";
const char FolderVariable[] = "RENDOLIA_FRONTSOURCES_FOLDER";
// The formats that CTest gives a part each; the part of the sources checks
// that no format of the table above is left without one.
const char PartsVariable[] = "RENDOLIA_FRONTSOURCES_FORMATS";

} // namespace

class TestFrontSources : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void Source_data();
    void Source();
    void Conversion_data();
    void Conversion();

private:
    const TMade *Made(const TSource &Source, QString *Error);

    QTemporaryDir FDir; // the outputs, and the sources in a run by hand
    QString FSources;   // where the sources are
    bool FMakesSources = false;
    QList<int> FFormats; // the formats this run converts into
    QHash<QString, TMade> FMade; // source file -> what was made
    bool FToneMaps = false;
};

void TestFrontSources::initTestCase()
{
    QVERIFY(FDir.isValid());
    QVERIFY2(QFileInfo(Front).isExecutable(), "the converter front is not built");
    FToneMaps = EngineToneMaps();

    const QString Part = qEnvironmentVariable(PartVariable);
    FMakesSources = Part.isEmpty() || Part == u"sources";
    QStringList Extensions;
    for (int F = 0; F < int(std::size(Formats)); ++F) {
        Extensions << QString::fromLatin1(Formats[F].Extension);
        if (Part.isEmpty() || Part == Extensions.last())
            FFormats << F;
    }
    QVERIFY2(FMakesSources || !FFormats.isEmpty(), qPrintable(Part + QStringLiteral(" is no part")));
    FSources = Part.isEmpty() ? FDir.path() : qEnvironmentVariable(FolderVariable);
    QVERIFY2(!FSources.isEmpty(), "no folder for the sources");
    if (Part == u"sources") {
        // Made afresh: an older build's sources may have been made with other words.
        QDir(FSources).removeRecursively();
        QVERIFY(QDir().mkpath(FSources));
        // A format without its part would never be converted.
        QCOMPARE(qEnvironmentVariable(PartsVariable).split(u' ', Qt::SkipEmptyParts), Extensions);
    }
}

void TestFrontSources::Source_data()
{
    QTest::addColumn<int>("SourceIndex");

    const QList<TSource> List = Sources();
    QStringList Files;
    for (int S = 0; S < List.size(); ++S)
        if (!Files.contains(List[S].File)) {
            Files << List[S].File;
            QTest::addRow("%s", List[S].Name) << S;
        }
}

void TestFrontSources::Source()
{
    if (!FMakesSources)
        QSKIP("the sources are made and checked by a part of their own");
    QFETCH(int, SourceIndex);
    const TSource Source = Sources().at(SourceIndex);
    QString Error;
    const TMade *Made = this->Made(Source, &Error);
    QVERIFY2(Made, qPrintable(Error));
    QCOMPARE(Made->Video ? Made->Video->Shown : QSize(), Source.Shown);
    // The engine's own account settles the words of a run as the probe would.
    const QString Disagreement = AccountDisagrees(Made->Path, Source);
    QVERIFY2(Disagreement.isEmpty(), qPrintable(Disagreement));
    // The fixture is what it stands for: woven fields are seen as such.
    if (Made->Video && (Made->Video->FieldOrder == u"tt" || Source.Woven)) {
        const auto [Woven, Progressive] = WovenAndProgressive(Made->Path);
        QVERIFY2(Woven > Progressive, qPrintable(QStringLiteral("%1 %2").arg(Woven).arg(Progressive)));
    }
}

// What was made of a source: made at its first need where this run makes the
// sources, else found where the part of the sources made it.
const TMade *TestFrontSources::Made(const TSource &Source, QString *Error)
{
    if (!FMade.contains(Source.File)) {
        const QString Path = QDir(FSources).filePath(Source.File);
        *Error = FMakesSources ? MakeSource(FSources, Source)
                 : QFileInfo(Path).isFile() ? QString()
                                            : QStringLiteral("%1 was not made: the part of the sources comes first")
                                                  .arg(Source.File);
        if (!Error->isEmpty())
            return nullptr;
        const QList<TStream> Streams = ProbeStreams(Path);
        FMade.insert(Source.File, {Path, FirstStream(Streams, QStringLiteral("video")),
                                   FirstStream(Streams, QStringLiteral("audio"))});
    }
    return &FMade[Source.File];
}

void TestFrontSources::Conversion_data()
{
    QTest::addColumn<int>("SourceIndex");
    QTest::addColumn<int>("FormatIndex");
    QTest::addColumn<bool>("Converts");

    const QList<TSource> List = Sources();
    for (int S = 0; S < List.size(); ++S)
        for (int F : FFormats) {
            if (!List[S].Into.isEmpty() && !List[S].Into.contains(QString::fromLatin1(Formats[F].Extension)))
                continue;
            // Nothing to write: the source has nothing that the format holds.
            const bool Converts = (List[S].Channels > 0 && Formats[F].AudioCodec)
                                  || (List[S].Shown.isValid() && Formats[F].VideoCodec);
            QTest::addRow("%s -> %s", List[S].Name, Formats[F].Extension) << S << F << Converts;
        }
}

void TestFrontSources::Conversion()
{
    if (FFormats.isEmpty())
        QSKIP("each format's conversions are a part of their own");
    QFETCH(int, SourceIndex);
    QFETCH(int, FormatIndex);
    QFETCH(bool, Converts);
    const TSource Source = Sources().at(SourceIndex);
    const TFormat &Format = Formats[FormatIndex];
    QString Missing;
    const TMade *Found = this->Made(Source, &Missing);
    QVERIFY2(Found, qPrintable(Missing));
    const TMade &Made = *Found;

    const QString Extension = QString::fromLatin1(Format.Extension);
    const bool ThreeGp = Extension == u"3gp";
    const bool Mpg = Extension == u"mpg";
    const bool Gif = Extension == u"gif";
    const QSize Chosen = ThreeGp ? ThreeGpSize : Source.Chosen;
    const QString Output = FDir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u'>', u'_')
                                         + QStringLiteral(" converted.") + Extension);
    const QString SizeText = Chosen.isEmpty() ? QString() : QStringLiteral("%1x%2").arg(Chosen.width()).arg(Chosen.height());
    ConversionRequest Request{Made.Path, Output, SizeText, SizeText.isEmpty(), 8, Front};
    const TCommandLine Command = MakeCommandLine(Request);
    QProcess Process;
    Process.setStandardInputFile(QProcess::nullDevice());
    // Into the output reserved for it, as the program converts: the engine
    // then starts while the source is read, and starts again where the
    // source needs other words.
    TOutputReservation Reservation;
    if (Converts) {
        QCOMPARE(Reservation.Reserve(Output), TOutputReservation::TStatus::Reserved);
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QString::fromLatin1(front::ReservedOutputVariable), Reservation.Identity());
        Process.setProcessEnvironment(Environment);
    }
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

    // A cover that the sound format keeps beside the sound is no picture of the conversion.
    const QList<TStream> Streams = ProbeStreams(Output);
    QStringList Kinds;
    // Nor is the data track in which QuickTime files hold their chapters.
    for (const TStream &Stream : Streams)
        if (!(Stream.Cover && !Format.VideoCodec) && Stream.Kind != u"data")
            Kinds << Stream.Kind;
    Kinds.sort();
    QStringList Expected;
    if (Source.Channels > 0 && Format.AudioCodec)
        Expected << QStringLiteral("audio");
    if (Source.Shown.isValid() && Format.VideoCodec)
        Expected << QStringLiteral("video");
    QCOMPARE(Kinds, Expected);

    for (const TStream &Stream : Streams) {
        if (Stream.Kind == u"video" && Format.VideoCodec) {
            QCOMPARE(Stream.Codec, QString::fromLatin1(Format.VideoCodec));
            QVERIFY2(!Stream.Cover, "the picture is still marked as a cover");
            // 10-bit and 4:4:4 H.264 do not play on most players, nor do HDR colours on ordinary screens.
            // Nor does full range, which phones and browsers show too dark and too bright.
            if (Stream.Codec == u"h264") {
                QCOMPARE(Stream.PixelFormat, QStringLiteral("yuv420p"));
                QVERIFY2(Stream.Range != u"pc", "full range");
            }
            const QStringList Hdr = {"smpte2084", "arib-std-b67"};
            if (Stream.Codec == u"h264" && Hdr.contains(Made.Video->Colour[1]) && FToneMaps)
                QCOMPARE(Stream.Colour, (QStringList{"bt709", "bt709", "bt709"}));

            const QSize Original = Source.Shown;
            if (!Chosen.isEmpty() && (Mpg || ThreeGp)) {
                QCOMPARE(Stream.Shown, Chosen);
            } else if (!Chosen.isEmpty()) {
                // A box: inside it, one side the box's, the shape as the source is shown kept
                // within a pixel of even sides, square pixels for players that ignore their shape.
                const double Wanted = ShownShape(*Made.Video);
                const QSize Fitted = Wanted > Shape(Chosen) ? QSize(Chosen.width(), qRound(Chosen.width() / Wanted))
                                                            : QSize(qRound(Chosen.height() * Wanted), Chosen.height());
                const QString Seen = AsText(Stream.Shown) + QStringLiteral(" for ") + AsText(Fitted);
                QVERIFY2(Stream.Shown.width() <= Chosen.width() && Stream.Shown.height() <= Chosen.height(),
                         qPrintable(Seen));
                QVERIFY2(std::abs(Stream.Shown.width() - Fitted.width()) <= 1
                             && std::abs(Stream.Shown.height() - Fitted.height()) <= 1,
                         qPrintable(Seen));
                QVERIFY2(Stream.Shown.width() % 2 == 0 && Stream.Shown.height() % 2 == 0, qPrintable(Seen));
            } else if (Mpg && (Original.width() > 4095 || Original.height() > 4095)) {
                // MPEG-1 sides end at 4095: scaled down, the shape kept.
                QVERIFY2(Stream.Shown.width() <= 4095 && Stream.Shown.height() <= 4095,
                         qPrintable(QStringLiteral("%1x%2").arg(Stream.Shown.width()).arg(Stream.Shown.height())));
                QVERIFY(std::abs(Shape(Stream.Shown) / Shape(Original) - 1) < 0.01);
            } else if (Gif) {
                // Narrowed to what sites take, never widened, the shape kept to the nearest row.
                QCOMPARE(Stream.Shown.width(), std::min(Original.width(), AnimatedWidth));
                const double Height = Stream.Shown.width() / Shape(Original);
                QVERIFY2(std::abs(Stream.Shown.height() - Height) <= std::max(0.5, 0.01 * Height),
                         qPrintable(QStringLiteral("%1x%2").arg(Stream.Shown.width()).arg(Stream.Shown.height())));
            } else {
                // A picture smaller than the encoder takes is framed in black.
                QSize Shown = Original.expandedTo(QSize(Format.Smallest, Format.Smallest));
                if (Format.EvenSides)
                    Shown = QSize(Shown.width() & ~1, Shown.height() & ~1);
                QCOMPARE(Stream.Shown, Shown);
            }
            // At a chosen size, square pixels: many players ignore the pixel shape.
            if (!Chosen.isEmpty())
                QVERIFY2(Stream.PixelShape == 1, qPrintable(QString::number(Stream.PixelShape)));
            // MPEG-1 knows few pixel shapes, and 3GP's players mostly ignore it: at a chosen size the
            // picture keeps its shape inside black bars (for 3GP, where the source is chosen for it:
            // the crop detector takes the dark edges of some pictures for bars).
            const bool Padded = (Mpg || ThreeGp) && !Chosen.isEmpty();
            QSize Seen;
            if (Padded && !Source.Chosen.isEmpty()) {
                Seen = Content(Output);
                QVERIFY2(std::abs(Shape(Seen) * Stream.PixelShape / ShownShape(*Made.Video) - 1) < 0.03,
                         qPrintable(QStringLiteral("%1x%2").arg(Seen.width()).arg(Seen.height())));
            }
            // MPEG-1 keeps the source's rate where it may; a slower source's frames repeat evenly.
            if (Mpg && !Made.Video->Cover) {
                const double Rate = Made.Video->FrameRate;
                QVERIFY2(IsMpeg1Rate(Stream.FrameRate), qPrintable(QString::number(Stream.FrameRate)));
                if (IsMpeg1Rate(Rate))
                    QCOMPARE(Stream.FrameRate, Rate);
                else if (Rate < 24)
                    QVERIFY2(IsWhole(Stream.FrameRate / Rate), qPrintable(QString::number(Stream.FrameRate)));
            }
            if (Gif) {
                QVERIFY2(Stream.FrameRate <= AnimatedRate + 1e-3, qPrintable(QString::number(Stream.FrameRate)));
                QVERIFY2(Stream.FrameRate >= std::min(Made.Video->FrameRate, AnimatedRate) - 1e-3,
                         qPrintable(QString::number(Stream.FrameRate)));
            }
            const QStringList Interlaced = {"tt", "bb", "tb", "bt"};
            // A GIF's dither reads as woven lines to the field detector.
            if ((Source.Woven || Interlaced.contains(Made.Video->FieldOrder)) && !Gif) {
                const auto [Woven, Progressive] = WovenAndProgressive(Output, Seen);
                // The detector judges no frame of a small picture in black bars: none woven is enough there.
                QVERIFY2(Progressive > 4 * Woven || (Padded && Woven == 0), qPrintable(QStringLiteral("%1 %2").arg(Woven).arg(Progressive)));
            }
        } else if (Stream.Kind == u"audio") {
            QCOMPARE(Stream.Codec, QString::fromLatin1(Format.AudioCodec));
            // The AAC that every player takes.
            if (Stream.Codec == u"aac")
                QCOMPARE(Stream.Profile, QStringLiteral("LC"));
            // Downmixed only as far as the encoder needs.
            QVERIFY2(Stream.Channels <= Format.MaxChannels, qPrintable(QString::number(Stream.Channels)));
            QVERIFY2(Stream.Channels >= std::min(Source.Channels, Format.MaxChannels),
                     qPrintable(QString::number(Stream.Channels)));
            // The source's own track, never one of more channels (WMA is given two from one).
            QVERIFY2(Stream.Channels <= std::max(Source.Channels, 2), qPrintable(QString::number(Stream.Channels)));
            // A rate the format's players take, the source's own where it is one.
            const int Rate = Made.Audio->SampleRate;
            const QList<int> Mpeg1Rates = {32000, 44100, 48000};
            if (ThreeGp) {
                QCOMPARE(Stream.SampleRate, 8000); // the program's own
            } else if (Stream.Codec == u"opus") {
                QCOMPARE(Stream.SampleRate, 48000); // Opus's own, whatever it was given
            } else if (Mpg) {
                QVERIFY2(Mpeg1Rates.contains(Stream.SampleRate), qPrintable(QString::number(Stream.SampleRate)));
                if (Mpeg1Rates.contains(Rate))
                    QCOMPARE(Stream.SampleRate, Rate);
            } else if (Extension == u"avi" && Made.Video && Rate < 32000) {
                // The MP3 encoder's start delay, which AVI plays as silence, is short at this rate.
                QCOMPARE(Stream.SampleRate, 44100);
            } else {
                QVERIFY2(Stream.SampleRate <= 48000, qPrintable(QString::number(Stream.SampleRate)));
                if (Rate <= 48000)
                    QCOMPARE(Stream.SampleRate, Rate);
            }
        }
    }

    if (Source.Tagged) {
        const QHash<QString, QString> Tags = OwnTags(Output);
        const QStringList Keeps = QString::fromLatin1(Format.Keeps).split(u' ', Qt::SkipEmptyParts);
        if (Keeps.contains(u"tags")) {
            QCOMPARE(Tags.value(QStringLiteral("title")), QStringLiteral("Holiday"));
            QCOMPARE(Tags.value(QStringLiteral("artist")), QStringLiteral("Ann"));
        }
        if (Keeps.contains(u"date"))
            QVERIFY2(Tags.value(QStringLiteral("creation_time")).startsWith(u"2020-01-02T03:04:05"),
                     qPrintable(Tags.value(QStringLiteral("creation_time"))));
        if (Keeps.contains(u"chapters"))
            QCOMPARE(Tags.value(QStringLiteral("chapters")), QStringLiteral("2"));
    }

    // Plays again and again, as animated pictures on the web do.
    if (Gif) {
        QFile File(Output);
        QVERIFY(File.open(QIODevice::ReadOnly));
        QVERIFY2(File.readAll().contains(QByteArray("NETSCAPE2.0\x03\x01\x00\x00", 15)),
                 "the picture does not loop forever");
    }
    // Every picture and sound decodes without an error.
    const QString Errors = DecodeLog({"-v", "error", "-i", Output, "-f", "null", "-"});
    QVERIFY2(Errors.trimmed().isEmpty(), qPrintable(Errors.left(600)));

    if (Format.IndexAtFront) {
        const QStringList Boxes = TopLevelBoxes(Output);
        QVERIFY2(Boxes.contains(QStringLiteral("moov")) && Boxes.contains(QStringLiteral("mdat"))
                     && Boxes.indexOf(QStringLiteral("moov")) < Boxes.indexOf(QStringLiteral("mdat")),
                 qPrintable(Boxes.join(u' ')));
    }

    if (Source.FlashAndBeep && Format.VideoCodec) {
        // Windows Media gives each stream the file's length from the stream's own start: late sound reads long.
        if (Extension != u"wmv") {
            const double Before = FileDuration(Made.Path);
            const double After = FileDuration(Output);
            QVERIFY2(std::abs(After - Before) <= 0.2,
                     qPrintable(QStringLiteral("%1 s for %2 s").arg(After).arg(Before)));
        }
        // The picture lasts as long as the source's, also where the format writes no frame durations.
        const double PictureWas = PictureEnd(Made.Path);
        const double PictureIs = PictureEnd(Output);
        QVERIFY2(std::abs(PictureIs - PictureWas) <= 0.2,
                 qPrintable(QStringLiteral("the picture ends at %1 s, the source's at %2 s").arg(PictureIs).arg(PictureWas)));
        const std::optional<double> Offset = BeepAfterFlash(Output);
        QVERIFY2(Offset, "no flash or no beep found");
        QVERIFY2(std::abs(*Offset) <= 0.040, qPrintable(QStringLiteral("the beep comes %1 s after the flash").arg(*Offset)));
    }
}

QTEST_GUILESS_MAIN(TestFrontSources)
#include "tst_frontsources.moc"
