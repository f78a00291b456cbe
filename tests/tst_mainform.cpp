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
    FForm->OutFormatComboBox->setCurrentIndex(Index);
    emit FForm->OutFormatComboBox->activated(Index);
}

void TestMainForm::InitialState()
{
    TMainForm &F = *FForm;
    QCOMPARE(F.OutFormatComboBox->count(), 9);
    QCOMPARE(F.OutFormatComboBox->currentText(), QStringLiteral("MP4"));
    QCOMPARE(F.OutSizeComboBox->count(), 9);
    QCOMPARE(F.OutSizeComboBox->currentIndex(), 0);
    QCOMPARE(F.OutSizeComboBox->itemText(8), QStringLiteral("1920x1080"));
    QVERIFY(F.OutSizeComboBox->isEditable());
    QVERIFY(!F.OutFormatComboBox->isEditable());
    QCOMPARE(F.QualityTrackBar->value(), 8);
    QCOMPARE(F.QualityTrackBar->minimum(), 0);
    QCOMPARE(F.QualityTrackBar->maximum(), 10);
    QCOMPARE(F.ProgressBar->value(), 0);
    QVERIFY(!F.StopConvBitBtn->isEnabled());
    QVERIFY(F.OpenBitBtn->isEnabled());
    QVERIFY(F.OutVideoFileBEdit->text().isEmpty());
    QVERIFY(F.InfoLabel->text().isEmpty());
    QVERIFY(F.SourceFilenameEdit->AcceptFile());
    QVERIFY(!F.OutVideoFileBEdit->AcceptFile());
    // The source box names no file, so the output side waits.
    QVERIFY(!F.OutGroupBox->isEnabled());
    QVERIFY(!F.ConvertBitBtn->isEnabled());
    QCOMPARE(F.windowTitle(), QStringLiteral("Rendolia"));
    QVERIFY(F.SoundEnabled());
    QVERIFY(F.SoundAction->isChecked());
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
    QCOMPARE(F.N1->title(), QStringLiteral("&File"));
    QCOMPARE(F.CheckUpdateAction->text(), QStringLiteral("Check for &updates"));
    QCOMPARE(F.SourceFileNameLabel->text(), QStringLiteral("File to convert:"));
    QCOMPARE(F.SourceFilenameEdit->text(), QStringLiteral("Choose a video file to convert"));
    QCOMPARE(F.SourceFilenameEdit->toolTip(), QStringLiteral("Choose a video file to convert"));
    QCOMPARE(F.SourceDialogTitle(), QStringLiteral("Choose a video file"));
    QCOMPARE(F.OutSizeComboBox->itemText(0), QStringLiteral("Original size"));
    QCOMPARE(F.OutSizeComboBox->currentText(), QStringLiteral("Original size"));
    QCOMPARE(F.ConvertBitBtn->text(), QStringLiteral("Convert"));
    QCOMPARE(F.Message(MsgNoOutput), QStringLiteral("Conversion failed: no file was made"));
    QCOMPARE(F.QualityTrackBar->toolTip(), QStringLiteral("Quality: 8 of 10"));
    F.QualityTrackBar->setValue(3);
    QCOMPARE(F.QualityTrackBar->toolTip(), QStringLiteral("Quality: 3 of 10"));
}

