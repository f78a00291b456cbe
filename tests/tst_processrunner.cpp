#include "ProcessRunner.h"
#include "TestTools.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>
#include <QTimer>
#include <QtTest>

#include <csignal>

using namespace rendolia;

namespace {

// Stands in for the window: records each position the runner shows.
class TFakeHost final : public IRunnerHost {
public:
    int Position = 0;
    bool StopRequested = false;
    int StopChecks = 0;
    QList<int> Shown;

    int ProgressPosition() const override { return Position; }
    void SetProgressPosition(int Value) override
    {
        Position = Value;
        Shown << Value;
    }
    bool TakeStopRequest() override
    {
        ++StopChecks;
        const bool Requested = StopRequested;
        StopRequested = false;
        return Requested;
    }
};

bool IsConsecutive(const QList<int> &Values)
{
    for (qsizetype I = 1; I < Values.size(); ++I)
        if (Values[I] != Values[I - 1] + 1)
            return false;
    return true;
}

} // namespace

class TestProcessRunner : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(FDir.isValid()); }
    void ExitCodes_data();
    void ExitCodes();
    void BarClimbsFromHundredToSix();
    void BarClimbsFromWhereItStands();
    void StopEndsTheRun();
    void MissingProgram();
    void ArgumentsArriveUnchanged();
    void KilledConverterIsNoCancel();
    void StopEndsTheWholeGroup();
    void NothingOutlivesTheRun();
    void ConverterDiesWithTheProgram();
    void ErrorLogKeepsTheLastRun();
    void ErrorLogIsCapped();

private:
    QTemporaryDir FDir;
};

void TestProcessRunner::ExitCodes_data()
{
    QTest::addColumn<QByteArray>("Script");
    QTest::addColumn<int>("Expected");
    QTest::newRow("ends at once") << QByteArray("exit 0") << 0;
    QTest::newRow("fails") << QByteArray("exit 3") << 3;
    QTest::newRow("exit 40 by itself") << QByteArray("exit 40") << 40;
}

void TestProcessRunner::ExitCodes()
{
    QFETCH(QByteArray, Script);
    QFETCH(int, Expected);
    TFakeHost Host;
    Host.Position = 37;
    const QString Program = test::WriteScript(FDir, QString::fromLatin1(QTest::currentDataTag()), Script);
    QCOMPARE(RunAndWait({Program, {}}, Host), Expected);
    // An end by itself always leaves the bar full, even with code 40.
    QCOMPARE(Host.Position, 100);
}

void TestProcessRunner::BarClimbsFromHundredToSix()
{
    TFakeHost Host;
    Host.Position = 100;
    const QString Program = test::WriteScript(FDir, QStringLiteral("slow"), "sleep 0.9");
    QCOMPARE(RunAndWait({Program, {}}, Host), 0);
    QVERIFY2(Host.Shown.size() >= 3, "the run should last several slices");
    QCOMPARE(Host.Shown.first(), 6);
    QVERIFY(IsConsecutive(Host.Shown.mid(0, Host.Shown.size() - 1)));
    QCOMPARE(Host.Shown.last(), 100);
}

void TestProcessRunner::BarClimbsFromWhereItStands()
{
    TFakeHost Host;
    Host.Position = 0;
    const QString Program = test::WriteScript(FDir, QStringLiteral("slow2"), "sleep 0.5");
    QCOMPARE(RunAndWait({Program, {}}, Host), 0);
    QVERIFY(Host.Shown.size() >= 2);
    QCOMPARE(Host.Shown.first(), 1);
}

void TestProcessRunner::StopEndsTheRun()
{
    TFakeHost Host;
    Host.Position = 50;
    const QString Program = test::WriteScript(FDir, QStringLiteral("endless"), "exec sleep 60");
    // The request comes from an event handled while the runner waits, as a click would.
    QTimer::singleShot(300, [&Host] { Host.StopRequested = true; });
    QElapsedTimer Clock;
    Clock.start();
    QCOMPARE(RunAndWait({Program, {}}, Host), CancelledResult);
    QVERIFY2(Clock.elapsed() < 30000, "the converter was not ended");
    QCOMPARE(Host.Position, 0);
    QCOMPARE(Host.StopRequested, false);
}

void TestProcessRunner::MissingProgram()
{
    TFakeHost Host;
    Host.Position = 42;
    Host.StopRequested = true;
    QCOMPARE(RunAndWait({FDir.filePath(QStringLiteral("no-such-converter")), {}}, Host), 0);
    QCOMPARE(Host.Position, 42);
    QVERIFY(Host.Shown.isEmpty());
    QCOMPARE(Host.StopChecks, 0);
    QCOMPARE(Host.StopRequested, true);
}

void TestProcessRunner::ArgumentsArriveUnchanged()
{
    const QString Record = FDir.filePath(QStringLiteral("args.txt"));
    const QString Program = test::WriteScript(
        FDir, QStringLiteral("record"),
        QByteArray("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '") + Record.toUtf8() + "'");
    const QStringList Arguments = {QStringLiteral("-i"), QString::fromUtf8("/tmp/My \"Videos\"/-поездка 1.avi"),
                                   QStringLiteral("-acodec"), QStringLiteral("copy"),
                                   QString::fromUtf8("/tmp/$HOME `x` ;rm.mp4")};
    TFakeHost Host;
    QCOMPARE(RunAndWait({Program, Arguments}, Host), 0);
    QFile File(Record);
    QVERIFY(File.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(File.readAll()).split(u'\n', Qt::SkipEmptyParts), Arguments);
}

