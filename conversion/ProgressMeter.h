#pragma once

#include "VideoPart.h"

#include <QByteArray>

namespace rendolia {

// Measures a run's progress from what the engine writes to its log: the
// first input's duration from its header ("Duration: 00:01:23.45") and the
// latest "time=" and "speed=" of its progress lines. A run of several passes
// over the source (the converter front's "rendolia: pass K of N") counts as
// one: each pass is its share of the whole. Fed only the new bytes of each
// slice; a line cut at the end of one feed is finished by the next.
// A run of a part of the source measures against the part's length.
class TProgressMeter final {
public:
    explicit TProgressMeter(const TVideoPart &Part = {}) : FPart(Part) {}

    void Feed(const QByteArray &Bytes);

    // 0..99 while the engine runs, never less than before; -1 while unknown
    // (no duration, or no progress line yet). 100 is the end of the run, which
    // only the run's outcome gives.
    int Percent() const { return FPercent; }
    // The time left in seconds from a smoothed speed, 0..MaxSecondsLeft; -1
    // while unknown.
    int SecondsLeft() const;
    // A crawling engine's time left says no more than this (a thousand hours).
    static constexpr int MaxSecondsLeft = 1000 * 3600;

    // What the run converts, in seconds: the source's duration, or its part's; 0 while unknown.
    double Duration() const { return FDuration; }

    // The frame the converter front made smaller to meet a size limit
    // ("854x480"); empty while it said nothing of it.
    QByteArray SmallerFrame() const { return FSmallerFrame; }

private:
    void Line(const QByteArray &Text);
    // A line of the converter front's own, its "rendolia: " taken off.
    void FrontLine(const QByteArray &Text);

    TVideoPart FPart;
    QByteArray FPartial;
    double FDuration = 0;
    bool FDurationSeen = false; // only the first input's counts
    double FTime = -1;
    double FSpeed = 0; // smoothed; 0 while unknown
    int FPercent = -1;
    int FPass = 1; // of FPasses
    int FPasses = 1;
    QByteArray FSmallerFrame;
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
