// The measured progress of a run, read from the engine's own words.
#include "ProgressMeter.h"

#include <QtTest>

using namespace rendolia;

namespace {

// A duration of 100 s makes the seconds in a row's time= its percentage as well, so 40 s is 40 %.
// The stream and output lines after it must not be taken for progress.
const QByteArray Header51 =
    "Input #0, avi, from 'clip.avi':\n  Duration: 00:01:40.00, start: 0.000000, bitrate: 1205 kb/s\n"
    "  Stream #0:0: Video: mpeg4 (Simple Profile), yuv420p, 320x240, 25 fps\n"
    "Output #0, mp4, to 'clip.mp4':\n  Metadata:\n    encoder         : Lavf59.27.100\n";
// The same 100 s source, but here a stream mapping and a key prompt stand between the duration and
// the first progress line.
const QByteArray Header41 =
    "Input #0, avi, from 'clip.avi':\n  Duration: 00:01:40.00, start: 0.000000, bitrate: 1205 kb/s\n"
    "Stream mapping:\n  Stream #0:0 -> #0:0 (mpeg4 (native) -> h264 (libx264))\nPress [q] to stop, [?] for help\n";

} // namespace

class TestProgressMeter : public QObject {
    Q_OBJECT
private slots:
    void Measures_data();
    void Measures();
    void NeverBackwards();
    void PassesMakeOneRun();
    void SmallerFrameIsNoted();
    void PartIsTheWhole_data();
    void PartIsTheWhole();
    void TimeLeftAsPeopleSayIt_data();
    void TimeLeftAsPeopleSayIt();
};

