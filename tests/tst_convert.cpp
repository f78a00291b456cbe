// The Convert command from the window, with stand-in converters and the real one.
#include "DropFileEdit.h"
#include "ElidedText.h"
#include "WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QToolButton>
#include <QtTest>

#include <cstdio>

using namespace rendolia;
using namespace rendolia::test;

namespace {

// Shell lines for a stand-in converter; "$last" is the output path.
const QByteArray LastArgument = "for a in \"$@\"; do last=$a; done\n";

} // namespace

// The tests work the window as a user would: they find widgets by object name, start a run and
// read the label, bar and buttons afterwards. Sounds, messages, notices and opened files end up in
// the recording desktop, where they can be compared. The converter is a short shell script that
// each test supplies, except where the real one is used or none is wanted.
class TestConvert : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void Outcomes_data();
    void Outcomes();
    void StopDuringRun();
    void ConverterMissing();
    void BadFrameSizeRefused();
    void ExistingOutputRefused();
    void OutputIsAFolder();
    void SoundOff();
    void NextRunStartsFromHundred();
    void RealConversion();
    void EnterInOutputBoxKeepsOtherFiles();
    void EnterInOutputBoxRunsOnTheCompletedName();
    void FileThatReplacesTheOutputIsKept();
    void SecondWindowCannotTakeTheOutput();
    void LateStopDoesNotCancelTheNextRun();
    void FailureReasonIsOffered_data();
    void FailureReasonIsOffered();
    void TwoWindowsEachTheirOwnReason();
    void MeasuredProgress();
    void LargerThanSourceIsTold_data();
    void LargerThanSourceIsTold();
    void StatusLineReadsWhole_data();
    void StatusLineReadsWhole();
    void EndToldOnlyWhenNotLookedAt_data();
    void EndToldOnlyWhenNotLookedAt();

private:
    void SetSource(const QString &Name);
    // Has to exist before the window is made, because the window takes its language from the
    // settings at that point.
    std::unique_ptr<TSettingsSandbox> FSettings;
    std::unique_ptr<TFolderSandbox> FFolder;
    // Shared with the window and kept after it is gone, so cleanup() can still read what was
    // recorded.
    std::shared_ptr<TRecordingDesktop> FDesktop;
    std::unique_ptr<TMainForm> FForm;
};

void TestConvert::init()
{
    FSettings = std::make_unique<TSettingsSandbox>();
    FSettings->NoUpdateCheckDue();
    FFolder = std::make_unique<TFolderSandbox>();
    FDesktop = std::make_shared<TRecordingDesktop>();
    // Comes after the settings, folder and desktop, all of which the window uses. The converter's
    // script is set later by each test, so it must be picked up when a run starts.
    FForm = MakeForm(*FFolder, FDesktop);
    // Every test begins with clip.avi as the source and clip.mp4 in the same folder as the output.
    SetSource(QStringLiteral("clip.avi"));
}

void TestConvert::cleanup()
{
    // The window goes first, so that errors it reports while being destroyed are counted below,
    // and while the folder and settings still exist.
    FForm.reset();
    // An error that reached the desktop fails the test even if all its own checks passed.
    QVERIFY2(FDesktop->Errors.isEmpty(), qPrintable(FDesktop->Errors.join(u'\n')));
}

void TestConvert::SetSource(const QString &Name)
{
    // As a drop does: the source, then the output path made from it.
    const QString Path = Touch(FFolder->File(Name), "source");
    DropSource(*FForm, Path);
    // A failed comparison returns from this helper only. The test is marked as failed, but its
    // caller carries on.
    QCOMPARE(Find<TssDropFileEdit>(*FForm, "SourceFilenameEdit")->text(), Path);
}

void TestConvert::Outcomes_data()
{
    QTest::addColumn<QByteArray>("Script");
    // A TMessageKey stored as an int and cast back before its text is looked up.
    QTest::addColumn<int>("Message");
    QTest::addColumn<QString>("Cue");
    QTest::addColumn<bool>("OutputKept");
    QTest::addColumn<int>("Bar");

    QTest::newRow("success") << LastArgument + "printf video > \"$last\"" << int(MsgConverted)
                             << "converted.wav" << true << 100;
    // The exit code decides, not the presence of a file: "half" is on disk, yet the result is a
    // failure and the file is removed.
    QTest::newRow("failure that leaves a file") << LastArgument + "printf half > \"$last\"; exit 1" << int(MsgNoOutput)
                                                << "error.wav" << false << 0;
    QTest::newRow("killed after writing") << LastArgument + "printf half > \"$last\"; kill -9 $$" << int(MsgNoOutput)
                                          << "error.wav" << false << 0;
    // The script succeeds but leaves zero bytes. This has a message of its own, and the empty file
    // is removed as well.
    QTest::newRow("empty output") << LastArgument + ": > \"$last\"" << int(MsgEmptyOutput) << "error.wav" << false
                                  << 0;
    QTest::newRow("missing output") << QByteArray("exit 1") << int(MsgNoOutput) << "error.wav" << false << 0;
    // Exit code 40 is read as a cancelled run, so even the complete "video" is removed. The bar
    // still shows 100, unlike after a real Stop, where it shows 0.
    QTest::newRow("exit 40 by itself") << LastArgument + "printf video > \"$last\"; exit 40" << int(MsgCancelled)
                                       << "error.wav" << false << 100;
}

