// The end of a run as the window tells it: a new file shorter than its source
// announced, and the run's log that the status line opens only while it is
// still the file the run made.
#include "CacheFolder.h"
#include "DropFileEdit.h"
#include "FileList.h"
#include "OutputReservation.h"
#include "ReservingProcess.h"
#include "WindowFixture.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QUrl>
#include <QtTest>

#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace rendolia;
using namespace rendolia::test;

namespace {

// Shell lines for a stand-in converter; "$last" is the output path.
const QByteArray LastArgument = "for a in \"$@\"; do last=$a; done\n";

} // namespace

class TestRunEnds : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ShortResultIsTold_data();
    void ShortResultIsTold();
    void ShortResultInTheList();
    void OnlyTheRunsLogOpens_data();
    void OnlyTheRunsLogOpens();
    void UnfinishedFileOfAKilledRunIsTakenBack_data();
    void UnfinishedFileOfAKilledRunIsTakenBack();

private:
    void Open(const QString &Language);
    std::unique_ptr<TSettingsSandbox> FSettings;
    std::unique_ptr<TFolderSandbox> FFolder;
    std::shared_ptr<TRecordingDesktop> FDesktop;
    // Declared last, so it is destroyed first, while the sandboxes and the desktop it was made
    // with still exist.
    std::unique_ptr<TMainForm> FForm;
};

void TestRunEnds::init()
{
    FSettings = std::make_unique<TSettingsSandbox>();
    FSettings->NoUpdateCheckDue();
    FFolder = std::make_unique<TFolderSandbox>(QStringList{QStringLiteral("English"), QStringLiteral("German")});
    FDesktop = std::make_shared<TRecordingDesktop>();
}

void TestRunEnds::cleanup()
{
    // The form goes first, so an error it reports while closing is caught by the check below. The
    // shared pointer keeps the desktop readable after that.
    FForm.reset();
    QVERIFY2(FDesktop->Errors.isEmpty(), qPrintable(FDesktop->Errors.join(u'\n')));
}

void TestRunEnds::Open(const QString &Language)
{
    // The language has to be stored before the form is made, so that the form comes up in it.
    FSettings->Set(Stored::Language, Language);
    FForm = MakeForm(*FFolder, FDesktop);
    DropSource(*FForm, Touch(FFolder->File(QStringLiteral("clip.mkv")), "source"));
}

void TestRunEnds::ShortResultIsTold_data()
{
    QTest::addColumn<QString>("Language");
    QTest::addColumn<QByteArray>("Announced"); // the source's header, as the engine reports it
    QTest::addColumn<QByteArray>("Lasts");     // the new file's duration, as the front read it back
    QTest::addColumn<QString>("Told");         // the status line

    // 10 of 20 s is short by both measures, more than a second and more than 2 %.
    QTest::newRow("half, English") << "English" << QByteArray("00:00:20.00") << QByteArray("10.000")
                                   << QString::fromUtf8("Conversion finished · the source ended at 0:10 of 0:20");
    QTest::newRow("half, German") << "German" << QByteArray("00:00:20.00") << QByteArray("10.000")
                                  << QString::fromUtf8("Konvertierung abgeschlossen · die Quelldatei endete bei 0:10 von 0:20");
    // 3599.4 s reads as 59:59 without an hours field, while the source's time gets one.
    QTest::newRow("hours") << "English" << QByteArray("02:03:04.00") << QByteArray("3599.400")
                           << QString::fromUtf8("Conversion finished · the source ended at 59:59 of 2:03:04");
    // The containers' own rounding is no shortfall: under a second, or under 2 % of a long source.
    QTest::newRow("within a second") << "English" << QByteArray("00:00:20.00") << QByteArray("19.200")
                                     << QStringLiteral("Conversion finished");
    // The 10 s missing are more than a second, but only 1.7 % of 600 s; the limit here would be 12
    // s.
    QTest::newRow("within 2 %") << "English" << QByteArray("00:10:00.00") << QByteArray("590.000")
                                << QStringLiteral("Conversion finished");
    // No line about the new file's length is printed, so there is nothing to compare and no
    // shortfall may be claimed.
    QTest::newRow("not read back") << "English" << QByteArray("00:00:20.00") << QByteArray()
                                   << QStringLiteral("Conversion finished");
}

