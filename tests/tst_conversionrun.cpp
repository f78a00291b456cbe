// One conversion as a core object: its outcome judged by the output file, the
// reservation of that file, and the leftovers of a program that was killed.
#include "CacheFolder.h"
#include "ConversionRun.h"
#include "OutputReservation.h"
#include "ReservingProcess.h"
#include "TestTools.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace rendolia;

namespace {

// Shell lines for a stand-in converter; "$last" is the output path.
const QByteArray LastArgument = "for a in \"$@\"; do last=$a; done\n";

} // namespace

class TestConversionRun : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void Outcomes_data();
    void Outcomes();
    void UnreadableOutputIsNoResult();
    void ShortSourceIsTold_data();
    void ShortSourceIsTold();
    void ReservationRefusals_data();
    void ReservationRefusals();
    void StopRemovesOnlyTheRunsFile();
    void NewFileNeverTakesTheReservedIdentity();
    void LeftoverOfAKilledProgram_data();
    void LeftoverOfAKilledProgram();
    void LeftoverRecordOutlivesOtherRuns();

private:
    ConversionRequest Request(const QString &Converter, const QString &OutputName);
    // Each test has a folder of its own, so that what one leaves behind fails no other.
    std::unique_ptr<QTemporaryDir> FDir;
    std::shared_ptr<TCacheFolder> FCache;
    std::unique_ptr<QProcess> FProgram; // this test program started again, when a test starts it
};

void TestConversionRun::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FCache = TCacheFolder::Open(FDir->filePath(QStringLiteral("cache")));
    QVERIFY(FCache);
}

void TestConversionRun::cleanup()
{
    if (FProgram) {
        FProgram->kill();
        FProgram->waitForFinished(30000);
        FProgram.reset();
    }
    FCache.reset();
    FDir.reset();
}

ConversionRequest TestConversionRun::Request(const QString &Converter, const QString &OutputName)
{
    ConversionRequest Made;
    Made.SourcePath = test::Touch(FDir->filePath(QStringLiteral("source.avi")), "source");
    Made.OutputPath = FDir->filePath(OutputName);
    Made.SizeText = QStringLiteral("640x480");
    Made.ConverterPath = Converter;
    return Made;
}

