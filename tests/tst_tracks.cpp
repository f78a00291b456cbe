// Choosing the sound and subtitle tracks of a source: the front's reading of
// them, what a choice makes of real files, and the window's Tracks button.
#include "CacheFolder.h"
#include "ConversionQueue.h"
#include "ConversionSession.h"
#include "DropFileEdit.h"
#include "TrackQuery.h"
#include "TracksDialog.h"
#include "WindowFixture.h"
#include "extFunc.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <sys/stat.h>

using namespace rendolia;
using namespace rendolia::test;


namespace {

// The converter in the program's own folder, as against the plain "ffmpeg" and "ffprobe" that
// MakeFilm and StreamsOf find on the PATH. The front is thus checked by tools other than itself.
// The macro is joined straight to the name, so it has to end with its separator.
const QString Front = QStringLiteral(RENDOLIA_PROGRAM_DIR "ffmpeg");

// Blocks until the program ends and is true just for a normal exit with code 0. A given Output is
// filled even when the exit code tells a failure, but left as it was when the wait fails.
bool RunFfmpeg(const QString &Program, const QStringList &Arguments, QByteArray *Output = nullptr)
{
    QProcess Process;
    // ffmpeg reads keys from its standard input while it works; the null device keeps it from
    // waiting on or taking the test's own input.
    Process.setStandardInputFile(QProcess::nullDevice());
    Process.start(Program, Arguments);
    // Two minutes, in milliseconds. A program that could not be started ends here too, since there
    // is nothing to wait for.
    if (!Process.waitForFinished(120000))
        return false;
    if (Output)
        *Output = Process.readAllStandardOutput();
    // The exit code means something only after a normal exit, so a crash has to be ruled out
    // first.
    return Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0;
}

// A film of two sounds, English in mono and Russian (the default, with a
// title) in stereo, so that they stay apart where a format keeps no
// language, and English and Russian subtitles: streams 0 to 4.
bool MakeFilm(const QString &Folder, const QString &Path)
{
    // Two cues of one second each, to fill the two seconds of the film.
    const QString English = Touch(Folder + QStringLiteral("/en.srt"),
                                  "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n2\n00:00:01,000 --> 00:00:02,000\nAgain\n");
    const QString Russian =
        Touch(Folder + QStringLiteral("/ru.srt"), QString::fromUtf8("1\n00:00:00,000 --> 00:00:02,000\nПривет\n").toUtf8());
    // Each input gives one stream and they are mapped in input order: 0 the picture, 1 the English
    // sound, 2 the Russian sound, 3 the English and 4 the Russian subtitles. The tests on the real
    // film choose tracks by these numbers, so a change of the order here changes what they ask
    // for.
    return RunFfmpeg(QStringLiteral("ffmpeg"),
                     {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=10", "-f",
                      "lavfi", "-i", "sine=frequency=440:duration=2", "-f", "lavfi", "-i",
                      "sine=frequency=880:duration=2", "-i", English, "-i", Russian, "-map", "0", "-map", "1", "-map",
                      "2", "-map", "3", "-map", "4", "-ac:a:1", "2", "-c:v", "libx264", "-c:a", "aac", "-c:s", "srt",
                      "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=rus", "-metadata:s:a:1",
                      "title=Дубляж | полный", "-disposition:a:0", "0", "-disposition:a:1", "default",
                      "-metadata:s:s:0", "language=eng", "-metadata:s:s:1", "language=rus", Path});
}

// The streams of a file as "video", "audio 2 rus", "subtitle mov_text eng":
// the language where the format keeps one.
QStringList StreamsOf(const QString &Path)
{
    // ffprobe writes one line a stream, of fields parted by '|', such as
    // "codec_name=aac|codec_type=audio|channels=2|tag:language=rus", which becomes "audio 2 rus".
    // The title is not asked for, so the '|' within the film's Russian title cannot split a line
    // wrongly.
    QByteArray Listing;
    // A file that cannot be probed gives one odd entry instead of an empty list, so that a failed
    // comparison shows the cause.
    if (!RunFfmpeg(QStringLiteral("ffprobe"),
                   {"-v", "error", "-show_entries", "stream=codec_type,codec_name,channels:stream_tags=language", "-of",
                    "compact=p=0:nk=0", Path},
                   &Listing))
        return {QStringLiteral("<unreadable>")};
    QStringList Streams;
    for (const QByteArray &Line : Listing.split('\n')) {
        // The key ends at the first '='; a value with further '=' signs stays whole.
        QHash<QString, QString> Fields;
        for (const QString &Field : QString::fromUtf8(Line).split(u'|'))
            Fields.insert(Field.section(u'=', 0, 0), Field.section(u'=', 1));
        // The empty piece after the last line break has no codec_type and so is passed over below,
        // as are streams of other kinds.
        const QString Kind = Fields.value(QStringLiteral("codec_type"));
        QStringList Words = {Kind};
        if (Kind == u"audio")
            Words << Fields.value(QStringLiteral("channels"));
        else if (Kind == u"subtitle")
            Words << Fields.value(QStringLiteral("codec_name"));
        else if (Kind != u"video")
            continue;
        const QString Language = Fields.value(QStringLiteral("tag:language"));
        // "und" is the code for an undetermined language and counts as none. A picture's language
        // is left out, so that its entry is plain "video" in each format.
        if (Kind != u"video" && !Language.isEmpty() && Language != u"und")
            Words << Language;
        Streams << Words.join(u' ');
    }
    return Streams;
}

// Fills just the number, the kind and the codec, which is what the tests of refusals and command
// lines need; the other fields stay as a new TSourceTrack has them.
TSourceTrack Subtitle(int Index, const char *Codec)
{
    TSourceTrack Track;
    Track.Index = Index;
    Track.Kind = TTrackKind::Subtitle;
    Track.Codec = QString::fromLatin1(Codec);
    return Track;
}

// A stand-in converter that tells these tracks and notes a run's arguments.
QByteArray TellingConverter(const QByteArray &Listing, const QString &Noted)
{
    // The window's question for the source's length is no run either.
    return "if [ \"$1\" = -rendolia-tracks ]; then printf '" + Listing + "'; exit 0; fi\n"
           "if [ \"$1\" = -hide_banner ]; then exit 1; fi\nprintf '%s\\n' \"$@\" > '"
           + QFile::encodeName(Noted) + "'; exit 1";
}

// Two sounds, of which 2 is the default, a text subtitle 3 and a picture subtitle 4. The tabs and
// line breaks are written as backslash pairs because the shell's printf expands them in
// TellingConverter; a test that parses the bytes itself must replace them first. As the text
// stands in single quotes as printf's format, it must hold no single quote and no stray percent
// sign.
const QByteArray FilmListing = "1\\taudio\\taac\\t1\\t0\\teng\\t\\n2\\taudio\\tac3\\t6\\t1\\trus\\tDub\\n"
                               "3\\tsubtitle\\tsubrip\\t0\\t0\\teng\\t\\n4\\tsubtitle\\tdvd_subtitle\\t0\\t0\\tfre\\t\\n";

} // namespace

