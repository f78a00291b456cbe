#pragma once

#include <QString>

#include <optional>

namespace rendolia {

// The part of the source a conversion takes, in seconds of the source.
struct TVideoPart {
    double From = 0;          // 0: from the start
    std::optional<double> To; // none: to the end
    bool Whole() const { return From <= 0 && !To; }
    bool operator==(const TVideoPart &) const = default;
};

// A point in the source as people type it: "83", "83.5", "1:23", "01:02:03",
// "1:02:03.5" (a comma may stand for the point). Nothing for anything else,
// empty text included; minutes and seconds below a larger unit stay under 60.
std::optional<double> ReadPartTime(const QString &Text);

// What is wrong with a part as typed.
enum class TPartError {
    None,
    FromUnreadable,
    ToUnreadable,
    FromPastEnd,   // nothing of the source is left after From
    ToPastEnd,     // To lies after the source's end
    ToNotAfterFrom,
};

struct TPartCheck {
    TVideoPart Part; // as far as the texts could be read
    TPartError Error = TPartError::None;
};

// The part that the two texts name (empty: the start, the end), checked
// against the source's length in seconds where it is known (Length > 0).
TPartCheck CheckPart(const QString &FromText, const QString &ToText, double Length);

// How long the part lasts of a source of Length seconds (<= 0: unknown); 0
// where that cannot be told.
double PartLength(const TVideoPart &Part, double Length);

// A point as people read it, and as ReadPartTime reads it back: "0:07",
// "1:23.5", "1:02:03.25" (hundredths at most).
QString PartTimeText(double Seconds);

// Seconds as the converter's words give them: "83", "83.5", "0.04".
QString SecondsWord(double Seconds);

} // namespace rendolia
