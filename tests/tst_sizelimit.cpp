/*
 * Checks the size limit on three levels: the rule functions called directly, the converter front
 * run as a child process on real clips, and the program's own conversion run around that front.
 * The clips are encoded once, before the first test, into a folder the tests share. Results are
 * judged by their size, by ffprobe and ffmpeg, and by what the front writes to its error output.
 * Environment variables lead the front to folders the tests watch and, where the engine's starts
 * matter, to a script that logs each start before it calls the real engine.
 */
#include "CacheFolder.h"
#include "ConversionRun.h"
#include "FrontInterface.h"
#include "SizeLimit.h"
#include "SizeLimitRule.h"
#include "TestTools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace rendolia;

namespace {

const QString Front = QStringLiteral(RENDOLIA_PROGRAM_DIR "ffmpeg");

// The converter's words per format at the window's default quality, as the
// program passes them.
QStringList FormatWords(const QString &Extension)
{
    // The same words serve the plain and the limited run of a format, which lets
    // PlainLineWhereItFits compare the two packet by packet.
    if (Extension == u"mp4" || Extension == u"mkv" || Extension == u"flv")
        return {"-threads", "0", "-cqp", "26", "-vcodec", "libx264", "-acodec", "libfaac", "-ab", "128kb"};
    if (Extension == u"avi")
        return {"-qscale", "4", "-f", "avi", "-acodec", "libmp3lame", "-ab", "192kb"};
    if (Extension == u"mov")
        return {"-qscale", "4", "-f", "mov", "-acodec", "libfaac", "-ab", "128kb"};
    return {"-acodec", "libmp3lame", "-ab", "192kb"};
}

struct TFrontRun {
    // Stays -1 when the front does not start, runs past ten minutes or crashes, so that a check
    // for 0 or 1 fails in those cases.
    int ExitCode = -1;
    QByteArray Errors;
};

// The default is worked out at each call, so it holds the variables that initTestCase has set by
// then.
TFrontRun RunFront(const QStringList &Arguments, const QProcessEnvironment &Environment =
                                                     QProcessEnvironment::systemEnvironment())
{
    QProcess Process;
    Process.setProcessEnvironment(Environment);
    Process.start(Front, Arguments);
    TFrontRun Run;
    if (!Process.waitForFinished(600000) || Process.exitStatus() != QProcess::NormalExit)
        return Run;
    Run.ExitCode = Process.exitCode();
    Run.Errors = Process.readAllStandardError();
    return Run;
}

QStringList LimitedLine(const QString &Source, const QString &Output, qint64 Limit)
{
    // suffix() takes what follows the last dot, so "limited 0.8.mp4" still counts as mp4. The
    // output stays the last word, with the limit's pair just before it.
    return QStringList{"-i", Source} + FormatWords(QFileInfo(Output).suffix())
           + QStringList{QString::fromLatin1(front::SizeLimitOption), QString::number(Limit), Output};
}

// A clip of a kind that asks different things of a rate: a still picture,
// fast motion, grain.
bool MakeSource(const QString &Path, const QString &Picture, int Seconds)
{
    QProcess Ffmpeg;
    // Picture carries a %1 for its length. The sound is stored uncompressed and the picture at a
    // high quality, so the losses that count are made by the conversion under test.
    Ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i", Picture.arg(Seconds), "-f", "lavfi", "-i",
                  QStringLiteral("sine=frequency=440:duration=%1").arg(Seconds), "-c:v", "mpeg4", "-q:v", "2",
                  "-c:a", "pcm_s16le", "-shortest", Path});
    return Ffmpeg.waitForFinished(300000) && Ffmpeg.exitCode() == 0;
}

QString ProbeValue(const QString &Path, const QString &Entries)
{
    QProcess Probe;
    // csv=p=0 leaves bare values, as in "320,240". A failed probe gives an empty string, which
    // does not equal a size.
    Probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-select_streams", "v:0", "-show_entries", Entries, "-of", "csv=p=0", Path});
    Probe.waitForFinished(60000);
    return QString::fromUtf8(Probe.readAllStandardOutput()).trimmed();
}

// The digest of a file's packets: a container's own identifiers aside.
QByteArray PacketDigest(const QString &Path, const QString &Streams = QStringLiteral("0"))
{
    QProcess Ffmpeg;
    // -c copy passes the packets on undecoded, so equal digests mean that the encoders wrote the
    // same packets, not merely a similar picture. Streams narrows the choice, "0:v" to the
    // picture.
    Ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", Path, "-map", Streams, "-c", "copy", "-f", "md5", "-"});
    Ffmpeg.waitForFinished(300000);
    return Ffmpeg.exitCode() == 0 ? Ffmpeg.readAllStandardOutput().trimmed() : QByteArray("<failed>");
}

