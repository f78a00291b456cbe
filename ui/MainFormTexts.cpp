// The main window's texts: its captions from one table, which also sizes the
// window by its design captions, and its hints and messages from the language file.
#include "MainForm.h"

#include "Desktop.h"
#include "DropFileEdit.h"
#include "HelpForm.h"
#include "PartRow.h"
#include "QtTranslations.h"
#include "TracksChooser.h"
#include "extFunc.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

namespace rendolia {

namespace {

// How much room a caption may take from its neighbours.
enum class TRoom {
    Own,         // a row or a menu of its own
    AtMostTwice, // at most twice its design room
};

// The window's captions, each in one place: the control, its text in the
// language file (0: none) and the design caption that the window's size is
// made for (none for menu items, which take no room in the window).
struct TCaption {
    const char *Control;
    int Key;
    const char *Design;
    TRoom Room;
};

const TCaption Captions[] = {
    {"N1", 11010, "Файл", TRoom::Own},
    {"OpenSourceAction", 11011, nullptr, TRoom::Own},
    {"ExitAction", 11020, nullptr, TRoom::Own},
    {"ViewMenuItem", 11050, "Вид", TRoom::Own},
    {"LanguageMenuItem", 11051, nullptr, TRoom::Own},
    {"SoundAction", 11052, nullptr, TRoom::Own},
    {"N2", 11100, "Справка", TRoom::Own},
    {"ContentsAction", 11101, nullptr, TRoom::Own},
    {"CheckUpdateAction", 11102, nullptr, TRoom::Own},
    {"AutoCheckAction", 11104, nullptr, TRoom::Own},
    {"HomePageAction", 11103, nullptr, TRoom::Own},
    {"AboutAction", 11110, nullptr, TRoom::Own},
    {"SourceFileNameLabel", 12011, "Файл для конвертирования:", TRoom::Own},
    {"OpenBitBtn", 12014, "Открыть", TRoom::AtMostTwice},
    {"TracksBitBtn", 12150, "Дорожки…", TRoom::AtMostTwice},
    {"PartFromLabel", 12140, "Начало:", TRoom::AtMostTwice},
    {"PartToLabel", 12141, "Конец:", TRoom::AtMostTwice},
    {"OutGroupBox", 12050, "Конвертировать видео в", TRoom::Own},
    {"OutFormatLabel", 12051, "Формат:", TRoom::AtMostTwice},
    {"OutSizeLabel", 12060, "Размер:", TRoom::AtMostTwice},
    {"QualityLabel", 12070, "Качество:", TRoom::AtMostTwice},
    {"LowQLabel", 12072, "низкое", TRoom::AtMostTwice},
    {"HiQLabel", 12073, "высокое", TRoom::AtMostTwice},
    {"SizeLimitLabel", 12130, "Не больше:", TRoom::AtMostTwice},
    {"OutFileLabel", 12080, "Файл:", TRoom::AtMostTwice},
    {"ConvertBitBtn", 12100, "Конвертировать", TRoom::AtMostTwice},
    {"StopConvBitBtn", 12101, "Остановить", TRoom::AtMostTwice},
    {"InfoLabel", 0, "Конвертировать", TRoom::Own},
};

// Hints are plain text: a text that would read as markup is shown as it stands.
void SetHint(QWidget *Control, const QString &Text)
{
    Control->setToolTip(PlainToolTip(Text));
}

} // namespace

void TMainForm::FixSize()
{
    // One size: what the window needs with its design captions. The texts of
    // a language file never change it; a longer text is elided to its place.
    SetCaptions(TCaptionText::Design);
    setFixedSize(sizeHint());
    FBaseSize = size();
    // Place the controls now: the group box's title is elided to its width.
    layout()->activate();
    centralWidget()->layout()->activate();
    // No caption takes more than twice its design room from its neighbours.
    for (const TCaption &Caption : Captions) {
        if (Caption.Room != TRoom::AtMostTwice)
            continue;
        auto *Control = findChild<QWidget *>(QLatin1String(Caption.Control));
        Control->setMaximumWidth(2 * Control->width());
    }
    SetCaptions(TCaptionText::None);
}

void TMainForm::SetCaptions(TCaptionText Text)
{
    for (const TCaption &Caption : Captions) {
        QObject *Control = findChild<QObject *>(QLatin1String(Caption.Control));
        if (!Control) // the Language menu, when building it failed
            continue;
        QString Shown;
        if (Text == TCaptionText::Design && Caption.Design)
            Shown = QString::fromUtf8(Caption.Design);
        else if (Text == TCaptionText::Language && Caption.Key != 0)
            Shown = FLanguage->GetText(SectionOfKey(Caption.Key), QString::number(Caption.Key));
        else if (Text != TCaptionText::None)
            continue;
        if (auto *Menu = qobject_cast<QMenu *>(Control)) {
            Menu->setTitle(Shown);
        } else if (auto *Action = qobject_cast<QAction *>(Control)) {
            Action->setText(Shown);
        } else if (auto *Group = qobject_cast<QGroupBox *>(Control)) {
            // The design title is what the box is sized for; a language's is elided to the box.
            const QFontMetrics Metrics = Group->fontMetrics();
            Group->setTitle(Text == TCaptionText::Language
                                ? Metrics.elidedText(Shown, Qt::ElideRight, Group->width() - 2 * Metrics.height())
                                : Shown);
        } else {
            Control->setProperty("text", Shown); // labels and buttons
        }
    }
}

void TMainForm::ApplyLanguage()
{
    const TSiteChoice Site = ChooseSite(FLanguageName, FSiteRoot);
    FHelpFile = ChooseHelpFile(FLanguageName, [this](const QString &HelpFile) {
        return QFileInfo(HelpPagePath(FFolder, HelpFile)).isFile();
    });
    FHomePageUrl = Site.HomePageUrl;
    FUpdateUrl = Site.UpdateUrl;
    UseQtTranslation(this, FLanguageName);
    if (!FLanguage)
        return;

    SetCaptions(TCaptionText::Language);

    const auto Form = [this](const char *Key) { return FLanguage->GetText(MainFormSection, QLatin1String(Key)); };
    const QString SourcePrompt = Form("12012");
    SourceFilenameEdit->setPlaceholderText(SourcePrompt);
    SetHint(SourceFilenameEdit, SourcePrompt);
    FSourceDialogTitle = Form("12013");
    SetHint(OpenBitBtn, Form("12015"));
    SetHint(OutFormatComboBox, Form("12052"));
    SetHint(OutSizeComboBox, Form("12061"));
    // A size the user typed stays, over the first entry as over any other.
    const int SizeIndex = OutSizeComboBox->currentIndex();
    const QString SizeText = OutSizeComboBox->currentText();
    const bool SizeTyped = SizeIndex < 0 ? !SizeText.isEmpty() : SizeText != OutSizeComboBox->itemText(SizeIndex);
    OutSizeComboBox->setItemText(0, Form("12062"));
    if (OutSizeComboBox->currentIndex() < 0)
        OutSizeComboBox->setCurrentIndex(0);
    if (SizeTyped)
        OutSizeComboBox->setEditText(SizeText);
    SetHint(OutVideoFileBEdit, Form("12081"));
    SetHint(OpenOutSpeedButton, Form("12082"));
    FOutputDialogTitle = Form("12082");
    SetHint(OpenFileBitBtn, Form("12090"));
    SetHint(OpenFolderBitBtn, Form("12091"));
    // Buttons without a caption are announced by their hint.
    OpenOutSpeedButton->setAccessibleName(Form("12082"));
    OpenFileBitBtn->setAccessibleName(Form("12090"));
    OpenFolderBitBtn->setAccessibleName(Form("12091"));

    for (const TMessageKey Key : KeptMessages) {
        const QString Text = FLanguage->GetText(SectionOfKey(Key), QString::number(Key));
        FMessages[Key] = Text.isEmpty() ? BuiltInText(Key) : Text;
    }
    FDesktop->SetNoApplicationText(Message(MsgNoApplication));
    FDesktop->SetNoFileManagerText(Message(MsgNoFileManager));
    // A limit the user typed stays, as a typed frame size does.
    const QString LimitText = SizeLimitComboBox->currentText();
    const bool LimitTyped = SizeLimitComboBox->currentIndex() < 0
                            || LimitText != SizeLimitComboBox->itemText(SizeLimitComboBox->currentIndex());
    SizeLimitComboBox->setItemText(0, Message(MsgNoSizeLimit));
    if (LimitTyped)
        SizeLimitComboBox->setEditText(LimitText);
    UpdateSizeLimitChoice(OutFormatComboBox->isEnabled());
    OfferFormats();
    ApplyListTexts();
    TTracksChooser::TTexts Tracks;
    Tracks.Tracks = {Message(MsgTracksTitle),   Message(MsgSoundTrack),      Message(MsgSubtitleTracks),
                     Message(MsgTrackDefault),  Message(MsgTrackMono),       Message(MsgTrackStereo),
                     Message(MsgTrackChannels), Message(MsgNoSubtitlesInFormat), Message(MsgTextSubtitlesOnly)};
    Tracks.Hint = Message(MsgTracksHint);
    Tracks.NothingToChoose = Message(MsgTracksNothingToChoose);
    Tracks.ForList = Message(MsgTracksForList);
    Tracks.Reading = Message(MsgTracksReading);
    Tracks.Unreadable = Message(MsgTracksUnreadable);
    TracksChooser->SetTexts(Tracks);
    PartRow->SetTexts({Message(MsgPartFromHint), Message(MsgPartToHint), Message(MsgPartFromPrompt),
                       Message(MsgPartToPrompt), Message(MsgPartNotForList), Message(MsgPartUnreadable),
                       Message(MsgPartPastEnd), Message(MsgPartToNotAfterFrom)});
    // Screen readers name the status line and the bar; the line's text is its description.
    InfoLabel->setAccessibleName(Message(MsgStatusName));
    ProgressBar->setAccessibleName(Message(MsgProgressName));
}

void TMainForm::QualityTrackBarChange()
{
    SetHint(QualityTrackBar, FillTemplate(Message(MsgQualityHint), QString::number(QualityTrackBar->value())));
}

} // namespace rendolia
