// The main window's controls, texts and output path, on the offscreen platform.
#include "DropFileEdit.h"
#include "WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QLineEdit>
#include <QSlider>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QtTest>

using namespace rendolia;
using namespace rendolia::test;

class TestMainForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void InitialState();
    void FormatsWithoutEncodersAreGreyed();
    void TextsComeFromTheLanguageFile();
    void MissingKeysGiveEmptyTexts();
    void LongTextsKeepTheWindowsSize();
    void DisabledGlyphsShow();
    void ProgressBarOnTheButtonsLine();
    void HintsArePlainText_data();
    void HintsArePlainText();
    void TypedSizeSurvivesASwitch_data();
    void TypedSizeSurvivesASwitch();
    void DialogFilters_data();
    void DialogFilters();
    void SiteFollowsTheLanguageName_data();
    void SiteFollowsTheLanguageName();
    void TypedSourceLeadsTheOutput_data();
    void TypedSourceLeadsTheOutput();
    void ThreeGpLocksTheSize_data();
    void ThreeGpLocksTheSize();
    void SizeLimitFollowsTheFormat_data();
    void SizeLimitFollowsTheFormat();
    void OutputFollowsFormat();
    void OutputEditCompletesExtension();
    void NoFormatSelected();
    void CloseDuringRunAsks_data();
    void CloseDuringRunAsks();
    void CloseAnsweredAfterTheRunEnded();
    void ExistingOutputOffersAFreeName_data();
    void ExistingOutputOffersAFreeName();
    void KeyboardReachesEveryControl();
    void DialogsStartWhereTheFilesAre();
    void ScreenReadersNameTheStatus();
    void ColoursComeFromThePalette();
    void EnterPressesConvert();
    void SwitchesFollowTheirState();
    void SourceIsNeverItsOwnOutput_data();
    void SourceIsNeverItsOwnOutput();
    void ChosenSourceLeavesTheFocusOnConvert();
    void NewSourceEmptiesTheBar();

private:
    void ChooseFormat(int Index);
    std::unique_ptr<TSettingsSandbox> FSettings;
    std::unique_ptr<TFolderSandbox> FFolder;
    std::shared_ptr<TRecordingDesktop> FDesktop;
    std::unique_ptr<TMainForm> FForm;
};

void TestMainForm::init()
{
    FSettings = std::make_unique<TSettingsSandbox>();
    FFolder = std::make_unique<TFolderSandbox>();
    FDesktop = std::make_shared<TRecordingDesktop>();
    FForm = MakeForm(*FFolder, FDesktop);
}

void TestMainForm::FormatsWithoutEncodersAreGreyed()
{
    // An engine built without AV1, VP9 and GIF encoders, asked once the window is painted.
    FFolder->SetConverter("case \"$*\" in *-encoders*) printf ' V..... = Video\\n ------\\n V....D libx264 H.264\\n"
                          " A..... aac AAC\\n A..... libopus Opus\\n';; esac; exit 0");
    FForm = MakeForm(*FFolder, FDesktop);
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    QComboBox *Box = Find<QComboBox>(*FForm, "OutFormatComboBox");
    auto *Model = qobject_cast<QStandardItemModel *>(Box->model());
    QVERIFY(Model);
    const auto Entry = [Box, Model](const char *Extension) {
        return Model->item(Box->findData(QString::fromLatin1(Extension)));
    };
    QVERIFY2(QTest::qWaitFor([&] { return !Entry("webm")->isEnabled(); }, 20000), "WebM was not greyed");
    QVERIFY(!Entry("gif")->isEnabled());
    QCOMPARE(Entry("webm")->toolTip(), QStringLiteral("This ffmpeg has no WebM encoder (libsvtav1 or libvpx-vp9)"));
    QCOMPARE(Entry("gif")->toolTip(), QStringLiteral("This ffmpeg has no GIF encoder (gif)"));
    for (const char *Extension : {"mp4", "flv", "mkv", "mpg", "avi", "mov", "wmv", "3gp", "mp3"}) {
        QVERIFY2(Entry(Extension)->isEnabled(), Extension);
        QVERIFY(Entry(Extension)->toolTip().isEmpty());
    }
}

void TestMainForm::cleanup()
{
    FForm.reset();
    QVERIFY2(FDesktop->Errors.isEmpty(), qPrintable(FDesktop->Errors.join(u'\n')));
}

void TestMainForm::ChooseFormat(int Index)
{
    // As the user does: only a choice in the list raises the change event.
    Find<QComboBox>(*FForm, "OutFormatComboBox")->setCurrentIndex(Index);
    emit Find<QComboBox>(*FForm, "OutFormatComboBox")->activated(Index);
}

void TestMainForm::InitialState()
{
    TMainForm &F = *FForm;
    QCOMPARE(Find<QComboBox>(F, "OutFormatComboBox")->count(), 11);
    QCOMPARE(Find<QComboBox>(F, "OutFormatComboBox")->currentText(), QStringLiteral("MP4"));
    QCOMPARE(Find<QComboBox>(F, "OutSizeComboBox")->count(), 9);
    QCOMPARE(Find<QComboBox>(F, "OutSizeComboBox")->currentIndex(), 0);
    // The sizes carry the names people know them by; the size is the entry's first word.
    QCOMPARE(Find<QComboBox>(F, "OutSizeComboBox")->itemText(7), QStringLiteral("1280x720 (720p)"));
    QCOMPARE(Find<QComboBox>(F, "OutSizeComboBox")->itemText(8), QStringLiteral("1920x1080 (1080p)"));
    QVERIFY(Find<QComboBox>(F, "OutSizeComboBox")->isEditable());
    QVERIFY(!Find<QComboBox>(F, "OutFormatComboBox")->isEditable());
    QCOMPARE(Find<QSlider>(F, "QualityTrackBar")->value(), 8);
    QCOMPARE(Find<QSlider>(F, "QualityTrackBar")->minimum(), 0);
    QCOMPARE(Find<QSlider>(F, "QualityTrackBar")->maximum(), 10);
    QCOMPARE(Find<QProgressBar>(F, "ProgressBar")->value(), 0);
    QVERIFY(!Find<QPushButton>(F, "StopConvBitBtn")->isEnabled());
    QVERIFY(Find<QPushButton>(F, "OpenBitBtn")->isEnabled());
    QVERIFY(Find<TssDropFileEdit>(F, "OutVideoFileBEdit")->text().isEmpty());
    QVERIFY(Find<QLabel>(F, "InfoLabel")->text().isEmpty());
    QVERIFY(Find<TssDropFileEdit>(F, "SourceFilenameEdit")->AcceptFile());
    QVERIFY(!Find<TssDropFileEdit>(F, "OutVideoFileBEdit")->AcceptFile());
    // The source box names no file, so the output side waits.
    QVERIFY(!Find<QGroupBox>(F, "OutGroupBox")->isEnabled());
    QVERIFY(!Find<QPushButton>(F, "ConvertBitBtn")->isEnabled());
    QCOMPARE(F.windowTitle(), QStringLiteral("Rendolia"));
    QVERIFY(F.SoundEnabled());
    QVERIFY(Find<QAction>(F, "SoundAction")->isChecked());
    // Fixed size, at least the designed client area.
    F.show();
    QVERIFY(QTest::qWaitForWindowExposed(&F));
    QCOMPARE(F.minimumSize(), F.maximumSize());
    QVERIFY(F.centralWidget()->width() >= 477 && F.centralWidget()->height() >= 222);
}

