// The converter's log of each run: made only inside the program's own cache
// folder, never through a link, never shared, capped, and read for a reason.
#include "CacheFolder.h"
#include "ConverterLog.h"
#include "ProcessRunner.h"
#include "TestTools.h"

#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace rendolia;

namespace {

// Counts the blocks the file really occupies, not its length: st_blocks is in units of 512 bytes,
// so 16 blocks give 8192. A stretch of the file whose space has been freed is thus left out,
// though it still counts in the length. A failed stat gives 0, which cannot raise the maximum kept
// in CappedWhileFlooding.
qint64 DiskUse(const QString &Path)
{
    struct stat Info {};
    return ::stat(QFile::encodeName(Path).constData(), &Info) == 0 ? qint64(Info.st_blocks) * 512 : 0;
}

} // namespace

// Works on real files in a temporary directory: a cache folder of the program's beside a folder of
// the user's. Tests that plant a link compare the bytes of the user's file afterwards, since a log
// written through the link would show there. A slot ending in _data supplies the rows for the test
// of the same name.
class TestConverterLog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void HostileCacheFolder_data();
    void HostileCacheFolder();
    void OldLogNameThatIsALink_data();
    void OldLogNameThatIsALink();
    void EachRunItsOwnLog();
    void OnlyTheOldestLogsGo();
    void ReadNewGivesOnlyNewBytes();
    void CappedWhileFlooding();
    void MeaningfulLine_data();
    void MeaningfulLine();
    void EndOfRunErrorLine_data();
    void EndOfRunErrorLine();
    void ReadBackDurationLine_data();
    void ReadBackDurationLine();
    void RunLogOnlyWhileItIsTheRunsFile_data();
    void RunLogOnlyWhileItIsTheRunsFile();

private:
    // Replaced by init() before each row, which deletes the former directory and its contents, so
    // logs and planted links do not carry over.
    std::unique_ptr<QTemporaryDir> FDir;
    QString FUsers; // a folder of the user's, with a file in it
};

// Qt Test calls this before each data row, not once for the class. If the QVERIFY fails, the test
// function itself is skipped, so the tests may take FDir and FUsers as ready.
void TestConverterLog::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FUsers = FDir->filePath(QStringLiteral("users"));
    QDir().mkpath(FUsers);
    test::Touch(FUsers + QStringLiteral("/thesis.odt"), "the user's thesis");
}

// HostileCacheFolder turns the words into real things: "link" leads to the user's folder, "fifo"
// and "file" put that at the name. An empty second word leaves the name free.
void TestConverterLog::HostileCacheFolder_data()
{
    QTest::addColumn<QString>("Ombrix");   // what stands at cache/Ombrix
    QTest::addColumn<QString>("Rendolia"); // what stands at cache/Ombrix/Rendolia

    QTest::newRow("program folder is a link to the user's") << "folder" << "link";
    // Nothing is planted at the second level here, as that path already runs through the link into
    // the user's folder. A program folder made there would appear in the listing at the end of the
    // test.
    QTest::newRow("maker folder is a link to the user's") << "link" << "";
    QTest::newRow("program folder is a FIFO") << "folder" << "fifo";
    QTest::newRow("program folder is a file") << "folder" << "file";
}

// Builds the row's cache folder first and only then opens it, so the refusal has to come from what
// Open finds on its way down from Cache.
void TestConverterLog::HostileCacheFolder()
{
    QFETCH(QString, Ombrix);
    QFETCH(QString, Rendolia);
    const QString Cache = FDir->filePath(QStringLiteral("cache"));
    QDir().mkpath(Cache);
    const QString Maker = Cache + QStringLiteral("/Ombrix");
    if (Ombrix == u"link")
        QVERIFY(QFile::link(FUsers, Maker));
    else
        QDir().mkpath(Maker);
    const QString Program = Maker + QStringLiteral("/Rendolia");
    if (Rendolia == u"link")
        QVERIFY(QFile::link(FUsers, Program));
    else if (Rendolia == u"fifo")
        QVERIFY(::mkfifo(QFile::encodeName(Program).constData(), 0600) == 0);
    else if (Rendolia == u"file")
        test::Touch(Program, "a file of the user's");

    // Refused at once: no blocking open, nothing made in the user's folder.
    QVERIFY(!TCacheFolder::Open(Cache));
    // Open gives nothing for such a folder, so Create is handed an empty one and must answer with
    // an empty log instead of using it.
    QVERIFY(!TConverterLog::Create(TCacheFolder::Open(Cache)));
    // The listing shows a folder or log made through a link; the comparison of bytes after it
    // shows a file written over.
    QCOMPARE(QDir(FUsers).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"thesis.odt"});
    QCOMPARE(test::FileBytes(FUsers + QStringLiteral("/thesis.odt")), QByteArray("the user's thesis"));
}

