// The list tried hostile: its files changed under it while they wait, named twice,
// meeting each other's outputs, a disk that fills in the middle and ten thousand
// files. Through the real window, converter front and engine: nothing of the
// user's is lost, no process is left and the window never stops for long.
#include "ConversionQueue.h"
#include "DropFileEdit.h"
#include "FileList.h"
#include "LoopGap.h"
#include "QueueStates.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QListView>
#include <QScopeGuard>
#include <QtTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace rendolia;
using namespace rendolia::test;

namespace {

// The window's thread may pause no longer than this.
constexpr qint64 LongestPauseMs = 100;

// Every file under Folder with its bytes, by its path inside it.
QMap<QString, QByteArray> FilesUnder(const QString &Folder)
{
    QMap<QString, QByteArray> Files;
    QDirIterator Walk(Folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (Walk.hasNext()) {
        const QString Path = Walk.next();
        const QFileInfo Info(Path);
        Files.insert(QDir(Folder).relativeFilePath(Path), Info.isFile() && !Info.isSymLink() ? FileBytes(Path) : QByteArray("<not a file>"));
    }
    return Files;
}

} // namespace

class TestHostileList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void FilesTriedWhileTheyWait_data();
    void FilesTriedWhileTheyWait();
    void DiskFullInTheMiddle();
    void TenThousandFiles();

private:
    QAbstractItemModel *Rows() const { return Find<QListView>(*FForm, "FileListView")->model(); }
    QStringList RowNames() const;
    QStringList RowStates() const;
    void Drop(const QStringList &Paths);

    QTemporaryDir FClips;
    QString FClip;  // a second of picture and sound
    QString FOther; // two seconds: other bytes
    std::unique_ptr<TSettingsSandbox> FSettings;
    std::unique_ptr<TFolderSandbox> FFolder;
    std::unique_ptr<QTemporaryDir> FFiles;
    std::shared_ptr<TRecordingDesktop> FDesktop;
    std::unique_ptr<TMainForm> FForm;
};

void TestHostileList::initTestCase()
{
    FClip = FClips.filePath(QStringLiteral("clip.avi"));
    FOther = FClips.filePath(QStringLiteral("other.avi"));
    QVERIFY(MakeClip(FClip, 1, QStringLiteral("160x120")));
    QVERIFY(MakeClip(FOther, 2, QStringLiteral("160x120")));
}

void TestHostileList::init()
{
    FSettings = std::make_unique<TSettingsSandbox>();
    FSettings->NoUpdateCheckDue();
    FFolder = std::make_unique<TFolderSandbox>();
    FFolder->UseRealConverter();
    FFiles = std::make_unique<QTemporaryDir>();
    FDesktop = std::make_shared<TRecordingDesktop>();
    FForm = MakeForm(*FFolder, FDesktop);
    // Its first paint is behind it before anything is measured.
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
}

void TestHostileList::cleanup()
{
    FForm.reset();
    if (FFiles)
        QVERIFY2(!ProcessRunsWith(FFiles->path()), "a process of the list was left");
    FFiles.reset();
}

QStringList TestHostileList::RowNames() const
{
    QStringList Names;
    for (int Row = 0; Row < Rows()->rowCount(); ++Row)
        Names << QFileInfo(Rows()->index(Row, 0).data(TConversionQueue::SourceRole).toString()).fileName();
    return Names;
}

QStringList TestHostileList::RowStates() const
{
    QStringList States;
    for (int Row = 0; Row < Rows()->rowCount(); ++Row)
        States << StateText(TQueueState(Rows()->index(Row, 0).data(TConversionQueue::StateRole).toInt()));
    return States;
}

void TestHostileList::Drop(const QStringList &Paths)
{
    emit Find<TssDropFileEdit>(*FForm, "SourceFilenameEdit")->OnDropFiles(Paths);
}

