// The list kept for the next start: written as it changes, read back with its
// states, one list per window, and any damaged or hostile file ignored with one
// line in the log.
#include "ConversionQueue.h"
#include "ListKeeper.h"
#include "ListState.h"
#include "QueueStates.h"
#include "TestTools.h"

#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace rendolia;
using namespace rendolia::test;

namespace {

// The log lines that say a kept list was ignored, while it lives.
class TIgnoredLines {
public:
    // The handler is global to the process; the former one is kept and put back in the destructor,
    // so nothing outside this object's life is caught.
    TIgnoredLines() { FFormer = qInstallMessageHandler(&TIgnoredLines::Handle); }
    ~TIgnoredLines() { qInstallMessageHandler(FFormer); }
    // Static because Qt takes a plain function as handler, with no object to hold the lines. They
    // therefore outlast the object, and a test that runs several times has to empty them itself.
    static QStringList &Lines()
    {
        static QStringList Noted;
        return Noted;
    }

private:
    // Messages are not passed on to the former handler. They show on the error output when
    // RENDOLIA_SHOW_LOG is set, whether they were noted or not.
    static void Handle(QtMsgType, const QMessageLogContext &, const QString &Text)
    {
        if (Text.contains(QStringLiteral("kept list")))
            Lines() << Text;
        if (qEnvironmentVariableIsSet("RENDOLIA_SHOW_LOG"))
            fprintf(stderr, "%s\n", qPrintable(Text));
    }
    QtMessageHandler FFormer = nullptr;
};

// Puts the given text in as it is, valid or not, so a row can damage one part and keep the rest
// right. Files holds the entries without their brackets: "X" gives "files":[X].
QByteArray ListWith(const QByteArray &Files, const QByteArray &Choices = R"({"format":"mkv","quality":3})")
{
    return R"({"version":1,"choices":)" + Choices + R"(,"files":[)" + Files + "]}";
}

} // namespace