void TestConverterLog::OldLogNameThatIsALink_data()
{
    QTest::addColumn<bool>("Hard");
    QTest::newRow("symbolic link") << false;
    // A hard link is a regular file and cannot be told from one by a check for symbolic links. It
    // shares its content with the thesis, so a log opened under this name and truncated would
    // empty the user's file.
    QTest::newRow("hard link") << true;
}

// Plants the link under a fixed log name, then makes enough runs for old logs to be cleared while
// the link stands there. Both writing and clearing must leave the user's file alone.
void TestConverterLog::OldLogNameThatIsALink()
{
    QFETCH(bool, Hard);
    auto Folder = TCacheFolder::Open(FDir->filePath(QStringLiteral("cache")));
    QVERIFY(Folder);
    const QString Thesis = FUsers + QStringLiteral("/thesis.odt");
    const QByteArray Target = QFile::encodeName(Thesis);
    const QByteArray Old = QFile::encodeName(Folder->FilePath(QStringLiteral("converter.log")));
    // Both calls take the existing file first and the new name second, and return 0 on success.
    // They come after Open, because the name lies in the folder that Open made.
    QVERIFY((Hard ? ::link(Target.constData(), Old.constData()) : ::symlink(Target.constData(), Old.constData())) == 0);

    const QString Converter = test::WriteScript(*FDir, QStringLiteral("talker"), "echo 'said this' >&2; exit 1");
    // Goes past the number of logs that are kept, so that the later passes also clear old ones.
    for (int Run = 0; Run < ErrorLogsKept + 3; ++Run) {
        auto Log = TConverterLog::Create(Folder);
        QVERIFY(Log);
        TProcessRunner Runner;
        TRunSetup Setup;
        // Log is declared before Runner, so it is destroyed after it and the descriptor stays
        // valid for as long as the runner exists.
        Setup.ErrorLogFd = Log->Descriptor();
        QVERIFY(Runner.Start({Converter, {}}, Setup));
        QVERIFY(test::WaitForEnd(Runner));
        Log->Finish();
        // The exact match also shows that a run starts with an empty file: with a shared log the
        // second pass would find "said this" twice.
        QCOMPARE(test::FileBytes(Log->Path()), QByteArray("said this\n"));
    }
    QCOMPARE(test::FileBytes(Thesis), QByteArray("the user's thesis"));
    // Read through the planted name as well. Had the link been replaced by a new file, the thesis
    // would still be whole, but this name would no longer lead to it.
    QCOMPARE(test::FileBytes(QFile::decodeName(Old)), QByteArray("the user's thesis"));
}