void TestHostileList::FilesTriedWhileTheyWait_data()
{
    // The list is a.avi, b.avi and c.avi, converted to MP4; what happens to b.avi or
    // to c.avi's output while a.avi converts, or how b.avi stands from the start.
    QTest::addColumn<QString>("Act");
    QTest::addColumn<QStringList>("Names");  // the list's rows
    QTest::addColumn<QStringList>("States"); // at the end

    const QStringList Three = {"a.avi", "b.avi", "c.avi"};
    QTest::newRow("a source deleted") << "delete" << Three << QStringList{"converted", "failed", "converted"};
    QTest::newRow("a source replaced by another video")
        << "replace" << Three << QStringList{"converted", "converted", "converted"};
    QTest::newRow("a source made a FIFO") << "fifo" << Three << QStringList{"converted", "failed", "converted"};
    QTest::newRow("a source made a folder") << "folder" << Three << QStringList{"converted", "failed", "converted"};
    QTest::newRow("an output that appears during the run")
        << "output appears" << Three << QStringList{"converted", "converted", "skipped"};
    QTest::newRow("the same file again through a symbolic link")
        << "symlink" << QStringList{"a.avi", "c.avi"} << QStringList{"converted", "converted"};
    QTest::newRow("the same file again through a hard link")
        << "hardlink" << QStringList{"a.avi", "c.avi"} << QStringList{"converted", "converted"};
    QTest::newRow("one file's output is another's source")
        << "output is a source" << QStringList{"a.avi", "a.mp4", "c.avi"}
        << QStringList{"skipped", "converted", "converted"};
}

void TestHostileList::FilesTriedWhileTheyWait()
{
    QFETCH(QString, Act);
    QFETCH(QStringList, Names);
    QFETCH(QStringList, States);
    const QString Folder = FFiles->path();
    const auto In = [&Folder](const QString &Name) { return Folder + u'/' + Name; };
    QVERIFY(QFile::copy(FClip, In("a.avi")));
    if (Act == u"symlink")
        QVERIFY(QFile::link(In("a.avi"), In("b.avi")));
    else if (Act == u"hardlink")
        QCOMPARE(::link(QFile::encodeName(In("a.avi")).constData(), QFile::encodeName(In("b.avi")).constData()), 0);
    else if (Act == u"output is a source")
        QVERIFY(QFile::copy(FOther, In("b.mp4")) && QFile::rename(In("b.mp4"), In("a.mp4")));
    else
        QVERIFY(QFile::copy(FClip, In("b.avi")));
    QVERIFY(QFile::copy(FClip, In("c.avi")));
    const QString Second = Act == u"output is a source" ? In("a.mp4") : In("b.avi");
    TLoopGap Gap;
    Drop({In("a.avi"), Second, In("c.avi")});
    QCOMPARE(RowNames(), Names);

    // The act comes when the first file starts: the others wait. What the user has
    // then is what must stay: their files before, and what the act put there.
    QMap<QString, QByteArray> Users = FilesUnder(Folder);
    const auto Strike = [&] {
        Gap.Pause();
        const auto Resume = qScopeGuard([&Gap] { Gap.Resume(); });
        if (Act == u"delete") {
            QVERIFY(QFile::remove(In("b.avi")));
        } else if (Act == u"replace") {
            QVERIFY(QFile::copy(FOther, In("b.new")));
            QCOMPARE(::rename(QFile::encodeName(In("b.new")).constData(), QFile::encodeName(In("b.avi")).constData()), 0);
        } else if (Act == u"fifo") {
            QVERIFY(QFile::remove(In("b.avi")));
            QCOMPARE(::mkfifo(QFile::encodeName(In("b.avi")).constData(), 0600), 0);
        } else if (Act == u"folder") {
            QVERIFY(QFile::remove(In("b.avi")));
            QVERIFY(QDir().mkdir(In("b.avi")));
            Touch(In("b.avi/notes.txt"), "the user's notes");
        } else if (Act == u"output appears") {
            Touch(Rows()->index(2, 0).data(TConversionQueue::OutputRole).toString(), "the user's own c.mp4");
        }
        Users.remove(QStringLiteral("b.avi"));
        const QMap<QString, QByteArray> Now = FilesUnder(Folder);
        for (auto File = Now.cbegin(); File != Now.cend(); ++File)
            if (File.key() != u"a.mp4" && !Users.contains(File.key()))
                Users.insert(File.key(), File.value());
    };
    const bool Strikes = !QStringList{"symlink", "hardlink", "output is a source"}.contains(Act);
    bool Struck = false;
    connect(Rows(), &QAbstractItemModel::dataChanged, FForm.get(), [&] {
        if (Strikes && !Struck && RowStates().value(0) == u"converting") {
            Struck = true;
            Strike();
        }
    });
    Gap.Restart();
    ConvertAndWait(*FForm, 60000);
    const qint64 Longest = Gap.LongestMs();
    QCOMPARE(Struck, Strikes);
    QCOMPARE(RowStates(), States);
    // A source that went is told as such, not as the engine's failure.
    const auto *List = FForm->findChild<TFileList *>();
    for (int Row = 0; Row < Rows()->rowCount(); ++Row)
        if (States[Row] == u"failed")
            QVERIFY2(List->RowToolTip(Rows()->index(Row, 0)).endsWith(FForm->Message(MsgSourceGone)),
                     qPrintable(List->RowToolTip(Rows()->index(Row, 0))));
    // Each file the user had is there as it was; only new files came.
    const QMap<QString, QByteArray> After = FilesUnder(Folder);
    for (auto File = Users.cbegin(); File != Users.cend(); ++File)
        QVERIFY2(After.value(File.key()) == File.value(), qPrintable(File.key()));
    QVERIFY2(Longest <= LongestPauseMs, qPrintable(QStringLiteral("the window stopped for %1 ms").arg(Longest)));
}