// Whether the engine decodes all of a file without a complaint.
bool Decodes(const QString &Path)
{
    QProcess Ffmpeg;
    Ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", Path, "-f", "null", "-"});
    // ffmpeg may get over a damaged packet and still exit with 0, so its error output has to be
    // empty as well; -v error keeps lesser messages out of it.
    return Ffmpeg.waitForFinished(300000) && Ffmpeg.exitCode() == 0 && Ffmpeg.readAllStandardError().isEmpty();
}

// A stand-in engine that marks each start in Marks and then runs the real
// one; Before runs before it and Extra after it, with "$out" the last word.
QString CountingEngine(const QTemporaryDir &Dir, const QString &Marks, const QByteArray &Extra = {},
                       const QByteArray &Before = {})
{
    // The mark is written first, so while a start runs the file has a line for it and for each
    // earlier one. The empty loop leaves the last argument in "$out". The real engine is named by
    // its full path, so that the script, also called ffmpeg, does not start itself. When the
    // engine fails, the script ends with its code and Extra is not run.
    return test::WriteScript(Dir, QStringLiteral("ffmpeg"),
                             "echo \"$*\" >> '" + Marks.toUtf8() + "'\n"
                             "for out; do :; done\n"
                             + Before + "'" + QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).toUtf8()
                                 + "' \"$@\" || exit $?\n"
                             + Extra);
}

} // namespace

// The clips and the folder serve the whole run, so each test must give its outputs names of their
// own. A test whose name begins with "Stop" belongs to the part that init can run apart.
class TestSizeLimit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void TakenOffTheLine();
    void TypedLimits_data();
    void TypedLimits();
    void FormatsThatTakeALimit();
    void Plans_data();
    void Plans();
    void NeverOverTheLimit_data();
    void NeverOverTheLimit();
    void PlainLineWhereItFits_data();
    void PlainLineWhereItFits();
    void StillPictureKeepsItsQuality_data();
    void StillPictureKeepsItsQuality();
    void TooLittleStartsNothing();
    void StaysOverIsNoResult();
    void ProgramTellsWhatTheLimitDid();
    void StopAtEachPassLeavesNothing_data();
    void StopAtEachPassLeavesNothing();
    void StopAtEachStageLeavesNothing_data();
    void StopAtEachStageLeavesNothing();

private:
    ConversionRequest LimitedRequest(const QString &Source, const QString &Output, qint64 Limit) const;

    QTemporaryDir FDir;
    QString FPassFolders; // where the front keeps its passes' statistics here
    QHash<QString, QString> FSources;
};

void TestSizeLimit::initTestCase()
{
    QVERIFY(FDir.isValid());
    QVERIFY2(QFileInfo(Front).isExecutable(), "the converter front is not built");
    // The passes' statistics go to a folder the tests watch, not the user's.
    FPassFolders = FDir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(FPassFolders));
    qputenv("TMPDIR", QFile::encodeName(FPassFolders));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(FDir.filePath(QStringLiteral("no cache"))));
    const struct {
        const char *Name;
        const char *Picture;
        int Seconds;
    } Kinds[] = {
        {"still", "color=c=teal:size=320x240:rate=25:duration=%1,drawtext=text=still:fontsize=40", 6},
        {"motion", "testsrc2=size=640x360:rate=30:duration=%1", 6},
        {"grain", "testsrc2=size=640x360:rate=25:duration=%1,noise=alls=40:allf=t", 5},
    };
    for (const auto &Kind : Kinds) {
        const QString Path = FDir.filePath(QString::fromLatin1(Kind.Name) + QStringLiteral(".avi"));
        if (!MakeSource(Path, QString::fromLatin1(Kind.Picture), Kind.Seconds)) {
            // An engine without the text filter still makes a still picture.
            QVERIFY(MakeSource(Path, QStringLiteral("color=c=teal:size=320x240:rate=25:duration=%1"), Kind.Seconds));
        }
        FSources.insert(QString::fromLatin1(Kind.Name), Path);
    }
    // A broadcast recording whose sound starts before its picture: containers of
    // even frames repeat the first picture until the picture starts.
    const QString SoundFirst = FDir.filePath(QStringLiteral("sound first.ts"));
    QProcess Ffmpeg;
    // -itsoffset moves the input that follows it, the picture, by 0.4 s; at 25 frames a second
    // that leaves a gap of ten frames for the container to fill.
    Ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=6", "-itsoffset", "0.4", "-f",
                  "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=6", "-map", "1:v", "-map", "0:a", "-c:v",
                  "libx264", "-c:a", "aac", "-f", "mpegts", SoundFirst});
    QVERIFY(Ffmpeg.waitForFinished(300000) && Ffmpeg.exitCode() == 0);
    FSources.insert(QStringLiteral("sound first"), SoundFirst);
}

