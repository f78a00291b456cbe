// Several files in one go, from the window: each way in, the list, its run
// and its summary, with real files and a stand-in converter.
#include "DropFileEdit.h"
#include "FileList.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QTimer>
#include <QtTest>

using namespace rendolia;
using namespace rendolia::test;

namespace {

// "fail" in a source's name fails, "slow" takes a while; others convert.
const QByteArray Converter = "for a in \"$@\"; do last=$a; done; src=$2\n"
                             "case \"$src\" in *fail*) echo 'Invalid data found' >&2; exit 1;; esac\n"
                             "case \"$src\" in *slow*) printf partial > \"$last\"; sleep 30;; esac\n"
                             "printf video > \"$last\"";

// Reads the display text of the rows, which is the bare file name; the state of a file comes from
// TFileList::RowText instead.
QStringList Shown(TMainForm &Form)
{
    QStringList Rows;
    QAbstractItemModel *Model = Find<QListView>(Form, "FileListView")->model();
    for (int Row = 0; Row < Model->rowCount(); ++Row)
        Rows << Model->index(Row, 0).data().toString();
    return Rows;
}

} // namespace

// Drives a real main form through its named widgets, with sandboxed settings and folder, and a
// desktop that records messages, questions and cues instead of showing them. Conversions run a
// shell script that takes its second argument as the source and its last as the new file, so
// outcomes are checked by file content.
class TestFileList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void WaysIn_data();
    void WaysIn();
    void ConvertTheList();
    void FinishedListGoesAgainWithOtherChoices_data();
    void FinishedListGoesAgainWithOtherChoices();
    void DeleteTakesOutTheChosenWaitingFiles();
    void StopAndGoOn();
    void BackToOneFile();
    void QuitDuringTheList();
    void TypedFileJoinsTheList();
    void HandedOverWhileOneFileConverts_data();
    void HandedOverWhileOneFileConverts();

private:
    // The content "source" differs from the "video" that the script writes, so a source that was
    // written over can be told.
    QString Video(const QString &Name) { return Touch(FFolder->File(Name), "source"); }
    std::unique_ptr<TSettingsSandbox> FSettings;
    std::unique_ptr<TFolderSandbox> FFolder;
    std::shared_ptr<TRecordingDesktop> FDesktop;
    // Declared last and so destroyed first, before the settings, folder and desktop it was built
    // with.
    std::unique_ptr<TMainForm> FForm;
};

// The settings and the folder are prepared before MakeForm, as the form is built from them.
void TestFileList::init()
{
    FSettings = std::make_unique<TSettingsSandbox>();
    FSettings->NoUpdateCheckDue();
    FFolder = std::make_unique<TFolderSandbox>();
    FFolder->SetConverter(Converter);
    FDesktop = std::make_shared<TRecordingDesktop>();
    FForm = MakeForm(*FFolder, FDesktop);
}

// The form goes first, so that errors it reports while closing down are counted too. Every test
// thus also checks that no error was reported.
void TestFileList::cleanup()
{
    FForm.reset();
    QVERIFY2(FDesktop->Errors.isEmpty(), qPrintable(FDesktop->Errors.join(u'\n')));
}

// "Way" chooses the branch in WaysIn. "Listed" is the expected order of the rows, which follows
// the order given.
void TestFileList::WaysIn_data()
{
    QTest::addColumn<QString>("Way");
    QTest::addColumn<QStringList>("Given");
    QTest::addColumn<QStringList>("Listed");
    QTest::addColumn<QString>("Refused"); // named in the message

    const QStringList Three = {"a.avi", "b.mov", "c.mkv"};
    QTest::newRow("Open dialog") << "dialog" << Three << Three << "";
    QTest::newRow("drop") << "drop" << Three << Three << "";
    // One refused file must not cost the others their place: both videos are listed and one
    // message names the text file.
    QTest::newRow("drop with a refused file") << "drop" << QStringList{"a.avi", "notes.txt", "b.mov"}
                                              << QStringList{"a.avi", "b.mov"} << "notes.txt";
    // The second a.avi is dropped without a message, and the first keeps its place.
    QTest::newRow("a file given twice") << "drop" << QStringList{"a.avi", "b.mov", "a.avi"}
                                        << QStringList{"a.avi", "b.mov"} << "";
    QTest::newRow("command line") << "command line" << Three << Three << "";
    QTest::newRow("a second start") << "handed" << Three << Three << "";
    // The file chosen before, a.avi, becomes the first row of the new list instead of being
    // replaced.
    QTest::newRow("two more onto a chosen one") << "two more" << QStringList{"b.mov", "c.mkv"}
                                                << QStringList{"a.avi", "b.mov", "c.mkv"} << "";
}

