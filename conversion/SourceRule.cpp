#include "SourceRule.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (Path.isEmpty())
        return false;
    // One descriptor, opened without blocking and judged by what it is: a path that
    // becomes a FIFO or a device after a look at it is never waited on.
    const int Descriptor = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Descriptor < 0)
        return false;
    QFile File;
    struct stat Status {};
    if (::fstat(Descriptor, &Status) != 0 || !S_ISREG(Status.st_mode)
        || !File.open(Descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(Descriptor);
        return false;
    }
    return IsSourceType(QMimeDatabase().mimeTypeForFileNameAndData(QFileInfo(Path).fileName(), &File).name());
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
