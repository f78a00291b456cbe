// The window's update checks against a real HTTP server on 127.0.0.1: when
// they run, the counting of starts, the three answers of a manual check, and
// where an accepted offer goes.
#include "DropFileEdit.h"
#include "HTTPThread.h"
#include "TestHttpServer.h"
#include "UpdateSchedule.h"
#include "WindowFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace rendolia;
using namespace rendolia::test;

namespace {

// The day each form here takes for today: Start passes it on through Options.Today, so no result
// depends on the clock. Its number is 46371, counted from 30 December 1899 as day 0.
const QDate Today(2026, 12, 15);
const QString TodayNumber = QString::number(DayNumber(Today));

// Wraps one version and one address in a reply whose changes text is fixed at "Faster". The values
// go in as raw bytes without XML escaping, so the & in AcceptedOffer's address stands bare in the
// reply, and that test expects it back unchanged.
QByteArray Answer(const QByteArray &Version, const QByteArray &DownloadUrl = "https://dl.rendolia.com/r.deb")
{
    return TTestHttpServer::Reply("<newversioninfo><version>" + Version + "</version><changes>Faster</changes>"
                                  "<downloadurl>" + DownloadUrl + "</downloadurl></newversioninfo>");
}

} // namespace

// QtTest runs the test slots one by one, with init before and cleanup after, and once per row
// where a _data slot of the same name supplies rows. Each run thus begins with new settings,
// folder, desktop and server. A test that needs another program start drops FForm and calls Start
// again; the settings sandbox carries the stored values from one start to the next.
class TestUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void CountingUntilAnAnswer();
    void CountingEndsWithTheFirstOffer();
    void DueRule_data();
    void DueRule();
    void AutomaticCheckWithTheFirstConversion();
    void AutomaticCheckTurnedOff();
    void ManualCheckWithoutAnswer();
    void ManualCheckShowsItIsUnderWay();
    void ManualCheckFindsNothingNewer();
    void ManualCheckFindsANewerVersion();
    void CloseWhileTheAnswerIsShown();
    void AcceptedOffer_data();
    void AcceptedOffer();
    void DeclinedOfferIsNotRepeated();
    void UnsafeAddressOpensNothing_data();
    void UnsafeAddressOpensNothing();

private:
    std::unique_ptr<TMainForm> Start();
    // The request line of each request the server got.
    QStringList RequestLines() const;

    std::unique_ptr<TSettingsSandbox> FSettings;
    std::unique_ptr<TFolderSandbox> FFolder;
    // Shared, like FFetch, because the forms receive both through their start options while the
    // tests go on reading them.
    std::shared_ptr<TRecordingDesktop> FDesktop;
    std::unique_ptr<TTestHttpServer> FServer;
    std::shared_ptr<TFetchContext> FFetch;
    std::unique_ptr<TMainForm> FForm;
};

// A QVERIFY that fails here makes QtTest skip the test itself, so no test runs against a server
// that does not listen.
void TestUpdateCheck::init()
{
    FSettings = std::make_unique<TSettingsSandbox>();
    FFolder = std::make_unique<TFolderSandbox>();
    FDesktop = std::make_shared<TRecordingDesktop>();
    FServer = std::make_unique<TTestHttpServer>();
    QVERIFY(FServer->isListening());
    // The build's network module: the test's program folder has none.
    FFetch = std::make_shared<TFetchContext>(TProgramFolder(QStringLiteral(RENDOLIA_PROGRAM_DIR)).FetchModule());
}

// The form goes first, since it works with the fetch context and the server; those follow in the
// reverse of the order in which init made them. The desktop is read last and is still alive then,
// so an error recorded while the window was being destroyed fails the test too.
void TestUpdateCheck::cleanup()
{
    FForm.reset();
    FFetch.reset();
    FServer.reset();
    QVERIFY2(FDesktop->Errors.isEmpty(), qPrintable(FDesktop->Errors.join(u'\n')));
}

