#pragma once

#include "FormatTable.h"
#include "PathRules.h"
#include "VideoPart.h"
#include "TrackChoice.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace rendolia {

// The inputs of one conversion, read from the main window when Convert is pressed.
struct ConversionRequest {
    QString SourcePath;
    QString OutputPath;
    QString SizeText;                   // the size box's text
    bool FirstSizeItemSelected = false; // the source's own frame size is kept
    int QualityPosition = 8;            // 0..10
    QString ConverterPath;
    qint64 SizeLimit = 0; // bytes the output may take at most; 0: no limit
    TVideoPart Part = {}; // the part of the source to convert; whole by default
    std::optional<TTrackChoice> Tracks = std::nullopt; // the tracks the user keeps; none: the converter's own choice
};

// A program and the arguments it receives, one word each: the converter is
// started from this list, never from a line that would have to be split again.
struct TCommandLine {
    QString Program;
    QStringList Arguments;
};

// "-1": the size is not acceptable; empty: keep the source's frame size;
// otherwise the size as width "x" height in plain decimal.
QString ParseFrameSize(const QString &Text, bool FirstItemSelected);

// The output type: the output path's extension, lower-cased, without its dot.
QString OutputType(const QString &OutputPath);

// The option words for the output type, quality and size (each word one argument):
// the output format's row's words, or those for another format.
QStringList OptionWords(const ConversionRequest &Request);

// The options string as the converter's line shows it: each word after a blank.
QString OptionsString(const ConversionRequest &Request);

// Only called once ParseFrameSize has accepted the request's size. The source
// and output reach the converter as paths, whatever their first letter. A size
// limit and a choice of tracks reach the converter front as options of its own
// before the output; subtitles only for a format that holds them.
// A part reaches the engine as options of the source ("-ss", "-t" before
// "-i"), so that it seeks at once; a whole source adds no word.
TCommandLine MakeCommandLine(const ConversionRequest &Request, TPathStyle Style = NativePathStyle());

} // namespace rendolia
