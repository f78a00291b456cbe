// The window's shell commands as they reach the desktop: which job, with what file or
// address, and the output file dialog.
#include "DropFileEdit.h"
#include "MimeApps.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace rendolia;
using namespace rendolia::test;

// The tests act on the window's widgets, or call ShellOpen, ExecWords and SetUpOutputDialog
// directly, and then read what the recording desktop kept instead of a real one. Qt Test runs init
// and cleanup around each row of a test, so a row starts with an empty record and a check such as
// "one dialog" needs no reset.
class TestShellCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void OutputDialogStartsWithTheFormat_data();
    void OutputDialogStartsWithTheFormat();
    void OutputDialogChoiceAndCancel();
    void RealOutputDialogAddsTheExtension();
    void ShellOpenChoosesTheJob_data();
    void ShellOpenChoosesTheJob();
    void ExecLineForAFile_data();
    void ExecLineForAFile();
    void OpenFolderButton_data();
    void OpenFolderButton();

private:
    std::unique_ptr<TSettingsSandbox> FSettings;
    std::unique_ptr<TFolderSandbox> FFolder;
    std::unique_ptr<QTemporaryDir> FFiles;
    // Shared with the window, so the record can still be read in cleanup after the window is gone.
    std::shared_ptr<TRecordingDesktop> FDesktop;
    std::unique_ptr<TMainForm> FForm;
};

