#include "LanguageChoice.h"

#include "TextCatalogue.h"
#include "extFunc.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace rendolia {

namespace {

struct TCountry {
    int Code;
    const char *Language;
    QLocale::Territory Territory;
};

// The countries whose dialling code names a language; other countries give no code.
const TCountry Countries[] = {
    {7, "Russian", QLocale::Russia},       {30, "Greek", QLocale::Greece},
    {31, "Dutch", QLocale::Netherlands},   {33, "French", QLocale::France},
    {34, "Spanish", QLocale::Spain},       {36, "Hungarian", QLocale::Hungary},
    {39, "Italian", QLocale::Italy},       {46, "Swedish", QLocale::Sweden},
    {48, "Polish", QLocale::Poland},       {49, "German", QLocale::Germany},
    {81, "Japanese", QLocale::Japan},      {86, "Chinese(Simplified)", QLocale::China},
    {90, "Turkish", QLocale::Turkey},      {351, "Portuguese", QLocale::Portugal},
    {375, "Belarusian", QLocale::Belarus}, {380, "Ukrainian", QLocale::Ukraine},
    {381, "Serbian", QLocale::Serbia},     {385, "Croatian", QLocale::Croatia},
    {386, "Slovenian", QLocale::Slovenia}, {420, "Czech", QLocale::CzechRepublic},
    {421, "Slovak", QLocale::Slovakia},
};

const QString LanguageExtension = QStringLiteral(".lng");

// The language a file in the language folder stands for: its name before the first
// ".lng" in any letter case; nothing for other files.
std::optional<QString> LanguageOfFile(const QString &File)
{
    if (!File.endsWith(LanguageExtension, Qt::CaseInsensitive))
        return std::nullopt;
    return File.left(File.toLower().indexOf(LanguageExtension));
}

QStringList LanguageFolderFiles(const QString &LanguagesDir)
{
    // Matched here, not by a name filter: a filter compiles a regular expression,
    // which costs the start half a megabyte.
    return QDir(LanguagesDir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
}

} // namespace

TSystemLocale TSystemLocale::FromLocale(const QLocale &Locale)
{
    TSystemLocale Result;
    if (Locale.language() != QLocale::C && Locale.language() != QLocale::AnyLanguage)
        Result.LanguageName = QLocale::languageToString(Locale.language());
    for (const TCountry &Country : Countries)
        if (Country.Territory == Locale.territory())
            Result.CountryCode = QString::number(Country.Code);
    return Result;
}

QStringList ListLanguages(const QString &LanguagesDir)
{
    QStringList Names;
    for (const QString &File : LanguageFolderFiles(LanguagesDir))
        if (const std::optional<QString> Name = LanguageOfFile(File))
            Names << *Name;
    // Two files of one name (".lng" and ".LNG") are one language.
    Names.removeDuplicates();
    QCollator Collator;
    Collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(Names.begin(), Names.end(),
              [&Collator](const QString &A, const QString &B) { return Collator.compare(A, B) < 0; });
    return Names;
}

QString LanguageFileOf(const QString &LanguagesDir, const QString &Name)
{
    // A name is no path: nothing outside the folder is taken for a language.
    if (Name.isEmpty() || Name.contains(u'/') || Name.contains(QDir::separator()))
        return QString();
    const QDir Dir(LanguagesDir);
    const QString Plain = Dir.filePath(Name + LanguageExtension);
    if (QFileInfo(Plain).isFile())
        return Plain;
    QStringList Files = LanguageFolderFiles(LanguagesDir);
    Files.sort(); // the same file every time
    for (const QString &File : std::as_const(Files))
        if (LanguageOfFile(File) == Name)
            return Dir.filePath(File);
    return QString();
}

QString DefaultLanguageName(const QStringList &Languages, const QString &InstallLanguage,
                            const TSystemLocale &Locale)
{
    if (Languages.isEmpty())
        return QStringLiteral("English");
    if (!InstallLanguage.isEmpty() && InstallLanguage != u"English")
        return InstallLanguage;

    if (Locale.LanguageName) {
        const QString Wanted = TrimControls(*Locale.LanguageName).toLower();
        if (!Wanted.isEmpty())
            for (const QString &Name : Languages)
                if (Name.toLower().startsWith(Wanted))
                    return Name;
    }
    if (Locale.CountryCode) {
        bool IsNumber = false;
        const int Code = TrimControls(*Locale.CountryCode).toInt(&IsNumber);
        if (IsNumber)
            for (const TCountry &Country : Countries)
                if (Country.Code == Code)
                    return QString::fromLatin1(Country.Language);
    }
    return QStringLiteral("English");
}

QString ReduceLanguageName(const QString &Name)
{
    return IsRussianFamily(Name) ? QStringLiteral("Russian") : QStringLiteral("English");
}

QString StartLanguageName(const QStringList &Languages, const QString &Stored,
                          const std::function<QString()> &DefaultName)
{
    const QString Name = Stored.isEmpty() ? DefaultName() : Stored;
    return Languages.contains(Name) ? Name : ReduceLanguageName(Name);
}

QLocale LanguageLocale(const QString &Name)
{
    for (int Language = QLocale::AnyLanguage + 1; Language <= QLocale::LastLanguage; ++Language)
        if (QLocale::languageToString(QLocale::Language(Language)).compare(Name, Qt::CaseInsensitive) == 0)
            return QLocale(QLocale::Language(Language));
    return QLocale::c();
}

} // namespace rendolia