void TestMainForm::TextsComeFromTheLanguageFile()
{
    TMainForm &F = *FForm;
    QCOMPARE(F.LanguageName(), QStringLiteral("English"));
    QCOMPARE(Find<QMenu>(F, "N1")->title(), QStringLiteral("&File"));
    QCOMPARE(Find<QAction>(F, "CheckUpdateAction")->text(), QStringLiteral("Check for &updates"));
    QCOMPARE(Find<QLabel>(F, "SourceFileNameLabel")->text(), QStringLiteral("File &to convert:"));
    // The prompt stands in the empty box, never as its text.
    QCOMPARE(Find<TssDropFileEdit>(F, "SourceFilenameEdit")->text(), QString());
    QCOMPARE(Find<TssDropFileEdit>(F, "SourceFilenameEdit")->placeholderText(), QStringLiteral("Choose a video file to convert"));
    QCOMPARE(Find(F, "SourceFilenameEdit")->toolTip(), QStringLiteral("Choose a video file to convert"));
    Find<QPushButton>(F, "OpenBitBtn")->click(); // the dialog, cancelled
    QCOMPARE(FDesktop->DialogTitle, QStringLiteral("Choose a video file"));
    QCOMPARE(Find<QComboBox>(F, "OutSizeComboBox")->itemText(0), QStringLiteral("Original size"));
    QCOMPARE(Find<QComboBox>(F, "OutSizeComboBox")->currentText(), QStringLiteral("Original size"));
    QCOMPARE(Find<QPushButton>(F, "ConvertBitBtn")->text(), QStringLiteral("&Convert"));
    QCOMPARE(F.Message(MsgNoOutput), QStringLiteral("Conversion failed: no file was made"));
    QCOMPARE(Find<QSlider>(F, "QualityTrackBar")->toolTip(), QStringLiteral("Quality: 8 of 10"));
    Find<QSlider>(F, "QualityTrackBar")->setValue(3);
    QCOMPARE(Find<QSlider>(F, "QualityTrackBar")->toolTip(), QStringLiteral("Quality: 3 of 10"));
}

void TestMainForm::MissingKeysGiveEmptyTexts()
{
    FForm.reset();
    FFolder->WriteLanguage(QStringLiteral("English"),
                           "<MainMenu>\n11010=Menu\n</MainMenu>\n<MainForm>\n12014=Pick\n</MainForm>\n");
    FForm = MakeForm(*FFolder, FDesktop);
    TMainForm &F = *FForm;
    QCOMPARE(Find<QMenu>(F, "N1")->title(), QStringLiteral("Menu"));
    QCOMPARE(Find<QMenu>(F, "ViewMenuItem")->title(), QString());
    QCOMPARE(Find<QPushButton>(F, "OpenBitBtn")->text(), QStringLiteral("Pick"));
    QCOMPARE(Find<QComboBox>(F, "OutSizeComboBox")->itemText(0), QString());
    QCOMPARE(Find<QComboBox>(F, "OutSizeComboBox")->currentIndex(), 0);
    QCOMPARE(F.Message(MsgBadFrameSize), QString());
    QCOMPARE(Find<QSlider>(F, "QualityTrackBar")->toolTip(), QString());
    // An empty prompt still counts as naming no file.
    QVERIFY(!Find<QGroupBox>(F, "OutGroupBox")->isEnabled());
}

namespace {

// The words a tool tip shows: Qt takes a text that looks like markup for markup.
QString ShownHint(const QString &ToolTip)
{
    return Qt::mightBeRichText(ToolTip) ? QTextDocumentFragment::fromHtml(ToolTip).toPlainText() : ToolTip;
}

} // namespace

void TestMainForm::LongTextsKeepTheWindowsSize()
{
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    const QSize Size = FForm->size();
    FForm.reset();

    // Every caption 2000 characters long.
    QByteArray File = "<MainMenu>\n";
    const QByteArray Long = QByteArray("Long caption ").repeated(160).left(2000);
    for (const char *Key : {"11010", "11050", "11051", "11052", "11100", "11011", "11020", "11110", "11101", "11102", "11103", "11104"})
        File += QByteArray(Key) + '=' + Long + '\n';
    File += "</MainMenu>\n<MainForm>\n";
    for (int Key = 12011; Key <= 12101; ++Key)
        File += QByteArray::number(Key) + '=' + Long + '\n';
    File += "</MainForm>\n<GeneralMessages>\n";
    for (int Key = 13011; Key <= 13033; ++Key)
        File += QByteArray::number(Key) + '=' + Long + '\n';
    File += "</GeneralMessages>\n";
    FFolder->WriteLanguage(QStringLiteral("English"), File);
    FFolder->SetConverter("exit 1");
    FForm = MakeForm(*FFolder, FDesktop);
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    // A failed run: the status line tells so, in bold.
    DropSource(*FForm, Touch(FFolder->File(QStringLiteral("clip.avi"))));
    ConvertAndWait(*FForm);
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), QString::fromLatin1(Long));
    QVERIFY(Find<QLabel>(*FForm, "InfoLabel")->font().bold());
    QCOMPARE(Find<QPushButton>(*FForm, "ConvertBitBtn")->text(), QString::fromLatin1(Long));
    QCOMPARE(FForm->size(), Size);
    // Every control lies inside the window, however long its text.
    QWidget *Central = FForm->centralWidget();
    const QRect Inside(QPoint(0, 0), Central->size());
    for (QWidget *Control : Central->findChildren<QWidget *>()) {
        if (!Control->isVisibleTo(Central) || Control->isWindow())
            continue;
        const QRect Place(Control->mapTo(Central, QPoint(0, 0)), Control->size());
        QVERIFY2(Inside.contains(Place), qPrintable(Control->metaObject()->className() + QStringLiteral(" at %1,%2 %3x%4")
                                                         .arg(Place.x()).arg(Place.y()).arg(Place.width()).arg(Place.height())));
    }
}