void TestConversionRun::Outcomes_data()
{
    QTest::addColumn<QByteArray>("Script");
    QTest::addColumn<int>("Outcome");
    QTest::addColumn<QByteArray>("Left"); // what stands at the output path afterwards
    QTest::addColumn<QString>("Reason");

    const QByteArray Replace = "printf \"another program's\" > \"$last.tmp\"; mv \"$last.tmp\" \"$last\"; ";
    QTest::newRow("success") << LastArgument + "printf video > \"$last\"" << int(TRunOutcome::Converted)
                             << QByteArray("video") << "";
    QTest::newRow("failure that leaves a file")
        << LastArgument + "printf half > \"$last\"; echo 'Error while encoding' >&2; exit 1"
        << int(TRunOutcome::NoOutput) << QByteArray("<none>") << "Error while encoding";
    QTest::newRow("killed after writing") << LastArgument + "printf half > \"$last\"; kill -9 $$"
                                          << int(TRunOutcome::NoOutput) << QByteArray("<none>") << "";
    QTest::newRow("empty output") << LastArgument + ": > \"$last\"" << int(TRunOutcome::EmptyOutput)
                                  << QByteArray("<none>") << "";
    QTest::newRow("output removed, exit 0") << LastArgument + "rm \"$last\"" << int(TRunOutcome::NoOutput)
                                            << QByteArray("<none>") << "";
    QTest::newRow("exit 40 by itself") << LastArgument + "printf video > \"$last\"; exit 40"
                                       << int(TRunOutcome::Cancelled) << QByteArray("<none>") << "";
    // Another program saved its own file at the path meanwhile: it is that program's.
    QTest::newRow("replaced, exit 0") << LastArgument + Replace + "exit 0" << int(TRunOutcome::NoOutput)
                                      << QByteArray("another program's") << "";
    QTest::newRow("replaced, failure") << LastArgument + Replace + "exit 1" << int(TRunOutcome::NoOutput)
                                       << QByteArray("another program's") << "";
    QTest::newRow("deleted and made anew, failure")
        << LastArgument + "rm \"$last\"; printf \"another program's\" > \"$last\"; exit 1"
        << int(TRunOutcome::NoOutput) << QByteArray("another program's") << "";
    QTest::newRow("disk full: the system's reason wins over the summary")
        << LastArgument + "printf half > \"$last\"; printf '[mp4 @ 0x5590] Error writing trailer: No space left on device\\n"
                          "[aac @ 0x55d0] Qavg: 65536.000\\n[libx264 @ 0x55e0] kb/s:112.39\\nConversion failed!\\n' >&2;"
                          " exit 1"
        << int(TRunOutcome::NoOutput) << QByteArray("<none>")
        << "[mp4 @ 0x5590] Error writing trailer: No space left on device";
    // The engine says the index could not be written and still exits with 0.
    const QByteArray Report = "frame=   50 fps=0.0 q=-1.0 Lsize=      56kB time=00:00:02.00 bitrate= 229.6kbits/s\\n"
                              "video:40kB audio:15kB subtitle:0kB other streams:0kB global headers:0kB\\n";
    QTest::newRow("trailer not written, exit 0")
        << LastArgument + "printf video > \"$last\"; printf 'frame=   25 fps=0.0 q=28.0 size=      28kB time=00:00:01.00\\r"
                          "[mp4 @ 0x5590] Error writing trailer of out.mp4: No space left on device\\n" + Report
               + "[aac @ 0x55d0] Qavg: 65536.000\\n' >&2"
        << int(TRunOutcome::NoOutput) << QByteArray("<none>")
        << "[mp4 @ 0x5590] Error writing trailer of out.mp4: No space left on device";
    QTest::newRow("file not closed, exit 0")
        << LastArgument + "printf video > \"$last\"; printf '" + Report
               + "[AVIOContext @ 0x55e0] Error closing file out.mp4: Input/output error\\n' >&2"
        << int(TRunOutcome::NoOutput) << QByteArray("<none>")
        << "[AVIOContext @ 0x55e0] Error closing file out.mp4: Input/output error";
    // A damaged frame of the source leaves a file that plays.
    QTest::newRow("source's error before the last progress, exit 0")
        << LastArgument + "printf video > \"$last\"; printf '[mpeg4 @ 0x55] Error while decoding stream #0:0: Invalid data\\n"
                          "frame=   25 fps=0.0 q=28.0 size=      28kB time=00:00:01.00\\r"
               + Report + "' >&2"
        << int(TRunOutcome::Converted) << QByteArray("video") << "";
}

void TestConversionRun::Outcomes()
{
    QFETCH(QByteArray, Script);
    QFETCH(int, Outcome);
    QFETCH(QByteArray, Left);
    QFETCH(QString, Reason);
    const QString Converter = test::WriteScript(*FDir, QStringLiteral("converter"), Script);
    TConversionRun Run(Request(Converter, QStringLiteral("out.mp4")), FCache);
    QCOMPARE(Run.Reserve(), TOutputReservation::TStatus::Reserved);
    QSignalSpy Finished(&Run, &TConversionRun::Finished);
    QVERIFY(Run.Start());
    QVERIFY(Run.IsRunning());
    QVERIFY(test::WaitForEnd(Run));
    QVERIFY(!Run.IsRunning());
    QCOMPARE(Finished.size(), 1);
    QCOMPARE(int(Run.Outcome().Outcome), Outcome);
    QCOMPARE(test::FileBytes(Run.Request().OutputPath), Left);
    QCOMPARE(Run.Outcome().Reason, Reason);
    // A reason from the log comes with the log, which holds it.
    QCOMPARE(Run.Outcome().LogPath.isEmpty(), Reason.isEmpty());
    if (!Reason.isEmpty())
        QVERIFY(test::FileBytes(Run.Outcome().LogPath).contains(Reason.toUtf8()));
}

