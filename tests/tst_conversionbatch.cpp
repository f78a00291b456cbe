// Several files in one go: the list of files and its runs, with real files
// and a stand-in converter that does what each source's name says.
#include "CacheFolder.h"
#include "ConversionBatch.h"
#include "ConversionQueue.h"
#include "TestTools.h"

#include <QTimer>
#include <QtTest>

using namespace rendolia;

namespace {

// "fail" in a source's name fails with a reason, "slow" takes a while; every
// run notes its source's name in the order file.
QByteArray Converter(const QString &OrderFile)
{
    return "for a in \"$@\"; do last=$a; done; src=$2\n"
           "basename \"$src\" >> '" + OrderFile.toUtf8() + "'\n"
           "case \"$src\" in *fail*) echo 'Invalid data found when processing input' >&2; exit 1;; esac\n"
           "case \"$src\" in *slow*) printf partial > \"$last\"; sleep 30;; esac\n"
           "printf video > \"$last\"";
}

QString StateText(TQueueState State)
{
    switch (State) {
    case TQueueState::Waiting: return QStringLiteral("waiting");
    case TQueueState::Converting: return QStringLiteral("converting");
    case TQueueState::Converted: return QStringLiteral("converted");
    case TQueueState::Failed: return QStringLiteral("failed");
    case TQueueState::Skipped: return QStringLiteral("skipped");
    }
    return QString();
}

QStringList States(const TConversionQueue &Queue)
{
    QStringList Result;
    for (int Row = 0; Row < Queue.Count(); ++Row)
        Result << StateText(Queue.At(Row).State);
    return Result;
}

} // namespace

class TestConversionBatch : public QObject {
    Q_OBJECT
private slots:
    void init();
    void Runs_data();
    void Runs();
    void StopInTheMiddleAndGoOn();
    void EachFileOnce();
    void RemoveAndClear();

private:
    QStringList Sources(const QStringList &Names);
    std::unique_ptr<QTemporaryDir> FDir;
    ConversionRequest FChoices;
    QString FOrder;
};

void TestConversionBatch::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FOrder = FDir->filePath(QStringLiteral("order"));
    FChoices.SizeText = QStringLiteral("640x480");
    FChoices.QualityPosition = 5;
    FChoices.ConverterPath = test::WriteScript(*FDir, QStringLiteral("converter"), Converter(FOrder));
}

QStringList TestConversionBatch::Sources(const QStringList &Names)
{
    QStringList Paths;
    for (const QString &Name : Names)
        Paths << test::Touch(FDir->filePath(Name), "source");
    return Paths;
}

void TestConversionBatch::Runs_data()
{
    QTest::addColumn<QStringList>("Names");
    QTest::addColumn<QStringList>("Existing"); // outputs that are there before
    QTest::addColumn<QStringList>("States");
    QTest::addColumn<QStringList>("Ran");

    QTest::newRow("in order") << QStringList{"b.avi", "a.avi", "c.mov"} << QStringList{}
                              << QStringList{"converted", "converted", "converted"}
                              << QStringList{"b.avi", "a.avi", "c.mov"};
    QTest::newRow("an existing output is skipped") << QStringList{"a.avi", "b.avi"} << QStringList{"b.mp4"}
                                                   << QStringList{"converted", "skipped"} << QStringList{"a.avi"};
    QTest::newRow("a failure in the middle") << QStringList{"a.avi", "fail.avi", "c.avi"} << QStringList{}
                                             << QStringList{"converted", "failed", "converted"}
                                             << QStringList{"a.avi", "fail.avi", "c.avi"};
}

