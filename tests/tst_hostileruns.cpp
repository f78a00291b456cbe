// Runs against what a hostile or broken machine gives them: a cache folder
// that holds thousands of old logs, is not writable or is full; an engine's
// probe that never answers and a source that is a FIFO; an engine that floods
// its log with progress, never ends a line, or says absurd times and speeds.
// Each run ends, the user's files stay, no process is left, and the thread
// that would be the window's never pauses long.
#include "CacheFolder.h"
#include "ConversionRun.h"
#include "ConverterLog.h"
#include "DropFileEdit.h"
#include "LoopGap.h"
#include "ProgressMeter.h"
#include "TestTools.h"
#include "WindowFixture.h"

#include <QLabel>
#include <QtTest>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace rendolia;

namespace {

// Shell lines for a stand-in converter; "$last" is the output path.
const QByteArray LastArgument = "for a in \"$@\"; do last=$a; done\n";
const QString Front = QStringLiteral(RENDOLIA_PROGRAM_DIR "ffmpeg");

// Set by main: the test has a mount namespace of its own, where it may mount a
// small file system that goes with it.
bool MayMount = false;

// A tmpfs of Size bytes at Folder (which it hides), read-only when asked.
bool MountSmall(const QString &Folder, qint64 Size, bool ReadOnly = false)
{
    const QByteArray Options = "size=" + QByteArray::number(Size) + ",mode=0700";
    return MayMount
           && ::mount("tmpfs", QFile::encodeName(Folder).constData(), "tmpfs", ReadOnly ? MS_RDONLY : 0,
                      Options.constData())
                  == 0;
}

// Fills the file system of Folder up to its last block.
void Fill(const QString &Folder)
{
    QFile File(Folder + QStringLiteral("/filler"));
    if (!File.open(QIODevice::WriteOnly))
        return;
    const QByteArray Block(4096, 'f');
    while (File.write(Block) == Block.size() && File.flush()) {
    }
}

// The longest pause of this thread's event loop while Wait runs, in
// milliseconds, the time it only waited for a processor left out.
qint64 LongestPause(const std::function<void()> &Wait)
{
    test::TLoopGap Gap;
    Wait();
    return Gap.LongestMs();
}

int LogsIn(const QString &Folder)
{
    return QDir(Folder).entryList({QStringLiteral("converter-*.log")}, QDir::Files).size();
}

} // namespace

class TestHostileRuns : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void LogInAHostileCacheFolder_data();
    void LogInAHostileCacheFolder();
    void WindowSaysNoLogWasKept_data();
    void WindowSaysNoLogWasKept();
    void HostileSourceProbe_data();
    void HostileSourceProbe();
    void ProgressFlood_data();
    void ProgressFlood();

private:
    ConversionRequest Request(const QString &Converter, const QString &OutputName);
    std::unique_ptr<QTemporaryDir> FDir;
    QStringList FMounts; // unmounted after each test
};

void TestHostileRuns::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestHostileRuns::cleanup()
{
    qunsetenv("RENDOLIA_FFMPEG");
    for (auto It = FMounts.crbegin(); It != FMounts.crend(); ++It)
        ::umount2(QFile::encodeName(*It).constData(), MNT_DETACH);
    FMounts.clear();
    FDir.reset();
}

ConversionRequest TestHostileRuns::Request(const QString &Converter, const QString &OutputName)
{
    ConversionRequest Made;
    Made.SourcePath = test::Touch(FDir->filePath(QStringLiteral("source.avi")), "the user's source");
    Made.OutputPath = FDir->filePath(OutputName);
    Made.SizeText = QStringLiteral("640x480");
    Made.ConverterPath = Converter;
    return Made;
}