void TestConversionRun::ShortSourceIsTold_data()
{
    QTest::addColumn<double>("Kept"); // the share of the source's file left
    QTest::addColumn<bool>("Short");

    QTest::newRow("whole source") << 1.0 << false;
    QTest::newRow("cut short") << 0.5 << true;
}

void TestConversionRun::ShortSourceIsTold()
{
    // A file whose header announces more than it holds, converted by the real
    // front and engine: the new file is read back and measured against it.
    QFETCH(double, Kept);
    QFETCH(bool, Short);
    const QString Source = FDir->filePath(QStringLiteral("source.mkv"));
    QVERIFY(test::MakeClip(Source, 8, QStringLiteral("160x120")));
    QFile Cut(Source);
    QVERIFY(Cut.resize(qint64(double(Cut.size()) * Kept)));
    ConversionRequest Made = Request(QStringLiteral(RENDOLIA_PROGRAM_DIR "ffmpeg"), QStringLiteral("new.mkv"));
    Made.SourcePath = Source;
    TConversionRun Run(Made, FCache);
    QCOMPARE(Run.Reserve(), TOutputReservation::TStatus::Reserved);
    QVERIFY(Run.Start());
    QVERIFY(test::WaitForEnd(Run));
    const TConversionOutcome &Outcome = Run.Outcome();
    QCOMPARE(Outcome.Outcome, TRunOutcome::Converted);
    QCOMPARE(qRound(Outcome.SourceDuration), 8);
    QVERIFY2(Outcome.Duration > 0 && Outcome.Duration < 8.5, qPrintable(QString::number(Outcome.Duration)));
    QCOMPARE(Outcome.EndedShort(), Short);
}

void TestConversionRun::UnreadableOutputIsNoResult()
{
    if (::geteuid() == 0)
        QSKIP("root reads every file");
    const QString Converter =
        test::WriteScript(*FDir, QStringLiteral("locker"), LastArgument + "printf video > \"$last\"; chmod 000 \"$last\"");
    TConversionRun Run(Request(Converter, QStringLiteral("locked.mp4")), FCache);
    QCOMPARE(Run.Reserve(), TOutputReservation::TStatus::Reserved);
    QVERIFY(Run.Start());
    QVERIFY(test::WaitForEnd(Run));
    QCOMPARE(Run.Outcome().Outcome, TRunOutcome::NoOutput);
    QCOMPARE(Run.Outcome().Reason, QString::fromLocal8Bit(std::strerror(EACCES)));
    QVERIFY(!QFile::exists(Run.Request().OutputPath));
}

void TestConversionRun::ReservationRefusals_data()
{
    QTest::addColumn<QString>("Output");
    QTest::addColumn<int>("Status");
    QTest::addColumn<int>("Error"); // the reason of a run that cannot start

    QTest::newRow("the user's file") << "users.mp4" << int(TOutputReservation::TStatus::Exists) << 0;
    QTest::newRow("a dangling link") << "dangling.mp4" << int(TOutputReservation::TStatus::Exists) << 0;
    QTest::newRow("a FIFO") << "fifo.mp4" << int(TOutputReservation::TStatus::Exists) << 0;
    QTest::newRow("missing folder") << "no/such/folder/out.mp4" << int(TOutputReservation::TStatus::Failed)
                                    << ENOENT;
    QTest::newRow("a folder") << "folder.mp4" << int(TOutputReservation::TStatus::Failed) << EISDIR;
}

