#include "LanguageChoice.h"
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
};

void TestLanguageChoice::ListLanguages_data()
{
    QTest::addColumn<QStringList>("Files");
    QTest::addColumn<QStringList>("Expected");
    QTest::newRow("sorted without regard to case") << QStringList{"b.lng", "A.lng", "c.lng"} << QStringList{"A", "b", "c"};
    QTest::newRow("extension in capitals") << QStringList{"Deutsch.LNG"} << QStringList{"Deutsch"};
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
    for (const QString &File : Files) {
        QFile Lng(Dir.filePath(File));
        QVERIFY(Lng.open(QIODevice::WriteOnly));
    }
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

QTEST_APPLESS_MAIN(TestLanguageChoice)
#include "tst_languagechoice.moc"