void TestHostileList::DiskFullInTheMiddle()
{
    // a.avi and c.avi are short, b.avi long: on a file system of its own, filled so that
    // the new files of a and c fit and b's does not, b fails, its unfinished file goes,
    // and c converts after it.
    QTemporaryDir Small;
    const QByteArray Point = QFile::encodeName(Small.path());
    const bool Mounted = ::mount("tmpfs", Point.constData(), "tmpfs", 0, "size=8m") == 0;
    const auto Unmount = qScopeGuard([&] {
        if (Mounted)
            ::umount2(Point.constData(), MNT_DETACH);
    });
    const QString Folder = Mounted ? Small.path() : FFiles->path();
    const auto In = [&Folder](const QString &Name) { return Folder + u'/' + Name; };
    QString Long = FClips.filePath(QStringLiteral("long.avi"));
    QVERIFY(QFile::exists(Long) || MakeClip(Long, 8, QStringLiteral("160x120")));
    QVERIFY(QFile::copy(FClip, In("a.avi")) && QFile::copy(Long, In("b.avi")) && QFile::copy(FClip, In("c.avi")));
    if (Mounted) {
        // What each new file takes, from the same files converted where there is room.
        QTemporaryDir Room;
        for (const char *Name : {"a.avi", "b.avi"})
            QVERIFY(QFile::copy(In(QLatin1String(Name)), Room.filePath(QLatin1String(Name))));
        Drop({Room.filePath(QStringLiteral("a.avi")), Room.filePath(QStringLiteral("b.avi"))});
        ConvertAndWait(*FForm, 60000);
        QCOMPARE(RowStates(), (QStringList{"converted", "converted"}));
        const qint64 Short = QFileInfo(Room.filePath(QStringLiteral("a.mp4"))).size();
        const qint64 Big = QFileInfo(Room.filePath(QStringLiteral("b.mp4"))).size();
        QVERIFY2(Big > 3 * Short, qPrintable(QStringLiteral("the long clip's file (%1) is not large enough beside the short one's (%2)").arg(Big).arg(Short)));
        FForm = MakeForm(*FFolder, FDesktop);
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        struct statvfs Space {};
        QCOMPARE(::statvfs(Point.constData(), &Space), 0);
        const qint64 Free = qint64(Space.f_bavail) * qint64(Space.f_frsize);
        const qint64 Leave = 2 * Short + (Big - Short) / 2;
        QVERIFY(Free > Leave);
        Touch(In("filler"), QByteArray(Free - Leave, 'f'));
    } else {
        // No file system of its own to fill: an engine that meets a full disk at b's end.
        FFolder->SetConverter("for a in \"$@\"; do last=$a; done\n"
                              "case \"$last\" in *b.mp4) printf 'the first part' > \"$last\";"
                              " echo 'Error writing trailer of b.mp4: No space left on device' >&2; exit 0;; esac\n"
                              "printf video > \"$last\"");
    }
    const QMap<QString, QByteArray> Users = FilesUnder(Folder);
    Drop({In("a.avi"), In("b.avi"), In("c.avi")});
    TLoopGap Gap;
    ConvertAndWait(*FForm, 60000);
    const qint64 Longest = Gap.LongestMs();
    QCOMPARE(RowStates(), (QStringList{"converted", "failed", "converted"}));
    const QString Why = FForm->findChild<TFileList *>()->RowToolTip(Rows()->index(1, 0));
    QVERIFY2(Why.contains(QStringLiteral("No space left on device")), qPrintable(Why));
    QVERIFY(!QFile::exists(In("b.mp4")));
    QVERIFY(QFileInfo(In("c.mp4")).size() > 0);
    const QMap<QString, QByteArray> After = FilesUnder(Folder);
    for (auto File = Users.cbegin(); File != Users.cend(); ++File)
        QVERIFY2(After.value(File.key()) == File.value(), qPrintable(File.key()));
    QVERIFY2(Longest <= LongestPauseMs, qPrintable(QStringLiteral("the window stopped for %1 ms").arg(Longest)));
    QVERIFY2(!ProcessRunsWith(Folder), "a process of the list was left");
}

