#pragma once

#include <QHash>
#include <QString>

namespace rendolia {

// The texts that carry counts. The language files word them so that no word
// depends on the number (labels such as "Convertidos: %1", units that do not
// inflect), so one text serves every number; a whole hour shows as hours alone.

// "%1 converted, %2 skipped, %3 failed", and how many came out larger than their source when any did.
QString ListSummaryText(const QHash<int, QString> &Messages, int Converted, int Skipped, int Failed, int Larger);

// The time left as the progress meter rounded it: hours and minutes, minutes, or seconds.
QString TimeLeftText(const QHash<int, QString> &Messages, int Hours, int Minutes, int Seconds);

// A point in a clip as players show it, whole seconds: "0:10", "1:02:03".
QString ClockText(double Seconds);

} // namespace rendolia
