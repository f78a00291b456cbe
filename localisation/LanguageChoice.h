#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace rendolia {

// What the system tells of the user's locale; either answer may be missing.
struct TSystemLocale {
    std::optional<QString> LanguageName; // the language's English name, e.g. "Russian"
    std::optional<QString> CountryCode;  // the international dialling code, e.g. "380"

    static TSystemLocale FromLocale(const QLocale &Locale);
};

// The names of the language files (*.lng, any letter case) in a folder,
// sorted without regard to letter case. Empty when there are none.
QStringList ListLanguages(const QString &LanguagesDir);

// The file of a listed language: the name with ".lng", or the file in any letter
// case of its extension that the list took the name from. Empty when there is none.
QString LanguageFileOf(const QString &LanguagesDir, const QString &Name);

// The language for a user who has picked none: the installer's choice, else
// the system's language among the files, else the country's language.
QString DefaultLanguageName(const QStringList &Languages, const QString &InstallLanguage,
                            const TSystemLocale &Locale);

// The language a start uses for a name: "Russian" for its family, else "English".
QString ReduceLanguageName(const QString &Name);

// The language a start uses: the stored choice, or with none stored the default
// (asked only then), while its file is listed; else its reduction.
QString StartLanguageName(const QStringList &Languages, const QString &Stored,
                          const std::function<QString()> &DefaultName);

// The locale of a language named in English ("German"), letter case aside;
// the C locale for a name that is no language's.
QLocale LanguageLocale(const QString &Name);

} // namespace rendolia