void TestConvert::Outcomes()
{
    QFETCH(QByteArray, Script);
    QFETCH(int, Message);
    QFETCH(QString, Cue);
    QFETCH(bool, OutputKept);
    QFETCH(int, Bar);
    FFolder->SetConverter(Script);
    // A value that is neither 0 nor 100, so that either end value proves the run has set the bar.
    Find<QProgressBar>(*FForm, "ProgressBar")->setValue(37);
    const QString Output = Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->text();

    ConvertAndWait(*FForm);
    // The expected text is taken from the window itself, so the check does not depend on its
    // wording.
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), FForm->Message(static_cast<TMessageKey>(Message)));
    QCOMPARE(FDesktop->Cues, QStringList{Cue});
    QCOMPARE(QFileInfo(Output).isFile(), OutputKept);
    QCOMPARE(Find<QProgressBar>(*FForm, "ProgressBar")->value(), Bar);
    // The result of a run is told in the status line and by sound, never in a message box that
    // would have to be closed.
    QVERIFY(FDesktop->Messages.isEmpty());
    // Unlocked again, with the output row judged against the disk.
    QVERIFY(!Find<QPushButton>(*FForm, "StopConvBitBtn")->isEnabled());
    QVERIFY(Find<QPushButton>(*FForm, "ConvertBitBtn")->isEnabled());
    QVERIFY(Find<TssDropFileEdit>(*FForm, "SourceFilenameEdit")->isEnabled());
    QVERIFY(Find<QAction>(*FForm, "OpenSourceAction")->isEnabled());
    if (OutputKept)
        QVERIFY(Find<QToolButton>(*FForm, "OpenFileBitBtn")->isEnabled());
    // The folder can be opened after every outcome, while the button for the file is checked only
    // when there is one.
    QVERIFY(Find<QToolButton>(*FForm, "OpenFolderBitBtn")->isEnabled());
    // The source is never touched.
    QVERIFY(QFileInfo(Find<TssDropFileEdit>(*FForm, "SourceFilenameEdit")->text()).isFile());
}

void TestConvert::StopDuringRun()
{
    // exec replaces the shell with sleep, so the process that is stopped is the one that waits,
    // and no child is left behind.
    FFolder->SetConverter(LastArgument + "printf partial > \"$last\"; exec sleep 60");
    const QString Output = Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->text();
    bool Locked = false;
    QString Running;
    bool CloseAllowed = true;
    // Fires inside the event loop of ConvertAndWait(), when the script has had 600 ms to write and
    // is asleep. The results are stored and checked later, because a failing QVERIFY here would
    // leave only the lambda.
    QTimer::singleShot(600, FForm.get(), [&] {
        TMainForm &F = *FForm;
        // Everything that could change the run is locked; the sound switch alone stays usable.
        Locked = Find(F, "StopConvBitBtn")->isEnabled() && !Find(F, "ConvertBitBtn")->isEnabled()
                 && !Find(F, "SourceFilenameEdit")->isEnabled() && !Find(F, "OpenBitBtn")->isEnabled()
                 && !Find<QAction>(F, "OpenSourceAction")->isEnabled() && !Find(F, "OutGroupBox")->isEnabled()
                 && !Find(F, "OutVideoFileBEdit")->isEnabled() && Find<QAction>(F, "SoundAction")->isEnabled();
        Running = Find<QLabel>(F, "InfoLabel")->text();
        // Must come before the click on Stop, since closing is refused only while a run is going
        // on.
        CloseAllowed = F.close();
        Find<QPushButton>(F, "StopConvBitBtn")->click();
    });
    ConvertAndWait(*FForm);
    QVERIFY(Locked);
    QCOMPARE(Running, FForm->Message(MsgConverting));
    QVERIFY(!CloseAllowed);
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), FForm->Message(MsgCancelled));
    QCOMPARE(FDesktop->Cues, QStringList{QStringLiteral("error.wav")});
    // The script had already written "partial", so this shows that stopping removes the unfinished
    // file.
    QVERIFY(!QFile::exists(Output));
    QCOMPARE(Find<QProgressBar>(*FForm, "ProgressBar")->value(), 0);
}

