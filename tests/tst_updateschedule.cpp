// When automatic update checks are due, the counting of starts, and what an
// offer may hand on.
#include "UpdateSchedule.h"

#include <QtTest>

using namespace rendolia;

// Tests the rules behind the update check as plain functions: values go in and a result comes out,
// with no window, server or settings file. The current day is an argument too, so the rows hold on
// whatever day they run.
class TestUpdateSchedule : public QObject {
    Q_OBJECT
private slots:
    void DayNumbers_data();
    void DayNumbers();
    void Counting_data();
    void Counting();
    void DueRule_data();
    void DueRule();
    void DownloadAddresses_data();
    void DownloadAddresses();
    void Prompt();
};

// Day 0 is 30 December 1899, which makes 1 January 1900 day 2. The last two rows lie 4748 days
// apart, 13 years of 365 days and three leap days in between, so a lost leap day would show.
void TestUpdateSchedule::DayNumbers_data()
{
    QTest::addColumn<QDate>("Date");
    QTest::addColumn<qint64>("Day");
    QTest::newRow("day 0") << QDate(1899, 12, 30) << qint64(0);
    QTest::newRow("day 1") << QDate(1899, 12, 31) << qint64(1);
    QTest::newRow("1 January 1900") << QDate(1900, 1, 1) << qint64(2);
    QTest::newRow("1 March 2011") << QDate(2011, 3, 1) << qint64(40603);
    QTest::newRow("leap day 2024") << QDate(2024, 2, 29) << qint64(45351);
}

void TestUpdateSchedule::DayNumbers()
{
    QFETCH(QDate, Date);
    QFETCH(qint64, Day);
    QCOMPARE(DayNumber(Date), Day);
}

// The new count is the stored one plus one, and the suffix carries the same number. An unreadable
// count begins again at 1. 2147483647 must become 2147483648, so a signed 32-bit number is too
// small. Once counting has ended, both results are empty: nothing to send and nothing to store.
void TestUpdateSchedule::Counting_data()
{
    QTest::addColumn<QString>("Ended");
    QTest::addColumn<QString>("Stored");
    QTest::addColumn<QString>("Suffix");
    QTest::addColumn<QString>("NewCount");
    QTest::newRow("first start") << "" << "" << "?i=1" << "1";
    QTest::newRow("sixth start") << "" << "5" << "?i=6" << "6";
    QTest::newRow("count not a number") << "" << "abc" << "?i=1" << "1";
    QTest::newRow("largest count") << "" << "2147483647" << "?i=2147483648" << "2147483648";
    QTest::newRow("other value than 1 keeps counting") << "yes" << "2" << "?i=3" << "3";
    QTest::newRow("counting ended") << "1" << "7" << "" << "";
}

void TestUpdateSchedule::Counting()
{
    QFETCH(QString, Ended);
    QFETCH(QString, Stored);
    QFETCH(QString, Suffix);
    QFETCH(QString, NewCount);
    const TStartCount Count = CountStart(Ended, Stored);
    QCOMPARE(Count.Suffix, Suffix);
    QCOMPARE(Count.NewCount, NewCount);
}

void TestUpdateSchedule::DueRule_data()
{
    QTest::addColumn<QString>("Stored");
    QTest::addColumn<bool>("Due");
    // Must stay equal to the day that DueRule passes in. With 46000, a stored 45998 is not due and
    // 45997 is.
    const qint64 Today = 46000;
    QTest::newRow("nothing stored") << "" << true;
    QTest::newRow("today") << QString::number(Today) << false;
    QTest::newRow("yesterday") << QString::number(Today - 1) << false;
    QTest::newRow("two days back") << QString::number(Today - 2) << false;
    QTest::newRow("three days back") << QString::number(Today - 3) << true;
    QTest::newRow("not a number") << "soon" << true;
    QTest::newRow("negative") << "-40" << true;
    // A day still to come gives a negative distance, which is below three, so no check is due. The
    // larger number in the next row does not fit 32 bits and counts as unreadable, hence due.
    QTest::newRow("far future") << "2147483647" << false;
    QTest::newRow("beyond 32 bits") << "99999999999" << true;
}

void TestUpdateSchedule::DueRule()
{
    QFETCH(QString, Stored);
    QFETCH(bool, Due);
    QCOMPARE(IsAutoCheckDue(Stored, 46000), Due);
}

// A scheme alone is not enough: "http:rendolia.deb" begins rightly but names no host. Upper case
// passes because URL schemes ignore case.
void TestUpdateSchedule::DownloadAddresses_data()
{
    QTest::addColumn<QString>("Url");
    QTest::addColumn<bool>("Safe");
    QTest::newRow("http") << "http://www.rendolia.com/get/rendolia.deb" << true;
    QTest::newRow("https with query") << "https://dl.rendolia.com/r.deb?v=2" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://dl.rendolia.com/r.deb" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("relative") << "/get/rendolia.deb" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("double quote") << "http://www.rendolia.com/a\" --output=/tmp/x" << false;
    QTest::newRow("no host") << "http:rendolia.deb" << false;
    QTest::newRow("ftp") << "ftp://www.rendolia.com/r.deb" << false;
}

void TestUpdateSchedule::DownloadAddresses()
{
    QFETCH(QString, Url);
    QFETCH(bool, Safe);
    QCOMPARE(IsSafeDownloadUrl(Url), Safe);
}

void TestUpdateSchedule::Prompt()
{
    // The version goes into the first text alone, so a %1 in the changes text stays as it is. The
    // parts are joined by CR LF, and the changes text gains a full stop.
    QCOMPARE(UpdatePrompt(QStringLiteral("Version %1 is out."), QStringLiteral("0.2.0.1"),
                          QStringLiteral("Faster, %1 safer"), QStringLiteral("Download it now?")),
             QStringLiteral("Version 0.2.0.1 is out.\r\nFaster, %1 safer.\r\nDownload it now?"));
}

// No application object is made, as none of these functions needs an event loop.
QTEST_APPLESS_MAIN(TestUpdateSchedule)
#include "tst_updateschedule.moc"
