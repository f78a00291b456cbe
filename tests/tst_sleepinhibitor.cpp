// The machine stays awake while converting: a stand-in login1 (and a stand-in
// portal) on a private bus hands out inhibitors and sees each one let go, over
// every way a press of Convert ends, for the core session and for the window.
#include "CacheFolder.h"
#include "ConversionQueue.h"
#include "ConversionSession.h"
#include "SleepInhibitor.h"
#include "StandInLogin1.h"
#include "TerminationSignals.h"
#include "WindowFixture.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QtTest>

#include <csignal>

using namespace rendolia;
using namespace rendolia::test;

namespace {

// Warnings that the machine may sleep, counted.
int NoInhibitorLines = 0;
QtMessageHandler FormerHandler = nullptr;
void CountingHandler(QtMsgType Type, const QMessageLogContext &Context, const QString &Text)
{
    if (Text.contains(QStringLiteral("no sleep inhibitor")))
        ++NoInhibitorLines;
    FormerHandler(Type, Context, Text);
}

// The portal's request of one inhibitor, gone when closed.
class TPortalRequest final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    explicit TPortalRequest(std::function<void()> OnClose, QObject *Parent)
        : QObject(Parent), FOnClose(std::move(OnClose))
    {
    }
public slots:
    void Close() { FOnClose(); }

private:
    std::function<void()> FOnClose;
};

// The desktop portal's Inhibit.
class TPortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    QStringList Held; // the reasons of requests not yet closed
    QList<uint> Flags;

public slots:
    QDBusObjectPath Inhibit(const QString &, uint Flags, const QVariantMap &Options)
    {
        const QString Why = Options.value(QStringLiteral("reason")).toString();
        const QString Path = QStringLiteral("/org/freedesktop/portal/desktop/request/1/r%1").arg(++FCount);
        auto *Request = new TPortalRequest(
            [this, Path, Why] {
                Held.removeOne(Why);
                QDBusConnection::connectToBus(QDBusConnection::SessionBus, TStandInBus::Name())
                    .unregisterObject(Path);
            },
            this);
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, TStandInBus::Name())
            .registerObject(Path, Request, QDBusConnection::ExportAllSlots);
        this->Flags << Flags;
        Held << Why;
        return QDBusObjectPath(Path);
    }

private:
    int FCount = 0;
};

enum class TEnd { Finish, Stop, Destroy };

} // namespace

Q_DECLARE_METATYPE(TEnd)

class TestSleepInhibitor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void HeldWhileEachFileConvertsAndLetGoAtTheEnd_data();
    void HeldWhileEachFileConvertsAndLetGoAtTheEnd();
    void WindowEnds_data();
    void WindowEnds();
    void AnAnswerAfterTheEndIsLetGo();
    void Routes_data();
    void Routes();
    void NoInhibitorIsToldOnce();

private:
    QString Source(const QString &Name) const { return Touch(FDir->filePath(Name), "source"); }
    void Go(const QString &Name) const { Touch(FDir->filePath(Name) + QStringLiteral(".go")); }
    bool ServeLogin1() { return FLogin1->Serve(*FStandIns); }

    std::unique_ptr<TStandInBus> FStandIns;
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TLogin1> FLogin1;
    std::unique_ptr<TPortal> FPortal;
};

void TestSleepInhibitor::initTestCase()
{
    if (qEnvironmentVariable("RENDOLIA_PRIVATE_BUS") != u"1")
        QSKIP("needs the private bus that ctest starts");
    QVERIFY(TStandInBus().IsConnected());
    FormerHandler = qInstallMessageHandler(CountingHandler);
}

void TestSleepInhibitor::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    FStandIns = std::make_unique<TStandInBus>();
    FLogin1 = std::make_unique<TLogin1>();
    FPortal = std::make_unique<TPortal>();
    NoInhibitorLines = 0;
}

