// The update check against a real HTTP server on 127.0.0.1.
#include "CheckUpdate.h"
#include "HTTPThread.h"
#include "ProgramFolder.h"
#include "TestHttpServer.h"
#include "extFunc.h"

#include <QtTest>

using namespace rendolia;
using namespace rendolia::test;

namespace {

struct TOutcome {
    bool Done = false;
    QString Url, Body, Error;
    bool OnUiThread = false;
};

// Runs one fetch and waits for its completion.
TOutcome Fetch(TFetchContext &Context, const QString &Url, const QString &Cookie = QString(), int TransferMs = 30000,
               int TotalMs = 60000)
{
    auto Outcome = std::make_shared<TOutcome>();
    auto *Thread = new THTTPThread(Context);
    Thread->SetTimeouts(TransferMs, TotalMs);
    Thread->StartGet(
        Url,
        [Outcome](const QString &U, const QString &B, const QString &E) {
            *Outcome = {true, U, B, E, QThread::currentThread() == QCoreApplication::instance()->thread()};
        },
        Cookie);
    static_cast<void>(QTest::qWaitFor([&] { return Outcome->Done; }, 90000));
    return *Outcome;
}

const QByteArray Offer = "<newversioninfo><version>%V</version><changes>Faster.\nSmaller.</changes>"
                         "<moreinfourl>http://x/more</moreinfourl><downloadurl>http://x/setup.exe</downloadurl>"
                         "</newversioninfo>";

} // namespace

class TestUpdate : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void RequestAsSent();
    void CookieOnlyWhenGiven();
    void EmptyBody();
    void Failures_data();
    void Failures();
    void SilentServerTimesOut();
    void EndlessBodyIsCut();
    void Charset_data();
    void Charset();
    void CompletionErrorIsDiscarded();
    void MissingModuleIsAFailure_data();
    void MissingModuleIsAFailure();
    void GetTagValue_data();
    void GetTagValue();
    void Versions_data();
    void Versions();
    void CheckerStatus_data();
    void CheckerStatus();
    void QueryOnlyOnFirstCheck();
    void AnswerTakenAsText();
    void FreedCheckerIgnoresAnswer();
    void CompletionMayFreeItsChecker();
    void ProgramEndStopsPendingRequests();

private:
    int CheckOnce(TMyCheckUpdate &Checker, bool *Called = nullptr);
    TOutcome Fetch(const QString &Url, const QString &Cookie = QString(), int TransferMs = 30000,
                   int TotalMs = 60000)
    {
        return ::Fetch(*FFetch, Url, Cookie, TransferMs, TotalMs);
    }
    // Each test's own: what one test ends leaves the next untouched.
    std::unique_ptr<TFetchContext> FFetch;
};

void TestUpdate::init()
{
    FFetch = std::make_unique<TFetchContext>(TProgramFolder(QStringLiteral(RENDOLIA_PROGRAM_DIR)).FetchModule());
}

void TestUpdate::cleanup()
{
    FFetch.reset();
}

void TestUpdate::RequestAsSent()
{
    TTestHttpServer Server;
    Server.Response = TTestHttpServer::Reply("<p>hello</p>");
    const TOutcome Outcome = Fetch(Server.Url(QStringLiteral("/download/update.php?i=5")));
    QVERIFY(Outcome.Done);
    QVERIFY(Outcome.OnUiThread);
    QCOMPARE(Outcome.Body, QStringLiteral("<p>hello</p>"));
    QCOMPARE(Outcome.Error, QString());
    QCOMPARE(Outcome.Url, Server.Url(QStringLiteral("/download/update.php?i=5")));
    QCOMPARE(Server.Requests.size(), 1);
    QCOMPARE(Server.Requests.first().split('\r').first(), QByteArray("GET /download/update.php?i=5 HTTP/1.1"));
    QCOMPARE(Server.Header("User-Agent"), QByteArray("Kwix Desktop 1.0 (Win)"));
    QCOMPARE(Server.Header("Host"), QByteArray("127.0.0.1:") + QByteArray::number(Server.serverPort()));
}

void TestUpdate::CookieOnlyWhenGiven()
{
    TTestHttpServer Server;
    QVERIFY(Fetch(Server.Url()).Done);
    QVERIFY(!Server.Requests.last().toLower().contains("cookie"));
    QVERIFY(Fetch(Server.Url(), QStringLiteral("id=42; lang=ru")).Done);
    QCOMPARE(Server.Header("Cookie"), QByteArray("id=42; lang=ru"));
}