// Stands for one program start: a new form aimed at the local server, with the fixed day and the
// shared fetch context. Settings that the form must find have to be stored before the call. The
// server must be listening already, because its port is read here.
std::unique_ptr<TMainForm> TestUpdateCheck::Start()
{
    TStartOptions Options = FormOptions(*FFolder, FDesktop);
    Options.SiteRoot = QStringLiteral("http://127.0.0.1:%1").arg(FServer->serverPort());
    Options.Today = [] { return Today; };
    Options.Fetch = FFetch;
    return std::make_unique<TMainForm>(Options);
}

// Cuts each recorded request at its first CR, which leaves the method, the path with its query,
// and the protocol. The tests read the start count from that query.
QStringList TestUpdateCheck::RequestLines() const
{
    QStringList Lines;
    for (const QByteArray &Request : FServer->Requests)
        Lines << QString::fromLatin1(Request.left(Request.indexOf('\r')));
    return Lines;
}

// Five starts that end at once, without a check, still count, so the sixth sends i=6. The 404
// reply is no answer: both checks end with a message, and the counting goes on.
void TestUpdateCheck::CountingUntilAnAnswer()
{
    FServer->Response = TTestHttpServer::Reply("gone", "text/plain", "404 Not Found");
    for (int Run = 1; Run <= 5; ++Run)
        Start().reset();
    QCOMPARE(FSettings->Value(Stored::StartCount), QStringLiteral("5"));

    FForm = Start();
    Find<QAction>(*FForm, "CheckUpdateAction")->trigger();
    // The second check has to wait for this message, because the action is disabled while a check
    // is under way and a trigger would then do nothing.
    QTRY_COMPARE(FDesktop->Informations.size(), 1);
    Find<QAction>(*FForm, "CheckUpdateAction")->trigger();
    QTRY_COMPARE(FDesktop->Informations.size(), 2);
    // Only the first check of a run carries the count.
    QCOMPARE(RequestLines(), (QStringList{"GET /download/update.php?i=6 HTTP/1.1", "GET /download/update.php HTTP/1.1"}));
    FForm.reset();
    // Still 6 after two checks: a start adds one to the count, a check adds nothing.
    QCOMPARE(FSettings->Value(Stored::StartCount), QStringLiteral("6"));
    QVERIFY(!FSettings->Has(Stored::CountingEnded));
}

// A version that is not newer is enough to end the counting: the reply leads to a message and no
// offer, yet CountingEnded becomes 1. The second start then sends no ?i and leaves the stored
// count at 1.
void TestUpdateCheck::CountingEndsWithTheFirstOffer()
{
    FServer->Response = Answer("0.1.1.11");
    FForm = Start();
    Find<QAction>(*FForm, "CheckUpdateAction")->trigger();
    QTRY_COMPARE(FDesktop->Informations.size(), 1);
    QCOMPARE(FSettings->Value(Stored::CountingEnded), QStringLiteral("1"));
    FForm.reset();

    FForm = Start();
    Find<QAction>(*FForm, "CheckUpdateAction")->trigger();
    QTRY_COMPARE(FDesktop->Informations.size(), 2);
    QCOMPARE(RequestLines(), (QStringList{"GET /download/update.php?i=1 HTTP/1.1", "GET /download/update.php HTTP/1.1"}));
    QCOMPARE(FSettings->Value(Stored::StartCount), QStringLiteral("1"));
}