void TestHostileRuns::LogInAHostileCacheFolder_data()
{
    QTest::addColumn<QString>("Cache"); // what the cache folder is
    QTest::addColumn<bool>("Kept");     // whether the run keeps a log

    QTest::newRow("thousands of old logs") << "old logs" << true;
    QTest::newRow("the maker's folder is a file") << "file" << false;
    QTest::newRow("the program's folder is a FIFO") << "fifo" << false;
    QTest::newRow("on a read-only file system") << "read-only" << false;
    QTest::newRow("on a full file system") << "full" << false;
    // Small, but with room for the reservation's record and the log's last words.
    QTest::newRow("on a small file system") << "small" << true;
}

void TestHostileRuns::LogInAHostileCacheFolder()
{
    QFETCH(QString, Cache);
    QFETCH(bool, Kept);
    const QString Base = FDir->filePath(QStringLiteral("cache"));
    const QString Folder = Base + QStringLiteral("/Ombrix/Rendolia");
    QVERIFY(QDir().mkpath(Folder));
    constexpr int OldLogs = 5000;
    if (Cache == u"old logs") {
        for (int I = 0; I < OldLogs; ++I)
            test::Touch(Folder + QStringLiteral("/converter-20240101-000000-1-%1.log").arg(I), "old words\n");
        // Not the program's: stays whatever its name.
        test::Touch(Folder + QStringLiteral("/notes.txt"), "the user's notes");
        QVERIFY(QDir().mkpath(Folder + QStringLiteral("/converter-folder.log")));
    } else if (Cache == u"file") {
        QVERIFY(QDir(Base + QStringLiteral("/Ombrix")).removeRecursively());
        test::Touch(Base + QStringLiteral("/Ombrix"), "the user's file");
    } else if (Cache == u"fifo") {
        QVERIFY(QDir(Folder).removeRecursively());
        QCOMPARE(::mkfifo(QFile::encodeName(Folder).constData(), 0600), 0);
    } else {
        if (!MountSmall(Folder, ErrorLogCap + 8192, Cache == u"read-only"))
            QSKIP("no file system of the test's own can be mounted here");
        FMounts << Folder;
        if (Cache == u"full")
            Fill(Folder);
    }

    // Beside thousands of old logs, the converter waits until the run has removed them.
    const QByteArray Removed = Cache == u"old logs" ? "while [ $(find '" + QFile::encodeName(Folder)
                                                          + "' -maxdepth 1 -type f -name 'converter-*.log' | wc -l) -gt "
                                                          + QByteArray::number(ErrorLogsKept + 1) + " ]; do sleep 0.1; done\n"
                                                    : QByteArray();
    auto Made = Request(test::WriteScript(*FDir, QStringLiteral("converter"),
                                          LastArgument + Removed
                                              + "printf 'Duration: 00:00:10.00\\nframe=1 time=00:00:05.00 speed=1x\\n"
                                                "the converter'\"'\"'s last words\\n' >&2; printf video > \"$last\""),
                        QStringLiteral("new.mp4"));
    TConversionRun Run(Made, TCacheFolder::Open(Base));
    QCOMPARE(Run.Reserve(), TOutputReservation::TStatus::Reserved);
    // Started on the window's thread: thousands of old logs cost it no pause.
    bool Started = false;
    const qint64 StartTook = LongestPause([&] { Started = Run.Start(); });
    QVERIFY(Started);
    bool Ended = false;
    const qint64 Pause = LongestPause([&] { Ended = test::WaitForEnd(Run); });
    QVERIFY(Ended);
    QVERIFY2(Pause < 100, qPrintable(QStringLiteral("the window's thread paused %1 ms").arg(Pause)));
    QCOMPARE(Run.Outcome().Outcome, TRunOutcome::Converted);
    QCOMPARE(test::FileBytes(Made.OutputPath), QByteArray("video"));
    QCOMPARE(test::FileBytes(Made.SourcePath), QByteArray("the user's source"));
    QCOMPARE(Run.Outcome().NoLog, !Kept);
    if (Cache == u"old logs") {
        QVERIFY2(StartTook < 100, qPrintable(QStringLiteral("starting took %1 ms").arg(StartTook)));
        // Bounded again, while it ran: the newest few and this run's.
        QCOMPARE(LogsIn(Folder), ErrorLogsKept + 1);
        QCOMPARE(test::FileBytes(Folder + QStringLiteral("/notes.txt")), QByteArray("the user's notes"));
        QVERIFY(QFileInfo(Folder + QStringLiteral("/converter-folder.log")).isDir());
    }
    if (Cache == u"file")
        QCOMPARE(test::FileBytes(Base + QStringLiteral("/Ombrix")), QByteArray("the user's file"));
    if (Kept) {
        // The log holds the converter's words.
        QDir Logs(Folder);
        const QStringList Newest =
            Logs.entryList({QStringLiteral("converter-*.log")}, QDir::Files, QDir::Time);
        QVERIFY(!Newest.isEmpty());
        QVERIFY(test::FileBytes(Logs.filePath(Newest.first())).contains("the converter's last words"));
    } else if (Cache == u"full" || Cache == u"read-only") {
        QCOMPARE(LogsIn(Folder), 0); // no empty log left behind
    }
}

