#include "OutputNaming.h"
#include "PathRules.h"

#include <QDir>
#include <QtTest>

using namespace rendolia;

Q_DECLARE_METATYPE(rendolia::TPathStyle)

namespace {
constexpr auto Win = TPathStyle::Windows;
constexpr auto Posix = TPathStyle::Posix;
} // namespace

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
};

void TestOutputNaming::PathParts_data()
{
    QTest::addColumn<TPathStyle>("Style");
    QTest::addColumn<QString>("Path");
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Extension");
    QTest::addColumn<QString>("Folder");

    QTest::newRow("win plain") << Win << "D:\\Video\\clip.avi" << "clip.avi" << ".avi" << "D:\\Video";
    QTest::newRow("win drive root keeps backslash") << Win << "C:\\clip.avi" << "clip.avi" << ".avi" << "C:\\";
    QTest::newRow("win drive without backslash") << Win << "C:clip.avi" << "clip.avi" << ".avi" << "C:";
    QTest::newRow("win no folder") << Win << "clip.avi" << "clip.avi" << ".avi" << "";
    QTest::newRow("win dot in folder only") << Win << "D:\\v.d\\clip" << "clip" << "" << "D:\\v.d";
    QTest::newRow("win double extension") << Win << "D:\\a.avi.avi" << "a.avi.avi" << ".avi" << "D:\\";
    QTest::newRow("win forward slash is no separator") << Win << "D:\\x/y.avi" << "x/y.avi" << ".avi" << "D:\\";
    QTest::newRow("posix plain") << Posix << "/home/u/clip.avi" << "clip.avi" << ".avi" << "/home/u";
    QTest::newRow("posix root") << Posix << "/clip.avi" << "clip.avi" << ".avi" << "/";
    QTest::newRow("posix colon is a name character") << Posix << "/v/a:b.mp4" << "a:b.mp4" << ".mp4" << "/v";
    QTest::newRow("posix backslash is a name character") << Posix << "/v/a\\b" << "a\\b" << "" << "/v";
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
    QTest::newRow("every occurrence") << Win << "D:\\Video\\a.avi.avi" << "MKV" << true << "D:\\Video\\a.mkv.mkv";
    QTest::newRow("occurrence inside the name") << Win << "D:\\Video\\my.avi-clip.avi" << "MKV" << true
                                                << "D:\\Video\\my.mkv-clip.mkv";
    QTest::newRow("no extension") << Win << "D:\\Video\\clip" << "MP4" << true << "D:\\Video\\clip";
    QTest::newRow("drive root") << Win << "C:\\clip.avi" << "MP4" << true << "C:\\\\clip.mp4";
    QTest::newRow("no folder") << Win << "clip.avi" << "MP4" << true << "\\clip.mp4";
    QTest::newRow("no format") << Win << "D:\\Video\\clip.avi" << "" << false << "";
    QTest::newRow("format text with a blank") << Win << "D:\\v\\a.avi" << "MP3 (sound)" << true << "D:\\v\\a.mp3";
    QTest::newRow("folder dot untouched") << Win << "D:\\x.avi\\clip.avi" << "FLV" << true << "D:\\x.avi\\clip.flv";
    QTest::newRow("posix") << Posix << "/home/u/Holiday.AVI" << "3GP" << true << "/home/u/Holiday.3gp";
    QTest::newRow("posix root") << Posix << "/clip.avi" << "MP4" << true << "//clip.mp4";
    // A relative source is read against the working folder, never the root.
    const QString Here = QDir::currentPath();
    QTest::newRow("posix relative name") << Posix << "clip.avi" << "MP4" << true << Here + QStringLiteral("/clip.mp4");
    QTest::newRow("posix relative folder") << Posix << "v/clip.avi" << "MKV" << true << Here + QStringLiteral("/v/clip.mkv");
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
    QCOMPARE(rendolia::CompleteOutputFileName(Output, QStringLiteral("FLV"), Selected, Style), Expected);
}

void TestOutputNaming::Caption_data()
{
    QTest::addColumn<QString>("Source");
    QTest::addColumn<QString>("Format");
    QTest::addColumn<QString>("Expected");

    QTest::newRow("pending conversion") << "D:\\Video\\trip.avi" << "MP4" << "Rendolia  (AVI -> MP4)";
    QTest::newRow("no extension") << "D:\\Video\\trip" << "MP4" << "Rendolia";
    QTest::newRow("empty source") << "" << "MP4" << "Rendolia";
    QTest::newRow("no format") << "D:\\Video\\trip.avi" << "" << "Rendolia  (AVI -> )";
}

void TestOutputNaming::Caption()
{
    QFETCH(QString, Source);
    QFETCH(QString, Format);
    QFETCH(QString, Expected);
    QCOMPARE(ConversionCaption(QStringLiteral("Rendolia"), Source, Format, Win), Expected);
}

QTEST_APPLESS_MAIN(TestOutputNaming)
#include "tst_outputnaming.moc"
