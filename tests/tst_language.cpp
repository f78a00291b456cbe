#include "Error.h"
#include "Language.h"
#include "TextCatalogue.h"
#include "extFunc.h"

#include <QTemporaryDir>

#include <QStringEncoder>
#include <QtTest>

#include <atomic>
#include <cstddef>

using namespace rendolia;

// Every byte the program asks of the heap is counted (glibc), so that a test
// can tell work that grows with the file's size without timing anything. A
// sanitized build keeps the sanitizer's own allocator instead.
#ifndef RENDOLIA_SANITIZED
namespace {
std::atomic<std::size_t> HeapBytes{0};
} // namespace

extern "C" {
void *__libc_malloc(std::size_t Size);
void *__libc_calloc(std::size_t Count, std::size_t Size);
void *__libc_realloc(void *Block, std::size_t Size);

void *malloc(std::size_t Size)
{
    HeapBytes.fetch_add(Size, std::memory_order_relaxed);
    return __libc_malloc(Size);
}
void *calloc(std::size_t Count, std::size_t Size)
{
    HeapBytes.fetch_add(Count * Size, std::memory_order_relaxed);
    return __libc_calloc(Count, Size);
}
void *realloc(void *Block, std::size_t Size)
{
    HeapBytes.fetch_add(Size, std::memory_order_relaxed);
    return __libc_realloc(Block, Size);
}
}
#endif

namespace {

// A complete little file in the program's own style.
const QByteArray Sample = "// sample\r\n"
                          "<MainMenu>\r\n11010=File\r\n</MainMenu>\r\n"
                          "<MainForm>\r\n12014=Open\r\n12071=Quality %1\r\n</MainForm>\r\n"
                          "<GeneralMessages>\r\n13016=Пусто\r\n</GeneralMessages>\r\n";

struct TLoaded {
    bool Result = false;
    QString Menu, Form, Message;
};

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(FDir.isValid()); }
    void StripComments_data();
    void StripComments();
    void Sections_data();
    void Sections();
    void Lookups_data();
    void Lookups();
    void Encodings_data();
    void Encodings();
    void LineEnds_data();
    void LineEnds();
    void FailedLoadKeepsFormerSections();
    void MissingFileChangesNothing();
    void UnreadableFileRaises();
    void LanguageName_data();
    void LanguageName();
    void HostileFiles();
    void LargeFileIsIndexedOnce();
    void FillTemplate_data();
    void FillTemplate();

private:
    QString Write(const QByteArray &Bytes);
    TLoaded Load(const QByteArray &Bytes, TCodePage CodePage = TCodePage::Windows1252);
    QTemporaryDir FDir;
    int FCount = 0;
};

QString TestLanguage::Write(const QByteArray &Bytes)
{
    const QString Path = FDir.filePath(QStringLiteral("f%1.lng").arg(++FCount));
    QFile File(Path);
    if (File.open(QIODevice::WriteOnly))
        File.write(Bytes);
    return Path;
}

TLoaded TestLanguage::Load(const QByteArray &Bytes, TCodePage CodePage)
{
    TLanguage Language(CodePage);
    TLoaded Loaded;
    Loaded.Result = Language.LoadFile(Write(Bytes));
    Loaded.Menu = Language.GetText(1, QStringLiteral("11010"));
    Loaded.Form = Language.GetText(2, QStringLiteral("12014"));
    Loaded.Message = Language.GetText(3, QStringLiteral("13016"));
    return Loaded;
}

void TestLanguage::StripComments_data()
{
    QTest::addColumn<QStringList>("In");
    QTest::addColumn<QStringList>("Out");
    QTest::newRow("trim and drop empty") << QStringList{"  a=1\t", "", " \t ", "\x01" "b=2\x1f"} << QStringList{"a=1", "b=2"};
    QTest::newRow("comment lines go") << QStringList{"// x", "  // y", "c=3"} << QStringList{"c=3"};
    QTest::newRow("comment cut keeps blank before it") << QStringList{"11010=File // x"} << QStringList{"11010=File "};
    QTest::newRow("web address is cut") << QStringList{"a=http://host/x"} << QStringList{"a=http:"};
    QTest::newRow("marker with a comment") << QStringList{"<MainMenu> // menu"} << QStringList{"<MainMenu> "};
    QTest::newRow("single slash stays") << QStringList{"a=b/c"} << QStringList{"a=b/c"};
}

void TestLanguage::StripComments()
{
    QFETCH(QStringList, In);
    QFETCH(QStringList, Out);
    rendolia::StripComments(In);
    QCOMPARE(In, Out);
}