void TestSizeLimit::init()
{
    // ctest runs the Stop cases as a part of their own, beside the rest.
    const QByteArray Part = qgetenv("RENDOLIA_SIZELIMIT_PART");
    const bool Stop = QByteArray(QTest::currentTestFunction()).startsWith("Stop");
    // With the part "stop" the Stop tests run and the others are skipped; with another name it is
    // the other way round; with none set, both run.
    if (!Part.isEmpty() && (Part == "stop") != Stop)
        QSKIP("in the other part");
}

void TestSizeLimit::TakenOffTheLine()
{
    std::vector<std::string> Line = {"-i", "a", "-rendolia-size-limit", "1000", "-ab", "32k", "b"};
    QCOMPARE(front::TakeSizeLimit(Line), std::optional<unsigned long long>(1000));
    QCOMPARE(Line, (std::vector<std::string>{"-i", "a", "-ab", "32k", "b"}));
    // A value that is no limit is taken off too: the engine would take it for an output.
    for (const char *Value : {"0", "-5", "12MB", ""}) {
        Line = {"-i", "a", "-rendolia-size-limit", Value, "b"};
        // No limit is reported for these. "12MB" shows that the number must be bare here, unlike
        // in the text that ParseSizeLimit reads.
        QCOMPARE(front::TakeSizeLimit(Line), std::nullopt);
        QCOMPARE(Line, (std::vector<std::string>{"-i", "a", "b"}));
    }
    // Three words in, three words out: were the option taken off with the word after it, the line
    // would lose "b", its output.
    Line = {"-i", "-rendolia-size-limit", "b"};
    QCOMPARE(front::TakeSizeLimit(Line), std::nullopt);
    QCOMPARE(Line.size(), std::size_t(3));
}

void TestSizeLimit::TypedLimits_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<qint64>("Bytes"); // -1: no limit

    // A megabyte is 1000000 bytes here, not 1048576, so 16 gives 16000000.
    QTest::newRow("number") << "16" << qint64(16000000);
    QTest::newRow("with unit") << "16 MB" << qint64(16000000);
    QTest::newRow("unit joined, any case") << "16mb" << qint64(16000000);
    QTest::newRow("decimal point") << "1.5 MB" << qint64(1500000);
    QTest::newRow("decimal comma") << " 2,25 " << qint64(2250000);
    QTest::newRow("zero") << "0 MB" << qint64(-1);
    QTest::newRow("other unit") << "1.5 GB" << qint64(-1);
    QTest::newRow("words") << "none" << qint64(-1);
    QTest::newRow("negative") << "-10" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
}

void TestSizeLimit::TypedLimits()
{
    QFETCH(QString, Text);
    QFETCH(qint64, Bytes);
    const std::optional<qint64> Read = ParseSizeLimit(Text);
    // Zero and negative texts count as no limit, so -1 can stand for that in the table without
    // meeting a real value.
    QCOMPARE(Read.value_or(-1), Bytes);
    // What the window shows reads back the same.
    if (Read)
        QCOMPARE(ParseSizeLimit(SizeLimitText(*Read)), Read);
}

void TestSizeLimit::FormatsThatTakeALimit()
{
    // The list is compared with its order, which is that of OutputFormats. A new format that takes
    // a limit has to be entered below at its place.
    QStringList Taking;
    for (const TOutputFormat &Format : OutputFormats)
        if (TakesSizeLimit(Format))
            Taking << QString::fromLatin1(Format.Extension);
    // FLV's line names H.264; MPEG-1, WMV's and 3GP's encoders miss a rate by far.
    QCOMPARE(Taking, (QStringList{"mp4", "flv", "mkv", "avi", "mov", "mp3"}));
}

