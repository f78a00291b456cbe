// One press of Convert as a core object: a single file or a list, with real
// files and a stand-in converter that does what each source's name says.
#include "CacheFolder.h"
#include "ConversionQueue.h"
#include "ConversionSession.h"
#include "QueueStates.h"
#include "TestTools.h"

#include <QTimer>
#include <QtTest>

using namespace rendolia;
using rendolia::test::States;

namespace {

// "fail" in a source's name fails with a reason, "big" makes a file larger
// than its source, "slow" writes and waits,
// "crash" is killed, "forty" exits with 40 by itself; every run notes its
// source's name in the order file.
QByteArray Converter(const QString &OrderFile)
{
    // The loop leaves the last argument, the output path, in $last, and $2 is the source because
    // the command line opens with -i and its path. The name goes into the order file before the
    // first case, so failing and killed runs are listed too. The cases are tried from the top: a
    // slow name goes on to the later lines after its 30 seconds, while the others exit or die in
    // their own case. A plain name writes "video" and ends with printf's 0.
    return "for a in \"$@\"; do last=$a; done; src=$2\n"
           "basename \"$src\" >> '" + OrderFile.toUtf8() + "'\n"
           "case \"$src\" in *fail*) echo 'Invalid data found when processing input' >&2; exit 1;; esac\n"
           "case \"$src\" in *crash*) printf half > \"$last\"; kill -9 $$;; esac\n"
           "case \"$src\" in *forty*) printf video > \"$last\"; exit 40;; esac\n"
           "case \"$src\" in *slow*) printf partial > \"$last\"; sleep 30;; esac\n"
           "case \"$src\" in *big*) printf 'a new file larger than its source' > \"$last\"; exit 0;; esac\n"
           "printf video > \"$last\"";
}

// The sources the converter ran for, in order.
QStringList Ran(const QString &OrderFile)
{
    // With no order file no converter has run, which is the expected result where every output
    // exists, so that gives an empty list. SkipEmptyParts drops the empty piece after the last
    // newline.
    return QFile::exists(OrderFile) ? QString::fromUtf8(test::FileBytes(OrderFile)).split(u'\n', Qt::SkipEmptyParts)
                                    : QStringList();
}

// Stands in for the window's question on an output that exists.
class TQuestion final : public IOutputQuestion {
public:
    bool Accept = true;
    QStringList Asked; // "output -> free"
    QStringList Taken;

    // Notes the question before answering it, so a refusal is recorded as well. An empty string is
    // the refusal, and the row "free name refused" expects Start to return false after it. Only
    // file names are kept, since the folder differs from run to run.
    QString ChooseFreeName(const QString &Output, const QString &Free) override
    {
        Asked << QFileInfo(Output).fileName() + QStringLiteral(" -> ") + QFileInfo(Free).fileName();
        return Accept ? Free : QString();
    }
    void OutputTaken(const QString &Output) override { Taken << QFileInfo(Output).fileName(); }
};

// Everything a session sent, in order.
struct TRecord {
    QList<int> Bars;
    QList<int> Started;
    QList<int> Ended;
    // Stays empty until Ended arrives, which makes it the condition WaitForEnd waits for.
    // SummaryCount beside it shows an end that is sent twice, which the optional alone would hide.
    std::optional<TSessionSummary> Summary;
    int SummaryCount = 0;

    // Must be built before Start, or signals sent from inside Start would be missed. The lambdas
    // hold this object's address, so a record has to stay where it is as long as its session can
    // send signals.
    explicit TRecord(TConversionSession &Session)
    {
        QObject::connect(&Session, &TConversionSession::Progress, &Session,
                         [this](int Bar, int, int) { Bars << Bar; });
        QObject::connect(&Session, &TConversionSession::FileStarted, &Session,
                         [this](int Row, const QString &) { Started << Row; });
        QObject::connect(&Session, &TConversionSession::FileEnded, &Session,
                         [this](int Row, const TConversionOutcome &) { Ended << Row; });
        QObject::connect(&Session, &TConversionSession::Ended, &Session, [this](const TSessionSummary &Sum) {
            Summary = Sum;
            ++SummaryCount;
        });
    }
    // Runs the event loop until the summary is there and returns at once if it already is. After
    // 60 seconds it gives false, so a session that never ends fails the test instead of hanging
    // it.
    bool WaitForEnd() { return QTest::qWaitFor([this] { return Summary.has_value(); }, 60000); }
};

} // namespace

