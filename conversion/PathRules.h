#pragma once

#include <QString>

namespace rendolia {

// The path rules are written once over a path style, so that the Windows
// forms ("\" and drive ":") and the host's POSIX form share one code path.
enum class TPathStyle { Windows, Posix };

TPathStyle NativePathStyle();

// The folder separator of a style: "\" on Windows, "/" on POSIX.
QChar PathSeparator(TPathStyle Style);

// What follows the last separator (or drive colon); the whole path if there is none.
QString FileNamePart(const QString &Path, TPathStyle Style = NativePathStyle());

// From the last "." of the file name part to the end, dot included; empty without one.
QString ExtensionOf(const QString &Path, TPathStyle Style = NativePathStyle());

// What precedes the last separator; a root keeps its separator ("C:\", "/").
QString FolderPart(const QString &Path, TPathStyle Style = NativePathStyle());

// The path as a word of the converter's command line: a relative path gets
// "./" (".\" on Windows) in front, so that a name such as "-report" or
// "http:clip" is read as a file and never as an option or an address.
QString AsPathWord(const QString &Path, TPathStyle Style = NativePathStyle());

} // namespace rendolia