void TestUpdate::EmptyBody()
{
    TTestHttpServer Server;
    Server.Response = TTestHttpServer::Reply(QByteArray());
    const TOutcome Outcome = Fetch(Server.Url());
    QVERIFY(Outcome.Done);
    QCOMPARE(Outcome.Body, QString());
    QCOMPARE(Outcome.Error, QString());
}

void TestUpdate::Failures_data()
{
    QTest::addColumn<QByteArray>("Response");
    QTest::newRow("404") << TTestHttpServer::Reply("<newversioninfo>x</newversioninfo>", "text/html", "404 Not Found");
    QTest::newRow("500") << TTestHttpServer::Reply("oops", "text/html", "500 Internal Server Error");
    QTest::newRow("301 with a Location")
        << QByteArray("HTTP/1.1 301 Moved Permanently\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n"
                      "Connection: close\r\n\r\n");
    QTest::newRow("302 with a Location")
        << QByteArray("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/x\r\nContent-Length: 0\r\n\r\n");
    QTest::newRow("not HTTP at all") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n");
}

void TestUpdate::Failures()
{
    QFETCH(QByteArray, Response);
    TTestHttpServer Server;
    Server.Response = Response;
    const TOutcome Outcome = Fetch(Server.Url());
    QVERIFY(Outcome.Done);
    QCOMPARE(Outcome.Body, QString());
    QVERIFY(!Outcome.Error.isEmpty());
    for (const QByteArray &Request : std::as_const(Server.Requests))
        QVERIFY2(!Request.contains("elsewhere") && Request.startsWith("GET /download/update.php "),
                 "a redirect is not followed");
}

void TestUpdate::SilentServerTimesOut()
{
    TTestHttpServer Server;
    Server.Mode = TTestHttpServer::TMode::Silent;
    const TOutcome Outcome = Fetch(Server.Url(), QString(), 500, 5000);
    QVERIFY(Outcome.Done);
    QVERIFY(Outcome.Body.isEmpty());
    QVERIFY(!Outcome.Error.isEmpty());

    Server.Mode = TTestHttpServer::TMode::Hangup;
    const TOutcome Hangup = Fetch(Server.Url());
    QVERIFY(Hangup.Done && !Hangup.Error.isEmpty());

    // A port where nobody listens: the connection is refused.
    const quint16 Port = Server.serverPort();
    Server.close();
    const TOutcome Refused = Fetch(QStringLiteral("http://127.0.0.1:%1/").arg(Port));
    QVERIFY(Refused.Done && Refused.Body.isEmpty() && !Refused.Error.isEmpty());
}

void TestUpdate::EndlessBodyIsCut()
{
    TTestHttpServer Server;
    Server.Mode = TTestHttpServer::TMode::Endless;
    const TOutcome Outcome = Fetch(Server.Url());
    QVERIFY(Outcome.Done);
    QVERIFY(Outcome.Body.isEmpty());
    QVERIFY(Outcome.Error.contains(QStringLiteral("larger")));
}

void TestUpdate::Charset_data()
{
    QTest::addColumn<QByteArray>("ContentType");
    QTest::addColumn<bool>("Utf8");
    QTest::newRow("utf-8 in lower case") << QByteArray("text/html; charset=utf-8") << true;
    QTest::newRow("UTF8 in capitals, quoted") << QByteArray("text/html;CHARSET=\"UTF8\"") << true;
    QTest::newRow("no charset") << QByteArray("text/html") << false;
    QTest::newRow("another charset") << QByteArray("text/html; charset=windows-1251") << false;
}

void TestUpdate::Charset()
{
    QFETCH(QByteArray, ContentType);
    QFETCH(bool, Utf8);
    TTestHttpServer Server;
    const QByteArray Body = QString::fromUtf8("<changes>Быстрее</changes>").toUtf8();
    Server.Response = TTestHttpServer::Reply(Body, ContentType);
    const TOutcome Outcome = Fetch(Server.Url());
    QCOMPARE(Outcome.Body, Utf8 ? QString::fromUtf8(Body) : QString::fromLatin1(Body));
}

