#pragma once

#include "FormatTable.h"
#include "TrackChoice.h"

#include <QDialog>

class QComboBox;
class QListWidget;

namespace rendolia {

// How the tracks read in the window's language.
struct TTrackTexts {
    QString Title;
    QString Sound;     // the sound list's label
    QString Subtitles; // the subtitle list's label
    QString Default;
    QString Mono;
    QString Stereo;
    QString Channels;           // %1: their number
    QString NoSubtitlesInFormat; // %1: the format's caption
    QString TextSubtitlesOnly;   // %1: the format's caption
};

// One track as the lists show it: "English · aac · stereo · Director's cut · default".
QString TrackText(const TSourceTrack &Track, const TTrackTexts &Texts);

// The tracks of one source to choose from: one sound, and the subtitles the
// output's format can hold.
class TTracksDialog final : public QDialog {
    Q_OBJECT
public:
    TTracksDialog(const QList<TSourceTrack> &Tracks, const TTrackChoice &Choice, const TOutputFormat *Format,
                  const TTrackTexts &Texts, QWidget *Parent);
    TTrackChoice Choice() const;

private:
    QList<TSourceTrack> FTracks;
    QComboBox *FSound = nullptr;
    QListWidget *FSubtitles = nullptr;
};

} // namespace rendolia