// Qt Test runs init and cleanup around each test, and once for each row where a slot of the same
// name with _data gives rows. The tests go from the pure functions (listing, refusals, command
// line) through TTrackQuery and real conversions to the window and its dialog. The film is made
// once for them all, while settings, folder and desktop are new each time.
class TestTracks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void Listing_data();
    void Listing();
    void DefaultAndSomethingToChoose();
    void PicturesRefused_data();
    void PicturesRefused();
    void ChoiceGoesToTheFrontOnly_data();
    void ChoiceGoesToTheFrontOnly();
    void FrontTellsARealSource();
    void UnreadableSources_data();
    void UnreadableSources();
    void TheSourceIsNeverTheQuestionsOutput();
    void ANewQuestionDropsTheOld();
    void ChosenTracksInRealFiles_data();
    void ChosenTracksInRealFiles();
    void AListKeepsEachFilesDefault();
    void ButtonFollowsTheSource();
    void ChoiceReachesTheRun();
    void PicturesIntoMp4RefusedBeforeTheRun();
    void DialogSaysWhatTheFormatHolds_data();
    void DialogSaysWhatTheFormatHolds();
    void KeyboardAndScreenReader();

private:
    // Lives as long as the test object and takes the film and its subtitle sources with it when it
    // goes.
    QTemporaryDir FDir;
    // Set once in initTestCase. Later tests read the film and must not change it, as the following
    // ones count on its five streams.
    QString FFilm;
    std::unique_ptr<TSettingsSandbox> FSettings;
    std::unique_ptr<TFolderSandbox> FFolder;
    // Handed to the form and kept here as well, so that a test can read the messages the form gave
    // it.
    std::shared_ptr<TRecordingDesktop> FDesktop;
};

// A failure here makes Qt Test skip the remaining tests, so none of them runs on a film that is
// not there.
void TestTracks::initTestCase()
{
    QVERIFY(FDir.isValid());
    FFilm = FDir.filePath(QStringLiteral("-film.mkv")); // a leading dash stays a path
    QVERIFY2(MakeFilm(FDir.path(), FFilm), "ffmpeg could not make the film");
    // Proves the film with ffprobe before a test relies on its numbers: a wrong film fails here
    // and is not taken for a fault of the front.
    QCOMPARE(StreamsOf(FFilm), (QStringList{"video", "audio 1 eng", "audio 2 rus", "subtitle subrip eng",
                                            "subtitle subrip rus"}));
}

// Runs before each row as well, so no stored setting or noted file of one row reaches the next.
void TestTracks::init()
{
    FSettings = std::make_unique<TSettingsSandbox>();
    FFolder = std::make_unique<TFolderSandbox>();
    FDesktop = std::make_shared<TRecordingDesktop>();
}

// Undoes init in reverse order, also after a failed test. The forms are locals of the tests and so
// are gone by now, before the folder and settings they were made with.
void TestTracks::cleanup()
{
    FDesktop.reset();
    FFolder.reset();
    FSettings.reset();
}

