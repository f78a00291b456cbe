#include "QtTranslations.h"

#include "LanguageChoice.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace rendolia {

namespace {

const QString TranslatorName = QStringLiteral("QtTranslation");

} // namespace

QString QtTranslationFile(const QString &LanguageName)
{
    const QLocale Locale = LanguageLocale(LanguageName);
    if (Locale.language() == QLocale::C)
        return QString();
    const QString Folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The language and country first ("pt_BR"), then the language alone.
    for (const QString &Code : {Locale.name(), Locale.name().section(u'_', 0, 0)}) {
        const QString File = Folder + QStringLiteral("/qtbase_") + Code + QStringLiteral(".qm");
        if (QFileInfo(File).isFile())
            return File;
    }
    return QString();
}

bool UseQtTranslation(QObject *Owner, const QString &LanguageName)
{
    const QString File = QtTranslationFile(LanguageName);
    auto *Former = Owner->findChild<QTranslator *>(TranslatorName, Qt::FindDirectChildrenOnly);
    if (Former && !File.isEmpty() && Former->filePath() == File)
        return true;
    // Its end takes it out of the application.
    delete Former;
    if (File.isEmpty())
        return false;
    auto *Translator = new QTranslator(Owner);
    Translator->setObjectName(TranslatorName);
    // One without texts, as Qt's English is, would only tell every window of a change.
    if (!Translator->load(File) || Translator->isEmpty() || !QCoreApplication::installTranslator(Translator)) {
        delete Translator;
        return false;
    }
    return true;
}

} // namespace rendolia
