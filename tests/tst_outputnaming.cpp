/*
 * Checks the naming rules for converted files as plain string work: splitting a path, deriving an
 * output name from a source and a format, completing a typed name, building the window caption and
 * finding an unused numbered name. Rows state the path style explicitly, or the test body fixes
 * it, so Windows and POSIX rules are both exercised on one machine. The table-driven tests touch
 * no files; relative POSIX sources depend only on the working folder. The last test creates real
 * files and a link, because there the default existence check is what is being tried.
 */
#include "OutputNaming.h"
#include "PathRules.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace rendolia;

// QTest stores table cells by meta type, so the enum has to be known to it before addColumn and
// QFETCH can carry a path style. The macro specialises a Qt template and must stay outside any
// namespace, hence the full name.
Q_DECLARE_METATYPE(rendolia::TPathStyle)

namespace {
constexpr auto Win = TPathStyle::Windows;
constexpr auto Posix = TPathStyle::Posix;
} // namespace

// QTest runs the private slots and pairs a test with its table by name: X is called once per row
// of X_data. Renaming only one of the two leaves QFETCH without its columns.
class TestOutputNaming : public QObject {
    Q_OBJECT
private slots:
    void PathParts_data();
    void PathParts();
    void MakeOutputFileName_data();
    void MakeOutputFileName();
    void CompleteOutputFileName_data();
    void CompleteOutputFileName();
    void Caption_data();
    void Caption();
    void NextFreeName_data();
    void NextFreeName();
    void NextFreeNameOnDisk();
};

void TestOutputNaming::PathParts_data()
{
    QTest::addColumn<TPathStyle>("Style");
    QTest::addColumn<QString>("Path");
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Extension");
    QTest::addColumn<QString>("Folder");

    QTest::newRow("win plain") << Win << "D:\\Video\\clip.avi" << "clip.avi" << ".avi" << "D:\\Video";
    // The root is the exception to dropping the last separator: "C:" alone would mean the current
    // folder on that drive, while "C:\" is its top.
    QTest::newRow("win drive root keeps backslash") << Win << "C:\\clip.avi" << "clip.avi" << ".avi" << "C:\\";
    QTest::newRow("win drive without backslash") << Win << "C:clip.avi" << "clip.avi" << ".avi" << "C:";
    QTest::newRow("win no folder") << Win << "clip.avi" << "clip.avi" << ".avi" << "";
    // The extension is searched for in the name only, so the dot in "v.d" does not count.
    QTest::newRow("win dot in folder only") << Win << "D:\\v.d\\clip" << "clip" << "" << "D:\\v.d";
    QTest::newRow("win double extension") << Win << "D:\\a.avi.avi" << "a.avi.avi" << ".avi" << "D:\\";
    QTest::newRow("win forward slash is no separator") << Win << "D:\\x/y.avi" << "x/y.avi" << ".avi" << "D:\\";
    QTest::newRow("posix plain") << Posix << "/home/u/clip.avi" << "clip.avi" << ".avi" << "/home/u";
    QTest::newRow("posix root") << Posix << "/clip.avi" << "clip.avi" << ".avi" << "/";
    QTest::newRow("posix colon is a name character") << Posix << "/v/a:b.mp4" << "a:b.mp4" << ".mp4" << "/v";
    QTest::newRow("posix backslash is a name character") << Posix << "/v/a\\b" << "a\\b" << "" << "/v";
    // A leading dot counts as the start of an extension, so name and extension are both ".clip"
    // and nothing is left in front.
    QTest::newRow("posix hidden file") << Posix << "/v/.clip" << ".clip" << ".clip" << "/v";
    QTest::newRow("posix trailing dot") << Posix << "/v/clip." << "clip." << "." << "/v";
    QTest::newRow("empty") << Posix << "" << "" << "" << "";
}

void TestOutputNaming::PathParts()
{
    QFETCH(TPathStyle, Style);
    QFETCH(QString, Path);
    QFETCH(QString, Name);
    QFETCH(QString, Extension);
    QFETCH(QString, Folder);
    QCOMPARE(FileNamePart(Path, Style), Name);
    QCOMPARE(ExtensionOf(Path, Style), Extension);
    QCOMPARE(FolderPart(Path, Style), Folder);
}

