// A window's list outlives the program: it comes back at the next start with
// each file where it stood, also after the program was killed in the middle
// of a list, and Convert finishes the rest without losing anything of the user's.
#include "DropFileEdit.h"
#include "FileList.h"
#include "ListState.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>

#include <csignal>

using namespace rendolia;
using namespace rendolia::test;

namespace {

// Notes each run's source; "fail" fails, "slow" takes a while, and c.avi hangs
// half written while the file HOLD stands beside the converter. The window's
// question for the encoders gets no answer.
QByteArray Converter(const TFolderSandbox &Folder)
{
    // The second argument is the source and the last one the file to write. The encoders question
    // is answered first, so it leaves no line in the order file. A source is noted before its fate
    // is decided, so failed, stopped and killed runs are noted as well. With exec the sleep takes
    // the shell's place, so ending that one process leaves no sleep behind.
    return "[ \"$2\" = -encoders ] && exit 1\n"
           "for a in \"$@\"; do last=$a; done; src=$2\n"
           "basename \"$src\" >> '" + QFile::encodeName(Folder.File(QStringLiteral("order"))) + "'\n"
           "case \"$src\" in *fail*) echo 'Invalid data found' >&2; exit 1;; esac\n"
           "case \"$src\" in *slow*) printf partial > \"$last\"; exec sleep 30;; esac\n"
           "case \"$src\" in */c.avi) if [ -e '" + QFile::encodeName(Folder.File(QStringLiteral("HOLD")))
           + "' ]; then printf partial > \"$last\"; exec sleep 60; fi;; esac\n"
           "printf video > \"$last\"";
}

// Reads the rows in the view's order through the list's own RowText, so the tests compare the
// words a user sees and not the states behind them.
QStringList Shown(TMainForm &Form)
{
    QStringList Rows;
    const auto *List = Form.findChild<TFileList *>();
    QAbstractItemModel *Model = Find<QListView>(Form, "FileListView")->model();
    for (int Row = 0; Row < Model->rowCount(); ++Row)
        Rows << List->RowText(Model->index(Row, 0));
    return Rows;
}

// The child process of KilledInTheMiddle: the window with the files of the
// command line, Convert pressed once it is on the screen.
int RunKilledWindow()
{
    TStartOptions Options;
    // The folder is the parent test's sandbox, so the child runs the same converter script and
    // adds to the same order file.
    Options.Folder = TProgramFolder(qEnvironmentVariable("RENDOLIA_KEPTLIST_FOLDER"));
    // Drops the program's own name; what remains are the video paths the parent passed to start().
    Options.SourceArguments = QCoreApplication::arguments().mid(1);
    Options.Locale = EnglishUs();
    Options.CodePage = TCodePage::Windows1252;
    // This desktop belongs to the child process, so what it records does not reach the check in
    // cleanup().
    Options.Desktop = std::make_shared<TRecordingDesktop>();
    TMainForm Form(Options);
    Form.show();
    // A zero timer fires once exec() runs the event loop, so the click finds a window that is
    // already shown and a loop that can serve the conversion.
    QTimer::singleShot(0, &Form, [&Form] { Find<QPushButton>(Form, "ConvertBitBtn")->click(); });
    return QApplication::exec();
}

} // namespace

class TestKeptList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ListComesBackWithItsStates();
    void KilledInTheMiddle();

private:
    // Each source holds the bytes "source", which lets a test prove at its end that no conversion
    // touched them.
    QString Video(const QString &Name) { return Touch(FVideos->filePath(Name), "source"); }
    std::unique_ptr<TSettingsSandbox> FSettings;
    std::unique_ptr<TFolderSandbox> FFolder;
    std::unique_ptr<QTemporaryDir> FVideos;
    std::shared_ptr<TRecordingDesktop> FDesktop;
};

void TestKeptList::init()
{
    FSettings = std::make_unique<TSettingsSandbox>();
    FSettings->NoUpdateCheckDue();
    FFolder = std::make_unique<TFolderSandbox>();
    // The script has the folder's paths for "order" and "HOLD" written into it, so the folder must
    // exist before the script can be built.
    FFolder->SetConverter(Converter(*FFolder));
    FVideos = std::make_unique<QTemporaryDir>();
    FDesktop = std::make_shared<TRecordingDesktop>();
}

void TestKeptList::cleanup()
{
    // Windows made in this process share FDesktop, so an error recorded by one of them fails the
    // test even when its other checks passed.
    QVERIFY2(FDesktop->Errors.isEmpty(), qPrintable(FDesktop->Errors.join(u'\n')));
}