void TestFileList::WaysIn()
{
    QFETCH(QString, Way);
    QFETCH(QStringList, Given);
    QFETCH(QStringList, Listed);
    QFETCH(QString, Refused);
    QStringList Paths;
    // The refused file is made on disk as well, so it is turned down for what it is and not for
    // being missing.
    for (const QString &Name : Given)
        Paths << Video(Name);
    // Taken before files come in, while the form still has its size for one file.
    const QSize OneFile = FForm->size();
    if (Way == u"dialog") {
        FDesktop->FilesToChoose = Paths;
        Find<QPushButton>(*FForm, "OpenBitBtn")->click();
    } else if (Way == u"drop") {
        emit Find<TssDropFileEdit>(*FForm, "SourceFilenameEdit")->OnDropFiles(Paths);
    } else if (Way == u"command line") {
        // The command line is read when a form is built, so this way needs a new form in place of
        // the one from init().
        TStartOptions Options = FormOptions(*FFolder, FDesktop, Paths.first(), EnglishUs());
        Options.SourceArguments = Paths;
        FForm = std::make_unique<TMainForm>(Options);
    } else if (Way == u"handed") {
        FForm->OpenFiles(Paths);
    } else {
        DropSource(*FForm, Video(QStringLiteral("a.avi")));
        emit Find<TssDropFileEdit>(*FForm, "SourceFilenameEdit")->OnDropFiles(Paths);
    }
    QCOMPARE(Shown(*FForm), Listed);
    // isVisibleTo tells whether the list would show along with the form, so the form itself need
    // not be on the screen.
    QVERIFY(Find<QWidget>(*FForm, "FileList")->isVisibleTo(FForm.get()));
    QVERIFY(FForm->height() > OneFile.height()); // the window grew for the list
    QCOMPARE(FForm->width(), OneFile.width());
    if (Refused.isEmpty()) {
        QVERIFY(FDesktop->Messages.isEmpty());
    } else {
        // One message for the whole drop, not one for each refused file.
        QCOMPARE(FDesktop->Messages.size(), 1);
        QVERIFY(FDesktop->Messages.first().contains(Refused));
    }
    // The choices stay open; the output path is each source's own.
    QVERIFY(Find<QComboBox>(*FForm, "OutFormatComboBox")->isEnabled());
    QVERIFY(!Find<QLineEdit>(*FForm, "OutVideoFileBEdit")->isEnabled());
    QVERIFY(Find<QPushButton>(*FForm, "ConvertBitBtn")->isEnabled());
}