void TestConvert::ConverterMissing()
{
    // No script is set in this test, so there is nothing to start. The bar must still fall from 55
    // to 0, as after any other failure.
    Find<QProgressBar>(*FForm, "ProgressBar")->setValue(55);
    ConvertAndWait(*FForm);
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), FForm->Message(MsgNoOutput));
    QCOMPARE(Find<QProgressBar>(*FForm, "ProgressBar")->value(), 0);
}

void TestConvert::BadFrameSizeRefused()
{
    FFolder->SetConverter(LastArgument + "printf video > \"$last\"");
    // Clears the chosen entry first, so the typed text is used and not one of the list's sizes.
    Find<QComboBox>(*FForm, "OutSizeComboBox")->setCurrentIndex(-1);
    Find<QComboBox>(*FForm, "OutSizeComboBox")->setEditText(QStringLiteral("2001x1080"));
    Find<QProgressBar>(*FForm, "ProgressBar")->setValue(12);
    ConvertAndWait(*FForm);
    QCOMPARE(FDesktop->Messages, QStringList{FForm->Message(MsgBadFrameSize)});
    QVERIFY(Find<QLabel>(*FForm, "InfoLabel")->text().isEmpty());
    // The size is refused before the run begins, so the bar keeps its 12 and no sound is played.
    QCOMPARE(Find<QProgressBar>(*FForm, "ProgressBar")->value(), 12);
    QVERIFY(!Find<QPushButton>(*FForm, "StopConvBitBtn")->isEnabled());
    QVERIFY(!QFile::exists(Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->text()));
    QVERIFY(FDesktop->Cues.isEmpty());
}

void TestConvert::ExistingOutputRefused()
{
    FFolder->SetConverter(LastArgument + "printf new > \"$last\"");
    // Puts a file at the very path the window is about to use, with text no script writes.
    const QString Output = Touch(Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->text(), "the user's own");
    ConvertAndWait(*FForm); // the next free name offered, and cancelled
    const QStringList Offer{QStringLiteral("The file \u201Cclip.mp4\u201D already exists and will not be changed. "
                                           "Save the new file under the next free name, or cancel and choose "
                                           "another name."),
                            QStringLiteral("Save as \u201Cclip (2).mp4\u201D")};
    // Exactly one offer is made, holding the explanation and the text of the button that accepts
    // it. The recording desktop declines, so neither file may change.
    QCOMPARE(FDesktop->Choices, QList<QStringList>{Offer});
    QVERIFY(FDesktop->Messages.isEmpty());
    QVERIFY(!QFile::exists(FFolder->File(QStringLiteral("clip (2).mp4"))));
    QFile File(Output);
    QVERIFY(File.open(QIODevice::ReadOnly));
    QCOMPARE(File.readAll(), QByteArray("the user's own"));
    QVERIFY(Find<QLabel>(*FForm, "InfoLabel")->text().isEmpty());
}

void TestConvert::OutputIsAFolder()
{
    FFolder->SetConverter(LastArgument + ": > \"$last\" 2>/dev/null; exit 1");
    const QString Folder = FFolder->File(QStringLiteral("clip.mp4"));
    // Creates clip.mp4 as a folder with another folder in it. If the clean-up after the failed run
    // deleted folders with their contents, "inside" would be gone.
    QDir().mkpath(Folder + QStringLiteral("/inside"));
    ConvertAndWait(*FForm);
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), FForm->Message(MsgNoOutput));
    QVERIFY(QFileInfo(Folder + QStringLiteral("/inside")).isDir());
}

void TestConvert::SoundOff()
{
    FFolder->SetConverter("exit 1");
    Find<QAction>(*FForm, "SoundAction")->trigger();
    ConvertAndWait(*FForm);
    // The cue is still passed on with the sound off, and the recorder marks it with a leading
    // minus.
    QCOMPARE(FDesktop->Cues, QStringList{QStringLiteral("-error.wav")});
}