void TestKeptList::ListComesBackWithItsStates()
{
    // Stands where exists.avi would be written as MKV, so that row is skipped. With another format
    // chosen below the names would not meet.
    Touch(FVideos->filePath(QStringLiteral("exists.mkv")), "the user's own");
    QStringList Files;
    // The names pick the outcomes in the script: a converts, fail fails, exists is skipped and
    // slow hangs until it is stopped, which leaves gone still waiting behind it.
    for (const QString &Name : QStringList{"a.avi", "fail.avi", "exists.avi", "slow.avi", "gone.avi"})
        Files << Video(Name);
    {
        // The inner scope ends this window before the settings change and the second window opens,
        // as closing and starting the program again would.
        auto Form = MakeForm(*FFolder, FDesktop);
        emit Find<TssDropFileEdit>(*Form, "SourceFilenameEdit")->OnDropFiles(Files);
        QComboBox *Format = Find<QComboBox>(*Form, "OutFormatComboBox");
        Format->setCurrentIndex(2); // MKV
        // Qt sends activated for a user's choice and not for setCurrentIndex, so the signal is
        // sent by hand.
        emit Format->activated(2);
        Find<QSlider>(*Form, "QualityTrackBar")->setValue(3);
        QTimer Poll;
        // Stop is pressed once slow.mkv holds "partial", that is, while its converter is surely
        // running. The timer needs the event loop that runs during ConvertAndWait, so it is
        // started before that call.
        connect(&Poll, &QTimer::timeout, Form.get(), [&] {
            if (FileBytes(FVideos->filePath(QStringLiteral("slow.mkv"))) == "partial")
                Find<QPushButton>(*Form, "StopConvBitBtn")->click();
        });
        Poll.start(20);
        ConvertAndWait(*Form);
    }
    // Choices stored since are not the list's.
    FSettings->Set(Stored::OutFormat, QStringLiteral("0"));
    // Format 0 and quality 9 differ from the list's 2 and 3, so the checks below can tell which of
    // the two sources the window used.
    FSettings->Set(Stored::OutQuality, QStringLiteral("9"));
    QVERIFY(QFile::remove(Files[4]));

    // Started with a file of its own: it joins the list.
    const QString Extra = Video(QStringLiteral("extra.avi"));
    auto Form = MakeForm(*FFolder, FDesktop, Extra);
    QCOMPARE(Shown(*Form), (QStringList{"a.avi — converted", "fail.avi — failed",
                                        "exists.avi — skipped: the new file already exists", "slow.avi — waiting",
                                        "gone.avi — missing: the file is no longer there", "extra.avi — waiting"}));
    QCOMPARE(Find<QComboBox>(*Form, "OutFormatComboBox")->currentIndex(), 2);
    QCOMPARE(Find<QSlider>(*Form, "QualityTrackBar")->value(), 3);
    const auto *List = Form->findChild<TFileList *>();
    // Row 1 is fail.avi. Its reason is the line the script wrote to its error output, kept across
    // the restart.
    const QModelIndex Failed = Find<QListView>(*Form, "FileListView")->model()->index(1, 0);
    QCOMPARE(List->RowToolTip(Failed), Files[1] + QStringLiteral("\nFailed: Invalid data found"));

    // The missing file can be taken out as a waiting one can; Clear takes the finished.
    QListView *View = Find<QListView>(*Form, "FileListView");
    // Row 4 is gone.avi. ClearAndSelect drops any earlier selection, so Remove acts on this row
    // alone.
    View->selectionModel()->select(View->model()->index(4, 0), QItemSelectionModel::ClearAndSelect);
    QVERIFY(Find<QPushButton>(*Form, "RemoveFileBitBtn")->isEnabled());
    Find<QPushButton>(*Form, "RemoveFileBitBtn")->click();
    // Of the five rows left, the converted, failed and skipped ones go and the two waiting ones
    // stay.
    Find<QPushButton>(*Form, "ClearFinishedBitBtn")->click();
    QTRY_COMPARE(Shown(*Form), (QStringList{"slow.avi — waiting", "extra.avi — waiting"}));
    // The window goes before the file is read, so the check sees the list as the window left it.
    Form.reset();
    QString Why;
    const std::optional<TListState> Kept = ParseListState(FileBytes(FSettings->ListFile()), &Why);
    QVERIFY2(Kept, qPrintable(Why));
    QCOMPARE(Kept->Items.size(), 2);
    QCOMPARE(Kept->Items[0].Source, Files[3]);
    QCOMPARE(Kept->Items[1].Source, Extra);
}

