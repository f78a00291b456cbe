// The converter front reads the program's new file back before a run that the
// engine says is done counts as done: a file the engine left unfinished fails.
#include "NewFileCheck.h"
#include "OutputReservation.h"
#include "TestTools.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace rendolia;

namespace {

const QString Front = QStringLiteral(RENDOLIA_PROGRAM_DIR "ffmpeg");

} // namespace

class TestNewFileCheck : public QObject {
    Q_OBJECT
private slots:
    void ParseDuration_data();
    void ParseDuration();
    void FrontReadsTheNewFileBack_data();
    void FrontReadsTheNewFileBack();
};

void TestNewFileCheck::ParseDuration_data()
{
    QTest::addColumn<QByteArray>("Answer");
    QTest::addColumn<double>("Duration"); // -1: none

    QTest::newRow("seconds") << QByteArray("10.020000\n") << 10.02;
    QTest::newRow("nothing yet") << QByteArray("0.000000\n") << 0.0;
    QTest::newRow("no duration") << QByteArray("N/A\n") << -1.0;
    QTest::newRow("empty") << QByteArray() << -1.0;
    QTest::newRow("two answers") << QByteArray("1.0\n2.0\n") << -1.0;
    QTest::newRow("negative") << QByteArray("-3.0\n") << -1.0;
    QTest::newRow("not finite") << QByteArray("inf\n") << -1.0;
    QTest::newRow("a number and more") << QByteArray("1.5x\n") << -1.0;
}

void TestNewFileCheck::ParseDuration()
{
    QFETCH(QByteArray, Answer);
    QFETCH(double, Duration);
    const std::optional<double> Parsed = front::ParseReadBackDuration(Answer.toStdString());
    QCOMPARE(Parsed.value_or(-1), Duration);
}

void TestNewFileCheck::FrontReadsTheNewFileBack_data()
{
    QTest::addColumn<QByteArray>("Engine"); // shell lines after "$out" is set; empty: the real engine
    QTest::addColumn<QByteArray>("Probe");  // an ffprobe beside the engine; empty: Debian's
    QTest::addColumn<bool>("Reserved");
    QTest::addColumn<int>("ExitCode");
    QTest::addColumn<QString>("Said"); // on the front's standard error

    const QByteArray Garbage = "printf 'not a video' > \"$out\"";
    QTest::newRow("whole file") << QByteArray() << QByteArray() << true << 0
                                << QStringLiteral("rendolia: new file lasts 2.0");
    // The engine's word after a full disk at the index: "done", and exit 0.
    QTest::newRow("unfinished file")
        << Garbage + "; echo '[mp4 @ 0x55] Error writing trailer of out.mp4: No space left on device' >&2"
        << QByteArray() << true << 1 << QStringLiteral("ffmpeg: the new file cannot be read back");
    QTest::newRow("the engine failed itself") << Garbage + "; exit 3" << QByteArray() << true << 3 << QString();
    // The program judges an empty file itself.
    QTest::newRow("empty file") << QByteArray(": > \"$out\"") << QByteArray() << true << 0 << QString();
    // By hand the engine's word stands.
    QTest::newRow("not the program's output") << Garbage << QByteArray() << false << 0 << QString();
    // A probe that never answers only costs its time limit.
    QTest::newRow("probe never answers") << Garbage << QByteArray("exec sleep 600") << true << 0 << QString();
}

void TestNewFileCheck::FrontReadsTheNewFileBack()
{
    QFETCH(QByteArray, Engine);
    QFETCH(QByteArray, Probe);
    QFETCH(bool, Reserved);
    QFETCH(int, ExitCode);
    QFETCH(QString, Said);
    QVERIFY2(QFileInfo(Front).isExecutable(), "the converter front is not built");
    QTemporaryDir Work;
    const QString Source = Work.filePath(QStringLiteral("source.avi"));
    QVERIFY(test::MakeClip(Source, 2, QStringLiteral("160x120")));
    const QString Output = Work.filePath(QStringLiteral("new.mkv"));
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    if (!Engine.isEmpty())
        Environment.insert(QStringLiteral("RENDOLIA_FFMPEG"),
                           test::WriteScript(Work, QStringLiteral("engine"), "for out; do :; done\n" + Engine));
    if (!Probe.isEmpty())
        test::WriteScript(Work, QStringLiteral("ffprobe"), Probe);
    TOutputReservation Reservation;
    if (Reserved) {
        QCOMPARE(Reservation.Reserve(Output), TOutputReservation::TStatus::Reserved);
        Environment.insert(QStringLiteral("RENDOLIA_RESERVED_OUTPUT"), Reservation.Identity());
    }
    QProcess Process;
    Process.setProcessEnvironment(Environment);
    Process.start(Front, {QStringLiteral("-i"), Source, QStringLiteral("-vcodec"), QStringLiteral("mpeg4"),
                          QStringLiteral("-acodec"), QStringLiteral("mp2"), Output});
    QVERIFY(Process.waitForFinished(60000));
    QCOMPARE(Process.exitStatus(), QProcess::NormalExit);
    const QString Errors = QString::fromUtf8(Process.readAllStandardError());
    QVERIFY2(Process.exitCode() == ExitCode, qPrintable(Errors));
    if (!Said.isEmpty())
        QVERIFY2(Errors.contains(Said), qPrintable(Errors));
    // Nothing is read back that was not the program's to judge.
    QCOMPARE(Errors.contains(QStringLiteral("new file")), !Said.isEmpty());
    QVERIFY(QFileInfo::exists(Output)); // the program removes its own file, never the front
}

QTEST_GUILESS_MAIN(TestNewFileCheck)
#include "tst_newfilecheck.moc"