void TestConvert::NextRunStartsFromHundred()
{
    // Nothing is logged, so progress cannot be measured and the bar climbs by itself for 0.7
    // seconds.
    FFolder->SetConverter(LastArgument + "sleep 0.7; printf video > \"$last\"");
    ConvertAndWait(*FForm);
    QCOMPARE(Find<QProgressBar>(*FForm, "ProgressBar")->value(), 100);

    QList<int> Shown;
    connect(Find<QProgressBar>(*FForm, "ProgressBar"), &QProgressBar::valueChanged, FForm.get(),
            [&](int Value) { Shown << Value; });
    // clip.mp4 exists since the first run. Without a new name the second would stop at the
    // question about an existing output.
    Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->setText(FFolder->File(QStringLiteral("second.mp4")));
    ConvertAndWait(*FForm);
    QVERIFY(Shown.size() >= 2);
    // The same first value that the session's own test expects when the bar stands at 100.
    QCOMPARE(Shown.first(), 6);
    QCOMPARE(Shown.last(), 100);
}

void TestConvert::RealConversion()
{
    FFolder->UseRealConverter();
    // The leading dash, quotes, spaces and Cyrillic letters must reach the converter intact and
    // come back in the output's name.
    const QString Source = FFolder->File(QString::fromUtf8("-my \"holiday\" Пляж.avi"));
    QVERIFY(MakeClip(Source, 2));
    DropSource(*FForm, Source);
    Find<QComboBox>(*FForm, "OutFormatComboBox")->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt sends only for a choice by the user.
    // It is emitted by hand here so that the output's extension follows the format.
    emit Find<QComboBox>(*FForm, "OutFormatComboBox")->activated(2);
    Find<QComboBox>(*FForm, "OutSizeComboBox")->setCurrentIndex(6); // 852x480
    ConvertAndWait(*FForm);
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), FForm->Message(MsgConverted));
    const QString Output = FFolder->File(QString::fromUtf8("-my \"holiday\" Пляж.mkv"));
    QCOMPARE(Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->text(), Output);
    // The file is examined too, since the success message alone would not show that both sound and
    // picture were kept.
    QCOMPARE(StreamKinds(Output), (QStringList{"audio", "video"}));
}

// The text of a file, or a marker when it cannot be read.
static QByteArray Contents(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<none>");
}

void TestConvert::EnterInOutputBoxKeepsOtherFiles()
{
    // "movie" typed without an extension, while the user's "movie.mp4" exists.
    FFolder->SetConverter(LastArgument + "exit 1");
    // The script of this test fails on purpose. A failed run deletes its output, so a run wrongly
    // started on this path would cost the user's file.
    const QString Users = Touch(FFolder->File(QStringLiteral("movie.mp4")), "the user's film");
    FForm->show();
    // The key press below needs the focus, which the box gets only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->setFocus();
    Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->setText(FFolder->File(QStringLiteral("movie")));
    QTest::keyClick(Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit"), Qt::Key_Return);
    QCOMPARE(FDesktop->Choices.size(), 1);
    // The question names "movie.mp4" although "movie" was typed, so the extension is added before
    // the disk is looked at.
    QVERIFY(FDesktop->Choices.first().first().contains(QStringLiteral("\u201Cmovie.mp4\u201D")));
    QCOMPARE(Contents(Users), QByteArray("the user's film"));
    QVERIFY(Find<QLabel>(*FForm, "InfoLabel")->text().isEmpty());
}

void TestConvert::EnterInOutputBoxRunsOnTheCompletedName()
{
    const QString Given = FFolder->File(QStringLiteral("given.txt"));
    // The window asks the converter for its encoders once it is shown: that is no run.
    FFolder->SetConverter("[ \"$1\" = -hide_banner ] && exit 0\n" + LastArgument + "printf '%s' \"$last\" > '"
                          + Given.toUtf8() + "'; exit 1");
    // A file with the bare typed name exists too. It must neither stop the run nor be removed when
    // the run fails.
    const QString Bare = FFolder->File(QStringLiteral("movie"));
    Touch(Bare, "a file named like the typed text");
    FForm->show();
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->setFocus();
    Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->setText(Bare);
    QTest::keyClick(Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit"), Qt::Key_Return);
    // The run was started by a key and not by ConvertAndWait(), so its end has to be waited for
    // here.
    QTRY_COMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), FForm->Message(MsgNoOutput));
    // The script saved the output path it was given, which must be the completed name and not the
    // typed one.
    QCOMPARE(Contents(Given), (Bare + QStringLiteral(".mp4")).toUtf8());
    // The box kept the name the run had, and only the run's own file went.
    QCOMPARE(Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->text(), Bare + QStringLiteral(".mp4"));
    QVERIFY(!QFile::exists(Bare + QStringLiteral(".mp4")));
    QCOMPARE(Contents(Bare), QByteArray("a file named like the typed text"));
}