void TestConversionBatch::Runs()
{
    QFETCH(QStringList, Names);
    QFETCH(QStringList, Existing);
    QFETCH(QStringList, States);
    QFETCH(QStringList, Ran);
    for (const QString &Name : Existing)
        test::Touch(FDir->filePath(Name), "the user's own");
    TConversionQueue Queue;
    QCOMPARE(Queue.Add(Sources(Names)), Names.size());
    auto Cache = TCacheFolder::Open(FDir->filePath(QStringLiteral("cache")));
    TConversionBatch Batch(Queue, FChoices, QStringLiteral("MP4"), Cache);
    test::TNullRunnerHost Host;
    Batch.Run(Host);
    QVERIFY(!Batch.IsRunning());
    QCOMPARE(::States(Queue), States);
    QCOMPARE(QString::fromUtf8(test::FileBytes(FOrder)).split(u'\n', Qt::SkipEmptyParts), Ran);
    for (int Row = 0; Row < Names.size(); ++Row) {
        const QString Output = FDir->filePath(QFileInfo(Names[Row]).completeBaseName() + QStringLiteral(".mp4"));
        const QByteArray Expected = States[Row] == u"converted" ? QByteArray("video")
                                    : States[Row] == u"skipped" ? QByteArray("the user's own")
                                                                : QByteArray("<none>");
        QCOMPARE(test::FileBytes(Output), Expected);
    }
    const int Failed = int(States.count(QStringLiteral("failed")));
    QCOMPARE(Queue.Summary().Converted, int(States.count(QStringLiteral("converted"))));
    QCOMPARE(Queue.Summary().Skipped, int(States.count(QStringLiteral("skipped"))));
    QCOMPARE(Queue.Summary().Failed, Failed);
    if (Failed)
        QCOMPARE(Queue.At(int(States.indexOf(QStringLiteral("failed")))).Reason,
                 QStringLiteral("Invalid data found when processing input"));
}

void TestConversionBatch::StopInTheMiddleAndGoOn()
{
    TConversionQueue Queue;
    Queue.Add(Sources({QStringLiteral("a.avi"), QStringLiteral("slow.avi"), QStringLiteral("c.avi")}));
    auto Cache = TCacheFolder::Open(FDir->filePath(QStringLiteral("cache")));
    test::TNullRunnerHost Host;
    {
        TConversionBatch Batch(Queue, FChoices, QStringLiteral("MP4"), Cache);
        // Stop once the slow file's converter has begun writing.
        QTimer Poll;
        connect(&Poll, &QTimer::timeout, &Batch, [&] {
            if (test::FileBytes(FDir->filePath(QStringLiteral("slow.mp4"))) == "partial")
                Batch.Stop();
        });
        Poll.start(20);
        Batch.Run(Host);
        QVERIFY(Batch.Stopped());
    }
    QCOMPARE(States(Queue), (QStringList{"converted", "waiting", "waiting"}));
    QVERIFY(!QFile::exists(FDir->filePath(QStringLiteral("slow.mp4")))); // the stopped run's own file
    QVERIFY(!QFile::exists(FDir->filePath(QStringLiteral("c.mp4"))));

    // Convert again goes on from there; the slow file is quick this time.
    QFile::rename(FDir->filePath(QStringLiteral("slow.avi")), FDir->filePath(QStringLiteral("quick.avi")));
    Queue.Remove(1);
    Queue.Add({FDir->filePath(QStringLiteral("quick.avi"))});
    TConversionBatch Again(Queue, FChoices, QStringLiteral("MP4"), Cache);
    Again.Run(Host);
    QCOMPARE(States(Queue), (QStringList{"converted", "converted", "converted"}));
    QCOMPARE(QString::fromUtf8(test::FileBytes(FOrder)).split(u'\n', Qt::SkipEmptyParts),
             (QStringList{"a.avi", "slow.avi", "c.avi", "quick.avi"}));
}

void TestConversionBatch::EachFileOnce()
{
    TConversionQueue Queue;
    const QString A = Sources({QStringLiteral("a.avi")}).first();
    QCOMPARE(Queue.Add({A, A, FDir->path() + QStringLiteral("/./a.avi")}), 1);
    QCOMPARE(Queue.Add({A}), 0);
    QCOMPARE(Queue.Count(), 1);
    QCOMPARE(Queue.data(Queue.index(0)).toString(), QStringLiteral("a.avi"));
}

void TestConversionBatch::RemoveAndClear()
{
    TConversionQueue Queue;
    Queue.Add(Sources({QStringLiteral("a.avi"), QStringLiteral("b.avi"), QStringLiteral("c.avi"),
                       QStringLiteral("d.avi")}));
    Queue.SetState(0, TQueueState::Converted);
    Queue.SetState(1, TQueueState::Failed, QStringLiteral("why"));
    Queue.SetState(2, TQueueState::Converting);
    QVERIFY(!Queue.Remove(0)); // only a waiting file can be taken out
    QVERIFY(!Queue.Remove(2));
    QVERIFY(Queue.Remove(3));
    Queue.ClearFinished();
    QCOMPARE(States(Queue), QStringList{"converting"});
    // A file taken out can come again.
    QCOMPARE(Queue.Add({FDir->filePath(QStringLiteral("d.avi"))}), 1);
}

QTEST_GUILESS_MAIN(TestConversionBatch)
#include "tst_conversionbatch.moc"