void TestTracks::Listing_data()
{
    QTest::addColumn<QByteArray>("Listing");
    QTest::addColumn<QStringList>("Expected"); // index kind codec channels default [language] [title]

    // The fields are parted by tabs, so the '|' in the title is plain text and has to come through
    // unchanged.
    QTest::newRow("sounds and subtitles")
        << QByteArray("1\taudio\taac\t2\t0\teng\t\n2\taudio\tac3\t6\t1\trus\tDub | full\n3\tsubtitle\tsubrip\t0\t0\t\t\n")
        << QStringList{"1 sound aac 2 no eng", "2 sound ac3 6 yes rus Dub | full", "3 subtitle subrip 0 no"};
    // In turn: a number that is none, a kind that is not asked for, six fields in place of seven,
    // a negative number, channels that are no number, and an empty line. Just stream 5 is left,
    // which shows that a bad line does not stop the reading of those after it.
    QTest::newRow("lines that read otherwise are left out")
        << QByteArray("x\taudio\taac\t2\t0\t\t\n1\tvideo\th264\t0\t0\t\t\n2\taudio\taac\t2\t0\t\n-3\taudio\taac\t2\t0\t\t\n"
                      "4\taudio\taac\tN/A\t0\t\t\n\n5\tsubtitle\tass\t0\t1\tfre\t\n")
        << QStringList{"5 subtitle ass 0 yes fre"};
    QTest::newRow("letters of any script") << QString::fromUtf8("1\taudio\topus\t2\t1\tukr\tОригінал\n").toUtf8()
                                           << QStringList{QString::fromUtf8("1 sound opus 2 yes ukr Оригінал")};
    QTest::newRow("nothing") << QByteArray() << QStringList();
}

// Turns each parsed track back into a line of words, so that a row can state what it expects as
// plain text.
void TestTracks::Listing()
{
    QFETCH(QByteArray, Listing);
    QFETCH(QStringList, Expected);
    QStringList Read;
    for (const TSourceTrack &Track : ParseTrackListing(Listing)) {
        QStringList Words = {QString::number(Track.Index),
                             Track.Kind == TTrackKind::Sound ? QStringLiteral("sound") : QStringLiteral("subtitle"),
                             Track.Codec, QString::number(Track.Channels),
                             Track.Default ? QStringLiteral("yes") : QStringLiteral("no"), Track.Language, Track.Title};
        // An empty language or title drops out, since a null string equals an empty one: stream 3
        // of the first row reads "subtitle subrip 0 no" with no trailing blanks.
        Words.removeAll(QString());
        Read << Words.join(u' ');
    }
    QCOMPARE(Read, Expected);
}

void TestTracks::DefaultAndSomethingToChoose()
{
    // The constant is written for the shell, so its backslash pairs are made into real tabs and
    // line breaks here.
    const QList<TSourceTrack> Film = ParseTrackListing(QByteArray(FilmListing).replace("\\t", "\t").replace("\\n", "\n"));
    QCOMPARE(Film.size(), 4);
    // The answer is the stream's number in the source, not its place in the list: the flagged
    // sound is second there and has the number 2.
    QCOMPARE(DefaultSound(Film), 2);
    QVERIFY(TracksToChoose(Film));
    // With no sound flagged the first one listed is taken, here stream 4.
    const QList<TSourceTrack> NoDefault = ParseTrackListing("4\taudio\taac\t2\t0\t\t\n7\taudio\taac\t2\t0\t\t\n");
    QCOMPARE(DefaultSound(NoDefault), 4);
    QVERIFY(TracksToChoose(NoDefault));
    // A single sound without subtitles leaves nothing to decide.
    const QList<TSourceTrack> One = ParseTrackListing("1\taudio\taac\t2\t1\t\t\n");
    QVERIFY(!TracksToChoose(One));
    // -1 stands for no sound, the same value that a choice without a sound carries into the
    // command line.
    QCOMPARE(DefaultSound({}), -1);
    // One subtitle is enough for a choice, even with no sound at all, since it can be taken or
    // left.
    QVERIFY(TracksToChoose({Subtitle(2, "subrip")}));
}

void TestTracks::PicturesRefused_data()
{
    QTest::addColumn<QString>("Extension");
    QTest::addColumn<QList<int>>("Refused"); // of a DVD, a Blu-ray, a DVB and a text subtitle: 1 to 4

    QTest::newRow("mp4 takes text only") << "mp4" << QList<int>{1, 2, 3};
    QTest::newRow("mov takes text only") << "mov" << QList<int>{1, 2, 3};
    QTest::newRow("mkv takes all") << "mkv" << QList<int>{};
    // A format that holds no subtitles leaves them out without refusing, so the list is empty here
    // for another reason than with MKV.
    QTest::newRow("avi holds none: nothing to refuse") << "avi" << QList<int>{};
    QTest::newRow("mp3 holds none") << "mp3" << QList<int>{};
}

// What is refused hangs on the codec and the output format together: for MP4 the three picture
// codecs come back by number and the text one, 4, does not.
void TestTracks::PicturesRefused()
{
    QFETCH(QString, Extension);
    QFETCH(QList<int>, Refused);
    const TTrackChoice Choice{1, {Subtitle(1, "dvd_subtitle"), Subtitle(2, "hdmv_pgs_subtitle"),
                                  Subtitle(3, "dvb_subtitle"), Subtitle(4, "subrip")}};
    QList<int> Found;
    for (const TSourceTrack &Track : RefusedSubtitles(Choice, FormatOfExtension(Extension.toStdString())))
        Found << Track.Index;
    QCOMPARE(Found, Refused);
}

