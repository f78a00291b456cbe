#include "MainForm.h"
#include "TestTools.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace rendolia;

class TestMainForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void InitialState();
    void ThreeGpLocksTheSize();
    void OutputFollowsFormat();
    void OutputEditCompletesExtension();
    void NoFormatSelected();
    void CloseRefusedDuringRun();
    void SwitchesFollowTheirState();

private:
    void ChooseFormat(int Index);
    QTemporaryDir FDir;
    std::unique_ptr<TMainForm> FForm;
};

void TestMainForm::init()
{
    QVERIFY(FDir.isValid());
    FForm = std::make_unique<TMainForm>(TStartOptions{FDir.path() + u'/', QString()});
}

void TestMainForm::cleanup()
{
    FForm.reset();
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

void TestMainForm::ThreeGpLocksTheSize()
{
    TMainForm &F = *FForm;
    const QString Source = FDir.filePath(QStringLiteral("clip.avi"));
    QVERIFY(QFile(Source).open(QIODevice::WriteOnly));
    F.SourceFilenameEdit->setText(Source);
    QVERIFY(F.OutSizeComboBox->isEnabled());

    ChooseFormat(7);
    QCOMPARE(F.OutSizeComboBox->currentText(), QStringLiteral("176x144"));
    QVERIFY(!F.OutSizeComboBox->isEnabled());
    QVERIFY(F.OutFormatComboBox->isEnabled());
    QVERIFY(F.ConvertBitBtn->isEnabled());
    // Locked whatever the rest of the group does.
    F.EnableOutputControls(true);
    QVERIFY(!F.OutSizeComboBox->isEnabled());

    ChooseFormat(0);
    QVERIFY(F.OutSizeComboBox->isEnabled());
    QCOMPARE(F.OutSizeComboBox->currentText(), QStringLiteral("176x144"));
}

void TestMainForm::OutputFollowsFormat()
{
    TMainForm &F = *FForm;
    const QString Source = FDir.filePath(QString::fromUtf8("my \"trip\" поездка.AVI"));
    QVERIFY(QFile(Source).open(QIODevice::WriteOnly));
    F.SourceFilenameEdit->setText(Source);
    QVERIFY(F.OutGroupBox->isEnabled());
    QCOMPARE(F.windowTitle(), QStringLiteral("Rendolia  (AVI -> MP4)"));

    F.OutVideoFileBEdit->setText(QStringLiteral("/typed/by/user.avi"));
    ChooseFormat(2);
    const QString Output = FDir.filePath(QString::fromUtf8("my \"trip\" поездка.mkv"));
    QCOMPARE(F.OutVideoFileBEdit->text(), Output);
    QCOMPARE(F.windowTitle(), QStringLiteral("Rendolia  (AVI -> MKV)"));
    QVERIFY(!F.OpenFileBitBtn->isEnabled());
    QVERIFY(F.OpenFolderBitBtn->isEnabled());

    QVERIFY(QFile(Output).open(QIODevice::WriteOnly));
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
    const QString Source = FDir.filePath(QStringLiteral("clip.avi"));
    QVERIFY(QFile(Source).open(QIODevice::WriteOnly));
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
    const QString Program = test::WriteScript(FDir, QStringLiteral("endless"), "exec sleep 60");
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
    QCOMPARE(F.RunAndWait({Program, {}}), 40);
    QVERIFY(!ClosedDuringRun);
    QVERIFY(F.isVisible());
    QCOMPARE(F.ProgressBar->value(), 0);
    QVERIFY(Bar.contains(6)); // the window kept painting the climb from 100

    F.StopConvBitBtn->setEnabled(false);
    QVERIFY(F.close());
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
