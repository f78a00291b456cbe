// A part of the source: the times as typed, their check against the source's
// length, the part's words in the converter front's hands, and real cuts
// made by Debian's ffmpeg through the front, checked for length and sync.
#include "CommandLine.h"
#include "InputCut.h"
#include "SourceLengthQuery.h"
#include "TestTools.h"
#include "VideoPart.h"

#include <QRegularExpression>
#include <QtTest>

#include <cmath>

using namespace rendolia;

namespace {

// The two literals join without a separator, so the macro must itself end in a slash. The tests
// convert through this program, while EngineLog and FileDuration start ffmpeg and ffprobe by bare
// name from the search path, so films are made and measured apart from the front.
const QString Front = QStringLiteral(RENDOLIA_PROGRAM_DIR "ffmpeg");

// The engine's messages of a run, or empty text when it failed.
QString EngineLog(const QStringList &Arguments)
{
    // A start that fails, a run past four minutes and a non-zero exit code all give a null string,
    // which RealCuts tells apart with isNull. FirstMarks simply finds no marks in it.
    QProcess Ffmpeg;
    // Without the statistics the log holds whole lines, which FirstMarks can split at line ends
    // and match one by one.
    Ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-nostats"} + Arguments);
    if (!Ffmpeg.waitForFinished(240000) || Ffmpeg.exitCode() != 0)
        return QString();
    return QString::fromUtf8(Ffmpeg.readAllStandardError());
}

double FileDuration(const QString &Path)
{
    QProcess Probe;
    Probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", Path});
    // A probe that fails, or prints something that is no number, ends up as 0. The shortest part
    // in RealCuts is 3.6 s, so a 0 cannot pass its length check.
    if (!Probe.waitForFinished(60000))
        return 0;
    return QString::fromLatin1(Probe.readAllStandardOutput()).trimmed().toDouble();
}

// Where the first flash and the first beep come in a file, both read in one
// pass so that the streams keep their offsets.
struct TMarks {
    // Optional, because a mark at 0 s must differ from one that was not found.
    std::optional<double> Flash;
    std::optional<double> Beep;
};
TMarks FirstMarks(const QString &Path, bool Picture)
{
    // The options after the input belong to the output that follows them, so each "-map ... -f
    // null -" group is an output of its own, both fed from the same reading of the file.
    QStringList Words{"-i", Path};
    // A file with sound alone has no 0:v:0 to map; asking for it would fail the whole run and lose
    // the beep as well.
    if (Picture)
        Words << QStringList{"-map", "0:v:0", "-vf", "signalstats,metadata=mode=print:key=lavfi.signalstats.YAVG",
                             "-f", "null", "-"};
    Words << QStringList{"-map", "0:a:0", "-af", "silencedetect=noise=-30dB:duration=0.05", "-f", "null", "-"};
    TMarks Marks;
    // The filter prints a frame's time on one line and its brightness on a later one, so the time
    // is carried over until the brightness that belongs to it arrives.
    double FrameTime = 0;
    static const QRegularExpression Time(QStringLiteral("pts_time:([-0-9.]+)"));
    static const QRegularExpression Bright(QStringLiteral("lavfi\\.signalstats\\.YAVG=([0-9.]+)"));
    static const QRegularExpression SoundStart(QStringLiteral("silence_end: ([-0-9.]+)"));
    for (const QString &Line : EngineLog(Words).split(u'\n')) {
        if (const auto Match = Time.match(Line); Match.hasMatch())
            FrameTime = Match.captured(1).toDouble();
        // YAVG is the mean luma of the frame, from 0 to 255 for 8-bit video. A flash turns the
        // whole frame white and all others are black, so the halfway value separates them even
        // after lossy coding. Later flashes are ignored.
        if (const auto Match = Bright.match(Line); Match.hasMatch() && !Marks.Flash && Match.captured(1).toDouble() > 128)
            Marks.Flash = FrameTime;
        // A beep begins where a silence ends. This needs at least 0.05 s of silence ahead of the
        // first beep; the cuts in RealCuts_data leave 0.5 s or more.
        if (const auto Match = SoundStart.match(Line); Match.hasMatch() && !Marks.Beep)
            Marks.Beep = Match.captured(1).toDouble();
    }
    return Marks;
}

} // namespace

// Qt Test runs the private slots in the order declared, initTestCase first, and calls each test
// once for every row that the slot of the same name with _data has set up.
class TestVideoPart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void ReadTime_data();
    void ReadTime();
    void TimeText_data();
    void TimeText();
    void Check_data();
    void Check();
    void FrontTakesTheCut_data();
    void FrontTakesTheCut();
    void RealCuts_data();
    void RealCuts();
    void LengthFromTheConverter();