void TestConverterLog::EachRunItsOwnLog()
{
    // Two windows converting at once, each with its own words.
    auto Folder = TCacheFolder::Open(FDir->filePath(QStringLiteral("cache")));
    QVERIFY(Folder);
    // The pause between the two lines keeps the first run going while the second starts. In a
    // shared file the words would mix, for example "first one", "first two", "then one", "then
    // two".
    const QString Converter =
        test::WriteScript(*FDir, QStringLiteral("talker"), "echo \"first $1\" >&2; sleep 0.5; echo \"then $1\" >&2");
    auto FirstLog = TConverterLog::Create(Folder);
    auto SecondLog = TConverterLog::Create(Folder);
    QVERIFY(FirstLog && SecondLog);
    QVERIFY(FirstLog->Path() != SecondLog->Path());
    TProcessRunner First;
    TProcessRunner Second;
    TRunSetup Setup;
    Setup.ErrorLogFd = FirstLog->Descriptor();
    QVERIFY(First.Start({Converter, {QStringLiteral("one")}}, Setup));
    // Changed while the first run is still going, which must stay with the log it was started
    // with.
    Setup.ErrorLogFd = SecondLog->Descriptor();
    QVERIFY(Second.Start({Converter, {QStringLiteral("two")}}, Setup));
    QVERIFY(test::WaitForEnd(First));
    QVERIFY(test::WaitForEnd(Second));
    QCOMPARE(test::FileBytes(FirstLog->Path()), QByteArray("first one\nthen one\n"));
    QCOMPARE(test::FileBytes(SecondLog->Path()), QByteArray("first two\nthen two\n"));
}

// Creating a log clears the oldest ones. The test makes five more than are kept and compares the
// names left with the newest names made.
void TestConverterLog::OnlyTheOldestLogsGo()
{
    auto Folder = TCacheFolder::Open(FDir->filePath(QStringLiteral("cache")));
    QVERIFY(Folder);
    // A link among the logs, to a file of the user's: neither goes.
    const QString Link = Folder->FilePath(QStringLiteral("converter-0-link.log"));
    // The name fits the converter-*.log pattern of the listing below, so the link stands among the
    // logs by name and must be spared for being a link.
    QVERIFY(QFile::link(FUsers + QStringLiteral("/thesis.odt"), Link));
    QStringList Made;
    // Holding the logs until the end shows that files go because a newer log is created, not
    // because their object ends, and that an old log goes even while its object lives.
    std::vector<std::unique_ptr<TConverterLog>> Open;
    for (int Run = 0; Run < ErrorLogsKept + 5; ++Run) {
        Open.push_back(TConverterLog::Create(Folder));
        QVERIFY(Open.back());
        Made << QFileInfo(Open.back()->Path()).fileName();
    }
    // QDir::Files also lists a symbolic link that leads to a file, so the planted link is taken
    // out before the names are compared.
    QStringList Left = QDir(Folder->Path()).entryList({QStringLiteral("converter-*.log")}, QDir::Files);
    Left.removeOne(QStringLiteral("converter-0-link.log"));
    Left.sort();
    // What stays is the newest log and ErrorLogsKept older ones. If 10 were kept, 15 would be
    // made, mid(4) would drop the first four, and 11 names would remain. Both lists are sorted, as
    // the names need not sort by age.
    QStringList Newest = Made.mid(Made.size() - ErrorLogsKept - 1);
    Newest.sort();
    QCOMPARE(Left, Newest);
    QVERIFY(QFileInfo(Link).isSymLink());
    QCOMPARE(test::FileBytes(FUsers + QStringLiteral("/thesis.odt")), QByteArray("the user's thesis"));
}

// ReadNew goes on from where the call before it stopped, so a progress reader can call it again
// and again while the converter writes.
void TestConverterLog::ReadNewGivesOnlyNewBytes()
{
    auto Log = TConverterLog::Create(TCacheFolder::Open(FDir->filePath(QStringLiteral("cache"))));
    QVERIFY(Log);
    QCOMPARE(Log->ReadNew(), QByteArray());
    // 22 is the length of the text with its newline and without the closing null. A short write
    // fails here and not as a puzzling difference below.
    QVERIFY(::write(Log->Descriptor(), "Duration: 00:00:10.00\n", 22) == 22);
    QCOMPARE(Log->ReadNew(), QByteArray("Duration: 00:00:10.00\n"));
    // Progress ends in a carriage return, with no newline. It must be handed over at once, since
    // waiting for a full line would hold progress back.
    QVERIFY(::write(Log->Descriptor(), "time=00:00:01.00\r", 17) == 17);
    QCOMPARE(Log->ReadNew(), QByteArray("time=00:00:01.00\r"));
    QCOMPARE(Log->ReadNew(), QByteArray());
    // Far behind: only the newest part is read.
    const QByteArray Flood(300000, 'x');
    QVERIFY(::write(Log->Descriptor(), Flood.constData(), size_t(Flood.size())) == Flood.size());
    // With 300000 unread bytes and a limit of 1000, the first 299000 are passed over.
    QCOMPARE(Log->ReadNew(1000), Flood.right(1000));
}

