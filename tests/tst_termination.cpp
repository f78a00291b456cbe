// The program told to end (logout, shutdown, Ctrl+C) during a real conversion
// and while idle. Each test leaves the application's event loops told to quit,
// so each resets that afterwards.
#include "DropFileEdit.h"
#include "TerminationSignals.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <csignal>

using namespace rendolia;
using namespace rendolia::test;

class TestTermination : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void SignalDuringRealConversion();
    void SignalWhileIdle();

private:
    std::unique_ptr<TSettingsSandbox> FSettings;
    std::unique_ptr<TFolderSandbox> FFolder;
    std::shared_ptr<TRecordingDesktop> FDesktop;
    std::unique_ptr<TMainForm> FForm;
    std::unique_ptr<TTerminationSignals> FSignals;
    int FExitCode = -1;
};

void TestTermination::init()
{
    FSettings = std::make_unique<TSettingsSandbox>();
    FSettings->NoUpdateCheckDue();
    FFolder = std::make_unique<TFolderSandbox>();
    FDesktop = std::make_shared<TRecordingDesktop>();
    FForm = MakeForm(*FFolder, FDesktop);
    // Wired as the program's main does.
    FSignals = std::make_unique<TTerminationSignals>();
    connect(FSignals.get(), &TTerminationSignals::Received, FForm.get(), &TMainForm::TerminationRequested);
}

void TestTermination::cleanup()
{
    FSignals.reset();
    FForm.reset();
    // Running the application's loop once clears the quit the test left behind.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

void TestTermination::SignalDuringRealConversion()
{
    FFolder->UseRealConverter();
    const QString Source = FFolder->File(QStringLiteral("long clip.avi"));
    QVERIFY(MakeClip(Source, 120));
    DropSource(*FForm, Source);
    QComboBox *Format = Find<QComboBox>(*FForm, "OutFormatComboBox");
    Format->setCurrentIndex(2);
    emit Format->activated(2);
    FForm->show();
    const QString Output = Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->text();
    bool Running = false;
    QTimer::singleShot(1500, FForm.get(), [&] {
        Running = QFile::exists(Output) && ProcessRunsWith(Output);
        ::raise(SIGTERM);
    });
    Find<QPushButton>(*FForm, "ConvertBitBtn")->click();
    // The program quits with the signal once the run has ended and the window has closed.
    QCOMPARE(QCoreApplication::exec(), 128 + SIGTERM);
    QVERIFY2(Running, "the conversion had ended before the signal came");
    QVERIFY(!QFile::exists(Output));
    QVERIFY(!ProcessRunsWith(Output));
    QVERIFY(QFileInfo(Source).size() > 0);
    // The window closed as the user would close it, and no failure was told.
    QVERIFY(!FForm->isVisible());
    QCOMPARE(FSettings->Value(Stored::OutFormat), QStringLiteral("2"));
    QVERIFY(FDesktop->Cues.isEmpty());
}

void TestTermination::SignalWhileIdle()
{
    FForm->show();
    Find<QComboBox>(*FForm, "OutFormatComboBox")->setCurrentIndex(2);
    QTimer::singleShot(0, FForm.get(), [] { ::raise(SIGHUP); });
    QCOMPARE(QCoreApplication::exec(), 128 + SIGHUP);
    // Closed as the user would close it: the choices are kept.
    QVERIFY(!FForm->isVisible());
    QCOMPARE(FSettings->Value(Stored::OutFormat), QStringLiteral("2"));
}

QTEST_MAIN(TestTermination)
#include "tst_termination.moc"