void TestUpdate::CompletionErrorIsDiscarded()
{
    TTestHttpServer Server;
    bool Called = false;
    QPointer<THTTPThread> Thread = new THTTPThread(*FFetch);
    Thread->StartGet(
        Server.Url(),
        [&Called](const QString &, const QString &, const QString &) {
            Called = true;
            throw std::runtime_error("completion failed");
        },
        QString());
    QTRY_VERIFY(Called);
    QTRY_VERIFY(Thread.isNull()); // freed all the same
}

void TestUpdate::GetTagValue_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("Value");
    QTest::addColumn<QString>("Removed");
    QTest::newRow("plain") << "a<v>1.2</v>b" << "1.2" << "ab";
    QTest::newRow("first of two") << "<v>1</v><v>2</v>" << "1" << "<v>2</v>";
    QTest::newRow("to the first closing tag") << "<v>a<v>b</v>c</v>" << "a<v>b" << "c</v>";
    QTest::newRow("closing tag first") << "</v><v>1</v>" << "" << "</v><v>1</v>";
    QTest::newRow("upper case is another tag") << "<V>1</V>" << "" << "<V>1</V>";
    QTest::newRow("attributes are another tag") << "<v a=1>1</v>" << "" << "<v a=1>1</v>";
    QTest::newRow("empty element") << "x<v/>y" << "" << "xy";
    QTest::newRow("missing") << "nothing" << "" << "nothing";
    QTest::newRow("kept as it stands") << "<v> &amp; \n</v>" << " &amp; \n" << "";
}

void TestUpdate::GetTagValue()
{
    QFETCH(QString, Text);
    QFETCH(QString, Value);
    QFETCH(QString, Removed);
    QString Kept = Text;
    QCOMPARE(rendolia::GetTagValue(Kept, QStringLiteral("v"), false), Value);
    QCOMPARE(Kept, Text);
    QCOMPARE(rendolia::GetTagValue(Text, QStringLiteral("v"), true), Value);
    QCOMPARE(Text, Removed);
}

void TestUpdate::Versions_data()
{
    QTest::addColumn<QString>("Offered");
    QTest::addColumn<int>("Expected"); // 1 newer, 0 not, -1 no number where one is read
    QTest::newRow("1.0.0.0") << "1.0.0.0" << 1;
    QTest::newRow("1.0") << "1.0" << 1;
    QTest::newRow("0.0.9.99") << "0.0.9.99" << 0;
    QTest::newRow("0.1.9.11") << "0.1.9.11" << 0;
    QTest::newRow("0.1.1.12") << "0.1.1.12" << 1;
    QTest::newRow("0.1.0.12") << "0.1.0.12" << 1;
    QTest::newRow("0.1.2.0") << "0.1.2.0" << 0;
    QTest::newRow("0.2.0") << "0.2.0" << 1;
    QTest::newRow("0.2.0.0") << "0.2.0.0" << 1;
    QTest::newRow("0.1.5") << "0.1.5" << 0;
    QTest::newRow("same") << "0.1.1.11" << 0;
    QTest::newRow("0.2") << "0.2" << -1;
    QTest::newRow("0.1") << "0.1" << -1;
    QTest::newRow("2") << "2" << -1;
    QTest::newRow("0.1.1.11.3") << "0.1.1.11.3" << -1;
    QTest::newRow("letters") << "a.b.c.d" << -1;
    QTest::newRow("hexadecimal 0x part") << "0xC.0.0.0" << -1;
    QTest::newRow("hexadecimal $ part") << "$1.0.0.0" << -1;
    QTest::newRow("signed rest") << "0.1.1.+12" << -1;
    QTest::newRow("negative part") << "0.-1.0.0" << -1;
    QTest::newRow("blank in a part") << "0.1.1. 12" << -1;
}

void TestUpdate::Versions()
{
    QFETCH(QString, Offered);
    QFETCH(int, Expected);
    const std::optional<bool> Newer = IsNewerVersion(Offered, QStringLiteral("0.1.1.11"));
    QCOMPARE(Newer ? int(*Newer) : -1, Expected);
}

int TestUpdate::CheckOnce(TMyCheckUpdate &Checker, bool *Called)
{
    bool Done = false;
    Checker.Check([&Done] { Done = true; });
    // No completion follows an answer whose version cannot be compared: wait a while.
    static_cast<void>(QTest::qWaitFor([&] { return Done; }, Called ? 3000 : 30000));
    if (Called)
        *Called = Done;
    return Checker.Status();
}

