#pragma once

#include <QByteArray>

namespace rendolia {

// Measures a run's progress from what the engine writes to its log: the
// first input's duration from its header ("Duration: 00:01:23.45") and the
// latest "time=" and "speed=" of its progress lines. Fed only the new bytes
// of each slice; a line cut at the end of one feed is finished by the next.
class TProgressMeter final {
public:
    void Feed(const QByteArray &Bytes);

    // 0..100, never less than before; -1 while unknown (no duration, or no
    // progress line yet).
    int Percent() const { return FPercent; }
    // The time left in seconds from a smoothed speed; -1 while unknown.
    int SecondsLeft() const;

    double Duration() const { return FDuration; } // seconds; 0 while unknown

private:
    void Line(const QByteArray &Text);

    QByteArray FPartial;
    double FDuration = 0;
    bool FDurationSeen = false; // only the first input's counts
    double FTime = -1;
    double FSpeed = 0; // smoothed; 0 while unknown
    int FPercent = -1;
};

// The time left as people say it: exact seconds under ten, then steps of five
// seconds under a minute, whole minutes under an hour, then hours and minutes
// in steps of five. Hours is 0 below an hour.
struct TTimeLeft {
    int Hours = 0;
    int Minutes = 0;
    int Seconds = 0; // only below a minute
};
TTimeLeft RoundTimeLeft(int Seconds);

} // namespace rendolia