void TestOutputNaming::MakeOutputFileName_data()
{
    QTest::addColumn<TPathStyle>("Style");
    QTest::addColumn<QString>("Source");
    QTest::addColumn<QString>("Format");
    QTest::addColumn<bool>("Selected");
    QTest::addColumn<QString>("Expected");

    QTest::newRow("extension in capitals") << Win << "D:\\Video\\Holiday.AVI" << "MP4" << true << "D:\\Video\\Holiday.mp4";
    // Each ".avi" in the name is replaced, not just the last: "a.avi.avi" becomes "a.mkv.mkv".
    QTest::newRow("every occurrence") << Win << "D:\\Video\\a.avi.avi" << "MKV" << true << "D:\\Video\\a.mkv.mkv";
    QTest::newRow("occurrence inside the name") << Win << "D:\\Video\\my.avi-clip.avi" << "MKV" << true
                                                << "D:\\Video\\my.mkv-clip.mkv";
    QTest::newRow("no extension") << Win << "D:\\Video\\clip" << "MP4" << true << "D:\\Video\\clip";
    // The folder part here is "C:\", which already ends in a backslash; the separator put before
    // the name makes the second one. With no folder, as in the next row, that separator stands
    // alone in front.
    QTest::newRow("drive root") << Win << "C:\\clip.avi" << "MP4" << true << "C:\\\\clip.mp4";
    QTest::newRow("no folder") << Win << "clip.avi" << "MP4" << true << "\\clip.mp4";
    QTest::newRow("no format") << Win << "D:\\Video\\clip.avi" << "" << false << "";
    // Only the text before the blank becomes the extension, in lower case: "MP3 (sound)" gives
    // ".mp3".
    QTest::newRow("format text with a blank") << Win << "D:\\v\\a.avi" << "MP3 (sound)" << true << "D:\\v\\a.mp3";
    QTest::newRow("folder dot untouched") << Win << "D:\\x.avi\\clip.avi" << "FLV" << true << "D:\\x.avi\\clip.flv";
    QTest::newRow("posix") << Posix << "/home/u/Holiday.AVI" << "3GP" << true << "/home/u/Holiday.3gp";
    QTest::newRow("posix root") << Posix << "/clip.avi" << "MP4" << true << "//clip.mp4";
    // A relative source is read against the working folder, never the root.
    const QString Here = QDir::currentPath();
    QTest::newRow("posix relative name") << Posix << "clip.avi" << "MP4" << true << Here + QStringLiteral("/clip.mp4");
    QTest::newRow("posix relative folder") << Posix << "v/clip.avi" << "MKV" << true << Here + QStringLiteral("/v/clip.mkv");
    // The expected path is cleaned because the result must have its ".." resolved, not merely be
    // appended to the working folder.
    QTest::newRow("posix relative upwards") << Posix << "../v/clip.avi" << "FLV" << true
                                            << QDir::cleanPath(Here + QStringLiteral("/../v/clip.flv"));
    QTest::newRow("posix non-Latin and quotes") << Posix << QString::fromUtf8("/v/\"Пляж\" 1.avi") << "MOV" << true
                                                << QString::fromUtf8("/v/\"Пляж\" 1.mov");
}

void TestOutputNaming::MakeOutputFileName()
{
    QFETCH(TPathStyle, Style);
    QFETCH(QString, Source);
    QFETCH(QString, Format);
    QFETCH(bool, Selected);
    QFETCH(QString, Expected);
    // The namespace is needed: inside this slot the bare name would find the slot itself, which
    // takes no arguments. The same holds for the other calls written this way.
    QCOMPARE(rendolia::MakeOutputFileName(Source, Format, Selected, Style), Expected);
}

void TestOutputNaming::CompleteOutputFileName_data()
{
    QTest::addColumn<TPathStyle>("Style");
    QTest::addColumn<QString>("Output");
    QTest::addColumn<bool>("Selected");
    QTest::addColumn<QString>("Expected");

    QTest::newRow("no extension gets the format's") << Win << "D:\\Out\\movie" << true << "D:\\Out\\movie.flv";
    QTest::newRow("an extension stays") << Win << "D:\\Out\\movie.avi" << true << "D:\\Out\\movie.avi";
    QTest::newRow("empty stays empty") << Win << "" << true << "";
    QTest::newRow("no format, nothing added") << Win << "D:\\Out\\movie" << false << "D:\\Out\\movie";
    QTest::newRow("dot in the folder only") << Posix << "/out.d/movie" << true << "/out.d/movie.flv";
}

void TestOutputNaming::CompleteOutputFileName()
{
    QFETCH(TPathStyle, Style);
    QFETCH(QString, Output);
    QFETCH(bool, Selected);
    QFETCH(QString, Expected);
    // The format is always FLV, so ".flv" in the table can only come from completion, never from
    // the row's own input.
    QCOMPARE(rendolia::CompleteOutputFileName(Output, QStringLiteral("FLV"), Selected, Style), Expected);
}

