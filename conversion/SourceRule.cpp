#include "SourceRule.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace rendolia {

bool IsSourceType(const QString &MimeType)
{
    // Containers the desktop files under "application/", and the unknown type.
    static const QStringList Media = {
        QStringLiteral("application/ogg"),       QStringLiteral("application/mxf"),
        QStringLiteral("application/vnd.ms-asf"), QStringLiteral("application/vnd.rn-realmedia"),
        QStringLiteral("application/x-matroska"), QStringLiteral("application/octet-stream")};
    const QMimeType Type = QMimeDatabase().mimeTypeForName(MimeType);
    const QString Name = Type.isValid() ? Type.name() : MimeType;
    return Name.startsWith(QStringLiteral("video/")) || Name.startsWith(QStringLiteral("audio/"))
           || Media.contains(Name);
}

bool IsSourceFile(const QString &Path)
{
    const QFileInfo Info(Path);
    if (Path.isEmpty() || !Info.isFile())
        return false;
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    return IsSourceType(QMimeDatabase().mimeTypeForFile(Info, QMimeDatabase::MatchDefault).name());
}

QStringList SourceVideoExtensions()
{
    return {QStringLiteral("mp4"), QStringLiteral("m4v"),  QStringLiteral("mov"),  QStringLiteral("3gp"),
            QStringLiteral("3g2"), QStringLiteral("avi"),  QStringLiteral("mkv"),  QStringLiteral("webm"),
            QStringLiteral("flv"), QStringLiteral("f4v"),  QStringLiteral("mpg"),  QStringLiteral("mpeg"),
            QStringLiteral("vob"),  QStringLiteral("ts"),   QStringLiteral("mts"),
            QStringLiteral("m2ts"), QStringLiteral("wmv"), QStringLiteral("asf"),  QStringLiteral("ogv"),
            QStringLiteral("mxf"), QStringLiteral("dv")};
}

} // namespace rendolia