void TestMainForm::MissingKeysGiveEmptyTexts()
{
    FForm.reset();
    FFolder->WriteLanguage(QStringLiteral("English"),
                           "<MainMenu>\n11010=Menu\n</MainMenu>\n<MainForm>\n12014=Pick\n</MainForm>\n");
    FForm = MakeForm(*FFolder, FDesktop);
    TMainForm &F = *FForm;
    QCOMPARE(F.N1->title(), QStringLiteral("Menu"));
    QCOMPARE(F.ViewMenuItem->title(), QString());
    QCOMPARE(F.OpenBitBtn->text(), QStringLiteral("Pick"));
    QCOMPARE(F.OutSizeComboBox->itemText(0), QString());
    QCOMPARE(F.OutSizeComboBox->currentIndex(), 0);
    QCOMPARE(F.Message(MsgBadFrameSize), QString());
    QCOMPARE(F.QualityTrackBar->toolTip(), QString());
    // An empty prompt still counts as naming no file.
    QVERIFY(!F.OutGroupBox->isEnabled());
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
    FForm = MakeForm(*FFolder, FDesktop);
    FForm->ShowInfo(FForm->Message(MsgConverting));
    QVERIFY(FForm->InfoLabel->font().bold()); // the status text is bold
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    QCOMPARE(FForm->ConvertBitBtn->text(), QString::fromLatin1(Long));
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
    const QList<QAbstractButton *> Buttons = {FForm->OpenBitBtn, FForm->OpenFileBitBtn, FForm->OpenFolderBitBtn,
                                              FForm->ConvertBitBtn, FForm->StopConvBitBtn};
    for (QAbstractButton *Button : Buttons) {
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
    QCOMPARE(Middle(FForm->ProgressBar), Middle(FForm->ConvertBitBtn));
    QCOMPARE(Middle(FForm->StopConvBitBtn), Middle(FForm->ConvertBitBtn));
    // The status line stays above the bar.
    QVERIFY(FForm->InfoLabel->mapToGlobal(QPoint(0, FForm->InfoLabel->height())).y()
            <= FForm->ProgressBar->mapToGlobal(QPoint(0, 0)).y());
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
    QCOMPARE(ShownHint(FForm->OutSizeComboBox->toolTip()), Hint);
    QCOMPARE(ShownHint(FForm->OpenFolderBitBtn->toolTip()), Hint);
    QCOMPARE(ShownHint(FForm->QualityTrackBar->toolTip()), Hint + QStringLiteral(" 8"));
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
    FForm->SourceFilenameEdit->setText(Touch(FFolder->File(QStringLiteral("clip.avi"))));
    QComboBox *Size = FForm->OutSizeComboBox;
    Size->setCurrentIndex(Entry);
    if (!Typed.isEmpty()) {
        Size->lineEdit()->selectAll();
        QTest::keyClicks(Size->lineEdit(), Typed);
    }
    LanguageItem(FForm->LanguageMenuItem, QStringLiteral("Russian"))->trigger();
    QCOMPARE(FForm->LanguageName(), QStringLiteral("Russian"));
    QCOMPARE(Size->currentText(), Shown);
    QCOMPARE(Size->itemText(0), QString::fromUtf8("Исходный размер"));
    QCOMPARE(FForm->ParseFrameSize(QString()), Typed.isEmpty() && Entry == 0 ? QString() : Shown);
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
    QAction *Item = LanguageItem(FForm->LanguageMenuItem, Name);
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
    F.SourceFilenameEdit->setText(Touch(FFolder->File(QStringLiteral("clip.avi"))));
    QVERIFY(F.OutSizeComboBox->isEnabled());

    ChooseFormat(7);
    QCOMPARE(F.OutSizeComboBox->currentText(), QStringLiteral("176x144"));
    QVERIFY(!F.OutSizeComboBox->isEnabled());
    QVERIFY(F.OutFormatComboBox->isEnabled());
    QVERIFY(F.ConvertBitBtn->isEnabled());
    F.EnableOutputControls(true);
    QVERIFY(!F.OutSizeComboBox->isEnabled());

    ChooseFormat(0);
    QVERIFY(F.OutSizeComboBox->isEnabled());
    QCOMPARE(F.OutSizeComboBox->currentText(), QStringLiteral("176x144"));
}

void TestMainForm::OutputFollowsFormat()
{
    TMainForm &F = *FForm;
    F.SourceFilenameEdit->setText(Touch(FFolder->File(QString::fromUtf8("my \"trip\" поездка.AVI"))));
    QVERIFY(F.OutGroupBox->isEnabled());
    QCOMPARE(F.windowTitle(), QStringLiteral("Rendolia  (AVI -> MP4)"));

    F.OutVideoFileBEdit->setText(QStringLiteral("/typed/by/user.avi"));
    ChooseFormat(2);
    const QString Output = FFolder->File(QString::fromUtf8("my \"trip\" поездка.mkv"));
    QCOMPARE(F.OutVideoFileBEdit->text(), Output);
    QCOMPARE(F.windowTitle(), QStringLiteral("Rendolia  (AVI -> MKV)"));
    QVERIFY(!F.OpenFileBitBtn->isEnabled());
    QVERIFY(F.OpenFolderBitBtn->isEnabled());

    Touch(Output);
    F.EnableOutputControls(true);
    QVERIFY(F.OpenFileBitBtn->isEnabled());
    F.EnableOutputControls(false);
    QVERIFY(!F.OpenFileBitBtn->isEnabled());
    QVERIFY(!F.OpenFolderBitBtn->isEnabled());
    QVERIFY(!F.ConvertBitBtn->isEnabled());
    QVERIFY(!F.OutVideoFileBEdit->isEnabled());
}

void TestMainForm::OutputEditCompletesExtension()
{
    TMainForm &F = *FForm;
    ChooseFormat(1);
    F.OutVideoFileBEdit->setText(QStringLiteral("/out/movie"));
    F.OutVideoFileBEditExit();
    QCOMPARE(F.OutVideoFileBEdit->text(), QStringLiteral("/out/movie.flv"));
    F.OutVideoFileBEdit->setText(QStringLiteral("/out/movie.avi"));
    F.OutVideoFileBEditExit();
    QCOMPARE(F.OutVideoFileBEdit->text(), QStringLiteral("/out/movie.avi"));
    QVERIFY(F.OutGroupBox->isEnabled());

    // Leaving the edit by moving the focus does the same.
    F.show();
    QVERIFY(QTest::qWaitForWindowActive(&F));
    F.OutVideoFileBEdit->setText(QStringLiteral("/out/clip"));
    F.OutVideoFileBEdit->setFocus();
    QTRY_VERIFY(F.OutVideoFileBEdit->hasFocus());
    F.OutFormatComboBox->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(F.OutVideoFileBEdit->text(), QStringLiteral("/out/clip.flv"));
}

void TestMainForm::NoFormatSelected()
{
    TMainForm &F = *FForm;
    const QString Source = Touch(FFolder->File(QStringLiteral("clip.avi")));
    F.SourceFilenameEdit->setText(Source);
    F.OutFormatComboBox->setCurrentIndex(-1);
    F.OutVideoFileBEdit->setText(QStringLiteral("/out/x"));
    QCOMPARE(F.MakeOutputFileName(Source), QString());
    F.OutVideoFileBEditExit();
    QCOMPARE(F.OutVideoFileBEdit->text(), QStringLiteral("/out/x"));
    F.UpdateCaption();
    QCOMPARE(F.windowTitle(), QStringLiteral("Rendolia  (AVI -> )"));
}

void TestMainForm::CloseRefusedDuringRun()
{
    TMainForm &F = *FForm;
    F.show();
    QVERIFY(QTest::qWaitForWindowExposed(&F));
    QTemporaryDir Scripts;
    const QString Endless = WriteScript(Scripts, QStringLiteral("endless"), "exec sleep 60");
    F.StopConvBitBtn->setEnabled(true); // as the Convert command does for a run
    F.ProgressBar->setValue(100);

    bool ClosedDuringRun = true;
    QList<int> Bar;
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, &F, [&] { Bar << F.ProgressBar->value(); });
    Watch.start(50);
    QTimer::singleShot(500, &F, [&] {
        ClosedDuringRun = F.close();
        QTest::mouseClick(F.StopConvBitBtn, Qt::LeftButton);
    });
    QCOMPARE(F.RunAndWait({Endless, {}}), 40);
    QVERIFY(!ClosedDuringRun);
    QVERIFY(F.isVisible());
    QCOMPARE(F.ProgressBar->value(), 0);
    QVERIFY(Bar.contains(6)); // the window kept painting the climb from 100

    F.StopConvBitBtn->setEnabled(false);
    QVERIFY(F.close());
}