void TestProgressMeter::Measures_data()
{
    // "|" splits the log into the pieces that successive slices read.
    QTest::addColumn<QByteArray>("Log");
    // -1 means that no share can be told; 0 is a real share.
    QTest::addColumn<int>("Percent");
    // -1 means unknown. It can stand beside a known share, since the share needs no speed.
    QTest::addColumn<int>("SecondsLeft");

    // 60 s are left, and at 10x they take 6 s.
    QTest::newRow("5.1 progress line") << Header51 + "frame= 1000 fps=250 q=28.0 size=    1024kB time=00:00:40.00 "
                                                     "bitrate= 209.7kbits/s speed=10.0x    \r"
                                       << 40 << 6;
    // The speed is padded with blanks after the equals sign, which must not spoil the number: 80 s
    // at 2x take 40 s.
    QTest::newRow("4.1 progress line") << Header41 + "frame=  500 fps=125 q=28.0 size=     512kB time=00:00:20.00 "
                                                     "bitrate= 209.7kbits/s speed=   2x    \r"
                                       << 20 << 40;
    // Without video the line has no frame= field, so a progress line cannot be known by that. 25 s
    // at 25x take 1 s.
    QTest::newRow("sound only") << Header51 + "size=     640kB time=00:01:15.00 bitrate= 128.0kbits/s speed=25x    \r"
                                << 75 << 1;
    QTest::newRow("time not known yet") << Header51 + "frame=    0 fps=0.0 q=0.0 size=       0kB time=N/A bitrate=N/A "
                                                      "speed=N/A    \r"
                                        << -1 << -1;
    // The time alone gives the share, 10 of 100 s.
    QTest::newRow("speed not known") << Header51 + "frame=  250 fps=0.0 q=28.0 size= 256kB time=00:00:10.00 "
                                                   "bitrate=N/A speed=N/A    \r"
                                     << 10 << -1;
    // A time below 0 counts as the start, not as an unknown time, so the share is 0 and not -1.
    QTest::newRow("just before the first frame") << Header51 + "frame=    1 fps=0.0 q=0.0 size=       0kB "
                                                               "time=-00:00:00.04 bitrate=N/A speed=N/A    \r"
                                                 << 0 << -1;
    // Hours are a plain count, not a clock's: 27 of 30 h is 90 %, and the other 3 h at 3x take
    // 3600 s.
    QTest::newRow("hours above 24") << QByteArray("  Duration: 30:00:00.00, start: 0.000000, bitrate: 1 kb/s\n"
                                                  "frame=1 time=27:00:00.00 bitrate=1kbits/s speed=3x\r")
                                    << 90 << 3600;
    // The start offset is not taken off the time: 5 of 10 s is half.
    QTest::newRow("source starting late") << QByteArray("  Duration: 00:00:10.00, start: 5.000000, bitrate: 8 kb/s\n"
                                                        "frame=125 time=00:00:05.00 bitrate=1kbits/s speed=1x\r")
                                          << 50 << 5;
    QTest::newRow("no duration (a stream)") << QByteArray("  Duration: N/A, start: 0.000000, bitrate: N/A\n"
                                                          "frame=125 time=00:00:05.00 bitrate=1kbits/s speed=1x\r")
                                            << -1 << -1;
    // Nothing can be divided by a length of 0, so it counts as no duration at all.
    QTest::newRow("duration zero") << QByteArray("  Duration: 00:00:00.00, start: 0.000000, bitrate: N/A\n"
                                                 "frame=125 time=00:00:05.00 bitrate=1kbits/s speed=1x\r")
                                   << -1 << -1;
    QTest::newRow("no header at all") << QByteArray("frame=125 time=00:00:05.00 bitrate=1kbits/s speed=1x\r") << -1
                                      << -1;
    // The second input lasts 600 s. Measured against that, 5 s would be 0 % instead of 50.
    QTest::newRow("only the first input's duration")
        << QByteArray("  Duration: 00:00:10.00, start: 0.0\nInput #1, wav:\n  Duration: 00:10:00.00, start: 0.0\n"
                      "frame=1 time=00:00:05.00 speed=1x\r")
        << 50 << 5;
    // The cuts fall inside the words Duration, time and speed, so the meter has to keep an
    // unfinished line and join it to the next piece.
    QTest::newRow("lines cut in the middle") << QByteArray("  Durat|ion: 00:01:40.00, st|art: 0.0\nframe=1 ti|me=00:00:"
                                                           "50.00 bitrate=1kbits/s spe|ed=5x\r")
                                             << 50 << 10;
    // The last line has no end yet. Its half-written time must not move the share from 50 or touch
    // the 10 s left.
    QTest::newRow("a cut line is not read before its end")
        << QByteArray("  Duration: 00:01:40.00, start: 0.0\nframe=1 time=00:00:50.00 speed=5x\rframe=2 time=00:01:3") << 50
        << 10;
    // Each carriage return ends a line, and the last finished one counts. A seconds field of 60 is
    // read as 60 s.
    QTest::newRow("the last of several lines, carriage returns only")
        << QByteArray("  Duration: 00:01:40.00, start: 0.0\r\nframe=1 time=00:00:10.00 speed=1x\rframe=2 time=00:00:30.00 "
                      "speed=1x\rframe=3 time=00:00:60.00 speed=1x\r")
        << 60 << 40;
    // 10.5 of 10 s would be 105 % with -0.5 s to go; the share stops at 99 and the time left at 0.
    QTest::newRow("past the end stays below 100") << QByteArray("  Duration: 00:00:10.00, start: 0.0\n"
                                                                "frame=1 time=00:00:10.50 speed=1x\r")
                                                  << 99 << 0;
    // Numbers no engine writes must still give a share and a time a person can read.
    QTest::newRow("a long time into a tiny duration") << QByteArray("  Duration: 00:00:00.01, start: 0.0\n"
                                                                    "frame=1 time=99:00:00.00 speed=1x\r")
                                                      << 99 << 0;
    // 99 h are 356400 s, and at 1e-06x they would take about 3.6e11 s, far more than a 32-bit int
    // holds. The result is capped before it becomes one.
    QTest::newRow("a speed near nothing") << QByteArray("  Duration: 99:00:00.00, start: 0.0\n"
                                                        "frame=1 time=00:00:00.00 speed=1e-06x\r")
                                          << 0 << TProgressMeter::MaxSecondsLeft;
    // In seconds this is more than a double can hold, so the line counts as one without a time.
    QTest::newRow("a time beyond any clock") << QByteArray("  Duration: 00:01:40.00, start: 0.0\n"
                                                           "frame=1 time=1e308:00:00.00 speed=1x\r")
                                             << -1 << -1;
    // The same for the duration: a good time of 50 s is no use without a length to measure it by.
    QTest::newRow("a duration beyond any clock") << QByteArray("  Duration: 1e308:00:00.00, start: 0.0\n"
                                                               "frame=1 time=00:00:50.00 speed=1x\r")
                                                 << -1 << -1;
    // Both speeds are dropped but the times on their lines still count, so the share reaches 60.
    QTest::newRow("speeds that are no numbers") << QByteArray("  Duration: 00:01:40.00, start: 0.0\n"
                                                              "frame=1 time=00:00:50.00 speed=infx\r"
                                                              "frame=2 time=00:00:60.00 speed=nanx\r")
                                                << 60 << -1;
    // The first speed is taken whole, as 10. Smoothed up from 0 it would be 3, the average 8.1x
    // and the answer 10 s.
    QTest::newRow("smoothed speed") << QByteArray("  Duration: 00:01:40.00, start: 0.0\nframe=1 time=00:00:10.00 "
                                                  "speed=10x\r|frame=2 time=00:00:20.00 speed=20x\r")
                                    << 20 << 7; // 0.7 * 10 + 0.3 * 20 = 13x: 80 s take 6.2 s, begun ones count
}