void TestLanguage::Sections_data()
{
    QTest::addColumn<QByteArray>("File");
    QTest::addColumn<bool>("Result");
    QTest::addColumn<QString>("Menu");
    QTest::addColumn<QString>("Form");

    QTest::newRow("complete") << Sample << true << "File" << "Open";
    QTest::newRow("only MainMenu") << QByteArray("<MainMenu>\n11010=File\n</MainMenu>\n") << false << "File" << "";
    QTest::newRow("marker must end its line")
        << QByteArray("<MainMenu> // menu\n11010=File\n</MainMenu>\n") << false << "" << "";
    QTest::newRow("text before marker is fine")
        << QByteArray("junk <MainMenu>\n11010=File\n</MainMenu>\n") << false << "File" << "";
    QTest::newRow("markers keep letter case") << QByteArray("<mainmenu>\n11010=File\n</mainmenu>\n") << false << ""
                                              << "";
    // The other two sections are complete: only the empty one can make the load fail.
    QTest::newRow("empty section is missing")
        << QByteArray("<MainForm>\n</MainForm>\n<MainMenu>\n11010=File\n</MainMenu>\n"
                      "<GeneralMessages>\n13016=E\n</GeneralMessages>\n")
        << false << "File" << "";
    QTest::newRow("closing marker first") << QByteArray("</MainMenu>\n<MainMenu>\n11010=File\n</MainMenu>\n") << false
                                          << "" << "";
    QTest::newRow("no closing marker") << QByteArray("<MainMenu>\n11010=File\n") << false << "" << "";
    QTest::newRow("sections in any order, lines between")
        << QByteArray("x\n<GeneralMessages>\n13016=E\n</GeneralMessages>\nyy\n// c\n\n<MainForm>\n12014=Open\n"
                      "</MainForm>\n<MainMenu>\n11010=File\n</MainMenu>\n")
        << true << "File" << "Open";
    QTest::newRow("closing marker on the entry's line")
        << QByteArray("<MainMenu>\n11010=File</MainMenu>\n") << false << "File" << "";
}

void TestLanguage::Sections()
{
    QFETCH(QByteArray, File);
    QFETCH(bool, Result);
    QFETCH(QString, Menu);
    QFETCH(QString, Form);
    const TLoaded Loaded = Load(File);
    QCOMPARE(Loaded.Result, Result);
    QCOMPARE(Loaded.Menu, Menu);
    QCOMPARE(Loaded.Form, Form);
}

void TestLanguage::Lookups_data()
{
    QTest::addColumn<QByteArray>("Entries");
    QTest::addColumn<QString>("Expected");

    QTest::newRow("plain") << QByteArray("11010=File") << "File";
    QTest::newRow("comment leaves a blank") << QByteArray("11010=File // x") << "File ";
    QTest::newRow("blank before = is another key") << QByteArray("11010 = File") << "";
    QTest::newRow("blank after = stays") << QByteArray("11010= File") << " File";
    QTest::newRow("empty value") << QByteArray("11010=") << "";
    QTest::newRow("first of two wins") << QByteArray("11010=One\n11010=Two") << "One";
    QTest::newRow("a longer key is another key") << QByteArray("911010=Long\n11010=Short") << "Short";
    QTest::newRow("key= inside a value is no entry") << QByteArray("11000=see 11010=odd\n11010=Right") << "Right";
    QTest::newRow("key= inside a value only") << QByteArray("11000=see 11010=odd") << "";
    QTest::newRow("value up to line end") << QByteArray("11010=a=b c") << "a=b c";
    QTest::newRow("line without = is passed over") << QByteArray("garbage\n11010=File") << "File";
}

void TestLanguage::Lookups()
{
    QFETCH(QByteArray, Entries);
    QFETCH(QString, Expected);
    QCOMPARE(Load("<MainMenu>\n" + Entries + "\n</MainMenu>\n").Menu, Expected);
}

void TestLanguage::Encodings_data()
{
    QTest::addColumn<QByteArray>("File");
    QTest::addColumn<int>("CodePage");
    QTest::addColumn<QString>("Message");

    const QString Text = QString::fromUtf8(Sample);
    QStringEncoder Le(QStringConverter::Utf16LE);
    QStringEncoder Be(QStringConverter::Utf16BE);
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF" + Sample) << 0 << "Пусто";
    QTest::newRow("UTF-16 LE with mark") << QByteArray("\xFF\xFE" + QByteArray(Le(Text))) << 0 << "Пусто";
    QTest::newRow("UTF-16 BE with mark") << QByteArray("\xFE\xFF" + QByteArray(Be(Text))) << 0 << "Пусто";
    QByteArray Cp1251 = Sample;
    Cp1251.replace(QString::fromUtf8("Пусто").toUtf8(), QByteArray("\xCF\xF3\xF1\xF2\xEE"));
    QTest::newRow("no mark, Cyrillic locale") << Cp1251 << int(TCodePage::Windows1251) << "Пусто";
    QByteArray Cp1252 = Sample;
    Cp1252.replace(QString::fromUtf8("Пусто").toUtf8(), QByteArray("Gr\xFC\xDF \x80"));
    QTest::newRow("no mark, Western locale") << Cp1252 << int(TCodePage::Windows1252) << "Grüß €";
}

