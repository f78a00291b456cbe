// The data files the program ships: every language file must work with the
// program's reader and with the window's menus, and the sound cues must be
// short plain wave files.
#include "Language.h"
#include "TextCatalogue.h"
#include "WindowFixture.h"

#include <QDir>
#include <QMenuBar>
#include <QtTest>

using namespace rendolia;

namespace {

const QString LanguagesDir = QStringLiteral(RENDOLIA_DATA_DIR "Languages/");

const QStringList Keys = {
    "11010", "11050", "11051", "11052", "11100", "11011", "11020", "11110", "11101", "11102", "11103",
    "12011", "12012", "12013", "12014", "12015", "12050", "12051", "12052", "12060", "12061", "12062",
    "12070", "12071", "12072", "12073", "12080", "12081", "12082", "12090", "12091", "12100", "12101",
    "13011", "13012", "13013", "13014", "13015", "13016", "13017", "13030", "13031", "13032", "13033"};

} // namespace

class TestShippedData : public QObject {
    Q_OBJECT
private slots:
    void TheLanguagesShipped();
    void EachFile_data();
    void EachFile();
    void AccessKeysDifferWithinAMenu_data();
    void AccessKeysDifferWithinAMenu();
    void SoundCues_data();
    void SoundCues();
};

void TestShippedData::TheLanguagesShipped()
{
    const QStringList Files = QDir(LanguagesDir).entryList({"*.lng"}, QDir::Files);
    for (const char *Name : {"English", "Russian", "Ukrainian", "German", "French", "Spanish"})
        QVERIFY2(Files.contains(QString::fromLatin1(Name) + QStringLiteral(".lng")), Name);
}

void TestShippedData::EachFile_data()
{
    QTest::addColumn<QString>("Path");
    for (const QString &Name : QDir(LanguagesDir).entryList({"*.lng"}, QDir::Files))
        QTest::newRow(Name.toUtf8().constData()) << LanguagesDir + Name;
}

void TestShippedData::EachFile()
{
    QFETCH(QString, Path);
    QFile File(Path);
    QVERIFY(File.open(QIODevice::ReadOnly));
    const QByteArray Bytes = File.readAll();
    QVERIFY2(Bytes.startsWith("\xEF\xBB\xBF"), "saved as UTF-8 with a byte-order mark");
    QVERIFY2(QString::fromUtf8(Bytes.mid(3)).toUtf8() == Bytes.mid(3), "valid UTF-8");

    // "//" is only allowed to begin a comment line: inside a text it would cut it.
    for (const QByteArray &Line : Bytes.mid(3).split('\n'))
        QVERIFY2(!Line.contains("//") || Line.trimmed().startsWith("//"), Line.constData());

    TLanguage Language;
    QVERIFY(Language.LoadFile(Path));
    QCOMPARE(Keys.size(), 44);
    for (const QString &Key : Keys) {
        const QString Text = Language.GetText(SectionOfKey(Key.toInt()), Key);
        QVERIFY2(!Text.trimmed().isEmpty(), qPrintable(Key));
        QVERIFY2(Text == Text.trimmed(), qPrintable(QStringLiteral("blank at an end of ") + Key));
    }
    for (const TMessageKey Template : {MsgQualityHint, MsgOutputExists, MsgUpdateOffer})
        QVERIFY(Language.GetText(SectionOfKey(Template), QString::number(Template)).contains(u"%1"));
    // The size box's first entry must never read as a frame size.
    QVERIFY(!Language.GetText(MainFormSection, QStringLiteral("12062")).section(u' ', 0, 0).contains(u'x'));
}

namespace {

// The access key of a caption: the character after a single "&".
QString AccessKey(const QString &Caption)
{
    for (qsizetype I = 0; I + 1 < Caption.size(); ++I) {
        if (Caption[I] != u'&')
            continue;
        if (Caption[I + 1] != u'&')
            return QString(Caption[I + 1]).toCaseFolded();
        ++I;
    }
    return QString();
}

// Every menu of the window, the menu bar first, as the user opens them.
void CheckMenu(const QString &Name, const QList<QAction *> &Items)
{
    QHash<QString, QString> Taken;
    for (QAction *Item : Items) {
        if (Item->isSeparator())
            continue;
        const QString Key = AccessKey(Item->text());
        if (!Key.isEmpty()) {
            QVERIFY2(!Taken.contains(Key), qPrintable(QStringLiteral("%1: \"%2\" and \"%3\" share \"%4\"")
                                                         .arg(Name, Taken.value(Key), Item->text(), Key)));
            Taken.insert(Key, Item->text());
        }
        if (Item->menu())
            CheckMenu(Item->text(), Item->menu()->actions());
    }
}

} // namespace

void TestShippedData::AccessKeysDifferWithinAMenu_data()
{
    QTest::addColumn<QString>("Name");
    for (const QString &File : QDir(LanguagesDir).entryList({"*.lng"}, QDir::Files))
        QTest::newRow(File.toUtf8().constData()) << QFileInfo(File).completeBaseName();
}

void TestShippedData::AccessKeysDifferWithinAMenu()
{
    QFETCH(QString, Name);
    test::TSettingsSandbox Settings;
    QStringList Languages;
    for (const QString &File : QDir(LanguagesDir).entryList({"*.lng"}, QDir::Files))
        Languages << QFileInfo(File).completeBaseName();
    test::TFolderSandbox Folder(Languages);
    auto Desktop = std::make_shared<test::TRecordingDesktop>();
    auto Form = test::MakeForm(Folder, Desktop);
    test::LanguageItem(test::Find<QMenu>(*Form, "LanguageMenuItem"), Name)->trigger();
    QCOMPARE(Form->LanguageName(), Name);
    CheckMenu(QStringLiteral("menu bar"), Form->menuBar()->actions());
    QVERIFY(Desktop->Errors.isEmpty());
}

void TestShippedData::SoundCues_data()
{
    QTest::addColumn<QString>("Name");
    QTest::newRow("converted") << "converted.wav";
    QTest::newRow("error") << "error.wav";
}

void TestShippedData::SoundCues()
{
    QFETCH(QString, Name);
    QFile File(QStringLiteral(RENDOLIA_DATA_DIR "Sounds/") + Name);
    QVERIFY(File.open(QIODevice::ReadOnly));
    const QByteArray Header = File.read(44);
    QVERIFY(Header.startsWith("RIFF") && Header.mid(8, 8) == "WAVEfmt ");
    const auto Little = [&Header](int At, int Size) {
        quint32 Value = 0;
        for (int I = Size - 1; I >= 0; --I)
            Value = Value << 8 | static_cast<quint8>(Header[At + I]);
        return Value;
    };
    QCOMPARE(Little(20, 2), 1u); // PCM, which every player takes
    const double Seconds = double(File.size() - 44) / Little(28, 4);
    QVERIFY2(Seconds > 0.2 && Seconds < 2.0, "a cue is short");
}

QTEST_MAIN(TestShippedData)
#include "tst_shippeddata.moc"
