#include "UpdateSchedule.h"

#include "extFunc.h"

#include <QUrl>

#include <limits>

namespace rendolia {

qint64 DayNumber(const QDate &Date)
{
    return QDate(1899, 12, 30).daysTo(Date);
}

std::optional<qint32> ReadWholeNumber(const QString &Text)
{
    const qsizetype Start = Text.startsWith(u'-') ? 1 : 0;
    if (Text.size() <= Start || Text.size() > Start + 10)
        return std::nullopt;
    qint64 Value = 0;
    for (qsizetype I = Start; I < Text.size(); ++I) {
        if (Text[I] < u'0' || Text[I] > u'9')
            return std::nullopt;
        Value = Value * 10 + (Text[I].unicode() - u'0');
    }
    if (Start)
        Value = -Value;
    if (Value < std::numeric_limits<qint32>::min() || Value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(Value);
}

TStartCount CountStart(const QString &CountingEnded, const QString &StoredCount)
{
    if (CountingEnded == u"1")
        return {};
    const qint64 Count = qint64(ReadWholeNumber(StoredCount).value_or(0)) + 1;
    return {QStringLiteral("?i=") + QString::number(Count), QString::number(Count)};
}

bool IsAutoCheckDue(const QString &LastCheckDay, qint64 Today)
{
    if (LastCheckDay.isEmpty())
        return true;
    return Today >= qint64(ReadWholeNumber(LastCheckDay).value_or(0)) + 3;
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