// Two limits are at work: Cap() holds the log near ErrorLogRunLimit while the run lasts, and
// Finish() cuts it to ErrorLogCap. The script writes 80 times 100000 bytes with a pause of 0.05 s
// after each, so it runs for at least four seconds and leaves the timer and the slices time to
// act.
void TestConverterLog::CappedWhileFlooding()
{
    auto Log = TConverterLog::Create(TCacheFolder::Open(FDir->filePath(QStringLiteral("cache"))));
    QVERIFY(Log);
    // Far more than the cap during the run, then the words that matter.
    const QString Converter = test::WriteScript(
        *FDir, QStringLiteral("flood"),
        "i=0; while [ $i -lt 80 ]; do head -c 100000 /dev/zero | tr '\\0' 'w' >&2; sleep 0.05; i=$((i+1)); done;"
        " echo >&2; echo 'last words' >&2; exit 1");
    TRunSetup Setup;
    Setup.ErrorLogFd = Log->Descriptor();
    qint64 Largest = 0;
    QTimer Watch;
    // Largest and Log are captured by reference; both are declared before Watch and so outlive it.
    connect(&Watch, &QTimer::timeout, &Watch, [&] { Largest = std::max(Largest, DiskUse(Log->Path())); });
    Watch.start(20);
    TProcessRunner Runner;
    // As a run caps its log, each slice.
    connect(&Runner, &TProcessRunner::Slice, &Runner, [&Log] { Log->Cap(); });
    QVERIFY(Runner.Start({Converter, {}}, Setup));
    QVERIFY(test::WaitForEnd(Runner));
    // The script ends with exit 1, so this code shows that the flood ran through to its last words
    // and was not broken off by a failed start or a kill.
    QCOMPARE(Runner.Result().ExitCode, 1);
    // 8 MB went by; the log never took more than the run limit and a few slices' worth.
    QVERIFY2(Largest < 4 * ErrorLogRunLimit, QByteArray::number(Largest).constData());
    // Called once the converter has ended, as it would otherwise go on writing behind the cut.
    Log->Finish();
    const QByteArray Text = test::FileBytes(Log->Path());
    QVERIFY2(Text.size() <= ErrorLogCap, QByteArray::number(Text.size()).constData());
    // The bare echo in the script ends the long row of letters, so "last words" has a line to
    // itself. The leading newline here shows that the cut kept the end of the log whole.
    QVERIFY(Text.endsWith("\nlast words\n"));
    // Space freed inside a file reads back as zero bytes, so none of them may remain in the
    // finished log.
    QVERIFY(!Text.contains('\0'));
    QCOMPARE(Log->Tail(), Text);
}

// The rows set an order of choice: a line with an error word, else the last plain line, else
// nothing. Progress and closing statistics do not count, and a carriage return ends a line as a
// newline does.
void TestConverterLog::MeaningfulLine_data()
{
    QTest::addColumn<QByteArray>("Log");
    QTest::addColumn<QString>("Line");

    // "Conversion failed!" comes last but gives no cause, so the line before it is wanted.
    QTest::newRow("last words") << QByteArray("Input #0, avi\nframe=  1 fps=0.0\r/v/out.mp4: Permission denied\n"
                                              "Conversion failed!\n")
                                << "/v/out.mp4: Permission denied";
    // The encoders report after the error, so taking simply the last line would give the Qavg
    // figure instead of the full disk.
    QTest::newRow("disk full before the encoders' statistics")
        << QByteArray("[mp4 @ 0x55] Error writing trailer of /v/o.mp4: No space left on device\n"
                      "frame=  250 fps=0.0 q=-1.0 Lsize=  1kB time=00:00:10.00\r"
                      "video:100kB audio:20kB subtitle:0kB other streams:0kB global headers:0kB\n"
                      "[libx264 @ 0x56] frame I:1     Avg QP:20.00  size: 1000\n"
                      "[libx264 @ 0x56] kb/s:112.39\n[aac @ 0x57] Qavg: 65536.000\n")
        << "[mp4 @ 0x55] Error writing trailer of /v/o.mp4: No space left on device";
    QTest::newRow("an error word wins over a later plain line")
        << QByteArray("[mp2 @ 0x1] bitrate 192 is not allowed in mp2\nStream mapping:\n")
        << "[mp2 @ 0x1] bitrate 192 is not allowed in mp2";
    QTest::newRow("no error word: the last plain line") << QByteArray("something odd\nframe= 2\r") << "something odd";
    QTest::newRow("nothing said") << QByteArray() << "";
    QTest::newRow("only progress") << QByteArray("frame=  1\rframe=  2\r") << "";
}

