#include "CommandLine.h"

#include <QtTest>

using namespace rendolia;

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void ParseFrameSize_data();
    void ParseFrameSize();
    void Options_data();
    void Options();
    void WorkedExamples_data();
    void WorkedExamples();
    void PathsAreSingleArguments();
    void SizeLimitGoesToTheFrontOnly();
    void PathWords_data();
    void PathWords();
    void RelativePathsStayPaths();
    void WholeSourceWordsStay_data();
    void WholeSourceWordsStay();
    void PartWords_data();
    void PartWords();
};

void TestCommandLine::ParseFrameSize_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<bool>("FirstSelected");
    QTest::addColumn<QString>("Expected");

    QTest::newRow("full HD") << "1920x1080" << false << "1920x1080";
    QTest::newRow("smallest accepted") << "51x51" << false << "51x51";
    QTest::newRow("largest accepted") << "2000x2000" << false << "2000x2000";
    QTest::newRow("width too large") << "2001x1080" << false << "-1";
    QTest::newRow("width too small") << "50x480" << false << "-1";
    QTest::newRow("height zero") << "640x0" << false << "-1";
    QTest::newRow("height missing") << "640x" << false << "-1";
    QTest::newRow("width missing") << "x480" << false << "-1";
    QTest::newRow("capital X, first item") << "640X480" << true << "";
    QTest::newRow("capital X, other item") << "640X480" << false << "-1";
    QTest::newRow("blanks cut at first, first item") << "640 x 480" << true << "";
    QTest::newRow("blanks cut at first, other item") << "640 x 480" << false << "-1";
    QTest::newRow("text after a blank is dropped") << "640x480 (VGA)" << false << "640x480";
    QTest::newRow("leading blank empties the text") << " 640x480" << false << "-1";
    QTest::newRow("third part") << "640x480x2" << false << "-1";
    QTest::newRow("plus sign") << "+640x480" << false << "640x480";
    QTest::newRow("minus sign") << "-640x480" << false << "-1";
    QTest::newRow("leading zero written back plain") << "0640x480" << false << "640x480";
    QTest::newRow("dollar hex") << "$280x$1E0" << false << "640x480";
    QTest::newRow("0x hex height") << "640x0x1e0" << false << "640x480";
    QTest::newRow("x hex height") << "640xx1E0" << false << "640x480";
    QTest::newRow("hex without digits") << "640x$" << false << "-1";
    QTest::newRow("bad hex digit") << "640x$1G0" << false << "-1";
    QTest::newRow("overflow is no number") << "99999999999999999999x480" << false << "-1";
    QTest::newRow("int32 wrap is no number") << "4294967936x480" << false << "-1";
    QTest::newRow("hex all bits is negative") << "$FFFFFFFFx480" << false << "-1";
    QTest::newRow("letters") << "axb" << false << "-1";
    QTest::newRow("empty, first item") << "" << true << "";
    QTest::newRow("empty, other item") << "" << false << "-1";
    QTest::newRow("localised first entry") << QString::fromUtf8("Исходный размер") << true << "";
    QTest::newRow("non-Latin digits") << QString::fromUtf8("٦٤٠x480") << false << "-1";
}

void TestCommandLine::ParseFrameSize()
{
    QFETCH(QString, Text);
    QFETCH(bool, FirstSelected);
    QFETCH(QString, Expected);
    QCOMPARE(rendolia::ParseFrameSize(Text, FirstSelected), Expected);
}