// The limit is three days: with today at 46371, a stored 46369 is not yet due and 46368 is. Text
// that is no number, or a number too large to read, counts as if no check had ever been made. The
// null string of the first row tells DueRule to leave the setting out.
void TestUpdateCheck::DueRule_data()
{
    QTest::addColumn<QString>("Stored");
    QTest::addColumn<bool>("Due");
    const qint64 Day = DayNumber(Today);
    QTest::newRow("never checked") << QString() << true;
    QTest::newRow("today") << QString::number(Day) << false;
    QTest::newRow("yesterday") << QString::number(Day - 1) << false;
    QTest::newRow("two days back") << QString::number(Day - 2) << false;
    QTest::newRow("three days back") << QString::number(Day - 3) << true;
    QTest::newRow("not a number") << "tomorrow" << true;
    QTest::newRow("beyond 32 bits") << "99999999999999999999" << true;
}

void TestUpdateCheck::DueRule()
{
    QFETCH(QString, Stored);
    QFETCH(bool, Due);
    // The local variable does not get in the way of the key: a name before :: is looked up without
    // regard to variables, so Stored::LastCheckDay still means the namespace. isNull rather than
    // isEmpty separates a missing setting from an empty one.
    if (!Stored.isNull())
        FSettings->Set(Stored::LastCheckDay, Stored);
    FForm = Start();
    QCOMPARE(FForm->AutoCheckDue(), Due);
}

// Nothing triggers a check by hand here, so the one request must come from the conversion itself.
void TestUpdateCheck::AutomaticCheckWithTheFirstConversion()
{
    FServer->Response = Answer("0.2.0.0");
    // The loop leaves the final argument in last, which is the output path, and the script writes
    // the video there. The second of sleep lets the local server answer while the conversion still
    // runs, so the offer has to be held back until its end.
    FFolder->SetConverter("for a in \"$@\"; do last=$a; done; sleep 1; printf video > \"$last\"");
    FForm = Start();
    DropSource(*FForm, Touch(FFolder->File(QStringLiteral("clip.avi")), "source"));
    ConvertAndWait(*FForm);
    // The answer came during the run; the offer follows the run.
    QCOMPARE(RequestLines(), QStringList{"GET /download/update.php?i=1 HTTP/1.1"});
    QCOMPARE(FDesktop->Questions.size(), 1);
    QVERIFY(FDesktop->Questions.first().contains(QStringLiteral("0.2.0.0")));
    QCOMPARE(FSettings->Value(Stored::LastCheckDay), TodayNumber);

    // At most one automatic check in a run.
    Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->setText(FFolder->File(QStringLiteral("second.mp4")));
    ConvertAndWait(*FForm);
    QCOMPARE(FServer->Requests.size(), 1);
    QCOMPARE(FDesktop->Questions.size(), 1);
}

void TestUpdateCheck::AutomaticCheckTurnedOff()
{
    FServer->Response = Answer("0.1.1.11");
    FForm = Start();
    QAction *Automatic = Find<QAction>(*FForm, "AutoCheckAction");
    QVERIFY(Automatic->isChecked());
    FForm->show();
    // Waits until this start has a count before the switch is turned off. Otherwise the missing ?i
    // in the request further down could simply mean that there was nothing to send.
    QTRY_COMPARE(FSettings->Value(Stored::StartCount), QStringLiteral("1"));
    // Turned off before any check: even this start's count stays home.
    Automatic->trigger();
    // No check day is stored yet, which the day rule alone would call due, so it is the switch
    // that makes this false.
    QVERIFY(!FForm->AutoCheckDue());
    Find<QAction>(*FForm, "CheckUpdateAction")->trigger();
    QTRY_COMPARE(FDesktop->Informations.size(), 1);
    FForm.reset();
    QCOMPARE(FSettings->Value(Stored::AutoUpdateCheck), QStringLiteral("0"));

    // The next start counts nothing, and a conversion asks nothing; the manual check stays.
    FSettings->Set(Stored::LastCheckDay, QStringLiteral("1"));
    FFolder->SetConverter("for a in \"$@\"; do last=$a; done; printf video > \"$last\"");
    FForm = Start();
    QVERIFY(!Find<QAction>(*FForm, "AutoCheckAction")->isChecked());
    QVERIFY(!FForm->AutoCheckDue());
    QCOMPARE(FSettings->Value(Stored::StartCount), QStringLiteral("1"));
    DropSource(*FForm, Touch(FFolder->File(QStringLiteral("clip.avi")), "source"));
    ConvertAndWait(*FForm);
    // The written file shows that the conversion really ran, so the absence of a request from it
    // is not owed to a failed run.
    QCOMPARE(FileBytes(FFolder->File(QStringLiteral("clip.mp4"))), QByteArray("video"));
    QAction *Manual = Find<QAction>(*FForm, "CheckUpdateAction");
    QVERIFY(Manual->isEnabled()); // no check under way
    Manual->trigger();
    QTRY_COMPARE(FDesktop->Informations.size(), 2);
    // One manual check from each of the two starts. An automatic check would add a third line, and
    // a count would show as ?i.
    QCOMPARE(RequestLines(), (QStringList{"GET /download/update.php HTTP/1.1", "GET /download/update.php HTTP/1.1"}));

    // Turned on again, kept for the next start.
    Find<QAction>(*FForm, "AutoCheckAction")->trigger();
    FForm.reset();
    QCOMPARE(FSettings->Value(Stored::AutoUpdateCheck), QStringLiteral("1"));
}