void TestHostileRuns::WindowSaysNoLogWasKept_data()
{
    QTest::addColumn<QString>("Language");
    QTest::addColumn<QString>("Ending"); // how the run ends
    QTest::addColumn<QString>("Told");   // the status line

    QTest::newRow("converted, English") << "English" << "converted"
                                        << QString::fromUtf8("Conversion finished · no log could be kept: the cache "
                                                             "folder is full or not writable");
    QTest::newRow("converted, German")
        << "German" << "converted"
        << QString::fromUtf8("Konvertierung abgeschlossen · kein Protokoll gespeichert: der Cache-Ordner ist voll oder "
                             "schreibgeschützt");
    // Without a log there is no reason to read: the user learns why.
    QTest::newRow("failed, English") << "English" << "failed"
                                     << QString::fromUtf8("Conversion failed: no file was made · no log could "
                                                          "be kept: the cache folder is full or not writable");
    QTest::newRow("a list, English") << "English" << "list"
                                     << QString::fromUtf8("2 converted, 0 skipped, 0 failed · no log could be kept: the "
                                                          "cache folder is full or not writable");
    QTest::newRow("a cache folder that works says nothing") << "English" << "kept"
                                                            << QStringLiteral("Conversion finished");
}

void TestHostileRuns::WindowSaysNoLogWasKept()
{
    QFETCH(QString, Language);
    QFETCH(QString, Ending);
    QFETCH(QString, Told);
    test::TSettingsSandbox Settings;
    Settings.NoUpdateCheckDue();
    Settings.Set(Stored::Language, Language);
    test::TFolderSandbox Folder({QStringLiteral("English"), QStringLiteral("German")});
    const auto Desktop = std::make_shared<test::TRecordingDesktop>();
    // The maker's folder in the cache is a file of the user's: nothing can be made there.
    const QByteArray CacheHome = qgetenv("XDG_CACHE_HOME");
    const QString Base = FDir->filePath(QStringLiteral("cache"));
    QVERIFY(QDir().mkpath(Base));
    if (Ending != u"kept")
        test::Touch(Base + QStringLiteral("/Ombrix"), "the user's file");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(Base));
    const auto Restore = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", CacheHome); });

    const std::unique_ptr<TMainForm> Form = test::MakeForm(Folder, Desktop);
    Folder.SetConverter(LastArgument + (Ending == u"failed" ? "exit 1" : "printf video > \"$last\""));
    if (Ending == u"list") {
        emit test::Find<TssDropFileEdit>(*Form, "SourceFilenameEdit")
            ->OnDropFiles({test::Touch(Folder.File(QStringLiteral("one.avi")), "source"),
                           test::Touch(Folder.File(QStringLiteral("two.avi")), "source")});
    } else {
        test::DropSource(*Form, test::Touch(Folder.File(QStringLiteral("clip.avi")), "source"));
    }
    test::ConvertAndWait(*Form);
    QCOMPARE(test::Find<QLabel>(*Form, "InfoLabel")->text(), Told);
    if (Ending != u"kept")
        QCOMPARE(test::FileBytes(Base + QStringLiteral("/Ombrix")), QByteArray("the user's file"));
}