void TestRunEnds::ShortResultIsTold()
{
    QFETCH(QString, Language);
    QFETCH(QByteArray, Announced);
    QFETCH(QByteArray, Lasts);
    QFETCH(QString, Told);
    Open(Language);
    // The doubled backslash leaves \n in the script for the shell's printf to turn into a line
    // end.
    const QByteArray ReadBack = Lasts.isEmpty() ? QByteArray() : "rendolia: new file lasts " + Lasts + " s\\n";
    FFolder->SetConverter(LastArgument + "printf 'Input #0, matroska\\n  Duration: " + Announced
                          + ", start: 0.000000, bitrate: 9 kb/s\\nframe=   50 Lsize=  9kB time=00:00:02.00\\n"
                          + ReadBack + "' >&2; printf video > \"$last\"");
    ConvertAndWait(*FForm);
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), Told);
    // Told, not failed: the file stays and the success cue plays.
    QCOMPARE(FDesktop->Cues.last(), QStringLiteral("converted.wav"));
}

void TestRunEnds::ShortResultInTheList()
{
    // A list's row tells it too; a whole source's row says no more than before.
    FSettings->Set(Stored::Language, QStringLiteral("English"));
    // Made here and not through Open, which would drop a single source first.
    FForm = MakeForm(*FFolder, FDesktop);
    const QStringList Paths = {Touch(FFolder->File(QStringLiteral("cut.avi")), "source"),
                               Touch(FFolder->File(QStringLiteral("whole.avi")), "source")};
    // Emitting the field's own signal stands for dropping both files at once, which fills the
    // list.
    emit Find<TssDropFileEdit>(*FForm, "SourceFilenameEdit")->OnDropFiles(Paths);
    // The same script serves both files: an output path containing "cut" gets 10 s, any other the
    // full 20.
    FFolder->SetConverter(LastArgument + "lasts=20.000; case \"$last\" in *cut*) lasts=10.000;; esac\n"
                                         "printf '  Duration: 00:00:20.00, start: 0.000000\\n"
                                         "rendolia: new file lasts %s s\\n' $lasts >&2; printf video > \"$last\"");
    ConvertAndWait(*FForm);
    // A short result still counts as converted, not as failed or skipped.
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), QStringLiteral("2 converted, 0 skipped, 0 failed"));
    const auto *List = FForm->findChild<TFileList *>();
    QAbstractItemModel *Rows = Find<QListView>(*FForm, "FileListView")->model();
    QCOMPARE(List->RowText(Rows->index(0, 0)), QString::fromUtf8("cut.avi — converted · the source ended at 0:10 of 0:20"));
    QCOMPARE(List->RowText(Rows->index(1, 0)), QString::fromUtf8("whole.avi — converted"));
}

void TestRunEnds::OnlyTheRunsLogOpens_data()
{
    // An empty value leaves the run's own log in place; the others remove it and put something
    // else under the same name.
    QTest::addColumn<QString>("Then"); // what stands at the log's path when the status line is clicked
    QTest::addColumn<bool>("Opened");

    QTest::newRow("the run's log") << "" << true;
    QTest::newRow("a FIFO in its place") << "fifo" << false;
    QTest::newRow("a link to the user's file") << "link" << false;
    QTest::newRow("another file in its place") << "file" << false;
}

