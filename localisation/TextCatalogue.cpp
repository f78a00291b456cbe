#include "TextCatalogue.h"

#include "LanguageChoice.h"
#include "extFunc.h"

namespace rendolia {

int SectionOfKey(int Key)
{
    return Key / 1000 - 10;
}

QString BuiltInText(TMessageKey Key)
{
    switch (Key) {
    case MsgUnknownError:
        return QStringLiteral("Unknown error");
    case MsgCannotOpenFile:
        return QStringLiteral("Cannot open the file \u201C%1\u201D. %2");
    case MsgCannotReadFile:
        return QStringLiteral("Cannot read the file \u201C%1\u201D. %2");
    case MsgNoApplication:
        return QStringLiteral("No program is set to open the file \u201C%1\u201D.");
    case MsgQuitDuringRun:
        return QStringLiteral("A conversion is running. Stop it and quit?");
    case MsgOutputExistsOffer:
        return QStringLiteral("The file \u201C%1\u201D already exists and is left as it is. Save the new file "
                              "under the next free name, or cancel and choose another name.");
    case MsgSaveAs:
        return QStringLiteral("Save as \u201C%1\u201D");
    case MsgBadSizeLimit:
        return QStringLiteral("The size limit is not a size. Choose one from the list, or type a number of "
                              "megabytes such as 16 MB.");
    case MsgNothingToConvert:
        return QStringLiteral("Nothing to convert: add files or choose another format");
    case MsgNoFileManager:
        return QStringLiteral("No file manager is set to show the folder \u201C%1\u201D.");
    case MsgSizeShortfall:
        return QStringLiteral("%1 in %2 leaves %3 kbit/s: too little for a picture");
    case MsgPictureSubtitlesRefused:
        return QStringLiteral("%1 holds text subtitles only, and these are pictures: %2. Choose MKV, or leave "
                              "them out under Tracks\u2026");
    case MsgPartUnreadable:
        return QStringLiteral("\u201C%1\u201D is not a time. Type it as 1:23, 01:02:03, 83 or 83.5 seconds.");
    case MsgPartPastEnd:
        return QStringLiteral("%1 lies past the end of the video, which lasts %2.");
    case MsgPartToNotAfterFrom:
        return QStringLiteral("The part would end at %2 before it starts at %1: \u201CTo\u201D must come after \u201CFrom\u201D.");
    case MsgNoLogKept:
        return QStringLiteral("no log could be kept: the cache folder is full or not writable");
    default:
        return QString();
    }
}

QString ErrorText(const TRendoliaError &Error, const QHash<int, QString> &Messages)
{
    if (!Error.Key())
        return Error.Text();
    const QStringList &Values = Error.Values();
    return FillTemplate(Messages.value(Error.Key(), BuiltInText(TMessageKey(Error.Key()))), Values.value(0),
                        Values.value(1), Values.value(2), Values.value(3));
}

bool IsRussianFamily(const QString &LanguageName)
{
    return LanguageName == u"Ukrainian" || LanguageName == u"Russian" || LanguageName == u"Belarusian";
}

TSiteChoice ChooseSite(const QString &LanguageName, const QString &SiteRoot)
{
    if (IsRussianFamily(LanguageName))
        return {QStringLiteral("rendolia_ru.chm"), SiteRoot + QStringLiteral("/ru/"),
                SiteRoot + QStringLiteral("/download/update_ru.php")};
    return {QStringLiteral("rendolia.chm"), SiteRoot, SiteRoot + QStringLiteral("/download/update.php")};
}

QString ChooseHelpFile(const QString &LanguageName, const std::function<bool(const QString &)> &HasHelp)
{
    const QLocale Locale = LanguageLocale(LanguageName);
    if (Locale.language() != QLocale::C && Locale.language() != QLocale::English) {
        const QString Own = QStringLiteral("rendolia_%1.chm").arg(Locale.name().section(u'_', 0, 0));
        if (HasHelp(Own))
            return Own;
    }
    return ChooseSite(LanguageName, QString()).HelpFile;
}

} // namespace rendolia
