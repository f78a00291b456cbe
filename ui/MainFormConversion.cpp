// The main window's conversion: the Convert command, its progress and end,
// and the runner's view of the window.
#include "MainForm.h"

#include "CacheFolder.h"
#include "ConversionBatch.h"
#include "ConversionRun.h"
#include "ProgressMeter.h"
#include "Desktop.h"
#include "DropFileEdit.h"
#include "OutputNaming.h"
#include "PathRules.h"
#include "Product.h"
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

void TMainForm::ConvertBitBtnClick()
{
    const QString FrameSize = ParseFrameSize(QString());
    if (FrameSize == u"-1") {
        FDesktop->ShowMessage(this, Message(MsgBadFrameSize));
        return;
    }
    if (ListMode()) {
        ConvertList();
        return;
    }
    // Enter pressed in the output box: complete the name now, as leaving the
    // box would, so that the run is checked and judged on the name it gets.
    if (QApplication::focusWidget() == OutVideoFileBEdit)
        OutVideoFileBEditExit();
    FollowTypedSource();
    ConversionRequest Request;
    Request.SourcePath = SourceFilenameEdit->text();
    Request.OutputPath = OutVideoFileBEdit->text();
    Request.SizeText = OutSizeComboBox->currentText();
    Request.FirstSizeItemSelected = FirstSizeItemSelected();
    Request.QualityPosition = QualityTrackBar->value();
    Request.ConverterPath = FFolder.Converter();
    auto Run = std::make_unique<TConversionRun>(Request, TCacheFolder::Open());
    // Reserving the output is the existence check: nothing can slip in between.
    if (Run->Reserve() == TOutputReservation::TStatus::Exists) {
        Request.OutputPath = OfferFreeName(Request.OutputPath);
        if (Request.OutputPath.isEmpty())
            return;
        Run = std::make_unique<TConversionRun>(Request, TCacheFolder::Open());
        if (Run->Reserve() == TOutputReservation::TStatus::Exists) { // taken meanwhile
            FDesktop->ShowMessage(this, FillTemplate(Message(MsgOutputExists), FileNamePart(Request.OutputPath)));
            return;
        }
    }
    StartAutoUpdateCheck();

    StopConvBitBtn->setEnabled(true);
    EnableSourceControls(false);
    EnableOutputControls(false);
    ShowInfo(Message(MsgConverting));

    // From here to the unlock the window holds the run, and is locked.
    FRun = std::move(Run);
    connect(FRun.get(), &TConversionRun::Progress, this, &TMainForm::ShowProgress);
    if (FRun->Start(*this))
        FRun->Wait();
    const TConversionOutcome Outcome = FRun->Outcome();

    EnableSourceControls(true);
    EnableOutputControls(true);
    StopConvBitBtn->setEnabled(false);
    FRun.reset();
    if (ClosedAfterRun())
        return;
    switch (Outcome.Outcome) {
    case TRunOutcome::Cancelled:
        // The bar stays where the runner left it: 0 after a Stop, 100 after an exit 40.
        ShowInfo(Message(MsgCancelled));
        PlayCue(QStringLiteral("error.wav"));
        break;
    case TRunOutcome::NoOutput:
    case TRunOutcome::EmptyOutput:
        ShowInfo(Message(Outcome.Outcome == TRunOutcome::NoOutput ? MsgNoOutput : MsgEmptyOutput));
        ProgressBar->setValue(0);
        PlayCue(QStringLiteral("error.wav"));
        OfferFailureReason(Outcome);
        break;
    case TRunOutcome::Converted:
        ShowInfo(Message(MsgConverted));
        PlayCue(QStringLiteral("converted.wav"));
        break;
    }
    TellTheEnd(FileNamePart(Request.OutputPath),
               Outcome.Outcome == TRunOutcome::Converted ? Request.OutputPath : QString());
    OfferUpdate();
    // Files handed over meanwhile come now, after the file that was converted.
    FSourceConverted = Outcome.Outcome == TRunOutcome::Converted;
    const QStringList Pending = std::exchange(FPendingSources, {});
    if (!Pending.isEmpty())
        AddSources(Pending);
    FSourceConverted = false;
}

QString TMainForm::OfferFreeName(const QString &Output)
{
    const QString Free = NextFreeName(Output);
    if (Free.isEmpty()) {
        FDesktop->ShowMessage(this, FillTemplate(Message(MsgOutputExists), FileNamePart(Output)));
        return QString();
    }
    if (!FDesktop->AskChoice(this, FillTemplate(Message(MsgOutputExistsOffer), FileNamePart(Output)),
                             FillTemplate(Message(MsgSaveAs), FileNamePart(Free))))
        return QString();
    OutVideoFileBEdit->setText(Free);
    return Free;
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

QString TMainForm::TimeLeftText(int Seconds) const
{
    const TTimeLeft Left = RoundTimeLeft(Seconds);
    if (Left.Hours > 0)
        return FillTemplate(Message(MsgHoursLeft), QString::number(Left.Hours), QString::number(Left.Minutes));
    if (Left.Minutes > 0)
        return FillTemplate(Message(MsgMinutesLeft), QString::number(Left.Minutes));
    return FillTemplate(Message(MsgSecondsLeft), QString::number(Left.Seconds));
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
    // Logout, shutdown or Ctrl+C: every loop ends, a run ends and removes its
    // file, and the window closes as a user would close it.
    QCoreApplication::exit(128 + Signal);
    if (IsConverting()) {
        FTerminationSignal = Signal;
        StopConvBitBtnClick();
    } else {
        close();
    }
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
    return true;
}

bool TMainForm::IsConverting() const
{
    return FRun != nullptr || FBatch != nullptr;
}

void TMainForm::OfferFailureReason(const TConversionOutcome &Outcome)
{
    FFailureLog = Outcome.LogPath;
    InfoLabel->setToolTip(PlainToolTip(Outcome.Reason));
    InfoLabel->setCursor(FFailureLog.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void TMainForm::InfoLabelClick()
{
    if (!FFailureLog.isEmpty())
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
    // The reason of an earlier failure goes with the text it explained.
    FFailureLog.clear();
    InfoLabel->setToolTip(QString());
    InfoLabel->unsetCursor();
}

void TMainForm::EnableSourceControls(bool Enable)
{
    SourceFilenameEdit->setEnabled(Enable);
    OpenBitBtn->setEnabled(Enable);
}

// --- The runner's view of the window ---------------------------------------

int TMainForm::ProgressPosition() const
{
    return ProgressBar->value();
}

void TMainForm::SetProgressPosition(int Position)
{
    ProgressBar->setValue(Position);
}

void TMainForm::StopConvBitBtnClick()
{
    if (FRun)
        FRun->Stop();
    if (FBatch)
        FBatch->Stop();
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