void TestHostileList::TenThousandFiles()
{
    // Dropped at once, converted in part and stopped.
    FFolder->SetConverter("for a in \"$@\"; do last=$a; done; printf video > \"$last\"");
    QStringList Paths;
    for (int Index = 0; Index < 10000; ++Index)
        Paths << Touch(FFiles->filePath(QStringLiteral("clip %1.avi").arg(Index, 5, 10, QLatin1Char('0'))),
                       "source " + QByteArray::number(Index));
    TLoopGap Gap;
    Drop(Paths);
    QTRY_COMPARE_WITH_TIMEOUT(Rows()->rowCount(), 10000, 60000);
    Find<QPushButton>(*FForm, "ConvertBitBtn")->click();
    QTRY_VERIFY_WITH_TIMEOUT(RowStates().count(QStringLiteral("converted")) >= 3, 60000);
    Find<QPushButton>(*FForm, "StopConvBitBtn")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Find<QPushButton>(*FForm, "StopConvBitBtn")->isEnabled(), 60000);
    const qint64 Longest = Gap.LongestMs();
    const QStringList States = RowStates();
    QVERIFY(States.count(QStringLiteral("converted")) >= 3);
    QCOMPARE(States.count(QStringLiteral("converted")) + States.count(QStringLiteral("waiting")), 10000);
    for (int Index = 0; Index < Paths.size(); ++Index)
        QCOMPARE(FileBytes(Paths[Index]), "source " + QByteArray::number(Index));
#ifdef __SANITIZE_ADDRESS__
    // Sanitized, ten thousand rows cost the window's thread several times what they cost
    // the program (a run's fork copies the vast shadow mappings too): the time is the plain build's to tell.
    Q_UNUSED(Longest);
    return;
#endif
    QVERIFY2(Longest <= LongestPauseMs, qPrintable(QStringLiteral("the window stopped for %1 ms").arg(Longest)));
}

QTEST_MAIN(TestHostileList)
#include "tst_hostilelist.moc"