void TestMainForm::DisabledGlyphsShow()
{
    // Alpha summed over a glyph: a disabled glyph must look lighter than its normal self.
    const auto Ink = [](const QImage &Image) {
        qint64 Sum = 0;
        for (int Y = 0; Y < Image.height(); ++Y)
            for (int X = 0; X < Image.width(); ++X)
                Sum += qAlpha(Image.pixel(X, Y));
        return Sum;
    };
    for (const char *Name : {"OpenBitBtn", "OpenFileBitBtn", "OpenFolderBitBtn", "ConvertBitBtn", "StopConvBitBtn"}) {
        const QAbstractButton *Button = Find<QAbstractButton>(*FForm, Name);
        const QImage Normal = Button->icon().pixmap(16, 16, QIcon::Normal).toImage();
        const QImage Disabled = Button->icon().pixmap(16, 16, QIcon::Disabled).toImage();
        QVERIFY(Ink(Normal) > 0);
        QVERIFY2(Ink(Disabled) * 2 < Ink(Normal), qPrintable(Button->objectName() + Button->text()));
    }
}

void TestMainForm::ProgressBarOnTheButtonsLine()
{
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    const auto Middle = [](QWidget *Control) { return Control->mapToGlobal(Control->rect().center()).y(); };
    QCOMPARE(Middle(Find<QProgressBar>(*FForm, "ProgressBar")), Middle(Find<QPushButton>(*FForm, "ConvertBitBtn")));
    QCOMPARE(Middle(Find<QPushButton>(*FForm, "StopConvBitBtn")), Middle(Find<QPushButton>(*FForm, "ConvertBitBtn")));
    // The status line stays above the bar.
    QVERIFY(Find<QLabel>(*FForm, "InfoLabel")->mapToGlobal(QPoint(0, Find<QLabel>(*FForm, "InfoLabel")->height())).y()
            <= Find<QProgressBar>(*FForm, "ProgressBar")->mapToGlobal(QPoint(0, 0)).y());
}

void TestMainForm::HintsArePlainText_data()
{
    QTest::addColumn<QString>("Hint");
    QTest::newRow("placeholders in angle brackets") << "Size as <width>x<height>";
    QTest::newRow("a tag") << "<b>Bold</b> words stay";
    QTest::newRow("a paragraph tag first") << "<p>Format of the new file";
    QTest::newRow("entity") << "Use &lt; and &amp; as typed";
    QTest::newRow("comparison") << "1 < 2 and 3 > 2";
    QTest::newRow("plain") << "Frame size of the new video";
}

void TestMainForm::HintsArePlainText()
{
    QFETCH(QString, Hint);
    FForm.reset();
    FFolder->WriteLanguage(QStringLiteral("English"), "<MainMenu>\n11010=File\n</MainMenu>\n<MainForm>\n12061="
                                                          + Hint.toUtf8() + "\n12071=" + Hint.toUtf8()
                                                          + " %1\n12091=" + Hint.toUtf8()
                                                          + "\n</MainForm>\n<GeneralMessages>\n</GeneralMessages>\n");
    FForm = MakeForm(*FFolder, FDesktop);
    QCOMPARE(ShownHint(Find<QComboBox>(*FForm, "OutSizeComboBox")->toolTip()), Hint);
    QCOMPARE(ShownHint(Find<QToolButton>(*FForm, "OpenFolderBitBtn")->toolTip()), Hint);
    QCOMPARE(ShownHint(Find<QSlider>(*FForm, "QualityTrackBar")->toolTip()), Hint + QStringLiteral(" 8"));
}

void TestMainForm::TypedSizeSurvivesASwitch_data()
{
    QTest::addColumn<int>("Entry");
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QString>("Shown");
    QTest::newRow("typed over the first entry") << 0 << "1024x576" << "1024x576";
    QTest::newRow("typed over another entry") << 4 << "1024x576" << "1024x576";
    QTest::newRow("first entry as chosen") << 0 << "" << QString::fromUtf8("Исходный размер");
    QTest::newRow("another entry as chosen") << 4 << "" << "640x480 (VGA)";
}

void TestMainForm::TypedSizeSurvivesASwitch()
{
    QFETCH(int, Entry);
    QFETCH(QString, Typed);
    QFETCH(QString, Shown);
    DropSource(*FForm, Touch(FFolder->File(QStringLiteral("clip.avi"))));
    QComboBox *Size = Find<QComboBox>(*FForm, "OutSizeComboBox");
    Size->setCurrentIndex(Entry);
    if (!Typed.isEmpty()) {
        Size->lineEdit()->selectAll();
        QTest::keyClicks(Size->lineEdit(), Typed);
    }
    LanguageItem(Find<QMenu>(*FForm, "LanguageMenuItem"), QStringLiteral("Russian"))->trigger();
    QCOMPARE(FForm->LanguageName(), QStringLiteral("Russian"));
    QCOMPARE(Size->currentText(), Shown);
    QCOMPARE(Size->itemText(0), QString::fromUtf8("Исходный размер"));
    // The first entry keeps the source's size; any other size goes to the converter.
    QCOMPARE(SizeArgument(ArgumentsOfARun(*FForm, *FFolder)), Typed.isEmpty() && Entry == 0 ? QString() : Shown.section(u' ', 0, 0));
}

void TestMainForm::DialogFilters_data()
{
    QTest::addColumn<QString>("Filter");
    QTest::addColumn<QString>("Expected");
    QTest::newRow("source dialog") << TMainForm::SourceDialogFilter
                                   << "Video (*.mp4 *.m4v *.mov *.3gp *.3g2 *.avi *.mkv *.webm *.flv *.f4v *.mpg "
                                      "*.mpeg *.vob *.ts *.mts *.m2ts *.wmv *.asf *.ogv *.mxf *.dv);;Mpeg4 (*.mp4);;"
                                      "Flash Video (*.flv);;Matroska Video (*.mkv);;MPEG (*.mpg);;AVI (*.avi);;"
                                      "QuickTime (*.mov);;Windows Media (*.wmv);;WebM (*.webm);;All files (*)";
    QTest::newRow("output dialog") << TMainForm::OutputDialogFilter
                                   << "Video (*.mp4 *.flv *.mkv *.mpg *.avi *.mov *.wmv *.3gp *.webm);;Mpeg4 (*.mp4);;"
                                      "Flash Video (*.flv);;Matroska Video (*.mkv);;MPEG (*.mpg);;AVI (*.avi);;"
                                      "QuickTime (*.mov);;Windows Media (*.wmv);;3GP (*.3gp);;MP3 (*.mp3);;"
                                      "WebM (*.webm);;GIF (*.gif);;All files (*)";
    QTest::newRow("brackets inside a name stay") << "Clips (old) of mine|*.avi" << "Clips (old) of mine (*.avi)";
}

void TestMainForm::DialogFilters()
{
    QFETCH(QString, Filter);
    QFETCH(QString, Expected);
    QCOMPARE(QtFileFilter(Filter), Expected);
}

void TestMainForm::SiteFollowsTheLanguageName_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<bool>("Russian");
    QTest::newRow("Ukrainian") << "Ukrainian" << true;
    QTest::newRow("Russian") << "Russian" << true;
    QTest::newRow("Belarusian") << "Belarusian" << true;
    QTest::newRow("russian in lower case") << "russian" << false;
    QTest::newRow("German") << "German" << false;
}