class TestConversionSession : public QObject {
    Q_OBJECT
private slots:
    void init();
    void Lists_data();
    void Lists();
    void SingleFile_data();
    void SingleFile();
    void StopInTheMiddleAndGoOn();
    void StopASingleFile();
    void BarClimbsFromWhereItStands_data();
    void BarClimbsFromWhereItStands();
    void EachFileOnce();
    void RemoveAndClear();

private:
    QStringList Sources(const QStringList &Names);
    QString Output(const QString &Source) const;
    // Replaced by init before each row, which deletes the former folder with its files. Outputs
    // and order files of one row can therefore not be taken for those of the next.
    std::unique_ptr<QTemporaryDir> FDir;
    std::shared_ptr<TCacheFolder> FCache;
    // Holds what the runs have in common. Its paths for source and output stay unset: a queue
    // session is given its sources by the queue, and the single-file tests fill both in on a copy.
    ConversionRequest FChoices;
    QString FOrder;
};

// QtTest calls this before each test function and each data row. FOrder has to be set before
// Converter is called, because the path is written into the script's text.
void TestConversionSession::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FCache = TCacheFolder::Open(FDir->filePath(QStringLiteral("cache")));
    FOrder = FDir->filePath(QStringLiteral("order"));
    FChoices.SizeText = QStringLiteral("640x480");
    FChoices.QualityPosition = 5;
    FChoices.ConverterPath = test::WriteScript(*FDir, QStringLiteral("converter"), Converter(FOrder));
}

// The content "source" is 6 bytes long and sets the scale for the size checks: a plain run writes
// "video", 5 bytes, and a "big" run 33 bytes, so just the "big" files count as larger than their
// sources.
QStringList TestConversionSession::Sources(const QStringList &Names)
{
    QStringList Paths;
    for (const QString &Name : Names)
        Paths << test::Touch(FDir->filePath(Name), "source");
    return Paths;
}

// Takes a bare name or a full path, as only the base name is used: "a.avi" and "/tmp/x/a.avi" both
// give a.mp4 in the test's folder.
QString TestConversionSession::Output(const QString &Source) const
{
    return FDir->filePath(QFileInfo(Source).completeBaseName() + QStringLiteral(".mp4"));
}

void TestConversionSession::Lists_data()
{
    QTest::addColumn<QStringList>("Names");
    QTest::addColumn<QStringList>("Existing"); // outputs that are there before
    QTest::addColumn<QStringList>("States");
    QTest::addColumn<QStringList>("Ran");
    QTest::addColumn<int>("LastBar");
    QTest::addColumn<int>("Larger");

    QTest::newRow("in order") << QStringList{"b.avi", "a.avi", "c.mov"} << QStringList{}
                              << QStringList{"converted", "converted", "converted"}
                              << QStringList{"b.avi", "a.avi", "c.mov"} << 100 << 0;
    QTest::newRow("larger than their sources") << QStringList{"big.avi", "a.avi", "big2.avi"} << QStringList{}
                                               << QStringList{"converted", "converted", "converted"}
                                               << QStringList{"big.avi", "a.avi", "big2.avi"} << 100 << 2;
    QTest::newRow("an existing output is skipped") << QStringList{"a.avi", "b.avi"} << QStringList{"b.mp4"}
                                                   << QStringList{"converted", "skipped"} << QStringList{"a.avi"}
                                                   << 100 << 0;
    QTest::newRow("every output exists") << QStringList{"a.avi", "b.avi"} << QStringList{"a.mp4", "b.mp4"}
                                         << QStringList{"skipped", "skipped"} << QStringList{} << 100 << 0;
    // A failure does not stop the list, so c.avi is converted after it. The bar then ends at 0,
    // where a list without failures ends at 100, even one whose files were all skipped.
    QTest::newRow("a failure in the middle") << QStringList{"a.avi", "fail.avi", "c.avi"} << QStringList{}
                                             << QStringList{"converted", "failed", "converted"}
                                             << QStringList{"a.avi", "fail.avi", "c.avi"} << 0 << 0;
    QTest::newRow("a killed engine") << QStringList{"crash.avi", "b.avi"} << QStringList{}
                                     << QStringList{"failed", "converted"} << QStringList{"crash.avi", "b.avi"}
                                     << 0 << 0;
    // In a list the converter's own 40 counts as a failure and the next file still runs. The
    // single-file test expects Cancelled for the same exit code.
    QTest::newRow("an engine's own exit 40") << QStringList{"forty.avi", "b.avi"} << QStringList{}
                                             << QStringList{"failed", "converted"}
                                             << QStringList{"forty.avi", "b.avi"} << 0 << 0;
}