// Brings the three outcomes together in one run into MKV: a.avi and d.mkv convert, fail.avi fails,
// and c.mov is skipped because c.mkv is already there. A failure or a skip must not stop the files
// after it.
void TestFileList::ConvertTheList()
{
    const QStringList Names = {"a.avi", "fail.avi", "c.mov", "d.mkv"};
    QStringList Paths;
    for (const QString &Name : Names)
        Paths << Video(Name);
    Touch(FFolder->File(QStringLiteral("c.mkv")), "the user's own"); // c's output, chosen MKV below
    emit Find<TssDropFileEdit>(*FForm, "SourceFilenameEdit")->OnDropFiles(Paths);
    QComboBox *Format = Find<QComboBox>(*FForm, "OutFormatComboBox");
    Format->setCurrentIndex(2); // MKV
    // Setting the index in code does not send activated, which Qt sends for a choice by the user,
    // so the test sends it itself.
    emit Format->activated(2);
    // d.mkv into MKV would be its own source: it goes beside it, under the next free name.
    ConvertAndWait(*FForm);

    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), QStringLiteral("2 converted, 1 skipped, 1 failed"));
    // The failed file decides the cue, though two others were converted.
    QCOMPARE(FDesktop->Cues, QStringList{QStringLiteral("error.wav")}); // one cue for the list
    // A failure in the program's words; the engine's own line only in the tool tip, after them.
    const auto *List = FForm->findChild<TFileList *>();
    const QModelIndex Failed = Find<QListView>(*FForm, "FileListView")->model()->index(1, 0);
    QCOMPARE(List->RowText(Failed), QStringLiteral("fail.avi — failed"));
    QCOMPARE(List->RowToolTip(Failed), Paths[1] + QStringLiteral("\nFailed: Invalid data found"));
    QCOMPARE(FileBytes(FFolder->File(QStringLiteral("a.mkv"))), QByteArray("video"));
    QCOMPARE(FileBytes(FFolder->File(QStringLiteral("c.mkv"))), QByteArray("the user's own"));
    // The source keeps its bytes and the result goes to "d (2).mkv". A name taken by another file
    // means a skip, as with c.mov; a name taken by the source itself means a free name.
    QCOMPARE(FileBytes(FFolder->File(QStringLiteral("d.mkv"))), QByteArray("source"));
    QCOMPARE(FileBytes(FFolder->File(QStringLiteral("d (2).mkv"))), QByteArray("video"));
    // A skipped file's tool tip names the file that was there.
    const QModelIndex Skipped = Find<QListView>(*FForm, "FileListView")->model()->index(2, 0);
    QCOMPARE(List->RowText(Skipped), QStringLiteral("c.mov — skipped: the new file already exists"));
    QCOMPARE(List->RowToolTip(Skipped), Paths[2] + QStringLiteral("\n\u2192 ") + FFolder->File(QStringLiteral("c.mkv")));
    QVERIFY(!QFile::exists(FFolder->File(QStringLiteral("fail.mkv"))));
    QVERIFY(!Find<QPushButton>(*FForm, "StopConvBitBtn")->isEnabled());
    QVERIFY(Find<QPushButton>(*FForm, "ConvertBitBtn")->isEnabled());

    // Finished files cleared: one waiting file is left, which is one file again.
    QVERIFY(Find<QPushButton>(*FForm, "ClearFinishedBitBtn")->isEnabled());
    Find<QPushButton>(*FForm, "ClearFinishedBitBtn")->click();
    // Waits, as the list need not be hidden by the time click() returns.
    QTRY_VERIFY(!Find<QWidget>(*FForm, "FileList")->isVisibleTo(FForm.get()));
}

// The new names follow from what the first press left: a.mp4, b.mp4 and c.mp4.
void TestFileList::FinishedListGoesAgainWithOtherChoices_data()
{
    QTest::addColumn<QString>("Change");
    QTest::addColumn<QStringList>("Made"); // the second press's new files, beside the first's
    // a.mkv and b.mkv are free, but c.mkv is a source, so its result becomes "c (2).mkv".
    QTest::newRow("another format") << "format" << QStringList{"a.mkv", "b.mkv", "c (2).mkv"};
    // The format stays MP4, so the first press's files hold the plain names and the new ones take
    // "(2)" instead of being skipped.
    QTest::newRow("another size") << "size" << QStringList{"a (2).mp4", "b (2).mp4", "c (2).mp4"};
    QTest::newRow("another quality") << "quality" << QStringList{"a (2).mp4", "b (2).mp4", "c (2).mp4"};
}

