/*
 * Turns a tab-separated track listing into records and answers questions about them, keeping no
 * state between calls. DefaultSound and TracksToChoose read a list such as ParseTrackListing
 * returns, while RefusedSubtitles tests a choice's subtitles with IsPictureSubtitle.
 */
#include "TrackChoice.h"

namespace rendolia {

QList<TSourceTrack> ParseTrackListing(const QByteArray &Listing)
{
    QList<TSourceTrack> Tracks;
    for (const QByteArray &Line : Listing.split('\n')) {
        const QList<QByteArray> Fields = Line.split('\t');
        // The empty piece after a final line break has one field and is dropped here; a title
        // holding a tab makes eight and loses its track.
        if (Fields.size() != 7)
            continue;
        bool IndexRead = false;
        bool ChannelsRead = false;
        TSourceTrack Track;
        Track.Index = Fields[0].toInt(&IndexRead);
        Track.Channels = Fields[3].toInt(&ChannelsRead);
        // The flags matter because toInt gives 0 for unreadable text, which would pass as a real
        // index or as channels not told.
        if (!IndexRead || Track.Index < 0 || !ChannelsRead || Track.Channels < 0)
            continue;
        if (Fields[1] == "audio")
            Track.Kind = TTrackKind::Sound;
        else if (Fields[1] == "subtitle")
            Track.Kind = TTrackKind::Subtitle;
        else
            continue;
        Track.Codec = QString::fromUtf8(Fields[2]);
        Track.Default = Fields[4] == "1";
        Track.Language = QString::fromUtf8(Fields[5]);
        Track.Title = QString::fromUtf8(Fields[6]);
        Tracks << Track;
    }
    return Tracks;
}

bool IsPictureSubtitle(const TSourceTrack &Track)
{
    static const QStringList Pictures = {QStringLiteral("dvd_subtitle"), QStringLiteral("hdmv_pgs_subtitle"),
                                         QStringLiteral("dvb_subtitle"), QStringLiteral("xsub")};
    return Track.Kind == TTrackKind::Subtitle && Pictures.contains(Track.Codec);
}

int DefaultSound(const QList<TSourceTrack> &Tracks)
{
    int First = -1;
    for (const TSourceTrack &Track : Tracks) {
        if (Track.Kind != TTrackKind::Sound)
            continue;
        if (Track.Default)
            return Track.Index;
        // Index 0 is a valid stream, so -1 marks none found; sounds 1 and 2 with no default give
        // 1.
        if (First < 0)
            First = Track.Index;
    }
    return First;
}

bool TracksToChoose(const QList<TSourceTrack> &Tracks)
{
    int Sounds = 0;
    for (const TSourceTrack &Track : Tracks) {
        if (Track.Kind == TTrackKind::Subtitle)
            return true;
        ++Sounds;
    }
    return Sounds > 1;
}

QList<TSourceTrack> RefusedSubtitles(const TTrackChoice &Choice, const TOutputFormat *Format)
{
    QList<TSourceTrack> Refused;
    // A null format refuses nothing.
    if (!Format || Format->Subtitles != TSubtitleRoom::Text)
        return Refused;
    for (const TSourceTrack &Track : Choice.Subtitles)
        if (IsPictureSubtitle(Track))
            Refused << Track;
    return Refused;
}

} // namespace rendolia