void TestConversionSession::Lists()
{
    QFETCH(QStringList, Names);
    QFETCH(QStringList, Existing);
    QFETCH(QStringList, States);
    QFETCH(QStringList, Ran);
    QFETCH(int, LastBar);
    QFETCH(int, Larger);
    for (const QString &Name : Existing)
        test::Touch(FDir->filePath(Name), "the user's own");
    TConversionQueue Queue;
    QCOMPARE(Queue.Add(Sources(Names)), Names.size());
    TConversionSession Session(Queue, FChoices, QStringLiteral("MP4"), FCache, 0);
    TRecord Record(Session);
    QVERIFY(Session.Start());
    QVERIFY(Session.IsRunning());
    QVERIFY(Record.WaitForEnd());
    QVERIFY(!Session.IsRunning());
    QCOMPARE(Record.SummaryCount, 1);
    // The leading :: is needed here and on the next line, since the fetched variables States and
    // Ran hide the functions of the same names.
    QCOMPARE(::States(Queue), States);
    QCOMPARE(::Ran(FOrder), Ran);
    // A skipped file sends neither FileStarted nor FileEnded. With a.avi converted and b.avi
    // skipped, both lists hold row 0 alone.
    QCOMPARE(Record.Started.size(), Ran.size());
    QCOMPARE(Record.Ended, Record.Started);
    for (int Row = 0; Row < Names.size(); ++Row) {
        const QByteArray Expected = States[Row] == u"converted"
                                        ? (Names[Row].startsWith(u"big") ? QByteArray("a new file larger than its source")
                                                                         : QByteArray("video"))
                                    : States[Row] == u"skipped" ? QByteArray("the user's own")
                                                                : QByteArray("<none>");
        QCOMPARE(test::FileBytes(Output(Names[Row])), Expected);
    }
    const TSessionSummary &Sum = *Record.Summary;
    QVERIFY(!Sum.Single);
    QVERIFY(!Sum.Stopped);
    QCOMPARE(Sum.Converted, int(States.count(QStringLiteral("converted"))));
    QCOMPARE(Sum.Skipped, int(States.count(QStringLiteral("skipped"))));
    QCOMPARE(Sum.Failed, int(States.count(QStringLiteral("failed"))));
    QCOMPARE(Sum.Larger, Larger);
    // The reason is compared for the "fail" script alone, as it is the one that prints a message
    // before it exits; the killed run and the exit with 40 print nothing.
    const qsizetype Failed = States.indexOf(QStringLiteral("failed"));
    if (Failed >= 0 && Names[Failed].startsWith(u"fail"))
        QCOMPARE(Queue.At(int(Failed)).Reason, QStringLiteral("Invalid data found when processing input"));
    QCOMPARE(Record.Bars.last(), LastBar);
}

void TestConversionSession::SingleFile_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QStringList>("Existing");
    QTest::addColumn<bool>("Accept");     // the free name offered
    QTest::addColumn<bool>("Starts");
    QTest::addColumn<int>("Outcome");
    QTest::addColumn<QString>("Written"); // the file the run made, if any
    QTest::addColumn<QStringList>("Asked");
    QTest::addColumn<int>("LastBar");

    QTest::newRow("converted") << "clip.avi" << QStringList{} << true << true << int(TRunOutcome::Converted)
                               << "clip.mp4" << QStringList{} << 100;
    QTest::newRow("failed") << "fail.avi" << QStringList{} << true << true << int(TRunOutcome::NoOutput) << ""
                            << QStringList{} << 0;
    QTest::newRow("killed engine") << "crash.avi" << QStringList{} << true << true << int(TRunOutcome::NoOutput)
                                   << "" << QStringList{} << 0;
    // The converter's own 40 reads as a Stop, but the bar says it ran to its end.
    QTest::newRow("exit 40 by itself") << "forty.avi" << QStringList{} << true << true
                                       << int(TRunOutcome::Cancelled) << "" << QStringList{} << 100;
    // Both clip.mp4 and clip (2).mp4 are there beforehand, so the first free name is clip (3).mp4.
    // The question is asked once, with that name.
    QTest::newRow("free name accepted") << "clip.avi" << QStringList{"clip.mp4", "clip (2).mp4"} << true << true
                                        << int(TRunOutcome::Converted) << "clip (3).mp4"
                                        << QStringList{"clip.mp4 -> clip (3).mp4"} << 100;
    // The outcome 0 and the bar 0 in this row are placeholders: the test returns before comparing
    // them when Start gives false.
    QTest::newRow("free name refused") << "clip.avi" << QStringList{"clip.mp4"} << false << false << 0 << ""
                                       << QStringList{"clip.mp4 -> clip (2).mp4"} << 0;
}