void TestConvert::FileThatReplacesTheOutputIsKept()
{
    // Another program saves its own file at the path while a slow converter fails.
    FFolder->SetConverter("sleep 1; exit 1");
    const QString Output = Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->text();
    // At 400 ms the script is still in its one-second sleep, so the swap happens in the middle of
    // the run.
    QTimer::singleShot(400, FForm.get(), [&] {
        const QString Saved = Touch(FFolder->File(QStringLiteral("saved.tmp")), "another program's");
        // The script never writes, yet the file is there: the window's side creates the output
        // before the converter gets to it.
        QVERIFY(QFile::exists(Output));
        // std::rename() puts the new file in place of the existing one on POSIX systems, whereas
        // QFile::rename() refuses when the target exists.
        QVERIFY(std::rename(QFile::encodeName(Saved).constData(), QFile::encodeName(Output).constData()) == 0);
    });
    ConvertAndWait(*FForm);
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), FForm->Message(MsgNoOutput));
    // The path is the same but the file is another one. The clean-up after a failure must tell
    // them apart and delete only what the run made.
    QCOMPARE(Contents(Output), QByteArray("another program's"));
}

void TestConvert::SecondWindowCannotTakeTheOutput()
{
    // Two windows, one source, one output name: the second is refused at once.
    FFolder->SetConverter(LastArgument + "sleep 1; printf video >> \"$last\"");
    // A desktop of its own keeps the second window's question apart from what the first one
    // records.
    auto OtherDesktop = std::make_shared<TRecordingDesktop>();
    auto Other = MakeForm(*FFolder, OtherDesktop);
    DropSource(*Other, Find<TssDropFileEdit>(*FForm, "SourceFilenameEdit")->text());
    const QString Output = Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->text();
    QCOMPARE(Find<TssDropFileEdit>(*Other, "OutVideoFileBEdit")->text(), Output);
    // After 300 ms the first run is asleep and has written nothing yet. The second window must be
    // turned away all the same, by the file already standing at the path.
    QTimer::singleShot(300, Other.get(), [&] { Find<QPushButton>(*Other, "ConvertBitBtn")->click(); });
    ConvertAndWait(*FForm);
    QCOMPARE(OtherDesktop->Choices.size(), 1); // the next free name offered, and declined
    QVERIFY(Find<QLabel>(*Other, "InfoLabel")->text().isEmpty());
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), FForm->Message(MsgConverted));
    // The script appends, so a second run on the same path would have left "videovideo".
    QCOMPARE(Contents(Output), QByteArray("video"));
}

void TestConvert::LateStopDoesNotCancelTheNextRun()
{
    FFolder->SetConverter(LastArgument + "sleep 0.5; printf video > \"$last\"");
    // A click on Stop that the last run no longer saw.
    QPushButton *Stop = Find<QPushButton>(*FForm, "StopConvBitBtn");
    // A disabled button ignores click(), so it is enabled just for this one. The Stop arrives with
    // no run going on and must not be remembered for the next.
    Stop->setEnabled(true);
    Stop->click();
    Stop->setEnabled(false);
    ConvertAndWait(*FForm);
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), FForm->Message(MsgConverted));
}

void TestConvert::FailureReasonIsOffered_data()
{
    QTest::addColumn<QByteArray>("Script");
    QTest::addColumn<QString>("Reason");

    // The reason is neither the very last line nor the progress text. "Conversion failed!" is
    // passed over as it explains nothing, and the carriage return after "fps=0.0" has to end a
    // line, or the progress would be part of the reason.
    QTest::newRow("converter's last words")
        << QByteArray("printf 'Input #0, avi\\nframe=  1 fps=0.0\\r/v/out.mp4: Permission denied\\n"
                      "Conversion failed!\\n' >&2; exit 1")
        << "/v/out.mp4: Permission denied";
    // The tool tip is rich text, so the angle brackets and the ampersand have to be escaped to be
    // seen as typed.
    QTest::newRow("markup shown as text") << QByteArray("echo '<b>bad</b> & worse' >&2; exit 1")
                                          << "<b>bad</b> & worse";
    QTest::newRow("nothing said") << QByteArray("exit 1") << "";
}