void TestLanguage::Encodings()
{
    QFETCH(QByteArray, File);
    QFETCH(int, CodePage);
    QFETCH(QString, Message);
    const TLoaded Loaded = Load(File, static_cast<TCodePage>(CodePage));
    QVERIFY(Loaded.Result);
    QCOMPARE(Loaded.Menu, QStringLiteral("File"));
    QCOMPARE(Loaded.Message, Message);
}

void TestLanguage::LineEnds_data()
{
    QTest::addColumn<QByteArray>("Break");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR") << QByteArray("\r");
}

void TestLanguage::LineEnds()
{
    QFETCH(QByteArray, Break);
    QByteArray File = Sample;
    File.replace("\r\n", Break);
    const TLoaded Loaded = Load("\xEF\xBB\xBF" + File);
    QVERIFY(Loaded.Result);
    QCOMPARE(Loaded.Form, QStringLiteral("Open"));
    QCOMPARE(Loaded.Message, QStringLiteral("Пусто"));
}

void TestLanguage::FailedLoadKeepsFormerSections()
{
    TLanguage Language;
    QVERIFY(Language.LoadFile(Write("\xEF\xBB\xBF" + Sample)));
    const QByteArray Second = "\xEF\xBB\xBF<MainMenu>\n11010=Datei\n</MainMenu>\n<MainForm>\n12014=Öffnen\n</MainForm>\n";
    QVERIFY(!Language.LoadFile(Write(Second)));
    QCOMPARE(Language.GetText(1, QStringLiteral("11010")), QStringLiteral("Datei"));
    QCOMPARE(Language.GetText(2, QStringLiteral("12014")), QStringLiteral("Öffnen"));
    QCOMPARE(Language.GetText(2, QStringLiteral("12071")), QString()); // the whole section was replaced
    QCOMPARE(Language.GetText(3, QStringLiteral("13016")), QStringLiteral("Пусто"));
    QCOMPARE(Language.GetText(0, QStringLiteral("11010")), QString());
    QCOMPARE(Language.GetText(4, QStringLiteral("11010")), QString());
}

void TestLanguage::MissingFileChangesNothing()
{
    TLanguage Language;
    QVERIFY(Language.LoadFile(Write(Sample)));
    QVERIFY(!Language.LoadFile(FDir.filePath(QStringLiteral("none.lng"))));
    QVERIFY(!Language.LoadFile(FDir.path())); // a folder is no file
    QCOMPARE(Language.GetText(1, QStringLiteral("11010")), QStringLiteral("File"));
}

void TestLanguage::UnreadableFileRaises()
{
    TLanguage Language;
    QVERIFY(Language.LoadFile(Write(Sample)));
    // Exists and opens, but every read fails (also for root, unlike file modes).
    try {
        Language.LoadFile(QStringLiteral("/proc/self/mem"));
        QFAIL("no error");
    } catch (const TRendoliaError &Error) {
        // The window words it in its language from the key and the values.
        QCOMPARE(Error.Key(), int(MsgCannotReadFile));
        QCOMPARE(Error.Values().value(0), QStringLiteral("/proc/self/mem"));
        QVERIFY(!Error.Values().value(1).isEmpty());
        QCOMPARE(ErrorText(Error, {{MsgCannotReadFile, QStringLiteral("Unlesbar: %1 (%2)")}}),
                 QStringLiteral("Unlesbar: /proc/self/mem (%1)").arg(Error.Values().value(1)));
        QCOMPARE(ErrorText(Error, {}), Error.Text());
        QVERIFY(Error.Text().startsWith(QString::fromUtf8("Cannot read the file \u201C/proc/self/mem\u201D. ")));
    }
    QCOMPARE(Language.GetText(1, QStringLiteral("11010")), QStringLiteral("File"));
    QCOMPARE(TLanguage::ReadName(QStringLiteral("/proc/self/mem"), TCodePage::Windows1252), QString());
}

void TestLanguage::LanguageName_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QString>("Name");
    QTest::newRow("its own section") << QByteArray("\xEF\xBB\xBF<Language>\r\nName=Fran\xC3\xA7" "ais\r\n</Language>\r\n" + Sample)
                                     << QString::fromUtf8("Français");
    QTest::newRow("after the others, with a comment") << Sample + "<Language>\nName=Deutsch // the name\n</Language>\n"
                                                      << "Deutsch";
    QTest::newRow("no section") << Sample << "";
    QTest::newRow("no name in it") << QByteArray("<Language>\nCode=de\n</Language>\n") << "";
    QTest::newRow("a Name elsewhere is not its name") << QByteArray("<MainMenu>\nName=Menu\n</MainMenu>\n") << "";
    QTest::newRow("without a mark, in the code page") << QByteArray("<Language>\nName=\xD0\xF3\xF1\xF1\xEA\xE8\xE9\n</Language>\n")
                                                      << QString::fromUtf8("Русский");
}