void TestConversionRun::ReservationRefusals()
{
    QFETCH(QString, Output);
    QFETCH(int, Status);
    QFETCH(int, Error);
    test::Touch(FDir->filePath(QStringLiteral("users.mp4")), "the user's own");
    QFile::link(FDir->filePath(QStringLiteral("nowhere")), FDir->filePath(QStringLiteral("dangling.mp4")));
    ::mkfifo(QFile::encodeName(FDir->filePath(QStringLiteral("fifo.mp4"))).constData(), 0600);
    QDir(FDir->path()).mkpath(QStringLiteral("folder.mp4/inside"));
    const QString Marker = FDir->filePath(QStringLiteral("ran"));
    const QString Converter = test::WriteScript(*FDir, QStringLiteral("marker"), "touch '" + Marker.toUtf8() + "'");

    TConversionRun Run(Request(Converter, Output), FCache);
    QCOMPARE(int(Run.Reserve()), Status);
    if (Status == int(TOutputReservation::TStatus::Failed)) {
        // The run fails at once with the system's reason, and no converter runs.
            QSignalSpy Finished(&Run, &TConversionRun::Finished);
        QVERIFY(!Run.Start());
        QCOMPARE(Finished.size(), 1);
        QCOMPARE(Run.Outcome().Outcome, TRunOutcome::NoOutput);
        QCOMPARE(Run.Outcome().Reason, QString::fromLocal8Bit(std::strerror(Error)));
        QVERIFY(!QFile::exists(Marker));
    }
    QCOMPARE(test::FileBytes(FDir->filePath(QStringLiteral("users.mp4"))), QByteArray("the user's own"));
    QVERIFY(QFileInfo(FDir->filePath(QStringLiteral("dangling.mp4"))).isSymLink());
    QVERIFY(QFileInfo(FDir->filePath(QStringLiteral("folder.mp4/inside"))).isDir());
    struct stat Info {};
    QVERIFY(::lstat(QFile::encodeName(FDir->filePath(QStringLiteral("fifo.mp4"))).constData(), &Info) == 0
            && S_ISFIFO(Info.st_mode));
}

void TestConversionRun::StopRemovesOnlyTheRunsFile()
{
    const QString Converter =
        test::WriteScript(*FDir, QStringLiteral("endless"), LastArgument + "printf partial > \"$last\"; exec sleep 60");
    TConversionRun Run(Request(Converter, QStringLiteral("stopped.mp4")), FCache);
    QCOMPARE(Run.Reserve(), TOutputReservation::TStatus::Reserved);
    QVERIFY(Run.Start());
    QTRY_COMPARE(test::FileBytes(Run.Request().OutputPath), QByteArray("partial"));
    QTimer::singleShot(0, &Run, &TConversionRun::Stop);
    QElapsedTimer Clock;
    Clock.start();
    QVERIFY(test::WaitForEnd(Run));
    QVERIFY(Clock.elapsed() < 30000);
    QCOMPARE(Run.Outcome().Outcome, TRunOutcome::Cancelled);
    QVERIFY(!QFile::exists(Run.Request().OutputPath));
}

void TestConversionRun::NewFileNeverTakesTheReservedIdentity()
{
    // Another program deletes the reserved file and writes its own there, again
    // and again: none of its files may pass for the reservation, which a file
    // system that hands a freed inode number to the next file would allow.
    const QString Path = FDir->filePath(QStringLiteral("contested.mp4"));
    TOutputReservation Reservation(FCache);
    QCOMPARE(Reservation.Reserve(Path), TOutputReservation::TStatus::Reserved);
    for (int Round = 0; Round < 50; ++Round) {
        QVERIFY(QFile::remove(Path));
        test::Touch(Path, "another program's");
        QVERIFY(!Reservation.StillOurs());
    }
    QVERIFY(!Reservation.RemoveIfOurs());
    QCOMPARE(test::FileBytes(Path), QByteArray("another program's"));
}

void TestConversionRun::LeftoverOfAKilledProgram_data()
{
    QTest::addColumn<QString>("AfterKill"); // what happens to the leftover before the next run
    QTest::addColumn<bool>("Killed");
    QTest::addColumn<bool>("SameCache");
    QTest::addColumn<bool>("TakenBack");

    QTest::newRow("empty leftover") << "" << true << true << true;
    // The killed run's engine wrote its first bytes: still the program's own file.
    QTest::newRow("written into") << "write" << true << true << true;
    QTest::newRow("program still running") << "" << false << true << false;
    QTest::newRow("written into, program still running") << "write" << false << true << false;
    QTest::newRow("replaced by a new empty file") << "replace" << true << true << false;
    QTest::newRow("replaced by the user's file") << "replace with the user's" << true << true << false;
    QTest::newRow("no record of it") << "write" << true << false << false;
}

