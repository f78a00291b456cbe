#pragma once

#include "FormatTable.h"
#include "TrackChoice.h"
#include "TracksDialog.h"

#include <QObject>

#include <functional>
#include <optional>

class QPushButton;
class QWidget;

namespace rendolia {

class TTrackQuery;

// The source row's "Tracks…" button: it asks the converter front for the
// tracks of the source box's file as soon as the box names one, and where
// there is something to choose, a press lets the user keep one sound track
// and subtitles. The choice is that one file's; a new source, or a list,
// starts again from the source's own default.
class TTracksChooser final : public QObject {
    Q_OBJECT
public:
    struct TTexts {
        TTrackTexts Tracks;
        QString Hint;
        QString NothingToChoose;
        QString ForList;
        QString Reading;
        QString Unreadable;
    };

    // Format: the output's format when the dialog opens.
    TTracksChooser(std::function<QString()> Converter, std::function<const TOutputFormat *()> Format, QWidget *Parent);
    QPushButton *Button() const { return FButton; }
    void SetTexts(const TTexts &Texts);
    // The file whose tracks are offered; empty for none.
    void SetSource(const QString &Source);
    const QString &Source() const { return FSource; }
    void SetListMode(bool List);
    void SetLocked(bool Locked);
    // The user's choice for the source; none while the user has made none.
    std::optional<TTrackChoice> Choice() const;

private:
    void UpdateState();
    void Choose();

    QPushButton *FButton = nullptr;
    std::function<QString()> FConverter; // the converter front in the program folder
    std::function<const TOutputFormat *()> FFormat;
    TTrackQuery *FQuery = nullptr;
    TTexts FTexts;
    QString FSource;
    enum class TState { None, Reading, Known, Unreadable } FState = TState::None;
    QList<TSourceTrack> FTracks;
    std::optional<TTrackChoice> FChoice;
    bool FList = false;
    bool FLocked = false;
};

} // namespace rendolia