void TestSleepInhibitor::cleanup()
{
    FStandIns.reset();
    FLogin1.reset();
    FPortal.reset();
    FDir.reset();
    // A termination signal leaves the application's event loops told to quit.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

void TestSleepInhibitor::HeldWhileEachFileConvertsAndLetGoAtTheEnd_data()
{
    QTest::addColumn<QStringList>("Names");
    QTest::addColumn<int>("Converted"); // files let through before the end
    QTest::addColumn<TEnd>("End");

    QTest::newRow("one file converted") << QStringList{"a.avi"} << 1 << TEnd::Finish;
    QTest::newRow("one file failed") << QStringList{"fail.avi"} << 1 << TEnd::Finish;
    QTest::newRow("one file stopped") << QStringList{"a.avi"} << 0 << TEnd::Stop;
    QTest::newRow("a list converted") << QStringList{"a.avi", "b.avi", "c.avi"} << 3 << TEnd::Finish;
    QTest::newRow("a list with a failure at its end") << QStringList{"a.avi", "fail.avi"} << 2 << TEnd::Finish;
    QTest::newRow("a list stopped in the middle") << QStringList{"a.avi", "b.avi", "c.avi"} << 1 << TEnd::Stop;
    QTest::newRow("the session gone during a run") << QStringList{"a.avi", "b.avi"} << 1 << TEnd::Destroy;
}

void TestSleepInhibitor::HeldWhileEachFileConvertsAndLetGoAtTheEnd()
{
    QFETCH(QStringList, Names);
    QFETCH(int, Converted);
    QFETCH(TEnd, End);
    QVERIFY(ServeLogin1());
    TConversionQueue Queue;
    for (const QString &Name : Names)
        Queue.Add({Source(Name)});
    ConversionRequest Choices;
    Choices.SizeText = QStringLiteral("640x480");
    Choices.ConverterPath = WriteScript(*FDir, QStringLiteral("converter"), GatedConverter);
    auto Session = std::make_unique<TConversionSession>(Queue, Choices, QStringLiteral("MP4"),
                                                        TCacheFolder::Open(FDir->filePath(QStringLiteral("cache"))), 0);
    QSignalSpy Ended(Session.get(), &TConversionSession::Ended);
    QVERIFY(Session->Start());
    // Each file holds one inhibitor that names it; the one before is let go once it is granted.
    for (int Row = 0; Row <= Converted && Row < Names.size(); ++Row) {
        const QStringList Held{QStringLiteral("Converting ") + Names[Row]};
        QTRY_COMPARE_WITH_TIMEOUT(FLogin1->Held, Held, 20000);
        QVERIFY(Session->IsRunning());
        if (Row < Converted)
            Go(Names[Row]);
    }
    switch (End) {
    case TEnd::Finish:
        break;
    case TEnd::Stop:
        Session->Stop();
        break;
    case TEnd::Destroy:
        Session.reset();
        break;
    }
    if (Session)
        QVERIFY(Ended.wait(20000) || Ended.size() == 1);
    QTRY_COMPARE_WITH_TIMEOUT(FLogin1->Held, QStringList(), 20000);
    const int Asked = std::min<int>(Converted + 1, Names.size());
    QCOMPARE(FLogin1->Asked.size(), Asked);
    QCOMPARE(FLogin1->Closed, Asked);
    QCOMPARE(FLogin1->Asked.first(),
             QStringLiteral("sleep:idle|Rendolia|Converting ") + Names.first() + QStringLiteral("|block"));
    QCOMPARE(NoInhibitorLines, 0);
}

void TestSleepInhibitor::WindowEnds_data()
{
    QTest::addColumn<QString>("End");
    QTest::newRow("Stop") << QStringLiteral("stop");
    QTest::newRow("close question Yes") << QStringLiteral("close");
    QTest::newRow("termination signal") << QStringLiteral("signal");
}

void TestSleepInhibitor::WindowEnds()
{
    QFETCH(QString, End);
    QVERIFY(ServeLogin1());
    TSettingsSandbox Settings;
    Settings.NoUpdateCheckDue();
    TFolderSandbox Folder;
    Folder.SetConverter(GatedConverter);
    auto Desktop = std::make_shared<TRecordingDesktop>();
    Desktop->AnswerYes = true;
    std::unique_ptr<TMainForm> Form = MakeForm(Folder, Desktop);
    // Wired as the program's main does.
    TTerminationSignals Signals;
    connect(&Signals, &TTerminationSignals::Received, Form.get(), &TMainForm::TerminationRequested);
    DropSource(*Form, Source(QStringLiteral("clip.avi")));
    Form->show();
    Find<QPushButton>(*Form, "ConvertBitBtn")->click();
    QTRY_COMPARE_WITH_TIMEOUT(FLogin1->Held, QStringList{QStringLiteral("Converting clip.avi")}, 20000);
    QPushButton *Stop = Find<QPushButton>(*Form, "StopConvBitBtn");
    QVERIFY(Stop->isEnabled());
    if (End == u"stop")
        Stop->click();
    else if (End == u"close")
        Form->close();
    else
        ::raise(SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(!Stop->isEnabled(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(FLogin1->Closed, 1, 20000);
    QCOMPARE(FLogin1->Held, QStringList());
    QCOMPARE(Form->isVisible(), End == u"stop");
}

void TestSleepInhibitor::AnAnswerAfterTheEndIsLetGo()
{
    QVERIFY(ServeLogin1());
    FLogin1->Delay = true;
    TConversionQueue Queue;
    Queue.Add({Source(QStringLiteral("fail.avi"))});
    Go(QStringLiteral("fail.avi"));
    ConversionRequest Choices;
    Choices.SizeText = QStringLiteral("640x480");
    Choices.ConverterPath = WriteScript(*FDir, QStringLiteral("converter"), GatedConverter);
    TConversionSession Session(Queue, Choices, QStringLiteral("MP4"),
                               TCacheFolder::Open(FDir->filePath(QStringLiteral("cache"))), 0);
    QSignalSpy Ended(&Session, &TConversionSession::Ended);
    QVERIFY(Session.Start());
    QVERIFY(Ended.wait(20000));
    QTRY_COMPARE_WITH_TIMEOUT(FLogin1->Asked.size(), 1, 20000);
    // The run is over when login1 answers at last.
    FLogin1->Answer();
    QTRY_COMPARE_WITH_TIMEOUT(FLogin1->Closed, 1, 20000);
    QCOMPARE(FLogin1->Held, QStringList());
}

void TestSleepInhibitor::Routes_data()
{
    using TRoute = TSleepInhibitor::TRoute;
    QTest::addColumn<QList<TRoute>>("Routes");
    QTest::addColumn<bool>("WithLogin1");
    QTest::addColumn<bool>("WithPortal");
    QTest::addColumn<QString>("Holder"); // "login1", "portal" or none

    const QList<TRoute> Plain{TRoute::Login1, TRoute::Portal};
    const QList<TRoute> Sandboxed{TRoute::Portal, TRoute::Login1};
    QTest::newRow("login1 first") << Plain << true << true << QStringLiteral("login1");
    QTest::newRow("no login1: the portal") << Plain << false << true << QStringLiteral("portal");
    QTest::newRow("sandboxed: the portal first") << Sandboxed << true << true << QStringLiteral("portal");
    QTest::newRow("sandboxed without a portal: login1") << Sandboxed << true << false << QStringLiteral("login1");
    QTest::newRow("neither") << Plain << false << false << QString();
}

void TestSleepInhibitor::Routes()
{
    QFETCH(QList<TSleepInhibitor::TRoute>, Routes);
    QFETCH(bool, WithLogin1);
    QFETCH(bool, WithPortal);
    QFETCH(QString, Holder);
    if (WithLogin1)
        QVERIFY(ServeLogin1());
    if (WithPortal)
        QVERIFY(FStandIns->Serve(FPortal.get(), QStringLiteral("org.freedesktop.portal.Desktop"),
                      QStringLiteral("/org/freedesktop/portal/desktop")));
    const QStringList One{QStringLiteral("Converting a.avi")};
    const QStringList Two{QStringLiteral("Converting b.avi")};
    {
        TSleepInhibitor Inhibitor(Routes);
        Inhibitor.Hold(One.first());
        if (Holder.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(NoInhibitorLines, 1, 30000);
            return;
        }
        QStringList &Held = Holder == u"login1" ? FLogin1->Held : FPortal->Held;
        QTRY_COMPARE_WITH_TIMEOUT(Held, One, 30000);
        Inhibitor.Hold(Two.first());
        QTRY_COMPARE_WITH_TIMEOUT(Held, Two, 30000);
        Inhibitor.Release();
        QTRY_COMPARE_WITH_TIMEOUT(Held, QStringList(), 30000);
        Inhibitor.Hold(One.first());
        QTRY_COMPARE_WITH_TIMEOUT(Held, One, 30000);
    }
    // Its end lets go too.
    QTRY_COMPARE_WITH_TIMEOUT(FLogin1->Held, QStringList(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(FPortal->Held, QStringList(), 30000);
    if (Holder == u"login1")
        QVERIFY(FPortal->Flags.isEmpty());
    else
        QCOMPARE(FPortal->Flags.first(), 12u); // suspend and idle
    QCOMPARE(NoInhibitorLines, 0);
}

void TestSleepInhibitor::NoInhibitorIsToldOnce()
{
    using TRoute = TSleepInhibitor::TRoute;
    FLogin1->Refuse = true;
    QVERIFY(ServeLogin1());
    TSleepInhibitor Inhibitor({TRoute::Login1});
    Inhibitor.Hold(QStringLiteral("Converting a.avi"));
    QTRY_COMPARE_WITH_TIMEOUT(NoInhibitorLines, 1, 30000);
    Inhibitor.Hold(QStringLiteral("Converting b.avi"));
    QTRY_COMPARE_WITH_TIMEOUT(FLogin1->Asked.size(), 2, 30000);
    // Answers come in order on the bus: once a later inhibitor's answer is let go,
    // the second refusal has been taken in.
    FLogin1->Refuse = false;
    {
        TSleepInhibitor Later({TRoute::Login1});
        Later.Hold(QStringLiteral("later"));
        QTRY_COMPARE_WITH_TIMEOUT(FLogin1->Asked.size(), 3, 30000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(FLogin1->Closed, 1, 30000);
    QCOMPARE(NoInhibitorLines, 1);
}

QTEST_MAIN(TestSleepInhibitor)
#include "tst_sleepinhibitor.moc"
