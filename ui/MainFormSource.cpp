// The main window's source file: chosen in the Open dialog, dropped onto the
// source box, or typed into it.
#include "MainForm.h"

#include "Desktop.h"
#include "DropFileEdit.h"
#include "PartRow.h"
#include "PathRules.h"
#include "SourceLengthQuery.h"
#include "SourceRule.h"
#include "TracksChooser.h"

#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

namespace rendolia {

void TMainForm::SourceFilenameEditChange()
{
    const bool IsFile = QFileInfo(SourceFilenameEdit->text()).isFile();
    EnableOutputControls(ListMode() || IsFile);
    // A list keeps each file's own tracks; the box's file has its tracks read at once.
    TracksChooser->SetListMode(ListMode());
    TracksChooser->SetSource(!ListMode() && IsFile ? SourceFilenameEdit->text() : QString());
    ShowInfo(QString());
    UpdateCaption();
    AskSourceLength();
}

void TMainForm::AskSourceLength()
{
    const QString Source = ListMode() ? QString() : SourceFilenameEdit->text();
    if (Source == FLengthAskedFor)
        return;
    FLengthAskedFor = Source;
    PartRow->SetLength(0);
    if (!Source.isEmpty() && QFileInfo(Source).isFile())
        FLengthQuery->Ask(FFolder.Converter(), Source);
    else
        FLengthQuery->Cancel();
}

void TMainForm::OpenBitBtnClick()
{
    // Until the user has opened a file, the dialog starts where the desktop keeps videos.
    QString Folder = FSourceFolder;
    if (Folder.isEmpty()) {
        const QString Videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        if (QFileInfo(Videos).isDir())
            Folder = Videos;
    }
    const QStringList Files =
        FDesktop->ChooseSourceFiles(this, FSourceDialogTitle, rendolia::SourceDialogFilter(FilterNames()), Folder);
    if (Files.isEmpty())
        return;
    FSourceFolder = QFileInfo(Files.first()).absolutePath();
    AddSources(Files);
    // Enter now converts what was chosen, instead of opening the dialog again.
    if (ConvertBitBtn->isEnabled())
        ConvertBitBtn->setFocus(Qt::OtherFocusReason);
}

void TMainForm::FollowSource()
{
    FTypingPause->stop();
    FFollowedSource = SourceFilenameEdit->text();
    OutVideoFileBEdit->setText(MakeOutputFileName(FFollowedSource));
    // A new source starts with an empty bar, not the last run's full one.
    if (!IsConverting()) {
        FBar = 0;
        ProgressBar->setValue(0);
    }
}

bool TMainForm::FollowTypedSource()
{
    FTypingPause->stop();
    const QString Source = SourceFilenameEdit->text();
    // An output the user changed since stays while the source does; a list
    // names each output after its own source.
    if (ListMode() || Source == FFollowedSource || !QFileInfo(Source).isFile())
        return false;
    FollowSource();
    SourceFilenameEditChange();
    return true;
}

bool TMainForm::JoinTypedSource()
{
    const QString Source = SourceFilenameEdit->text();
    if (!QFileInfo(Source).isFile())
        return false;
    SourceFilenameEdit->clear();
    AddSources({Source});
    return true;
}

void TMainForm::SourceFilenameEditDropFile(const QString &FileName, const QPoint &DropPoint)
{
    Q_UNUSED(DropPoint);
    if (ListMode() || IsConverting() || !IsSourceFile(FileName)) {
        AddSources({FileName});
        return;
    }
    // The output row keeps the state it was judged in when the source box changed.
    SourceFilenameEdit->setText(FileName);
    FollowSource();
}

} // namespace rendolia
