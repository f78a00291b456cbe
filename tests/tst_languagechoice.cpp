#include "LanguageChoice.h"
#include "TextCatalogue.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace rendolia;

Q_DECLARE_METATYPE(rendolia::TSystemLocale)

namespace {

TSystemLocale Locale(const char *Language, const char *Country)
{
    TSystemLocale Result;
    if (Language)
        Result.LanguageName = QString::fromUtf8(Language);
    if (Country)
        Result.CountryCode = QString::fromUtf8(Country);
    return Result;
}

} // namespace

class TestLanguageChoice : public QObject {
    Q_OBJECT
private slots:
    void ListLanguages_data();
    void ListLanguages();
    void DefaultLanguageName_data();
    void DefaultLanguageName();
    void Reduce_data();
    void Reduce();
    void FromLocale();
    void LanguageFileOf_data();
    void LanguageFileOf();
    void FirstStart_data();
    void FirstStart();
    void LanguageLocale_data();
    void LanguageLocale();
    void HelpFile_data();
    void HelpFile();
};

namespace {

void MakeFiles(const QTemporaryDir &Dir, const QStringList &Files)
{
    for (const QString &File : Files) {
        QFile Lng(Dir.filePath(File));
        Lng.open(QIODevice::WriteOnly);
    }
}

const QStringList Shipped = {"English", "French", "German", "Russian", "Spanish", "Ukrainian"};

} // namespace

void TestLanguageChoice::ListLanguages_data()
{
    QTest::addColumn<QStringList>("Files");
    QTest::addColumn<QStringList>("Expected");
    QTest::newRow("sorted without regard to case") << QStringList{"b.lng", "A.lng", "c.lng"} << QStringList{"A", "b", "c"};
    QTest::newRow("extension in capitals") << QStringList{"Deutsch.LNG"} << QStringList{"Deutsch"};
    QTest::newRow("one name in two letter cases of the extension")
        << QStringList{"Deutsch.LNG", "Deutsch.lng", "English.Lng"} << QStringList{"Deutsch", "English"};
    QTest::newRow("others and hidden files ignored")
        << QStringList{"English.lng", "notes.txt", ".Hidden.lng", "English.lng.bak"} << QStringList{"English"};
    QTest::newRow("name cut at the first .lng") << QStringList{"a.lng.lng"} << QStringList{"a"};
    QTest::newRow("none") << QStringList{} << QStringList{};
    QTest::newRow("non-Latin names") << QStringList{QString::fromUtf8("Русский.lng"), "English.lng"}
                                     << QStringList{"English", QString::fromUtf8("Русский")};
}

void TestLanguageChoice::ListLanguages()
{
    QFETCH(QStringList, Files);
    QFETCH(QStringList, Expected);
    QTemporaryDir Dir;
    MakeFiles(Dir, Files);
    QDir(Dir.path()).mkdir(QStringLiteral("Folder.lng")); // folders are not listed
    QCOMPARE(rendolia::ListLanguages(Dir.path()), Expected);
    QCOMPARE(rendolia::ListLanguages(Dir.filePath(QStringLiteral("missing"))), QStringList());
}

void TestLanguageChoice::DefaultLanguageName_data()
{
    QTest::addColumn<QStringList>("Languages");
    QTest::addColumn<QString>("Install");
    QTest::addColumn<TSystemLocale>("System");
    QTest::addColumn<QString>("Expected");
    const QStringList Two = {"English", "Russian"};

    QTest::newRow("no files at all") << QStringList{} << "French" << Locale("Russian", "7") << "English";
    QTest::newRow("installer's choice, file or not") << Two << "French" << Locale("Russian", "7") << "French";
    QTest::newRow("installer's English is passed over") << Two << "English" << Locale("Russian", "7") << "Russian";
    QTest::newRow("system language") << Two << "" << Locale("English", "49") << "English";
    QTest::newRow("system language, trimmed, any case") << Two << "" << Locale("  rUSSIAN\t", nullptr) << "Russian";
    QTest::newRow("prefix of a file name") << QStringList{"Chinese(Simplified)", "English"} << ""
                                           << Locale("Chinese", nullptr) << "Chinese(Simplified)";
    QTest::newRow("empty name matches nothing") << Two << "" << Locale("", "380") << "Ukrainian";
    QTest::newRow("country table") << Two << "" << Locale("Klingon", "380") << "Ukrainian";
    QTest::newRow("country code trimmed") << Two << "" << Locale(nullptr, " 49 ") << "German";
    QTest::newRow("country not in the table") << Two << "" << Locale("Klingon", "1") << "English";
    QTest::newRow("country code no number") << Two << "" << Locale(nullptr, "abc") << "English";
    QTest::newRow("system says nothing") << Two << "" << Locale(nullptr, nullptr) << "English";
}

