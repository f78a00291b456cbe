// The main window's source file: chosen in the Open dialog, dropped onto the
// source box, or typed into it.
#include "MainForm.h"

#include "Desktop.h"
#include "DropFileEdit.h"
#include "PathRules.h"

#include <QFileInfo>
#include <QPushButton>

namespace rendolia {

void TMainForm::SourceFilenameEditChange()
{
    EnableOutputControls(ListMode() || QFileInfo(SourceFilenameEdit->text()).isFile());
    ShowInfo(QString());
    UpdateCaption();
}

void TMainForm::OpenBitBtnClick()
{
    const QStringList Files = FDesktop->ChooseSourceFiles(this, FSourceDialogTitle, SourceDialogFilter);
    if (Files.isEmpty())
        return;
    if (Files.size() > 1 || ListMode()) {
        AddSources(Files);
        return;
    }
    SourceFilenameEdit->setText(Files.first());
    OutVideoFileBEdit->setText(MakeOutputFileName(SourceFilenameEdit->text()));
    SourceFilenameEditChange();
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
    OutVideoFileBEdit->setText(MakeOutputFileName(SourceFilenameEdit->text()));
}

} // namespace rendolia
