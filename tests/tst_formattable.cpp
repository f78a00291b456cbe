// The table of output formats: the stored choice keeps its meaning, the rows
// are whole, and the dialogs' filters come out as they always read.
#include "CommandLine.h"
#include "OutputFormats.h"
#include "OutputNaming.h"

#include <QSet>
#include <QtTest>

using namespace rendolia;

class TestFormatTable : public QObject {
    Q_OBJECT
private slots:
    void StoredChoiceKeepsItsMeaning_data();
    void StoredChoiceKeepsItsMeaning();
    void RowsAreWhole();
    void DialogFilters_data();
    void DialogFilters();
    void FilterIndexNamesTheFormat();
    void CaptionList();
};

void TestFormatTable::StoredChoiceKeepsItsMeaning_data()
{
    QTest::addColumn<int>("Stored");
    QTest::addColumn<QString>("Caption");

    // Settings files hold these numbers: a row moved would give users another format.
    const QStringList Captions = {"MP4", "FLV", "MKV", "MPG", "AVI", "MOV", "WMV", "3GP", "MP3", "WebM", "GIF"};
    for (int Index = 0; Index < Captions.size(); ++Index)
        QTest::addRow("%d", Index) << Index << Captions[Index];
    QTest::newRow("none chosen") << -1 << "";
    QTest::newRow("beyond the rows") << int(OutputFormats.size()) << "";
    QTest::newRow("far beyond") << 1000 << "";
}

void TestFormatTable::StoredChoiceKeepsItsMeaning()
{
    QFETCH(int, Stored);
    QFETCH(QString, Caption);

    const TOutputFormat *Format = FormatOfStoredIndex(Stored);
    QCOMPARE(Format ? QString::fromUtf8(Format->Caption) : QString(), Caption);
    QCOMPARE(StoredIndexOf(Format), Format ? Stored : -1);
}

void TestFormatTable::RowsAreWhole()
{
    QSet<QString> Extensions;
    QSet<QString> Captions;
    QSet<QString> Muxers;
    for (const TOutputFormat &Format : OutputFormats) {
        const QString Extension = QString::fromLatin1(Format.Extension);
        QVERIFY2(!Extension.isEmpty() && Extension == Extension.toLower(), Format.Extension);
        // Each is how a row is found: two rows alike would hide one.
        QVERIFY2(!Extensions.contains(Extension), Format.Extension);
        QVERIFY2(!Captions.contains(QString::fromUtf8(Format.Caption)), Format.Caption);
        QVERIFY2(!Muxers.contains(QString::fromLatin1(Format.Muxer)), Format.Muxer);
        Extensions << Extension;
        Captions << QString::fromUtf8(Format.Caption);
        Muxers << QString::fromLatin1(Format.Muxer);
        QCOMPARE(FormatOfExtension(Format.Extension), &Format);
        QCOMPARE(FormatOfMuxer(Format.Muxer), &Format);
        QCOMPARE(FormatOfCaption(QString::fromUtf8(Format.Caption)), &Format);
        QCOMPARE(ExtensionOfFormat(QString::fromUtf8(Format.Caption)), Extension);
        QVERIFY2(*Format.FilterName, Format.Extension);
        QVERIFY2(!MimeTypesOf(Format).isEmpty(), Format.Extension);
        // A source dialog entry of its own is no use for a format the dialog does not take.
        QVERIFY2(Format.Video || !Format.SourceEntry, Format.Extension);
        if (*Format.FixedFrameSize)
            QCOMPARE(ParseFrameSize(QString::fromLatin1(Format.FixedFrameSize), false),
                     QString::fromLatin1(Format.FixedFrameSize));
        // Every value a row's words name is one the quality gives.
        for (int Quality = MinQuality; Quality <= MaxQuality; ++Quality) {
            ConversionRequest Request;
            Request.OutputPath = QStringLiteral("/v/a.") + Extension;
            Request.QualityPosition = Quality;
            Request.FirstSizeItemSelected = true;
            const QString Words = OptionsString(Request);
            QVERIFY2(!Words.contains(u'{') && !Words.contains(u'}') && !Words.contains(QStringLiteral("  ")),
                     qPrintable(Words));
        }
    }
}

void TestFormatTable::DialogFilters_data()
{
    QTest::addColumn<QString>("Filter");
    QTest::addColumn<QString>("Expected");

    // The source dialog's videos are every video the source rule knows; the output dialog's
    // are the formats made here, with WebM among the videos and GIF as an output of its own.
    QTest::newRow("source") << SourceDialogFilter()
                            << "Video (mp4, m4v, mov, 3gp, 3g2, avi, mkv, webm, flv, f4v, mpg, mpeg, vob, ts, mts, m2ts, "
                               "wmv, asf, ogv, mxf, dv)|*.mp4;*.m4v;*.mov;*.3gp;*.3g2;*.avi;*.mkv;*.webm;*.flv;*.f4v;*.mpg;"
                               "*.mpeg;*.vob;*.ts;*.mts;*.m2ts;*.wmv;*.asf;*.ogv;*.mxf;*.dv|Mpeg4|*.mp4|Flash Video|*.flv|"
                               "Matroska Video|*.mkv|MPEG|*.mpg|"
                               "AVI|*.avi|QuickTime|*.mov|Windows Media|*.wmv|WebM|*.webm|All files (*.*)|*.*";
    QTest::newRow("output") << OutputDialogFilter()
                            << "Video (mp4, flv, mkv, mpg, avi, mov, wmv, 3gp, webm)|*.mp4;*.flv;*.mkv;*.mpg;*.avi;"
                               "*.mov;*.wmv;*.3gp;*.webm|Mpeg4|*.mp4|Flash Video|*.flv|Matroska Video|*.mkv|MPEG|*.mpg|"
                               "AVI|*.avi|QuickTime|*.mov|Windows Media|*.wmv|3GP|*.3gp|MP3|*.mp3|WebM|*.webm|GIF|*.gif|"
                               "All files (*.*)|*.*";
}

void TestFormatTable::DialogFilters()
{
    QFETCH(QString, Filter);
    QFETCH(QString, Expected);

    QCOMPARE(Filter, Expected);
}

void TestFormatTable::FilterIndexNamesTheFormat()
{
    // Entries come as name and patterns in pairs; the index counts pairs from 1.
    const QStringList Parts = OutputDialogFilter().split(u'|');
    QCOMPARE(Parts.size() % 2, 0);
    for (const TOutputFormat &Format : OutputFormats) {
        const int Index = OutputDialogFilterIndex(&Format);
        QVERIFY(Index >= 1 && 2 * Index <= Parts.size());
        QCOMPARE(Parts[2 * (Index - 1)], QString::fromUtf8(Format.FilterName));
        QCOMPARE(Parts[2 * Index - 1], QStringLiteral("*.") + QString::fromLatin1(Format.Extension));
    }
    QVERIFY(Parts[2 * (OutputDialogFilterIndex(nullptr) - 1)].startsWith(QStringLiteral("Video (")));
}

void TestFormatTable::CaptionList()
{
    // As the command line's help has always named them.
    QCOMPARE(FormatCaptionList(QStringLiteral("or")), QStringLiteral("MP4, FLV, MKV, MPG, AVI, MOV, WMV, 3GP, MP3, WebM or GIF"));
}

QTEST_GUILESS_MAIN(TestFormatTable)
#include "tst_formattable.moc"