// Each row gets a new meter, since a meter carries its duration, share and speed from one Feed to
// the next. The results are checked once, after the last piece.
void TestProgressMeter::Measures()
{
    QFETCH(QByteArray, Log);
    QFETCH(int, Percent);
    QFETCH(int, SecondsLeft);
    TProgressMeter Meter;
    // A log without a "|" comes out of split as one piece.
    for (const QByteArray &Piece : Log.split('|'))
        Meter.Feed(Piece);
    QCOMPARE(Meter.Percent(), Percent);
    QCOMPARE(Meter.SecondsLeft(), SecondsLeft);
}

void TestProgressMeter::NeverBackwards()
{
    // A time that goes back (a stream's timestamps jumping) keeps the bar where it stood.
    TProgressMeter Meter;
    Meter.Feed("  Duration: 00:01:40.00, start: 0.0\nframe=1 time=00:00:50.00 speed=1x\r");
    QCOMPARE(Meter.Percent(), 50);
    // Taken as it stands, this line would say 20 %.
    Meter.Feed("frame=2 time=00:00:20.00 speed=1x\r");
    QCOMPARE(Meter.Percent(), 50);
    // Times above the old mark move the share again, so one jump back does not freeze it.
    Meter.Feed("frame=3 time=00:00:70.00 speed=1x\r");
    QCOMPARE(Meter.Percent(), 70);
}

// The share is the finished passes plus the part done of the present one, divided by the number of
// passes.
void TestProgressMeter::PassesMakeOneRun()
{
    // Each engine run of a size limit says the source's duration and its
    // times from 0 again: each pass is its share, and the share only climbs.
    TProgressMeter Meter;
    // Half of pass 1 of 2: (0 + 0.5) / 2 is 25 %.
    Meter.Feed("rendolia: pass 1 of 2\n  Duration: 00:01:40.00, start: 0.0\nframe=1 time=00:00:50.00 speed=5x\r");
    QCOMPARE(Meter.Percent(), 25);
    QCOMPARE(Meter.SecondsLeft(), 30); // 50 s of this pass and 100 of the next at 5x
    // The end of a pass that is not the last is no end of the run: (0 + 1) / 2.
    Meter.Feed("frame=2 time=00:01:40.00 speed=5x\r");
    QCOMPARE(Meter.Percent(), 50);
    // (1 + 0.1) / 2 is 55 %. No pass follows, so 90 s at 5x take 18 s.
    Meter.Feed("rendolia: pass 2 of 2\n  Duration: 00:01:40.00, start: 0.0\nframe=1 time=00:00:10.00 speed=5x\r");
    QCOMPARE(Meter.Percent(), 55);
    QCOMPARE(Meter.SecondsLeft(), 18);
    // Made again: a third pass joins, and the bar waits where it stood.
    Meter.Feed("rendolia: pass 3 of 3\nframe=1 time=00:00:10.00 speed=5x\r");
    // (2 + 0.1) / 3 is 70 %. Pass 3 names no duration, so the 100 s read before still hold.
    QCOMPARE(Meter.Percent(), 70);
    // Neither a pass beyond the count nor a count of 0 can be true, so both lines are ignored and
    // pass 3 of 3 goes on: (2 + 0.4) / 3 is 80 %.
    Meter.Feed("rendolia: pass 9 of 3\nrendolia: pass 0 of 0\nframe=1 time=00:00:40.00 speed=5x\r");
    QCOMPARE(Meter.Percent(), 80);
}

void TestProgressMeter::SmallerFrameIsNoted()
{
    TProgressMeter Meter;
    // The line is cut inside a word, so there is nothing to report until the rest of it arrives.
    Meter.Feed("  Duration: 00:01:40.00, start: 0.0\nrendolia: frame made sm");
    QCOMPARE(Meter.SmallerFrame(), QByteArray());
    Meter.Feed("aller: 854x480\nframe=1 time=00:00:50.00 speed=5x\r");
    QCOMPARE(Meter.SmallerFrame(), QByteArray("854x480"));
    // Only the front's own line: a file's tag saying the same is no such line.
    TProgressMeter Tagged;
    // The words come after a tag's name here, so it is not enough to find them somewhere in a
    // line. The new meter has no size left over from the lines above.
    Tagged.Feed("    title           : rendolia: frame made smaller: 2x2\n");
    QCOMPARE(Tagged.SmallerFrame(), QByteArray());
}