void TestLanguage::LanguageName()
{
    QFETCH(QByteArray, Bytes);
    QFETCH(QString, Name);
    QCOMPARE(TLanguage::ReadName(Write(Bytes), TCodePage::Windows1251), Name);
    QCOMPARE(TLanguage::ReadName(FDir.filePath(QStringLiteral("missing.lng")), TCodePage::Windows1251), QString());
}

void TestLanguage::HostileFiles()
{
    QByteArray Random(64 * 1024, Qt::Uninitialized);
    quint32 Seed = 12345;
    for (char &Byte : Random) {
        Seed = Seed * 1664525u + 1013904223u;
        Byte = static_cast<char>(Seed >> 24);
    }
    QVERIFY(!Load(Random).Result);
    QVERIFY(!Load(QByteArray("\xFF\xFE\x41")).Result); // odd UTF-16 length
    const TLoaded Long = Load("<MainMenu>\n11010=" + QByteArray(4 * 1024 * 1024, 'a') + "\n</MainMenu>\n");
    QCOMPARE(Long.Menu.size(), 4 * 1024 * 1024);
    QVERIFY(!Load(QByteArray()).Result);
}

void TestLanguage::LargeFileIsIndexedOnce()
{
    // Some 8 MB of entries that no one asks for, the real ones at the end.
    QByteArray Bytes = "\xEF\xBB\xBF<MainMenu>\n11010=File\n</MainMenu>\n<GeneralMessages>\n13016=None\n"
                       "</GeneralMessages>\n<MainForm>\n";
    for (int I = 0; Bytes.size() < 8 * 1024 * 1024; ++I)
        Bytes += QByteArray::number(100000 + I % 90000) + "=a value nobody reads, " + QByteArray::number(I) + '\n';
    Bytes += "12014=Open\n12014=Later\n12071=Quality %1\n</MainForm>\n";
    TLanguage Language;
    QVERIFY(Language.LoadFile(Write(Bytes)));
    QCOMPARE(Language.GetText(MainFormSection, QStringLiteral("100005")), QStringLiteral("a value nobody reads, 5"));

    // A window's worth of lookups, twice: none of them may go through the section again.
    const QStringList Keys = {QStringLiteral("11010"), QStringLiteral("12014"), QStringLiteral("12071"),
                              QStringLiteral("13016"), QStringLiteral("12999")};
    QStringList Texts;
    Texts.reserve(100);
#ifndef RENDOLIA_SANITIZED
    const std::size_t Before = HeapBytes.load();
#endif
    for (int Round = 0; Round < 20; ++Round)
        for (const QString &Key : Keys)
            Texts << Language.GetText(Key.left(2).toInt() - 10, Key);
#ifndef RENDOLIA_SANITIZED
    const std::size_t Used = HeapBytes.load() - Before;
    QVERIFY2(Used < 64 * 1024, qPrintable(QStringLiteral("%1 bytes for 100 lookups").arg(Used)));
#endif
    QCOMPARE(Texts.mid(0, 5), (QStringList{"File", "Open", "Quality %1", "None", ""}));
}

void TestLanguage::FillTemplate_data()
{
    QTest::addColumn<QString>("Template");
    QTest::addColumn<QString>("V1");
    QTest::addColumn<QString>("V2");
    QTest::addColumn<QString>("Expected");

    QTest::newRow("file exists") << "File %1 exists" << "a.mp4" << "" << "File a.mp4 exists";
    QTest::newRow("first occurrence only") << "%1 and %1" << "x" << "" << "x and %1";
    QTest::newRow("no placeholder") << "Plain" << "x" << "" << "Plain";
    QTest::newRow("empty value removes %1") << "Quality: %1" << "" << "" << "Quality: ";
    QTest::newRow("empty %2 stays") << "%1 %2" << "a" << "" << "a %2";
    QTest::newRow("both filled") << "%1 %2" << "a" << "b" << "a b";
    QTest::newRow("value 1 brings %2") << "%1!" << "%2" << "b" << "b!";
    QTest::newRow("other percent sequences stay") << "100% %d %1" << "x" << "" << "100% %d x";
}

void TestLanguage::FillTemplate()
{
    QFETCH(QString, Template);
    QFETCH(QString, V1);
    QFETCH(QString, V2);
    QFETCH(QString, Expected);
    QCOMPARE(rendolia::FillTemplate(Template, V1, V2), Expected);
}

QTEST_APPLESS_MAIN(TestLanguage)
#include "tst_language.moc"
