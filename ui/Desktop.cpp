/*
 * Asks the user through modal Qt boxes and file dialogs, and plays the sound cue. Each box or
 * dialog runs its own event loop, so the call returns only after the answer, while other events
 * are still handled. Both file dialogs get their filters through QtFileFilter, and the save dialog
 * is fully set up by SetUpOutputDialog before it runs. The sound object is kept from one cue to
 * the next.
 */
#include "Desktop.h"

#include "ApplicationIcon.h"
#include "Notifications.h"
#include "Product.h"
#include "SoundCue.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QUrl>

namespace rendolia {

TDesktop::TDesktop(const QString &SoundModule) : FSoundModule(SoundModule) {}
// Defined here because the header only forward-declares TSoundCue and TNotifications, and
// unique_ptr needs the complete types to delete them.
TDesktop::~TDesktop() = default;

namespace {

// A modal box whose text is shown as it stands, never as markup.
void ShowBox(QWidget *Parent, QMessageBox::Icon Icon, const QString &Text)
{
    UseApplicationIcon(); // a box at start-up may come before the window's first paint
    QMessageBox Box(Icon, QString::fromUtf8(ApplicationTitle), Text, QMessageBox::Ok, Parent);
    Box.setTextFormat(Qt::PlainText);
    Box.exec();
}

} // namespace

void TDesktop::ShowMessage(QWidget *Parent, const QString &Text)
{
    ShowBox(Parent, QMessageBox::NoIcon, Text);
}

void TDesktop::ShowError(QWidget *Parent, const QString &Text)
{
    ShowBox(Parent, QMessageBox::Critical, Text);
}

void TDesktop::ShowInformation(QWidget *Parent, const QString &Text)
{
    ShowBox(Parent, QMessageBox::Information, Text);
}

bool TDesktop::AskYesNo(QWidget *Parent, const QString &Text)
{
    UseApplicationIcon();
    QMessageBox Box(QMessageBox::Question, QString::fromUtf8(ApplicationTitle), Text,
                    QMessageBox::Yes | QMessageBox::No, Parent);
    Box.setTextFormat(Qt::PlainText);
    Box.setDefaultButton(QMessageBox::Yes);
    // Escape or closing the box counts as No.
    return Box.exec() == QMessageBox::Yes;
}

bool TDesktop::AskChoice(QWidget *Parent, const QString &Text, const QString &Button)
{
    UseApplicationIcon();
    QMessageBox Box(QMessageBox::Question, QString::fromUtf8(ApplicationTitle), Text, QMessageBox::Cancel, Parent);
    Box.setTextFormat(Qt::PlainText);
    // The caption is shown as it stands: a "&" in a file name is no access key.
    QPushButton *Choice = Box.addButton(QString(Button).replace(u'&', QStringLiteral("&&")), QMessageBox::AcceptRole);
    // Enter takes the offered choice: it is the safe one, never a loss.
    Box.setDefaultButton(Choice);
    Box.exec();
    // exec() returns no standard button value for a button added with its own caption, so the
    // clicked button is compared instead.
    return Box.clickedButton() == Choice;
}

QStringList TDesktop::ChooseSourceFiles(QWidget *Parent, const QString &Title, const QString &Filter,
                                        const QString &Folder)
{
    return QFileDialog::getOpenFileNames(Parent, Title, Folder, QtFileFilter(Filter));
}

QString TDesktop::ChooseOutputFile(QWidget *Parent, const TOutputDialogSetup &Setup)
{
    QFileDialog Dialog(Parent);
    SetUpOutputDialog(Dialog, Setup);
    if (Dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives empty text for an empty list, the same answer as a cancel.
    return Dialog.selectedFiles().value(0);
}

void SetUpOutputDialog(QFileDialog &Dialog, const TOutputDialogSetup &Setup)
{
    if (!Setup.Title.isEmpty())
        Dialog.setWindowTitle(Setup.Title);
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    Dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList Filters = QtFileFilter(Setup.Filter).split(QStringLiteral(";;"));
    Dialog.setNameFilters(Filters);
    // An index outside the list leaves the dialog's own selection: with two filters, 2 picks
    // Filters[1], while 0 and 3 pick nothing.
    if (Setup.FilterIndex >= 1 && Setup.FilterIndex <= Filters.size())
        Dialog.selectNameFilter(Filters[Setup.FilterIndex - 1]);
    Dialog.setDefaultSuffix(Setup.DefaultExtension);
    if (!Setup.Folder.isEmpty())
        Dialog.setDirectory(Setup.Folder);
    // Comes after setDirectory, because a name without a path is taken relative to the dialog's
    // current folder.
    Dialog.selectFile(Setup.FileName);
}

void TDesktop::PlaySoundCue(const QString &FileName, bool Enabled)
{
    if (!Enabled)
        return;
    // A missing file, or a folder under that name, still gives an audible cue. The Enabled test
    // stands before this, so a disabled cue does not beep either.
    if (!QFileInfo(FileName).isFile()) {
        QApplication::beep();
        return;
    }
    if (!FSound)
        FSound = std::make_unique<TSoundCue>(FSoundModule, [] { QApplication::beep(); });
    FSound->Play(FileName);
}

QString QtFileFilter(const QString &Filter)
{
    const QStringList Parts = Filter.split(u'|');
    QStringList Entries;
    // Descriptions sit at even places, their patterns right after. A last description without
    // patterns is dropped, and an empty filter gives empty text.
    for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
        QStringList Patterns = Parts[I + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &Pattern : Patterns)
            if (Pattern == u"*.*")
                Pattern = QStringLiteral("*"); // all files, also those without a dot
        // The dialog shows the patterns itself: a list in the description would show twice.
        QString Description = Parts[I].trimmed();
        // "Video (*.mp4, *.avi)|*.mp4;*.avi" is cut to "Video" and becomes "Video (*.mp4 *.avi)".
        // Only the last bracket goes, and a description that is nothing but a bracket stays.
        if (Description.endsWith(u')') && Description.lastIndexOf(QStringLiteral(" (")) > 0)
            Description.truncate(Description.lastIndexOf(QStringLiteral(" (")));
        Entries << Description + QStringLiteral(" (") + Patterns.join(u' ') + u')';
    }
    return Entries.join(QStringLiteral(";;"));
}

QString PlainToolTip(const QString &Text)
{
    // Tool tips detect markup by themselves, so a text such as "<b>x</b>" would show as a bold x.
    // Such text is escaped into HTML that displays the tags literally; other text passes
    // unchanged.
    return Qt::mightBeRichText(Text) ? Qt::convertFromPlainText(Text, Qt::WhiteSpaceNormal) : Text;
}

} // namespace rendolia
