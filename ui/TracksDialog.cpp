#include "TracksDialog.h"

#include "extFunc.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QVBoxLayout>

namespace rendolia {

namespace {

// A language as the source tags it ("rus", "en"), in its own name; the tag itself when unknown.
QString LanguageName(const QString &Code)
{
    const QLocale::Language Language = QLocale::codeToLanguage(Code);
    if (Code.isEmpty() || Language == QLocale::AnyLanguage || Language == QLocale::C)
        return Code;
    // The world's English, not America's, where the language has such a locale.
    const QLocale World(Language, QLocale::World);
    const QString Name = (World.language() == Language ? World : QLocale(Language)).nativeLanguageName();
    return Name.isEmpty() ? Code : Name.left(1).toUpper() + Name.mid(1);
}

} // namespace

QString TrackText(const TSourceTrack &Track, const TTrackTexts &Texts)
{
    QStringList Parts;
    if (const QString Language = LanguageName(Track.Language); !Language.isEmpty() && Language != u"und")
        Parts << Language;
    Parts << Track.Codec;
    if (Track.Channels == 1)
        Parts << Texts.Mono;
    else if (Track.Channels == 2)
        Parts << Texts.Stereo;
    else if (Track.Channels > 2)
        Parts << FillTemplate(Texts.Channels, QString::number(Track.Channels));
    if (!Track.Title.isEmpty())
        Parts << Track.Title;
    if (Track.Default)
        Parts << Texts.Default;
    Parts.removeAll(QString());
    return Parts.join(QStringLiteral(" · "));
}

TTracksDialog::TTracksDialog(const QList<TSourceTrack> &Tracks, const TTrackChoice &Choice,
                             const TOutputFormat *Format, const TTrackTexts &Texts, QWidget *Parent)
    : QDialog(Parent), FTracks(Tracks)
{
    setObjectName(QStringLiteral("TracksDialog"));
    setWindowTitle(Texts.Title);
    auto *Layout = new QVBoxLayout(this);

    auto *SoundLabel = new QLabel(Texts.Sound, this);
    FSound = new QComboBox(this);
    FSound->setObjectName(QStringLiteral("SoundTrackComboBox"));
    SoundLabel->setBuddy(FSound);
    int Number = 0;
    for (const TSourceTrack &Track : Tracks) {
        if (Track.Kind != TTrackKind::Sound)
            continue;
        FSound->addItem(QStringLiteral("%1: %2").arg(++Number).arg(TrackText(Track, Texts)), Track.Index);
        if (Track.Index == Choice.Sound)
            FSound->setCurrentIndex(FSound->count() - 1);
    }
    Layout->addWidget(SoundLabel);
    Layout->addWidget(FSound);
    if (Number == 0) {
        SoundLabel->hide();
        FSound->hide();
    }

    auto *SubtitlesLabel = new QLabel(Texts.Subtitles, this);
    FSubtitles = new QListWidget(this);
    FSubtitles->setObjectName(QStringLiteral("SubtitleTrackList"));
    SubtitlesLabel->setBuddy(FSubtitles);
    const TSubtitleRoom Room = Format ? Format->Subtitles : TSubtitleRoom::None;
    const QString Caption = Format ? QString::fromUtf8(Format->Caption) : QString();
    bool Pictures = false;
    Number = 0;
    for (const TSourceTrack &Track : Tracks) {
        if (Track.Kind != TTrackKind::Subtitle)
            continue;
        auto *Item = new QListWidgetItem(QStringLiteral("%1: %2").arg(++Number).arg(TrackText(Track, Texts)), FSubtitles);
        Item->setData(Qt::UserRole, Track.Index);
        Item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        Item->setCheckState(Choice.Subtitles.contains(Track) ? Qt::Checked : Qt::Unchecked);
        if (Room == TSubtitleRoom::Text && IsPictureSubtitle(Track)) {
            Pictures = true;
            Item->setToolTip(FillTemplate(Texts.TextSubtitlesOnly, Caption));
            if (Item->checkState() == Qt::Unchecked)
                Item->setFlags(Qt::ItemIsSelectable);
        }
    }
    Layout->addWidget(SubtitlesLabel);
    Layout->addWidget(FSubtitles);
    if (Number == 0) {
        SubtitlesLabel->hide();
        FSubtitles->hide();
    } else if (Room == TSubtitleRoom::None || Pictures) {
        auto *Note = new QLabel(FillTemplate(Room == TSubtitleRoom::None ? Texts.NoSubtitlesInFormat
                                                                         : Texts.TextSubtitlesOnly,
                                             Caption),
                                this);
        Note->setObjectName(QStringLiteral("SubtitleNote"));
        Note->setWordWrap(true);
        Layout->addWidget(Note);
        FSubtitles->setEnabled(Room != TSubtitleRoom::None);
        FSubtitles->setAccessibleDescription(Note->text());
    }

    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Layout->addWidget(Buttons);
}

TTrackChoice TTracksDialog::Choice() const
{
    TTrackChoice Choice;
    Choice.Sound = FSound->count() > 0 ? FSound->currentData().toInt() : -1;
    for (int Row = 0; Row < FSubtitles->count(); ++Row) {
        const QListWidgetItem *Item = FSubtitles->item(Row);
        if (Item->checkState() != Qt::Checked)
            continue;
        for (const TSourceTrack &Track : FTracks)
            if (Track.Kind == TTrackKind::Subtitle && Track.Index == Item->data(Qt::UserRole).toInt())
                Choice.Subtitles << Track;
    }
    return Choice;
}

} // namespace rendolia