void TestMainForm::SiteFollowsTheLanguageName()
{
    QFETCH(QString, Name);
    QFETCH(bool, Russian);
    FFolder->WriteLanguage(Name, "<MainMenu>\n11010=X\n</MainMenu>\n<MainForm>\n12014=Y\n</MainForm>\n"
                                 "<GeneralMessages>\n13011=Z\n</GeneralMessages>\n");
    FForm.reset();
    FForm = MakeForm(*FFolder, FDesktop);
    QAction *Item = LanguageItem(Find<QMenu>(*FForm, "LanguageMenuItem"), Name);
    QVERIFY(Item);
    Item->trigger();
    QCOMPARE(FForm->LanguageName(), Name);
    const QString Root = QStringLiteral(RENDOLIA_SITE_ROOT_FOR_TESTS);
    QCOMPARE(FForm->HelpFile(), Russian ? QStringLiteral("rendolia_ru.chm") : QStringLiteral("rendolia.chm"));
    QCOMPARE(FForm->HomePageUrl(), Russian ? Root + QStringLiteral("/ru/") : Root);
    QCOMPARE(FForm->UpdateUrl(),
             Root + (Russian ? QStringLiteral("/download/update_ru.php") : QStringLiteral("/download/update.php")));
}

void TestMainForm::TypedSourceLeadsTheOutput_data()
{
    QTest::addColumn<QString>("Name"); // typed after the folder; "" for the folder itself
    QTest::addColumn<QString>("Ending");
    QTest::addColumn<QString>("Output"); // "" for the earlier file's output, kept
    QTest::newRow("file, Enter") << "new clip.mkv" << "Enter" << "new clip.mp4";
    QTest::newRow("file, leaving the box") << "new clip.mkv" << "leave" << "new clip.mp4";
    QTest::newRow("file, a pause") << "holiday.AVI" << "pause" << "holiday.mp4";
    QTest::newRow("file, Convert at once") << "new clip.mkv" << "Convert" << "new clip.mp4";
    QTest::newRow("no such file, Enter") << "gone.avi" << "Enter" << "";
    QTest::newRow("no such file, leaving") << "gone.avi" << "leave" << "";
    QTest::newRow("a folder, leaving") << "" << "leave" << "";
}

void TestMainForm::TypedSourceLeadsTheOutput()
{
    QFETCH(QString, Name);
    QFETCH(QString, Ending);
    QFETCH(QString, Output);
    TMainForm &F = *FForm;
    auto *Source = Find<TssDropFileEdit>(F, "SourceFilenameEdit");
    auto *OutputBox = Find<TssDropFileEdit>(F, "OutVideoFileBEdit");
    DropSource(F, Touch(FFolder->File(QStringLiteral("earlier.avi"))));
    const QString Earlier = OutputBox->text();
    QCOMPARE(Earlier, FFolder->File(QStringLiteral("earlier.mp4")));
    Touch(FFolder->File(QStringLiteral("new clip.mkv")));
    Touch(FFolder->File(QStringLiteral("holiday.AVI")));
    const QString Expected = Output.isEmpty() ? Earlier : FFolder->File(Output);

    // Typed over the whole box, as a user clears it and types.
    Source->selectAll();
    QTest::keyClick(Source, Qt::Key_Delete);
    QTest::keyClicks(Source, FFolder->Path() + Name);
    QCOMPARE(Source->text(), FFolder->Path() + Name);
    if (Ending == u"Enter") {
        QTest::keyClick(Source, Qt::Key_Return);
        QCOMPARE(OutputBox->text(), Expected);
        QVERIFY(Find<QLabel>(F, "InfoLabel")->text().isEmpty()); // Enter took the file, it did not convert
    } else if (Ending == u"leave") {
        Leave(Source);
        QCOMPARE(OutputBox->text(), Expected);
    } else if (Ending == u"pause") {
        QTRY_COMPARE(OutputBox->text(), Expected);
    } else {
        const QStringList Arguments = ArgumentsOfARun(F, *FFolder);
        QVERIFY(!Arguments.isEmpty());
        QVERIFY2(Arguments.last().endsWith(Expected), qPrintable(Arguments.last()));
    }
    QCOMPARE(Find<QPushButton>(F, "ConvertBitBtn")->isEnabled(), !Output.isEmpty());

    // Once followed, an output the user changed stays when the box is left again.
    if (!Output.isEmpty()) {
        OutputBox->setText(FFolder->File(QStringLiteral("mine.mp4")));
        Leave(Source);
        QCOMPARE(OutputBox->text(), FFolder->File(QStringLiteral("mine.mp4")));
    }
}

void TestMainForm::ThreeGpLocksTheSize_data()
{
    QTest::addColumn<int>("Entry");
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QString>("Shown");
    QTest::newRow("first entry") << 0 << "" << "Original size";
    QTest::newRow("another entry") << 4 << "" << "640x480 (VGA)";
    QTest::newRow("typed size") << 4 << "1024x576" << "1024x576";
}

void TestMainForm::ThreeGpLocksTheSize()
{
    QFETCH(int, Entry);
    QFETCH(QString, Typed);
    QFETCH(QString, Shown);
    TMainForm &F = *FForm;
    Find<TssDropFileEdit>(F, "SourceFilenameEdit")->setText(Touch(FFolder->File(QStringLiteral("clip.avi"))));
    QComboBox *Size = Find<QComboBox>(F, "OutSizeComboBox");
    QVERIFY(Size->isEnabled());
    Size->setCurrentIndex(Entry);
    if (!Typed.isEmpty()) {
        Size->lineEdit()->selectAll();
        QTest::keyClicks(Size->lineEdit(), Typed);
    }

    ChooseFormat(7);
    QCOMPARE(Size->currentText(), QStringLiteral("176x144 (QCIF)"));
    QVERIFY(!Size->isEnabled());
    QVERIFY(Find<QComboBox>(F, "OutFormatComboBox")->isEnabled());
    QVERIFY(Find<QPushButton>(F, "ConvertBitBtn")->isEnabled());
    Leave(Find<TssDropFileEdit>(F, "OutVideoFileBEdit")); // the output row judged again
    QVERIFY(!Size->isEnabled());
    QCOMPARE(SizeArgument(ArgumentsOfARun(F, *FFolder)), QStringLiteral("176x144"));

    // Closed with 3GP chosen: the size chosen before it is kept for the next start.
    QVERIFY(F.close());
    QCOMPARE(FSettings->Value(Stored::OutSize), Shown);
    QCOMPARE(FSettings->Value(Stored::OutFormat), QStringLiteral("7"));

    // Leaving 3GP gives the size back, to the box and to the run.
    ChooseFormat(0);
    QVERIFY(Size->isEnabled());
    QCOMPARE(Size->currentText(), Shown);
    QCOMPARE(SizeArgument(ArgumentsOfARun(F, *FFolder)), Entry == 0 ? QString() : Shown.section(u' ', 0, 0));
    QVERIFY(F.close());
    QCOMPARE(FSettings->Value(Stored::OutSize), Shown);
}

