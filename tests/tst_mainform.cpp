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
#include <QtTest>

using namespace rendolia;
using namespace rendolia::test;

class TestMainForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void InitialState();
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
    void ThreeGpLocksTheSize();
    void OutputFollowsFormat();
    void OutputEditCompletesExtension();
    void NoFormatSelected();
    void CloseRefusedDuringRun();
    void EnterPressesConvert();
    void SwitchesFollowTheirState();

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
    QCOMPARE(Find<QComboBox>(F, "OutFormatComboBox")->count(), 9);
    QCOMPARE(Find<QComboBox>(F, "OutFormatComboBox")->currentText(), QStringLiteral("MP4"));
    QCOMPARE(Find<QComboBox>(F, "OutSizeComboBox")->count(), 9);
    QCOMPARE(Find<QComboBox>(F, "OutSizeComboBox")->currentIndex(), 0);
    QCOMPARE(Find<QComboBox>(F, "OutSizeComboBox")->itemText(8), QStringLiteral("1920x1080"));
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
    QCOMPARE(Find<QLabel>(F, "SourceFileNameLabel")->text(), QStringLiteral("File to convert:"));
    QCOMPARE(Find<TssDropFileEdit>(F, "SourceFilenameEdit")->text(), QStringLiteral("Choose a video file to convert"));
    QCOMPARE(Find(F, "SourceFilenameEdit")->toolTip(), QStringLiteral("Choose a video file to convert"));
    Find<QPushButton>(F, "OpenBitBtn")->click(); // the dialog, cancelled
    QCOMPARE(FDesktop->DialogTitle, QStringLiteral("Choose a video file"));
    QCOMPARE(Find<QComboBox>(F, "OutSizeComboBox")->itemText(0), QStringLiteral("Original size"));
    QCOMPARE(Find<QComboBox>(F, "OutSizeComboBox")->currentText(), QStringLiteral("Original size"));
    QCOMPARE(Find<QPushButton>(F, "ConvertBitBtn")->text(), QStringLiteral("Convert"));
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
    for (const char *Key : {"11010", "11050", "11051", "11052", "11100", "11011", "11020", "11110", "11101", "11102", "11103"})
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
    Find<QPushButton>(*FForm, "ConvertBitBtn")->click();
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
    QTest::newRow("another entry as chosen") << 4 << "" << "640x480";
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
    QCOMPARE(SizeArgument(ArgumentsOfARun(*FForm, *FFolder)), Typed.isEmpty() && Entry == 0 ? QString() : Shown);
}