void TestTracks::ChoiceGoesToTheFrontOnly_data()
{
    QTest::addColumn<QString>("Extension");
    QTest::addColumn<int>("Sound");
    QTest::addColumn<QStringList>("Words"); // before the output

    QTest::newRow("mkv: a sound and two subtitles")
        << "mkv" << 2 << QStringList{"-rendolia-sound", "2", "-rendolia-subtitle", "3", "-rendolia-subtitle", "4"};
    QTest::newRow("mp4: the same") << "mp4" << 2
                                   << QStringList{"-rendolia-sound", "2", "-rendolia-subtitle", "3",
                                                  "-rendolia-subtitle", "4"};
    // The same two subtitles are chosen in each row; for AVI they are dropped from the line with
    // no word of them left.
    QTest::newRow("avi: the sound, no subtitles") << "avi" << 2 << QStringList{"-rendolia-sound", "2"};
    // A sound of -1 adds no -rendolia-sound at all, rather than passing the -1 on.
    QTest::newRow("no sound: the subtitles alone")
        << "mkv" << -1 << QStringList{"-rendolia-subtitle", "3", "-rendolia-subtitle", "4"};
}

void TestTracks::ChoiceGoesToTheFrontOnly()
{
    QFETCH(QString, Extension);
    QFETCH(int, Sound);
    QFETCH(QStringList, Words);
    // The paths need not exist, because only the command line is built and nothing is run.
    ConversionRequest Request{"/v/film.mkv", "/v/new." + Extension, "", true, 8, "/opt/r/ffmpeg"};
    // The plain line is the one a user who never chooses gets, word for word.
    QStringList Expected = MakeCommandLine(Request).Arguments;
    // The output is the last argument, so each word goes in just before it and the words keep
    // their order: "a out" becomes "a W1 out", then "a W1 W2 out".
    for (const QString &Word : Words)
        Expected.insert(Expected.size() - 1, Word);
    // Set only after the plain line was taken above; otherwise both sides would hold the track
    // words and the comparison would prove nothing.
    Request.Tracks = TTrackChoice{Sound, {Subtitle(3, "subrip"), Subtitle(4, "ass")}};
    QCOMPARE(MakeCommandLine(Request).Arguments, Expected);
    // With a size limit too, each keeps its words.
    Request.SizeLimit = 1000000;
    const QStringList Both = MakeCommandLine(Request).Arguments;
    // With a size limit three arguments follow the track words in place of one. For six words that
    // means the places from size - 9 to size - 4.
    QCOMPARE(Both.mid(Both.size() - 3 - Words.size(), Words.size()), Words);
}

// Takes the whole way with real programs: the front reads the film, TTrackQuery parses its answer,
// and the flags and tags written by MakeFilm have to come out again.
void TestTracks::FrontTellsARealSource()
{
    TTrackQuery Query;
    QSignalSpy Known(&Query, &TTrackQuery::Known);
    Query.Ask(Front, FFilm);
    // The wait counts just a signal that comes while it runs the event loop, so the query has to
    // answer after Ask has returned, not from within it.
    QVERIFY(Known.wait(30000));
    QCOMPARE(Known.first().at(0).toString(), FFilm);
    const auto Tracks = Known.first().at(1).value<QList<TSourceTrack>>();
    QCOMPARE(Tracks.size(), 4);
    // Number, kind, codec, channels, default, language and title, in this order; subtitles have 0
    // channels.
    QCOMPARE(Tracks[0], (TSourceTrack{1, TTrackKind::Sound, "aac", 1, false, "eng", ""}));
    // The default mark comes from the film's disposition, and the '|' in the title has to outlive
    // the front's listing.
    QCOMPARE(Tracks[1], (TSourceTrack{2, TTrackKind::Sound, "aac", 2, true, "rus", QString::fromUtf8("Дубляж | полный")}));
    QCOMPARE(Tracks[2], (TSourceTrack{3, TTrackKind::Subtitle, "subrip", 0, false, "eng", ""}));
    QCOMPARE(Tracks[3], (TSourceTrack{4, TTrackKind::Subtitle, "subrip", 0, false, "rus", ""}));
}

void TestTracks::UnreadableSources_data()
{
    QTest::addColumn<QString>("Kind");
    QTest::newRow("not a video") << "text";
    // Has no branch in the test: the fresh folder simply holds no clip.mkv.
    QTest::newRow("missing") << "missing";
    QTest::newRow("a FIFO, never opened") << "fifo";
    QTest::newRow("no converter") << "no converter";
}

// Each way of failing has to end in one plain answer, Unknown with the source's path, so that
// whoever asked is not left waiting.
void TestTracks::UnreadableSources()
{
    QFETCH(QString, Kind);
    QTemporaryDir Dir;
    QString Source = Dir.filePath(QStringLiteral("clip.mkv"));
    QString Converter = Front;
    if (Kind == u"text")
        Touch(Source, "not a video at all");
    else if (Kind == u"fifo")
        QCOMPARE(mkfifo(QFile::encodeName(Source).constData(), 0600), 0);
    else if (Kind == u"no converter")
        Converter = Dir.filePath(QStringLiteral("none"));
    TTrackQuery Query;
    // Both spies are in place before the question, so that an answer of either kind is counted.
    QSignalSpy Known(&Query, &TTrackQuery::Known);
    QSignalSpy Unknown(&Query, &TTrackQuery::Unknown);
    // A FIFO that were opened would hold the probe until someone writes: the answer would not come.
    Query.Ask(Converter, Source);
    QVERIFY(Unknown.wait(30000));
    QCOMPARE(Unknown.first().at(0).toString(), Source);
    // A source is told as known or as unknown, not as both.
    QCOMPARE(Known.count(), 0);
}