void TestConvert::FailureReasonIsOffered()
{
    QFETCH(QByteArray, Script);
    QFETCH(QString, Reason);
    FFolder->SetConverter(Script);
    ConvertAndWait(*FForm);
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), FForm->Message(MsgNoOutput));
    QTextDocument Tip;
    // Reading the tool tip as HTML and taking its plain text gives what the user sees. Unescaped
    // tags would vanish here and the comparison would fail.
    Tip.setHtml(Find<QLabel>(*FForm, "InfoLabel")->toolTip());
    QCOMPARE(Tip.toPlainText(), Reason);
    QTest::mouseClick(Find<QLabel>(*FForm, "InfoLabel"), Qt::LeftButton);
    // With no reason there is nothing to show, so the click must not open anything.
    if (Reason.isEmpty()) {
        QVERIFY(FDesktop->Opened.isEmpty());
        return;
    }
    QCOMPARE(FDesktop->Opened.size(), 1);
    const QString Log = QUrl(FDesktop->Opened.first()).toLocalFile();
    QVERIFY(Contents(Log).contains(Reason.toUtf8()));
    // The log has to be in the cache folder named by the environment, not beside the user's files.
    QVERIFY(Log.startsWith(qEnvironmentVariable("XDG_CACHE_HOME")));

    // The next outcome takes the reason away.
    FFolder->SetConverter(LastArgument + "printf video > \"$last\"");
    Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->setText(FFolder->File(QStringLiteral("next.mp4")));
    ConvertAndWait(*FForm);
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), FForm->Message(MsgConverted));
    QVERIFY(Find<QLabel>(*FForm, "InfoLabel")->toolTip().isEmpty());
}

void TestConvert::TwoWindowsEachTheirOwnReason()
{
    // Two windows failing at the same time: each tells its own converter's words.
    FFolder->SetConverter(LastArgument + "echo \"cannot write $last\" >&2; sleep 0.6; exit 1");
    // Each window gets its own desktop and source, and so its own output name, which the script
    // repeats in its complaint.
    auto OtherDesktop = std::make_shared<TRecordingDesktop>();
    auto Other = MakeForm(*FFolder, OtherDesktop);
    DropSource(*Other, Touch(FFolder->File(QStringLiteral("other.avi")), "source"));
    // The second run starts about 200 ms after the first and each lasts 0.6 seconds, so they
    // overlap. A log shared by both would mix their words.
    QTimer::singleShot(200, Other.get(), [&] { Find<QPushButton>(*Other, "ConvertBitBtn")->click(); });
    ConvertAndWait(*FForm);
    // ConvertAndWait() waited for the first window only; the second ends later.
    QTRY_COMPARE(Find<QLabel>(*Other, "InfoLabel")->text(), Other->Message(MsgNoOutput));
    QTextDocument Tip;
    Tip.setHtml(Find<QLabel>(*FForm, "InfoLabel")->toolTip());
    QCOMPARE(Tip.toPlainText(), QStringLiteral("cannot write ") + FFolder->File(QStringLiteral("clip.mp4")));
    Tip.setHtml(Find<QLabel>(*Other, "InfoLabel")->toolTip());
    QCOMPARE(Tip.toPlainText(), QStringLiteral("cannot write ") + FFolder->File(QStringLiteral("other.mp4")));
}

void TestConvert::MeasuredProgress()
{
    // An engine's header and progress lines, one of them going back in time.
    FFolder->SetConverter(LastArgument
                          + "printf 'Input #0, avi\\n  Duration: 00:00:10.00, start: 0.000000, bitrate: 9 kb/s\\n' >&2\n"
                            "for t in 01 03 02 06 08; do printf 'frame=1 size=1kB time=00:00:%s.00 speed=1x    \\r' $t >&2;"
                            " sleep 0.45; done\n"
                            "printf video > \"$last\"");
    QList<int> Bar;
    QStringList Titles;
    QStringList Texts;
    connect(Find<QProgressBar>(*FForm, "ProgressBar"), &QProgressBar::valueChanged, FForm.get(), [&](int Value) { Bar << Value; });
    connect(FForm.get(), &QWidget::windowTitleChanged, FForm.get(), [&](const QString &Title) { Titles << Title; });
    QTimer Watch;
    connect(&Watch, &QTimer::timeout, FForm.get(), [&] { Texts << Find<QLabel>(*FForm, "InfoLabel")->text(); });
    // Each step of the script lasts 450 ms and the label is read every 50 ms, so no step's text is
    // missed.
    Watch.start(50);
    const QString Caption = FForm->windowTitle();
    ConvertAndWait(*FForm);
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), FForm->Message(MsgConverted));

    // The bar follows the measured share and never goes back.
    QVERIFY2(Bar.contains(60), qPrintable(QString::number(Bar.size())));
    // The first measured share is 1 second of 10. Values before it may come from the unmeasured
    // climb and are not compared.
    const qsizetype First = Bar.indexOf(10);
    QVERIFY(First >= 0);
    // The script reports 1, 3, 2, 6 and 8 seconds. The step back to 2 would be 20 percent after
    // 30, and must not be shown.
    for (qsizetype I = First + 1; I < Bar.size(); ++I)
        QVERIFY2(Bar[I] >= Bar[I - 1], "the bar went back");
    QCOMPARE(Bar.last(), 100);
    QVERIFY(Titles.contains(QStringLiteral("60% · ") + Caption));
    // 6 of 10 seconds are done and the converter reports a speed of 1x, so the 4 seconds left take
    // about 4 seconds. The script itself is faster, so the estimate rests on the reported speed
    // and not on the time passed.
    QVERIFY(Texts.contains(QStringLiteral("Converting… 60% · about 4 s left")));
    // The percentage is in the title only during the run.
    QCOMPARE(FForm->windowTitle(), Caption);
    QVERIFY(FDesktop->TaskbarProgress.contains(60));
    // The last value sent to the taskbar is -1, not 100, so no full bar stays there after the end.
    QCOMPARE(FDesktop->TaskbarProgress.last(), -1);
}

