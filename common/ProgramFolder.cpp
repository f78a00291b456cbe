#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace rendolia {

TProgramFolder::TProgramFolder(const QString &Path) : FPath(Path.isEmpty() || Path.endsWith(u'/') ? Path : Path + u'/') {}

TProgramFolder TProgramFolder::OfRunningProgram()
{
    return TProgramFolder(QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath());
}

QString TProgramFolder::Converter() const
{
    return FPath + QStringLiteral("ffmpeg");
}

QString TProgramFolder::LanguagesDir() const
{
    return FPath + QStringLiteral("Languages/");
}

QString TProgramFolder::LanguageFile(const QString &Name) const
{
    return LanguagesDir() + Name + QStringLiteral(".lng");
}

QString TProgramFolder::SoundFile(const QString &Name) const
{
    return FPath + QStringLiteral("Sounds/") + Name;
}

QString TProgramFolder::HelpDir() const
{
    return FPath + QStringLiteral("help/");
}

QString TProgramFolder::SoundModule() const
{
    return FPath + QStringLiteral("rendolia_sound.so");
}

QString TProgramFolder::FetchModule() const
{
    return FPath + QStringLiteral("rendolia_fetch.so");
}

} // namespace rendolia