void TestSizeLimit::Plans_data()
{
    QTest::addColumn<double>("Duration");
    QTest::addColumn<qint64>("Limit");
    QTest::addColumn<QSize>("Frame");
    QTest::addColumn<int>("AskedSound");
    QTest::addColumn<bool>("Fits");
    QTest::addColumn<bool>("Smaller");
    QTest::addColumn<bool>("SoundLowered");

    const QSize Full(1920, 1080);
    // The rate a limit allows is Limit * 8 / Duration. Here 25000000 bytes over 10 s give 20000
    // kbit/s; the next row has about 1333 for the same frame and must shrink it.
    QTest::newRow("ample budget keeps frame and sound") << 10.0 << qint64(25000000) << Full << 160 << true << false << false;
    QTest::newRow("minute of full HD in 10 MB shrinks") << 60.0 << qint64(10000000) << Full << 160 << true << true << false;
    QTest::newRow("odd shape shrinks to even sides") << 120.0 << qint64(10000000) << QSize(1278, 718) << 128 << true << true << true;
    QTest::newRow("small budget lowers the sound") << 300.0 << qint64(10000000) << QSize(640, 360) << 192 << true << true << true;
    QTest::newRow("two hours in 10 MB") << 7380.0 << qint64(10000000) << Full << 160 << false << false << true;
    // 5000000 * 8 / 600 gives about 66 kbit/s, well below the 192 asked for. An invalid QSize
    // means that there is no picture.
    QTest::newRow("sound alone fits by its rate") << 600.0 << qint64(5000000) << QSize() << 192 << true << false << true;
    QTest::newRow("sound alone too long") << 36000.0 << qint64(10000000) << QSize() << 192 << false << false << true;
}

void TestSizeLimit::Plans()
{
    QFETCH(double, Duration);
    QFETCH(qint64, Limit);
    QFETCH(QSize, Frame);
    QFETCH(int, AskedSound);
    front::TSizeInputs Inputs;
    Inputs.Duration = Duration;
    Inputs.Limit = static_cast<unsigned long long>(Limit);
    Inputs.Picture = Frame.isValid();
    Inputs.Sound = true;
    Inputs.Width = Frame.width();
    Inputs.Height = Frame.height();
    Inputs.SoundRate = AskedSound;
    Inputs.FewBitsPerPixel = true;
    const front::TSizePlan Plan = front::PlanSize(Inputs);

    QTEST(Plan.Fits, "Fits");
    QTEST(Plan.Smaller, "Smaller");
    QTEST(Plan.SoundRate < AskedSound, "SoundLowered");
    if (!Plan.Fits)
        return;
    // The rates fill the limit with room for the container, and no more.
    const double Bytes = (Plan.VideoRate + Plan.SoundRate) * 1000.0 / 8 * Duration;
    // Rates are in kbit/s, hence 1000 / 8. For 5000000 bytes over 600 s, the sound-only bounds of
    // 0.7 and 0.97 allow about 46.7 to 64.7 kbit/s. Above 0.97 the container would not have its
    // room; below the floor, quality would be given away.
    QVERIFY2(Bytes <= Limit * 0.97 && Bytes >= Limit * (Plan.VideoRate > 0 ? 0.9 : 0.7),
             qPrintable(QString::number(Bytes / Limit)));
    if (!Inputs.Picture)
        return;
    QVERIFY(Plan.Width <= Frame.width() && Plan.Height <= Frame.height());
    // With colour stored at half the width and height, as is usual for these codecs, both sides
    // must be even.
    QCOMPARE(Plan.Width % 2, 0);
    QCOMPARE(Plan.Height % 2, 0);
    // Rounding to even sides bends the shape a little: 640x360 is 1.778 and 426x240 is 1.775, well
    // inside 0.02.
    QVERIFY(qAbs(double(Plan.Width) / Plan.Height - double(Frame.width()) / Frame.height()) < 0.02);
}

void TestSizeLimit::NeverOverTheLimit_data()
{
    QTest::addColumn<QString>("Source");
    QTest::addColumn<QString>("Extension");
    QTest::addColumn<qint64>("Limit");
    QTest::addColumn<bool>("Smaller");
    QTest::addColumn<bool>("Filled"); // a still picture takes what it needs, which is little

    QTest::newRow("still mp4") << "still" << "mp4" << qint64(150000) << false << false;
    // 400000 bytes over six seconds are 533 kbit/s and keep the frame; the 120000 of the next row
    // are 160 kbit/s and must shrink it.
    QTest::newRow("motion mp4") << "motion" << "mp4" << qint64(400000) << false << true;
    QTest::newRow("motion mp4 small frame") << "motion" << "mp4" << qint64(120000) << true << true;
    QTest::newRow("motion flv") << "motion" << "flv" << qint64(400000) << false << true;
    QTest::newRow("grain mkv") << "grain" << "mkv" << qint64(500000) << false << true;
    QTest::newRow("grain mov") << "grain" << "mov" << qint64(300000) << false << true;
    QTest::newRow("grain avi") << "grain" << "avi" << qint64(600000) << true << true;
    QTest::newRow("motion avi") << "motion" << "avi" << qint64(1300000) << false << true;
    QTest::newRow("grain mp3") << "grain" << "mp3" << qint64(60000) << false << true;
    QTest::newRow("sound first mp4") << "sound first" << "mp4" << qint64(400000) << false << true;
    QTest::newRow("sound first avi") << "sound first" << "avi" << qint64(900000) << true << true;
}

