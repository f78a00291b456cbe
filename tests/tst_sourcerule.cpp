// Which files are taken as sources: one rule for every way in, and the desktop
// entry's types and the Open dialog's video entry agree with it.
#include "OutputFormats.h"
#include "SourceRule.h"
#include "TestTools.h"

#include <QDir>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace rendolia;
using rendolia::test::Touch;

namespace {

// The first bytes of real files of these kinds, enough for a type detector.
const QByteArray TransportStream = (QByteArray(1, '\x47') + QByteArray(187, '\xff')).repeated(5);
const QByteArray Binary = QByteArray::fromHex("00ff13a7c2000000fe01");

QStringList DesktopEntryTypes()
{
    QFile Entry(QStringLiteral(RENDOLIA_DATA_DIR "../dist/com.rendolia.Rendolia.desktop"));
    if (!Entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const QByteArray &Line : Entry.readAll().split('\n'))
        if (Line.startsWith("MimeType="))
            return QString::fromUtf8(Line.mid(9)).split(u';', Qt::SkipEmptyParts);
    return {};
}

} // namespace

class TestSourceRule : public QObject {
    Q_OBJECT
private slots:
    void Files_data();
    void Files();
    void UnreadableFile();
    void DialogEntryAndDesktopEntryAgree();
    void DesktopEntryNamesOnlyTakenTypes();
};

void TestSourceRule::Files_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<bool>("Taken");

    QTest::newRow("a video by its name") << "clip.avi" << QByteArray("video") << true;
    QTest::newRow("an upper-case extension") << "camcorder.MTS" << TransportStream << true;
    QTest::newRow("a transport stream, .ts also being a translation's") << "tv.ts" << TransportStream << true;
    QTest::newRow("WebM") << "clip.webm" << Binary << true;
    QTest::newRow("ASF") << "old.asf" << Binary << true;
    QTest::newRow("VOB") << "VTS_01_1.VOB" << Binary << true;
    QTest::newRow("MXF") << "take.mxf" << Binary << true;
    QTest::newRow("3G2") << "phone.3g2" << Binary << true;
    QTest::newRow("a sound") << "song.mp3" << Binary << true;
    QTest::newRow("an unknown type: the engine judges") << "capture.bin" << Binary << true;
    QTest::newRow("subtitles") << "subs.srt" << QByteArray("1\n00:00:01,000 --> 00:00:02,000\nHello\n") << false;
    QTest::newRow("a text without an extension") << "notes" << QByteArray("shopping list\n") << false;
    QTest::newRow("a picture") << "photo.png" << QByteArray::fromHex("89504e470d0a1a0a") << false;
    QTest::newRow("a folder") << "folder.avi" << QByteArray() << false;
    QTest::newRow("a FIFO") << "fifo.avi" << QByteArray() << false;
    QTest::newRow("a missing file") << "gone.avi" << QByteArray() << false;
}

void TestSourceRule::Files()
{
    QFETCH(QString, Name);
    QFETCH(QByteArray, Bytes);
    QFETCH(bool, Taken);
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(Name);
    if (Name.startsWith(u"folder"))
        QVERIFY(QDir().mkpath(Path));
    else if (Name.startsWith(u"fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(Path).constData(), 0600), 0); // never opened: it would wait
    else if (!Name.startsWith(u"gone"))
        Touch(Path, Bytes);
    QCOMPARE(IsSourceFile(Path), Taken);
}

void TestSourceRule::UnreadableFile()
{
    if (::geteuid() == 0)
        QSKIP("root reads every file");
    QTemporaryDir Dir;
    const QString Path = Touch(Dir.filePath(QStringLiteral("clip.avi")), "video");
    QVERIFY(IsSourceFile(Path));
    QVERIFY(QFile::setPermissions(Path, QFileDevice::WriteOwner));
    QVERIFY(!IsSourceFile(Path));
}

void TestSourceRule::DialogEntryAndDesktopEntryAgree()
{
    // The Open dialog's video entry lists each extension the rule knows as a video, and
    // the desktop offers the program for each of their types.
    const QStringList Listed = DesktopEntryTypes();
    QVERIFY(!Listed.isEmpty());
    const QString VideoPatterns = SourceDialogFilter().section(u'|', 1, 1);
    const QMimeDatabase Types;
    for (const QString &Extension : SourceVideoExtensions()) {
        QVERIFY2(VideoPatterns.split(u';').contains(QStringLiteral("*.") + Extension), qPrintable(Extension));
        const QList<QMimeType> Candidates = Types.mimeTypesForFileName(QStringLiteral("clip.") + Extension);
        const bool Offered = std::any_of(Candidates.begin(), Candidates.end(), [&](const QMimeType &Type) {
            return IsSourceType(Type.name()) && (Listed.contains(Type.name()) || std::any_of(
                Type.aliases().begin(), Type.aliases().end(), [&](const QString &Alias) { return Listed.contains(Alias); }));
        });
        QVERIFY2(Offered, qPrintable(Extension));
    }
    // Each format made here is taken back as a source.
    for (const TOutputFormat &Format : OutputFormats)
        if (Format.Video)
            QVERIFY2(SourceVideoExtensions().contains(QLatin1String(Format.Extension)), Format.Extension);
}

void TestSourceRule::DesktopEntryNamesOnlyTakenTypes()
{
    // A file the desktop hands over through the entry is never refused for its type.
    for (const QString &Type : DesktopEntryTypes())
        QVERIFY2(IsSourceType(Type), qPrintable(Type));
}

QTEST_MAIN(TestSourceRule)
#include "tst_sourcerule.moc"