void TestConvert::LargerThanSourceIsTold_data()
{
    QTest::addColumn<QString>("Language");
    QTest::addColumn<QByteArray>("Made");
    QTest::addColumn<QString>("Told"); // after the success text; empty: nothing more
    // 21 bytes divided by the 6 of "source" is 3.5, which also shows the decimal sign: a point in
    // English, a comma in Russian.
    const QByteArray Larger = "twenty-one bytes long"; // 3.5 times the source's six
    QTest::newRow("larger, English") << "English" << Larger << " · 3.5× the size of the source";
    QTest::newRow("larger, Russian") << "Russian" << Larger
                                     << QString::fromUtf8(" · в 3,5 раза больше исходного файла");
    QTest::newRow("smaller") << "English" << QByteArray("video") << "";
}

void TestConvert::LargerThanSourceIsTold()
{
    QFETCH(QString, Language);
    QFETCH(QByteArray, Made);
    QFETCH(QString, Told);
    // The language is read when the window is made, so the old window is dropped, the setting
    // changed and a new window built. The new one has no source yet, hence the second SetSource().
    FForm.reset();
    FSettings->Set(Stored::Language, Language);
    FForm = MakeForm(*FFolder, FDesktop);
    SetSource(QStringLiteral("clip.avi")); // "source": 6 bytes
    FFolder->SetConverter(LastArgument + "printf '" + Made + "' > \"$last\"");
    const QString Output = Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->text();
    ConvertAndWait(*FForm);
    // Not an error: the file stays, the success cue plays.
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), FForm->Message(MsgConverted) + Told);
    QCOMPARE(Contents(Output), Made);
    // A larger file is still a success, so the usual sound is expected.
    QCOMPARE(FDesktop->Cues.last(), QStringLiteral("converted.wav"));
}

void TestConvert::StatusLineReadsWhole_data()
{
    QTest::addColumn<QString>("Language");
    for (const char *Language : {"English", "German", "French", "Spanish", "Russian", "Ukrainian"})
        QTest::newRow(Language) << QString::fromLatin1(Language);
}