void TestSizeLimit::NeverOverTheLimit()
{
    QFETCH(QString, Source);
    QFETCH(QString, Extension);
    QFETCH(qint64, Limit);
    QFETCH(bool, Smaller);
    QFETCH(bool, Filled);
    const QString Output = FDir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u'.' + Extension);
    const TFrontRun Run = RunFront(LimitedLine(FSources.value(Source), Output, Limit));
    QVERIFY2(Run.ExitCode == 0, Run.Errors.right(600).constData());

    const qint64 Size = QFileInfo(Output).size();
    QVERIFY2(Size <= Limit, qPrintable(QStringLiteral("%1 > %2").arg(Size).arg(Limit)));
    // The budget is used, not wasted: the plain line is far bigger for each of these.
    QVERIFY2(!Filled || Size >= Limit * 0.7, qPrintable(QStringLiteral("%1 of %2").arg(Size).arg(Limit)));
    QVERIFY(Decodes(Output));

    const QRegularExpression Said(QStringLiteral("^rendolia: frame made smaller: (\\d+x\\d+)$"),
                                  QRegularExpression::MultilineOption);
    const auto Match = Said.match(QString::fromUtf8(Run.Errors));
    // The front must speak of a smaller frame in the rows that expect one and be silent in the
    // others. The size it names is then held against the file, ffprobe's "426,240" being read as
    // "426x240".
    QCOMPARE(Match.hasMatch(), Smaller);
    if (Smaller)
        QCOMPARE(ProbeValue(Output, QStringLiteral("stream=width,height")).replace(u',', u'x'), Match.captured(1));
    // Every pass is told, numbered up to its count.
    QVERIFY(Run.Errors.contains("rendolia: pass 1 of "));
}

void TestSizeLimit::PlainLineWhereItFits_data()
{
    QTest::addColumn<QString>("Source");
    QTest::addColumn<QString>("Extension");

    QTest::addColumn<double>("Room"); // the limit over the plain file's size; 0: a limit far above any

    QTest::newRow("still mp4") << "still" << "mp4" << 0.0;
    QTest::newRow("motion mkv") << "motion" << "mkv" << 0.0;
    QTest::newRow("still mp3") << "still" << "mp3" << 0.0;
    // A still picture takes a fraction of what its quality words would give a busy one.
    QTest::newRow("still mp4 near its size") << "still" << "mp4" << 1.25;
    QTest::newRow("still avi near its size") << "still" << "avi" << 1.25;
}

void TestSizeLimit::PlainLineWhereItFits()
{
    QFETCH(QString, Source);
    QFETCH(QString, Extension);
    QFETCH(double, Room);
    const QString Tag = QString::fromLatin1(QTest::currentDataTag());
    const QString Plain = FDir.filePath(Tag + QStringLiteral(" plain.") + Extension);
    QStringList Line = QStringList{"-i", FSources.value(Source)} + FormatWords(Extension) + QStringList{Plain};
    QCOMPARE(RunFront(Line).ExitCode, 0);

    const QString Limited = FDir.filePath(Tag + QStringLiteral(" limited.") + Extension);
    const qint64 Limit = Room > 0 ? qint64(QFileInfo(Plain).size() * Room) : 100000000;
    const TFrontRun Run = RunFront(LimitedLine(FSources.value(Source), Limited, Limit));
    QCOMPARE(Run.ExitCode, 0);
    // One pass and the same packets show that the front kept to the plain line instead of planning
    // rates for a file that fits.
    QVERIFY(Run.Errors.contains("rendolia: pass 1 of 1\n"));
    QCOMPARE(PacketDigest(Limited), PacketDigest(Plain));
}