void TestUpdate::CheckerStatus_data()
{
    QTest::addColumn<QByteArray>("Body");
    QTest::addColumn<int>("Status");
    QTest::addColumn<bool>("Called");
    QTest::addColumn<QString>("Version");

    QTest::newRow("newer") << QByteArray(Offer).replace("%V", "0.1.1.12") << 1 << true << "0.1.1.12";
    QTest::newRow("not newer") << QByteArray(Offer).replace("%V", "0.1.1.10") << 0 << true << "0.1.1.10";
    QTest::newRow("no version") << QByteArray("<newversioninfo><changes>c</changes></newversioninfo>") << 0 << true
                                << "";
    QTest::newRow("empty newversioninfo") << QByteArray("<newversioninfo></newversioninfo><version>9</version>")
                                          << -1 << true << "";
    QTest::newRow("empty element") << QByteArray("<newversioninfo/>") << -1 << true << "";
    QTest::newRow("tags in capitals") << QByteArray(Offer).toUpper() << -1 << true << "";
    QTest::newRow("elements outside, any order")
        << QByteArray("<version>1.0.0.0</version><newversioninfo>y</newversioninfo>") << 1 << true << "1.0.0.0";
    QTest::newRow("version no number") << QByteArray(Offer).replace("%V", "0.1.1.11.3") << 0 << false
                                       << "0.1.1.11.3";
    QTest::newRow("error page") << QByteArray("<html>404</html>") << -1 << true << "";
}

void TestUpdate::CheckerStatus()
{
    QFETCH(QByteArray, Body);
    QFETCH(int, Status);
    QFETCH(bool, Called);
    QFETCH(QString, Version);
    TTestHttpServer Server;
    Server.Response = TTestHttpServer::Reply(Body);
    TMyCheckUpdate Checker(*FFetch, Server.Url(), QStringLiteral("0.1.1.11"), QString());
    bool WasCalled = false;
    QCOMPARE(CheckOnce(Checker, Called ? nullptr : &WasCalled), Status);
    QCOMPARE(WasCalled || Called, Called);
    QCOMPARE(Checker.Info().Version, Version);
    if (Status == 1 && Version != u"1.0.0.0") {
        QCOMPARE(Checker.Info().Changes, QStringLiteral("Faster.\nSmaller."));
        QCOMPARE(Checker.Info().DownloadUrl, QStringLiteral("http://x/setup.exe"));
        QCOMPARE(Checker.Info().MoreInfoUrl, QStringLiteral("http://x/more"));
        Checker.ResetStatus();
        QCOMPARE(Checker.Status(), 0);
    }
}

void TestUpdate::QueryOnlyOnFirstCheck()
{
    TTestHttpServer Server;
    Server.Response = TTestHttpServer::Reply("nothing");
    TMyCheckUpdate Checker(*FFetch, Server.Url() + QStringLiteral("?i=6"), QStringLiteral("0.1.1.11"), QString());
    QCOMPARE(CheckOnce(Checker), -1); // a failed or useless answer still completes
    QCOMPARE(CheckOnce(Checker), -1);
    QCOMPARE(Server.Requests.size(), 2);
    QVERIFY(Server.Requests[0].startsWith("GET /download/update.php?i=6 HTTP/1.1"));
    QVERIFY(Server.Requests[1].startsWith("GET /download/update.php HTTP/1.1"));

    // An unreachable server ends in -1 with the completion called.
    Server.close();
    QCOMPARE(CheckOnce(Checker), -1);
}

void TestUpdate::AnswerTakenAsText()
{
    // Whatever the server sends is text: judged later, never decoded or trimmed here.
    TTestHttpServer Server;
    Server.Response = TTestHttpServer::Reply(
        "<newversioninfo>1</newversioninfo><version>0.1.1.12</version>"
        "<downloadurl> javascript:alert(\"x\") &amp; </downloadurl><changes><b>bold</b></changes>");
    TMyCheckUpdate Checker(*FFetch, Server.Url(), QStringLiteral("0.1.1.11"), QString());
    QCOMPARE(CheckOnce(Checker), 1);
    QCOMPARE(Checker.Info().DownloadUrl, QStringLiteral(" javascript:alert(\"x\") &amp; "));
    QCOMPARE(Checker.Info().Changes, QStringLiteral("<b>bold</b>"));
}

