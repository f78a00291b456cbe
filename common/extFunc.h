#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace rendolia {

// Fills the first "%1" (always, even with an empty value) and the first "%2"
// to "%4" whose value is not empty; every other placeholder stays.
QString FillTemplate(const QString &Template, const QString &Value1, const QString &Value2 = QString(),
                     const QString &Value3 = QString(), const QString &Value4 = QString());

// The text without characters of code 32 and less (blanks, controls) at either end.
QString TrimControls(const QString &Text);

// Cleans language file lines in place: trims characters of code 32 and less,
// drops empty and "//" lines, and cuts a line at its first "//".
void StripComments(QStringList &Lines);

// The text between the first "<Tag>" and the first "</Tag>" when the opening
// tag comes first; empty otherwise. With Remove set, the element is cut out of Text.
QString GetTagValue(QString &Text, const QString &Tag, bool Remove);

// A 32-bit whole number: optional sign, then decimal digits, or hexadecimal
// digits behind "$", "x", "X", "0x" or "0X". Anything else is no number.
std::optional<qint32> ReadInt32(QStringView Text);

// A 32-bit whole number in decimal digits only; a sign in front only with AllowSign.
std::optional<qint32> ReadDecimalInt32(QStringView Text, bool AllowSign);

} // namespace rendolia