void TestOutputNaming::Caption_data()
{
    QTest::addColumn<QString>("Source");
    QTest::addColumn<QString>("Format");
    QTest::addColumn<QString>("Expected");

    QTest::newRow("pending conversion") << "D:\\Video\\trip.avi" << "MP4" << "Rendolia (AVI -> MP4)";
    // Without a source extension there is nothing to convert from, so the caption is the bare
    // title even though a format is given. A missing format, by contrast, still shows the arrow.
    QTest::newRow("no extension") << "D:\\Video\\trip" << "MP4" << "Rendolia";
    QTest::newRow("empty source") << "" << "MP4" << "Rendolia";
    QTest::newRow("no format") << "D:\\Video\\trip.avi" << "" << "Rendolia (AVI -> )";
}

void TestOutputNaming::Caption()
{
    QFETCH(QString, Source);
    QFETCH(QString, Format);
    QFETCH(QString, Expected);
    QCOMPARE(ConversionCaption(QStringLiteral("Rendolia"), Source, Format, Win), Expected);
}

void TestOutputNaming::NextFreeName_data()
{
    QTest::addColumn<QString>("Path");
    QTest::addColumn<QStringList>("Taken"); // besides Path itself
    QTest::addColumn<QString>("Expected");
    QTest::newRow("first free") << "/v/trip.mp4" << QStringList() << "/v/trip (2).mp4";
    QTest::newRow("past the taken ones") << "/v/trip.mp4" << QStringList{"/v/trip (2).mp4", "/v/trip (3).mp4"}
                                         << "/v/trip (4).mp4";
    // The search takes the lowest free number from 2 upwards, so a taken (3) does not push the
    // result to (4).
    QTest::newRow("a gap is used") << "/v/trip.mp4" << QStringList{"/v/trip (3).mp4"} << "/v/trip (2).mp4";
    // An existing number is replaced and counted on from, giving "trip (3)" rather than "trip (2)
    // (2)".
    QTest::newRow("a numbered name counts on") << "/v/trip (2).mp4" << QStringList() << "/v/trip (3).mp4";
    // With nothing before the brackets, "(2)" is the name itself and is kept whole. Brackets
    // holding text, as in the next row, are not a counter either.
    QTest::newRow("a number that is the name") << "/v/(2).mp4" << QStringList() << "/v/(2) (2).mp4";
    QTest::newRow("brackets in the name") << "/v/trip (old).mp4" << QStringList() << "/v/trip (old) (2).mp4";
    QTest::newRow("dots and blanks") << "/v/my trip.2024.final.mkv" << QStringList()
                                     << "/v/my trip.2024.final (2).mkv";
    QTest::newRow("no extension") << "/v/trip" << QStringList() << "/v/trip (2)";
    QTest::newRow("dot in the folder only") << "/v.d/trip" << QStringList() << "/v.d/trip (2)";
    QTest::newRow("case of the extension kept") << "/v/TRIP.MP4" << QStringList() << "/v/TRIP (2).MP4";
    // Nothing precedes the extension, so there is no name to number and the answer is empty.
    QTest::newRow("only an extension") << "/v/.mp4" << QStringList() << "";
}

void TestOutputNaming::NextFreeName()
{
    QFETCH(QString, Path);
    QFETCH(QStringList, Taken);
    QFETCH(QString, Expected);
    // QFETCH made a local copy, so adding the path itself leaves the table row unchanged.
    Taken << Path;
    const auto Exists = [&Taken](const QString &Candidate) { return Taken.contains(Candidate); };
    QCOMPARE(rendolia::NextFreeName(Path, Exists, Posix), Expected);
}

void TestOutputNaming::NextFreeNameOnDisk()
{
    // Files and dangling links are both taken; every name taken within reach gives none.
    QTemporaryDir Dir;
    const QString Trip = Dir.filePath(QStringLiteral("trip.mp4"));
    for (const QString &Name : {QStringLiteral("trip.mp4"), QStringLiteral("trip (2).mp4")}) {
        // The file is closed when the loop body ends, leaving an empty file that still occupies
        // the name.
        QFile File(Dir.filePath(Name));
        QVERIFY(File.open(QIODevice::WriteOnly));
    }
    // The target "gone" is never created. A check that follows links would call "trip (3).mp4"
    // free, so the default check must notice the link itself.
    QVERIFY(QFile::link(Dir.filePath(QStringLiteral("gone")), Dir.filePath(QStringLiteral("trip (3).mp4"))));
    QCOMPARE(rendolia::NextFreeName(Trip), Dir.filePath(QStringLiteral("trip (4).mp4")));
    // A check that always says taken shows that the search is bounded: it has to give up with an
    // empty string instead of looping for ever.
    QCOMPARE(rendolia::NextFreeName(Trip, [](const QString &) { return true; }, Posix), QString());
}

// No application object is created, so code tested here must not rely on one.
QTEST_APPLESS_MAIN(TestOutputNaming)
#include "tst_outputnaming.moc"