void TestHostileRuns::HostileSourceProbe_data()
{
    QTest::addColumn<QByteArray>("Probe");  // the ffprobe beside the engine; empty: Debian's
    QTest::addColumn<QString>("Source");    // "clip"; "fifo": a FIFO nobody writes into; "slow": one fed slowly
    QTest::addColumn<bool>("StopIt");       // Stop once the probe or the engine runs
    QTest::addColumn<int>("Outcome");

    // The marked sleep stands for what never answers; it must not outlive the run.
    QTest::newRow("a probe that never answers") << QByteArray("exec \"$MARK\" 600") << "clip" << false
                                                << int(TRunOutcome::Converted);
    QTest::newRow("a probe that never answers, stopped") << QByteArray("exec \"$MARK\" 600") << "clip" << true
                                                         << int(TRunOutcome::Cancelled);
    QTest::newRow("a probe that leaves a child holding its answer open")
        << QByteArray("\"$MARK\" 600 & echo 'index=0|codec_type=video|codec_name=h264'") << "clip" << false
        << int(TRunOutcome::Converted);
    QTest::newRow("a probe that answers without end") << QByteArray("exec yes 'index=0|codec_type=video'") << "clip"
                                                      << false << int(TRunOutcome::Converted);
    // The real engine waits in its open of the FIFO until Stop.
    QTest::newRow("a source that is a FIFO, stopped") << QByteArray() << "fifo" << true << int(TRunOutcome::Cancelled);
    // As a slow file system gives it: late, and in pieces with pauses between.
    QTest::newRow("a source that comes slowly") << QByteArray() << "slow" << false << int(TRunOutcome::Converted);
}