void TestMainForm::SizeLimitFollowsTheFormat_data()
{
    QTest::addColumn<QString>("Extension");
    QTest::addColumn<QString>("Typed"); // into the size limit box
    QTest::addColumn<QString>("LimitWord"); // the front's limit in the run's words; empty: none; "-": no run

    QTest::newRow("MP4, offered limit") << "mp4" << "25 MB" << "25000000";
    QTest::newRow("AVI, typed limit") << "avi" << "1,5" << "1500000";
    QTest::newRow("MP3, typed limit") << "mp3" << "16MB" << "16000000";
    QTest::newRow("MP4, no limit") << "mp4" << "" << "";
    QTest::newRow("MP4, no size") << "mp4" << "plenty" << "-";
    QTest::newRow("MPG greyed") << "mpg" << "25 MB" << "";
    QTest::newRow("WMV greyed") << "wmv" << "25 MB" << "";
    QTest::newRow("3GP greyed") << "3gp" << "plenty" << "";
}

void TestMainForm::SizeLimitFollowsTheFormat()
{
    QFETCH(QString, Extension);
    QFETCH(QString, Typed);
    QFETCH(QString, LimitWord);
    TMainForm &F = *FForm;
    // A source that none of the rows converts to, so that no output is its own source.
    Find<TssDropFileEdit>(F, "SourceFilenameEdit")->setText(Touch(FFolder->File(QStringLiteral("clip.mov"))));
    QComboBox *Formats = Find<QComboBox>(F, "OutFormatComboBox");
    const int Row = Formats->findData(Extension);
    QVERIFY(Row >= 0);
    ChooseFormat(Row);
    QComboBox *Limit = Find<QComboBox>(F, "SizeLimitComboBox");
    if (!Typed.isEmpty())
        Limit->setEditText(Typed);

    const bool Greyed = Extension == u"mpg" || Extension == u"wmv" || Extension == u"3gp";
    QCOMPARE(Limit->isEnabled(), !Greyed);
    QCOMPARE(Find<QLabel>(F, "SizeLimitLabel")->isEnabled(), !Greyed);
    // A greyed box says why, naming the format.
    QCOMPARE(Limit->toolTip().contains(Formats->currentText()), Greyed);
    QVERIFY(!Limit->toolTip().isEmpty());
    QCOMPARE(Find<QLabel>(F, "SizeLimitLabel")->buddy(), Limit);

    const QStringList Arguments = ArgumentsOfARun(F, *FFolder);
    if (LimitWord == u"-") {
        QVERIFY(Arguments.isEmpty());
        QCOMPARE(FDesktop->Messages.size(), 1);
        return;
    }
    const qsizetype Option = Arguments.indexOf(QStringLiteral("-rendolia-size-limit"));
    QCOMPARE(Option < 0 ? QString() : Arguments.value(Option + 1), LimitWord);
    if (Option >= 0)
        QCOMPARE(Option, Arguments.size() - 3); // just before the output path
}

void TestMainForm::OutputFollowsFormat()
{
    TMainForm &F = *FForm;
    const QString Source = Touch(FFolder->File(QString::fromUtf8("my \"trip\" поездка.AVI")));
    Find<TssDropFileEdit>(F, "SourceFilenameEdit")->setText(Source);
    QVERIFY(Find<QGroupBox>(F, "OutGroupBox")->isEnabled());
    QCOMPARE(F.windowTitle(), QStringLiteral("Rendolia (AVI -> MP4)"));

    Find<TssDropFileEdit>(F, "OutVideoFileBEdit")->setText(QStringLiteral("/typed/by/user.avi"));
    ChooseFormat(2);
    const QString Output = FFolder->File(QString::fromUtf8("my \"trip\" поездка.mkv"));
    QCOMPARE(Find<TssDropFileEdit>(F, "OutVideoFileBEdit")->text(), Output);
    QCOMPARE(F.windowTitle(), QStringLiteral("Rendolia (AVI -> MKV)"));
    QVERIFY(!Find<QToolButton>(F, "OpenFileBitBtn")->isEnabled());
    QVERIFY(Find<QToolButton>(F, "OpenFolderBitBtn")->isEnabled());

    Touch(Output);
    Leave(Find<TssDropFileEdit>(F, "OutVideoFileBEdit"));
    QVERIFY(Find<QToolButton>(F, "OpenFileBitBtn")->isEnabled());
    Find<TssDropFileEdit>(F, "SourceFilenameEdit")->setText(QStringLiteral("/gone/clip.avi")); // names no file
    QVERIFY(!Find<QToolButton>(F, "OpenFileBitBtn")->isEnabled());
    QVERIFY(!Find<QToolButton>(F, "OpenFolderBitBtn")->isEnabled());
    QVERIFY(!Find<QPushButton>(F, "ConvertBitBtn")->isEnabled());
    QVERIFY(!Find<TssDropFileEdit>(F, "OutVideoFileBEdit")->isEnabled());
}

void TestMainForm::OutputEditCompletesExtension()
{
    TMainForm &F = *FForm;
    ChooseFormat(1);
    Find<TssDropFileEdit>(F, "OutVideoFileBEdit")->setText(QStringLiteral("/out/movie"));
    Leave(Find<TssDropFileEdit>(F, "OutVideoFileBEdit"));
    QCOMPARE(Find<TssDropFileEdit>(F, "OutVideoFileBEdit")->text(), QStringLiteral("/out/movie.flv"));
    Find<TssDropFileEdit>(F, "OutVideoFileBEdit")->setText(QStringLiteral("/out/movie.avi"));
    Leave(Find<TssDropFileEdit>(F, "OutVideoFileBEdit"));
    QCOMPARE(Find<TssDropFileEdit>(F, "OutVideoFileBEdit")->text(), QStringLiteral("/out/movie.avi"));
    QVERIFY(Find<QGroupBox>(F, "OutGroupBox")->isEnabled());

    // Leaving the edit by moving the focus does the same.
    F.show();
    QVERIFY(QTest::qWaitForWindowActive(&F));
    Find<TssDropFileEdit>(F, "OutVideoFileBEdit")->setText(QStringLiteral("/out/clip"));
    Find<TssDropFileEdit>(F, "OutVideoFileBEdit")->setFocus();
    QTRY_VERIFY(Find<TssDropFileEdit>(F, "OutVideoFileBEdit")->hasFocus());
    Find<QComboBox>(F, "OutFormatComboBox")->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(Find<TssDropFileEdit>(F, "OutVideoFileBEdit")->text(), QStringLiteral("/out/clip.flv"));
}