// Hours left, then a failure with the engine's reason: each text is on screen whole, or else
// whole in the tool tip; the accessible description always has it.
void TestConvert::StatusLineReadsWhole()
{
    QFETCH(QString, Language);
    // Destroyed before the folder below is replaced, because the window was built on the old one.
    FForm.reset();
    FFolder = std::make_unique<TFolderSandbox>(
        QStringList{QStringLiteral("English"), QStringLiteral("German"), QStringLiteral("French"),
                    QStringLiteral("Spanish"), QStringLiteral("Russian"), QStringLiteral("Ukrainian")});
    FSettings->Set(Stored::Language, Language);
    FForm = MakeForm(*FFolder, FDesktop);
    // The widths compared below mean something only once the window is shown and laid out.
    FForm->show();
    SetSource(QStringLiteral("clip.avi"));
    // A ten-hour source that moves a second at a time: hours are left.
    FFolder->SetConverter(LastArgument
                          + "printf 'Input #0, avi\\n  Duration: 10:00:00.00, start: 0.000000, bitrate: 9 kb/s\\n' >&2\n"
                            "for t in 01 02 03 04 05 06; do printf 'frame=1 size=1kB time=00:00:%s.00 speed=1x    \\r' $t >&2;"
                            " sleep 0.3; done\n"
                            "echo 'Conversion failed: a reason the engine gives in a long line of its own' >&2; exit 1");
    auto *Info = Find<QLabel>(*FForm, "InfoLabel");
    QStringList Unreadable;
    int Seen = 0;
    // Runs every 50 ms during the run and once after it, and collects each text that cannot be
    // read in full. Collecting keeps the run going and lists all such texts in one failure
    // message.
    const auto Check = [&] {
        const QString Text = Info->text();
        if (Text.isEmpty())
            return;
        // Counts the texts examined, so the test cannot pass merely because the label stayed
        // empty.
        ++Seen;
        QTextDocument Tip;
        Tip.setHtml(Info->toolTip());
        const bool Whole = Info->fontMetrics().horizontalAdvance(Text) <= Info->contentsRect().width();
        // After a failure the tool tip holds the engine's reason and not the status text, so a
        // failure text that is too wide is let through here.
        const bool Failure = Text == FForm->Message(MsgNoOutput) && !Info->toolTip().isEmpty();
        if (Info->accessibleDescription() != Text || !(Whole || Tip.toPlainText() == Text || Failure))
            Unreadable << Text;
    };
    QTimer Watch;
    connect(&Watch, &QTimer::timeout, FForm.get(), Check);
    Watch.start(50);
    ConvertAndWait(*FForm);
    // The final text may have appeared after the timer's last tick.
    Check();
    QVERIFY(Seen > 0);
    QVERIFY2(Unreadable.isEmpty(), qPrintable(Unreadable.join(u'\n')));
    QCOMPARE(Info->text(), FForm->Message(MsgNoOutput));
    // No caption of the window is cut.
    for (const TElidedLabel *Label : FForm->findChildren<TElidedLabel *>())
        if (Label != Info && Label->isVisible())
            QVERIFY2(!Label->IsCut(), qPrintable(Label->objectName() + u' ' + Label->text()));
    // The failure's reason stays the tool tip.
    QTextDocument Tip;
    Tip.setHtml(Info->toolTip());
    QVERIFY2(Tip.toPlainText().contains(QStringLiteral("a reason the engine gives")), qPrintable(Tip.toPlainText()));
}

void TestConvert::EndToldOnlyWhenNotLookedAt_data()
{
    QTest::addColumn<bool>("Active");
    QTest::addColumn<QByteArray>("Script");
    QTest::addColumn<int>("Message");
    // The window is never shown in the rows with false, which is how they stand for a window the
    // user is not looking at.
    QTest::newRow("converted, behind another window") << false << LastArgument + "printf video > \"$last\""
                                                      << int(MsgConverted);
    QTest::newRow("failed, behind another window") << false << QByteArray("exit 1") << int(MsgNoOutput);
    QTest::newRow("converted, in front") << true << LastArgument + "printf video > \"$last\"" << int(MsgConverted);
}

void TestConvert::EndToldOnlyWhenNotLookedAt()
{
    QFETCH(bool, Active);
    QFETCH(QByteArray, Script);
    QFETCH(int, Message);
    FFolder->SetConverter(Script);
    if (Active) {
        FForm->show();
        FForm->activateWindow();
        // The run must not start before the window is really active, or its end could be announced
        // like that of a hidden one.
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    }
    const QString Output = Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->text();
    ConvertAndWait(*FForm);
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), FForm->Message(static_cast<TMessageKey>(Message)));
    if (Active) {
        QVERIFY(FDesktop->Notices.isEmpty());
        return;
    }
    QCOMPARE(FDesktop->Notices.size(), 1);
    const TNotice &Notice = FDesktop->Notices.first();
    // The notice repeats the status line, so both always tell the same result.
    QCOMPARE(Notice.Title, Find<QLabel>(*FForm, "InfoLabel")->text());
    QCOMPARE(Notice.Body, QStringLiteral("clip.mp4"));
    // Open is a callable that may be unset. It is set only after a success, as a failed run leaves
    // no file to open.
    QCOMPARE(bool(Notice.Open), Message == int(MsgConverted));
    if (!Notice.Open)
        return;
    QCOMPARE(Notice.OpenText, QStringLiteral("Open"));
    QCOMPARE(Notice.ShowText, QStringLiteral("Show in folder"));
    // The actions do what the output row's buttons do, on the run's file.
    Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->setText(FFolder->File(QStringLiteral("typed since.mp4")));
    // The box now names another file, so this shows that the action kept the path of the finished
    // run.
    Notice.Open();
    QCOMPARE(FDesktop->Opened, QStringList{QUrl::fromLocalFile(Output).toString(QUrl::FullyEncoded)});
    Notice.ShowInFolder();
    QCOMPARE(FDesktop->ShownItems, QStringList{Output});
}

// The tests build real widgets, so a full QApplication is needed here.
QTEST_MAIN(TestConvert)
#include "tst_convert.moc"
