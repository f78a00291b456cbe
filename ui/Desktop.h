#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;
class QWidget;
class QFileDialog;
class QUrl;

namespace rendolia {

class TNotifications;
class TSoundCue;

// A desktop notification of a run's end; the two actions are offered where
// the notification server takes actions, and only while Context lives.
struct TNotice {
    QString Title;
    QString Body;
    QString OpenText;
    QString ShowText;
    std::function<void()> Open;         // empty: no actions
    std::function<void()> ShowInFolder;
};

// How the output file dialog starts.
struct TOutputDialogSetup {
    QString Title;            // the dialog's title; empty for the dialog's own
    QString Folder;           // starting folder; empty for the dialog's default
    QString FileName;         // name part of the output path
    QString Filter;           // "Description|*.a;*.b|..."
    int FilterIndex = 1;      // 1-based entry of Filter to preselect
    QString DefaultExtension; // added to a typed name without one, e.g. "mp4"
};

// Everything the window asks of the desktop besides its own controls: message
// boxes, file dialogs, sound and shell jobs. Tests put a recorder in its place.
class IDesktop {
public:
    virtual ~IDesktop() = default;
    // A modal box with the text and an OK button, captioned with the application title.
    virtual void ShowMessage(QWidget *Parent, const QString &Text) = 0;
    virtual void ShowError(QWidget *Parent, const QString &Text) = 0;
    // The same with an information icon.
    virtual void ShowInformation(QWidget *Parent, const QString &Text) = 0;
    // A question with Yes and No, Yes the default; true for Yes.
    virtual bool AskYesNo(QWidget *Parent, const QString &Text) = 0;
    // A question answered by one button with the given caption, the default, or Cancel; true for the button.
    // Only for a choice that loses nothing, so that Enter may take it.
    virtual bool AskChoice(QWidget *Parent, const QString &Text, const QString &Button) = 0;
    // The chosen files' full paths, one or several, or none when the user cancels; the dialog
    // starts in Folder, or its own default for empty text.
    virtual QStringList ChooseSourceFiles(QWidget *Parent, const QString &Title, const QString &Filter,
                                          const QString &Folder) = 0;
    // Starts playing a wave file and returns at once; nothing when not Enabled.
    virtual void PlaySoundCue(const QString &FileName, bool Enabled) = 0;

    // The output file dialog: the chosen full file name, or empty text when the user cancels.
    virtual QString ChooseOutputFile(QWidget *Parent, const TOutputDialogSetup &Setup) = 0;

    // Shell jobs. A file always travels as a file URL or one argument, never through a shell.
    // Opens a file, folder or address with the desktop's default application; false when
    // nothing could be started, or for a folder, when no application is set to show one.
    virtual bool OpenUrl(const QUrl &Url) = 0;
    // Starts a program with its arguments, detached; false when it could not be started.
    virtual bool StartProgram(const QString &Program, const QStringList &Arguments) = 0;
    // Opens an existing file with the desktop's default application for its type, never
    // with this program itself: where this program is the default, with the next
    // application that takes the type. False when no other application takes it or
    // none could be started.
    virtual bool OpenFile(const QString &FileName) = 0;
    // Lets the user pick an application for the file (Open With).
    virtual void OpenWith(QWidget *Parent, const QString &FileName) = 0;
    // Shows an existing file selected in the file manager; its folder where that cannot be done.
    // OpenWith and ShowItem answer later: the wait ends with Parent, which the desktop outlives.
    virtual void ShowItem(QWidget *Parent, const QString &FileName) = 0;
    // The message of OpenWith where the desktop offers no chooser, in the window's
    // language: a template with %1 for the file. A desktop without one ignores it.
    virtual void SetNoApplicationText(const QString &) {}
    // The message of ShowItem where nothing can show the file's folder: %1 for the folder.
    virtual void SetNoFileManagerText(const QString &) {}

    // A run's end, told while the window is not in front; never waits for the server.
    virtual void Notify(QObject *Context, const TNotice &Notice) = 0;
    // The program's entry in the task bar or dock shows a share of 0 to 100; -1 hides it.
    virtual void ShowTaskbarProgress(int Percent) = 0;
};

// The real desktop: Qt's message boxes and file dialogs, the sound module for sound, and the
// freedesktop services (default applications, file manager, portal) for shell jobs.
class TDesktop : public IDesktop {
public:
    // The sound module, loaded at the first cue.
    explicit TDesktop(const QString &SoundModule);
    ~TDesktop() override;
    void ShowMessage(QWidget *Parent, const QString &Text) override;
    void ShowError(QWidget *Parent, const QString &Text) override;
    void ShowInformation(QWidget *Parent, const QString &Text) override;
    bool AskYesNo(QWidget *Parent, const QString &Text) override;
    bool AskChoice(QWidget *Parent, const QString &Text, const QString &Button) override;
    QStringList ChooseSourceFiles(QWidget *Parent, const QString &Title, const QString &Filter,
                                  const QString &Folder) override;
    void PlaySoundCue(const QString &FileName, bool Enabled) override;
    QString ChooseOutputFile(QWidget *Parent, const TOutputDialogSetup &Setup) override;
    bool OpenUrl(const QUrl &Url) override;
    bool StartProgram(const QString &Program, const QStringList &Arguments) override;
    bool OpenFile(const QString &FileName) override;
    void OpenWith(QWidget *Parent, const QString &FileName) override;
    void ShowItem(QWidget *Parent, const QString &FileName) override;
    void Notify(QObject *Context, const TNotice &Notice) override;
    void ShowTaskbarProgress(int Percent) override;
    void SetNoApplicationText(const QString &Template) override;
    void SetNoFileManagerText(const QString &Template) override;

private:
    QString FSoundModule;
    std::unique_ptr<TSoundCue> FSound;              // made at the first cue
    std::unique_ptr<TNotifications> FNotifications; // made at the first notice
    QString FNoApplicationText;
    QString FNoFileManagerText;
};

// Opens a file, folder or address with its application through the desktop; with
// Parameters, File is a program started with them as its arguments.
void ShellOpen(IDesktop &Desktop, QWidget *Parent, const QString &File, const QStringList &Parameters = {});

// Prepares the output file dialog: a save dialog that asks nothing about an existing
// file, which is refused later anyway.
void SetUpOutputDialog(QFileDialog &Dialog, const TOutputDialogSetup &Setup);

// The message of Open With where the desktop offers no chooser: the template filled
// with the file, or the English message without one.
QString NoApplicationMessage(const QString &FileName, const QString &Template = QString());

// "Description (a, b)|*.a;*.b|..." as Qt's file dialogs take it: "Description (*.a *.b);;...",
// one pattern list per entry.
QString QtFileFilter(const QString &Filter);

// A tool tip that shows the text as it stands, never as markup.
QString PlainToolTip(const QString &Text);

} // namespace rendolia