void TestRunEnds::OnlyTheRunsLogOpens()
{
    QFETCH(QString, Then);
    QFETCH(bool, Opened);
    Open(QStringLiteral("English"));
    FFolder->SetConverter("echo 'Error while opening encoder' >&2; exit 1");
    ConvertAndWait(*FForm);
    QLabel *Status = Find<QLabel>(*FForm, "InfoLabel");
    QCOMPARE(Status->text(), FForm->Message(MsgNoOutput));
    // The log the status line offers is the one that holds the reason.
    QCOMPARE(Status->cursor().shape(), Qt::PointingHandCursor);
    QString Log;
    // Sorted by time with the newest first, so the first name is this run's log even if older ones
    // lie in the folder.
    for (const QString &Name : QDir(qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/Ombrix/Rendolia"))
                                   .entryList({QStringLiteral("converter-*.log")}, QDir::Files, QDir::Time))
        if (Log.isEmpty())
            Log = qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/Ombrix/Rendolia/") + Name;
    QVERIFY(FileBytes(Log).contains("Error while opening encoder"));
    const QString Users = Touch(FFolder->File(QStringLiteral("thesis.odt")), "the user's thesis");
    if (!Then.isEmpty())
        QVERIFY(QFile::remove(Log));
    // Opening a FIFO for reading blocks until a writer comes, so the click must not pass it on as
    // if it were a log.
    if (Then == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(Log).constData(), 0600), 0);
    // The name is still the log's but leads to the thesis, so checking that the path exists would
    // not be enough.
    if (Then == u"link")
        QVERIFY(QFile::link(Users, Log));
    // This one is a regular file with the right name, so only the file's identity tells it from
    // the run's log.
    if (Then == u"file")
        Touch(Log, "another program's");
    QTest::mouseClick(Status, Qt::LeftButton);
    QCOMPARE(FDesktop->Opened, Opened ? QStringList{QUrl::fromLocalFile(Log).toString(QUrl::FullyEncoded)}
                                      : QStringList());
    QVERIFY(FDesktop->OpenedWith.isEmpty());
    // The log lies outside the form's source folder. Removing it keeps it out of the next row's
    // search; for the link row this deletes the link and not its target.
    QFile::remove(Log);
}

void TestRunEnds::UnfinishedFileOfAKilledRunIsTakenBack_data()
{
    QTest::addColumn<bool>("List");
    QTest::addColumn<QString>("Told");

    QTest::newRow("one file") << false
                              << QString::fromUtf8("Conversion finished · an unfinished file of an earlier run was removed");
    QTest::newRow("a list") << true
                            << QString::fromUtf8("2 converted, 0 skipped, 0 failed · an unfinished file of an earlier run was removed");
}

void TestRunEnds::UnfinishedFileOfAKilledRunIsTakenBack()
{
    // Another copy of the program reserved the output, its engine wrote the
    // first bytes, and it was killed: the next Convert takes the file back.
    QFETCH(bool, List);
    QFETCH(QString, Told);
    QString Output;
    if (List) {
        FSettings->Set(Stored::Language, QStringLiteral("English"));
        FForm = MakeForm(*FFolder, FDesktop);
        emit Find<TssDropFileEdit>(*FForm, "SourceFilenameEdit")
            ->OnDropFiles({Touch(FFolder->File(QStringLiteral("clip.avi")), "source"),
                           Touch(FFolder->File(QStringLiteral("other.avi")), "source")});
        // In a list the output stands next to its source with a new ending, so the path is known
        // before the run.
        Output = FFolder->File(QStringLiteral("clip.mp4"));
    } else {
        Open(QStringLiteral("English"));
        // With a single file the form proposes the output, and its text is read back so that the
        // other process reserves exactly that path.
        Output = Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->text();
    }
    QProcess Program;
    // The other process gets this window's cache location, because the record it leaves there is
    // what the next Convert has to find.
    Program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--reserve"), Output, qEnvironmentVariable("XDG_CACHE_HOME")});
    // Killing it before it answers could leave no record at all, and the file would then look like
    // the user's own.
    QVERIFY(Program.waitForReadyRead(30000));
    QCOMPARE(Program.readAll().trimmed(), QByteArray("reserved"));
    // The leftover is no longer empty, so it has to be recognised by its record and not by its
    // size.
    Touch(Output, "the first bytes of a video");
    Program.kill();
    // Waiting collects the ended process. Until then its id would still exist, and the reservation
    // could look like that of a running window.
    QVERIFY(Program.waitForFinished(30000));
    FFolder->SetConverter(LastArgument + "printf video > \"$last\"");
    ConvertAndWait(*FForm);
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), Told);
    // The new run's bytes stand at the very path of the leftover, so the file was taken back and
    // not avoided under another name.
    QCOMPARE(FileBytes(Output), QByteArray("video"));
}

int main(int argc, char *argv[])
{
    // Checked before the application and Qt Test get the arguments: the reserving process needs no
    // window and must not run the tests again.
    if (test::IsReservingProcess(argc, argv))
        return test::ReserveAndWait(argc, argv);
    QApplication Application(argc, argv);
    TestRunEnds Test;
    return QTest::qExec(&Test, argc, argv);
}
#include "tst_runends.moc"