class TestListState : public QObject {
    Q_OBJECT
private slots:
    void init();
    void ListComesBackWithItsStates();
    void HostileFilesAreIgnored_data();
    void HostileFilesAreIgnored();
    void EachWindowKeepsItsOwn();
    void AnEmptyListLeavesNoFile();

private:
    QString Folder() const { return FDir->path() + QStringLiteral("/Ombrix/Rendolia"); }
    QString Source(const QString &Name) const { return Touch(FDir->filePath(Name), "source"); }
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestListState::init()
{
    // QtTest calls this before each data row too, so no list, FIFO or folder of one row is there
    // for the next.
    FDir = std::make_unique<QTemporaryDir>();
}

void TestListState::ListComesBackWithItsStates()
{
    const QStringList Names{"a.avi", "b.avi", "c.avi", "d.avi", "e.avi", "f.avi", "gone.avi", "back.avi"};
    TConversionQueue Queue;
    QStringList Sources;
    for (const QString &Name : Names)
        Sources << Source(Name);
    Queue.Add(Sources);
    // The name is added to, not replaced: a.avi gets the output a.avi.mkv.
    for (int Row = 0; Row < Queue.Count(); ++Row)
        Queue.SetOutput(Row, Queue.At(Row).Source + QStringLiteral(".mkv"));
    // Rows 0 to 3 take one state each and rows 4 to 6 stay waiting. Row 7 is marked missing
    // although back.avi exists, which is how a file that came back looks to the next start.
    Queue.SetState(0, TQueueState::Converted);
    Queue.SetLarger(0);
    Queue.SetEndedShort(0, 10, 20);
    Queue.SetState(1, TQueueState::Failed, QStringLiteral("Invalid data found when processing input"));
    Queue.SetState(2, TQueueState::Skipped);
    Queue.SetState(3, TQueueState::Converting);
    Queue.SetState(7, TQueueState::Missing);
    {
        // The queue is declared outside this scope and outlives the keeper. No Flush is called, so
        // the list must be on disk by the time the keeper has gone.
        TListKeeper Keeper(FDir->path());
        QVERIFY(Keeper.Claimed());
        QCOMPARE(Keeper.FilePath(), Folder() + QStringLiteral("/list.json"));
        // The choices come from a function, so the keeper can ask for them when it needs them
        // rather than hold a copy from the start.
        Keeper.Keep(Queue, [] { return TListChoices{QStringLiteral("mkv"), QStringLiteral("640x480"), 3,
                                                    QStringLiteral("16 MB")}; });
        Queue.SetPercent(3, 40); // a share is not kept, the change before it is
        Keeper.Changed();
    }
    // Removed after the list was written: the file says waiting for row 6, and it is the reading
    // that must find it missing.
    QVERIFY(QFile::remove(FDir->filePath(QStringLiteral("gone.avi"))));
    TIgnoredLines Log;
    // The first keeper has gone, so this one gets list.json again and reads what that one wrote.
    const std::optional<TListState> Kept = TListKeeper(FDir->path()).Read();
    QVERIFY(Kept);
    QVERIFY(Log.Lines().isEmpty());
    QCOMPARE(Kept->Choices.Extension, QStringLiteral("mkv"));
    QCOMPARE(Kept->Choices.Size, QStringLiteral("640x480"));
    QCOMPARE(Kept->Choices.Quality, 3);
    QCOMPARE(Kept->Choices.SizeLimit, QStringLiteral("16 MB"));
    TConversionQueue Back;
    Back.Restore(Kept->Items);
    // The one converting waits again; a file to convert that went is missing, one that came back waits.
    QCOMPARE(States(Back), (QStringList{"converted", "failed", "skipped", "waiting", "waiting", "waiting", "missing",
                                        "waiting"}));
    for (int Row = 0; Row < Back.Count(); ++Row) {
        QCOMPARE(Back.At(Row).Source, Sources[Row]);
        QCOMPARE(Back.At(Row).Output, Sources[Row] + QStringLiteral(".mkv"));
    }
    // The test did not set Made; it follows from the row being converted and having an output.
    QCOMPARE(Back.At(0).Made, Sources[0] + QStringLiteral(".mkv"));
    QVERIFY(Back.At(0).Larger);
    // The 10 and 20 given to SetEndedShort come back as EndedAt and Announced.
    QCOMPARE(Back.At(0).EndedAt, 10.0);
    QCOMPARE(Back.At(0).Announced, 20.0);
    QCOMPARE(Back.At(1).Reason, QStringLiteral("Invalid data found when processing input"));
}

void TestListState::HostileFilesAreIgnored_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QString>("Put"); // what stands at a.avi's place: "", "fifo", "folder", "device"; or at the list's: "list fifo", "list link"
    QTest::addColumn<bool>("Ignored");