void TestUpdate::FreedCheckerIgnoresAnswer()
{
    TTestHttpServer Server;
    Server.Response = TTestHttpServer::Reply(QByteArray(Offer).replace("%V", "9.0.0.0"));
    bool Called = false;
    {
        TMyCheckUpdate Checker(*FFetch, Server.Url(), QStringLiteral("0.1.1.11"), QString());
        Checker.Check([&Called] { Called = true; });
    }
    QTRY_COMPARE(Server.Requests.size(), 1);
    // The answer has been handed over, or dropped, once its worker is gone.
    QTRY_COMPARE(FFetch->Running(), 0);
    QVERIFY(!Called);
}

namespace {

// Counts the completions' captures alive: a capture that is gone while its
// completion still runs was freed under it.
struct TCaptureProbe {
    static inline int Alive = 0;
    TCaptureProbe() { ++Alive; }
    TCaptureProbe(const TCaptureProbe &) { ++Alive; }
    TCaptureProbe(TCaptureProbe &&) noexcept { ++Alive; }
    TCaptureProbe &operator=(const TCaptureProbe &) = default;
    ~TCaptureProbe() { --Alive; }
};

} // namespace

void TestUpdate::CompletionMayFreeItsChecker()
{
    // As the window does when it closes while the completion's answer box is open.
    TTestHttpServer Server;
    Server.Response = TTestHttpServer::Reply(QByteArray(Offer).replace("%V", "0.1.1.10"));
    auto *Checker = new TMyCheckUpdate(*FFetch, Server.Url(), QStringLiteral("0.1.1.11"), QString());
    static bool Done;
    static bool HeldAfterTheFree;
    Done = false;
    HeldAfterTheFree = false;
    Checker->Check([Checker, Probe = TCaptureProbe()] {
        delete Checker;
        HeldAfterTheFree = TCaptureProbe::Alive > 0;
        Done = true;
    });
    QTRY_VERIFY(Done);
    QVERIFY2(HeldAfterTheFree, "the running completion was freed with its checker");
    QTRY_COMPARE(FFetch->Running(), 0);
    QCOMPARE(TCaptureProbe::Alive, 0);
}

void TestUpdate::ProgramEndStopsPendingRequests()
{
    TTestHttpServer Server;
    Server.Mode = TTestHttpServer::TMode::Silent;
    bool Called = false;
    QPointer<THTTPThread> Thread = new THTTPThread(*FFetch);
    Thread->StartGet(Server.Url(), [&Called](const QString &, const QString &, const QString &) { Called = true; },
                     QString());
    QTRY_COMPARE(Server.Requests.size(), 1);
    QElapsedTimer Clock;
    Clock.start();
    FFetch->AbortAll();
    QVERIFY2(Clock.elapsed() < 5000, "a pending request held up the end");
    QVERIFY(!Thread || Thread->isFinished());
    QCoreApplication::processEvents();
    QVERIFY(!Called);
}

void TestUpdate::MissingModuleIsAFailure_data()
{
    QTest::addColumn<QString>("Module");
    QTest::newRow("no such file") << QStringLiteral("/nonexistent/rendolia_fetch.so");
    QTest::newRow("another library") << QStringLiteral(RENDOLIA_PROGRAM_DIR "rendolia_sound.so");
}

void TestUpdate::MissingModuleIsAFailure()
{
    QFETCH(QString, Module);
    TTestHttpServer Server;
    Server.Response = TTestHttpServer::Reply("<p>hello</p>");
    TFetchContext Missing(Module);
    const TOutcome Outcome = ::Fetch(Missing, Server.Url());
    QVERIFY(Outcome.Done);
    QVERIFY(Outcome.Body.isEmpty());
    QVERIFY2(Outcome.Error.startsWith(QStringLiteral("The network module cannot be loaded")), qPrintable(Outcome.Error));
    QVERIFY(Server.Requests.isEmpty());
    // The program's own module serves the next request.
    QCOMPARE(Fetch(Server.Url()).Body, QStringLiteral("<p>hello</p>"));
}

QTEST_GUILESS_MAIN(TestUpdate)
#include "tst_update.moc"