private:
    // Holds the films, clips, scripts and outputs of all tests, and is deleted with its content
    // when the test object goes.
    QTemporaryDir FDir;
    // Stays empty until a row of RealCuts has made the film; the later rows then share it.
    QString FFilm; // 30 s, key frames 10 s apart, a flash and a beep at each odd second
};

void TestVideoPart::initTestCase()
{
    // A failure here makes Qt Test skip the remaining tests, which could not write their files.
    QVERIFY(FDir.isValid());
}

void TestVideoPart::ReadTime_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<double>("Seconds"); // below 0: not a time

    QTest::newRow("seconds") << "83" << 83.0;
    QTest::newRow("seconds and a fraction") << "83.5" << 83.5;
    QTest::newRow("a comma for the point") << "83,25" << 83.25;
    QTest::newRow("minutes and seconds") << "1:23" << 83.0;
    QTest::newRow("hours, minutes, seconds") << "01:02:03" << 3723.0;
    QTest::newRow("hours with a fraction") << "1:02:03.5" << 3723.5;
    QTest::newRow("blanks around") << "  1:23 " << 83.0;
    QTest::newRow("zero") << "0" << 0.0;
    // The first field has no upper bound: 90 * 60 = 5400. A field that follows another must stay
    // below 60, which is why 1:75 and 1:60:00 are refused further down.
    QTest::newRow("many minutes alone") << "90:00" << 5400.0;
    QTest::newRow("seconds past 59 under minutes") << "1:75" << -1.0;
    QTest::newRow("minutes past 59 under hours") << "1:60:00" << -1.0;
    QTest::newRow("four fields") << "1:02:03:04" << -1.0;
    QTest::newRow("empty field") << "1::03" << -1.0;
    QTest::newRow("fraction before the last field") << "1.5:03" << -1.0;
    QTest::newRow("point without digits after") << "83." << -1.0;
    QTest::newRow("point first") << ".5" << -1.0;
    QTest::newRow("minus") << "-5" << -1.0;
    QTest::newRow("plus") << "+5" << -1.0;
    QTest::newRow("letters") << "1m23s" << -1.0;
    // These are Arabic-Indic digits for 83. A check by Unicode's digit class would let them
    // through; the reader must take ASCII digits alone.
    QTest::newRow("other digits") << QString::fromUtf8("٨٣") << -1.0;
    QTest::newRow("exponent") << "1e3" << -1.0;
    QTest::newRow("empty") << "" << -1.0;
    QTest::newRow("too long to be a time") << "99999999999999999999" << -1.0;
}

void TestVideoPart::ReadTime()
{
    QFETCH(QString, Text);
    QFETCH(double, Seconds);
    const std::optional<double> Read = ReadPartTime(Text);
    // Whether a time was read at all is compared first, so a refused text and a wrong value fail
    // at different lines, and the value is looked at only when there is one.
    QCOMPARE(Read.has_value(), Seconds >= 0);
    if (Read)
        QCOMPARE(*Read, Seconds);
}

void TestVideoPart::TimeText_data()
{
    QTest::addColumn<double>("Seconds");
    QTest::addColumn<QString>("Text");

    QTest::newRow("seconds") << 7.0 << "0:07";
    QTest::newRow("a fraction") << 83.5 << "1:23.5";
    QTest::newRow("hundredths") << 9.98 << "0:09.98";
    // The rounding has to come before the split into fields: 59.996 becomes 60.00 and then 1:00.
    // Splitting first would give 0:60, which ReadPartTime refuses.
    QTest::newRow("rounded to hundredths") << 59.996 << "1:00";
    QTest::newRow("hours") << 3723.25 << "1:02:03.25";
}

void TestVideoPart::TimeText()
{
    QFETCH(double, Seconds);
    QFETCH(QString, Text);
    // The text keeps hundredths at most, so the way back is compared with the rounded value:
    // 59.996 gives 1:00, and that reads as 60, not 59.996.
    QCOMPARE(PartTimeText(Seconds), Text);
    // Read back as typed.
    QCOMPARE(ReadPartTime(Text), std::optional(std::round(Seconds * 100) / 100));
}

