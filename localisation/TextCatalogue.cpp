#include "TextCatalogue.h"

namespace rendolia {

int SectionOfKey(int Key)
{
    return Key / 1000 - 10;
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

} // namespace rendolia
