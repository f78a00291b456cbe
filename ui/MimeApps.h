#pragma once

#include <QString>
#include <QStringList>

namespace rendolia {

// Whether the desktop has any application for the file's type, read as the freedesktop
// opener reads it: the mimeapps.list files (defaults, added and removed associations)
// and the MimeType lines of the installed desktop entries, for the type, its aliases
// and the types it derives from.
bool HasApplicationFor(const QString &FileName);

// The desktop entries (by id) that take the file's type, in the opener's order:
// the defaults, the added associations, then the entries that name the type.
QStringList ApplicationsFor(const QString &FileName);

// The program and its arguments that an installed desktop entry starts for a file, from
// its Exec line; empty when the entry is missing or its line cannot be read.
QStringList LaunchCommand(const QString &DesktopId, const QString &FileName);

// An Exec line's words for a file, field codes filled as the Desktop Entry rules say;
// empty when the quoting is broken.
QStringList ExecWords(const QString &Exec, const QString &FileName, const QString &Name = QString());

} // namespace rendolia