void TestTracks::TheSourceIsNeverTheQuestionsOutput()
{
    // A converter that takes its last word for its output, as any plain one does.
    QTemporaryDir Dir;
    // Writes an x to its last argument. Were the source the last word of the question, its bytes
    // would be replaced and the comparison at the end would fail.
    const QString Writer = WriteScript(Dir, QStringLiteral("ffmpeg"), "for a in \"$@\"; do last=$a; done; printf x > \"$last\"");
    const QString Source = Touch(Dir.filePath(QStringLiteral("clip.mkv")), "the user's video");
    TTrackQuery Query;
    QSignalSpy Known(&Query, &TTrackQuery::Known);
    Query.Ask(Writer, Source);
    // The script lists no track, yet it ends without an error, and that counts as an answer.
    // Waiting for it also makes sure the script has run before the source is looked at.
    QVERIFY(Known.wait(20000));
    QCOMPARE(FileBytes(Source), QByteArray("the user's video"));
}

void TestTracks::ANewQuestionDropsTheOld()
{
    // The first source takes long to tell: only the second one's answer comes.
    QTemporaryDir Dir;
    // The source's path is the third argument of a question, so the script tells the slow one by
    // $3. With exec the sleep takes the shell's place, so that ending the process ends the sleep
    // too and leaves no child behind.
    const QString Slow = WriteScript(Dir, QStringLiteral("ffmpeg"),
                                     "case \"$3\" in *slow*) exec sleep 30;; esac\nprintf '1\\taudio\\taac\\t2\\t1\\t\\t\\n'");
    TTrackQuery Query;
    QSignalSpy Known(&Query, &TTrackQuery::Known);
    QSignalSpy Unknown(&Query, &TTrackQuery::Unknown);
    Query.Ask(Slow, QStringLiteral("/v/slow.mkv"));
    // Asked before the event loop has run again, while the first question is still open.
    Query.Ask(Slow, QStringLiteral("/v/quick.mkv"));
    QVERIFY(Known.wait(20000));
    QCOMPARE(Known.first().at(0).toString(), QStringLiteral("/v/quick.mkv"));
    // The dropped question ends in silence: stopping its converter must not be told as a source
    // that could not be read.
    QCOMPARE(Unknown.count(), 0);
    QCOMPARE(Known.count(), 1);
}

void TestTracks::ChosenTracksInRealFiles_data()
{
    QTest::addColumn<QString>("Extension");
    QTest::addColumn<int>("Sound");
    QTest::addColumn<QList<int>>("Subtitles");
    QTest::addColumn<QStringList>("Expected");

    QTest::newRow("mkv, English sound, no subtitles") << "mkv" << 1 << QList<int>{} << QStringList{"video", "audio 1 eng"};
    // Both subtitles are kept as subrip here, while MP4 and MOV below turn them into mov_text,
    // their own kind of text subtitle.
    QTest::newRow("mkv, Russian sound, both subtitles")
        << "mkv" << 2 << QList<int>{3, 4}
        << QStringList{"video", "audio 2 rus", "subtitle subrip eng", "subtitle subrip rus"};
    QTest::newRow("mkv, English sound, Russian subtitles")
        << "mkv" << 1 << QList<int>{4} << QStringList{"video", "audio 1 eng", "subtitle subrip rus"};
    QTest::newRow("mp4, English sound, both subtitles")
        << "mp4" << 1 << QList<int>{3, 4}
        << QStringList{"video", "audio 1 eng", "subtitle mov_text eng", "subtitle mov_text rus"};
    QTest::newRow("mp4, Russian sound, English subtitles")
        << "mp4" << 2 << QList<int>{3} << QStringList{"video", "audio 2 rus", "subtitle mov_text eng"};
    QTest::newRow("mp4, English sound, no subtitles") << "mp4" << 1 << QList<int>{} << QStringList{"video", "audio 1 eng"};
    QTest::newRow("mov, Russian sound, Russian subtitles")
        << "mov" << 2 << QList<int>{4} << QStringList{"video", "audio 2 rus", "subtitle mov_text rus"};
    // AVI keeps no language in this listing, so the channel count tells the sounds apart: "audio
    // 1" is the English mono, and the Russian one would read "audio 2".
    QTest::newRow("avi holds no subtitles: the sound alone")
        << "avi" << 1 << QList<int>{3, 4} << QStringList{"video", "audio 1"};
    // A format for sound alone: neither the picture nor the chosen subtitle may reach the file.
    QTest::newRow("mp3: the English sound") << "mp3" << 1 << QList<int>{3} << QStringList{"audio 1"};
}

// Converts the film with the real front and reads the result with ffprobe, so it proves that the
// words checked in ChoiceGoesToTheFrontOnly have the effect they are meant for.
void TestTracks::ChosenTracksInRealFiles()
{
    QFETCH(QString, Extension);
    QFETCH(int, Sound);
    QFETCH(QList<int>, Subtitles);
    QFETCH(QStringList, Expected);
    QTemporaryDir Dir;
    ConversionRequest Request{FFilm, Dir.filePath(QStringLiteral("new.") + Extension), "", true, 3, Front};
    TTrackChoice Choice{Sound, {}};
    // Both subtitles of the film are subrip, so one codec name fits either number.
    for (const int Index : Subtitles)
        Choice.Subtitles << Subtitle(Index, "subrip");
    Request.Tracks = Choice;
    QCOMPARE(RunToEnd(MakeCommandLine(Request)), 0);
    // The order counts as well: picture, sound, then the subtitles by their number in the source.
    QCOMPARE(StreamsOf(Request.OutputPath), Expected);
}