void TestMainForm::EnterPressesConvert()
{
    TMainForm &F = *FForm;
    F.OutSizeComboBox->setCurrentIndex(-1);
    F.OutSizeComboBox->setEditText(QStringLiteral("2001x1080"));
    F.SourceFilenameEdit->setText(Touch(FFolder->File(QStringLiteral("clip.avi"))));
    F.show();
    QVERIFY(QTest::qWaitForWindowActive(&F));
    F.QualityTrackBar->setFocus();
    QTest::keyClick(F.QualityTrackBar, Qt::Key_Return);
    QCOMPARE(FDesktop->Messages, QStringList{F.Message(MsgBadFrameSize)});
    F.OutVideoFileBEdit->setFocus();
    QTest::keyClick(F.OutVideoFileBEdit, Qt::Key_Enter);
    QCOMPARE(FDesktop->Messages.size(), 2);

    F.EnableOutputControls(false); // Convert disabled: Enter does nothing
    QTest::keyClick(F.SourceFilenameEdit, Qt::Key_Return);
    QCOMPARE(FDesktop->Messages.size(), 2);
}

void TestMainForm::SwitchesFollowTheirState()
{
    TMainForm &F = *FForm;
    F.SoundAction->trigger();
    QVERIFY(!F.SoundEnabled());
    QVERIFY(!F.SoundAction->isChecked());
    F.SoundAction->trigger();
    QVERIFY(F.SoundEnabled());

    F.EnableSourceControls(false);
    QVERIFY(!F.OpenSourceAction->isEnabled());
    QVERIFY(!F.SourceFilenameEdit->isEnabled());
    F.EnableSourceControls(true);
    QVERIFY(F.OpenSourceAction->isEnabled());
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
