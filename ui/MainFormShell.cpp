// The main window's shell jobs: the output file opened, shown in its folder and chosen,
// the help window, the home page, e-mail, and the About window.
#include "MainForm.h"

#include "AboutForm.h"
#include "Desktop.h"
#include "DropFileEdit.h"
#include "HelpForm.h"
#include "OutputFormats.h"
#include "PathRules.h"
#include "Product.h"
#include "extFunc.h"

#include <QComboBox>
#include <QFileInfo>
#include <QUrl>

namespace rendolia {

void TMainForm::ShellOpen(const QString &File, const QStringList &Parameters)
{
    // The qualified name is needed: inside the class this method hides the free ShellOpen, and an
    // unqualified call would find only the method itself.
    rendolia::ShellOpen(*FDesktop, this, File, Parameters);
}

void TMainForm::ShowHelpTopic(const QString &Topic, QWidget *CallerWindow)
{
    Q_UNUSED(CallerWindow);
    // Besides topics, HelpPagePath also resolves the bare help file name in ApplyLanguage. A topic
    // without a page on disk ends here quietly, before a help window is made.
    const QString Page = HelpPagePath(FFolder, Topic);
    if (Page.isEmpty() || !QFileInfo(Page).isFile())
        return;
    // Made on the first request and then reused; the main window is its parent and so deletes it.
    if (!FHelpForm)
        FHelpForm = new THelpForm(this, [this](const QUrl &Url) {
            Guarded([this, &Url] { ShellOpen(Url.toString(QUrl::FullyEncoded)); });
        });
    // Set on each showing, because ApplyLanguage may have refilled the messages since the window
    // was made.
    FHelpForm->SetTexts(Message(MsgHelpBack), Message(MsgHelpForward), Message(MsgHelpContents));
    FHelpForm->ShowPage(Page);
}

void TMainForm::OpenFileBitBtnClick()
{
    OpenOutput(OutVideoFileBEdit->text());
}

void TMainForm::OpenFolderBitBtnClick()
{
    ShowOutput(OutVideoFileBEdit->text());
}

void TMainForm::OpenOutput(const QString &Output)
{
    ShellOpen(Output);
}

void TMainForm::ShowOutput(const QString &Output)
{
    // An existing file is shown as an item in its folder. An output that is not there yet falls
    // through to opening just the folder.
    if (QFileInfo(Output).isFile()) {
        FDesktop->ShowItem(this, QFileInfo(Output).absoluteFilePath());
        return;
    }
    const QString Folder = FolderPart(Output);
    if (Folder.isEmpty() || !QFileInfo(Folder).isDir())
        return;
    // The path is made absolute first, since a relative one would give a file URL that names no
    // full location.
    if (!FDesktop->OpenUrl(QUrl::fromLocalFile(QFileInfo(Folder).absoluteFilePath())))
        FDesktop->ShowMessage(this, FillTemplate(Message(MsgNoFileManager), Folder));
}

TFilterNames TMainForm::FilterNames() const
{
    // The returned lambda keeps a pointer to this window, so the names must not outlive it. A
    // format with no text key, or whose message is empty, falls back to its built-in FilterName.
    return {Message(MsgFilterVideo), Message(MsgFilterAllFiles), [this](const TOutputFormat &Format) {
                const QString Name = Format.FilterTextKey ? Message(TMessageKey(Format.FilterTextKey)) : QString();
                return Name.isEmpty() ? QString::fromUtf8(Format.FilterName) : Name;
            }};
}

void TMainForm::OpenOutSpeedButtonClick()
{
    const QString Output = OutVideoFileBEdit->text();
    TOutputDialogSetup Setup;
    Setup.Title = FOutputDialogTitle;
    Setup.Folder = FolderPart(Output);
    Setup.FileName = Output.isEmpty() ? QString() : FileNamePart(Output);
    Setup.Filter = rendolia::OutputDialogFilter(FilterNames());
    // The format's own filter entry; "Video" when no format is chosen.
    Setup.FilterIndex = OutputDialogFilterIndex(SelectedFormat());
    Setup.DefaultExtension = SelectedExtension();
    const QString Chosen = FDesktop->ChooseOutputFile(this, Setup);
    // An empty answer leaves the output box as it was.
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
    // The links run the window's own actions.
    TAboutTexts Texts{Message(MsgAboutTitle), Message(MsgAboutOk), Message(MsgAboutVersion), Message(MsgAboutRights),
                      {Message(MsgAboutDevelopers), Message(MsgAboutDeveloper1), Message(MsgAboutDeveloper2),
                       QString(), Message(MsgAboutThanks), Message(MsgAboutThanks1), Message(MsgAboutThanks2),
                       QString(), Message(MsgAboutLicence)}};
    TAboutForm AboutForm(this, {FHomePageUrl, QString::fromUtf8(SupportEmail), [this] { HomePageAction->trigger(); },
                                [this] { EmailAction->trigger(); }},
                         std::move(Texts));
    // The call blocks until the window closes, so the form can live on the stack.
    AboutForm.exec();
}

} // namespace rendolia
