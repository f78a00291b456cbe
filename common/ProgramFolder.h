#pragma once

#include <QString>

namespace rendolia {

// The program folder and what the program finds in it: the converter, the
// language files, the sounds, the help pages and the two modules loaded on
// first use. Every such path is made here.
class TProgramFolder final {
public:
    TProgramFolder() = default;
    // The folder, with or without a trailing "/".
    explicit TProgramFolder(const QString &Path);
    // The folder of the running program file itself, not of a link that started it.
    static TProgramFolder OfRunningProgram();

    const QString &Path() const { return FPath; } // with a trailing "/"
    QString Converter() const;
    QString LanguagesDir() const;
    QString LanguageFile(const QString &Name) const;
    QString SoundFile(const QString &Name) const;
    QString HelpDir() const;
    QString SoundModule() const;
    QString FetchModule() const;

private:
    QString FPath;
};

} // namespace rendolia
