#pragma once

#include <QString>

namespace rendolia {

// Whether the desktop has any application for the file's type, read as the freedesktop
// opener reads it: the mimeapps.list files (defaults, added and removed associations)
// and the MimeType lines of the installed desktop entries, for the type, its aliases
// and the types it derives from.
bool HasApplicationFor(const QString &FileName);

} // namespace rendolia