// A track number means something only within one source, so a choice that comes along with a list
// of files must not be passed to any of their runs.
void TestTracks::AListKeepsEachFilesDefault()
{
    QTemporaryDir Dir;
    const QString Noted = Dir.filePath(QStringLiteral("arguments.txt"));
    // Appends with >> because two runs write to the same file; the second would otherwise wipe out
    // the first. Both runs end with 1, so the session also has to go on after a failed file.
    const QString Converter = WriteScript(Dir, QStringLiteral("ffmpeg"),
                                          "printf '%s\\n' \"$@\" >> '" + QFile::encodeName(Noted) + "'; exit 1");
    TConversionQueue Queue;
    Queue.Add({Touch(Dir.filePath(QStringLiteral("a.mkv")), "a"), Touch(Dir.filePath(QStringLiteral("b.mkv")), "b")});
    ConversionRequest Choices{"", "", "", true, 8, Converter};
    // A choice that would give track words for a single source, so their absence below is the
    // session's doing.
    Choices.Tracks = TTrackChoice{2, {Subtitle(3, "subrip")}};
    TConversionSession Session(Queue, Choices, QStringLiteral("MP4"), TCacheFolder::Open(), 0);
    QSignalSpy Ended(&Session, &TConversionSession::Ended);
    QVERIFY(Session.Start());
    QVERIFY(Ended.wait(30000));
    const QString Arguments = QString::fromUtf8(FileBytes(Noted));
    // The word stands once in each run's arguments, which makes it a count of the runs. Without
    // this check a session that ran nothing would pass the next one.
    QCOMPARE(Arguments.count(QStringLiteral("-threads")), 2); // both files ran
    QVERIFY2(!Arguments.contains(u"-rendolia-"), qPrintable(Arguments));
}

void TestTracks::ButtonFollowsTheSource()
{
    const QString Noted = FFolder->File(QStringLiteral("arguments.txt"));
    FFolder->SetConverter(TellingConverter(FilmListing, Noted));
    const QString Film = Touch(FFolder->File(QStringLiteral("film.mkv")), "film");
    const QString Other = Touch(FFolder->File(QStringLiteral("other.mkv")), "other");
    auto Form = MakeForm(*FFolder, FDesktop);
    auto *Button = Find<QPushButton>(*Form, "TracksBitBtn");
    // Without a source the button is off but still shows its usual hint.
    QVERIFY(!Button->isEnabled());
    QCOMPARE(Button->toolTip(), Form->Message(MsgTracksHint));

    DropSource(*Form, Film);
    // The tracks are asked for in a process of their own, so the button comes on some time after
    // the drop.
    QTRY_VERIFY(Button->isEnabled());
    QCOMPARE(Button->toolTip(), Form->Message(MsgTracksHint));

    // One sound and no subtitles: nothing to choose, and the hint says so.
    FFolder->SetConverter(TellingConverter("1\\taudio\\taac\\t2\\t1\\t\\t\\n", Noted));
    DropSource(*Form, Other);
    // The hint is waited for, not the button's state: a disabled button alone would not tell
    // whether the answer has come.
    QTRY_COMPARE(Button->toolTip(), Form->Message(MsgTracksNothingToChoose));
    QVERIFY(!Button->isEnabled());

    // A list: each file keeps its own tracks.
    FFolder->SetConverter(TellingConverter(FilmListing, Noted));
    Form->OpenFiles({Film, Other});
    // Compared without waiting, as a list's hint has to be there as soon as OpenFiles returns.
    QCOMPARE(Button->toolTip(), Form->Message(MsgTracksForList));
    QVERIFY(!Button->isEnabled());
}

void TestTracks::ChoiceReachesTheRun()
{
    const QString Noted = FFolder->File(QStringLiteral("arguments.txt"));
    FFolder->SetConverter(TellingConverter(FilmListing, Noted));
    const QString Film = Touch(FFolder->File(QStringLiteral("film.mkv")), "film");
    auto Form = MakeForm(*FFolder, FDesktop, Film);
    auto *Button = Find<QPushButton>(*Form, "TracksBitBtn");
    // The source has to be read before the first run, or the absence of track words would only
    // show that no tracks were known yet.
    QTRY_VERIFY(Button->isEnabled());

    // Never opened: the line of a user who never chooses.
    ConvertAndWait(*Form);
    QVERIFY(!QString::fromUtf8(FileBytes(Noted)).contains(u"-rendolia-"));

    // Cancel keeps no choice.
    Button->click();
    auto *Dialog = Find<QDialog>(*Form, "TracksDialog");
    auto *Sound = Find<QComboBox>(*Dialog, "SoundTrackComboBox");
    QCOMPARE(Sound->count(), 2);
    QCOMPARE(Sound->currentData().toInt(), 2); // the source's default
    // A change away from the default, so that a choice wrongly kept after the cancel would show in
    // the next line.
    Sound->setCurrentIndex(0);
    Dialog->reject();
    ConvertAndWait(*Form);
    QVERIFY(!QString::fromUtf8(FileBytes(Noted)).contains(u"-rendolia-"));

    // The English sound and the text subtitles into MP4.
    Button->click();
    // Looked up again, since the earlier pointer belongs to the dialog that was cancelled.
    Dialog = Find<QDialog>(*Form, "TracksDialog");
    Find<QComboBox>(*Dialog, "SoundTrackComboBox")->setCurrentIndex(0);
    auto *Subtitles = Find<QListWidget>(*Dialog, "SubtitleTrackList");
    QCOMPARE(Subtitles->count(), 2);
    // The first row of the list is stream 3, just as the first row of the sounds is stream 1; the
    // run has to get these numbers and not the rows.
    Subtitles->item(0)->setCheckState(Qt::Checked);
    Dialog->accept();
    ConvertAndWait(*Form);
    const QStringList Arguments = QString::fromUtf8(FileBytes(Noted)).split(u'\n', Qt::SkipEmptyParts);
    // The last argument is compared with itself, so its path does not matter; what is checked is
    // that the four track words stand right before it.
    QCOMPARE(Arguments.mid(Arguments.size() - 5),
             (QStringList{"-rendolia-sound", "1", "-rendolia-subtitle", "3", Arguments.last()}));

    // Another source starts from its own default again.
    const QString Other = Touch(FFolder->File(QStringLiteral("other.mkv")), "other");
    // The numbers chosen for the film would mean other tracks here, so a new source has to drop
    // them.
    DropSource(*Form, Other);
    QTRY_VERIFY(Button->isEnabled());
    ConvertAndWait(*Form);
    QVERIFY(!QString::fromUtf8(FileBytes(Noted)).contains(u"-rendolia-"));
}