void TestShellCommands::init()
{
    FSettings = std::make_unique<TSettingsSandbox>();
    FFolder = std::make_unique<TFolderSandbox>();
    FFiles = std::make_unique<QTemporaryDir>();
    FDesktop = std::make_shared<TRecordingDesktop>();
    FForm = MakeForm(*FFolder, FDesktop);
    // A source, so that the output row takes input, judged against the output path made from it.
    DropSource(*FForm, Touch(FFiles->path() + QStringLiteral("/source.avi")));
    Leave(Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit"));
}

void TestShellCommands::cleanup()
{
    // The window goes first, so that an error it reports while closing is in the record when the
    // check below reads it.
    FForm.reset();
    QVERIFY2(FDesktop->Errors.isEmpty(), qPrintable(FDesktop->Errors.join(u'\n')));
}

void TestShellCommands::OutputDialogStartsWithTheFormat_data()
{
    QTest::addColumn<int>("Format");
    QTest::addColumn<int>("FilterIndex");
    QTest::addColumn<QString>("Extension");
    const QStringList Extensions = {"mp4", "flv", "mkv", "mpg", "avi", "mov", "wmv", "3gp", "mp3"};
    // The combo box counts formats from 0, the dialog its filter entries from 1, and entry 1 is
    // the joint video entry. Hence Index + 2: mp4 at 0 is entry 2, and mp3 at 8 is entry 10. The
    // order of this list must be that of the combo box.
    for (int Index = 0; Index < Extensions.size(); ++Index)
        QTest::addRow("%s", qPrintable(Extensions[Index])) << Index << Index + 2 << Extensions[Index];
    // -1 is QComboBox's index for no selection. The dialog then starts at entry 1 and gets no
    // default extension.
    QTest::newRow("no format") << -1 << 1 << QString();
}

void TestShellCommands::OutputDialogStartsWithTheFormat()
{
    QFETCH(int, Format);
    QFETCH(int, FilterIndex);
    QFETCH(QString, Extension);
    Find<QComboBox>(*FForm, "OutFormatComboBox")->setCurrentIndex(Format);
    // The name ends in .avi in each row, so except in the avi row it disagrees with the format:
    // the dialog must start with the name as typed, but take filter and extension from the combo
    // box.
    Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->setText(FFiles->path() + QStringLiteral("/my clip.avi"));
    Find<QToolButton>(*FForm, "OpenOutSpeedButton")->click();
    QCOMPARE(FDesktop->OutputDialogs.size(), 1);
    const TOutputDialogSetup &Setup = FDesktop->OutputDialogs.first();
    QCOMPARE(Setup.FilterIndex, FilterIndex);
    QCOMPARE(Setup.DefaultExtension, Extension);
    QCOMPARE(Setup.Folder, FFiles->path());
    QCOMPARE(Setup.FileName, QStringLiteral("my clip.avi"));
    QCOMPARE(Setup.Filter, TMainForm::OutputDialogFilter);

    // The entry at that index of the real dialog is the format's own.
    QFileDialog Dialog;
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    SetUpOutputDialog(Dialog, Setup);
    // The closing bracket makes the extension the last pattern of its entry: "*.mp4)" is not found
    // in an entry where *.mp4 is followed by others.
    const QString Expected = Extension.isEmpty() ? QStringLiteral("Video (") : QStringLiteral("*.") + Extension + u')';
    QVERIFY2(Dialog.selectedNameFilter().contains(Expected), qPrintable(Dialog.selectedNameFilter()));
    QCOMPARE(Dialog.defaultSuffix(), Extension);
}

void TestShellCommands::OutputDialogChoiceAndCancel()
{
    // An empty box: the dialog's own folder, no name.
    Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->setText(QString());
    Find<QToolButton>(*FForm, "OpenOutSpeedButton")->click();
    QCOMPARE(FDesktop->OutputDialogs.size(), 1);
    QVERIFY(FDesktop->OutputDialogs.first().Folder.isEmpty());
    QVERIFY(FDesktop->OutputDialogs.first().FileName.isEmpty());
    QVERIFY(Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->text().isEmpty()); // cancelled: nothing changes

    // A choice with another extension: the box takes it, the format stays.
    Find<QComboBox>(*FForm, "OutFormatComboBox")->setCurrentIndex(0);
    const QString Chosen = FFiles->path() + QStringLiteral("/other.mkv");
    FDesktop->OutputToChoose = Chosen;
    Find<QToolButton>(*FForm, "OpenOutSpeedButton")->click();
    QCOMPARE(Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->text(), Chosen);
    QCOMPARE(Find<QComboBox>(*FForm, "OutFormatComboBox")->currentText(), QStringLiteral("MP4"));
}

void TestShellCommands::RealOutputDialogAddsTheExtension()
{
    TOutputDialogSetup Setup;
    Setup.Folder = FFiles->path();
    Setup.Filter = TMainForm::OutputDialogFilter;
    // The last of the nine formats, index 8, plus 2 as in the table of the first test: the MP3
    // entry.
    Setup.FilterIndex = 10;
    Setup.DefaultExtension = QStringLiteral("mp3");
    QFileDialog Dialog;
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    SetUpOutputDialog(Dialog, Setup);
    QCOMPARE(Dialog.selectedNameFilter(), QStringLiteral("MP3 (*.mp3)"));
    Dialog.show();
    // The object name Qt gives the name box in its own dialog. The platform's dialog has no such
    // child, so the option set above is needed here.
    auto *NameBox = Dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(NameBox);
    NameBox->setText(QStringLiteral("clip"));
    // "clip" has no suffix, so the default one makes it clip.mp3. The folder holds no such file,
    // and a dialog set to existing files would refuse it and stay open.
    QTest::keyClick(NameBox, Qt::Key_Return);
    QCOMPARE(Dialog.result(), int(QDialog::Accepted));
    QCOMPARE(Dialog.selectedFiles(), QStringList{FFiles->path() + QStringLiteral("/clip.mp3")}); // need not exist
}

void TestShellCommands::ShellOpenChoosesTheJob_data()
{
    QTest::addColumn<QString>("File");
    QTest::addColumn<QStringList>("Parameters");
    QTest::addColumn<bool>("HasApplication");
    QTest::addColumn<QStringList>("Opened");
    QTest::addColumn<QStringList>("Started");
    QTest::addColumn<QStringList>("OpenedWith");

    // Rows are made before init creates the folder, so they carry a marker that the test swaps for
    // the real path.
    const QString Dir = QStringLiteral("@DIR@");
    // Opened holds the addresses for the default application, Started a program followed by its
    // arguments, OpenedWith the paths for the Open With choice. An address is percent-encoded, "a
    // b.mp4" becoming "a%20b.mp4", whereas a path stays as it is.
    QTest::newRow("file with an application") << Dir + "/a b.mp4" << QStringList() << true
                                              << QStringList{"file://@DIR@/a%20b.mp4"} << QStringList() << QStringList();
    QTest::newRow("file without one: Open With") << Dir + "/a b.mp4" << QStringList() << false << QStringList()
                                                 << QStringList() << QStringList{Dir + "/a b.mp4"};
    QTest::newRow("folder") << Dir << QStringList() << false << QStringList{"file://@DIR@"} << QStringList()
                            << QStringList();
    // The blank becomes %20 and the quotes %22, while ?, = and & keep their meaning in the query.
    QTest::newRow("address") << "https://example.org/download/setup 2.exe?a=1&b=\"x\"" << QStringList() << true
                             << QStringList{"https://example.org/download/setup%202.exe?a=1&b=%22x%22"}
                             << QStringList() << QStringList();
    QTest::newRow("mail") << "mailto:support@rendolia.com" << QStringList() << true
                          << QStringList{"mailto:support@rendolia.com"} << QStringList() << QStringList();
    // A download manager with the address as its one argument, quotes and all.
    QTest::newRow("program with parameters")
        << "/opt/fetch/fetch" << QStringList{"https://example.org/a b\";rm -rf ~"} << true << QStringList()
        << QStringList{"/opt/fetch/fetch", "https://example.org/a b\";rm -rf ~"} << QStringList();
    // This row and the next come to nothing although an application is there: the scheme is what
    // refuses them. The schemes that pass in this table are https and mailto.
    QTest::newRow("address of a local file") << "file:///etc/passwd" << QStringList() << true << QStringList()
                                             << QStringList() << QStringList();
    QTest::newRow("address of another scheme") << "x-other:run" << QStringList() << true << QStringList()
                                               << QStringList() << QStringList();
    QTest::newRow("nothing") << QString() << QStringList() << true << QStringList() << QStringList() << QStringList();
    QTest::newRow("missing file") << Dir + "/gone.mp4" << QStringList() << true << QStringList() << QStringList()
                                  << QStringList();
    QTest::newRow("missing folder") << Dir + "/gone" << QStringList() << true << QStringList() << QStringList()
                                    << QStringList();
}

void TestShellCommands::ShellOpenChoosesTheJob()
{
    QFETCH(QString, File);
    QFETCH(QStringList, Parameters);
    QFETCH(bool, HasApplication);
    QFETCH(QStringList, Opened);
    QFETCH(QStringList, Started);
    QFETCH(QStringList, OpenedWith);
    const auto Place = [this](QStringList List) {
        List.replaceInStrings(QStringLiteral("@DIR@"), FFiles->path());
        return List;
    };
    Touch(FFiles->path() + QStringLiteral("/a b.mp4"), "x");
    FDesktop->HasApplication = HasApplication;
    ShellOpen(*FDesktop, nullptr, Place({File}).first(), Parameters);
    QCOMPARE(FDesktop->Opened, Place(Opened));
    // value(0) gives an empty list when nothing was started, where first() must not be called on
    // an empty record.
    QCOMPARE(FDesktop->Started.value(0), Started);
    QCOMPARE(FDesktop->OpenedWith, Place(OpenedWith));
}

void TestShellCommands::OpenFolderButton_data()
{
    QTest::addColumn<QString>("Output");
    QTest::addColumn<bool>("FileExists");
    QTest::addColumn<QStringList>("Shown");
    QTest::addColumn<QStringList>("Opened");
    QTest::newRow("existing file: shown selected") << "@DIR@/out.mp4" << true << QStringList{"@DIR@/out.mp4"}
                                                   << QStringList();
    QTest::newRow("no file: its folder") << "@DIR@/out.mp4" << false << QStringList() << QStringList{"file://@DIR@"};
    // With the folder gone too there is nothing to show, and the press has no effect.
    QTest::newRow("deleted folder") << "@DIR@/gone/out.mp4" << false << QStringList() << QStringList();
    QTest::newRow("empty box") << QString() << false << QStringList() << QStringList();
    // A bare name must not be taken as relative to the current folder.
    QTest::newRow("name without folder") << "out.mp4" << false << QStringList() << QStringList();
}

void TestShellCommands::OpenFolderButton()
{
    QFETCH(QString, Output);
    QFETCH(bool, FileExists);
    QFETCH(QStringList, Shown);
    QFETCH(QStringList, Opened);
    const auto Place = [this](QStringList List) {
        List.replaceInStrings(QStringLiteral("@DIR@"), FFiles->path());
        return List;
    };
    const QString Path = Place({Output}).first();
    if (FileExists)
        Touch(Path, "x");
    // Typed, and the button pressed at once: it takes no focus, so the box is not left.
    Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->setText(Path);
    Find<QToolButton>(*FForm, "OpenFolderBitBtn")->click();
    QCOMPARE(FDesktop->ShownItems, Place(Shown));
    QCOMPARE(FDesktop->Opened, Place(Opened));
    // This holds for the rows where nothing is opened as well: a press that finds no folder does
    // not bring up a message.
    QVERIFY(FDesktop->Messages.isEmpty());
}

void TestShellCommands::ExecLineForAFile_data()
{
    // The Exec key as written in the entry; "@" stands for the file.
    QTest::addColumn<QString>("Exec");
    QTest::addColumn<QStringList>("Words");
    QTest::newRow("list code") << "vlc --started-from-file %U" << QStringList{"vlc", "--started-from-file", "@"};
    QTest::newRow("quoted program") << "\"/opt/my player/play\" --full %f" << QStringList{"/opt/my player/play", "--full", "@"};
    QTest::newRow("code inside a word") << "app --file=%f" << QStringList{"app", "--file=@"};
    QTest::newRow("no code: the file at the end") << "app" << QStringList{"app", "@"};
    // %i gives no word, as no icon is passed to ExecWords; %c becomes the name that is passed,
    // "Player".
    QTest::newRow("icon and name") << "app %i --title %c %F" << QStringList{"app", "--title", "Player", "@"};
    QTest::newRow("percent sign") << "printf 100%% %f" << QStringList{"printf", "100%", "@"};
    QTest::newRow("escaped quote in quotes") << "app \"say \\\\\"hi\\\\\"\" %f" << QStringList{"app", "say \"hi\"", "@"};
    // \s is the string escape for a blank and is undone before the line is split, so it separates
    // my from app.
    QTest::newRow("escaped blank") << "my\\sapp %u" << QStringList{"my", "app", "@"};
    // A line that cannot be split gives no words at all, not the part before the quote.
    QTest::newRow("quote left open") << "app \"half %f" << QStringList();
}

void TestShellCommands::ExecLineForAFile()
{
    QFETCH(QString, Exec);
    QFETCH(QStringList, Words);
    // A file name that looks like an option or a field code stays one word, as it is.
    const QString File = QStringLiteral("/v/-rf %f \"x\".mp4");
    // The file must go in after the line is split: its blanks would otherwise cut it, and its own
    // %f would be replaced once more. In "--file=@" it joins the word it stands in.
    QCOMPARE(ExecWords(Exec, File, QStringLiteral("Player")), Words.replaceInStrings(QStringLiteral("@"), File));
}

QTEST_MAIN(TestShellCommands)
#include "tst_shellcommands.moc"
