// When a list is done the machine can be suspended or powered off: a countdown
// the user can call off, then login1's call, seen by a stand-in on a private bus.
#include "EndActionChoice.h"
#include "EndCountdown.h"
#include "StandInLogin1.h"
#include "WindowFixture.h"
#include "extFunc.h"

#include <QComboBox>
#include <QDBusPendingCallWatcher>
#include <QLabel>
#include <QtTest>

using namespace rendolia;
using namespace rendolia::test;

Q_DECLARE_METATYPE(rendolia::TEndAction)

class TestEndAction : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void RunsOnlyAfterAListThatRanToItsEnd_data();
    void RunsOnlyAfterAListThatRanToItsEnd();
    void AnEarlierPressesFailureDoesNotKeepTheMachineOn();
    void CalledOff_data();
    void CalledOff();
    void ARefusalIsTold_data();
    void ARefusalIsTold();

private:
    // A window whose countdown's second lasts Second, with the list of Names.
    std::unique_ptr<TMainForm> ListWindow(const QStringList &Names, std::chrono::milliseconds Second);
    QString Source(const QString &Name) const { return Touch(FDir->filePath(Name), "source"); }
    void Go(const QString &Name) const { Touch(FDir->filePath(Name) + QStringLiteral(".go")); }
    // Presses Convert, chooses Action while the list converts, and lets each file end;
    // Gone is removed before its turn.
    void ConvertChoosing(TMainForm &Form, const QStringList &Names, TEndAction Action, const QString &Gone = {});
    // Whatever the program sent login1 before now has reached it.
    void RoundTrip();

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TSettingsSandbox> FSettings;
    std::unique_ptr<TFolderSandbox> FFolder;
    std::shared_ptr<TRecordingDesktop> FDesktop;
    std::unique_ptr<TStandInBus> FBus;
    std::unique_ptr<TLogin1> FLogin1;
};

void TestEndAction::initTestCase()
{
    if (qEnvironmentVariable("RENDOLIA_PRIVATE_BUS") != u"1")
        QSKIP("needs the private bus that ctest starts");
    QVERIFY(TStandInBus().IsConnected());
}

void TestEndAction::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    FSettings = std::make_unique<TSettingsSandbox>();
    FSettings->NoUpdateCheckDue();
    FFolder = std::make_unique<TFolderSandbox>();
    FFolder->SetConverter(GatedConverter);
    FDesktop = std::make_shared<TRecordingDesktop>();
    FBus = std::make_unique<TStandInBus>();
    FLogin1 = std::make_unique<TLogin1>();
}

void TestEndAction::cleanup()
{
    FBus.reset();
    FLogin1.reset();
    FFolder.reset();
    FSettings.reset();
    FDir.reset();
}

std::unique_ptr<TMainForm> TestEndAction::ListWindow(const QStringList &Names, std::chrono::milliseconds Second)
{
    TStartOptions Options = FormOptions(*FFolder, FDesktop);
    Options.CountdownSecond = Second;
    auto Form = std::make_unique<TMainForm>(Options);
    QStringList Files;
    for (const QString &Name : Names)
        Files << Source(Name);
    Form->OpenFiles(Files);
    return Form;
}

void TestEndAction::ConvertChoosing(TMainForm &Form, const QStringList &Names, TEndAction Action, const QString &Gone)
{
    Find<QPushButton>(Form, "ConvertBitBtn")->click();
    QPushButton *Stop = Find<QPushButton>(Form, "StopConvBitBtn");
    QVERIFY(Stop->isEnabled());
    // Chosen while the list converts, as a user leaving for the night does.
    Find<QComboBox>(Form, "EndActionComboBox")->setCurrentIndex(int(Action));
    if (!Gone.isEmpty())
        QVERIFY(QFile::remove(FDir->filePath(Gone)));
    for (const QString &Name : Names)
        Go(Name);
    QTRY_VERIFY_WITH_TIMEOUT(!Stop->isEnabled(), 20000);
}