void TestVideoPart::Check_data()
{
    QTest::addColumn<QString>("From");
    QTest::addColumn<QString>("To");
    QTest::addColumn<double>("Length"); // 0: not known
    QTest::addColumn<int>("Error");
    // Compared only in the rows without an error and those with ToPastEnd; in the others the
    // number has no effect.
    QTest::addColumn<double>("PartLength");

    const double Film = 100.0;
    QTest::newRow("both empty: the whole") << "" << "" << Film << int(TPartError::None) << 100.0;
    QTest::newRow("from a point") << "1:00" << "" << Film << int(TPartError::None) << 40.0;
    QTest::newRow("to a point") << "" << "30" << Film << int(TPartError::None) << 30.0;
    QTest::newRow("to the very end") << "10" << "1:40" << Film << int(TPartError::None) << 90.0;
    // An end 0.01 s past the source still counts as its end, and the part is 100 - 10 = 90 s, not
    // 90.01. A full second more, as in the 1:41 row, is an error.
    QTest::newRow("to the end as the engine rounds it") << "10" << "100.01" << Film << int(TPartError::None) << 90.0;
    QTest::newRow("from unreadable") << "1:75" << "" << Film << int(TPartError::FromUnreadable) << 100.0;
    QTest::newRow("to unreadable") << "" << "abc" << Film << int(TPartError::ToUnreadable) << 100.0;
    QTest::newRow("from past the end") << "2:00" << "" << Film << int(TPartError::FromPastEnd) << 0.0;
    QTest::newRow("from at the end") << "100" << "" << Film << int(TPartError::FromPastEnd) << 0.0;
    // Though reported as an error, this one still yields a usable part, which stops at the
    // source's end: 100 s, not 101.
    QTest::newRow("to past the end") << "" << "1:41" << Film << int(TPartError::ToPastEnd) << 100.0;
    QTest::newRow("to before from") << "50" << "40" << Film << int(TPartError::ToNotAfterFrom) << 0.0;
    QTest::newRow("to at from") << "50" << "0:50" << Film << int(TPartError::ToNotAfterFrom) << 0.0;
    QTest::newRow("to before from, length unknown") << "50" << "40" << 0.0 << int(TPartError::ToNotAfterFrom) << 0.0;
    // With no known length a start cannot be held against the end, so any start passes, and the
    // part's length stays unknown as 0. With both ends given it follows from them alone: 18030 -
    // 18000 = 30.
    QTest::newRow("far, length unknown") << "5:00:00" << "" << 0.0 << int(TPartError::None) << 0.0;
    QTest::newRow("far with an end, length unknown") << "5:00:00" << "5:00:30" << 0.0 << int(TPartError::None) << 30.0;
}

void TestVideoPart::Check()
{
    QFETCH(QString, From);
    QFETCH(QString, To);
    QFETCH(double, Length);
    QFETCH(int, Error);
    QFETCH(double, PartLength);
    const TPartCheck Checked = CheckPart(From, To, Length);
    QCOMPARE(int(Checked.Error), Error);
    // The column's variable hides the function of the same name, hence the namespace in the call.
    if (Checked.Error == TPartError::None || Checked.Error == TPartError::ToPastEnd)
        QCOMPARE(rendolia::PartLength(Checked.Part, Length), PartLength);
}

void TestVideoPart::FrontTakesTheCut_data()
{
    QTest::addColumn<QStringList>("Line");
    QTest::addColumn<QStringList>("Rest");   // the line without the cut
    QTest::addColumn<double>("Length");      // of the part of a 100 s source; below 0: no cut taken

    const QStringList Whole{"-i", "/v/-a.avi", "-qscale", "2", "/v/-a.mpg"};
    // The rows fix when a cut is taken: the options stand at the very start of the line, hold
    // plain seconds and are followed by the source. Otherwise the line stays untouched and the cut
    // is empty.
    QTest::newRow("no cut") << Whole << Whole << -1.0;
    QTest::newRow("start and length") << QStringList{"-ss", "12.5", "-t", "10"} + Whole << Whole << 10.0;
    QTest::newRow("start only") << QStringList{"-ss", "95"} + Whole << Whole << 5.0;
    QTest::newRow("length only") << QStringList{"-t", "30"} + Whole << Whole << 30.0;
    QTest::newRow("an end instead of a length") << QStringList{"-ss", "20", "-to", "50"} + Whole << Whole << 30.0;
    // The length is limited by what the source has left: 100 - 90 = 10 s, not the 60 asked for.
    QTest::newRow("length past the end") << QStringList{"-ss", "90", "-t", "60"} + Whole << Whole << 10.0;
    QTest::newRow("a clock is left to the engine")
        << QStringList{"-ss", "1:00"} + Whole << QStringList{"-ss", "1:00"} + Whole << -1.0;
    QTest::newRow("another option first") << QStringList{"-re", "-i", "x", "y"} << QStringList{"-re", "-i", "x", "y"}
                                          << -1.0;
    QTest::newRow("no source after it") << QStringList{"-ss", "5", "out.mp4"} << QStringList{"-ss", "5", "out.mp4"}
                                        << -1.0;
}