void TestSizeLimit::StillPictureKeepsItsQuality_data()
{
    QTest::addColumn<QString>("Extension");
    QTest::addColumn<double>("Share"); // the limit as a share of the plain file's size

    QTest::newRow("mp4") << "mp4" << 0.8;
    QTest::newRow("avi") << "avi" << 0.8;
    // Too little for a moving picture and the least sound: a still one fits.
    QTest::newRow("mp4 at the least sound") << "mp4" << 0.4;
}

void TestSizeLimit::StillPictureKeepsItsQuality()
{
    // Over the limit as it stands, but by its sound: the picture stays as the
    // quality makes it, in one pass, and the sound gives way.
    QFETCH(QString, Extension);
    QFETCH(double, Share);
    const QString Source = FSources.value(QStringLiteral("still"));
    // Share in the name keeps the two mp4 rows from writing to the same file.
    const QString Plain = FDir.filePath(QStringLiteral("still sound plain %1.").arg(Share) + Extension);
    QCOMPARE(RunFront(QStringList{"-i", Source} + FormatWords(Extension) + QStringList{Plain}).ExitCode, 0);

    const QString Limited = FDir.filePath(QStringLiteral("still sound limited %1.").arg(Share) + Extension);
    const qint64 Limit = qint64(QFileInfo(Plain).size() * Share);
    const TFrontRun Run = RunFront(LimitedLine(Source, Limited, Limit));
    QCOMPARE(Run.ExitCode, 0);
    QVERIFY2(Run.Errors.contains("rendolia: pass 1 of 1\n"), Run.Errors.right(600).constData());
    QVERIFY(QFileInfo(Limited).size() <= Limit);
    // The picture alone is compared; the sound was lowered to make room and may differ.
    QCOMPARE(PacketDigest(Limited, QStringLiteral("0:v")), PacketDigest(Plain, QStringLiteral("0:v")));
    QVERIFY(Decodes(Limited));
}

void TestSizeLimit::TooLittleStartsNothing()
{
    QTemporaryDir Work;
    const QString Marks = Work.filePath(QStringLiteral("starts"));
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QString::fromLatin1(front::EngineVariable), CountingEngine(Work, Marks));
    const QString Output = Work.filePath(QStringLiteral("out.mp4"));
    const TFrontRun Run = RunFront(LimitedLine(FSources.value(QStringLiteral("motion")), Output, 25000), Environment);

    QVERIFY(Run.ExitCode != 0);
    // Six seconds in 25000 bytes: the rate left, in whole kbit/s, after the container's room.
    const QRegularExpression Said(QStringLiteral("^rendolia: size limit: 6 25000 (\\d+)$"),
                                  QRegularExpression::MultilineOption);
    const auto Match = Said.match(QString::fromUtf8(Run.Errors));
    QVERIFY2(Match.hasMatch(), Run.Errors.constData());
    // 25000 * 8 / 6 is 33.3 kbit/s; with the container's room taken off, the number told must be
    // lower than 33.
    QVERIFY(Match.captured(1).toInt() < 33);
    // The script writes its mark before it does anything else, so no such file means that no
    // engine was started.
    QVERIFY(!QFileInfo::exists(Marks));
    QVERIFY(!QFileInfo::exists(Output));
}

void TestSizeLimit::StaysOverIsNoResult()
{
    // An engine whose output always comes out over: the front tries again at
    // most twice, and then leaves no file over the limit.
    QTemporaryDir Work;
    const QString Marks = Work.filePath(QStringLiteral("starts"));
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    // 400000 added bytes alone exceed the limit of 300000, so an .mp4 comes out over at whatever
    // rate it is made. For an output of another name the case matches nothing and ends with 0,
    // which leaves the engine's success as it is.
    Environment.insert(QString::fromLatin1(front::EngineVariable),
                       CountingEngine(Work, Marks, "case \"$out\" in *.mp4) head -c 400000 /dev/zero >> \"$out\";; esac"));
    const QString Output = Work.filePath(QStringLiteral("out.mp4"));
    const TFrontRun Run = RunFront(LimitedLine(FSources.value(QStringLiteral("motion")), Output, 300000), Environment);

    // Exactly 1, an exit of the front's own; -1 would mean that it crashed or hung.
    QCOMPARE(Run.ExitCode, 1);
    QVERIFY(!QFileInfo::exists(Output));
    const QList<QByteArray> Starts = test::FileBytes(Marks).trimmed().split('\n');
    QCOMPARE(Starts.size(), 5); // a trial, the first pass, the second, and two makings again
    QVERIFY(Starts.at(0).contains("-nostats"));
    QVERIFY(Starts.at(1).contains("-pass 1"));
    // The trial is not numbered as a pass: five starts, but four passes.
    QVERIFY(Run.Errors.contains("rendolia: pass 4 of 4\n"));
    QVERIFY(Run.Errors.contains("rendolia: size limit missed: "));
}

