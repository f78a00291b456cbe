#include "ProgressMeter.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace rendolia {

namespace {

// "HH:MM:SS.ss" (hours may pass 24); -1 for "N/A", a time past any clock, or
// anything else.
double ParseClock(const QByteArray &Text)
{
    const QList<QByteArray> Parts = Text.split(':');
    if (Parts.size() != 3)
        return -1;
    bool Ok[3] = {};
    const double Hours = Parts[0].toDouble(&Ok[0]);
    const double Minutes = Parts[1].toDouble(&Ok[1]);
    const double Seconds = Parts[2].toDouble(&Ok[2]);
    if (!Ok[0] || !Ok[1] || !Ok[2] || Minutes < 0 || Seconds < 0)
        return -1;
    // A time just before the first frame shows as "-00:00:00.04".
    const double Time = Text.startsWith('-') ? 0 : Hours * 3600 + Minutes * 60 + Seconds;
    return std::isfinite(Time) ? Time : -1;
}

// The word after Key in Text, up to a blank or a comma.
QByteArray ValueAfter(const QByteArray &Text, const QByteArray &Key)
{
    const qsizetype At = Text.lastIndexOf(Key);
    if (At < 0)
        return {};
    qsizetype Begin = At + Key.size();
    while (Begin < Text.size() && Text[Begin] == ' ')
        ++Begin;
    qsizetype End = Begin;
    while (End < Text.size() && Text[End] != ' ' && Text[End] != ',')
        ++End;
    return Text.mid(Begin, End - Begin);
}

} // namespace

void TProgressMeter::Feed(const QByteArray &Bytes)
{
    FPartial += Bytes;
    qsizetype Begin = 0;
    for (qsizetype I = 0; I < FPartial.size(); ++I) {
        if (FPartial[I] != '\n' && FPartial[I] != '\r')
            continue;
        if (I > Begin)
            Line(FPartial.mid(Begin, I - Begin));
        Begin = I + 1;
    }
    FPartial.remove(0, Begin);
    // A line that never ends is no line the meter needs.
    if (FPartial.size() > 4096)
        FPartial.clear();
}

void TProgressMeter::Line(const QByteArray &Text)
{
    if (Text.startsWith("rendolia: ")) {
        FrontLine(Text.mid(10));
        return;
    }
    if (!FDurationSeen && Text.trimmed().startsWith("Duration:")) {
        FDurationSeen = true;
        FDuration = PartLength(FPart, ParseClock(ValueAfter(Text, "Duration:")));
        return;
    }
    if (!Text.contains("time="))
        return;
    const double Time = ParseClock(ValueAfter(Text, "time="));
    if (Time >= 0)
        FTime = Time;
    const QByteArray SpeedText = ValueAfter(Text, "speed=");
    if (SpeedText.endsWith('x')) {
        bool Ok = false;
        const double Speed = SpeedText.chopped(1).toDouble(&Ok);
        if (Ok && std::isfinite(Speed) && Speed > 0)
            FSpeed = FSpeed > 0 ? 0.7 * FSpeed + 0.3 * Speed : Speed;
    }
    if (FDuration > 0 && FTime >= 0) {
        // 100 is the end of the run, not of the last progress line. Bounded
        // before the cast: a tiny duration makes the share any size.
        const double Done = (FPass - 1 + std::min(FTime / FDuration, 1.0)) / FPasses;
        const double Measured = std::clamp(Done * 100, 0.0, 99.0);
        FPercent = std::max(FPercent, int(Measured));
    }
}

void TProgressMeter::FrontLine(const QByteArray &Text)
{
    static const QRegularExpression Pass(QStringLiteral("^pass (\\d{1,3}) of (\\d{1,3})$"));
    static const QRegularExpression Frame(QStringLiteral("^frame made smaller: (\\d{1,5}x\\d{1,5})$"));
    const QString Line = QString::fromLatin1(Text);
    if (const auto Match = Pass.match(Line); Match.hasMatch()) {
        const int Number = Match.captured(1).toInt();
        const int Count = Match.captured(2).toInt();
        if (Number >= 1 && Number <= Count) {
            FPass = Number;
            FPasses = Count;
            FTime = -1; // the pass starts from the beginning of the source
        }
    } else if (const auto Match = Frame.match(Line); Match.hasMatch()) {
        FSmallerFrame = Match.captured(1).toLatin1();
    }
}

int TProgressMeter::SecondsLeft() const
{
    if (FPercent < 0 || FSpeed <= 0)
        return -1;
    // A speed near nothing makes the time any size: bounded before the cast.
    const double Left = std::ceil((std::max(0.0, FDuration - std::max(0.0, FTime)) + (FPasses - FPass) * FDuration) / FSpeed);
    return int(std::min(Left, double(MaxSecondsLeft)));
}

TTimeLeft RoundTimeLeft(int Seconds)
{
    TTimeLeft Left;
    if (Seconds < 10) {
        Left.Seconds = std::max(Seconds, 1);
    } else if (Seconds < 58) {
        Left.Seconds = (Seconds + 2) / 5 * 5;
    } else if (Seconds < 60 * 60 - 30) {
        Left.Minutes = std::max(1, (Seconds + 30) / 60);
    } else {
        const int Minutes = (Seconds + 150) / 300 * 5;
        Left.Hours = Minutes / 60;
        Left.Minutes = Minutes % 60;
    }
    return Left;
}

} // namespace rendolia