void TestUpdateCheck::ManualCheckWithoutAnswer()
{
    FServer->Response = TTestHttpServer::Reply("oops", "text/plain", "500 Internal Server Error");
    FForm = Start();
    Find<QAction>(*FForm, "CheckUpdateAction")->trigger();
    QTRY_COMPARE(FDesktop->Informations, QStringList{FForm->Message(MsgNoUpdateAnswer)});
    // A server error does not count as a check made: with no day stored, the next start is due
    // again.
    QVERIFY(!FSettings->Has(Stored::LastCheckDay));
    QVERIFY(FDesktop->Questions.isEmpty());
    // By the day rule a missing day means due, so the false comes from this run having made its
    // check already, even though that check failed.
    QVERIFY(!FForm->AutoCheckDue());
}

void TestUpdateCheck::ManualCheckShowsItIsUnderWay()
{
    FServer->Response = TTestHttpServer::Reply("oops", "text/plain", "500 Internal Server Error");
    FForm = Start();
    QAction *Check = Find<QAction>(*FForm, "CheckUpdateAction");
    QLabel *Status = Find<QLabel>(*FForm, "InfoLabel");
    Check->trigger();
    // trigger sets this state before it returns, so it can be tested before the event loop has had
    // a turn to bring the answer.
    QVERIFY(!Check->isEnabled());
    QCOMPARE(Status->text(), QStringLiteral("Checking for updates…"));
    Check->trigger(); // no second check while the first waits
    QTRY_COMPARE(FDesktop->Informations, QStringList{FForm->Message(MsgNoUpdateAnswer)});
    QVERIFY(Check->isEnabled());
    QVERIFY(Status->text().isEmpty());
    QCOMPARE(FServer->Requests.size(), 1);

    // An answer whose version cannot be read ends the wait as well.
    FServer->Response = Answer("0.x.1.1");
    Check->trigger();
    QVERIFY(!Check->isEnabled());
    // The action coming back is the sign waited for; the test makes no claim about a message for
    // such a version.
    QTRY_VERIFY(Check->isEnabled());
    QVERIFY(Status->text().isEmpty());
}

// Unlike a server error, a readable answer without news counts as a check made: today's number is
// stored, and the user is told.
void TestUpdateCheck::ManualCheckFindsNothingNewer()
{
    FServer->Response = Answer("0.1.1.11");
    FForm = Start();
    Find<QAction>(*FForm, "CheckUpdateAction")->trigger();
    QTRY_COMPARE(FDesktop->Informations, QStringList{FForm->Message(MsgNoNewerVersion)});
    QCOMPARE(FSettings->Value(Stored::LastCheckDay), TodayNumber);
    QVERIFY(FDesktop->Questions.isEmpty());
}