void TestProgressMeter::PartIsTheWhole_data()
{
    // The source lasts 100 s; a run of a part counts its times from the part's start.
    QTest::addColumn<double>("From");
    QTest::addColumn<double>("To"); // below 0: to the end
    // What the meter itself must report: the length of the part, not the 100 s of the source.
    QTest::addColumn<double>("Duration");
    QTest::addColumn<int>("Percent");    // at time=10 s
    QTest::addColumn<int>("SecondsLeft"); // at speed 2x

    QTest::newRow("whole") << 0.0 << -1.0 << 100.0 << 10 << 45;
    // The part is 20 s long, so 10 s are half of it, and the other 10 s at 2x take 5 s.
    QTest::newRow("from 80 s to the end") << 80.0 << -1.0 << 20.0 << 50 << 5;
    QTest::newRow("from the start to 40 s") << 0.0 << 40.0 << 40.0 << 25 << 15;
    QTest::newRow("from 30 s to 50 s") << 30.0 << 50.0 << 20.0 << 50 << 5;
    // The end is cut back to the source's 100 s, which leaves a part of 10 s, already done and so
    // held at 99. Uncut, it would be 110 s and the share 9 %.
    QTest::newRow("to past the end") << 90.0 << 200.0 << 10.0 << 99 << 0;
}

void TestProgressMeter::PartIsTheWhole()
{
    QFETCH(double, From);
    QFETCH(double, To);
    QFETCH(double, Duration);
    QFETCH(int, Percent);
    QFETCH(int, SecondsLeft);
    // A table column holds a plain double, so a value below 0 stands for the missing end.
    TVideoPart Part{From, To >= 0 ? std::optional(To) : std::nullopt};
    TProgressMeter Meter(Part);
    // The log is the same in each row, so a different result can come from the part alone.
    Meter.Feed(Header51 + "frame=  250 fps=50 q=28.0 size=     256kB time=00:00:10.00 bitrate= 209.7kbits/s speed=2.0x    \r");
    QCOMPARE(Meter.Duration(), Duration);
    QCOMPARE(Meter.Percent(), Percent);
    QCOMPARE(Meter.SecondsLeft(), SecondsLeft);
}

void TestProgressMeter::TimeLeftAsPeopleSayIt_data()
{
    QTest::addColumn<int>("Seconds");
    QTest::addColumn<int>("Hours");
    QTest::addColumn<int>("Minutes");
    QTest::addColumn<int>("Rounded"); // seconds

    // Even 0 is said as 1 second, so the three fields are not all 0.
    QTest::newRow("nothing left") << 0 << 0 << 0 << 1;
    QTest::newRow("7 s") << 7 << 0 << 0 << 7;
    // 12, 43 and 57 go to the nearest 5 seconds, while 7 is kept as it is.
    QTest::newRow("12 s") << 12 << 0 << 0 << 10;
    QTest::newRow("43 s") << 43 << 0 << 0 << 45;
    QTest::newRow("57 s") << 57 << 0 << 0 << 55;
    // The nearest 5 is 60, which has to be said as 1 minute and 0 seconds.
    QTest::newRow("59 s") << 59 << 0 << 1 << 0;
    // From a minute on, whole minutes are said: 89 s are 1.48 min and become 1, while 91 s are
    // 1.52 and become 2.
    QTest::newRow("1 min 29 s") << 89 << 0 << 1 << 0;
    QTest::newRow("1 min 31 s") << 91 << 0 << 2 << 0;
    // 59.67 minutes round to 60, which carries into the hour.
    QTest::newRow("59 min 40 s") << 3580 << 1 << 0 << 0;
    // With hours in front the minutes get coarser too: 22 becomes 20.
    QTest::newRow("1 h 22 min") << 4920 << 1 << 20 << 0;
    // 58 minutes round up to a full hour, and the hours run on past 24.
    QTest::newRow("27 h 58 min") << 100680 << 28 << 0 << 0;
}

void TestProgressMeter::TimeLeftAsPeopleSayIt()
{
    QFETCH(int, Seconds);
    QFETCH(int, Hours);
    QFETCH(int, Minutes);
    QFETCH(int, Rounded);
    const TTimeLeft Left = RoundTimeLeft(Seconds);
    QCOMPARE(Left.Hours, Hours);
    QCOMPARE(Left.Minutes, Minutes);
    QCOMPARE(Left.Seconds, Rounded);
}

// No application object is made, as nothing tested here needs an event loop.
QTEST_APPLESS_MAIN(TestProgressMeter)
#include "tst_progressmeter.moc"