void TestConverterLog::MeaningfulLine()
{
    QFETCH(QByteArray, Log);
    QFETCH(QString, Line);
    QCOMPARE(LastMeaningfulLine(Log), Line);
}

// Rows are put together from Running, then perhaps a message, then Report, so that where the
// message stands decides whether it counts.
void TestConverterLog::EndOfRunErrorLine_data()
{
    QTest::addColumn<QByteArray>("Log");
    QTest::addColumn<QString>("Line");

    // Ends in a carriage return, so a message appended to it starts a line of its own.
    const QByteArray Running = "Input #0, avi\nframe=   25 fps=0.0 q=28.0 size=      28kB time=00:00:01.00\r";
    // Its first line is the final progress, marked by Lsize= where a running one has size=. That
    // line must not count as the last progress: an error written between Running and Report would
    // then lie before it and be lost, as the "trailer not written" row shows.
    const QByteArray Report = "frame=   50 fps=0.0 q=-1.0 Lsize=      56kB time=00:00:02.00 bitrate= 229.6kbits/s\n"
                              "video:40kB audio:15kB subtitle:0kB other streams:0kB global headers:0kB\n"
                              "[libx264 @ 0x56] kb/s:112.39\n";
    QTest::newRow("finished") << Running + Report << "";
    QTest::newRow("trailer not written")
        << Running + "[mp4 @ 0x55] Error writing trailer of /v/o.mp4: No space left on device\n" + Report
        << "[mp4 @ 0x55] Error writing trailer of /v/o.mp4: No space left on device";
    // The file is closed after the statistics, so the search has to go on past the report.
    QTest::newRow("file not closed") << Running + Report + "[AVIOContext @ 0x5] Error closing file /v/o.mkv: Disk quota exceeded\n"
                                     << "[AVIOContext @ 0x5] Error closing file /v/o.mkv: Disk quota exceeded";
    QTest::newRow("newer engine's words") << Running + "[out#0/mp4 @ 0x55] Error writing trailer: Input/output error\n" + Report
                                          << "[out#0/mp4 @ 0x55] Error writing trailer: Input/output error";
    // Only the end counts: a damaged frame of the source, or words before the
    // last progress, leave a file that plays.
    QTest::newRow("source's error at the end") << Running + "[h264 @ 0x5] Error while decoding MB 3 4\n" + Report << "";
    QTest::newRow("before the last progress")
        << "[file @ 0x5] I/O error\n" + Running + "frame=   30 size=      30kB time=00:00:01.20\r" + Report << "";
    // Without a picture, progress lines start with size= and have no frame=, and they must still
    // be known as progress.
    QTest::newRow("sound only") << QByteArray("size=      28kB time=00:00:01.00\r[mp3 @ 0x5] Error writing trailer: File too large\n"
                                              "Lsize=      56kB time=00:00:02.00\n")
                                << "[mp3 @ 0x5] Error writing trailer: File too large";
    QTest::newRow("nothing said") << QByteArray() << "";
}

// Unlike LastMeaningfulLine, EndOfRunError does not fall back on a plain line: an empty answer
// means that the end of the log shows no trouble with the new file.
void TestConverterLog::EndOfRunErrorLine()
{
    QFETCH(QByteArray, Log);
    QFETCH(QString, Line);
    QCOMPARE(EndOfRunError(Log), Line);
}

