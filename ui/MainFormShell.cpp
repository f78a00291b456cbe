// The main window's shell jobs: the output file opened, shown in its folder and chosen,
// the help window, the home page, e-mail, and the About window.
#include "MainForm.h"

#include "AboutForm.h"
#include "Desktop.h"
#include "DropFileEdit.h"
#include "HelpForm.h"
#include "PathRules.h"
#include "Product.h"

#include <QComboBox>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace rendolia {

namespace {

// An address names its scheme ("https:", "mailto:"); a path never starts that way here.
bool IsAddress(const QString &Text)
{
    static const QRegularExpression Scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return !Text.startsWith(u'/') && Scheme.match(Text).hasMatch();
}

} // namespace

void TMainForm::ShellOpen(const QString &File, const QStringList &Parameters)
{
    if (File.isEmpty())
        return;
    if (!Parameters.isEmpty()) {
        FDesktop->StartProgram(File, Parameters);
        return;
    }
    if (IsAddress(File)) {
        // Addresses may come from the update server: web and mail only, never a local
        // file or another program's scheme.
        const QUrl Address(File);
        static const QStringList Schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                            QStringLiteral("mailto")};
        if (Schemes.contains(Address.scheme().toLower()))
            FDesktop->OpenUrl(Address);
        return;
    }
    const QFileInfo Info(File);
    if (!Info.exists())
        return;
    const QString Path = Info.absoluteFilePath();
    if (Info.isDir()) {
        FDesktop->OpenUrl(QUrl::fromLocalFile(Path));
        return;
    }
    // A type no application takes gets the Open With choice instead of nothing at all.
    if (!FDesktop->HasApplicationFor(Path) || !FDesktop->OpenUrl(QUrl::fromLocalFile(Path)))
        FDesktop->OpenWith(this, Path);
}

void TMainForm::ShowHelpTopic(const QString &Topic, QWidget *CallerWindow)
{
    Q_UNUSED(CallerWindow);
    const QString Page = HelpPagePath(FFolder, Topic);
    if (Page.isEmpty() || !QFileInfo(Page).isFile())
        return;
    if (!FHelpForm)
        FHelpForm = new THelpForm(this, [this](const QUrl &Url) {
            Guarded([this, &Url] { ShellOpen(Url.toString(QUrl::FullyEncoded)); });
        });
    FHelpForm->ShowPage(Page);
}

THelpForm *TMainForm::HelpForm() const
{
    return FHelpForm;
}

void TMainForm::OpenFileBitBtnClick()
{
    ShellOpen(OutVideoFileBEdit->text());
}

void TMainForm::OpenFolderBitBtnClick()
{
    const QString Output = OutVideoFileBEdit->text();
    if (QFileInfo(Output).isFile())
        FDesktop->ShowItem(this, QFileInfo(Output).absoluteFilePath());
    else
        ShellOpen(FolderPart(Output));
}

void TMainForm::OpenOutSpeedButtonClick()
{
    const QString Output = OutVideoFileBEdit->text();
    TOutputDialogSetup Setup;
    Setup.Folder = FolderPart(Output);
    Setup.FileName = Output.isEmpty() ? QString() : FileNamePart(Output);
    Setup.Filter = OutputDialogFilter;
    // The format's own filter entry; "Video" when no format is chosen.
    Setup.FilterIndex = OutFormatComboBox->currentIndex() + 2;
    Setup.DefaultExtension = SelectedExtension();
    const QString Chosen = FDesktop->ChooseOutputFile(this, Setup);
    if (!Chosen.isEmpty())
        OutVideoFileBEdit->setText(Chosen);
}

void TMainForm::ContentsActionExecute()
{
    ShowHelpTopic(FHelpFile + QStringLiteral("::/index.htm"), nullptr);
}

void TMainForm::HomePageActionExecute()
{
    ShellOpen(FHomePageUrl);
}

void TMainForm::EmailActionExecute()
{
    ShellOpen(QStringLiteral("mailto:") + QString::fromUtf8(SupportEmail));
}

void TMainForm::AboutActionExecute()
{
    TAboutForm AboutForm(this);
    AboutForm.exec();
}

} // namespace rendolia