void TestHostileRuns::HostileSourceProbe()
{
    QFETCH(QByteArray, Probe);
    QFETCH(QString, Source);
    QFETCH(bool, StopIt);
    QFETCH(int, Outcome);
    QVERIFY2(QFileInfo(Front).isExecutable(), "the converter front is not built");
    const QString Marker = QStringLiteral("hostile-probe-%1").arg(QCoreApplication::applicationPid());
    const QString Mark = test::MarkedSleep(*FDir, Marker);
    const QString Clip = FDir->filePath(QStringLiteral("clip.avi"));
    QProcess Writer;
    if (Source == u"clip") {
        QVERIFY(test::MakeClip(Clip, 2, QStringLiteral("160x120")));
    } else {
        QCOMPARE(::mkfifo(QFile::encodeName(Clip).constData(), 0600), 0);
    }
    if (Source == u"slow") {
        const QString Whole = FDir->filePath(QStringLiteral("whole.avi"));
        QVERIFY(test::MakeClip(Whole, 2, QStringLiteral("160x120")));
        Writer.setStandardInputFile(Whole);
        // The shell opens the FIFO, as that waits for the reader: the engine.
        Writer.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                            QStringLiteral("exec >\"$0\"; sleep 1; dd bs=20000 count=1 2>/dev/null; sleep 1; "
                                                           "dd bs=20000 count=1 2>/dev/null; sleep 1; cat"),
                                            Clip});
    }
    if (!Probe.isEmpty()) {
        // Beside it Debian's engine, kept from telling its own account of the
        // source, so that the front asks the probe.
        const QString Engines = FDir->filePath(QStringLiteral("engine"));
        QVERIFY(QDir().mkpath(Engines));
        QVERIFY(!test::WriteScript(*FDir, QStringLiteral("engine/ffmpeg"),
                                   "exec '" + QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")))
                                       + "' -loglevel error \"$@\"")
                     .isEmpty());
        QFile Script(Engines + QStringLiteral("/ffprobe"));
        QVERIFY(Script.open(QIODevice::WriteOnly));
        Script.write("#!/bin/sh\nMARK='" + QFile::encodeName(Mark) + "'\n" + Probe + "\n");
        Script.close();
        Script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("RENDOLIA_FFMPEG", QFile::encodeName(Engines + QStringLiteral("/ffmpeg")));
    }
    ConversionRequest Made;
    Made.SourcePath = Clip;
    Made.OutputPath = FDir->filePath(QStringLiteral("new.mkv"));
    Made.SizeText = QStringLiteral("160x120");
    Made.ConverterPath = Front;
    TConversionRun Run(Made, TCacheFolder::Open(FDir->filePath(QStringLiteral("cache"))));
    QCOMPARE(Run.Reserve(), TOutputReservation::TStatus::Reserved);
    QVERIFY(Run.Start());
    if (StopIt) {
        // Stopped while it waits: on the probe, or on the FIFO.
        if (Source == u"fifo")
            QVERIFY(QTest::qWaitFor([&] { return test::ProcessRunsWith(Clip); }, 30000));
        else
            QVERIFY(QTest::qWaitFor([&] { return test::ProcessRunsWith(Marker); }, 30000));
        Run.Stop();
    }
    // Within the limits of the probe's two readings (the source, the new file), and at once after Stop.
    bool Ended = false;
    const qint64 Pause = LongestPause([&] { Ended = test::WaitForEnd(Run, StopIt ? 10000 : 60000); });
    QVERIFY(Ended);
    QVERIFY2(Pause < 100, qPrintable(QStringLiteral("the window's thread paused %1 ms").arg(Pause)));
    QVERIFY2(int(Run.Outcome().Outcome) == Outcome, qPrintable(Run.Outcome().Reason));
    if (Outcome == int(TRunOutcome::Converted))
        QCOMPARE(test::StreamKinds(Made.OutputPath), QStringList({QStringLiteral("audio"), QStringLiteral("video")}));
    else
        QVERIFY(!QFileInfo::exists(Made.OutputPath));
    // Killed with the run's group, which a moment later is gone.
    QVERIFY(QTest::qWaitFor([&] { return !test::ProcessRunsWith(Marker) && !test::ProcessRunsWith(Made.OutputPath); },
                            10000));
    if (Writer.state() != QProcess::NotRunning)
        QVERIFY(Writer.waitForFinished(30000));
}

void TestHostileRuns::ProgressFlood_data()
{
    QTest::addColumn<QByteArray>("Engine"); // shell lines that write the engine's standard error

    const QByteArray Header = "printf 'Input #0, avi\\n  Duration: 00:01:40.00, start: 0.000000\\n' >&2\n";
    // 50 MB in little more than a slice, then a pause, so that slices read the flood while it comes.
    QTest::newRow("50 MB of progress lines")
        << Header + "yes 'frame=  100 fps=25 q=2.0 size=  1024kB time=00:00:50.00 bitrate=1.0kbits/s speed=2.0x' "
                    "| tr '\\n' '\\r' | head -c 50000000 >&2";
    QTest::newRow("50 MB of one line without end")
        << Header + "printf 'frame=1 time=00:00:10.00 ' >&2; head -c 50000000 /dev/zero | tr '\\0' x >&2";
    QTest::newRow("absurd times")
        << Header + "for t in 99999999:59:59.99 -00:00:05.00 nan:00:00 00:00:1e308 00:-5:00 inf:00:00 9e300:00:00; do "
                    "printf 'frame=1 time=%s bitrate=1 speed=1x\\r' $t >&2; sleep 0.05; done";
    QTest::newRow("absurd speeds")
        << Header + "for s in 1e308 0.0000001 -3 inf nan 0 1e-308 ''; do "
                    "printf 'frame=1 time=00:00:10.00 bitrate=1 speed=%sx\\r' \"$s\" >&2; sleep 0.05; done";
    QTest::newRow("a duration of nothing and one past any clock")
        << QByteArray("printf '  Duration: 00:00:00.001, start: 0\\nframe=1 time=00:10:00.00 speed=1x\\r' >&2; sleep 0.3;"
                      "printf '  Duration: 99999999999:00:00.00\\nframe=1 time=00:00:01.00 speed=0.001x\\r' >&2");
    QTest::newRow("passes past their count")
        << Header + "for p in '999 of 3' '0 of 0' '3 of 999' '2 of 1' '-1 of 2'; do "
                    "printf 'rendolia: pass %s\\nframe=1 time=00:01:39.00 speed=1x\\r' \"$p\" >&2; sleep 0.05; done";
}

