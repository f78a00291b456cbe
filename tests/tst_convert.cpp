// The Convert command from the window, with stand-in converters and the real one.
#include "DropFileEdit.h"
#include "WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace rendolia;
using namespace rendolia::test;

namespace {

// Shell lines for a stand-in converter; "$last" is the output path.
const QByteArray LastArgument = "for a in \"$@\"; do last=$a; done\n";

} // namespace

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

private:
    void SetSource(const QString &Name);
    std::unique_ptr<TSettingsSandbox> FSettings;
    std::unique_ptr<TProgramFolder> FFolder;
    std::shared_ptr<TRecordingDesktop> FDesktop;
    std::unique_ptr<TMainForm> FForm;
};

void TestConvert::init()
{
    FSettings = std::make_unique<TSettingsSandbox>();
    FFolder = std::make_unique<TProgramFolder>();
    FDesktop = std::make_shared<TRecordingDesktop>();
    FForm = MakeForm(*FFolder, FDesktop);
    SetSource(QStringLiteral("clip.avi"));
}

void TestConvert::cleanup()
{
    FForm.reset();
    QVERIFY2(FDesktop->Errors.isEmpty(), qPrintable(FDesktop->Errors.join(u'\n')));
}

void TestConvert::SetSource(const QString &Name)
{
    // As a drop does: the source, then the output path made from it.
    const QString Path = Touch(FFolder->File(Name), "source");
    emit FForm->SourceFilenameEdit->OnDropFile(Path, QPoint());
    QCOMPARE(FForm->SourceFilenameEdit->text(), Path);
}

void TestConvert::Outcomes_data()
{
    QTest::addColumn<QByteArray>("Script");
    QTest::addColumn<int>("Message");
    QTest::addColumn<QString>("Cue");
    QTest::addColumn<bool>("OutputKept");
    QTest::addColumn<int>("Bar");

    QTest::newRow("success") << LastArgument + "printf video > \"$last\"" << int(MsgConverted)
                             << "converted.wav" << true << 100;
    QTest::newRow("failure that leaves a file") << LastArgument + "printf half > \"$last\"; exit 1" << int(MsgNoOutput)
                                                << "error.wav" << false << 0;
    QTest::newRow("killed after writing") << LastArgument + "printf half > \"$last\"; kill -9 $$" << int(MsgNoOutput)
                                          << "error.wav" << false << 0;
    QTest::newRow("empty output") << LastArgument + ": > \"$last\"" << int(MsgEmptyOutput) << "error.wav" << false
                                  << 0;
    QTest::newRow("missing output") << QByteArray("exit 1") << int(MsgNoOutput) << "error.wav" << false << 0;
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
    FForm->ProgressBar->setValue(37);
    const QString Output = FForm->OutVideoFileBEdit->text();

    FForm->ConvertBitBtn->click();
    QCOMPARE(FForm->InfoLabel->text(), FForm->Message(static_cast<TMessageKey>(Message)));
    QCOMPARE(FDesktop->Cues, QStringList{Cue});
    QCOMPARE(QFileInfo(Output).isFile(), OutputKept);
    QCOMPARE(FForm->ProgressBar->value(), Bar);
    QVERIFY(FDesktop->Messages.isEmpty());
    // Unlocked again, with the output row judged against the disk.
    QVERIFY(!FForm->StopConvBitBtn->isEnabled());
    QVERIFY(FForm->ConvertBitBtn->isEnabled());
    QVERIFY(FForm->SourceFilenameEdit->isEnabled());
    QVERIFY(FForm->OpenSourceAction->isEnabled());
    if (OutputKept)
        QVERIFY(FForm->OpenFileBitBtn->isEnabled());
    QVERIFY(FForm->OpenFolderBitBtn->isEnabled());
    QVERIFY(QFileInfo(FForm->SourceFilenameEdit->text()).isFile()); // the source is never touched
}

void TestConvert::StopDuringRun()
{
    FFolder->SetConverter(LastArgument + "printf partial > \"$last\"; exec sleep 60");
    const QString Output = FForm->OutVideoFileBEdit->text();
    bool Locked = false;
    QString Running;
    bool CloseAllowed = true;
    QTimer::singleShot(600, FForm.get(), [&] {
        TMainForm &F = *FForm;
        Locked = F.StopConvBitBtn->isEnabled() && !F.ConvertBitBtn->isEnabled() && !F.SourceFilenameEdit->isEnabled()
                 && !F.OpenBitBtn->isEnabled() && !F.OpenSourceAction->isEnabled() && !F.OutGroupBox->isEnabled()
                 && !F.OutVideoFileBEdit->isEnabled() && F.SoundAction->isEnabled();
        Running = F.InfoLabel->text();
        CloseAllowed = F.close();
        F.StopConvBitBtn->click();
    });
    FForm->ConvertBitBtn->click();
    QVERIFY(Locked);
    QCOMPARE(Running, FForm->Message(MsgConverting));
    QVERIFY(!CloseAllowed);
    QCOMPARE(FForm->InfoLabel->text(), FForm->Message(MsgCancelled));
    QCOMPARE(FDesktop->Cues, QStringList{QStringLiteral("error.wav")});
    QVERIFY(!QFile::exists(Output));
    QCOMPARE(FForm->ProgressBar->value(), 0);
}