void TestConversionSession::SingleFile()
{
    QFETCH(QString, Name);
    QFETCH(QStringList, Existing);
    QFETCH(bool, Accept);
    QFETCH(bool, Starts);
    QFETCH(int, Outcome);
    QFETCH(QString, Written);
    QFETCH(QStringList, Asked);
    QFETCH(int, LastBar);
    for (const QString &File : Existing)
        test::Touch(FDir->filePath(File), "the user's own");
    ConversionRequest Request = FChoices;
    Request.SourcePath = Sources({Name}).first();
    Request.OutputPath = Output(Name);
    TQuestion Question;
    Question.Accept = Accept;
    TConversionSession Session(Request, Question, FCache, 0);
    TRecord Record(Session);
    QCOMPARE(Session.Start(), Starts);
    QCOMPARE(Question.Asked, Asked);
    for (const QString &File : Existing)
        QCOMPARE(test::FileBytes(FDir->filePath(File)), QByteArray("the user's own"));
    if (!Starts) {
        // Nothing ran, and nothing is sent.
        QVERIFY(!Session.IsRunning());
        QVERIFY(!QFile::exists(FOrder));
        QVERIFY(Record.Started.isEmpty() && Record.Bars.isEmpty() && !Record.Summary);
        return;
    }
    QVERIFY(Record.WaitForEnd());
    const TSessionSummary &Sum = *Record.Summary;
    QVERIFY(Sum.Single);
    QCOMPARE(int(Sum.Outcome.Outcome), Outcome);
    QCOMPARE(Record.Started, QList<int>{0});
    QCOMPARE(Record.Ended, QList<int>{0});
    QCOMPARE(Record.Bars.last(), LastBar);
    // The summary may name an output even where the run made none, so the check is that no file is
    // at that path.
    if (Written.isEmpty()) {
        QVERIFY(!QFile::exists(Sum.Output));
    } else {
        QCOMPARE(Sum.Output, FDir->filePath(Written));
        QCOMPARE(test::FileBytes(Sum.Output), QByteArray("video"));
    }
}

void TestConversionSession::StopInTheMiddleAndGoOn()
{
    TConversionQueue Queue;
    Queue.Add(Sources({QStringLiteral("a.avi"), QStringLiteral("slow.avi"), QStringLiteral("c.avi")}));
    {
        TConversionSession Session(Queue, FChoices, QStringLiteral("MP4"), FCache, 0);
        TRecord Record(Session);
        // Stop once the slow file's converter has begun writing.
        QTimer Poll;
        // The timer looks every 20 ms and goes on ticking after the first Stop, so Stop can be
        // called again while the partial file is still there. Waiting for "partial" makes sure
        // that the converter is in the middle of its work and not still starting.
        connect(&Poll, &QTimer::timeout, &Session, [&] {
            if (test::FileBytes(FDir->filePath(QStringLiteral("slow.mp4"))) == "partial")
                Session.Stop();
        });
        Poll.start(20);
        QVERIFY(Session.Start());
        QVERIFY(Record.WaitForEnd());
        QVERIFY(Record.Summary->Stopped);
        QCOMPARE(Record.Summary->Converted, 1);
        QCOMPARE(Record.Bars.last(), 0);
    }
    QCOMPARE(States(Queue), (QStringList{"converted", "waiting", "waiting"}));
    QVERIFY(!QFile::exists(FDir->filePath(QStringLiteral("slow.mp4")))); // the stopped run's own file
    QVERIFY(!QFile::exists(FDir->filePath(QStringLiteral("c.mp4"))));

    // Convert again goes on from there; the slow file is quick this time.
    QFile::rename(FDir->filePath(QStringLiteral("slow.avi")), FDir->filePath(QStringLiteral("quick.avi")));
    // Row 1 is the stopped file, back to waiting and therefore removable. The new name is added at
    // the end, which gives a, c, quick. As a.avi is already converted it is not run again, and the
    // order file reads a, slow, c, quick.
    Queue.Remove(1);
    Queue.Add({FDir->filePath(QStringLiteral("quick.avi"))});
    TConversionSession Again(Queue, FChoices, QStringLiteral("MP4"), FCache, 0);
    TRecord Record(Again);
    QVERIFY(Again.Start());
    QVERIFY(Record.WaitForEnd());
    QCOMPARE(States(Queue), (QStringList{"converted", "converted", "converted"}));
    QCOMPARE(::Ran(FOrder), (QStringList{"a.avi", "slow.avi", "c.avi", "quick.avi"}));
}