void TestVideoPart::FrontTakesTheCut()
{
    QFETCH(QStringList, Line);
    QFETCH(QStringList, Rest);
    QFETCH(double, Length);
    std::vector<std::string> Words;
    for (const QString &Word : Line)
        Words.push_back(Word.toStdString());
    // TakeInputCut removes the cut from Words in place, so the full line is copied beforehand for
    // the last check. That check is by word, so a cut given with -to must come back with -to, not
    // as the equal -t.
    const std::vector<std::string> Given = Words;
    const front::TInputCut Cut = front::TakeInputCut(Words);
    QStringList Left;
    for (const std::string &Word : Words)
        Left << QString::fromStdString(Word);
    QCOMPARE(Left, Rest);
    QCOMPARE(Cut.Empty(), Length < 0);
    if (Length >= 0)
        QCOMPARE(Cut.LengthIn(100), Length);
    // The engine gets the line back as it was given.
    QVERIFY(front::WithInputCut(Cut, Words) == Given);
}

void TestVideoPart::RealCuts_data()
{
    QTest::addColumn<QString>("Extension");
    QTest::addColumn<double>("From");
    QTest::addColumn<double>("To"); // below 0: to the end
    // The largest output in bytes; 0 sets no limit.
    QTest::addColumn<qint64>("Limit");

    // Flashes and beeps at 1, 3, 5, ... s; key frames at 0, 10 and 20 s.
    QTest::newRow("start, into mp4") << "mp4" << 0.0 << 4.5 << qint64(0);
    // The key frame before 12.3 s is at 10 s. A cut that began there would show its first flash
    // after 1 s instead of 0.7 s, far outside the tolerance.
    QTest::newRow("middle, between key frames, into mp4") << "mp4" << 12.3 << 17.6 << qint64(0);
    QTest::newRow("middle, over a key frame, into mkv") << "mkv" << 8.4 << 13.9 << qint64(0);
    QTest::newRow("middle into avi") << "avi" << 16.2 << 19.8 << qint64(0);
    QTest::newRow("middle into mpg") << "mpg" << 4.5 << 9.5 << qint64(0);
    QTest::newRow("end, into mov") << "mov" << 25.6 << -1.0 << qint64(0);
    QTest::newRow("middle under a size limit, into mp4") << "mp4" << 12.3 << 17.6 << qint64(60000);
    QTest::newRow("end, sound alone into mp3") << "mp3" << 22.5 << -1.0 << qint64(0);
}

