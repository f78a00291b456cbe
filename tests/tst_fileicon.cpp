// Icons drawn from picture files: which file serves a size, the faded disabled
// look, and that files are read only when a picture is asked for.
#include "FileIcon.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace rendolia;

// Asks icons made by FileIcon for pictures and tells by the colour of the middle pixel which file
// each came from. The picture files are written once and shared by the tests, which leave them
// unchanged.
class TestFileIcon : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void PictureForSize_data();
    void PictureForSize();
    void DisabledLook_data();
    void DisabledLook();
    void FilesAreReadWhenAskedFor();
    void BrokenFileGivesNoPicture();

private:
    QMap<int, QString> WriteFiles(const QString &Dir) const;
    // Lives as long as the test object, because the paths in FFiles are read anew by the icons of
    // several tests.
    QTemporaryDir FDir;
    QMap<int, QString> FFiles;
};

namespace {

// Each side has a colour of its own, so a picture tells which file it came from.
const QMap<int, QColor> Colours = {{16, Qt::red}, {32, Qt::green}, {128, Qt::blue}};

// The middle pixel lies away from the edges, where scaling could blend the colour.
QColor Middle(const QPixmap &Picture)
{
    const QImage Image = Picture.toImage();
    return Image.pixelColor(Image.width() / 2, Image.height() / 2);
}

} // namespace

// Writes one square picture per entry of Colours and gives back side and path. If a save fails the
// map is empty, which the callers notice when they compare it.
QMap<int, QString> TestFileIcon::WriteFiles(const QString &Dir) const
{
    QMap<int, QString> Files;
    for (auto Colour = Colours.cbegin(); Colour != Colours.cend(); ++Colour) {
        QImage Image(Colour.key(), Colour.key(), QImage::Format_ARGB32);
        Image.fill(Colour.value());
        const QString Path = Dir + QStringLiteral("/glyph-%1.png").arg(Colour.key());
        if (!Image.save(Path))
            return {};
        Files.insert(Colour.key(), Path);
    }
    return Files;
}

void TestFileIcon::initTestCase()
{
    QVERIFY(FDir.isValid());
    FFiles = WriteFiles(FDir.path());
    QCOMPARE(FFiles.size(), Colours.size());
}

void TestFileIcon::PictureForSize_data()
{
    QTest::addColumn<int>("Asked");
    QTest::addColumn<int>("Given");
    QTest::addColumn<QColor>("Colour");
    QTest::newRow("below the smallest: scaled down") << 8 << 8 << QColor(Qt::red);
    QTest::newRow("exact") << 16 << 16 << QColor(Qt::red);
    // 16 is too small for 22, so the green file of 32 is taken and scaled down.
    QTest::newRow("between: the next larger, scaled down") << 22 << 22 << QColor(Qt::green);
    QTest::newRow("exact, larger") << 32 << 32 << QColor(Qt::green);
    QTest::newRow("far between") << 64 << 64 << QColor(Qt::blue);
    // The answer may be smaller than asked: 300 gives the largest file at its own 128.
    QTest::newRow("beyond the largest: never enlarged") << 300 << 128 << QColor(Qt::blue);
}

void TestFileIcon::PictureForSize()
{
    QFETCH(int, Asked);
    QFETCH(int, Given);
    QFETCH(QColor, Colour);
    const QIcon Icon = FileIcon(FFiles, TDisabledLook::Style, false);
    const QPixmap Picture = Icon.pixmap(QSize(Asked, Asked));
    QCOMPARE(Picture.size(), QSize(Given, Given));
    QCOMPARE(Middle(Picture), Colour);
    // actualSize must foretell what pixmap gives, while availableSizes keeps to the sides of the
    // files whatever was asked.
    QCOMPARE(Icon.actualSize(QSize(Asked, Asked)), QSize(Given, Given));
    QCOMPARE(Icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(128, 128)}));
}

void TestFileIcon::DisabledLook_data()
{
    QTest::addColumn<int>("Look");
    QTest::addColumn<int>("Alpha");
    QTest::newRow("the style's grey") << int(TDisabledLook::Style) << 255;
    // 0.3 * 255 is 76.5, rounded to 77; with the tolerance in the test, 75 to 79 pass.
    QTest::newRow("faded") << int(TDisabledLook::Faded) << qRound(0.3 * 255);
}

void TestFileIcon::DisabledLook()
{
    QFETCH(int, Look);
    QFETCH(int, Alpha);
    const QIcon Icon = FileIcon(FFiles, TDisabledLook(Look), true);
    const QColor Disabled = Middle(Icon.pixmap(QSize(16, 16), QIcon::Disabled));
    // Within the rounding of premultiplied pixels.
    QVERIFY2(qAbs(Disabled.alpha() - Alpha) <= 2, qPrintable(QString::number(Disabled.alpha())));
    // Grey: no longer the red of the picture.
    QCOMPARE(Disabled.red(), Disabled.green());
    // Asked for after the disabled picture, to show that the grey one has not taken the place of
    // the normal one.
    QCOMPARE(Middle(Icon.pixmap(QSize(16, 16), QIcon::Normal)), QColor(Qt::red));
}

// The last argument of FileIcon decides whether a picture, once made, is kept. Deleting the files
// after the first use tells the two kinds of icon apart.
void TestFileIcon::FilesAreReadWhenAskedFor()
{
    QTemporaryDir Later;
    QVERIFY(Later.isValid());
    QMap<int, QString> Files;
    for (const int Side : Colours.keys())
        Files.insert(Side, Later.path() + QStringLiteral("/glyph-%1.png").arg(Side));
    const QIcon Kept = FileIcon(Files, TDisabledLook::Faded, true);
    const QIcon Dropped = FileIcon(Files, TDisabledLook::Style, false);

    // Made before the files exist: nothing was read yet.
    QCOMPARE(WriteFiles(Later.path()), Files);
    // This first request also makes the kept picture, which the check after the files are removed
    // relies on.
    QCOMPARE(Middle(Kept.pixmap(QSize(16, 16))), QColor(Qt::red));
    QCOMPARE(Middle(Dropped.pixmap(QSize(16, 16))), QColor(Qt::red));

    // A kept picture is made once; the other icon reads its file each time.
    for (const QString &File : Files)
        QVERIFY(QFile::remove(File));
    QCOMPARE(Middle(Kept.pixmap(QSize(16, 16))), QColor(Qt::red));
    QVERIFY(Dropped.pixmap(QSize(16, 16)).isNull());
}

void TestFileIcon::BrokenFileGivesNoPicture()
{
    QFile Broken(FDir.filePath(QStringLiteral("broken.png")));
    QVERIFY(Broken.open(QIODevice::WriteOnly));
    // Starts with the PNG signature but has no picture behind it, so decoding fails although the
    // file exists and can be opened.
    Broken.write("\x89PNG\r\n\x1a\n not a picture");
    Broken.close();
    const QIcon Icon = FileIcon({{16, Broken.fileName()}}, TDisabledLook::Faded, true);
    // The icon is not null, as it has a file to its name and the damage shows only when a picture
    // is asked for. An icon made with no files is null from the start.
    QVERIFY(!Icon.isNull());
    QVERIFY(Icon.pixmap(QSize(16, 16)).isNull());
    QVERIFY(Icon.pixmap(QSize(16, 16), QIcon::Disabled).isNull());
    QVERIFY(FileIcon({}, TDisabledLook::Style, false).isNull());
}

// QPixmap needs a GUI application, so the main function without one would not do here.
QTEST_MAIN(TestFileIcon)
#include "tst_fileicon.moc"
