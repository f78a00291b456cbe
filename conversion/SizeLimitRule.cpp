#include "SizeLimitRule.h"

#include <QRegularExpression>

#include <cmath>
#include <string_view>

namespace rendolia {

bool TakesSizeLimit(const TOutputFormat &Format)
{
    // The encoder the line names wins over the muxer's own.
    const std::string_view Words = Format.Words;
    if (Words.find("-vcodec ") != std::string_view::npos)
        return Words.find("-vcodec libx264") != std::string_view::npos;
    const std::string_view Video = Format.VideoEncoder;
    if (Format.Video)
        return Video == "libx264" || Video == "mpeg4";
    return std::string_view(Format.AudioEncoder) == "libmp3lame";
}

std::optional<qint64> ParseSizeLimit(const QString &Text)
{
    static const QRegularExpression Size(QStringLiteral("^\\s*(\\d{1,6}(?:[.,]\\d{1,3})?)\\s*(?:MB)?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch Match = Size.match(Text);
    if (!Match.hasMatch())
        return std::nullopt;
    const double Megabytes = Match.captured(1).replace(u',', u'.').toDouble();
    const qint64 Bytes = qRound64(Megabytes * BytesPerMegabyte);
    return Bytes > 0 ? std::optional<qint64>(Bytes) : std::nullopt;
}

QString SizeLimitText(qint64 Bytes)
{
    return QString::number(double(Bytes) / BytesPerMegabyte, 'g', 9) + QStringLiteral(" MB");
}

std::optional<TSizeShortfall> ReadSizeShortfall(const QByteArray &Log)
{
    static const QRegularExpression Line(QStringLiteral("^rendolia: size limit: (\\d{1,9}) (\\d{1,18}) (\\d{1,9})$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch Match = Line.match(QString::fromUtf8(Log));
    if (!Match.hasMatch())
        return std::nullopt;
    return TSizeShortfall{Match.captured(1).toInt(), Match.captured(2).toLongLong(), Match.captured(3).toInt()};
}

} // namespace rendolia