void TestConvert::ConverterMissing()
{
    FForm->ProgressBar->setValue(55);
    FForm->ConvertBitBtn->click();
    QCOMPARE(FForm->InfoLabel->text(), FForm->Message(MsgNoOutput));
    QCOMPARE(FForm->ProgressBar->value(), 0);
}

void TestConvert::BadFrameSizeRefused()
{
    FFolder->SetConverter(LastArgument + "printf video > \"$last\"");
    FForm->OutSizeComboBox->setCurrentIndex(-1);
    FForm->OutSizeComboBox->setEditText(QStringLiteral("2001x1080"));
    FForm->ProgressBar->setValue(12);
    FForm->ConvertBitBtn->click();
    QCOMPARE(FDesktop->Messages, QStringList{FForm->Message(MsgBadFrameSize)});
    QVERIFY(FForm->InfoLabel->text().isEmpty());
    QCOMPARE(FForm->ProgressBar->value(), 12);
    QVERIFY(!FForm->StopConvBitBtn->isEnabled());
    QVERIFY(!QFile::exists(FForm->OutVideoFileBEdit->text()));
    QVERIFY(FDesktop->Cues.isEmpty());
}

void TestConvert::ExistingOutputRefused()
{
    FFolder->SetConverter(LastArgument + "printf new > \"$last\"");
    const QString Output = Touch(FForm->OutVideoFileBEdit->text(), "the user's own");
    FForm->ConvertBitBtn->click();
    QCOMPARE(FDesktop->Messages, QStringList{QStringLiteral("The file clip.mp4 already exists. "
                                                            "Choose another name for the new file.")});
    QFile File(Output);
    QVERIFY(File.open(QIODevice::ReadOnly));
    QCOMPARE(File.readAll(), QByteArray("the user's own"));
    QVERIFY(FForm->InfoLabel->text().isEmpty());
}

void TestConvert::OutputIsAFolder()
{
    FFolder->SetConverter(LastArgument + ": > \"$last\" 2>/dev/null; exit 1");
    const QString Folder = FFolder->File(QStringLiteral("clip.mp4"));
    QDir().mkpath(Folder + QStringLiteral("/inside"));
    FForm->ConvertBitBtn->click();
    QCOMPARE(FForm->InfoLabel->text(), FForm->Message(MsgNoOutput));
    QVERIFY(QFileInfo(Folder + QStringLiteral("/inside")).isDir());
}

void TestConvert::SoundOff()
{
    FFolder->SetConverter("exit 1");
    FForm->SoundAction->trigger();
    FForm->ConvertBitBtn->click();
    QCOMPARE(FDesktop->Cues, QStringList{QStringLiteral("-error.wav")});
}

void TestConvert::NextRunStartsFromHundred()
{
    FFolder->SetConverter(LastArgument + "sleep 0.7; printf video > \"$last\"");
    FForm->ConvertBitBtn->click();
    QCOMPARE(FForm->ProgressBar->value(), 100);

    QList<int> Shown;
    connect(FForm->ProgressBar, &QProgressBar::valueChanged, FForm.get(), [&](int Value) { Shown << Value; });
    FForm->OutVideoFileBEdit->setText(FFolder->File(QStringLiteral("second.mp4")));
    FForm->ConvertBitBtn->click();
    QVERIFY(Shown.size() >= 2);
    QCOMPARE(Shown.first(), 6);
    QCOMPARE(Shown.last(), 100);
}

void TestConvert::RealConversion()
{
    FFolder->UseRealConverter();
    const QString Source = FFolder->File(QString::fromUtf8("-my \"holiday\" Пляж.avi"));
    QVERIFY(MakeClip(Source, 2));
    emit FForm->SourceFilenameEdit->OnDropFile(Source, QPoint());
    FForm->OutFormatComboBox->setCurrentIndex(2);
    emit FForm->OutFormatComboBox->activated(2);
    FForm->OutSizeComboBox->setCurrentIndex(6); // 852x480
    FForm->ConvertBitBtn->click();
    QCOMPARE(FForm->InfoLabel->text(), FForm->Message(MsgConverted));
    const QString Output = FFolder->File(QString::fromUtf8("-my \"holiday\" Пляж.mkv"));
    QCOMPARE(FForm->OutVideoFileBEdit->text(), Output);
    QCOMPARE(StreamKinds(Output), (QStringList{"audio", "video"}));
}

QTEST_MAIN(TestConvert)
#include "tst_convert.moc"