void TestHostileRuns::ProgressFlood()
{
    QFETCH(QByteArray, Engine);
    const QString Folder = FDir->filePath(QStringLiteral("cache"));
    auto Made = Request(test::WriteScript(*FDir, QStringLiteral("converter"),
                                          LastArgument + Engine + "\nsleep 0.5; printf video > \"$last\""),
                        QStringLiteral("new.mp4"));
    TConversionRun Run(Made, TCacheFolder::Open(Folder));
    QCOMPARE(Run.Reserve(), TOutputReservation::TStatus::Reserved);
    QList<QPair<int, int>> Told;
    connect(&Run, &TConversionRun::Progress, &Run, [&Told](int Percent, int SecondsLeft) { Told << qMakePair(Percent, SecondsLeft); });
    QVERIFY(Run.Start());
    bool Ended = false;
    const qint64 Pause = LongestPause([&] { Ended = test::WaitForEnd(Run); });
    QVERIFY(Ended);
    QVERIFY2(Pause < 100, qPrintable(QStringLiteral("the window's thread paused %1 ms").arg(Pause)));
    QCOMPARE(Run.Outcome().Outcome, TRunOutcome::Converted);
    QVERIFY(!Told.isEmpty());
    for (const auto &[Percent, SecondsLeft] : Told) {
        // A share the bar can show, and a time left that is a time.
        QVERIFY2(Percent >= -1 && Percent <= 99, qPrintable(QString::number(Percent)));
        QVERIFY2(SecondsLeft >= -1 && SecondsLeft <= TProgressMeter::MaxSecondsLeft, qPrintable(QString::number(SecondsLeft)));
        QVERIFY(Percent >= 0 || SecondsLeft == -1);
    }
    // Never going back.
    for (qsizetype I = 1; I < Told.size(); ++I)
        QVERIFY(Told[I].first >= Told[I - 1].first);
    // The flood's log is kept to its cap.
    const QStringList Logs = QDir(Folder + QStringLiteral("/Ombrix/Rendolia")).entryList({QStringLiteral("converter-*.log")}, QDir::Files);
    QCOMPARE(Logs.size(), 1);
    QVERIFY(QFileInfo(Folder + QStringLiteral("/Ombrix/Rendolia/") + Logs.first()).size() <= ErrorLogCap);
}

int main(int argc, char *argv[])
{
    // Before any thread: a mount namespace of the test's own, whose mounts no
    // one else sees and which end with it.
    MayMount = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0
               && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    QApplication Application(argc, argv);
    TestHostileRuns Test;
    // The probe's rows wait out its time limits: a part of their own, which ctest -j runs beside the rest.
    QStringList Arguments = Application.arguments();
    const QByteArray Part = qgetenv("RENDOLIA_HOSTILERUNS_PART");
    if (!Part.isEmpty() && Arguments.size() == 1) {
        const QMetaObject *Meta = Test.metaObject();
        for (int I = Meta->methodOffset(); I < Meta->methodCount(); ++I) {
            const QByteArray Name = Meta->method(I).name();
            if (Name.endsWith("_data") || Name == "init" || Name == "cleanup")
                continue;
            if ((Name == "HostileSourceProbe") == (Part == "probe"))
                Arguments << QString::fromLatin1(Name);
        }
    }
    return QTest::qExec(&Test, Arguments);
}

#include "tst_hostileruns.moc"
