#pragma once

#include <QString>
#include <QStringList>

namespace rendolia {

// The desktop entries (by id) that take the file's type, in the opener's order, read as
// the freedesktop opener reads them: the mimeapps.list files (defaults, then added
// associations, less the removed ones), then the installed entries whose MimeType names
// the type; for the type, its aliases and the types it derives from.
QStringList ApplicationsFor(const QString &FileName);

// The program and its arguments that an installed desktop entry starts for a file, from
// its Exec line; empty when the entry is missing or its line cannot be read.
QStringList LaunchCommand(const QString &DesktopId, const QString &FileName);

// An Exec line's words for a file, field codes filled as the Desktop Entry rules say;
// empty when the quoting is broken.
QStringList ExecWords(const QString &Exec, const QString &FileName, const QString &Name = QString());

} // namespace rendolia