void TestEndAction::RoundTrip()
{
    // The program's own connection: its messages reach login1 in the order sent.
    QDBusMessage Call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    QDBusPendingCallWatcher Answer(QDBusConnection::systemBus().asyncCall(Call));
    QTRY_VERIFY_WITH_TIMEOUT(Answer.isFinished(), 20000);
}

void TestEndAction::RunsOnlyAfterAListThatRanToItsEnd_data()
{
    QTest::addColumn<QStringList>("Names");
    QTest::addColumn<TEndAction>("Action");
    QTest::addColumn<bool>("Stopped");
    QTest::addColumn<QString>("Called"); // the call login1 sees, none when empty
    QTest::addColumn<bool>("StaysOn");   // the status line says why the machine stays on
    QTest::addColumn<QString>("Gone");   // a file removed while it waits

    const QStringList Two{"a.avi", "b.avi"};
    QTest::newRow("suspend after a converted list") << Two << TEndAction::Suspend << false << "Suspend|true" << false
                                                    << QString();
    QTest::newRow("power off after a converted list")
        << Two << TEndAction::PowerOff << false << "PowerOff|true" << false << QString();
    QTest::newRow("nothing chosen") << Two << TEndAction::Nothing << false << QString() << false << QString();
    QTest::newRow("a stopped list") << Two << TEndAction::PowerOff << true << QString() << false << QString();
    QTest::newRow("a list with a failed file") << QStringList{"a.avi", "fail.avi"} << TEndAction::Suspend << false
                                               << QString() << true << QString();
    QTest::newRow("a list whose file went while it waited")
        << QStringList{"a.avi", "b.avi"} << TEndAction::PowerOff << false << QString() << true << "b.avi";
}

void TestEndAction::RunsOnlyAfterAListThatRanToItsEnd()
{
    QFETCH(QStringList, Names);
    QFETCH(TEndAction, Action);
    QFETCH(bool, Stopped);
    QFETCH(QString, Called);
    QFETCH(bool, StaysOn);
    QFETCH(QString, Gone);
    QVERIFY(FLogin1->Serve(*FBus));
    auto Form = ListWindow(Names, std::chrono::milliseconds(20));
    Form->show();
    if (Stopped) {
        Find<QPushButton>(*Form, "ConvertBitBtn")->click();
        Find<QComboBox>(*Form, "EndActionComboBox")->setCurrentIndex(int(Action));
        Find<QPushButton>(*Form, "StopConvBitBtn")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!Find<QPushButton>(*Form, "StopConvBitBtn")->isEnabled(), 20000);
    } else {
        ConvertChoosing(*Form, Names, Action, Gone);
    }
    // The countdown starts with the end of the list, or never.
    const QPointer<TEndCountdown> Countdown = Form->findChild<TEndCountdown *>();
    const QString Status = Find<QLabel>(*Form, "InfoLabel")->text();
    QCOMPARE(Status.endsWith(Form->Message(MsgStaysOnForFailure)), StaysOn);
    if (Called.isEmpty()) {
        QVERIFY(!Countdown);
        RoundTrip();
        QCOMPARE(FLogin1->Power, QStringList());
        return;
    }
    QVERIFY(Countdown);
    QVERIFY(Countdown->isVisible());
    // It says what will happen, and when.
    const TMessageKey Said = Action == TEndAction::Suspend ? MsgSuspendCountdown : MsgPowerOffCountdown;
    QCOMPARE(Find<QLabel>(*Countdown, "EndCountdownLabel")->text(),
             FillTemplate(Form->Message(Said), QString::number(Countdown->SecondsLeft())));
    int LeftAtTheEnd = -1;
    connect(Countdown, &QDialog::accepted, this, [&] { LeftAtTheEnd = Countdown->SecondsLeft(); });
    QCOMPARE(FLogin1->Power, QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(FLogin1->Power, QStringList{Called}, 20000);
    QCOMPARE(LeftAtTheEnd, 0);
    QTRY_VERIFY(!Countdown);
    // Nothing went wrong, so the list's summary stands as it was.
    QCOMPARE(Find<QLabel>(*Form, "InfoLabel")->text(), Status);
}

