// The records of reserved outputs in the cache folder, shared by every window
// of the user: one window's clean-up never takes away what another still needs.
#include "CacheFolder.h"
#include "OutputReservation.h"
#include "TestTools.h"

#include <QtTest>

#include <csignal>
#include <iostream>
#include <unistd.h>

using namespace rendolia;

class TestOutputReservation : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void RecordOnItsWayIn_data();
    void RecordOnItsWayIn();

private:
    QStringList Records() const;
    std::unique_ptr<QTemporaryDir> FDir;
    std::shared_ptr<TCacheFolder> FCache;
    QProcess FOther; // another window
};

void TestOutputReservation::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FCache = TCacheFolder::Open(FDir->filePath(QStringLiteral("cache")));
    QVERIFY(FCache);
}

void TestOutputReservation::cleanup()
{
    FOther.kill();
    FOther.waitForFinished(30000);
    FCache.reset();
    FDir.reset();
}

QStringList TestOutputReservation::Records() const
{
    return QDir(FCache->Path()).entryList(QDir::Files | QDir::Hidden);
}

void TestOutputReservation::RecordOnItsWayIn_data()
{
    // The other window's record as this window's clean-up finds it: created,
    // and only this much of it written yet.
    QTest::addColumn<double>("Written"); // share of its bytes
    QTest::addColumn<bool>("OtherRunning");

    QTest::newRow("empty, its window running") << 0.0 << true;
    QTest::newRow("half written, its window running") << 0.5 << true;
    QTest::newRow("empty, its window gone") << 0.0 << false;
}

void TestOutputReservation::RecordOnItsWayIn()
{
    QFETCH(double, Written);
    QFETCH(bool, OtherRunning);
    const QString Path = FDir->filePath(QStringLiteral("leftover.mp4"));
    const QString Users = test::Touch(FDir->filePath(QStringLiteral("users.mp4")), "the user's own");

    // This test program, started again, is the other window: it reserves the
    // path and waits.
    FOther.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--reserve"), Path, FDir->filePath(QStringLiteral("cache"))});
    QVERIFY(FOther.waitForReadyRead(30000));
    QCOMPARE(FOther.readAll().trimmed(), QByteArray("reserved"));
    QCOMPARE(Records().size(), 1);
    QFile Record(FCache->FilePath(Records().first()));
    QVERIFY(Record.open(QIODevice::ReadWrite));
    const QByteArray Whole = Record.readAll();
    QVERIFY(Record.resize(qint64(Whole.size() * Written)));
    if (!OtherRunning) {
        FOther.kill();
        QVERIFY(FOther.waitForFinished(30000));
    }

    // This window's clean-up runs: the user's file stands where it converts to.
    TOutputReservation Mine(FCache);
    QCOMPARE(Mine.Reserve(Users), TOutputReservation::TStatus::Exists);
    if (!OtherRunning) {
        // A record that never got written is no use to anyone.
        QVERIFY(Records().isEmpty());
        return;
    }

    // The other window's write lands; then it is killed, and its empty
    // leftover is taken back by the next run into that path.
    QVERIFY(Record.seek(0));
    QCOMPARE(Record.write(Whole), qint64(Whole.size()));
    Record.close();
    FOther.kill();
    QVERIFY(FOther.waitForFinished(30000));
    QVERIFY(QFileInfo(Path).isFile());
    QCOMPARE(Mine.Reserve(Path), TOutputReservation::TStatus::Reserved);
    QVERIFY(Mine.RemoveIfOurs());
    QCOMPARE(test::FileBytes(Users), QByteArray("the user's own"));
}

// Started with "--reserve <path> <cache>": reserves the path, says so, and waits to be killed.
static int ReserveAndWait(int argc, char *argv[])
{
    QCoreApplication Application(argc, argv);
    TOutputReservation Reservation(TCacheFolder::Open(QString::fromLocal8Bit(argv[3])));
    if (Reservation.Reserve(QString::fromLocal8Bit(argv[2])) != TOutputReservation::TStatus::Reserved)
        return 1;
    std::cout << "reserved" << std::endl;
    ::pause();
    return 0;
}

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--reserve") == 0)
        return ReserveAndWait(argc, argv);
    QCoreApplication Application(argc, argv);
    TestOutputReservation Test;
    return QTest::qExec(&Test, argc, argv);
}
#include "tst_outputreservation.moc"
