#pragma once

#include <QString>
#include <QStringList>

namespace rendolia {

// Which files are taken as sources, whichever way they come (the Open dialog, a drop,
// the command line, a second start, a desktop's Open With): a regular file that can be
// read and whose type, told by its name and where that is unsure by its first bytes, is
// a video or a sound. A type nobody knows is left to the engine to judge, so no file is
// refused for its extension alone.
bool IsSourceFile(const QString &Path);

// Whether the desktop's type of that name is one the rule takes.
bool IsSourceType(const QString &MimeType);

// The extensions the source dialog's video entry lists, lower-case without their dot.
QStringList SourceVideoExtensions();

} // namespace rendolia
