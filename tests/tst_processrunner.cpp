/*
 * Starts small shell scripts and marked sleeps through a TProcessRunner and checks how each run
 * ends: the exit code, the signals sent meanwhile, a requested stop, a program that cannot start,
 * and processes left behind. The scripts go into one temporary folder, and a random marker in a
 * sleep's path lets the process list be searched for exactly that test's process. The binary also
 * plays a second part: started with "--run" and a converter, it is a program that runs that
 * converter, so that the last test can kill it from outside.
 */
#include "ProcessRunner.h"
#include "TestTools.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstring>

using namespace rendolia;

namespace {

} // namespace

class TestProcessRunner : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(FDir.isValid()); }
    void ExitCodes_data();
    void ExitCodes();
    void SlicesWhileItRuns();
    void StopEndsTheRun();
    void MissingProgram();
    void ArgumentsArriveUnchanged();
    void KilledConverterIsNoCancel();
    void StopEndsTheWholeGroup();
    void NothingOutlivesTheRun();
    void ConverterDiesWithTheProgram_data();
    void ConverterDiesWithTheProgram();

private:
    // Shared by the whole class, so the scripts carry different names: a reused name would put two
    // tests on the same file.
    QTemporaryDir FDir;
};

void TestProcessRunner::ExitCodes_data()
{
    QTest::addColumn<QByteArray>("Script");
    QTest::addColumn<int>("Expected");
    QTest::newRow("ends at once") << QByteArray("exit 0") << 0;
    QTest::newRow("fails") << QByteArray("exit 3") << 3;
    // Without a stop request the converter's own 40 has to come through as a plain exit code.
    QTest::newRow("exit 40 by itself") << QByteArray("exit 40") << 40;
}

void TestProcessRunner::ExitCodes()
{
    QFETCH(QByteArray, Script);
    QFETCH(int, Expected);
    // The row's tag becomes the script's name, so each row runs its own file.
    const QString Program = test::WriteScript(FDir, QString::fromLatin1(QTest::currentDataTag()), Script);
    QCOMPARE(test::RunToEnd({Program, {}}), Expected);
}

void TestProcessRunner::SlicesWhileItRuns()
{
    const QString Program = test::WriteScript(FDir, QStringLiteral("slow"), "sleep 0.9");
    TProcessRunner Runner;
    // Both spies are attached before Start, so a signal sent early in the run is counted too.
    QSignalSpy Slices(&Runner, &TProcessRunner::Slice);
    QSignalSpy Finished(&Runner, &TProcessRunner::Finished);
    QVERIFY(Runner.Start({Program, {}}));
    QVERIFY(Finished.wait(30000));
    // Three to five slices in 0.9 s leave room for an interval of roughly 0.2 to 0.3 s: at 0.2 s
    // the run holds four. The bounds are loose because timers and process starts vary with the
    // machine's load.
    QVERIFY2(Slices.size() >= 3, "the run should last several slices");
    QVERIFY(Slices.size() <= 5);
    QCOMPARE(Finished.size(), 1);
}

void TestProcessRunner::StopEndsTheRun()
{
    // With exec the sleep takes the shell's place, so a single process has to be ended. Its 60 s
    // outlast the 30 s wait below, so a run that ends in time was ended by Stop.
    const QString Program = test::WriteScript(FDir, QStringLiteral("endless"), "exec sleep 60");
    TProcessRunner Runner;
    QVERIFY(Runner.Start({Program, {}}));
    // The request comes from an event handled while the run goes on, as a click would.
    QTimer::singleShot(300, &Runner, &TProcessRunner::Stop);
    QVERIFY2(test::WaitForEnd(Runner, 30000), "the converter was not ended");
    QCOMPARE(Runner.Result().ExitCode, CancelledResult);
    QVERIFY(!Runner.IsRunning());
}

void TestProcessRunner::MissingProgram()
{
    TProcessRunner Runner;
    QSignalSpy Finished(&Runner, &TProcessRunner::Finished);
    // A failed start is told by the return value and by Result, not by Finished: a caller that
    // only waited for the signal would wait forever.
    QVERIFY(!Runner.Start({FDir.filePath(QStringLiteral("no-such-converter")), {}}));
    QVERIFY(!Runner.Result().Started);
    QCOMPARE(Runner.Result().StartError, QString::fromLocal8Bit(std::strerror(ENOENT)));
    QVERIFY(!Runner.IsRunning());
    QVERIFY(Finished.isEmpty());
}

void TestProcessRunner::ArgumentsArriveUnchanged()
{
    const QString Record = FDir.filePath(QStringLiteral("args.txt"));
    // "$@" in quotes keeps each argument whole, and printf puts each on a line of its own.
    const QString Program = test::WriteScript(
        FDir, QStringLiteral("record"),
        QByteArray("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '") + Record.toUtf8() + "'");
    // Spaces, double quotes, a leading dash, Cyrillic letters, a dollar sign, backticks and a
    // semicolon: a shell between the runner and the program would split or expand these.
    const QStringList Arguments = {QStringLiteral("-i"), QString::fromUtf8("/tmp/My \"Videos\"/-поездка 1.avi"),
                                   QStringLiteral("-acodec"), QStringLiteral("copy"),
                                   QString::fromUtf8("/tmp/$HOME `x` ;rm.mp4")};
    QCOMPARE(test::RunToEnd({Program, Arguments}), 0);
    QFile File(Record);
    QVERIFY(File.open(QIODevice::ReadOnly));
    // Skipping empty parts drops the piece after the last line end. The comparison therefore holds
    // only for arguments that are neither empty nor contain a line break.
    QCOMPARE(QString::fromUtf8(File.readAll()).split(u'\n', Qt::SkipEmptyParts), Arguments);
}

