#include "VideoPart.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace rendolia {

namespace {

// The length's own rounding: the engine tells it to the hundredth.
constexpr double LengthTolerance = 0.01;

// Digits with at most one point: "83", "83.5"; the point needs digits on both sides.
std::optional<double> ReadNumber(const QString &Text, bool Fraction)
{
    if (Text.isEmpty() || Text.size() > 12)
        return std::nullopt;
    bool Point = false;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const QChar C = Text[I];
        if (C == u'.' && Fraction && !Point && I > 0 && I + 1 < Text.size())
            Point = true;
        else if (C < u'0' || C > u'9')
            return std::nullopt;
    }
    return Text.toDouble();
}

} // namespace

std::optional<double> ReadPartTime(const QString &Text)
{
    QString Plain = Text.trimmed();
    Plain.replace(u',', u'.');
    const QStringList Fields = Plain.split(u':');
    if (Fields.size() > 3)
        return std::nullopt;
    double Seconds = 0;
    for (qsizetype I = 0; I < Fields.size(); ++I) {
        const bool Last = I + 1 == Fields.size();
        const std::optional<double> Value = ReadNumber(Fields[I], Last);
        if (!Value || (I > 0 && *Value >= 60))
            return std::nullopt;
        Seconds = Seconds * 60 + *Value;
    }
    return Seconds;
}

TPartCheck CheckPart(const QString &FromText, const QString &ToText, double Length)
{
    TPartCheck Check;
    if (!FromText.trimmed().isEmpty()) {
        const std::optional<double> From = ReadPartTime(FromText);
        if (!From) {
            Check.Error = TPartError::FromUnreadable;
            return Check;
        }
        Check.Part.From = *From;
    }
    if (!ToText.trimmed().isEmpty()) {
        Check.Part.To = ReadPartTime(ToText);
        if (!Check.Part.To) {
            Check.Error = TPartError::ToUnreadable;
            return Check;
        }
    }
    const bool Known = Length > 0;
    if (Known && Check.Part.From >= Length)
        Check.Error = TPartError::FromPastEnd;
    else if (Check.Part.To && *Check.Part.To <= Check.Part.From)
        Check.Error = TPartError::ToNotAfterFrom;
    else if (Known && Check.Part.To && *Check.Part.To > Length + LengthTolerance)
        Check.Error = TPartError::ToPastEnd;
    return Check;
}

double PartLength(const TVideoPart &Part, double Length)
{
    const double End = Length > 0 ? std::min(Length, Part.To.value_or(Length)) : Part.To.value_or(0);
    return std::max(0.0, End - Part.From);
}

QString PartTimeText(double Seconds)
{
    const qint64 Hundredths = qRound64(std::max(0.0, Seconds) * 100);
    const qint64 Whole = Hundredths / 100;
    const auto Two = [](qint64 Number) { return QStringLiteral("%1").arg(Number, 2, 10, QLatin1Char('0')); };
    QString Text = Whole < 3600 ? QStringLiteral("%1:%2").arg(Whole / 60).arg(Two(Whole % 60))
                                : QStringLiteral("%1:%2:%3").arg(Whole / 3600).arg(Two(Whole / 60 % 60), Two(Whole % 60));
    if (Hundredths % 100 != 0) {
        Text += u'.' + Two(Hundredths % 100);
        if (Text.endsWith(u'0'))
            Text.chop(1);
    }
    return Text;
}

QString SecondsWord(double Seconds)
{
    QString Text = QString::number(std::max(0.0, Seconds), 'f', 3);
    while (Text.endsWith(u'0'))
        Text.chop(1);
    if (Text.endsWith(u'.'))
        Text.chop(1);
    return Text;
}

} // namespace rendolia
