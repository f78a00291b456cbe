#pragma once

#include "FormatTable.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace rendolia {

// The size limits the window offers, in megabytes (a million bytes each):
// the sizes people are asked to keep under. Any other can be typed.
inline const QList<int> OfferedSizeLimits = {10, 25, 50, 100};

inline constexpr qint64 BytesPerMegabyte = 1000 * 1000;

// Whether the format's encoders control their rate well enough to meet a
// size limit: H.264 (MP4, FLV, MKV, MOV), MPEG-4 part 2 (AVI) and MP3.
bool TakesSizeLimit(const TOutputFormat &Format);

// A size limit as typed: a number of megabytes with an optional decimal
// ("16", "16 MB", "16MB", "1.5 mb", "1,5"). Its bytes; nothing when the text
// is no such size or the size is not above zero.
std::optional<qint64> ParseSizeLimit(const QString &Text);

// The limit as the window shows it: "16 MB", "1.5 MB".
QString SizeLimitText(qint64 Bytes);

// The converter front's word that a limit leaves too little: the source's
// length, the limit, and the rate it would leave.
struct TSizeShortfall {
    int Seconds = 0;
    qint64 Limit = 0;
    int Rate = 0; // kbit/s
};
// Found in a run's log, the front's line "rendolia: size limit: <seconds>
// <bytes> <kbit/s>"; nothing where the log has none.
std::optional<TSizeShortfall> ReadSizeShortfall(const QByteArray &Log);

} // namespace rendolia
