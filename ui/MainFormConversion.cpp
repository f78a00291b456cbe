// The main window's conversion: the Convert command, and what the window shows
// of the session it starts: each file's start, the progress, the end.
#include "MainForm.h"

#include "CacheFolder.h"
#include "ConversionSession.h"
#include "ConverterLog.h"
#include "CountTexts.h"
#include "ProgressMeter.h"
#include "Desktop.h"
#include "DropFileEdit.h"
#include "EndActionChoice.h"
#include "EndCountdown.h"
#include "FileList.h"
#include "OutputNaming.h"
#include "PartRow.h"
#include "PathRules.h"
#include "Product.h"
#include "TracksChooser.h"
#include "extFunc.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

namespace rendolia {

namespace {

// The countdown before the machine is suspended or powered off.
constexpr int EndCountdownSeconds = 60;

} // namespace

void TMainForm::ConvertBitBtnClick()
{
    const QString FrameSize = ParseFrameSize(QString());
    if (FrameSize == u"-1") {
        FDesktop->ShowMessage(this, Message(MsgBadFrameSize));
        return;
    }
    const std::optional<qint64> Limit = ChosenSizeLimit();
    if (!Limit) {
        FDesktop->ShowMessage(this, Message(MsgBadSizeLimit));
        return;
    }
    if (ListMode() && !FQueue.HasWaiting()) {
        ShowInfo(Message(MsgNothingToConvert));
        return;
    }
    ConversionRequest Request;
    Request.SizeLimit = *Limit;
    Request.SizeText = OutSizeComboBox->currentText();
    Request.FirstSizeItemSelected = FirstSizeItemSelected();
    Request.QualityPosition = QualityTrackBar->value();
    Request.ConverterPath = FFolder.Converter();
    TConversionSession *Session = nullptr;
    if (ListMode()) {
        Session = new TConversionSession(FQueue, Request, OutFormatComboBox->currentText(), TCacheFolder::Open(), FBar);
    } else {
        // Enter pressed in the output box: complete the name now, as leaving the
        // box would, so that the run is checked and judged on the name it gets.
        if (QApplication::focusWidget() == OutVideoFileBEdit)
            OutVideoFileBEditExit();
        FollowTypedSource();
        const TPartCheck Part = PartRow->Check();
        if (Part.Error != TPartError::None) {
            FDesktop->ShowMessage(this, PartRow->ErrorText(Part));
            PartRow->WrongEdit(Part)->setFocus(Qt::OtherFocusReason);
            return;
        }
        Request.Part = Part.Part;
        Request.SourcePath = SourceFilenameEdit->text();
        Request.OutputPath = OutVideoFileBEdit->text();
        if (TracksChooser->Source() == Request.SourcePath)
            Request.Tracks = TracksChooser->Choice();
        if (!TracksFit(Request))
            return;
        Session = new TConversionSession(Request, *this, TCacheFolder::Open(), FBar);
    }
    Session->setParent(this);
    connect(Session, &TConversionSession::FileStarted, this, [this] { Guarded([this] { SessionFileStarted(); }); });
    connect(Session, &TConversionSession::Progress, this, &TMainForm::SessionProgress);
    connect(Session, &TConversionSession::Ended, this,
            [this](const TSessionSummary &Summary) { Guarded([this, &Summary] { SessionEnded(Summary); }); });
    if (!Session->Start()) {
        delete Session;
        return;
    }
    FSession = Session;
    StartAutoUpdateCheck();
    LockForRun(true);
    ShowInfo(Message(MsgConverting));
}

bool TMainForm::TracksFit(const ConversionRequest &Request)
{
    if (!Request.Tracks)
        return true;
    const TOutputFormat *Format = FormatOfExtension(OutputType(Request.OutputPath).toStdString());
    const QList<TSourceTrack> Refused = RefusedSubtitles(*Request.Tracks, Format);
    if (Refused.isEmpty())
        return true;
    QStringList Named;
    for (const TSourceTrack &Track : Refused)
        Named << (Track.Language.isEmpty() ? Track.Codec : Track.Codec + QStringLiteral(" (") + Track.Language + u')');
    FDesktop->ShowMessage(this, FillTemplate(Message(MsgPictureSubtitlesRefused), QString::fromUtf8(Format->Caption),
                                             Named.join(QStringLiteral(", "))));
    return false;
}

void TMainForm::LockForRun(bool Locked)
{
    if (Locked)
        StopConvBitBtn->setEnabled(true);
    EnableSourceControls(!Locked);
    EnableOutputControls(!Locked);
    TracksChooser->SetLocked(Locked);
    if (!Locked)
        StopConvBitBtn->setEnabled(false);
    FileList->SetLocked(Locked);
}

void TMainForm::SessionFileStarted()
{
    // Each file of a list starts its own climb of the bar.
    ShowInfo(Message(MsgConverting));
    UpdateCaption();
}

void TMainForm::SessionProgress(int Bar, int Percent, int SecondsLeft)
{
    FBar = Bar;
    ProgressBar->setValue(Bar);
    if (Percent >= 0)
        ShowProgress(Percent, SecondsLeft);
}

void TMainForm::SessionEnded(const TSessionSummary &Summary)
{
    // Let go once its sending is over; from here on nothing converts.
    FSession->deleteLater();
    FSession = nullptr;
    LockForRun(false);
    if (ClosedAfterRun())
        return;
    if (Summary.Single) {
        const TConversionOutcome &Outcome = Summary.Outcome;
        const bool Converted = Outcome.Outcome == TRunOutcome::Converted;
        switch (Outcome.Outcome) {
        case TRunOutcome::Cancelled:
            ShowInfo(Message(MsgCancelled));
            break;
        case TRunOutcome::NoOutput:
        case TRunOutcome::EmptyOutput:
            ShowInfo(WithLogNote(Outcome.Shortfall ? ShortfallText(*Outcome.Shortfall)
                                                   : Message(Outcome.Outcome == TRunOutcome::NoOutput ? MsgNoOutput
                                                                                                      : MsgEmptyOutput),
                                 Outcome.NoLog));
            OfferFailureReason(Outcome);
            break;
        case TRunOutcome::Converted:
        {
            QString Text = Message(MsgConverted);
            // Not an error, and the file stays: but a user who converts to send a file wants to know.
            if (Outcome.LargerThanSource()) {
                const double Times = double(Outcome.Size) / double(Outcome.SourceSize);
                Text += QStringLiteral(" · ") + FillTemplate(Message(MsgLargerThanSource),
                                                             LanguageLocale(FLanguageName).toString(Times, 'f', 1));
            }
            // A file cut short converts without a word from the engine: the new file tells.
            if (Outcome.EndedShort())
                Text += QStringLiteral(" · ") + FillTemplate(Message(MsgSourceEndedShort), ClockText(Outcome.Duration),
                                                             ClockText(Outcome.SourceDuration));
            if (!Outcome.SmallerFrame.isEmpty())
                Text += QStringLiteral(" · ") + FillTemplate(Message(MsgFrameMadeSmaller), Outcome.SmallerFrame);
            if (Outcome.LeftoverRemoved)
                Text += QStringLiteral(" · ") + Message(MsgLeftoverRemoved);
            ShowInfo(WithLogNote(Text, Outcome.NoLog));
            break;
        }
        }
        PlayCue(Converted ? QStringLiteral("converted.wav") : QStringLiteral("error.wav"));
        TellTheEnd(FileNamePart(Summary.Output), Converted ? Summary.Output : QString());
    } else {
        const QString Counts =
            ListSummaryText(FMessages, Summary.Converted, Summary.Skipped, Summary.Failed, Summary.Larger);
        QString Text = Summary.Stopped ? Message(MsgCancelled) + QStringLiteral(" · ") + Counts : Counts;
        if (Summary.LeftoversRemoved > 0)
            Text += QStringLiteral(" · ") + Message(MsgLeftoverRemoved);
        const TEndAction Action = EndActionChoice->Chosen();
        const TEndVerdict Verdict = EndVerdict(Action, Summary);
        if (Verdict == TEndVerdict::StaysOn)
            Text += QStringLiteral(" · ") + Message(MsgStaysOnForFailure);
        ShowInfo(WithLogNote(Text, Summary.WithoutLog > 0));
        const bool AllWell = !Summary.Stopped && Summary.Failed == 0;
        PlayCue(AllWell ? QStringLiteral("converted.wav") : QStringLiteral("error.wav"));
        TellTheEnd(QString(), QString());
        // Before an update's offer, which may wait for an answer all night.
        if (Verdict == TEndVerdict::Run)
            StartEndCountdown(Action);
    }
    OfferUpdate();
    if (!Summary.Single)
        return;
    // Files handed over meanwhile come now, after the file that was converted.
    FSourceConverted = Summary.Outcome.Outcome == TRunOutcome::Converted;
    const QStringList Pending = std::exchange(FPendingSources, {});
    if (!Pending.isEmpty())
        AddSources(Pending);
    FSourceConverted = false;
}

void TMainForm::StartEndCountdown(TEndAction Action)
{
    auto *Countdown = new TEndCountdown(
        Message(Action == TEndAction::Suspend ? MsgSuspendCountdown : MsgPowerOffCountdown), EndCountdownSeconds,
        FCountdownSecond, this);
    connect(Countdown, &QDialog::accepted, this, [this, Action] { FMachinePower->Ask(Action); });
    connect(Countdown, &QDialog::finished, Countdown, &QObject::deleteLater);
    FEndCountdown = Countdown;
    Countdown->open();
}

void TMainForm::EndActionRefused(TEndAction Action, const QString &Reason)
{
    // The machine stays on: the list's summary stays, with why.
    ShowInfo(InfoLabel->text() + QStringLiteral(" · ")
             + Message(Action == TEndAction::Suspend ? MsgSuspendRefused : MsgPowerOffRefused));
    InfoLabel->setToolTip(PlainToolTip(Reason));
}

QString TMainForm::ChooseFreeName(const QString &Output, const QString &Free)
{
    if (!FDesktop->AskChoice(this, FillTemplate(Message(MsgOutputExistsOffer), FileNamePart(Output)),
                             FillTemplate(Message(MsgSaveAs), FileNamePart(Free))))
        return QString();
    OutVideoFileBEdit->setText(Free);
    return Free;
}

void TMainForm::OutputTaken(const QString &Output)
{
    FDesktop->ShowMessage(this, FillTemplate(Message(MsgOutputExists), FileNamePart(Output)));
}

void TMainForm::ShowProgress(int Percent, int SecondsLeft)
{
    const QString Share = FillTemplate(Message(MsgPercent), QString::number(Percent));
    QString Text = Message(MsgConverting) + u' ' + Share;
    if (SecondsLeft >= 0)
        Text += QStringLiteral(" · ") + TimeLeftText(SecondsLeft);
    ShowInfo(Text);
    setWindowTitle(Share + QStringLiteral(" · ") + Caption());
    FDesktop->ShowTaskbarProgress(Percent);
}

QString TMainForm::WithLogNote(const QString &Text, bool NoLog) const
{
    // Where the converter's words would be looked for, the user learns they were not kept.
    return NoLog ? Text + QStringLiteral(" · ") + Message(MsgNoLogKept) : Text;
}

QString TMainForm::ShortfallText(const TSizeShortfall &Shortfall) const
{
    const int Hours = Shortfall.Seconds / 3600;
    const int Minutes = Shortfall.Seconds % 3600 / 60;
    const int Seconds = Shortfall.Seconds % 60;
    const QString Length =
        Hours > 0 ? FillTemplate(Message(MsgLengthHours), QString::number(Hours), QString::number(Minutes))
        : Minutes > 0 ? FillTemplate(Message(MsgLengthMinutes), QString::number(Minutes), QString::number(Seconds))
                      : FillTemplate(Message(MsgLengthSeconds), QString::number(Seconds));
    const QString Limit = LanguageLocale(FLanguageName).toString(double(Shortfall.Limit) / BytesPerMegabyte, 'g', 9)
                          + QStringLiteral(" MB");
    return FillTemplate(Message(MsgSizeShortfall), Length, Limit, QString::number(Shortfall.Rate));
}

QString TMainForm::TimeLeftText(int Seconds) const
{
    const TTimeLeft Left = RoundTimeLeft(Seconds);
    return rendolia::TimeLeftText(FMessages, Left.Hours, Left.Minutes, Left.Seconds);
}

void TMainForm::TellTheEnd(const QString &Body, const QString &Made)
{
    // A user looking at the window sees the end there.
    if (isActiveWindow())
        return;
    TNotice Notice;
    Notice.Title = InfoLabel->text();
    Notice.Body = Body;
    if (!Made.isEmpty()) {
        Notice.OpenText = Message(MsgNotifyOpen);
        Notice.ShowText = Message(MsgNotifyShowInFolder);
        // As the output row's two buttons do, on the file this run made.
        Notice.Open = [this, Made] { Guarded([&] { OpenOutput(Made); }); };
        Notice.ShowInFolder = [this, Made] { Guarded([&] { ShowOutput(Made); }); };
    }
    FDesktop->Notify(this, Notice);
    QApplication::alert(this);
}

void TMainForm::TerminationRequested(int Signal)
{
    // Logout, shutdown or Ctrl+C: a run ends and removes its file, and the
    // window closes as a user would close it; then the program quits.
    if (IsConverting()) {
        FTerminationSignal = Signal;
        StopConvBitBtnClick();
        return;
    }
    close();
    QCoreApplication::exit(128 + Signal);
}

bool TMainForm::ClosedAfterRun()
{
    FDesktop->ShowTaskbarProgress(-1);
    UpdateCaption();
    if (!FTerminationSignal && !FQuitAfterRun)
        return false;
    // The run ended for a program that quits: its file is gone, and the
    // window closes as a user would close it.
    FQuitAfterRun = false;
    close();
    if (FTerminationSignal)
        QCoreApplication::exit(128 + FTerminationSignal);
    return true;
}

bool TMainForm::IsConverting() const
{
    return FSession != nullptr;
}

void TMainForm::OfferFailureReason(const TConversionOutcome &Outcome)
{
    FFailureLog = Outcome.LogPath;
    FFailureLogIdentity = Outcome.LogIdentity;
    InfoLabel->setToolTip(PlainToolTip(Outcome.SourceGone ? Message(MsgSourceGone) : Outcome.Reason));
    InfoLabel->setCursor(FFailureLog.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void TMainForm::InfoLabelClick()
{
    // Only the file the run made: something put in its place (a FIFO would hold
    // the window) is not opened.
    if (IsRunLog(FFailureLog, FFailureLogIdentity))
        ShellOpen(FFailureLog);
}

void TMainForm::PlayCue(const QString &Name)
{
    FDesktop->PlaySoundCue(FFolder.SoundFile(Name), FSoundEnabled);
}

void TMainForm::ShowInfo(const QString &Text)
{
    // The bold face is loaded with the first text, not before the window shows.
    if (!Text.isEmpty() && !InfoLabel->font().bold()) {
        QFont Bold = InfoLabel->font();
        Bold.setBold(true);
        InfoLabel->setFont(Bold);
    }
    InfoLabel->setText(Text);
    InfoLabel->setAccessibleDescription(Text);
    // The reason of an earlier failure goes with the text it explained. A text cut at the
    // label's end is whole in the tool tip (a failure's reason takes its place; the
    // accessible description keeps the text).
    FFailureLog.clear();
    const bool Cut = InfoLabel->fontMetrics().horizontalAdvance(Text) > InfoLabel->contentsRect().width();
    InfoLabel->setToolTip(Cut ? PlainToolTip(Text) : QString());
    InfoLabel->unsetCursor();
}

void TMainForm::EnableSourceControls(bool Enable)
{
    SourceFilenameEdit->setEnabled(Enable);
    OpenBitBtn->setEnabled(Enable);
}

void TMainForm::StopConvBitBtnClick()
{
    if (FSession)
        FSession->Stop();
}

bool TMainForm::FirstSizeItemSelected() const
{
    // Typing over the first entry leaves it no longer chosen.
    return OutSizeComboBox->currentIndex() == 0 && OutSizeComboBox->currentText() == OutSizeComboBox->itemText(0);
}

QString TMainForm::ParseFrameSize(const QString &Text) const
{
    return rendolia::ParseFrameSize(Text.isEmpty() ? OutSizeComboBox->currentText() : Text,
                                    FirstSizeItemSelected());
}

} // namespace rendolia