// After a finished run, Convert must do nothing until a choice really changes; then the whole list
// waits again under new names.
void TestFileList::FinishedListGoesAgainWithOtherChoices()
{
    QFETCH(QString, Change);
    QFETCH(QStringList, Made);
    emit Find<TssDropFileEdit>(*FForm, "SourceFilenameEdit")
        ->OnDropFiles({Video(QStringLiteral("a.avi")), Video(QStringLiteral("b.mov")), Video(QStringLiteral("c.mkv"))});
    ConvertAndWait(*FForm);
    auto *Info = Find<QLabel>(*FForm, "InfoLabel");
    QCOMPARE(Info->text(), QStringLiteral("3 converted, 0 skipped, 0 failed"));

    // Nothing waits: Convert says why instead of doing nothing; no box names the root.
    const QString Noted = FFolder->File(QStringLiteral("started"));
    // This script leaves a file called "started" whenever it runs, so its absence proves that no
    // converter was started, which the label alone could not.
    FFolder->SetConverter("touch '" + QFile::encodeName(Noted) + "'; for a in \"$@\"; do last=$a; done; "
                          "printf video > \"$last\"");
    // A plain click and not ConvertAndWait, because no run is expected whose end could be waited
    // for.
    Find<QPushButton>(*FForm, "ConvertBitBtn")->click();
    QCOMPARE(Info->text(), QStringLiteral("Nothing to convert: add files or choose another format"));
    QVERIFY(!Find<QPushButton>(*FForm, "StopConvBitBtn")->isEnabled()); // nothing started
    QVERIFY(!QFile::exists(Noted));
    QCOMPARE(Find<QLineEdit>(*FForm, "SourceFilenameEdit")->text(), QString());
    QCOMPARE(Find<QLineEdit>(*FForm, "OutVideoFileBEdit")->text(), QString());
    // Enter in the size box tells the same size again: still nothing to do.
    QComboBox *SameSize = Find<QComboBox>(*FForm, "OutSizeComboBox");
    emit SameSize->activated(SameSize->currentIndex());
    // Emptied so that the text compared below must come from this second press and not from the
    // first.
    Info->clear();
    Find<QPushButton>(*FForm, "ConvertBitBtn")->click();
    QCOMPARE(Info->text(), QStringLiteral("Nothing to convert: add files or choose another format"));
    QVERIFY(!QFile::exists(Noted));

    if (Change == u"format") {
        QComboBox *Format = Find<QComboBox>(*FForm, "OutFormatComboBox");
        Format->setCurrentIndex(2); // MKV
        emit Format->activated(2);
    } else if (Change == u"size") {
        QComboBox *Size = Find<QComboBox>(*FForm, "OutSizeComboBox");
        Size->setCurrentIndex(3);
        emit Size->activated(3);
    } else {
        // The slider sends valueChanged itself when set in code, so no signal has to be sent by
        // hand as for the boxes.
        Find<QSlider>(*FForm, "QualityTrackBar")->setValue(9);
    }
    QCOMPARE(Find<QLineEdit>(*FForm, "OutVideoFileBEdit")->text(), QString());
    QVERIFY(!Find<QToolButton>(*FForm, "OpenFolderBitBtn")->isEnabled());
    // Every file waits again, its tool tip naming the new file it is to make.
    const auto *List = FForm->findChild<TFileList *>();
    QAbstractItemModel *Model = Find<QListView>(*FForm, "FileListView")->model();
    const QStringList Sources = {"a.avi", "b.mov", "c.mkv"};
    for (int Row = 0; Row < 3; ++Row) {
        QCOMPARE(List->RowText(Model->index(Row, 0)), Sources[Row] + QStringLiteral(" — waiting"));
        // Compares the end with the full path, so the right folder is checked along with the name.
        QVERIFY2(List->RowToolTip(Model->index(Row, 0)).endsWith(FFolder->File(Made[Row])),
                 qPrintable(List->RowToolTip(Model->index(Row, 0))));
    }
    ConvertAndWait(*FForm);
    QCOMPARE(Info->text(), QStringLiteral("3 converted, 0 skipped, 0 failed"));
    // Looks at the second press's files by name; the loop after it looks at the first press's,
    // which a run writing over them could have damaged.
    for (const QString &Name : Made)
        QCOMPARE(FileBytes(FFolder->File(Name)), QByteArray("video"));
    // The first press's files stay as they were made.
    for (const char *Name : {"a.mp4", "b.mp4", "c.mp4"})
        QCOMPARE(FileBytes(FFolder->File(QLatin1String(Name))), QByteArray("video"));
}

void TestFileList::DeleteTakesOutTheChosenWaitingFiles()
{
    FForm->show();
    // A widget gets the keyboard focus only in an active window, so the form has to be shown and
    // active before setFocus.
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    emit Find<TssDropFileEdit>(*FForm, "SourceFilenameEdit")
        ->OnDropFiles({Video(QStringLiteral("a.avi")), Video(QStringLiteral("b.avi")), Video(QStringLiteral("c.avi")),
                       Video(QStringLiteral("d.avi"))});
    QListView *View = Find<QListView>(*FForm, "FileListView");
    View->setFocus();
    View->selectionModel()->select(View->model()->index(1, 0), QItemSelectionModel::Select);
    // Rows 1 and 3 are deliberately not neighbours. Once row 1 is gone d.avi moves from row 3 to
    // row 2, so removing by the old numbers would leave it in the list.
    View->selectionModel()->select(View->model()->index(3, 0), QItemSelectionModel::Select);
    QTest::keyClick(View, Qt::Key_Delete);
    QTRY_COMPARE(Shown(*FForm), QStringList({"a.avi", "c.avi"}));
}