    // %A stands for the path of a.avi, which is known only once init() has made the row's folder;
    // the test puts it in. Most rows below differ from this good entry in a single point, so a
    // refusal can be traced to that point.
    const QByteArray Good = R"({"source":"%A","state":"waiting"})";
    // The rows' fixture itself reads.
    QTest::newRow("a good list") << ListWith(Good) << "" << false;
    QTest::newRow("garbage") << QByteArray("\x01\xff not a list at all") << "" << true;
    QTest::newRow("empty file") << QByteArray() << "" << true;
    // Seven bytes less ends the text at "state":"wait, inside a string.
    QTest::newRow("cut short") << ListWith(Good).chopped(7) << "" << true;
    QTest::newRow("an array at the root") << QByteArray("[1,2,3]") << "" << true;
    QTest::newRow("another version") << ListWith(Good).replace("\"version\":1", "\"version\":2") << "" << true;
    QTest::newRow("no choices") << QByteArray(R"({"version":1,"files":[]})") << "" << true;
    QTest::newRow("quality as text") << ListWith(Good, R"({"quality":"5"})") << "" << true;
    QTest::newRow("quality past 10") << ListWith(Good, R"({"quality":11})") << "" << true;
    QTest::newRow("quality not whole") << ListWith(Good, R"({"quality":2.5})") << "" << true;
    QTest::newRow("format as a number") << ListWith(Good, R"({"format":4,"quality":5})") << "" << true;
    // In a raw string \n stays two characters, so the JSON is valid and turns into a line break
    // only when parsed. The value has to be refused, not the syntax. The rows with a line break or
    // a NUL in the source work the same way.
    QTest::newRow("a choice with a line break") << ListWith(Good, R"({"size":"640x480\n-y","quality":5})") << "" << true;
    QTest::newRow("files as an object") << QByteArray(R"({"version":1,"choices":{"quality":1},"files":{}})") << "" << true;
    QTest::newRow("a file as text") << ListWith(R"("/tmp/a.avi")") << "" << true;
    QTest::newRow("a file without its source") << ListWith(R"({"state":"waiting"})") << "" << true;
    QTest::newRow("relative source") << ListWith(R"({"source":"a.avi","state":"waiting"})") << "" << true;
    QTest::newRow("source with a dash first") << ListWith(R"({"source":"-y","state":"waiting"})") << "" << true;
    QTest::newRow("source with a line break") << ListWith(R"({"source":"%A\nb.avi","state":"waiting"})") << "" << true;
    QTest::newRow("source with a NUL") << ListWith(R"({"source":"%A\u0000x","state":"waiting"})") << "" << true;
    // An absolute path, unlike the relative rows above; what rules it out is the ".." in it.
    QTest::newRow("source not clean") << ListWith(R"({"source":"/tmp/../etc/passwd","state":"waiting"})") << "" << true;
    QTest::newRow("source as a number") << ListWith(R"({"source":7,"state":"waiting"})") << "" << true;
    QTest::newRow("relative output") << ListWith(R"({"source":"%A","state":"waiting","output":"x.mp4"})") << "" << true;
    QTest::newRow("unknown state") << ListWith(R"({"source":"%A","state":"done"})") << "" << true;
    QTest::newRow("larger as text") << ListWith(R"({"source":"%A","state":"converted","larger":"yes"})") << "" << true;
    // 1e300 is a valid JSON number, so only a check of its range can refuse it.
    QTest::newRow("a length past reason") << ListWith(R"({"source":"%A","state":"converted","endedAt":1e300})") << "" << true;
    QTest::newRow("a path past any length") << ListWith("{\"source\":\"/" + QByteArray(5000, 'a') + "\",\"state\":\"waiting\"}") << "" << true;
    // MaxListFiles entries with a comma each, then one more without: valid JSON, one file over the
    // limit.
    QTest::newRow("too many files") << ListWith((Good + ',').repeated(MaxListFiles) + Good) << "" << true;
    // One byte over the limit.
    QTest::newRow("too large") << QByteArray(MaxListStateBytes + 1, ' ') << "" << true;
    QTest::newRow("deeply nested") << QByteArray(100000, '[') << "" << true;
    QTest::newRow("the source is a FIFO now") << ListWith(Good) << "fifo" << true;
    QTest::newRow("the source is a folder now") << ListWith(Good) << "folder" << true;
    QTest::newRow("the source is a device now") << ListWith(Good) << "device" << true;
    // No bytes are given because nothing is written: the FIFO itself stands at the list's place.
    QTest::newRow("the list is a FIFO") << QByteArray() << "list fifo" << true;
    // The content behind the link is good, so the link alone must be the reason to ignore it.
    QTest::newRow("the list is a link") << ListWith(Good) << "list link" << true;
}