void TestUpdateCheck::ManualCheckFindsANewerVersion()
{
    FServer->Response = Answer("0.2.0.0");
    FForm = Start();
    Find<QAction>(*FForm, "CheckUpdateAction")->trigger();
    QTRY_COMPARE(FDesktop->Questions.size(), 1);
    // The whole prompt is compared. UpdatePrompt builds the expected text from the form's own
    // messages, the version, and the changes text that Answer puts into its replies.
    QCOMPARE(FDesktop->Questions.first(),
             UpdatePrompt(FForm->Message(MsgUpdateOffer), QStringLiteral("0.2.0.0"), QStringLiteral("Faster"),
                          FForm->Message(MsgUpdateQuestion)));
    QVERIFY(FDesktop->Informations.isEmpty());
    QCOMPARE(FSettings->Value(Stored::LastCheckDay), TodayNumber);
}

void TestUpdateCheck::CloseWhileTheAnswerIsShown()
{
    // The window closes while the check's answer box is open, as it does when the
    // program is told to end: the checker goes while its completion runs.
    FServer->Response = Answer("0.1.1.11");
    FForm = Start();
    bool Closed = false;
    // Called while the box counts as open, so close() runs inside the check's completion. Its
    // result goes out by reference to be tested once everything has settled.
    FDesktop->WhileBoxOpen = [this, &Closed] { Closed = FForm->close(); };
    Find<QAction>(*FForm, "CheckUpdateAction")->trigger();
    QTRY_COMPARE(FDesktop->Informations, QStringList{FForm->Message(MsgNoNewerVersion)});
    // Without this wait, a box that came after the closing could be missed by the counts below.
    QTRY_COMPARE(FFetch->Running(), 0); // the completion has returned
    QVERIFY(Closed);
    QVERIFY(FSettings->Has(Stored::OutFormat)); // closed as ever: the choices are stored
    QVERIFY(FDesktop->Questions.isEmpty());
    QCOMPARE(FDesktop->Informations.size(), 1);
}

// The first two columns say what each manager's stored path leads to, and an empty one means that
// no path is stored. A manager is passed over when its path leads to no file, be it missing or a
// folder; when none is left, the browser gets the address.
void TestUpdateCheck::AcceptedOffer_data()
{
    QTest::addColumn<QString>("Tugboat");   // "file", "missing", "folder" or none
    QTest::addColumn<QString>("Swiftline");
    QTest::addColumn<QString>("Expected");  // the manager started, or "browser"
    QTest::newRow("no download manager") << "" << "" << "browser";
    QTest::newRow("one") << "" << "file" << "Swiftline";
    QTest::newRow("both: the first wins") << "file" << "file" << "Tugboat";
    QTest::newRow("first one's program deleted") << "missing" << "file" << "Swiftline";
    QTest::newRow("first one names a folder") << "folder" << "" << "browser";
}

