#include "CommandLine.h"
#include "EngineLookup.h"
#include "FrontArgs.h"
#include "OutputReservation.h"
#include "Reservation.h"
#include "ProcessRunner.h"
#include "TestTools.h"

#include <QStandardPaths>
#include <QUuid>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using namespace rendolia;

namespace {

const QString Front = QStringLiteral(RENDOLIA_PROGRAM_DIR "ffmpeg");

std::vector<std::string> Words(const QStringList &List)
{
    std::vector<std::string> Result;
    for (const QString &Word : List)
        Result.push_back(Word.toStdString());
    return Result;
}

} // namespace

class TestConverterFront : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void Rewrites_data();
    void Rewrites();
    void EngineLookup();
    void NoEngineFromTheCurrentFolder_data();
    void NoEngineFromTheCurrentFolder();
    void OverwriteOnlyTheReservation_data();
    void OverwriteOnlyTheReservation();
    void NoEngine();
    void TwoFrontsDoNotLoop();
    void ArgumentsReachTheEngine();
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
    QTest::newRow("whole mp4 line")
        << QStringList{"-i", "/v/a b.avi", "-s", "853x480", "-threads", "0", "-cqp", "26", "-vcodec", "libx264",
                       "-acodec", "libfaac", "-ab", "160kb", "/v/a b.mp4"}
        << QStringList{"-i", "/v/a b.avi", "-s", "852x480", "-threads", "0", "-qp", "26", "-vcodec", "libx264",
                       "-acodec", "aac", "-ab", "160k", "-pix_fmt", "yuv420p", "/v/a b.mp4"};

    // Words added for sources as users have them, before the output path.
    const QString Even = QStringLiteral("crop=trunc(iw/2)*2:trunc(ih/2)*2");
    QTest::newRow("h264 at the source's size")
        << QStringList{"-i", "a", "-threads", "0", "-cqp", "26", "-vcodec", "libx264", "o.flv"}
        << QStringList{"-i", "a", "-threads", "0", "-qp", "26", "-vcodec", "libx264",
                       "-vf", Even, "-pix_fmt", "yuv420p", "o.flv"};
    QTest::newRow("mov writes h264 by default")
        << QStringList{"-i", "a", "-qscale", "4", "-f", "mov", "-acodec", "libfaac", "-ab", "160kb", "o.mov"}
        << QStringList{"-i", "a", "-qscale", "4", "-f", "mov", "-acodec", "aac", "-ab", "160k",
                       "-vf", Even, "-pix_fmt", "yuv420p", "o.mov"};
    QTest::newRow("mkv by its extension in capitals")
        << QStringList{"-i", "a", "/v.x/O.MKV"}
        << QStringList{"-i", "a", "-vf", Even, "-pix_fmt", "yuv420p", "/v.x/O.MKV"};
    QTest::newRow("named format wins over the extension") << QStringList{"-i", "a", "-f", "avi", "o.mov"}
                                                          << QStringList{"-i", "a", "-f", "avi", "o.mov"};
    QTest::newRow("other encoder into mp4") << QStringList{"-i", "a", "-vcodec", "mpeg4", "o.mp4"}
                                            << QStringList{"-i", "a", "-vcodec", "mpeg4", "o.mp4"};
    QTest::newRow("stream copy into mkv") << QStringList{"-i", "a", "-c", "copy", "o.mkv"}
                                          << QStringList{"-i", "a", "-c", "copy", "o.mkv"};
    QTest::newRow("folder with a dot, no extension") << QStringList{"-i", "a", "/v.mp4/o"}
                                                     << QStringList{"-i", "a", "/v.mp4/o"};
    QTest::newRow("own pixel format and filter kept")
        << QStringList{"-i", "a", "-vcodec", "libx264", "-pix_fmt:v", "yuv422p", "-vf", "hflip", "o.mp4"}
        << QStringList{"-i", "a", "-vcodec", "libx264", "-pix_fmt:v", "yuv422p", "-vf", "hflip", "o.mp4"};
    QTest::newRow("own size: no crop") << QStringList{"-i", "a", "-s", "640x480", "-vcodec", "libx264", "o"}
                                       << QStringList{"-i", "a", "-s", "640x480", "-vcodec", "libx264",
                                                      "-pix_fmt", "yuv420p", "o"};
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
                       "-vf", Even, "-ac", "2", "o.wmv"};
    QTest::newRow("wmv sound by default")
        << QStringList{"-i", "a", "o.wmv"} << QStringList{"-i", "a", "-ac", "2", "o.wmv"};
    QTest::newRow("own channel count kept") << QStringList{"-i", "a", "-acodec", "wmav2", "-ac:a", "1", "o"}
                                            << QStringList{"-i", "a", "-acodec", "wmav2", "-ac:a", "1", "o"};
    QTest::newRow("avi line unchanged")
        << QStringList{"-i", "a", "-qscale", "4", "-f", "avi", "-acodec", "libmp3lame", "-ab", "192k", "o.avi"}
        << QStringList{"-i", "a", "-qscale", "4", "-f", "avi", "-acodec", "libmp3lame", "-ab", "192k", "o.avi"};
    QTest::newRow("mpg line unchanged") << QStringList{"-i", "a", "-qscale", "4", "-f", "vcd", "-ab", "192k", "o.mpg"}
                                        << QStringList{"-i", "a", "-qscale", "4", "-f", "vcd", "-ab", "192k", "o.mpg"};
    QTest::newRow("3gp line unchanged")
        << QStringList{"-i", "a", "-s", "176x144", "-qscale", "16", "-vcodec", "h263", "-acodec", "aac", "-ac", "1",
                       "-ar", "8000", "-ab", "32k", "o.3gp"}
        << QStringList{"-i", "a", "-s", "176x144", "-qscale", "16", "-vcodec", "h263", "-acodec", "aac", "-ac", "1",
                       "-ar", "8000", "-ab", "32k", "o.3gp"};
    QTest::newRow("mp3 line unchanged") << QStringList{"-i", "a", "-acodec", "libmp3lame", "-ab", "192k", "o.mp3"}
                                        << QStringList{"-i", "a", "-acodec", "libmp3lame", "-ab", "192k", "o.mp3"};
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
                                  "-vf",     "crop=trunc(iw/2)*2:trunc(ih/2)*2", "-pix_fmt", "yuv420p", Output};
    QCOMPARE(QString::fromUtf8(File.readAll()).split(u'\n', Qt::SkipEmptyParts), Expected);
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
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestConverterFront::EndRequestEndsTheWholeRun()
{
    // A front that leads its group, as the program starts it, with an engine
    // behind a wrapper: a signal to the front ends the wrapper's engine too.
    QFETCH(int, Signal);
    const QString Marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString Sleep = FDir.filePath(Marker);
    QVERIFY(QFile::link(QStandardPaths::findExecutable(QStringLiteral("sleep")), Sleep));
    const QString Wrapper =
        test::WriteScript(FDir, QStringLiteral("wrapper-") + Marker, "'" + Sleep.toUtf8() + "' 60 & wait");
    QProcess Process;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QString::fromLatin1(front::EngineVariable), Wrapper);
    Process.setProcessEnvironment(Environment);
    Process.setChildProcessModifier([] { ::setpgid(0, 0); });
    Process.start(Front, {QStringLiteral("-i"), QStringLiteral("a"), QStringLiteral("b")});
    QVERIFY(Process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(test::ProcessRunsWith(Sleep), 10000);
    ::kill(pid_t(Process.processId()), Signal);
    QVERIFY(Process.waitForFinished(30000));
    QTRY_VERIFY_WITH_TIMEOUT(!test::ProcessRunsWith(Sleep), 10000);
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
    test::TNullRunnerHost Host;
    QCOMPARE(RunAndWait(MakeCommandLine(Request), Host), 0);
    QVERIFY(QFileInfo(Output).size() > 0);
    QCOMPARE(test::StreamKinds(Output), Streams);
}

QTEST_GUILESS_MAIN(TestConverterFront)
#include "tst_converterfront.moc"