void TestLanguageChoice::DefaultLanguageName()
{
    QFETCH(QStringList, Languages);
    QFETCH(QString, Install);
    QFETCH(TSystemLocale, System);
    QFETCH(QString, Expected);
    QCOMPARE(rendolia::DefaultLanguageName(Languages, Install, System), Expected);
}

void TestLanguageChoice::Reduce_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Expected");
    QTest::newRow("Ukrainian") << "Ukrainian" << "Russian";
    QTest::newRow("Belarusian") << "Belarusian" << "Russian";
    QTest::newRow("Russian") << "Russian" << "Russian";
    QTest::newRow("russian") << "russian" << "English";
    QTest::newRow("German") << "German" << "English";
    QTest::newRow("empty") << "" << "English";
}

void TestLanguageChoice::Reduce()
{
    QFETCH(QString, Name);
    QFETCH(QString, Expected);
    QCOMPARE(ReduceLanguageName(Name), Expected);
}

void TestLanguageChoice::FromLocale()
{
    const TSystemLocale Ukrainian = TSystemLocale::FromLocale(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    QCOMPARE(Ukrainian.LanguageName, std::optional<QString>(QStringLiteral("Ukrainian")));
    QCOMPARE(Ukrainian.CountryCode, std::optional<QString>(QStringLiteral("380")));
    const TSystemLocale Swiss = TSystemLocale::FromLocale(QLocale(QLocale::German, QLocale::Switzerland));
    QCOMPARE(Swiss.LanguageName, std::optional<QString>(QStringLiteral("German")));
    QVERIFY(!Swiss.CountryCode);
    QVERIFY(!TSystemLocale::FromLocale(QLocale::c()).LanguageName);
}

void TestLanguageChoice::LanguageFileOf_data()
{
    QTest::addColumn<QStringList>("Files");
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Expected"); // the file, in the folder
    QTest::newRow("plain") << QStringList{"German.lng"} << "German" << "German.lng";
    QTest::newRow("extension in capitals") << QStringList{"Deutsch.LNG"} << "Deutsch" << "Deutsch.LNG";
    QTest::newRow("lower-case extension first") << QStringList{"Deutsch.LNG", "Deutsch.lng"} << "Deutsch"
                                                << "Deutsch.lng";
    QTest::newRow("as listed, cut at the first .lng") << QStringList{"a.LNG.lng"} << "a" << "a.LNG.lng";
    QTest::newRow("name in another letter case") << QStringList{"Deutsch.LNG"} << "deutsch" << "";
    QTest::newRow("no such file") << QStringList{"German.lng"} << "French" << "";
    QTest::newRow("a folder is no file") << QStringList{} << "Folder" << "";
    QTest::newRow("a path is no name") << QStringList{"German.lng"} << "../x/German" << "";
    QTest::newRow("empty") << QStringList{"German.lng"} << "" << "";
}

void TestLanguageChoice::LanguageFileOf()
{
    QFETCH(QStringList, Files);
    QFETCH(QString, Name);
    QFETCH(QString, Expected);
    QTemporaryDir Dir;
    QVERIFY(QDir(Dir.path()).mkpath(QStringLiteral("x")));
    MakeFiles(Dir, Files);
    MakeFiles(Dir, {QStringLiteral("x/German.lng")});
    QDir(Dir.path()).mkdir(QStringLiteral("Folder.lng"));
    const QString Languages = Dir.path() + u'/';
    QCOMPARE(rendolia::LanguageFileOf(Languages, Name), Expected.isEmpty() ? QString() : Languages + Expected);
    // What can be chosen is what is listed.
    if (!Expected.isEmpty())
        QVERIFY(rendolia::ListLanguages(Languages).contains(Name));
}

void TestLanguageChoice::FirstStart_data()
{
    QTest::addColumn<QStringList>("Languages");
    QTest::addColumn<QString>("Stored");
    QTest::addColumn<QString>("Install");
    QTest::addColumn<TSystemLocale>("Desktop");
    QTest::addColumn<QString>("Expected");
    const QStringList Two = {"English", "Russian"};

    QTest::newRow("German desktop, its file ships") << Shipped << "" << "" << Locale("German", "49") << "German";
    QTest::newRow("French desktop in Canada") << Shipped << "" << "" << Locale("French", "1") << "French";
    QTest::newRow("Spanish desktop") << Shipped << "" << "" << Locale("Spanish", "34") << "Spanish";
    QTest::newRow("Ukrainian desktop") << Shipped << "" << "" << Locale("Ukrainian", "380") << "Ukrainian";
    QTest::newRow("Russian desktop") << Shipped << "" << "" << Locale("Russian", "7") << "Russian";
    QTest::newRow("English desktop") << Shipped << "" << "" << Locale("English", "44") << "English";
    QTest::newRow("German by the country alone") << Shipped << "" << "" << Locale(nullptr, "49") << "German";
    QTest::newRow("German desktop, no German file") << Two << "" << "" << Locale("German", "49") << "English";
    QTest::newRow("Ukrainian desktop, no Ukrainian file") << Two << "" << "" << Locale("Ukrainian", "380")
                                                          << "Russian";
    QTest::newRow("Belarusian desktop") << Shipped << "" << "" << Locale("Belarusian", "375") << "Russian";
    QTest::newRow("Italian desktop") << Shipped << "" << "" << Locale("Italian", "39") << "English";
    QTest::newRow("no files at all") << QStringList{} << "" << "" << Locale("German", "49") << "English";
    QTest::newRow("stored choice wins") << Shipped << "French" << "Spanish" << Locale("German", "49") << "French";
    QTest::newRow("stored choice whose file has gone") << Two << "German" << "" << Locale("German", "49")
                                                       << "English";
    QTest::newRow("stored Belarusian, no file") << Shipped << "Belarusian" << "" << Locale("English", "1")
                                                << "Russian";
    QTest::newRow("installer's choice, its file ships") << Shipped << "" << "Spanish" << Locale("German", "49")
                                                        << "Spanish";
    QTest::newRow("installer's choice, no file") << Shipped << "" << "Italian" << Locale("German", "49")
                                                 << "English";
}

void TestLanguageChoice::FirstStart()
{
    QFETCH(QStringList, Languages);
    QFETCH(QString, Stored);
    QFETCH(QString, Install);
    QFETCH(TSystemLocale, Desktop);
    QFETCH(QString, Expected);
    int Asked = 0;
    const QString Started = StartLanguageName(Languages, Stored, [&] {
        ++Asked;
        return rendolia::DefaultLanguageName(Languages, Install, Desktop);
    });
    QCOMPARE(Started, Expected);
    // The default is asked for only when nothing is stored.
    QCOMPARE(Asked, Stored.isEmpty() ? 1 : 0);
}

void TestLanguageChoice::LanguageLocale_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Code");
    QTest::newRow("German") << "German" << "de";
    QTest::newRow("Ukrainian") << "Ukrainian" << "uk";
    QTest::newRow("letter case aside") << "spanish" << "es";
    QTest::newRow("a name in its own language") << "Deutsch" << "C";
    QTest::newRow("empty") << "" << "C";
}