void TestUpdateCheck::AcceptedOffer()
{
    QFETCH(QString, Tugboat);
    QFETCH(QString, Swiftline);
    QFETCH(QString, Expected);
    QTemporaryDir Programs;
    // Stores a program path for one manager and creates what Kind asks for at that path. With
    // "missing" the path is stored but nothing is created. The name on disk is the first word of
    // the product name, which is what lets Expected serve as a file name below.
    const auto Install = [&](const QString &Product, const QString &Kind) {
        if (Kind.isEmpty())
            return;
        QString Path = Programs.filePath(Product.section(u' ', 0, 0));
        if (Kind == u"file")
            Touch(Path, "#!/bin/sh\n");
        else if (Kind == u"folder")
            QDir().mkpath(Path);
        // The local QSettings writes its value out when the lambda ends, so it is in the file
        // before Start makes the form.
        QSettings Store(FSettings->ConfigFile(Product), QSettings::IniFormat);
        Store.setValue(Stored::ManagerProgram.Key(), Path);
    };
    Install(QString::fromUtf8(Stored::DownloadManagers[0]), Tugboat);
    Install(QString::fromUtf8(Stored::DownloadManagers[1]), Swiftline);
    const QByteArray SafeUrl = "https://dl.rendolia.com/rendolia_0.2.deb?from=app&lang=en";
    FServer->Response = Answer("0.2.0.0", SafeUrl);
    FDesktop->AnswerYes = true;
    FForm = Start();
    Find<QAction>(*FForm, "CheckUpdateAction")->trigger();
    QTRY_COMPARE(FDesktop->Questions.size(), 1);
    if (Expected == u"browser") {
        QVERIFY(FDesktop->Started.isEmpty());
        QCOMPARE(FDesktop->Opened, QStringList{QString::fromLatin1(SafeUrl)});
    } else {
        QVERIFY(FDesktop->Opened.isEmpty());
        // The address travels as one argument.
        QCOMPARE(FDesktop->Started,
                 (QList<QStringList>{{Programs.filePath(Expected), QString::fromLatin1(SafeUrl)}}));
    }
}

// AnswerYes is not set here, so the offer is declined.
void TestUpdateCheck::DeclinedOfferIsNotRepeated()
{
    FServer->Response = Answer("0.2.0.0");
    FForm = Start();
    Find<QAction>(*FForm, "CheckUpdateAction")->trigger();
    QTRY_COMPARE(FDesktop->Questions.size(), 1);
    // The end of a conversion makes the offer step run again.
    FFolder->SetConverter("exit 1");
    DropSource(*FForm, Touch(FFolder->File(QStringLiteral("clip.avi")), "source"));
    ConvertAndWait(*FForm);
    // The message shows that the failed run reached its end, so the unchanged number of questions
    // does not merely mean that the offer step was never reached.
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), FForm->Message(MsgNoOutput));
    QCOMPARE(FDesktop->Questions.size(), 1);
    QVERIFY(FDesktop->Opened.isEmpty());
    QVERIFY(FDesktop->Started.isEmpty());
}

// None of these is an http or https address with a host and without a double quote, which is what
// IsSafeDownloadUrl asks for in its own test.
void TestUpdateCheck::UnsafeAddressOpensNothing_data()
{
    QTest::addColumn<QByteArray>("Url");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("relative") << QByteArray("/download/rendolia.deb");
    QTest::newRow("file") << QByteArray("file:///etc/passwd");
    QTest::newRow("javascript") << QByteArray("javascript:alert(1)");
    QTest::newRow("double quote") << QByteArray("http://dl.rendolia.com/r.deb\" --output /tmp/x");
}

// Both ways out stand open, with a manager installed and the offer accepted, so it must be the
// address that stops them. The question is still asked.
void TestUpdateCheck::UnsafeAddressOpensNothing()
{
    QFETCH(QByteArray, Url);
    QTemporaryDir Programs;
    Touch(Programs.filePath(QStringLiteral("Tugboat")));
    // The temporary QSettings is destroyed at the end of this statement, which writes the path to
    // the file before the form starts.
    QSettings(FSettings->ConfigFile(QString::fromUtf8(Stored::DownloadManagers[0])), QSettings::IniFormat)
        .setValue(Stored::ManagerProgram.Key(), Programs.filePath(QStringLiteral("Tugboat")));
    FServer->Response = Answer("0.2.0.0", Url);
    FDesktop->AnswerYes = true;
    FForm = Start();
    Find<QAction>(*FForm, "CheckUpdateAction")->trigger();
    QTRY_COMPARE(FDesktop->Questions.size(), 1);
    QVERIFY(FDesktop->Opened.isEmpty());
    QVERIFY(FDesktop->Started.isEmpty());
}

// Creates the application object that the widgets need. The moc file follows because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
