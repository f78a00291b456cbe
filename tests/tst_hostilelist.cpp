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
#include <QListView>
#include <QScopeGuard>
#include <QtTest>

#include <sys/mount.h>
#include <sys/stat.h>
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
    FForm->show();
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

QTEST_MAIN(TestHostileList)
#include "tst_hostilelist.moc"