void TestVideoPart::RealCuts()
{
    QFETCH(QString, Extension);
    QFETCH(double, From);
    QFETCH(double, To);
    QFETCH(qint64, Limit);
    constexpr double Length = 30;
    constexpr double Frame = 0.04; // 25 fps
    if (FFilm.isEmpty()) {
        const QString Film = FDir.filePath(QStringLiteral("film.mp4"));
        // The flash window of 0.035 s is shorter than a frame's 0.04 s, so one frame turns white:
        // the one at 1.00 s, not the one at 1.04 s. A key frame comes every 250 / 25 = 10 s, and
        // scenecut=0 keeps the flashes from adding others. The beep lasts 0.1 s.
        const QString Made = EngineLog(
            {"-y", "-f", "lavfi", "-i",
             "color=c=black:size=160x120:rate=25:duration=30,"
             "drawbox=color=white:thickness=fill:enable='between(mod(t,2),1,1.035)'",
             "-f", "lavfi", "-i", "aevalsrc='if(between(mod(t,2),1,1.1),sin(2*PI*1000*t),0)':s=48000:d=30", "-c:v",
             "libx264", "-preset", "ultrafast", "-x264-params", "keyint=250:min-keyint=250:scenecut=0", "-c:a",
             "aac", "-shortest", Film});
        // A failed check leaves the function before FFilm is set, so the next row tries to make
        // the film again.
        QVERIFY2(!Made.isNull(), "the film could not be made");
        FFilm = Film;
    }
    // The row's name keeps the outputs apart, and the file name starts with a dash and holds
    // blanks, so such names are tried in every real cut.
    const QString Output = FDir.filePath(QStringLiteral("-%1.%2").arg(QString::fromLatin1(QTest::currentDataTag()), Extension));
    ConversionRequest Request{FFilm, Output, QString(), true, 8, Front};
    Request.Part.From = From;
    // Left unset, the part runs to the end of the source.
    if (To >= 0)
        Request.Part.To = To;
    Request.SizeLimit = Limit;
    QCOMPARE(test::RunToEnd(MakeCommandLine(Request)), 0);
    if (Limit > 0)
        QVERIFY(QFileInfo(Output).size() <= Limit);

    const double Part = (To >= 0 ? To : Length) - From;
    const double Made = FileDuration(Output);
    // One frame plus 0.1 s is allowed, 0.14 s in all, since coded sound and picture end on whole
    // frames.
    QVERIFY2(std::abs(Made - Part) <= Frame + 0.1,
             qPrintable(QStringLiteral("%1 s made of a part of %2 s").arg(Made).arg(Part)));
    // The part starts where it was asked to, not at the key frame before it, and its sound with it.
    const double FirstMark = std::ceil((From - 1) / 2) * 2 + 1 - From;
    const bool Picture = Extension != u"mp3";
    // For a start at 12.3 s the first mark is due at ceil(11.3 / 2) * 2 + 1 - 12.3 = 13 - 12.3 =
    // 0.7 s into the output.
    const TMarks Marks = FirstMarks(Output, Picture);
    // Must come before the value is read: a failed check returns, so an empty optional is not
    // dereferenced below.
    QVERIFY2(Marks.Beep, "no beep found");
    QVERIFY2(std::abs(*Marks.Beep - FirstMark) <= Frame,
             qPrintable(QStringLiteral("the first beep at %1 s, not %2 s").arg(*Marks.Beep).arg(FirstMark)));
    if (Picture) {
        QVERIFY2(Marks.Flash, "no flash found");
        QVERIFY2(std::abs(*Marks.Flash - FirstMark) <= Frame,
                 qPrintable(QStringLiteral("the first flash at %1 s, not %2 s").arg(*Marks.Flash).arg(FirstMark)));
        // The two checks before would allow a beep one frame late with a flash one frame early,
        // 0.08 s apart; this one holds the offset itself to 0.04 s.
        QVERIFY2(std::abs(*Marks.Beep - *Marks.Flash) <= Frame,
                 qPrintable(QStringLiteral("the beep comes %1 s after the flash").arg(*Marks.Beep - *Marks.Flash)));
    }
}

void TestVideoPart::LengthFromTheConverter()
{
    // Named with a leading dash and a blank: still a path to the converter.
    const QString Clip = FDir.filePath(QStringLiteral("-clip 7 s.avi"));
    QVERIFY(test::MakeClip(Clip, 7));
    TSourceLengthQuery Query;
    // The spy must be connected before the first question. It keeps all answers in order, so the
    // second part of the test reads entry 1.
    QSignalSpy Known(&Query, &TSourceLengthQuery::Known);
    // A question asked again ends the one before: only the last is answered.
    Query.Ask(Front, FDir.filePath(QStringLiteral("other.avi")));
    Query.Ask(Front, Clip);
    QVERIFY(Known.wait(60000));
    // One entry, and for Clip, shows that the question about other.avi was dropped and not merely
    // answered earlier.
    QCOMPARE(Known.size(), 1);
    QCOMPARE(Known[0][0].toString(), Clip);
    QCOMPARE(Known[0][1].toDouble(), 7.0);

    // A converter that writes into the last word of its line leaves the source as it is.
    const QString Own = test::Touch(FDir.filePath(QStringLiteral("own.avi")), "the user's video");
    // The loop leaves the last argument in the variable, and the script overwrites that file
    // before it reports 9.5 s on standard error. The source's bytes survive only if its path is
    // not the last word of the query's command line.
    const QString Writer = test::WriteScript(FDir, QStringLiteral("writer"),
                                             "for a in \"$@\"; do last=$a; done; printf video > \"$last\"\n"
                                             "echo '  Duration: 00:00:09.50, start: 0.000000' >&2");
    Query.Ask(Writer, Own);
    QVERIFY(Known.wait(60000));
    QCOMPARE(Known[1][1].toDouble(), 9.5);
    QCOMPARE(test::FileBytes(Own), QByteArray("the user's video"));
}

// Runs on a core application without a display, which still supplies the event loop that the
// processes and Known.wait need.
QTEST_GUILESS_MAIN(TestVideoPart)
#include "tst_videopart.moc"