void TestProcessRunner::KilledConverterIsNoCancel()
{
    TFakeHost Host;
    const QString Program = test::WriteScript(FDir, QStringLiteral("crash"), "kill -9 $$");
    const int Result = RunAndWait({Program, {}}, Host);
    QVERIFY(Result != CancelledResult);
    QCOMPARE(Host.Position, 100);
}

namespace {

// A "sleep" whose command line carries a name of its own, to find it by.
QString MarkedSleep(const QTemporaryDir &Dir, const QString &Marker)
{
    const QString Path = Dir.filePath(Marker);
    QFile::link(QStandardPaths::findExecutable(QStringLiteral("sleep")), Path);
    return Path;
}

} // namespace

void TestProcessRunner::StopEndsTheWholeGroup()
{
    // A wrapper that runs the engine as its own child, as distributions' wrappers do.
    const QString Marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString Wrapper = test::WriteScript(FDir, QStringLiteral("wrapper"),
                                              "'" + MarkedSleep(FDir, Marker).toUtf8() + "' 60 & wait");
    TFakeHost Host;
    // Stop once the wrapper's engine runs.
    QTimer Poll;
    connect(&Poll, &QTimer::timeout, &Poll, [&] {
        if (test::ProcessRunsWith(Marker))
            Host.StopRequested = true;
    });
    Poll.start(50);
    QCOMPARE(RunAndWait({Wrapper, {}}, Host), CancelledResult);
    QTRY_VERIFY_WITH_TIMEOUT(!test::ProcessRunsWith(Marker), 5000);
}

void TestProcessRunner::NothingOutlivesTheRun()
{
    const QString Marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString Converter = test::WriteScript(
        FDir, QStringLiteral("leaver"),
        "'" + MarkedSleep(FDir, Marker).toUtf8() + "' 60 >/dev/null 2>&1 & sleep 0.3; exit 0");
    TFakeHost Host;
    QCOMPARE(RunAndWait({Converter, {}}, Host), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!test::ProcessRunsWith(Marker), 5000);
}

void TestProcessRunner::ConverterDiesWithTheProgram()
{
    // This test program, started again as a window that runs a converter, is
    // killed at once at different moments of the start; no converter may stay.
    const QString Marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString Converter = MarkedSleep(FDir, Marker);
    for (int Delay : {0, 1, 2, 3, 5, 8, 13, 50}) {
        QProcess Program;
        Program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), Converter});
        QVERIFY(Program.waitForStarted());
        QThread::usleep(quint64(Delay) * 1000 + 20000); // the program's own start, then the delay
        ::kill(pid_t(Program.processId()), SIGKILL);
        QVERIFY(Program.waitForFinished());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!test::ProcessRunsWith(Marker), 5000);
}

void TestProcessRunner::ErrorLogKeepsTheLastRun()
{
    const QString Log = FDir.filePath(QStringLiteral("first.log"));
    const QString Converter = test::WriteScript(FDir, QStringLiteral("talker"), "echo \"said: $1\" >&2; echo out");
    TFakeHost Host;
    TRunSetup Setup;
    Setup.ErrorLogPath = Log;
    QCOMPARE(RunConverter({Converter, {QStringLiteral("one")}}, Host, Setup).ExitCode, 0);
    QCOMPARE(RunConverter({Converter, {QStringLiteral("two")}}, Host, Setup).ExitCode, 0);
    QFile File(Log);
    QVERIFY(File.open(QIODevice::ReadOnly));
    QCOMPARE(File.readAll(), QByteArray("said: two\n"));
}

void TestProcessRunner::ErrorLogIsCapped()
{
    const QString Log = FDir.filePath(QStringLiteral("capped.log"));
    // Far more than the cap during the run, then the words that matter.
    const QString Converter = test::WriteScript(
        FDir, QStringLiteral("flood"),
        "i=0; while [ $i -lt 80 ]; do head -c 100000 /dev/zero | tr '\\0' 'w' >&2; sleep 0.05; i=$((i+1)); done;"
        " echo >&2; echo 'last words' >&2; exit 1");
    TFakeHost Host;
    TRunSetup Setup;
    Setup.ErrorLogPath = Log;
    qint64 Largest = 0;
    QTimer Watch;
    connect(&Watch, &QTimer::timeout, &Watch, [&] { Largest = std::max(Largest, QFileInfo(Log).size()); });
    Watch.start(20);
    QCOMPARE(RunConverter({Converter, {}}, Host, Setup).ExitCode, 1);
    // 8 MB went by; the log never held more than the run limit and a few slices' worth.
    QVERIFY2(Largest < 4 * ErrorLogRunLimit, QByteArray::number(Largest).constData());
    QFile File(Log);
    QVERIFY(File.open(QIODevice::ReadOnly));
    const QByteArray Text = File.readAll();
    QVERIFY2(Text.size() <= ErrorLogCap, QByteArray::number(Text.size()).constData());
    QVERIFY(Text.endsWith("\nlast words\n"));
}

// Started with "--run <converter>": a program that runs one converter for a minute.
static int RunOneConverter(int argc, char *argv[])
{
    QCoreApplication Application(argc, argv);
    TFakeHost Host;
    return RunAndWait({QString::fromLocal8Bit(argv[2]), {QStringLiteral("60")}}, Host);
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--run") == 0)
        return RunOneConverter(argc, argv);
    QCoreApplication Application(argc, argv);
    TestProcessRunner Test;
    return QTest::qExec(&Test, argc, argv);
}
#include "tst_processrunner.moc"