void TestMainForm::NoFormatSelected()
{
    // A stored format outside the list leaves none selected.
    FForm.reset();
    FSettings->Set(Stored::OutFormat, QStringLiteral("12"));
    FForm = MakeForm(*FFolder, FDesktop);
    TMainForm &F = *FForm;
    auto *Output = Find<TssDropFileEdit>(F, "OutVideoFileBEdit");
    Output->setText(QStringLiteral("/out/x"));
    DropSource(F, Touch(FFolder->File(QStringLiteral("clip.avi"))));
    QCOMPARE(Output->text(), QString());
    QCOMPARE(F.windowTitle(), QStringLiteral("Rendolia (AVI -> )"));
    Output->setText(QStringLiteral("/out/x"));
    Leave(Output);
    QCOMPARE(Output->text(), QStringLiteral("/out/x"));
}

void TestMainForm::CloseDuringRunAsks_data()
{
    QTest::addColumn<bool>("Quit");
    QTest::newRow("Yes: the run stops, the window closes") << true;
    QTest::newRow("No: the run goes on") << false;
}

void TestMainForm::CloseDuringRunAsks()
{
    QFETCH(bool, Quit);
    TMainForm &F = *FForm;
    F.show();
    QVERIFY(QTest::qWaitForWindowExposed(&F));
    FFolder->SetConverter("exec sleep 60");
    DropSource(F, Touch(FFolder->File(QStringLiteral("clip.avi"))));
    const QString Output = Find<TssDropFileEdit>(F, "OutVideoFileBEdit")->text();
    Find<QSlider>(F, "QualityTrackBar")->setValue(3);
    QProgressBar *Progress = Find<QProgressBar>(F, "ProgressBar");
    FDesktop->AnswerYes = Quit;

    bool ClosedAtOnce = true;
    bool OutputDuringRun = false;
    QList<int> Bar;
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, &F, [&] { Bar << Progress->value(); });
    Watch.start(50);
    QTimer::singleShot(500, &F, [&] {
        OutputDuringRun = QFileInfo::exists(Output);
        ClosedAtOnce = F.close();
        if (!Quit)
            QTest::mouseClick(Find<QPushButton>(F, "StopConvBitBtn"), Qt::LeftButton);
    });
    ConvertAndWait(F); // back once the run has ended
    QCOMPARE(FDesktop->Questions, QStringList{QStringLiteral("A conversion is running. Stop it and quit?")});
    QVERIFY(!ClosedAtOnce);
    QVERIFY(OutputDuringRun);
    QVERIFY(!QFileInfo::exists(Output)); // the stopped run took its file away
    QVERIFY(Bar.contains(1));            // the window kept painting the climb
    QCOMPARE(F.isVisible(), !Quit);
    QCOMPARE(FSettings->Value(Stored::OutQuality), Quit ? QStringLiteral("3") : QString());
    if (!Quit) {
        QCOMPARE(Find<QLabel>(F, "InfoLabel")->text(), F.Message(MsgCancelled));
        QVERIFY(F.close()); // no run: no question
        QCOMPARE(FDesktop->Questions.size(), 1);
    }
}

void TestMainForm::CloseAnsweredAfterTheRunEnded()
{
    // The converter ends while the question is open: Yes stops nothing, the
    // run is judged as usual, its file stays, and the window closes after it.
    TMainForm &F = *FForm;
    F.show();
    QVERIFY(QTest::qWaitForWindowExposed(&F));
    FFolder->SetConverter("for a in \"$@\"; do last=$a; done; sleep 0.5; printf video > \"$last\"");
    DropSource(F, Touch(FFolder->File(QStringLiteral("clip.avi"))));
    const QString Output = Find<TssDropFileEdit>(F, "OutVideoFileBEdit")->text();
    QProgressBar *Progress = Find<QProgressBar>(F, "ProgressBar");
    FDesktop->AnswerYes = true;
    // The runner sets the bar to 100 when the converter has ended.
    FDesktop->WhileBoxOpen = [Progress] { QTRY_COMPARE_WITH_TIMEOUT(Progress->value(), 100, 10000); };
    bool ClosedAtOnce = true;
    QTimer::singleShot(100, &F, [&] { ClosedAtOnce = F.close(); });
    ConvertAndWait(F); // back once the run has ended
    QCOMPARE(FDesktop->Questions.size(), 1);
    QVERIFY(!ClosedAtOnce);
    QTRY_VERIFY(!F.isVisible());
    QCOMPARE(test::FileBytes(Output), QByteArray("video"));
}

void TestMainForm::ExistingOutputOffersAFreeName_data()
{
    QTest::addColumn<bool>("Take");
    QTest::newRow("the free name taken") << true;
    QTest::newRow("cancelled") << false;
}

void TestMainForm::ExistingOutputOffersAFreeName()
{
    QFETCH(bool, Take);
    TMainForm &F = *FForm;
    DropSource(F, Touch(FFolder->File(QStringLiteral("trip.avi"))));
    const QString Existing = Touch(FFolder->File(QStringLiteral("trip.mp4")), "keep me");
    Touch(FFolder->File(QStringLiteral("trip (2).mp4")), "keep me too");
    FDesktop->TakeChoice = Take;
    const QStringList Arguments = ArgumentsOfARun(F, *FFolder);
    QCOMPARE(FDesktop->Choices.size(), 1);
    QCOMPARE(FDesktop->Choices.first().value(1), QString::fromUtf8("Save as \u201Ctrip (3).mp4\u201D"));
    QVERIFY(FDesktop->Choices.first().value(0).contains(QString::fromUtf8("\u201Ctrip.mp4\u201D")));
    QVERIFY(FDesktop->Messages.isEmpty());
    const QString Free = FFolder->File(QStringLiteral("trip (3).mp4"));
    QCOMPARE(Arguments.value(Arguments.size() - 1), Take ? Free : QString());
    QCOMPARE(Find<TssDropFileEdit>(F, "OutVideoFileBEdit")->text(), Take ? Free : Existing);
    QCOMPARE(FileBytes(Existing), QByteArray("keep me"));
    QCOMPARE(FileBytes(FFolder->File(QStringLiteral("trip (2).mp4"))), QByteArray("keep me too"));
}

