// The main window's conversion: the Convert command, the runner's view of the
// window, and the output path kept in step with source and format.
#include "MainForm.h"

#include "ConverterLog.h"
#include "Desktop.h"
#include "DropFileEdit.h"
#include "OutputNaming.h"
#include "OutputReservation.h"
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
    // Enter pressed in the output box: complete the name now, as leaving the
    // box would, so that the run is checked and judged on the name it gets.
    if (QApplication::focusWidget() == OutVideoFileBEdit)
        OutVideoFileBEditExit();
    const QString Output = OutVideoFileBEdit->text();
    // Reserving the output is the existence check: nothing can slip in between.
    TOutputReservation Reservation;
    if (Reservation.Reserve(Output) == TOutputReservation::TStatus::Exists && !QFileInfo(Output).isDir()) {
        FDesktop->ShowMessage(this, FillTemplate(Message(MsgOutputExists), FileNamePart(Output)));
        return;
    }
    StartAutoUpdateCheck();

    ConversionRequest Request;
    Request.SourcePath = SourceFilenameEdit->text();
    Request.OutputPath = Output;
    Request.SizeText = OutSizeComboBox->currentText();
    Request.FirstSizeItemSelected = FirstSizeItemSelected();
    Request.QualityPosition = QualityTrackBar->value();
    Request.ConverterPath = FFolder.Converter();
    TRunSetup Setup;
    Setup.ErrorLogPath = ConverterLogPath();
    Setup.ReservedOutput = Reservation.Identity();

    // A Stop that came too late for the last run is not this run's.
    FStopRequested = false;
    StopConvBitBtn->setEnabled(true);
    EnableSourceControls(false);
    EnableOutputControls(false);
    ShowInfo(Message(MsgConverting));

    FReservation = &Reservation;
    const TRunResult Run = rendolia::RunConverter(MakeCommandLine(Request), *this, Setup);
    FReservation = nullptr;

    EnableSourceControls(true);
    EnableOutputControls(true);
    StopConvBitBtn->setEnabled(false);

    // Judged on the path the converter was given; only the run's own file is removed.
    const auto Fail = [&](TMessageKey Text) {
        ShowInfo(Message(Text));
        ProgressBar->setValue(0);
        PlayCue(QStringLiteral("error.wav"));
        Reservation.RemoveIfOurs();
        OfferFailureLog(Setup.ErrorLogPath);
    };
    const bool Made = QFileInfo(Output).isFile() && (!Reservation.IsReserved() || Reservation.StillOurs());
    if (Run.ExitCode == CancelledResult) {
        // The bar stays where the runner left it: 0 after a Stop, 100 after an exit 40.
        ShowInfo(Message(MsgCancelled));
        PlayCue(QStringLiteral("error.wav"));
        Reservation.RemoveIfOurs();
    } else if (!Run.Started || !Made || Run.ExitCode != 0) {
        // A converter that failed or was killed left no finished file.
        Fail(MsgNoOutput);
    } else if (FileSize64(Output) == 0) {
        Fail(MsgEmptyOutput);
    } else {
        Reservation.Release();
        ShowInfo(Message(MsgConverted));
        PlayCue(QStringLiteral("converted.wav"));
    }
    OfferUpdate();
}

void TMainForm::TerminationRequested(int Signal)
{
    // Logout, shutdown or Ctrl+C: end the converter and remove what the run
    // made before the program goes, since nothing would come back for it.
    if (FReservation) {
        EndActiveRun();
        FReservation->RemoveIfOurs();
    } else {
        close();
    }
    QCoreApplication::exit(128 + Signal);
}

void TMainForm::OfferFailureLog(const QString &LogPath)
{
    QFile Log(LogPath);
    const QString Reason = Log.open(QIODevice::ReadOnly) ? LastMeaningfulLine(Log.readAll()) : QString();
    FFailureLog = Reason.isEmpty() ? QString() : LogPath;
    InfoLabel->setToolTip(PlainToolTip(Reason));
    InfoLabel->setCursor(Reason.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void TMainForm::InfoLabelClick()
{
    if (!FFailureLog.isEmpty())
        ShellOpen(FFailureLog);
}

qint64 TMainForm::FileSize64(const QString &Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return -1;
    return File.size();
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

int TMainForm::RunAndWait(const TCommandLine &Command)
{
    return rendolia::RunAndWait(Command, *this);
}

int TMainForm::ProgressPosition() const
{
    return ProgressBar->value();
}

void TMainForm::SetProgressPosition(int Position)
{
    ProgressBar->setValue(Position);
}

bool TMainForm::TakeStopRequest()
{
    const bool Requested = FStopRequested;
    FStopRequested = false;
    return Requested;
}

void TMainForm::StopConvBitBtnClick()
{
    FStopRequested = true;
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

// --- Output file naming ----------------------------------------------------

QString TMainForm::SelectedExtension() const
{
    return ExtensionOfFormat(OutFormatComboBox->currentText());
}

QString TMainForm::MakeOutputFileName(const QString &Source) const
{
    return rendolia::MakeOutputFileName(Source, OutFormatComboBox->currentText(),
                                        OutFormatComboBox->currentIndex() >= 0);
}

void TMainForm::EnableOutputControls(bool Enable)
{
    OutFormatComboBox->setEnabled(Enable);
    if (OutFormatComboBox->currentText() == u"3GP") {
        OutSizeComboBox->setCurrentIndex(1);
        OutSizeComboBox->setEnabled(false);
    } else {
        OutSizeComboBox->setEnabled(Enable);
    }
    const QString Output = OutVideoFileBEdit->text();
    const QString Folder = FolderPart(Output);
    OpenFileBitBtn->setEnabled(Enable && QFileInfo(Output).isFile());
    OpenFolderBitBtn->setEnabled(Enable && !Folder.isEmpty() && QFileInfo(Folder).isDir());
    for (QWidget *Control : QList<QWidget *>{OutVideoFileBEdit, OpenOutSpeedButton, OutGroupBox, ConvertBitBtn,
                                              OutFormatLabel, OutSizeLabel, QualityLabel, LowQLabel, HiQLabel,
                                              OutFileLabel})
        Control->setEnabled(Enable);
}

void TMainForm::UpdateCaption()
{
    setWindowTitle(ConversionCaption(QString::fromUtf8(ApplicationTitle), SourceFilenameEdit->text(),
                                     OutFormatComboBox->currentText()));
}

void TMainForm::OutFormatComboBoxChange()
{
    OutVideoFileBEdit->setText(MakeOutputFileName(SourceFilenameEdit->text()));
    EnableOutputControls(true);
    UpdateCaption();
}

void TMainForm::OutVideoFileBEditExit()
{
    // The box loses the focus when a run locks the window; what runs keeps its name.
    if (StopConvBitBtn->isEnabled())
        return;
    OutVideoFileBEdit->setText(CompleteOutputFileName(OutVideoFileBEdit->text(), OutFormatComboBox->currentText(),
                                                      OutFormatComboBox->currentIndex() >= 0));
    EnableOutputControls(true);
}

} // namespace rendolia
