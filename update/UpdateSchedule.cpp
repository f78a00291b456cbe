#include "UpdateSchedule.h"

#include "StoredValues.h"
#include "extFunc.h"

#include <QUrl>

namespace rendolia {

qint64 DayNumber(const QDate &Date)
{
    return QDate(1899, 12, 30).daysTo(Date);
}

TStartCount CountStart(const QString &CountingEnded, const QString &StoredCount)
{
    if (CountingEnded == u"1")
        return {};
    const qint64 Count = qint64(NumberOf(StoredCount, Stored::StartCount)) + 1;
    return {QStringLiteral("?i=") + QString::number(Count), QString::number(Count)};
}

bool IsAutoCheckDue(const QString &LastCheckDay, qint64 Today)
{
    if (LastCheckDay.isEmpty())
        return true;
    return Today >= qint64(NumberOf(LastCheckDay, Stored::LastCheckDay)) + 3;
}

bool IsSafeDownloadUrl(const QString &Url)
{
    const QUrl Address(Url, QUrl::StrictMode);
    const QString Scheme = Address.scheme().toLower();
    return !Url.contains(u'"') && Address.isValid() && (Scheme == u"http" || Scheme == u"https")
           && !Address.host().isEmpty();
}

QString UpdatePrompt(const QString &Start, const QString &Version, const QString &Changes, const QString &End)
{
    return FillTemplate(Start, Version) + QStringLiteral("\r\n") + Changes + QStringLiteral(".\r\n") + End;
}

} // namespace rendolia