void TestListState::HostileFilesAreIgnored()
{
    QFETCH(QByteArray, Bytes);
    QFETCH(QString, Put);
    QFETCH(bool, Ignored);
    const QString A = FDir->filePath(QStringLiteral("a.avi"));
    // Rows without %A are left as they are.
    Bytes.replace("%A", QFile::encodeName(A));
    QVERIFY(QDir().mkpath(Folder()));
    const QString List = Folder() + QStringLiteral("/list.json");
    if (Put == u"list fifo") {
        // mkfifo fails if the name is taken, so these branches make the list's place themselves
        // instead of writing a file there first.
        QCOMPARE(::mkfifo(QFile::encodeName(List).constData(), 0600), 0);
    } else if (Put == u"list link") {
        Touch(FDir->filePath(QStringLiteral("elsewhere.json")), Bytes);
        QVERIFY(QFile::link(FDir->filePath(QStringLiteral("elsewhere.json")), List));
    } else {
        Touch(List, Bytes);
    }
    // The fifo, folder and device rows put something other than a regular file at the source's
    // path. Each other row gets a real a.avi, so that its refusal cannot come from a missing
    // source.
    if (Put == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(A).constData(), 0600), 0);
    else if (Put == u"folder")
        QVERIFY(QDir().mkdir(A));
    else if (Put == u"device" && ::mknod(QFile::encodeName(A).constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
        QSKIP("a character device needs root");
    else if (Put.isEmpty() || Put.startsWith(u"list"))
        Source(QStringLiteral("a.avi"));
    // Read in full within the test's time: a FIFO would hold it forever.
    TIgnoredLines Log;
    const bool Read = TListKeeper(FDir->path()).Read().has_value();
    // Takes the lines and empties the shared store before the first check, since a failed check
    // returns at once and would leave them to the next row.
    const QStringList Lines = std::exchange(Log.Lines(), {});
    QCOMPARE(Read, !Ignored);
    // Exactly one line for an ignored list and none for a good one; this also makes the first()
    // below valid.
    QCOMPARE(Lines.size(), Ignored ? 1 : 0);
    if (Ignored)
        QVERIFY2(Lines.first().contains(List), qPrintable(Lines.first()));
}

void TestListState::EachWindowKeepsItsOwn()
{
    TConversionQueue First;
    First.Add({Source(QStringLiteral("a.avi")), Source(QStringLiteral("b.avi"))});
    TConversionQueue Second;
    Second.Add({Source(QStringLiteral("c.avi")), Source(QStringLiteral("d.avi"))});
    // Held by pointer so that it can be ended midway while Beside lives on.
    auto Main = std::make_unique<TListKeeper>(FDir->path());
    TListKeeper Beside(FDir->path());
    QCOMPARE(Main->FilePath(), Folder() + QStringLiteral("/list.json"));
    // Both keepers have the same folder. The first holds list.json, so the second moves on to
    // list-2.json.
    QCOMPARE(Beside.FilePath(), Folder() + QStringLiteral("/list-2.json"));
    Main->Keep(First, [] { return TListChoices{}; });
    Beside.Keep(Second, [] { return TListChoices{}; });
    // The changes come after Keep, so the files can show them only if each keeper follows its own
    // queue.
    First.SetState(0, TQueueState::Converted);
    Second.SetState(1, TQueueState::Failed);
    Main->Flush();
    Beside.Flush();
    QCOMPARE(Main->Read()->Items.size(), 2);
    QCOMPARE(Main->Read()->Items[0].Source, First.At(0).Source);
    QCOMPARE(Main->Read()->Items[0].State, TQueueState::Converted);
    QCOMPARE(Beside.Read()->Items[1].Source, Second.At(1).Source);
    QCOMPARE(Beside.Read()->Items[1].State, TQueueState::Failed);
    // The main list is free again once its window has gone, and the next start takes it.
    Main.reset();
    // Beside still holds list-2.json here, so the name shows that list.json was really given up.
    // The state read is the one Main flushed.
    TListKeeper Next(FDir->path());
    QCOMPARE(Next.FilePath(), Folder() + QStringLiteral("/list.json"));
    QCOMPARE(Next.Read()->Items[0].State, TQueueState::Converted);
}

void TestListState::AnEmptyListLeavesNoFile()
{
    TConversionQueue Queue;
    TListKeeper Keeper(FDir->path());
    // Keep starts on an empty queue; the rows added next must still reach the file.
    Keeper.Keep(Queue, [] { return TListChoices{}; });
    Queue.Add({Source(QStringLiteral("a.avi")), Source(QStringLiteral("b.avi"))});
    Keeper.Flush();
    QVERIFY(QFile::exists(Keeper.FilePath()));
    Queue.SetState(0, TQueueState::Converted);
    Queue.SetState(1, TQueueState::Skipped);
    // Converted and skipped both count as finished, so this empties the queue.
    Queue.ClearFinished();
    Keeper.Flush();
    // An empty list takes its file away instead of leaving one with no entries, and Read() then
    // has nothing to give.
    QVERIFY(!QFile::exists(Keeper.FilePath()));
    QVERIFY(!Keeper.Read());
}

// The queue and the keeper need no window, so this test runs without a display.
QTEST_GUILESS_MAIN(TestListState)
#include "tst_liststate.moc"