void TestCommandLine::Options_data()
{
    QTest::addColumn<QString>("Output");
    QTest::addColumn<QString>("Size");
    QTest::addColumn<int>("Position");
    QTest::addColumn<QString>("Expected");

    QTest::newRow("mp4 default") << "/v/a.mp4" << "" << 8
                                 << " -threads 0 -cqp 26 -vcodec libx264 -acodec libfaac -ab 160kb";
    QTest::newRow("MP4 in capitals") << "/v/a.MP4" << "" << 8
                                     << " -threads 0 -cqp 26 -vcodec libx264 -acodec libfaac -ab 160kb";
    QTest::newRow("flv lowest") << "/v/a.flv" << "" << 0
                                << " -threads 0 -cqp 40 -vcodec libx264 -acodec libfaac -ab 32kb";
    QTest::newRow("mkv highest") << "/v/a.mkv" << "" << 10
                                 << " -threads 0 -cqp 22 -vcodec libx264 -acodec libfaac -ab 192kb";
    QTest::newRow("mpg") << "/v/a.mpg" << "" << 3 << " -qscale 16 -f vcd -ab 96kb";
    QTest::newRow("avi lowest") << "/v/a.avi" << "" << 0 << " -qscale 28 -f avi -acodec libmp3lame -ab 32kb";
    QTest::newRow("wmv") << "/v/a.wmv" << "" << 6 << " -qscale 6 -vcodec wmv2 -acodec wmav2 -ab 96kb";
    QTest::newRow("mov") << "/v/a.mov" << "" << 9 << " -qscale 3 -f mov -acodec libfaac -ab 160kb";
    QTest::newRow("3gp is fixed") << "/v/a.3gp" << "176x144" << 10
                                  << " -s 176x144 -qscale 2 -vcodec h263 -acodec libfaac -ac 1 -ar 8000 -ab 32kb";
    QTest::newRow("mp3 has no video piece") << "/v/a.mp3" << "" << 8 << " -acodec libmp3lame -ab 192kb";
    QTest::newRow("mp3 with a size") << "/v/a.mp3" << "640x480" << 8 << " -s 640x480 -acodec libmp3lame -ab 192kb";
    QTest::newRow("unknown type") << "/v/a.ogv" << "" << 7 << " -qscale 5 -acodec copy";
    QTest::newRow("webm: AV1 at the quality's rate factor")
        << "/v/a.webm" << "" << 7 << " -crf 32 -vcodec libsvtav1 -preset 8 -acodec libopus -ab 128kb";
    QTest::newRow("gif: no quality, no sound") << "/v/a.gif" << "" << 7 << " -an -loop 0";
    QTest::newRow("no extension") << "/v/a" << "" << 1 << " -qscale 24 -acodec copy";
    QTest::newRow("dot in folder only") << "/v.mp4/a" << "" << 1 << " -qscale 24 -acodec copy";
    QTest::newRow("size written back plain") << "/v/a.avi" << "0640x0480" << 4
                                             << " -s 640x480 -qscale 12 -f avi -acodec libmp3lame -ab 96kb";
}

void TestCommandLine::Options()
{
    QFETCH(QString, Output);
    QFETCH(QString, Size);
    QFETCH(int, Position);
    QFETCH(QString, Expected);
    ConversionRequest Request;
    Request.OutputPath = Output;
    Request.SizeText = Size;
    Request.FirstSizeItemSelected = Size.isEmpty();
    Request.QualityPosition = Position;
    QCOMPARE(OptionsString(Request), Expected);
}

void TestCommandLine::WorkedExamples_data()
{
    QTest::addColumn<QString>("Output");
    QTest::addColumn<QString>("Size");
    QTest::addColumn<bool>("FirstSelected");
    QTest::addColumn<int>("Position");
    QTest::addColumn<QStringList>("Expected");

    QTest::newRow("mp4 at 640x480")
        << "D:\\Video\\trip.mp4" << "640x480" << false << 8
        << QStringList{"-i",     "D:\\Video\\trip.avi", "-s",     "640x480", "-threads", "0",
                       "-cqp",   "26",                  "-vcodec", "libx264", "-acodec",  "libfaac",
                       "-ab",    "160kb",               "D:\\Video\\trip.mp4"};
    QTest::newRow("mp3 keeping the size")
        << "D:\\Video\\trip.mp3" << "Original" << true << 10
        << QStringList{"-i", "D:\\Video\\trip.avi", "-acodec", "libmp3lame", "-ab", "320kb", "D:\\Video\\trip.mp3"};
    QTest::newRow("3gp at 176x144")
        << "D:\\Video\\trip.3gp" << "176x144" << false << 3
        << QStringList{"-i",      "D:\\Video\\trip.avi", "-s",  "176x144", "-qscale", "16",   "-vcodec",
                       "h263",    "-acodec",             "libfaac", "-ac", "1",       "-ar",  "8000",
                       "-ab",     "32kb",                "D:\\Video\\trip.3gp"};
}

