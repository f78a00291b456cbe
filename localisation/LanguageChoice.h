#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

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

// The language for a user who has picked none: the installer's choice, else
// the system's language among the files, else the country's language.
QString DefaultLanguageName(const QStringList &Languages, const QString &InstallLanguage,
                            const TSystemLocale &Locale);

// The language a start uses for a name: "Russian" for its family, else "English".
QString ReduceLanguageName(const QString &Name);

} // namespace rendolia