// -1 stands for "no duration found", which keeps it apart from a real length, even one of zero.
void TestConverterLog::ReadBackDurationLine_data()
{
    QTest::addColumn<QByteArray>("Log");
    QTest::addColumn<double>("Duration");

    // The line follows a carriage return and not a newline, which is enough to begin it.
    QTest::newRow("said") << QByteArray("frame= 2\rrendolia: new file lasts 10.020 s\n") << 10.02;
    QTest::newRow("the last of several") << QByteArray("rendolia: new file lasts 1.5 s\nrendolia: new file lasts 2.5 s\n") << 2.5;
    QTest::newRow("not said") << QByteArray("frame= 2\r") << -1.0;
    // The words must stand at the start of a line; with "[x] " before them they are not taken.
    QTest::newRow("inside another line") << QByteArray("[x] rendolia: new file lasts 3 s\n") << -1.0;
    QTest::newRow("not a number") << QByteArray("rendolia: new file lasts N/A s\n") << -1.0;
}

void TestConverterLog::ReadBackDurationLine()
{
    QFETCH(QByteArray, Log);
    QFETCH(double, Duration);
    // QCOMPARE allows doubles a tiny relative difference, so the parsed number need not match the
    // literal to the last bit.
    QCOMPARE(ReadBackDuration(Log), Duration);
}

void TestConverterLog::RunLogOnlyWhileItIsTheRunsFile_data()
{
    QTest::addColumn<QString>("Then"); // what is done to the log's path before it is opened
    QTest::addColumn<bool>("Shown");

    QTest::newRow("the run's log") << "" << true;
    QTest::newRow("a FIFO in its place") << "fifo" << false;
    QTest::newRow("a link to the user's file") << "link" << false;
    // A regular file at the right path is still refused, so the path and the kind of file are not
    // enough: the identity has to match.
    QTest::newRow("another file in its place") << "file" << false;
    QTest::newRow("removed") << "remove" << false;
}

// Makes a log, puts something else at its path and asks IsRunLog whether the path still leads to
// the run's own file.
void TestConverterLog::RunLogOnlyWhileItIsTheRunsFile()
{
    QFETCH(QString, Then);
    QFETCH(bool, Shown);
    const auto Folder = TCacheFolder::Open(FDir->filePath(QStringLiteral("cache")));
    QVERIFY(Folder);
    const auto Log = TConverterLog::Create(Folder);
    QVERIFY(Log);
    const QString Path = Log->Path();
    // Taken while the path still leads to the run's file; afterwards this string is what ties the
    // check to that file.
    const QString Identity = Log->Identity();
    // The log has to go first, as mkfifo and QFile::link both fail on a name that is taken.
    if (!Then.isEmpty())
        QVERIFY(QFile::remove(Path));
    if (Then == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(Path).constData(), 0600), 0);
    if (Then == u"link")
        QVERIFY(QFile::link(FUsers + QStringLiteral("/thesis.odt"), Path));
    if (Then == u"file")
        test::Touch(Path, "another file");
    // Asked on a thread of its own, so that a check that blocks fails here
    // instead of holding the test; a writer lets it go.
    auto Asked = std::async(std::launch::async, [&] { return IsRunLog(Path, Identity); });
    // Opening a FIFO to read can block until someone opens it to write. The future of std::async
    // waits for its thread when destroyed, so failing straight away would hang too; the writer
    // frees the thread first. With O_NONBLOCK this open cannot block in its turn.
    if (Asked.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        const int Writer = ::open(QFile::encodeName(Path).constData(), O_WRONLY | O_NONBLOCK);
        Asked.wait();
        ::close(Writer);
        QFAIL("the check waited for a writer");
    }
    QCOMPARE(Asked.get(), Shown);
}

// No widgets or pictures are needed, so a core application is enough; it still gives the event
// loop that the timer and the runners rely on.
QTEST_GUILESS_MAIN(TestConverterLog)
#include "tst_converterlog.moc"
