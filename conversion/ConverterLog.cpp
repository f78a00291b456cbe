#include "ConverterLog.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace rendolia {

QString ConverterLogPath()
{
    const QString Folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                           + QStringLiteral("/Ombrix/Rendolia");
    if (!QDir().mkpath(Folder))
        return {};
    return Folder + QStringLiteral("/converter.log");
}

QString LastMeaningfulLine(const QByteArray &Log)
{
    // Progress lines end in a carriage return, so both ends of line count.
    static const QRegularExpression Noise(QStringLiteral(
        "^(frame=|size=|video:|\\[q#|Conversion failed!|Exiting normally|Press \\[q\\]|\\s*$)"));
    const QStringList Lines = QString::fromUtf8(Log).split(QRegularExpression(QStringLiteral("[\r\n]")));
    for (auto It = Lines.crbegin(); It != Lines.crend(); ++It) {
        const QString Line = It->trimmed();
        if (!Noise.match(Line).hasMatch())
            return Line;
    }
    return {};
}

} // namespace rendolia