// Stops a list in its second file, then lets it go on. The finished file stays, the half-made one
// is removed and the third is not begun.
void TestFileList::StopAndGoOn()
{
    emit Find<TssDropFileEdit>(*FForm, "SourceFilenameEdit")
        ->OnDropFiles({Video(QStringLiteral("a.avi")), Video(QStringLiteral("slow.avi")), Video(QStringLiteral("c.avi"))});
    // ConvertAndWait holds this function until the list ends, so Stop has to be pressed from a
    // timer. The script writes "partial" and then sleeps for 30 seconds, which shows that the slow
    // file is really under way.
    QTimer Poll;
    connect(&Poll, &QTimer::timeout, FForm.get(), [&] {
        if (FileBytes(FFolder->File(QStringLiteral("slow.mp4"))) == "partial")
            Find<QPushButton>(*FForm, "StopConvBitBtn")->click();
    });
    Poll.start(20);
    ConvertAndWait(*FForm);
    Poll.stop();
    QVERIFY(Find<QLabel>(*FForm, "InfoLabel")->text().startsWith(FForm->Message(MsgCancelled)));
    QVERIFY(!QFile::exists(FFolder->File(QStringLiteral("slow.mp4"))));
    QVERIFY(!QFile::exists(FFolder->File(QStringLiteral("c.mp4"))));
    QCOMPARE(FileBytes(FFolder->File(QStringLiteral("a.mp4"))), QByteArray("video"));

    // Convert goes on from there; the slow file is made quick.
    FFolder->SetConverter("for a in \"$@\"; do last=$a; done; printf video > \"$last\"");
    ConvertAndWait(*FForm);
    // The count covers the list and not just this press: a.avi from before the stop, and the two
    // files done now.
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), QStringLiteral("3 converted, 0 skipped, 0 failed"));
    QCOMPARE(FileBytes(FFolder->File(QStringLiteral("c.mp4"))), QByteArray("video"));
}

// Removing one of two files must bring back the window for one file: its former size, and the file
// that is left in the source box with an output path of its own.
void TestFileList::BackToOneFile()
{
    const QString A = Video(QStringLiteral("a.avi"));
    const QString B = Video(QStringLiteral("b.avi"));
    const QSize OneFile = FForm->size();
    emit Find<TssDropFileEdit>(*FForm, "SourceFilenameEdit")->OnDropFiles({A, B});
    QListView *View = Find<QListView>(*FForm, "FileListView");
    // The Remove button works on the row that is current, so one has to be set first.
    View->setCurrentIndex(View->model()->index(0, 0));
    QPushButton *Remove = Find<QPushButton>(*FForm, "RemoveFileBitBtn");
    QVERIFY(Remove->isEnabled());
    Remove->click();
    QTRY_VERIFY(!Find<QWidget>(*FForm, "FileList")->isVisibleTo(FForm.get()));
    QCOMPARE(FForm->size(), OneFile);
    QCOMPARE(Find<QLineEdit>(*FForm, "SourceFilenameEdit")->text(), B);
    QCOMPARE(Find<QLineEdit>(*FForm, "OutVideoFileBEdit")->text(), FFolder->File(QStringLiteral("b.mp4")));
}

// Closing during a run asks first; after a yes the form stops the converter, clears away the
// half-made file and then closes by itself.
void TestFileList::QuitDuringTheList()
{
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    emit Find<TssDropFileEdit>(*FForm, "SourceFilenameEdit")
        ->OnDropFiles({Video(QStringLiteral("a.avi")), Video(QStringLiteral("slow.avi")), Video(QStringLiteral("c.avi"))});
    FDesktop->AnswerYes = true;
    // Starts as true, so the check below also fails if close() was not called at all.
    bool ClosedAtOnce = true;
    QTimer Poll;
    connect(&Poll, &QTimer::timeout, FForm.get(), [&] {
        // Without the test for earlier questions, the next tick could call close() again while the
        // first request is still being carried out.
        if (FileBytes(FFolder->File(QStringLiteral("slow.mp4"))) == "partial" && FDesktop->Questions.isEmpty())
            ClosedAtOnce = FForm->close();
    });
    Poll.start(20);
    ConvertAndWait(*FForm); // back once the list has ended
    Poll.stop();
    QCOMPARE(FDesktop->Questions, QStringList{QStringLiteral("A conversion is running. Stop it and quit?")});
    // The first close() is refused because the converter has yet to be stopped; the window goes
    // once the run has ended, as the next check shows.
    QVERIFY(!ClosedAtOnce);
    QVERIFY(!FForm->isVisible());
    QCOMPARE(FileBytes(FFolder->File(QStringLiteral("a.mp4"))), QByteArray("video"));
    QVERIFY(!QFile::exists(FFolder->File(QStringLiteral("slow.mp4"))));
    QVERIFY(!QFile::exists(FFolder->File(QStringLiteral("c.mp4"))));
}

