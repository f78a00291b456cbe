// The records of reserved outputs in the cache folder, shared by every window
// of the user: one window's clean-up never takes away what another still needs.
#include "CacheFolder.h"
#include "OutputReservation.h"
#include "ReservingProcess.h"
#include "TestTools.h"

#include <QtTest>

#include <csignal>
#include <iostream>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace rendolia;

class TestOutputReservation : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void RecordOnItsWayIn_data();
    void RecordOnItsWayIn();
    void HostileRecords_data();
    void HostileRecords();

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

namespace {

// A record's first line as the program writes it: its process and that
// process's start, then the file's device, inode and birth time.
QByteArray RecordLine(qint64 Pid, const QByteArray &Start, const QString &File, qint64 BornShift)
{
    struct statx Info {};
    if (::statx(AT_FDCWD, QFile::encodeName(File).constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &Info) != 0)
        return "no such file";
    return QByteArray::number(Pid) + ' ' + Start + ' '
           + QByteArray::number(quint64(::makedev(Info.stx_dev_major, Info.stx_dev_minor))) + ' '
           + QByteArray::number(quint64(Info.stx_ino)) + ' ' + QByteArray::number(qint64(Info.stx_btime.tv_sec) + BornShift)
           + ' ' + QByteArray::number(qint64(Info.stx_btime.tv_nsec)) + '\n';
}

// Field 22 of /proc/<pid>/stat: when the process started.
QByteArray StartOf(qint64 Pid)
{
    const QByteArray Stat = test::FileBytes(QStringLiteral("/proc/%1/stat").arg(Pid));
    const QList<QByteArray> Fields = Stat.mid(Stat.lastIndexOf(')') + 2).split(' ');
    return Fields.size() > 19 ? Fields[19] : QByteArray("0");
}

} // namespace

void TestOutputReservation::HostileRecords_data()
{
    // Records in the cache folder that this program did not write, or that
    // name what is not its own: the user's file at the path stays, untouched.
    QTest::addColumn<QString>("Case");

    QTest::newRow("malformed") << "malformed";
    QTest::newRow("huge") << "huge";
    QTest::newRow("no line end") << "no line end";
    QTest::newRow("naming a live process") << "live";
    QTest::newRow("naming another user's process") << "init";
    QTest::newRow("naming the user's file, another birth time") << "born";
    QTest::newRow("naming a link to the user's file") << "link";
    QTest::newRow("naming the user's file by another path") << "other path";
}

void TestOutputReservation::HostileRecords()
{
    QFETCH(QString, Case);
    const QString Users = test::Touch(FDir->filePath(QStringLiteral("users.mp4")), "the user's own");
    QString Reserved = Users;
    const qint64 Gone = 999999999; // no such process
    QByteArray Text;
    if (Case == u"malformed")
        Text = "12 x 3\n" + Users.toUtf8();
    else if (Case == u"huge")
        Text = QByteArray(4 << 20, '7') + '\n' + Users.toUtf8();
    else if (Case == u"no line end")
        Text = RecordLine(Gone, "1", Users, 0).chopped(1);
    else if (Case == u"live")
        Text = RecordLine(QCoreApplication::applicationPid(), StartOf(QCoreApplication::applicationPid()), Users, 0)
               + Users.toUtf8();
    else if (Case == u"init")
        Text = RecordLine(1, StartOf(1), Users, 0) + Users.toUtf8();
    else if (Case == u"born")
        Text = RecordLine(Gone, "1", Users, -1) + Users.toUtf8();
    else if (Case == u"link") {
        Reserved = FDir->filePath(QStringLiteral("link.mp4"));
        QVERIFY(QFile::link(Users, Reserved));
        Text = RecordLine(Gone, "1", Users, 0) + Reserved.toUtf8();
    } else if (Case == u"other path") {
        Reserved = FDir->filePath(QStringLiteral("hard.mp4"));
        QVERIFY(::link(QFile::encodeName(Users).constData(), QFile::encodeName(Reserved).constData()) == 0);
        Text = RecordLine(Gone, "1", Users, 0) + Users.toUtf8();
    }
    for (const QString &Name : {QStringLiteral("reserved-999999999-1.rec"), QStringLiteral("reserved-1-1.rec"),
                                QStringLiteral("reserved-.rec")})
        test::Touch(FCache->FilePath(Name), Text);

    TOutputReservation Mine(FCache);
    QCOMPARE(Mine.Reserve(Reserved), TOutputReservation::TStatus::Exists);
    QVERIFY(!Mine.TookBackLeftover());
    QCOMPARE(test::FileBytes(Users), QByteArray("the user's own"));
    QVERIFY(QFileInfo(Reserved).exists());
}

int main(int argc, char *argv[])
{
    if (test::IsReservingProcess(argc, argv))
        return test::ReserveAndWait(argc, argv);
    QCoreApplication Application(argc, argv);
    TestOutputReservation Test;
    return QTest::qExec(&Test, argc, argv);
}
#include "tst_outputreservation.moc"
