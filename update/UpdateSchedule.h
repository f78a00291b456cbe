#pragma once

#include <QDate>
#include <QString>

namespace rendolia {

// Whole days from 30 December 1899 (day 0) to the date; 1 March 2011 is 40603.
qint64 DayNumber(const QDate &Date);

// The counting of program starts until the first answered check.
struct TStartCount {
    QString Suffix;   // "?i=<n>" for the first check of the run; empty once counting has ended
    QString NewCount; // the value to store as the new count; empty when nothing is stored
};
TStartCount CountStart(const QString &CountingEnded, const QString &StoredCount);

// An automatic check is due when no day is stored or three days have passed since.
bool IsAutoCheckDue(const QString &LastCheckDay, qint64 Today);

// Only an absolute http or https address without a double quote is handed on.
bool IsSafeDownloadUrl(const QString &Url);

// The question offering a newer version: the start with the version, the changes, the end.
QString UpdatePrompt(const QString &Start, const QString &Version, const QString &Changes, const QString &End);

} // namespace rendolia