// With a list open, the source box serves to add files: typing alone changes nothing, and Enter
// adds the path and empties the box.
void TestFileList::TypedFileJoinsTheList()
{
    FForm->show();
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    emit Find<TssDropFileEdit>(*FForm, "SourceFilenameEdit")
        ->OnDropFiles({Video(QStringLiteral("a.avi")), Video(QStringLiteral("b.avi"))});
    auto *Source = Find<TssDropFileEdit>(*FForm, "SourceFilenameEdit");
    Source->setFocus();
    QTest::keyClicks(Source, Video(QStringLiteral("c.avi")));
    // The pause in typing leaves a list's output alone; Enter adds the file.
    QTRY_VERIFY(!Find<QTimer>(*FForm, "TypingPause")->isActive());
    // For a single file the pause in typing would be the moment to fill in the output path, so
    // this is checked after the timer has run out.
    QCOMPARE(Find<QLineEdit>(*FForm, "OutVideoFileBEdit")->text(), QString());
    QCOMPARE(Shown(*FForm), QStringList({"a.avi", "b.avi"}));
    QTest::keyClick(Source, Qt::Key_Return);
    QCOMPARE(Shown(*FForm), QStringList({"a.avi", "b.avi", "c.avi"}));
    QCOMPARE(Source->text(), QString());
    QCOMPARE(Find<QLineEdit>(*FForm, "OutVideoFileBEdit")->text(), QString());
    QVERIFY(FDesktop->Cues.isEmpty()); // Enter took the file and converted nothing

    // Tab reaches the list too.
    QStringList Stops;
    // Sends Tab to whichever widget has the focus and notes where it lands. Twelve steps are
    // allowed to reach the list, and the names noted are printed if it was not reached.
    for (int Step = 0; Step < 12; ++Step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Stops << QApplication::focusWidget()->objectName();
    }
    QVERIFY2(Stops.contains(QStringLiteral("FileListView")), qPrintable(Stops.join(u' ')));
}

void TestFileList::HandedOverWhileOneFileConverts_data()
{
    QTest::addColumn<QStringList>("Handed");
    QTest::addColumn<QStringList>("Listed"); // empty: one file, in the source box
    // A single file needs no list: it takes the place of a.avi in the source box after the run.
    QTest::newRow("one file") << QStringList{"b.avi"} << QStringList{};
    // The list holds just the files handed over; a.avi is already converted and does not join
    // them.
    QTest::newRow("two files") << QStringList{"b.avi", "c.avi"} << QStringList{"b.avi", "c.avi"};
}

void TestFileList::HandedOverWhileOneFileConverts()
{
    // Files from a second start while one file converts: kept, and taken after it.
    QFETCH(QStringList, Handed);
    QFETCH(QStringList, Listed);
    FFolder->SetConverter("for a in \"$@\"; do last=$a; done; sleep 0.6; printf video > \"$last\"");
    DropSource(*FForm, Video(QStringLiteral("a.avi")));
    QStringList Paths;
    for (const QString &Name : Handed)
        Paths << Video(Name);
    QString SourceDuringRun;
    // The converter sleeps for 0.6 s, so a call after 200 ms falls within the run. The source box
    // is read straight after OpenFiles, to show that the running file's path was not replaced.
    QTimer::singleShot(200, FForm.get(), [&] {
        FForm->OpenFiles(Paths);
        SourceDuringRun = Find<QLineEdit>(*FForm, "SourceFilenameEdit")->text();
    });
    ConvertAndWait(*FForm);
    QCOMPARE(SourceDuringRun, FFolder->File(QStringLiteral("a.avi")));
    QCOMPARE(FileBytes(FFolder->File(QStringLiteral("a.mp4"))), QByteArray("video"));
    if (Listed.isEmpty()) {
        QCOMPARE(Find<QLineEdit>(*FForm, "SourceFilenameEdit")->text(), Paths.first());
        // isHidden looks at the list's own state, so it holds good although the form was not
        // shown.
        QVERIFY(Find<QWidget>(*FForm, "FileList")->isHidden());
    } else {
        QCOMPARE(Shown(*FForm), Listed);
    }
}

QTEST_MAIN(TestFileList)
#include "tst_filelist.moc"
