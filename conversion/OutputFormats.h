#pragma once

#include "FormatTable.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace rendolia {

// The format table's texts as the program shows them.

// The row whose caption a format entry begins with ("MP3" or "MP3 (sound)"); none for another text.
const TOutputFormat *FormatOfCaption(const QString &FormatText);

QStringList MimeTypesOf(const TOutputFormat &Format);

// "MP4, FLV, ... or MP3": every caption, the last one after Or.
QString FormatCaptionList(const QString &Or);

// The file dialogs' words in the window's language: the name of the video formats'
// entry, the every-file entry, and each format's name. A word left empty stays English.
struct TFilterNames {
    QString Video;    // "Video"
    QString AllFiles; // "All files (*.*)"
    std::function<QString(const TOutputFormat &)> NameOf;
};

// The file dialogs' filters, entries as "Name|*.ext;*.ext|...": the video
// formats together, then an entry for each format the dialog names on its
// own, then every file.
QString SourceDialogFilter(const TFilterNames &Names = {});
QString OutputDialogFilter(const TFilterNames &Names = {});
// The output dialog's entry of a format, counted from 1; the video entry for none.
int OutputDialogFilterIndex(const TOutputFormat *Format);

} // namespace rendolia
