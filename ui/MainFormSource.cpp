// The main window's source file: chosen in the Open dialog, dropped onto the
// source box, or typed into it.
#include "MainForm.h"

#include "Desktop.h"
#include "DropFileEdit.h"
#include "PathRules.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

namespace rendolia {

void TMainForm::SourceFilenameEditChange()
{
    EnableOutputControls(ListMode() || QFileInfo(SourceFilenameEdit->text()).isFile());
    ShowInfo(QString());
    UpdateCaption();
}

void TMainForm::OpenBitBtnClick()
{
    const QStringList Files =
        FDesktop->ChooseSourceFiles(this, FSourceDialogTitle, rendolia::SourceDialogFilter(FilterNames()),
                                    FSourceFolder);
    if (Files.isEmpty())
        return;
    FSourceFolder = QFileInfo(Files.first()).absolutePath();
    if (Files.size() > 1 || ListMode()) {
        AddSources(Files);
        return;
    }
    SourceFilenameEdit->setText(Files.first());
    FollowSource();
    SourceFilenameEditChange();
}

void TMainForm::FollowSource()
{
    FTypingPause->stop();
    FFollowedSource = SourceFilenameEdit->text();
    OutVideoFileBEdit->setText(MakeOutputFileName(FFollowedSource));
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

bool TMainForm::SourceDialogOffers(const QString &FileName)
{
    // The patterns are compared as written.
    return SourceDialogFilter.contains(u'*' + ExtensionOf(FileName), Qt::CaseSensitive);
}

void TMainForm::SourceFilenameEditDropFile(const QString &FileName, const QPoint &DropPoint)
{
    Q_UNUSED(DropPoint);
    if (!SourceDialogOffers(FileName))
        return;
    if (ListMode()) {
        AddSources({FileName});
        return;
    }
    SourceFilenameEdit->setText(FileName);
    FollowSource();
}

} // namespace rendolia
