// The main window's conversion: the Convert command, the runner's view of the
// window, and the output path kept in step with source and format.
#include "MainForm.h"

#include "Desktop.h"
#include "DropFileEdit.h"
#include "OutputNaming.h"
#include "PathRules.h"
#include "Product.h"
#include "extFunc.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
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
    if (OutputFileExists()) {
        FDesktop->ShowMessage(this, FillTemplate(Message(MsgOutputExists), FileNamePart(OutVideoFileBEdit->text())));
        return;
    }
    StartAutoUpdateCheck();

    ConversionRequest Request;
    Request.SourcePath = SourceFilenameEdit->text();
    Request.OutputPath = OutVideoFileBEdit->text();
    Request.SizeText = OutSizeComboBox->currentText();
    Request.FirstSizeItemSelected = FirstSizeItemSelected();
    Request.QualityPosition = QualityTrackBar->value();
    Request.ConverterPath = FProgramDir + QStringLiteral("ffmpeg");
    const TCommandLine Command = MakeCommandLine(Request);

    StopConvBitBtn->setEnabled(true);
    EnableSourceControls(false);
    EnableOutputControls(false);
    ShowInfo(Message(MsgConverting));

    const int Result = RunAndWait(Command);

    EnableSourceControls(true);
    EnableOutputControls(true);
    StopConvBitBtn->setEnabled(false);

    const auto Fail = [this](TMessageKey Text) {
        ShowInfo(Message(Text));
        ProgressBar->setValue(0);
        PlayCue(QStringLiteral("error.wav"));
        if (OutputFileExists())
            QFile::remove(OutVideoFileBEdit->text());
    };
    if (Result == CancelledResult) {
        // The bar stays where the runner left it: 0 after a Stop, 100 after an exit 40.
        ShowInfo(Message(MsgCancelled));
        PlayCue(QStringLiteral("error.wav"));
        if (OutputFileExists())
            QFile::remove(OutVideoFileBEdit->text());
    } else if (!OutputFileExists()) {
        Fail(MsgNoOutput);
    } else if (FileSize64(OutVideoFileBEdit->text()) == 0) {
        Fail(MsgEmptyOutput);
    } else if (Result != 0) {
        // The converter failed or was killed: what it left is no finished file.
        Fail(MsgNoOutput);
    } else {
        ShowInfo(Message(MsgConverted));
        PlayCue(QStringLiteral("converted.wav"));
    }
    OfferUpdate();
}

void TMainForm::StartAutoUpdateCheck()
{
    // The automatic update check comes with the update scheduling.
}

void TMainForm::OfferUpdate()
{
    // The update offer comes with the update scheduling.
}

bool TMainForm::OutputFileExists() const
{
    return QFileInfo(OutVideoFileBEdit->text()).isFile();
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
    FDesktop->PlaySoundCue(FSoundsDir + Name, FSoundEnabled);
}

void TMainForm::ShowInfo(const QString &Text)
{
    InfoLabel->setText(Text);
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
    OutVideoFileBEdit->setText(CompleteOutputFileName(OutVideoFileBEdit->text(), OutFormatComboBox->currentText(),
                                                      OutFormatComboBox->currentIndex() >= 0));
    EnableOutputControls(true);
}

} // namespace rendolia