void TestKeptList::KilledInTheMiddle()
{
    QStringList Files;
    for (const QString &Name : QStringList{"a.avi", "b.avi", "c.avi", "d.avi", "e.avi"})
        Files << Video(Name);
    // Must stand before the program starts, or c.avi would convert at once and there would be no
    // middle to kill it in.
    Touch(FFolder->File(QStringLiteral("HOLD")));
    QProcess Program;
    // The child gets the whole environment of the test and two variables more. Its list has to
    // land at FSettings->ListFile(), where the poll below looks for it.
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("RENDOLIA_KEPTLIST_WINDOW"), QStringLiteral("1"));
    Environment.insert(QStringLiteral("RENDOLIA_KEPTLIST_FOLDER"), FFolder->Path());
    Program.setProcessEnvironment(Environment);
    Program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Program.start(QCoreApplication::applicationFilePath(), Files);
    QVERIFY(Program.waitForStarted());
    // Killed while c converts, and the list on disk says so.
    const auto CConverting = [&] {
        // The file may be absent or unfinished at any poll, so an unreadable list just means to
        // try again. The size is checked before Items[2] is touched. Both signs are needed: the
        // list must say converting, and the half-made file must be there for the next start to
        // remove.
        const std::optional<TListState> Kept = ParseListState(FileBytes(FSettings->ListFile()), nullptr);
        return Kept && Kept->Items.size() == 5 && Kept->Items[2].State == TQueueState::Converting
               && FileBytes(FVideos->filePath(QStringLiteral("c.mp4"))) == "partial";
    };
    QVERIFY(QTest::qWaitFor(CConverting, 60000));
    ::kill(pid_t(Program.processId()), SIGKILL);
    QVERIFY(Program.waitForFinished());
    // A program that had closed by itself would report NormalExit; CrashExit shows it had no
    // chance to tidy its list.
    QCOMPARE(Program.exitStatus(), QProcess::CrashExit);
    // With HOLD gone, the second run of c.avi passes the script's hanging case and writes "video".
    QVERIFY(QFile::remove(FFolder->File(QStringLiteral("HOLD"))));
    // SIGKILL ends the program but not a converter it started, so the new window waits until no
    // process works on c.mp4 any more.
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessRunsWith(FVideos->filePath(QStringLiteral("c.mp4"))), 30000);
    const QFileInfo MadeBefore(FVideos->filePath(QStringLiteral("a.mp4")));

    auto Form = MakeForm(*FFolder, FDesktop);
    QCOMPARE(Shown(*Form), (QStringList{"a.avi — converted", "b.avi — converted", "c.avi — waiting",
                                        "d.avi — waiting", "e.avi — waiting"}));
    ConvertAndWait(*Form);
    QCOMPARE(Shown(*Form), (QStringList{"a.avi — converted", "b.avi — converted", "c.avi — converted",
                                        "d.avi — converted", "e.avi — converted"}));
    // The count covers the whole list: two files from before the kill and three from this run.
    QCOMPARE(Find<QLabel>(*Form, "InfoLabel")->text(),
             QStringLiteral("5 converted, 0 skipped, 0 failed · an unfinished file of an earlier run was removed"));
    // Each file converted once but the one killed, whose half-made file went before it was made again.
    QCOMPARE(QString::fromUtf8(FileBytes(FFolder->File(QStringLiteral("order")))).split(u'\n', Qt::SkipEmptyParts),
             (QStringList{"a.avi", "b.avi", "c.avi", "c.avi", "d.avi", "e.avi"}));
    QCOMPARE(QFileInfo(FVideos->filePath(QStringLiteral("a.mp4"))).lastModified(), MadeBefore.lastModified());
    QStringList Expected;
    for (const QString &Name : QStringList{"a", "b", "c", "d", "e"}) {
        QCOMPARE(FileBytes(FVideos->filePath(Name + QStringLiteral(".avi"))), QByteArray("source"));
        QCOMPARE(FileBytes(FVideos->filePath(Name + QStringLiteral(".mp4"))), QByteArray("video"));
        Expected << Name + QStringLiteral(".avi") << Name + QStringLiteral(".mp4");
    }
    // Hidden and system entries are listed too, so a leftover of any kind breaks the comparison.
    // Sorting by name gives a.avi, a.mp4, b.avi and so on, the order Expected was built in.
    QCOMPARE(QDir(FVideos->path()).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name), Expected);
}

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    // Decided before qExec, which would take the video paths on the command line for names of test
    // functions.
    if (qEnvironmentVariableIsSet("RENDOLIA_KEPTLIST_WINDOW"))
        return RunKilledWindow();
    TestKeptList Test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_keptlist.moc"