ConversionRequest TestSizeLimit::LimitedRequest(const QString &Source, const QString &Output, qint64 Limit) const
{
    ConversionRequest Request{FSources.value(Source), Output, QString(), true, 8, Front};
    Request.SizeLimit = Limit;
    return Request;
}

void TestSizeLimit::ProgramTellsWhatTheLimitDid()
{
    const auto Cache = TCacheFolder::Open(FDir.filePath(QStringLiteral("cache")));
    QVERIFY(Cache);

    TConversionRun Shrunk(LimitedRequest(QStringLiteral("motion"), FDir.filePath(QStringLiteral("shrunk.mp4")), 120000),
                          Cache);
    // Reserve comes before Start, and the outcome is read after WaitForEnd; the other runs in
    // these tests keep to the same order.
    QCOMPARE(Shrunk.Reserve(), TOutputReservation::TStatus::Reserved);
    QVERIFY(Shrunk.Start());
    QVERIFY(test::WaitForEnd(Shrunk, 600000));
    QCOMPARE(Shrunk.Outcome().Outcome, TRunOutcome::Converted);
    QVERIFY2(Shrunk.Outcome().Size <= 120000, qPrintable(QString::number(Shrunk.Outcome().Size)));
    QVERIFY(!Shrunk.Outcome().SmallerFrame.isEmpty());
    QCOMPARE(ProbeValue(Shrunk.Request().OutputPath, QStringLiteral("stream=width,height")).replace(u',', u'x'),
             Shrunk.Outcome().SmallerFrame);

    // 40000 bytes over six seconds are 53 kbit/s. The run starts well all the same: the refusal
    // comes from the front and shows in the outcome, not in what Start returns.
    TConversionRun TooLittle(
        LimitedRequest(QStringLiteral("motion"), FDir.filePath(QStringLiteral("too little.mp4")), 40000), Cache);
    QCOMPARE(TooLittle.Reserve(), TOutputReservation::TStatus::Reserved);
    QVERIFY(TooLittle.Start());
    QVERIFY(test::WaitForEnd(TooLittle));
    QCOMPARE(TooLittle.Outcome().Outcome, TRunOutcome::NoOutput);
    QVERIFY(TooLittle.Outcome().Shortfall);
    QCOMPARE(TooLittle.Outcome().Shortfall->Seconds, 6);
    QCOMPARE(TooLittle.Outcome().Shortfall->Limit, qint64(40000));
    QVERIFY(!QFileInfo::exists(TooLittle.Request().OutputPath));
}

void TestSizeLimit::StopAtEachPassLeavesNothing_data()
{
    QTest::addColumn<int>("StopAt"); // the measured share at which Stop is pressed

    // The shares are of the whole run, both passes together, which is why 60 falls into the second
    // one.
    QTest::newRow("first pass") << 1;
    QTest::newRow("second pass") << 60;
}

void TestSizeLimit::StopAtEachPassLeavesNothing()
{
    QFETCH(int, StopAt);
    const auto Cache = TCacheFolder::Open(FDir.filePath(QStringLiteral("cache")));
    const QString Output = FDir.filePath(QStringLiteral("stopped %1.mkv").arg(StopAt));
    TConversionRun Run(LimitedRequest(QStringLiteral("grain"), Output, 500000), Cache);
    QCOMPARE(Run.Reserve(), TOutputReservation::TStatus::Reserved);
    // Connected before Start, so that no report is missed. Later reports above the share call Stop
    // again, so a repeated call has to do no harm.
    connect(&Run, &TConversionRun::Progress, &Run, [&Run, StopAt](int Percent) {
        if (Percent >= StopAt)
            Run.Stop();
    });
    QVERIFY(Run.Start());
    QVERIFY(test::WaitForEnd(Run, 600000));
    QCOMPARE(Run.Outcome().Outcome, TRunOutcome::Cancelled);
    QVERIFY(!QFileInfo::exists(Output));
    // Looks for a process that has the output on its command line and gives it ten seconds to go.
    QTRY_VERIFY_WITH_TIMEOUT(!test::ProcessRunsWith(Output), 10000);

    // The killed front's statistics go with the next run that keeps its own there.
    QVERIFY(!QDir(FPassFolders).isEmpty());
    const QString Next = FDir.filePath(QStringLiteral("after stop %1.mp4").arg(StopAt));
    // 60000 bytes are too few for the sound as asked, which at 128 kbit/s takes 96000 over six
    // seconds, so the limit comes into play here.
    QCOMPARE(RunFront(LimitedLine(FSources.value(QStringLiteral("still")), Next, 60000)).ExitCode, 0);
    QVERIFY(QDir(FPassFolders).isEmpty());
}