void TestLanguageChoice::LanguageLocale()
{
    QFETCH(QString, Name);
    QFETCH(QString, Code);
    const QLocale Locale = rendolia::LanguageLocale(Name);
    QCOMPARE(Locale.language() == QLocale::C ? QStringLiteral("C") : Locale.name().section(u'_', 0, 0), Code);
}

void TestLanguageChoice::HelpFile_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QStringList>("Present"); // the help files there are
    QTest::addColumn<QString>("Expected");
    const QStringList All = {"rendolia.chm", "rendolia_ru.chm", "rendolia_uk.chm", "rendolia_de.chm",
                             "rendolia_fr.chm", "rendolia_es.chm"};
    QTest::newRow("English") << "English" << All << "rendolia.chm";
    QTest::newRow("German") << "German" << All << "rendolia_de.chm";
    QTest::newRow("Ukrainian") << "Ukrainian" << All << "rendolia_uk.chm";
    QTest::newRow("Russian") << "Russian" << All << "rendolia_ru.chm";
    QTest::newRow("Ukrainian without its own") << "Ukrainian" << QStringList{"rendolia.chm", "rendolia_ru.chm"}
                                               << "rendolia_ru.chm";
    QTest::newRow("Belarusian without its own") << "Belarusian" << All << "rendolia_ru.chm";
    QTest::newRow("Italian without its own") << "Italian" << All << "rendolia.chm";
    QTest::newRow("German without any") << "German" << QStringList{} << "rendolia.chm";
    QTest::newRow("Russian without any") << "Russian" << QStringList{} << "rendolia_ru.chm";
    QTest::newRow("a name no language has") << "Deutsch" << All << "rendolia.chm";
}

void TestLanguageChoice::HelpFile()
{
    QFETCH(QString, Name);
    QFETCH(QStringList, Present);
    QFETCH(QString, Expected);
    QCOMPARE(ChooseHelpFile(Name, [&Present](const QString &File) { return Present.contains(File); }), Expected);
}

QTEST_APPLESS_MAIN(TestLanguageChoice)
#include "tst_languagechoice.moc"