void TestMainForm::KeyboardReachesEveryControl()
{
    // Started with a file, Enter converts it.
    const QString Source = Touch(FFolder->File(QStringLiteral("clip.avi")));
    Touch(FFolder->File(QStringLiteral("clip.mp4"))); // an output there: its buttons are enabled
    FForm = MakeForm(*FFolder, FDesktop, Source);
    TMainForm &F = *FForm;
    F.show();
    QVERIFY(QTest::qWaitForWindowActive(&F));
    QTRY_COMPARE(QApplication::focusWidget(), Find(F, "ConvertBitBtn"));

    // Tab reaches every control once around.
    QStringList Stops;
    for (int Step = 0; Step < 13; ++Step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Stops << QApplication::focusWidget()->objectName();
    }
    for (const char *Name : {"SizeLimitComboBox", "OpenOutSpeedButton", "OutVideoFileBEdit", "OpenFileBitBtn", "OpenFolderBitBtn",
                             "SourceFilenameEdit", "OpenBitBtn", "OutFormatComboBox", "ConvertBitBtn"})
        QVERIFY2(Stops.contains(QLatin1String(Name)), qPrintable(QString::fromLatin1(Name) + QStringLiteral(": ") + Stops.join(u' ')));
    QVERIFY(!Stops.contains(QStringLiteral("StopConvBitBtn"))); // disabled, so passed over

    // Alt and a label's key reach its box.
    QTest::keyClick(&F, Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), Find(F, "OutFormatComboBox"));

    // The platform's keys for Open and Quit.
    QTest::keySequence(&F, QKeySequence::Open);
    QCOMPARE(FDesktop->SourceDialogFolders.size(), 1);
    QTest::keySequence(&F, QKeySequence(Qt::CTRL | Qt::Key_Q));
    QTRY_VERIFY(!F.isVisible());

    // Started without a file, the window opens at the Open button.
    FForm = MakeForm(*FFolder, FDesktop);
    FForm->show();
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    QTRY_COMPARE(QApplication::focusWidget(), Find(*FForm, "OpenBitBtn"));
}

void TestMainForm::DialogsStartWhereTheFilesAre()
{
    // The Open dialog starts in the desktop's Videos folder until a file was opened; then
    // in the folder last used, also after a new start.
    const QString Videos = FFolder->File(QStringLiteral("Filme"));
    QVERIFY(QDir().mkpath(Videos));
    Touch(FSettings->Path() + QStringLiteral("/user-dirs.dirs"), "XDG_VIDEOS_DIR=\"" + QFile::encodeName(Videos) + "\"\n");
    QVERIFY(QDir().mkpath(FFolder->File(QStringLiteral("videos"))));
    const QString Folder = QFileInfo(Touch(FFolder->File(QStringLiteral("videos/trip.avi")))).absolutePath();
    FDesktop->FileToChoose = FFolder->File(QStringLiteral("videos/trip.avi"));
    Find<QPushButton>(*FForm, "OpenBitBtn")->click();
    QCOMPARE(FDesktop->SourceDialogFolders, QStringList{Videos});
    Find<QPushButton>(*FForm, "OpenBitBtn")->click();
    QCOMPARE(FDesktop->SourceDialogFolders.value(1), Folder);
    QVERIFY(FForm->close());
    FForm = MakeForm(*FFolder, FDesktop);
    Find<QPushButton>(*FForm, "OpenBitBtn")->click();
    QCOMPARE(FDesktop->SourceDialogFolders.value(2), Folder);

    // "..." asks where to save, in the output's folder, titled in the window's language.
    LanguageItem(Find<QMenu>(*FForm, "LanguageMenuItem"), QStringLiteral("Russian"))->trigger();
    Find<QToolButton>(*FForm, "OpenOutSpeedButton")->click();
    QCOMPARE(FDesktop->OutputDialogs.size(), 1);
    QCOMPARE(FDesktop->OutputDialogs.first().Folder, Folder);
    QCOMPARE(FDesktop->OutputDialogs.first().FileName, QStringLiteral("trip.mp4"));
    QCOMPARE(FDesktop->OutputDialogs.first().Title, QString::fromUtf8("Выбрать, куда сохранить новый файл"));
}

void TestMainForm::SourceIsNeverItsOwnOutput_data()
{
    QTest::addColumn<QString>("Way");
    QTest::addColumn<QString>("Taken"); // a file already beside the source, or none
    QTest::addColumn<QString>("Output");
    QTest::newRow("dropped") << "drop" << "" << "clip (2).mkv";
    QTest::newRow("opened") << "dialog" << "" << "clip (2).mkv";
    QTest::newRow("from the command line") << "command line" << "" << "clip (2).mkv";
    QTest::newRow("the next free name") << "drop" << "clip (2).mkv" << "clip (3).mkv";
    QTest::newRow("MKV chosen after the source") << "format" << "" << "clip (2).mkv";
}

void TestMainForm::SourceIsNeverItsOwnOutput()
{
    // The output box shows where the new file goes at once: never over its source.
    QFETCH(QString, Way);
    QFETCH(QString, Taken);
    QFETCH(QString, Output);
    const QString Source = Touch(FFolder->File(QStringLiteral("clip.mkv")), "source");
    if (!Taken.isEmpty())
        Touch(FFolder->File(Taken), "the user's own");
    if (Way == u"command line") {
        FSettings->Set(Stored::OutFormat, QStringLiteral("2")); // MKV
        FForm = MakeForm(*FFolder, FDesktop, Source);
    } else if (Way == u"format") {
        DropSource(*FForm, Source);
        QCOMPARE(Find<QLineEdit>(*FForm, "OutVideoFileBEdit")->text(), FFolder->File(QStringLiteral("clip.mp4")));
        ChooseFormat(2);
    } else {
        ChooseFormat(2);
        if (Way == u"drop") {
            DropSource(*FForm, Source);
        } else {
            FDesktop->FileToChoose = Source;
            Find<QPushButton>(*FForm, "OpenBitBtn")->click();
        }
    }
    QCOMPARE(Find<QLineEdit>(*FForm, "OutVideoFileBEdit")->text(), FFolder->File(Output));
    // And Convert makes it there, asking nothing.
    FFolder->SetConverter("for a in \"$@\"; do last=$a; done; printf video > \"$last\"");
    ConvertAndWait(*FForm);
    QVERIFY(FDesktop->Choices.isEmpty());
    QCOMPARE(FileBytes(FFolder->File(Output)), QByteArray("video"));
    QCOMPARE(FileBytes(Source), QByteArray("source"));
}

void TestMainForm::ChosenSourceLeavesTheFocusOnConvert()
{
    // Enter after the Open dialog converts the file chosen, not the dialog again.
    FForm->show();
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    QPushButton *Open = Find<QPushButton>(*FForm, "OpenBitBtn");
    Open->setFocus();
    FDesktop->FileToChoose = Touch(FFolder->File(QStringLiteral("trip.avi")), "source");
    QTest::keyClick(Open, Qt::Key_Space);
    QCOMPARE(QApplication::focusWidget(), Find<QPushButton>(*FForm, "ConvertBitBtn"));
    FFolder->SetConverter("for a in \"$@\"; do last=$a; done; printf video > \"$last\"");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(FileBytes(FFolder->File(QStringLiteral("trip.mp4"))), QByteArray("video"));
    QCOMPARE(FDesktop->SourceDialogFolders.size(), 1);
    QTRY_VERIFY(!Find<QPushButton>(*FForm, "StopConvBitBtn")->isEnabled());
}

void TestMainForm::NewSourceEmptiesTheBar()
{
    FFolder->SetConverter("for a in \"$@\"; do last=$a; done; printf video > \"$last\"");
    DropSource(*FForm, Touch(FFolder->File(QStringLiteral("a.avi")), "source"));
    ConvertAndWait(*FForm);
    auto *Bar = Find<QProgressBar>(*FForm, "ProgressBar");
    QCOMPARE(Bar->value(), 100);
    DropSource(*FForm, Touch(FFolder->File(QStringLiteral("b.avi")), "source"));
    QCOMPARE(Bar->value(), 0);
}