void TestConversionRun::LeftoverOfAKilledProgram()
{
    QFETCH(QString, AfterKill);
    QFETCH(bool, Killed);
    QFETCH(bool, SameCache);
    QFETCH(bool, TakenBack);
    const QString Path = FDir->filePath(QStringLiteral("leftover.mp4"));

    // This test program, started again, reserves the path and is killed.
    FProgram = std::make_unique<QProcess>();
    QProcess &Program = *FProgram;
    Program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--reserve"), Path, FDir->filePath(QStringLiteral("cache"))});
    QVERIFY(Program.waitForReadyRead(30000));
    QCOMPARE(Program.readAll().trimmed(), QByteArray("reserved"));
    QVERIFY(QFileInfo(Path).isFile());
    if (Killed) {
        ::kill(pid_t(Program.processId()), SIGKILL);
        QVERIFY(Program.waitForFinished(30000));
    }
    if (AfterKill == u"write")
        test::Touch(Path, "the first bytes of a video");
    if (AfterKill.startsWith(u"replace")) {
        // Held open meanwhile, so the new file cannot take the old inode number.
        QFile Old(Path);
        QVERIFY(Old.open(QIODevice::ReadOnly));
        QVERIFY(QFile::remove(Path));
        test::Touch(Path, AfterKill == u"replace" ? "" : "the user's");
    }
    const QByteArray Before = test::FileBytes(Path);

    TOutputReservation Reservation(SameCache ? FCache : TCacheFolder::Open(FDir->filePath(QStringLiteral("other"))));
    QCOMPARE(Reservation.Reserve(Path), TakenBack ? TOutputReservation::TStatus::Reserved
                                                  : TOutputReservation::TStatus::Exists);
    QCOMPARE(Reservation.TookBackLeftover(), TakenBack);
    if (!TakenBack)
        QCOMPARE(test::FileBytes(Path), Before);
    Reservation.RemoveIfOurs();
}

void TestConversionRun::LeftoverRecordOutlivesOtherRuns()
{
    // A killed run's file is taken back when its own path is converted to,
    // however many runs to other paths come first; the run says so.
    const QString Path = FDir->filePath(QStringLiteral("leftover.mp4"));
    FProgram = std::make_unique<QProcess>();
    FProgram->start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--reserve"), Path, FDir->filePath(QStringLiteral("cache"))});
    QVERIFY(FProgram->waitForReadyRead(30000));
    test::Touch(Path, "the first bytes of a video");
    ::kill(pid_t(FProgram->processId()), SIGKILL);
    QVERIFY(FProgram->waitForFinished(30000));
    for (int Other = 0; Other < 2; ++Other) {
        TOutputReservation Elsewhere(FCache);
        QCOMPARE(Elsewhere.Reserve(FDir->filePath(QStringLiteral("other%1.mp4").arg(Other))),
                 TOutputReservation::TStatus::Reserved);
        QVERIFY(!Elsewhere.TookBackLeftover());
    }
    QCOMPARE(test::FileBytes(Path), QByteArray("the first bytes of a video"));
    const QString Converter = test::WriteScript(*FDir, QStringLiteral("converter"), LastArgument + "printf video > \"$last\"");
    TConversionRun Run(Request(Converter, QStringLiteral("leftover.mp4")), FCache);
    QCOMPARE(Run.Reserve(), TOutputReservation::TStatus::Reserved);
    QVERIFY(Run.Start());
    QVERIFY(test::WaitForEnd(Run));
    QCOMPARE(Run.Outcome().Outcome, TRunOutcome::Converted);
    QVERIFY(Run.Outcome().LeftoverRemoved);
    QCOMPARE(test::FileBytes(Path), QByteArray("video"));
}

int main(int argc, char *argv[])
{
    if (test::IsReservingProcess(argc, argv))
        return test::ReserveAndWait(argc, argv);
    QCoreApplication Application(argc, argv);
    TestConversionRun Test;
    return QTest::qExec(&Test, argc, argv);
}
#include "tst_conversionrun.moc"
