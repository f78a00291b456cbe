#pragma once

#include "FormatTable.h"

#include <QList>
#include <QString>

namespace rendolia {

enum class TTrackKind { Sound, Subtitle };

// A sound or subtitle track of a source, as the converter front describes it.
struct TSourceTrack {
    int Index = 0; // the stream's index in the source
    TTrackKind Kind = TTrackKind::Sound;
    QString Codec = {}; // the decoder's name ("aac", "subrip", "dvd_subtitle")
    int Channels = 0; // 0: not told
    bool Default = false;
    QString Language = {}; // as the source tags it ("eng"); empty when untold
    QString Title = {};
    bool operator==(const TSourceTrack &) const = default;
};

// The front's answer to its track question (one line a track, fields between
// tabs); a line that reads otherwise is left out.
QList<TSourceTrack> ParseTrackListing(const QByteArray &Listing);

// Subtitles drawn as pictures (DVD, Blu-ray, DVB): a format of text subtitles cannot take them.
bool IsPictureSubtitle(const TSourceTrack &Track);

// The sound a user who chooses nothing gets: the default track, else the
// first; -1 for a source without sound.
int DefaultSound(const QList<TSourceTrack> &Tracks);

// More than one sound or any subtitle: there is something to choose.
bool TracksToChoose(const QList<TSourceTrack> &Tracks);

// The tracks the user keeps of one source.
struct TTrackChoice {
    int Sound = -1; // its index; -1: the source has none
    QList<TSourceTrack> Subtitles = {};
    bool operator==(const TTrackChoice &) const = default;
};

// The chosen subtitles the format cannot take: pictures into one of text
// subtitles. A format that holds none simply writes none.
QList<TSourceTrack> RefusedSubtitles(const TTrackChoice &Choice, const TOutputFormat *Format);

} // namespace rendolia