void TestMainForm::DialogFilters_data()
{
    QTest::addColumn<QString>("Filter");
    QTest::addColumn<QString>("Expected");
    QTest::newRow("source dialog") << TMainForm::SourceDialogFilter
                                   << "Video (*.mp4 *.flv *.mkv *.mpg *.avi *.mov *.wmv *.3gp);;Mpeg4 (*.mp4);;"
                                      "Flash Video (*.flv);;Matroska Video (*.mkv);;MPEG (*.mpg);;AVI (*.avi);;"
                                      "QuickTime (*.mov);;Windows Media (*.wmv);;All files (*)";
    QTest::newRow("output dialog") << TMainForm::OutputDialogFilter
                                   << "Video (*.mp4 *.flv *.mkv *.mpg *.avi *.mov *.wmv *.3gp);;Mpeg4 (*.mp4);;"
                                      "Flash Video (*.flv);;Matroska Video (*.mkv);;MPEG (*.mpg);;AVI (*.avi);;"
                                      "QuickTime (*.mov);;Windows Media (*.wmv);;3GP (*.3gp);;MP3 (*.mp3);;All files (*)";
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

void TestMainForm::ThreeGpLocksTheSize()
{
    TMainForm &F = *FForm;
    Find<TssDropFileEdit>(F, "SourceFilenameEdit")->setText(Touch(FFolder->File(QStringLiteral("clip.avi"))));
    QVERIFY(Find<QComboBox>(F, "OutSizeComboBox")->isEnabled());

    ChooseFormat(7);
    QCOMPARE(Find<QComboBox>(F, "OutSizeComboBox")->currentText(), QStringLiteral("176x144"));
    QVERIFY(!Find<QComboBox>(F, "OutSizeComboBox")->isEnabled());
    QVERIFY(Find<QComboBox>(F, "OutFormatComboBox")->isEnabled());
    QVERIFY(Find<QPushButton>(F, "ConvertBitBtn")->isEnabled());
    Leave(Find<TssDropFileEdit>(F, "OutVideoFileBEdit")); // the output row judged again
    QVERIFY(!Find<QComboBox>(F, "OutSizeComboBox")->isEnabled());

    ChooseFormat(0);
    QVERIFY(Find<QComboBox>(F, "OutSizeComboBox")->isEnabled());
    QCOMPARE(Find<QComboBox>(F, "OutSizeComboBox")->currentText(), QStringLiteral("176x144"));
}

void TestMainForm::OutputFollowsFormat()
{
    TMainForm &F = *FForm;
    const QString Source = Touch(FFolder->File(QString::fromUtf8("my \"trip\" поездка.AVI")));
    Find<TssDropFileEdit>(F, "SourceFilenameEdit")->setText(Source);
    QVERIFY(Find<QGroupBox>(F, "OutGroupBox")->isEnabled());
    QCOMPARE(F.windowTitle(), QStringLiteral("Rendolia  (AVI -> MP4)"));

    Find<TssDropFileEdit>(F, "OutVideoFileBEdit")->setText(QStringLiteral("/typed/by/user.avi"));
    ChooseFormat(2);
    const QString Output = FFolder->File(QString::fromUtf8("my \"trip\" поездка.mkv"));
    QCOMPARE(Find<TssDropFileEdit>(F, "OutVideoFileBEdit")->text(), Output);
    QCOMPARE(F.windowTitle(), QStringLiteral("Rendolia  (AVI -> MKV)"));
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
    QCOMPARE(F.windowTitle(), QStringLiteral("Rendolia  (AVI -> )"));
    Output->setText(QStringLiteral("/out/x"));
    Leave(Output);
    QCOMPARE(Output->text(), QStringLiteral("/out/x"));
}

void TestMainForm::CloseRefusedDuringRun()
{
    TMainForm &F = *FForm;
    F.show();
    QVERIFY(QTest::qWaitForWindowExposed(&F));
    FFolder->SetConverter("exec sleep 60");
    DropSource(F, Touch(FFolder->File(QStringLiteral("clip.avi"))));
    QProgressBar *Progress = Find<QProgressBar>(F, "ProgressBar");
    Progress->setValue(100); // where the last run left it

    bool ClosedDuringRun = true;
    QList<int> Bar;
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, &F, [&] { Bar << Progress->value(); });
    Watch.start(50);
    QTimer::singleShot(500, &F, [&] {
        ClosedDuringRun = F.close();
        QTest::mouseClick(Find<QPushButton>(F, "StopConvBitBtn"), Qt::LeftButton);
    });
    Find<QPushButton>(F, "ConvertBitBtn")->click(); // back once the run has ended
    QCOMPARE(Find<QLabel>(F, "InfoLabel")->text(), F.Message(MsgCancelled));
    QVERIFY(!ClosedDuringRun);
    QVERIFY(F.isVisible());
    QCOMPARE(Progress->value(), 0);
    QVERIFY(Bar.contains(6)); // the window kept painting the climb from 100
    QVERIFY(F.close());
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
    Find<QPushButton>(F, "ConvertBitBtn")->click();
    QVERIFY(!ButtonDuringRun);
    QVERIFY(!OpenDuringRun);
    QVERIFY(Open->isEnabled());
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