// Chooses a picture subtitle while the format can hold it and changes the format afterwards, the
// way by which a refused pair can come about although the dialog does not offer it.
void TestTracks::PicturesIntoMp4RefusedBeforeTheRun()
{
    const QString Noted = FFolder->File(QStringLiteral("arguments.txt"));
    FFolder->SetConverter(TellingConverter(FilmListing, Noted));
    const QString Film = Touch(FFolder->File(QStringLiteral("film.mkv")), "film");
    auto Form = MakeForm(*FFolder, FDesktop, Film);
    auto *Formats = Find<QComboBox>(*Form, "OutFormatComboBox");
    // Found by its extension, so the test does not hang on the order of the formats.
    Formats->setCurrentIndex(Formats->findData(QStringLiteral("mkv")));
    auto *Button = Find<QPushButton>(*Form, "TracksBitBtn");
    QTRY_VERIFY(Button->isEnabled());
    Button->click();
    auto *Dialog = Find<QDialog>(*Form, "TracksDialog");
    auto *Subtitles = Find<QListWidget>(*Dialog, "SubtitleTrackList");
    QVERIFY(Subtitles->item(1)->flags() & Qt::ItemIsEnabled); // MKV takes pictures
    Subtitles->item(1)->setCheckState(Qt::Checked);
    Dialog->accept();

    Formats->setCurrentIndex(Formats->findData(QStringLiteral("mp4")));
    Find<QPushButton>(*Form, "ConvertBitBtn")->click();
    QCOMPARE(FDesktop->Messages.size(), 1);
    // The message names the format by its caption and the subtitle by codec and language, so that
    // the user knows which one to take out.
    QCOMPARE(FDesktop->Messages.first(),
             FillTemplate(Form->Message(MsgPictureSubtitlesRefused), "MP4", "dvd_subtitle (fre)"));
    QVERIFY(!QFile::exists(Noted)); // nothing started
    // A refusal has to leave the window ready for another try, not as if a run were going on.
    QVERIFY(Find<QPushButton>(*Form, "ConvertBitBtn")->isEnabled());

    // In the dialog MP4 offers the picture only to be taken out.
    Button->click();
    Dialog = Find<QDialog>(*Form, "TracksDialog");
    Subtitles = Find<QListWidget>(*Dialog, "SubtitleTrackList");
    Subtitles->item(1)->setCheckState(Qt::Unchecked);
    Dialog->accept();
    ConvertAndWait(*Form);
    // Accepting the dialog makes even the default sound an explicit choice, unlike a dialog that
    // was never opened. The line breaks around the 2 make it match a whole argument.
    QVERIFY(QString::fromUtf8(FileBytes(Noted)).contains(u"-rendolia-sound\n2\n"));
    QVERIFY(!QString::fromUtf8(FileBytes(Noted)).contains(u"-rendolia-subtitle"));
}

void TestTracks::DialogSaysWhatTheFormatHolds_data()
{
    QTest::addColumn<QString>("Extension");
    QTest::addColumn<bool>("ListEnabled");
    QTest::addColumn<bool>("PictureOffered");
    QTest::addColumn<int>("Note"); // the note's message key; 0: none

    QTest::newRow("mkv: all kinds") << "mkv" << true << true << 0;
    QTest::newRow("mp4: text only") << "mp4" << true << false << int(MsgTextSubtitlesOnly);
    QTest::newRow("mov: text only") << "mov" << true << false << int(MsgTextSubtitlesOnly);
    QTest::newRow("avi: none") << "avi" << false << false << int(MsgNoSubtitlesInFormat);
    QTest::newRow("mpg: none") << "mpg" << false << false << int(MsgNoSubtitlesInFormat);
}