void TestEndAction::AnEarlierPressesFailureDoesNotKeepTheMachineOn()
{
    QVERIFY(FLogin1->Serve(*FBus));
    auto Form = ListWindow({QStringLiteral("fail.avi"), QStringLiteral("a.avi")}, std::chrono::milliseconds(1));
    Form->show();
    ConvertChoosing(*Form, {QStringLiteral("fail.avi"), QStringLiteral("a.avi")}, TEndAction::Nothing);
    // The failure was seen; a file added later is converted with the machine to sleep after it.
    Form->OpenFiles({Source(QStringLiteral("b.avi"))});
    ConvertChoosing(*Form, {QStringLiteral("b.avi")}, TEndAction::Suspend);
    QVERIFY(Form->findChild<TEndCountdown *>());
    QTRY_COMPARE_WITH_TIMEOUT(FLogin1->Power, QStringList{"Suspend|true"}, 20000);
}

void TestEndAction::CalledOff_data()
{
    QTest::addColumn<QString>("How");
    QTest::newRow("Escape") << QStringLiteral("escape");
    QTest::newRow("Enter on Cancel, which has the focus") << QStringLiteral("enter");
    QTest::newRow("the Cancel button clicked") << QStringLiteral("click");
    QTest::newRow("the window closed") << QStringLiteral("close");
}

void TestEndAction::CalledOff()
{
    QFETCH(QString, How);
    QVERIFY(FLogin1->Serve(*FBus));
    // A countdown of a whole minute: long past the test's end.
    auto Form = ListWindow({QStringLiteral("a.avi"), QStringLiteral("b.avi")}, std::chrono::seconds(1));
    Form->show();
    ConvertChoosing(*Form, {QStringLiteral("a.avi"), QStringLiteral("b.avi")}, TEndAction::PowerOff);
    const QPointer<TEndCountdown> Countdown = Form->findChild<TEndCountdown *>();
    QVERIFY(Countdown);
    QVERIFY2(Countdown->SecondsLeft() > 50, "a minute's count");
    auto *Cancel = Find<QPushButton>(*Countdown, "EndCountdownCancel");
    QCOMPARE(Countdown->focusWidget(), Cancel);
    if (How == u"escape")
        QTest::keyClick(Countdown, Qt::Key_Escape);
    else if (How == u"enter")
        QTest::keyClick(Cancel, Qt::Key_Return);
    else if (How == u"click")
        Cancel->click();
    else
        Form->close();
    // Once it is gone nothing is left to make the call.
    QTRY_VERIFY(!Countdown);
    RoundTrip();
    QCOMPARE(FLogin1->Power, QStringList());
    QCOMPARE(Form->isVisible(), How != u"close");
}

void TestEndAction::ARefusalIsTold_data()
{
    QTest::addColumn<bool>("WithLogin1");
    QTest::addColumn<QString>("Reason"); // a word of the bus's reason, shown as the status line's tool tip
    QTest::newRow("refused by its policy") << true << QStringLiteral("Permission denied");
    QTest::newRow("no login1 on the bus") << false << QStringLiteral("org.freedesktop.login1");
}

void TestEndAction::ARefusalIsTold()
{
    QFETCH(bool, WithLogin1);
    QFETCH(QString, Reason);
    FLogin1->RefusePower = true;
    if (WithLogin1)
        QVERIFY(FLogin1->Serve(*FBus));
    auto Form = ListWindow({QStringLiteral("a.avi"), QStringLiteral("b.avi")}, std::chrono::milliseconds(1));
    Form->show();
    ConvertChoosing(*Form, {QStringLiteral("a.avi"), QStringLiteral("b.avi")}, TEndAction::PowerOff);
    auto *Status = Find<QLabel>(*Form, "InfoLabel");
    const QString Summary = Status->text();
    QTRY_COMPARE_WITH_TIMEOUT(Status->text(),
                              Summary + QStringLiteral(" · ") + Form->Message(MsgPowerOffRefused), 20000);
    QVERIFY2(Status->toolTip().contains(Reason), qPrintable(Status->toolTip()));
    QCOMPARE(FLogin1->Power, WithLogin1 ? QStringList{"PowerOff|true"} : QStringList());
}

QTEST_MAIN(TestEndAction)
#include "tst_endaction.moc"