void TestConversionSession::StopASingleFile()
{
    ConversionRequest Request = FChoices;
    Request.SourcePath = Sources({QStringLiteral("slow.avi")}).first();
    Request.OutputPath = Output(Request.SourcePath);
    TQuestion Question;
    // The bar starts at 100 here, as after an earlier success, so the final 0 shows that a Stop
    // empties it and does not just leave it as it was.
    TConversionSession Session(Request, Question, FCache, 100);
    TRecord Record(Session);
    QVERIFY(Session.Start());
    QTRY_COMPARE_WITH_TIMEOUT(test::FileBytes(Request.OutputPath), QByteArray("partial"), 30000);
    Session.Stop();
    QVERIFY(Record.WaitForEnd());
    QCOMPARE(Record.Summary->Outcome.Outcome, TRunOutcome::Cancelled);
    QVERIFY(Record.Summary->Stopped);
    QCOMPARE(Record.Bars.last(), 0);
    QVERIFY(!QFile::exists(Request.OutputPath));
}

void TestConversionSession::BarClimbsFromWhereItStands_data()
{
    QTest::addColumn<int>("Bar");
    QTest::addColumn<int>("First");
    // With nothing to measure the bar moves by itself. From 0 the first value is 1 and from 37 it
    // is 38, one above where it stood; a full bar cannot climb and begins anew, with 6 as its
    // first value.
    QTest::newRow("after a success the climb starts again") << 100 << 6;
    QTest::newRow("from an empty bar") << 0 << 1;
    QTest::newRow("from where it stands") << 37 << 38;
}

void TestConversionSession::BarClimbsFromWhereItStands()
{
    QFETCH(int, Bar);
    QFETCH(int, First);
    // No progress can be measured: the log tells no duration.
    const QString Slow = test::WriteScript(*FDir, QStringLiteral("slow-converter"),
                                           "for a in \"$@\"; do last=$a; done; sleep 0.9; printf video > \"$last\"");
    ConversionRequest Request = FChoices;
    Request.ConverterPath = Slow;
    Request.SourcePath = Sources({QStringLiteral("clip.avi")}).first();
    Request.OutputPath = Output(Request.SourcePath);
    TQuestion Question;
    TConversionSession Session(Request, Question, FCache, Bar);
    TRecord Record(Session);
    QVERIFY(Session.Start());
    QVERIFY(Record.WaitForEnd());
    QVERIFY2(Record.Bars.size() >= 3, "the run should last several slices");
    QCOMPARE(Record.Bars.first(), First);
    // Leaves out the last value, which jumps to 100 at the end of the run. From 37 the values are
    // 38, 39, 40 and so on by ones, then 100.
    for (qsizetype I = 1; I + 1 < Record.Bars.size(); ++I)
        QCOMPARE(Record.Bars[I], Record.Bars[I - 1] + 1);
    QCOMPARE(Record.Bars.last(), 100);
}

void TestConversionSession::EachFileOnce()
{
    TConversionQueue Queue;
    const QString A = Sources({QStringLiteral("a.avi")}).first();
    // One file given three times, the last time through "/./", counts as one, so Add returns 1 and
    // a later Add of the same path returns 0.
    QCOMPARE(Queue.Add({A, A, FDir->path() + QStringLiteral("/./a.avi")}), 1);
    QCOMPARE(Queue.Add({A}), 0);
    QCOMPARE(Queue.Count(), 1);
    QCOMPARE(Queue.data(Queue.index(0)).toString(), QStringLiteral("a.avi"));
}

void TestConversionSession::RemoveAndClear()
{
    TConversionQueue Queue;
    Queue.Add(Sources({QStringLiteral("a.avi"), QStringLiteral("b.avi"), QStringLiteral("c.avi"),
                       QStringLiteral("d.avi")}));
    Queue.SetState(0, TQueueState::Converted);
    Queue.SetState(1, TQueueState::Failed, QStringLiteral("why"));
    Queue.SetState(2, TQueueState::Converting);
    // The two refused calls leave the rows as they are, so d.avi is still row 3 for the call that
    // succeeds. ClearFinished then takes out the converted and the failed row and keeps the one
    // being converted.
    QVERIFY(!Queue.Remove(0)); // only a waiting file can be taken out
    QVERIFY(!Queue.Remove(2));
    QVERIFY(Queue.Remove(3));
    Queue.ClearFinished();
    QCOMPARE(States(Queue), QStringList{"converting"});
    // A file taken out can come again.
    QCOMPARE(Queue.Add({FDir->filePath(QStringLiteral("d.avi"))}), 1);
}

QTEST_GUILESS_MAIN(TestConversionSession)
#include "tst_conversionsession.moc"
