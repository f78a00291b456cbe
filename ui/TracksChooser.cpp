#include "TracksChooser.h"

#include "Desktop.h"
#include "ElidedText.h"
#include "TrackQuery.h"

namespace rendolia {

TTracksChooser::TTracksChooser(std::function<QString()> Converter, std::function<const TOutputFormat *()> Format,
                               QWidget *Parent)
    : QObject(Parent), FButton(new TElidedButton(QIcon(), QString(), Parent)), FConverter(std::move(Converter)),
      FFormat(std::move(Format)), FQuery(new TTrackQuery(this))
{
    FButton->setObjectName(QStringLiteral("TracksBitBtn"));
    FButton->setAutoDefault(true);
    connect(FButton, &QPushButton::clicked, this, &TTracksChooser::Choose);
    connect(FQuery, &TTrackQuery::Known, this, [this](const QString &Source, const QList<TSourceTrack> &Tracks) {
        if (Source != FSource)
            return;
        FTracks = Tracks;
        FState = TState::Known;
        UpdateState();
    });
    connect(FQuery, &TTrackQuery::Unknown, this, [this](const QString &Source) {
        if (Source != FSource)
            return;
        FState = TState::Unreadable;
        UpdateState();
    });
    UpdateState();
}

void TTracksChooser::SetTexts(const TTexts &Texts)
{
    FTexts = Texts;
    UpdateState();
}

void TTracksChooser::SetSource(const QString &Source)
{
    if (Source == FSource)
        return;
    FSource = Source;
    FTracks.clear();
    FChoice.reset();
    FQuery->Drop();
    FState = Source.isEmpty() ? TState::None : TState::Reading;
    if (!Source.isEmpty())
        FQuery->Ask(FConverter(), Source);
    UpdateState();
}

void TTracksChooser::SetListMode(bool List)
{
    FList = List;
    UpdateState();
}

void TTracksChooser::SetLocked(bool Locked)
{
    FLocked = Locked;
    UpdateState();
}

std::optional<TTrackChoice> TTracksChooser::Choice() const
{
    return FList ? std::nullopt : FChoice;
}

void TTracksChooser::UpdateState()
{
    const bool Offered = !FList && FState == TState::Known && TracksToChoose(FTracks);
    FButton->setEnabled(Offered && !FLocked);
    QString Hint = FTexts.Hint;
    if (FList)
        Hint = FTexts.ForList;
    else if (FState == TState::Reading)
        Hint = FTexts.Reading;
    else if (FState == TState::Unreadable)
        Hint = FTexts.Unreadable;
    else if (FState == TState::Known && !Offered)
        Hint = FTexts.NothingToChoose;
    FButton->setToolTip(PlainToolTip(Hint));
}

void TTracksChooser::Choose()
{
    if (!FButton->isEnabled())
        return;
    const TTrackChoice Shown = FChoice.value_or(TTrackChoice{DefaultSound(FTracks), {}});
    auto *Dialog =
        new TTracksDialog(FTracks, Shown, FFormat ? FFormat() : nullptr, FTexts.Tracks, FButton->window());
    Dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString Source = FSource;
    connect(Dialog, &QDialog::accepted, this, [this, Dialog, Source] {
        if (Source == FSource && !FList)
            FChoice = Dialog->Choice();
    });
    Dialog->open();
}

} // namespace rendolia
