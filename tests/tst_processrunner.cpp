#include "ProcessRunner.h"
#include "TestTools.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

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

QTEST_GUILESS_MAIN(TestProcessRunner)
#include "tst_processrunner.moc"
