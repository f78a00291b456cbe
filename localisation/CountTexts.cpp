#include "CountTexts.h"

#include "TextCatalogue.h"
#include "extFunc.h"

#include <algorithm>

namespace rendolia {

QString ListSummaryText(const QHash<int, QString> &Messages, int Converted, int Skipped, int Failed, int Larger)
{
    QString Text = FillTemplate(Messages.value(MsgListSummary), QString::number(Converted), QString::number(Skipped),
                                QString::number(Failed));
    if (Larger > 0)
        Text += QStringLiteral(" · ") + FillTemplate(Messages.value(MsgLargerCount), QString::number(Larger));
    return Text;
}

QString TimeLeftText(const QHash<int, QString> &Messages, int Hours, int Minutes, int Seconds)
{
    if (Hours > 0 && Minutes == 0)
        return FillTemplate(Messages.value(MsgWholeHoursLeft), QString::number(Hours));
    if (Hours > 0)
        return FillTemplate(Messages.value(MsgHoursLeft), QString::number(Hours), QString::number(Minutes));
    if (Minutes > 0)
        return FillTemplate(Messages.value(MsgMinutesLeft), QString::number(Minutes));
    return FillTemplate(Messages.value(MsgSecondsLeft), QString::number(Seconds));
}

QString ClockText(double Seconds)
{
    const qint64 Whole = qRound64(std::max(0.0, Seconds));
    const auto Two = [](qint64 Number) { return QStringLiteral("%1").arg(Number, 2, 10, QLatin1Char('0')); };
    if (Whole < 3600)
        return QStringLiteral("%1:%2").arg(Whole / 60).arg(Two(Whole % 60));
    return QStringLiteral("%1:%2:%3").arg(Whole / 3600).arg(Two(Whole / 60 % 60), Two(Whole % 60));
}

} // namespace rendolia
