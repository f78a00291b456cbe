#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

namespace rendolia {

// The 8-bit code pages a language file without a byte-order mark may be in.
enum class TCodePage { Windows1251, Windows1252 };

// The Windows code page of a locale: 1251 for Cyrillic locales, 1252 otherwise.
TCodePage CodePageOf(const QLocale &Locale);

QString DecodeCodePage(const QByteArray &Bytes, TCodePage CodePage);

} // namespace rendolia