void TestTracks::DialogSaysWhatTheFormatHolds()
{
    QFETCH(QString, Extension);
    QFETCH(bool, ListEnabled);
    QFETCH(bool, PictureOffered);
    QFETCH(int, Note);
    // Fixed texts of the test's own, so that what is expected does not hang on the program's
    // translations.
    const TTrackTexts Texts{"Tracks", "Sound:", "Subtitles:", "default", "mono", "stereo", "%1 channels",
                            "%1 holds none", "%1 holds text only"};
    const QList<TSourceTrack> Tracks =
        ParseTrackListing(QByteArray(FilmListing).replace("\\t", "\t").replace("\\n", "\n"));
    const TOutputFormat *Format = FormatOfExtension(Extension.toStdString());
    // Starts with sound 2 and no subtitles, without a window as its parent.
    TTracksDialog Dialog(Tracks, {2, {}}, Format, Texts, nullptr);
    auto *Subtitles = Find<QListWidget>(Dialog, "SubtitleTrackList");
    QCOMPARE(Subtitles->isEnabled(), ListEnabled);
    // For AVI and MPG the list as a whole is off, which settles it whatever the row itself says;
    // for MP4 and MOV the list is on and just the picture's row is off.
    QCOMPARE(ListEnabled && (Subtitles->item(1)->flags() & Qt::ItemIsEnabled), PictureOffered);
    QVERIFY(Subtitles->item(0)->flags() & Qt::ItemIsEnabled);
    // A null result is a valid outcome here: MKV holds both kinds and needs no note, which the
    // comparison below takes as an empty text.
    auto *Shown = Dialog.findChild<QLabel *>(QStringLiteral("SubtitleNote"));
    const QString Caption = QString::fromUtf8(Format->Caption);
    QCOMPARE(Shown ? Shown->text() : QString(),
             Note == 0 ? QString()
                       : FillTemplate(Note == MsgTextSubtitlesOnly ? Texts.TextSubtitlesOnly : Texts.NoSubtitlesInFormat,
                                      Caption));
    // Each track as the list names it.
    QCOMPARE(Find<QComboBox>(Dialog, "SoundTrackComboBox")->itemText(1),
             QString::fromUtf8("2: Русский · ac3 · 6 channels · Dub · default"));
    // The number is the place in the list and not the stream's: this subtitle is stream 3 of the
    // source and still reads "1".
    QCOMPARE(Subtitles->item(0)->text(), QStringLiteral("1: English · subrip"));
}

// Goes from the button to the finished run by keys alone, so the order of the steps matters: each
// one starts from the focus that the one before it left.
void TestTracks::KeyboardAndScreenReader()
{
    const QString Noted = FFolder->File(QStringLiteral("arguments.txt"));
    FFolder->SetConverter(TellingConverter(FilmListing, Noted));
    const QString Film = Touch(FFolder->File(QStringLiteral("film.mkv")), "film");
    auto Form = MakeForm(*FFolder, FDesktop, Film);
    Form->show();
    // Focus is given only within an active window; without this wait the focus checks below would
    // depend on the desktop's timing.
    QVERIFY(QTest::qWaitForWindowActive(Form.get()));
    auto *Button = Find<QPushButton>(*Form, "TracksBitBtn");
    QTRY_VERIFY(Button->isEnabled());
    // Read out by its caption, its hint as the description.
    QAccessibleInterface *Interface = QAccessible::queryAccessibleInterface(Button);
    // The '&' only marks the shortcut letter in the caption and must not be part of what is read
    // out.
    QCOMPARE(Interface->text(QAccessible::Name), Button->text().remove(u'&'));
    QCOMPARE(Interface->text(QAccessible::Description), Form->Message(MsgTracksHint));
    // Tab from Open reaches it.
    auto *Open = Find<QPushButton>(*Form, "OpenBitBtn");
    Open->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Open, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Button);
    // Space opens the dialog; its lists are reached by the labels' keys, Escape closes it.
    QTest::keyClick(Button, Qt::Key_Space);
    auto *Dialog = Find<QDialog>(*Form, "TracksDialog");
    QTRY_VERIFY(Dialog->isVisible());
    auto *Sound = Find<QComboBox>(*Dialog, "SoundTrackComboBox");
    auto *Subtitles = Find<QListWidget>(*Dialog, "SubtitleTrackList");
    // A label passes its key on to its buddy, so each control needs a label that both points to it
    // and has an '&' in its text. A missing label fails the check instead of being read through a
    // null pointer.
    for (QWidget *Control : {static_cast<QWidget *>(Sound), static_cast<QWidget *>(Subtitles)}) {
        QLabel *Label = nullptr;
        for (QLabel *Candidate : Dialog->findChildren<QLabel *>())
            if (Candidate->buddy() == Control)
                Label = Candidate;
        QVERIFY(Label && Label->text().contains(u'&'));
    }
    // The sounds come first in the dialog, so a single Tab from there has to lead to the
    // subtitles.
    QTRY_COMPARE(QApplication::focusWidget(), Sound);
    QTest::keyClick(Sound, Qt::Key_Down);
    QTest::keyClick(Sound, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Subtitles);
    QTest::keyClick(Subtitles, Qt::Key_Space); // the first subtitle
    QTest::keyClick(Subtitles, Qt::Key_Return);
    // Waits until the dialog is gone from the form, not merely hidden, before the run is started.
    QTRY_VERIFY(!Form->findChild<QDialog *>(QStringLiteral("TracksDialog")));
    ConvertAndWait(*Form);
    // Shows that Return accepted the dialog, as cancelling would have kept no choice: the first
    // row, ticked with Space, arrives as stream 3.
    QVERIFY(QString::fromUtf8(FileBytes(Noted)).contains(u"-rendolia-subtitle\n3\n"));
}

// Makes the main function with a QApplication, which the widgets need. The moc output has to be
// included after it because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_MAIN(TestTracks)
#include "tst_tracks.moc"