void TestCommandLine::WorkedExamples()
{
    QFETCH(QString, Output);
    QFETCH(QString, Size);
    QFETCH(bool, FirstSelected);
    QFETCH(int, Position);
    QFETCH(QStringList, Expected);
    ConversionRequest Request{"D:\\Video\\trip.avi", Output, Size, FirstSelected, Position,
                              "C:\\Tools\\Conv\\ffmpeg.exe"};
    const TCommandLine Command = MakeCommandLine(Request, TPathStyle::Windows);
    QCOMPARE(Command.Program, QStringLiteral("C:\\Tools\\Conv\\ffmpeg.exe"));
    QCOMPARE(Command.Arguments, Expected);
}

void TestCommandLine::PathsAreSingleArguments()
{
    // Blanks, quotes, non-Latin letters and a leading dash stay one word each.
    const QString Source = QString::fromUtf8("/home/u/My \"Videos\"/-поездка.avi");
    const QString Output = QString::fromUtf8("/home/u/My \"Videos\"/-поездка.mp4");
    ConversionRequest Request{Source, Output, "", true, 8, "/opt/r/ffmpeg"};
    const QStringList Arguments = MakeCommandLine(Request).Arguments;
    QCOMPARE(Arguments.first(), QStringLiteral("-i"));
    QCOMPARE(Arguments.at(1), Source);
    QCOMPARE(Arguments.last(), Output);
    QCOMPARE(Arguments.size(), 2 + 10 + 1); // -i, source, ten option words, output
}

void TestCommandLine::SizeLimitGoesToTheFrontOnly()
{
    // The limit is the front's option just before the output; the rest of the line is the plain one.
    ConversionRequest Request{"/v/clip.avi", "/v/clip.mp4", "", true, 8, "/opt/r/ffmpeg"};
    QStringList Expected = MakeCommandLine(Request).Arguments;
    Expected.insert(Expected.size() - 1, QStringLiteral("-rendolia-size-limit"));
    Expected.insert(Expected.size() - 1, QStringLiteral("25000000"));
    Request.SizeLimit = 25000000;
    QCOMPARE(MakeCommandLine(Request).Arguments, Expected);
}

void TestCommandLine::PathWords_data()
{
    QTest::addColumn<QString>("Path");
    QTest::addColumn<int>("Style");
    QTest::addColumn<QString>("Word");

    const int Posix = int(TPathStyle::Posix);
    const int Windows = int(TPathStyle::Windows);
    QTest::newRow("absolute") << "/v/-clip.mp4" << Posix << "/v/-clip.mp4";
    QTest::newRow("relative with a leading dash") << "-report" << Posix << "./-report";
    QTest::newRow("relative like an address") << "http:clip.mp4" << Posix << "./http:clip.mp4";
    QTest::newRow("relative in a folder") << "v/clip.mp4" << Posix << "./v/clip.mp4";
    QTest::newRow("a lone dash") << "-" << Posix << "./-";
    QTest::newRow("empty") << "" << Posix << "";
    QTest::newRow("Windows drive") << "D:\\Video\\-a.avi" << Windows << "D:\\Video\\-a.avi";
    QTest::newRow("Windows root") << "\\-a.avi" << Windows << "\\-a.avi";
    QTest::newRow("Windows relative dash") << "-a.avi" << Windows << ".\\-a.avi";
}

void TestCommandLine::PathWords()
{
    QFETCH(QString, Path);
    QFETCH(int, Style);
    QFETCH(QString, Word);
    QCOMPARE(AsPathWord(Path, TPathStyle(Style)), Word);
}

void TestCommandLine::RelativePathsStayPaths()
{
    ConversionRequest Request{"-clip.avi", "-report", "", true, 8, "/opt/r/ffmpeg"};
    const QStringList Arguments = MakeCommandLine(Request, TPathStyle::Posix).Arguments;
    QCOMPARE(Arguments.at(1), QStringLiteral("./-clip.avi"));
    QCOMPARE(Arguments.last(), QStringLiteral("./-report"));
}

