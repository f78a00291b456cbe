#pragma once

#include "PathRules.h"

#include <QString>

#include <functional>

namespace rendolia {

// The extension a format entry stands for: its row's, else the text lower-cased
// and cut before its first blank.
QString ExtensionOfFormat(const QString &FormatText);

// The output path for a source: same folder, every occurrence of the source's
// extension in the name replaced by the format's. Empty when no format is chosen.
// A relative POSIX source is taken from the working folder.
QString MakeOutputFileName(const QString &Source, const QString &FormatText, bool FormatSelected,
                           TPathStyle Style = NativePathStyle());

// The output a source is converted to: MakeOutputFileName's, or where that is the
// source itself ("clip.mkv" into MKV), the next free name beside it, so that a source
// is never its own output. Empty without a source or a format.
QString OutputFileNameFor(const QString &Source, const QString &FormatText, bool FormatSelected);

// A typed output path without an extension gets the chosen format's.
QString CompleteOutputFileName(const QString &Output, const QString &FormatText, bool FormatSelected,
                               TPathStyle Style = NativePathStyle());

// The next free name beside an existing output: "trip.mp4" gives "trip (2).mp4", then
// "trip (3).mp4", and "trip (2).mp4" gives "trip (3).mp4"; never a path for which Exists
// is true. Empty when none is free within reach.
QString NextFreeName(const QString &Path, const std::function<bool(const QString &)> &Exists,
                     TPathStyle Style = NativePathStyle());
// The same, against the file system: a dangling link counts as taken.
QString NextFreeName(const QString &Path);

// "Title (AVI -> MP4)" for a source with an extension, else the title alone.
QString ConversionCaption(const QString &Title, const QString &Source, const QString &FormatText,
                          TPathStyle Style = NativePathStyle());

} // namespace rendolia