void TestProcessRunner::KilledConverterIsNoCancel()
{
    // $$ is the shell's own process id, so the converter dies by a signal with no stop requested.
    // That has to read as -1, distinct from CancelledResult.
    const QString Program = test::WriteScript(FDir, QStringLiteral("crash"), "kill -9 $$");
    QCOMPARE(test::RunToEnd({Program, {}}), -1);
}

void TestProcessRunner::StopEndsTheWholeGroup()
{
    // A wrapper that runs the engine as its own child, as distributions' wrappers do.
    const QString Marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The wait keeps the wrapper alive as the engine's parent; ending the wrapper alone would
    // leave the sleep running.
    const QString Wrapper = test::WriteScript(FDir, QStringLiteral("wrapper"),
                                              "'" + test::MarkedSleep(FDir, Marker).toUtf8() + "' 60 & wait");
    TProcessRunner Runner;
    QVERIFY(Runner.Start({Wrapper, {}}));
    // Stop once the wrapper's engine runs.
    QTimer Poll;
    // The timer keeps firing until the run is over, so Stop may be called more than once for the
    // same run.
    connect(&Poll, &QTimer::timeout, &Poll, [&] {
        if (test::ProcessRunsWith(Marker))
            Runner.Stop();
    });
    Poll.start(50);
    QVERIFY(test::WaitForEnd(Runner, 30000));
    QCOMPARE(Runner.Result().ExitCode, CancelledResult);
    // A killed process can stay in the process list for a moment, hence the retries instead of a
    // single look.
    QTRY_VERIFY_WITH_TIMEOUT(!test::ProcessRunsWith(Marker), 5000);
}

void TestProcessRunner::NothingOutlivesTheRun()
{
    const QString Marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The sleep is sent to the background with its output redirected, so it does not hold the
    // converter's output open. The converter itself exits 0 after 0.3 s and leaves the sleep
    // behind.
    const QString Converter = test::WriteScript(
        FDir, QStringLiteral("leaver"),
        "'" + test::MarkedSleep(FDir, Marker).toUtf8() + "' 60 >/dev/null 2>&1 & sleep 0.3; exit 0");
    QCOMPARE(test::RunToEnd({Converter, {}}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!test::ProcessRunsWith(Marker), 5000);
}

void TestProcessRunner::ConverterDiesWithTheProgram_data()
{
    QTest::addColumn<QString>("How"); // how the converter runs the marked engine
    QTest::newRow("converter itself") << "direct";
    QTest::newRow("front and engine") << "front";
    QTest::newRow("front and a wrapper's engine") << "wrapper";
}

void TestProcessRunner::ConverterDiesWithTheProgram()
{
    // This test program, started again as a window that runs a converter, is
    // killed at once at different moments of the start; no converter may stay.
    QFETCH(QString, How);
    const QString Marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString Engine = test::MarkedSleep(FDir, Marker);
    QString Converter = Engine;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    if (How != u"direct") {
        // The macro is joined to the name as a string literal, so it has to end with a slash.
        Converter = QStringLiteral(RENDOLIA_PROGRAM_DIR "ffmpeg");
        QVERIFY2(QFileInfo(Converter).isExecutable(), "the converter front is not built");
        // A wrapper that runs the engine as its child, as packaged builds often are.
        const QString Wrapper = test::WriteScript(FDir, QStringLiteral("wrapper-") + Marker,
                                                  "'" + Engine.toUtf8() + "' 60 & wait");
        Environment.insert(QStringLiteral("RENDOLIA_FFMPEG"), How == u"wrapper" ? Wrapper : Engine);
    }
    // The short delays lie close together to hit different steps of the start; with the fixed 20
    // ms, a delay of 13 kills after about 33 ms.
    for (int Delay : {0, 1, 2, 3, 5, 8, 13, 50, 200, 500}) {
        QProcess Program;
        Program.setProcessEnvironment(Environment);
        Program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), Converter});
        QVERIFY(Program.waitForStarted());
        QThread::usleep(quint64(Delay) * 1000 + 20000); // the program's own start, then the delay
        ::kill(pid_t(Program.processId()), SIGKILL);
        QVERIFY(Program.waitForFinished());
    }
    // One check serves all ten rounds, because they share the marker. The rounds sleep for about a
    // second in total, so a survivor's 60 s cannot have run out by now.
    QTRY_VERIFY_WITH_TIMEOUT(!test::ProcessRunsWith(Marker), 5000);
}

// Started with "--run <converter>": a program that runs one converter for a minute.
static int RunOneConverter(int argc, char *argv[])
{
    QCoreApplication Application(argc, argv);
    return test::RunToEnd({QString::fromLocal8Bit(argv[2]), {QStringLiteral("60")}});
}

int main(int argc, char *argv[])
{
    // Decided before Qt Test sees the arguments, as it does not know this option. The count of
    // three guarantees that argv[2] exists.
    if (argc == 3 && qstrcmp(argv[1], "--run") == 0)
        return RunOneConverter(argc, argv);
    QCoreApplication Application(argc, argv);
    TestProcessRunner Test;
    return QTest::qExec(&Test, argc, argv);
}
#include "tst_processrunner.moc"