void TestSizeLimit::StopAtEachStageLeavesNothing_data()
{
    QTest::addColumn<QString>("Source");
    QTest::addColumn<QString>("Extension");
    QTest::addColumn<qint64>("Limit");
    QTest::addColumn<int>("Stage"); // the engine's start that Stop meets
    QTest::addColumn<QByteArray>("Extra"); // run after each real engine, with "$out" its output

    // The limit is far above what a still clip takes, so the first start is already the real
    // conversion. In the next three rows the same clip and limit are stopped at starts 1, 2 and 3.
    QTest::newRow("plain line") << "still" << "mp4" << qint64(100000000) << 1 << QByteArray();
    QTest::newRow("trial") << "grain" << "mkv" << qint64(500000) << 1 << QByteArray();
    QTest::newRow("first pass") << "grain" << "mkv" << qint64(500000) << 2 << QByteArray();
    QTest::newRow("second pass") << "grain" << "mkv" << qint64(500000) << 3 << QByteArray();
    // The added bytes push the second pass over the limit, so a fourth start follows, the first
    // making again.
    QTest::newRow("making again") << "motion" << "mp4" << qint64(300000) << 4
                                  << QByteArray("case \"$out\" in *.mp4) head -c 400000 /dev/zero >> \"$out\";; esac");
}

void TestSizeLimit::StopAtEachStageLeavesNothing()
{
    QFETCH(QString, Source);
    QFETCH(QString, Extension);
    QFETCH(qint64, Limit);
    QFETCH(int, Stage);
    QFETCH(QByteArray, Extra);
    // The engine of the stage writes a little and then waits for Stop.
    QTemporaryDir Work;
    const QString Marks = Work.filePath(QStringLiteral("starts"));
    // By the time the lines are counted, the script has marked its own start. With Stage 3, starts
    // 1 and 2 find fewer than three lines and run the real engine; start 3 finds three and loops.
    // An output of "-" means standard output, so no file of that name is made; otherwise a few
    // bytes are written, so that there is a partial file to remove.
    const QString Engine =
        CountingEngine(Work, Marks, Extra,
                       "if [ \"$(wc -l < '" + Marks.toUtf8() + "')\" -ge " + QByteArray::number(Stage) + " ]; then\n"
                       "  [ \"$out\" = - ] || printf partial >> \"$out\"\n"
                       "  while :; do sleep 0.05; done\n"
                       "fi\n");
    // Set in this process, because here the run starts the front itself and is given no
    // environment by the test.
    qputenv(front::EngineVariable, QFile::encodeName(Engine));
    // Runs on an early return by a failed check too; otherwise later tests would meet the engine
    // that waits for ever.
    const auto Restore = qScopeGuard([] { qunsetenv(front::EngineVariable); });

    const auto Cache = TCacheFolder::Open(FDir.filePath(QStringLiteral("cache")));
    const QString Output = FDir.filePath(QStringLiteral("stopped at %1.").arg(QString::fromLatin1(QTest::currentDataTag())) + Extension);
    TConversionRun Run(LimitedRequest(Source, Output, Limit), Cache);
    QCOMPARE(Run.Reserve(), TOutputReservation::TStatus::Reserved);
    QVERIFY(Run.Start());
    // Waits for the mark rather than for a fixed time: the stages before it are real encodings of
    // unknown length.
    QTRY_VERIFY_WITH_TIMEOUT(test::FileBytes(Marks).count('\n') >= Stage, 300000);
    Run.Stop();
    QVERIFY(test::WaitForEnd(Run, 60000));
    QCOMPARE(Run.Outcome().Outcome, TRunOutcome::Cancelled);
    // The count must not have grown: after Stop the front may not go on to its next stage.
    QCOMPARE(test::FileBytes(Marks).count('\n'), Stage);
    QVERIFY(!QFileInfo::exists(Output));
    // Killed with the front's group, they may take a moment to go.
    QTRY_VERIFY_WITH_TIMEOUT(!test::ProcessRunsWith(Output) && !test::ProcessRunsWith(Engine), 10000);
}

QTEST_GUILESS_MAIN(TestSizeLimit)

#include "tst_sizelimit.moc"