void TestCommandLine::WholeSourceWordsStay_data()
{
    QTest::addColumn<QString>("Source");
    QTest::addColumn<QString>("Output");
    QTest::addColumn<QString>("Size");
    QTest::addColumn<bool>("FirstSelected");
    QTest::addColumn<int>("Position");
    QTest::addColumn<qint64>("Limit");
    QTest::addColumn<QString>("Words");
    QTest::addColumn<QString>("Tracks"); // the sound, then the subtitles: "2 3 4"; empty: none chosen

    // The words of these lines as they were before a part of the source could be chosen,
    // each word after a bar: a request that takes the whole source must keep them exactly.
    const auto Row = [](const char *Name, const char *Source, const char *Output, const char *Size, bool First,
                        int Position, qint64 Limit, const char *Words, const char *Tracks = "") {
        QTest::newRow(Name) << QString::fromUtf8(Source) << QString::fromUtf8(Output) << QString::fromUtf8(Size)
                            << First << Position << Limit << QString::fromUtf8(Words) << QString::fromUtf8(Tracks);
    };
    Row("mp4 lowest quality, own size", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.mp4", "Original size", true, 0, 0,
        "-i|/home/u/Videos/trip.avi|-threads|0|-cqp|40|-vcodec|libx264|-acodec|libfaac|-ab|32kb|/home/u/Videos/trip.mp4");
    Row("mp4 highest quality at 640x480", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.mp4", "640x480", false, 10, 0,
        "-i|/home/u/Videos/trip.avi|-s|640x480|-threads|0|-cqp|22|-vcodec|libx264|-acodec|libfaac|-ab|192kb|/home/u/Videos/trip.mp4");
    Row("flv lowest quality, own size", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.flv", "Original size", true, 0, 0,
        "-i|/home/u/Videos/trip.avi|-threads|0|-cqp|40|-vcodec|libx264|-acodec|libfaac|-ab|32kb|/home/u/Videos/trip.flv");
    Row("flv highest quality at 640x480", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.flv", "640x480", false, 10, 0,
        "-i|/home/u/Videos/trip.avi|-s|640x480|-threads|0|-cqp|22|-vcodec|libx264|-acodec|libfaac|-ab|192kb|/home/u/Videos/trip.flv");
    Row("mkv lowest quality, own size", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.mkv", "Original size", true, 0, 0,
        "-i|/home/u/Videos/trip.avi|-threads|0|-cqp|40|-vcodec|libx264|-acodec|libfaac|-ab|32kb|/home/u/Videos/trip.mkv");
    Row("mkv highest quality at 640x480", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.mkv", "640x480", false, 10, 0,
        "-i|/home/u/Videos/trip.avi|-s|640x480|-threads|0|-cqp|22|-vcodec|libx264|-acodec|libfaac|-ab|192kb|/home/u/Videos/trip.mkv");
    Row("mpg lowest quality, own size", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.mpg", "Original size", true, 0, 0,
        "-i|/home/u/Videos/trip.avi|-qscale|28|-f|vcd|-ab|32kb|/home/u/Videos/trip.mpg");
    Row("mpg highest quality at 640x480", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.mpg", "640x480", false, 10, 0,
        "-i|/home/u/Videos/trip.avi|-s|640x480|-qscale|2|-f|vcd|-ab|320kb|/home/u/Videos/trip.mpg");
    Row("avi lowest quality, own size", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.avi", "Original size", true, 0, 0,
        "-i|/home/u/Videos/trip.avi|-qscale|28|-f|avi|-acodec|libmp3lame|-ab|32kb|/home/u/Videos/trip.avi");
    Row("avi highest quality at 640x480", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.avi", "640x480", false, 10, 0,
        "-i|/home/u/Videos/trip.avi|-s|640x480|-qscale|2|-f|avi|-acodec|libmp3lame|-ab|320kb|/home/u/Videos/trip.avi");
    Row("mov lowest quality, own size", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.mov", "Original size", true, 0, 0,
        "-i|/home/u/Videos/trip.avi|-qscale|28|-f|mov|-acodec|libfaac|-ab|32kb|/home/u/Videos/trip.mov");
    Row("mov highest quality at 640x480", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.mov", "640x480", false, 10, 0,
        "-i|/home/u/Videos/trip.avi|-s|640x480|-qscale|2|-f|mov|-acodec|libfaac|-ab|192kb|/home/u/Videos/trip.mov");
    Row("wmv lowest quality, own size", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.wmv", "Original size", true, 0, 0,
        "-i|/home/u/Videos/trip.avi|-qscale|28|-vcodec|wmv2|-acodec|wmav2|-ab|32kb|/home/u/Videos/trip.wmv");
    Row("wmv highest quality at 640x480", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.wmv", "640x480", false, 10, 0,
        "-i|/home/u/Videos/trip.avi|-s|640x480|-qscale|2|-vcodec|wmv2|-acodec|wmav2|-ab|192kb|/home/u/Videos/trip.wmv");
    Row("3gp lowest quality, own size", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.3gp", "Original size", true, 0, 0,
        "-i|/home/u/Videos/trip.avi|-qscale|28|-vcodec|h263|-acodec|libfaac|-ac|1|-ar|8000|-ab|32kb|/home/u/Videos/trip.3gp");
    Row("3gp highest quality at 640x480", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.3gp", "640x480", false, 10, 0,
        "-i|/home/u/Videos/trip.avi|-s|640x480|-qscale|2|-vcodec|h263|-acodec|libfaac|-ac|1|-ar|8000|-ab|32kb|/home/u/Videos/trip.3gp");
    Row("mp3 lowest quality, own size", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.mp3", "Original size", true, 0, 0,
        "-i|/home/u/Videos/trip.avi|-acodec|libmp3lame|-ab|32kb|/home/u/Videos/trip.mp3");
    Row("mp3 highest quality at 640x480", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.mp3", "640x480", false, 10, 0,
        "-i|/home/u/Videos/trip.avi|-s|640x480|-acodec|libmp3lame|-ab|320kb|/home/u/Videos/trip.mp3");
    Row("webm lowest quality, own size", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.webm", "Original size", true, 0, 0,
        "-i|/home/u/Videos/trip.avi|-crf|58|-vcodec|libsvtav1|-preset|8|-acodec|libopus|-ab|32kb|/home/u/Videos/trip.webm");
    Row("webm highest quality at 640x480", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.webm", "640x480", false, 10, 0,
        "-i|/home/u/Videos/trip.avi|-s|640x480|-crf|23|-vcodec|libsvtav1|-preset|8|-acodec|libopus|-ab|192kb|/home/u/Videos/trip.webm");
    Row("gif lowest quality, own size", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.gif", "Original size", true, 0, 0,
        "-i|/home/u/Videos/trip.avi|-an|-loop|0|/home/u/Videos/trip.gif");
    Row("gif highest quality at 640x480", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.gif", "640x480", false, 10, 0,
        "-i|/home/u/Videos/trip.avi|-s|640x480|-an|-loop|0|/home/u/Videos/trip.gif");
    Row("mp4 odd size with words after it", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.mp4", "853x480 (wide)", false, 8, 0,
        "-i|/home/u/Videos/trip.avi|-s|853x480|-threads|0|-cqp|26|-vcodec|libx264|-acodec|libfaac|-ab|160kb|/home/u/Videos/trip.mp4");
    Row("mp4 under 25 MB", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.mp4", "", true, 8, 25000000,
        "-i|/home/u/Videos/trip.avi|-threads|0|-cqp|26|-vcodec|libx264|-acodec|libfaac|-ab|160kb|-rendolia-size-limit|25000000|/home/u/Videos/trip.mp4");
    Row("mkv under 10 MiB at 1280x720", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.mkv", "1280x720", false, 5, 10485760,
        "-i|/home/u/Videos/trip.avi|-s|1280x720|-threads|0|-cqp|31|-vcodec|libx264|-acodec|libfaac|-ab|96kb|-rendolia-size-limit|10485760|/home/u/Videos/trip.mkv");
    Row("another format's words", "/home/u/Videos/trip.avi", "/home/u/Videos/trip.ogv", "", true, 5, 0,
        "-i|/home/u/Videos/trip.avi|-qscale|8|-acodec|copy|/home/u/Videos/trip.ogv");
    Row("relative paths with a leading dash", "-clip.avi", "-clip.mp4", "", true, 8, 0,
        "-i|./-clip.avi|-threads|0|-cqp|26|-vcodec|libx264|-acodec|libfaac|-ab|160kb|./-clip.mp4");
    Row("blanks and other letters", "/home/u/My Videos/поездка 1.mov", "/home/u/My Videos/поездка 1.webm", "", true, 3, 0,
        "-i|/home/u/My Videos/поездка 1.mov|-crf|46|-vcodec|libsvtav1|-preset|8|-acodec|libopus|-ab|64kb|/home/u/My Videos/поездка 1.webm");
    // Chosen tracks are the front's words before the output, the size limit's after them.
    Row("mkv keeping the second sound and two subtitles", "/home/u/Videos/film.mkv", "/home/u/Videos/film (1).mkv", "",
        true, 8, 0,
        "-i|/home/u/Videos/film.mkv|-threads|0|-cqp|26|-vcodec|libx264|-acodec|libfaac|-ab|160kb|-rendolia-sound|2|"
        "-rendolia-subtitle|3|-rendolia-subtitle|4|/home/u/Videos/film (1).mkv",
        "2 3 4");
    Row("mp4 with a sound and a subtitle under 25 MB", "/home/u/Videos/film.mkv", "/home/u/Videos/film.mp4", "", true, 8,
        25000000,
        "-i|/home/u/Videos/film.mkv|-threads|0|-cqp|26|-vcodec|libx264|-acodec|libfaac|-ab|160kb|-rendolia-sound|1|"
        "-rendolia-subtitle|4|-rendolia-size-limit|25000000|/home/u/Videos/film.mp4",
        "1 4");
    Row("avi with subtitles chosen: the sound alone", "/home/u/Videos/film.mkv", "/home/u/Videos/film.avi", "", true, 0,
        0, "-i|/home/u/Videos/film.mkv|-qscale|28|-f|avi|-acodec|libmp3lame|-ab|32kb|-rendolia-sound|2|/home/u/Videos/film.avi",
        "2 3");
}