void TestMainForm::ScreenReadersNameTheStatus()
{
    QLabel *Status = Find<QLabel>(*FForm, "InfoLabel");
    QCOMPARE(Status->accessibleName(), QStringLiteral("Status"));
    QCOMPARE(Find(*FForm, "ProgressBar")->accessibleName(), QStringLiteral("Conversion progress"));
    FFolder->SetConverter("exit 1");
    DropSource(*FForm, Touch(FFolder->File(QStringLiteral("clip.avi"))));
    ConvertAndWait(*FForm);
    QVERIFY(!Status->text().isEmpty());
    QCOMPARE(Status->accessibleDescription(), Status->text()); // what it says is read out too
    LanguageItem(Find<QMenu>(*FForm, "LanguageMenuItem"), QStringLiteral("Russian"))->trigger();
    QCOMPARE(Status->accessibleName(), QString::fromUtf8("Состояние"));
}

void TestMainForm::ColoursComeFromThePalette()
{
    // A dark desktop: light text on dark faces.
    const QPalette Former = QApplication::palette();
    QPalette Dark;
    for (const QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive}) {
        Dark.setColor(Group, QPalette::Window, QColor(0x30, 0x30, 0x30));
        Dark.setColor(Group, QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        Dark.setColor(Group, QPalette::Base, QColor(0x20, 0x20, 0x20));
        Dark.setColor(Group, QPalette::Text, QColor(0xee, 0xee, 0xee));
        Dark.setColor(Group, QPalette::Button, QColor(0x40, 0x40, 0x40));
        Dark.setColor(Group, QPalette::ButtonText, QColor(0xf0, 0xe0, 0xd0));
        Dark.setColor(Group, QPalette::Link, QColor(0x80, 0xc0, 0xff));
    }
    QApplication::setPalette(Dark);
    const auto Restore = qScopeGuard([&Former] { QApplication::setPalette(Former); });
    FForm = MakeForm(*FFolder, FDesktop);

    // The Convert and Stop glyphs are drawn in the buttons' text colour.
    for (const char *Name : {"ConvertBitBtn", "StopConvBitBtn"}) {
        const QImage Glyph = Find<QPushButton>(*FForm, Name)->icon().pixmap(16).toImage();
        int Opaque = 0;
        for (int Y = 0; Y < Glyph.height(); ++Y)
            for (int X = 0; X < Glyph.width(); ++X)
                if (const QColor Pixel = Glyph.pixelColor(X, Y); Pixel.alpha() == 255) {
                    ++Opaque;
                    QCOMPARE(Pixel.rgb(), Dark.color(QPalette::ButtonText).rgb());
                }
        QVERIFY2(Opaque > 10, Name);
    }

    // No control of the window or the About window fixes a colour of its own.
    const QList<QPalette::ColorRole> Roles = {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                              QPalette::Window, QPalette::Base, QPalette::Button};
    QList<QColor> Known;
    for (int Role = 0; Role < QPalette::NColorRoles; ++Role)
        Known << Dark.color(QPalette::Active, QPalette::ColorRole(Role));
    const auto CheckWidgets = [&](QWidget &Window) {
        const QList<QWidget *> Widgets = Window.findChildren<QWidget *>() << &Window;
        for (QWidget *Widget : Widgets)
            for (const QPalette::ColorRole Role : Roles + QList<QPalette::ColorRole>{Widget->foregroundRole()})
                QVERIFY2(Known.contains(Widget->palette().color(QPalette::Active, Role)),
                         qPrintable(Widget->objectName() + QStringLiteral(" role %1").arg(Role)));
    };
    CheckWidgets(*FForm);
    WithAboutWindow(*FForm, [&](QDialog &About) {
        CheckWidgets(About);
        QLabel *Link = Find<QLabel>(About, "HomePageLabel");
        QCOMPARE(Link->palette().color(Link->foregroundRole()), Dark.color(QPalette::Link));
    });
}

void TestMainForm::EnterPressesConvert()
{
    TMainForm &F = *FForm;
    Find<QComboBox>(F, "OutSizeComboBox")->setCurrentIndex(-1);
    Find<QComboBox>(F, "OutSizeComboBox")->setEditText(QStringLiteral("2001x1080"));
    Find<TssDropFileEdit>(F, "SourceFilenameEdit")->setText(Touch(FFolder->File(QStringLiteral("clip.avi"))));
    F.show();
    QVERIFY(QTest::qWaitForWindowActive(&F));
    Find<QSlider>(F, "QualityTrackBar")->setFocus();
    QTest::keyClick(Find<QSlider>(F, "QualityTrackBar"), Qt::Key_Return);
    QCOMPARE(FDesktop->Messages, QStringList{F.Message(MsgBadFrameSize)});
    Find<TssDropFileEdit>(F, "OutVideoFileBEdit")->setFocus();
    QTest::keyClick(Find<TssDropFileEdit>(F, "OutVideoFileBEdit"), Qt::Key_Enter);
    QCOMPARE(FDesktop->Messages.size(), 2);

    // A source that names no file disables Convert: Enter does nothing.
    Find<TssDropFileEdit>(F, "SourceFilenameEdit")->setText(QStringLiteral("/gone/clip.avi"));
    QTest::keyClick(Find<TssDropFileEdit>(F, "SourceFilenameEdit"), Qt::Key_Return);
    QCOMPARE(FDesktop->Messages.size(), 2);
}

void TestMainForm::SwitchesFollowTheirState()
{
    TMainForm &F = *FForm;
    Find<QAction>(F, "SoundAction")->trigger();
    QVERIFY(!F.SoundEnabled());
    QVERIFY(!Find<QAction>(F, "SoundAction")->isChecked());
    Find<QAction>(F, "SoundAction")->trigger();
    QVERIFY(F.SoundEnabled());

    // File > Open is greyed out while the Open button is, during a run.
    FFolder->SetConverter("exec sleep 60");
    DropSource(F, Touch(FFolder->File(QStringLiteral("clip.avi"))));
    QAction *Open = Find<QAction>(F, "OpenSourceAction");
    bool OpenDuringRun = true;
    bool ButtonDuringRun = true;
    QTimer::singleShot(300, &F, [&] {
        OpenDuringRun = Open->isEnabled();
        ButtonDuringRun = Find<QPushButton>(F, "OpenBitBtn")->isEnabled();
        Find<QPushButton>(F, "StopConvBitBtn")->click();
    });
    QVERIFY(Open->isEnabled());
    ConvertAndWait(F);
    QVERIFY(!ButtonDuringRun);
    QVERIFY(!OpenDuringRun);
    QVERIFY(Open->isEnabled());
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