void TestCommandLine::WholeSourceWordsStay()
{
    QFETCH(QString, Source);
    QFETCH(QString, Output);
    QFETCH(QString, Size);
    QFETCH(bool, FirstSelected);
    QFETCH(int, Position);
    QFETCH(qint64, Limit);
    QFETCH(QString, Words);
    QFETCH(QString, Tracks);
    ConversionRequest Request{Source, Output, Size, FirstSelected, Position, "/opt/rendolia/ffmpeg", Limit};
    if (!Tracks.isEmpty()) {
        const QStringList Indices = Tracks.split(u' ');
        TTrackChoice Choice{Indices.first().toInt(), {}};
        for (const QString &Index : Indices.mid(1))
            Choice.Subtitles << TSourceTrack{Index.toInt(), TTrackKind::Subtitle, QStringLiteral("subrip")};
        Request.Tracks = Choice;
    }
    QCOMPARE(MakeCommandLine(Request, TPathStyle::Posix).Arguments.join(u'|'), Words);
    // A part from the start to the end is the whole source.
    Request.Part = TVideoPart{0, std::nullopt};
    QCOMPARE(MakeCommandLine(Request, TPathStyle::Posix).Arguments.join(u'|'), Words);
}

void TestCommandLine::PartWords_data()
{
    QTest::addColumn<double>("From");
    QTest::addColumn<double>("To"); // below 0: to the end
    QTest::addColumn<QStringList>("Before");

    QTest::newRow("from a point to the end") << 83.0 << -1.0 << QStringList{"-ss", "83"};
    QTest::newRow("from the start to a point") << 0.0 << 90.5 << QStringList{"-t", "90.5"};
    QTest::newRow("from a point to a point") << 3723.25 << 3783.5 << QStringList{"-ss", "3723.25", "-t", "60.25"};
    QTest::newRow("a frame's worth") << 1.0 << 1.04 << QStringList{"-ss", "1", "-t", "0.04"};
    QTest::newRow("milliseconds kept, no more") << 12.3456 << -1.0 << QStringList{"-ss", "12.346"};
}

void TestCommandLine::PartWords()
{
    QFETCH(double, From);
    QFETCH(double, To);
    QFETCH(QStringList, Before);
    ConversionRequest Request{"/v/-film.mkv", "/v/-film.mp4", "", true, 8, "/opt/r/ffmpeg", 25000000};
    const QStringList Whole = MakeCommandLine(Request).Arguments;
    Request.Part.From = From;
    if (To >= 0)
        Request.Part.To = To;
    // The part's words are options of the source, before its "-i"; the rest is the whole source's line.
    QCOMPARE(MakeCommandLine(Request).Arguments, Before + Whole);
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
