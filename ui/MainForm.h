#pragma once

#include "CommandLine.h"
#include "Language.h"
#include "LanguageChoice.h"
#include "OutputFormats.h"
#include "ConversionQueue.h"
#include "ConversionRun.h"
#include "ConversionSession.h"
#include "EndAction.h"
#include "ListKeeper.h"
#include "Product.h"
#include "ProgramFolder.h"
#include "TextCatalogue.h"

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <QSet>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;

namespace rendolia {

class IDesktop;
class TFetchContext;
class TEndActionChoice;
class TEndCountdown;
class TFileList;
class THelpForm;
class TOmbrixRegistry;
class TMyCheckUpdate;
class TPartRow;
class TSourceLengthQuery;
class TssDropFileEdit;
class TTracksChooser;

// What the window takes from outside when it is created.
struct TStartOptions {
    TProgramFolder Folder;                 // the program folder: converter, languages, sounds, help, modules
    QString SourceArgument;                // the first command-line argument, if any
    QStringList SourceArguments;           // every file named on the command line
    TSystemLocale Locale = TSystemLocale::FromLocale(QLocale::system());
    TCodePage CodePage = CodePageOf(QLocale::system()); // for language files without a mark
    std::shared_ptr<IDesktop> Desktop;     // message boxes, dialogs, sound; the real one when empty
    std::shared_ptr<TFetchContext> Fetch;  // the update check's fetches; the window's own when empty
    std::function<QDate()> Today = [] { return QDate::currentDate(); }; // the local date
    QString SiteRoot = QString::fromUtf8(rendolia::SiteRoot);          // the product's web site
    // How long a second of the count before the machine is suspended or powered off lasts.
    std::chrono::milliseconds CountdownSecond = std::chrono::seconds(1);
};

// The main window. Its controls, menus and actions carry their names as object
// names: whoever looks on from outside finds them by name.
class TMainForm final : public QMainWindow, private IOutputQuestion {
    Q_OBJECT
public:
    explicit TMainForm(const TStartOptions &Options, QWidget *Parent = nullptr);
    ~TMainForm() override;
    TMainForm(const TMainForm &) = delete;
    TMainForm &operator=(const TMainForm &) = delete;

    // SIGTERM, SIGINT or SIGHUP reached the program.
    void TerminationRequested(int Signal);
    // Files handed over by a second start of the program; the window comes to the front.
    void OpenFiles(const QStringList &Files);

    // What the window holds, read only.
    QString Message(TMessageKey Key) const { return FMessages.value(Key); }
    bool SoundEnabled() const { return FSoundEnabled; }
    const QString &LanguageName() const { return FLanguageName; }
    const QString &HelpFile() const { return FHelpFile; }
    const QString &HomePageUrl() const { return FHomePageUrl; }
    const QString &UpdateUrl() const { return FUpdateUrl; }
    bool AutoCheckDue() const { return FAutoCheckDue; }

    static const QString SourceDialogFilter;
    static const QString OutputDialogFilter;

protected:
    void closeEvent(QCloseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    // Conversion.
    // A press of Convert is held from the lock of the window to its unlock.
    bool IsConverting() const;
    // Every way in ends here: the files the source rule takes go into the source box or the
    // list, and the others are named, once, in one message.
    // Thousands of files are judged and listed a slice at a time, so that the window never
    // stops for long; a few are taken at once.
    void AddSources(const QStringList &Files);
    void JudgeIncoming();
    void PlaceSources(const QStringList &Taken);
    void ListIncoming();
    // Names the refused files in one message; those of the start once the window is on the screen.
    void TellRefused(const QStringList &Refused);
    // The choices a list's files are named and converted with.
    QString ListChoices() const;
    // Other choices for a list: its finished files wait again, named after the new choices.
    void ListChoicesChanged();
    void SourceFilenameEditDropFiles(const QStringList &Files);
    void UpdateList();
    bool ListMode() const;
    void ApplyListTexts();
    // The list the window's last run left comes back, with the choices it was converted with.
    void RestoreList();
    // The choices as the settings and a kept list hold them.
    TListChoices ChoicesToKeep() const;
    void ShowChoices(const TListChoices &Choices);
    void ShowStoredSize(const QString &Stored);
    void ShowStoredLimit(const QString &Stored);
    QString ParseFrameSize(const QString &Text) const;
    // The format the format box shows; none when it shows none.
    const TOutputFormat *SelectedFormat() const;
    // The file dialogs' words in the window's language.
    TFilterNames FilterNames() const;
    void SelectFormat(const TOutputFormat *Format);
    QString SelectedExtension() const;
    QString MakeOutputFileName(const QString &Source) const;
    void EnableOutputControls(bool Enable);
    // The formats whose encoders the engine lacks are greyed, with the reason as their hint.
    void AskEngineEncoders();
    void OfferFormats();
    // The size box while a format of one frame size (3GP) holds it: what it showed before, given back after.
    struct THeldSize {
        int Index = 0;
        QString Text;
        bool Typed = false;
    };
    QString SizeToStore() const;
    // The size box's entry (never the first) that Text names, by its whole text or by its size
    // alone ("1280x720" for "1280x720 (720p)"); -1 for none.
    int SizeEntry(const QString &Text) const;
    // "2 h 3 min in 10 MB leaves 11 kbit/s: too little for a picture", in the window's language.
    QString ShortfallText(const TSizeShortfall &Shortfall) const;
    // Text, with the word that no log could be kept when NoLog.
    QString WithLogNote(const QString &Text, bool NoLog) const;
    // The size limit as kept: as the box shows it, empty for none or a text that is no size.
    QString LimitToStore() const;
    void EnableSourceControls(bool Enable);
    // The source box's file's length, asked of the converter without waiting, for the part's check.
    void AskSourceLength();
    void UpdateCaption();
    void ShowInfo(const QString &Text);
    // What a session tells: each file's start, the progress, and the end of the press.
    void SessionFileStarted();
    void SessionProgress(int Bar, int Percent, int SecondsLeft);
    void SessionEnded(const TSessionSummary &Summary);
    void LockForRun(bool Locked);
    // A list done: the chosen end action, once its countdown has run out uncancelled.
    void StartEndCountdown(TEndAction Action);
    void EndActionRefused(TEndAction Action, const QString &Reason);
    // Subtitles drawn as pictures never go into a format of text subtitles: the user is told
    // why before anything starts. False when refused.
    bool TracksFit(const ConversionRequest &Request);
    // An output that exists already is never touched: the next free name beside it is
    // offered instead.
    QString ChooseFreeName(const QString &Output, const QString &Free) override;
    void OutputTaken(const QString &Output) override;

    // Texts and languages.
    void ApplyLanguage();
    void ListLanguages(QStringList *List) const;
    QString DefaultLanguageName() const;
    void CheckCurrentLanguageItem();

    // Event handlers.
    void ConvertBitBtnClick();
    void StopConvBitBtnClick();
    void SourceFilenameEditChange();
    void SourceFilenameEditDropFile(const QString &FileName, const QPoint &DropPoint);
    // The output path made for the source box's file, as after the Open dialog.
    void FollowSource();
    // A typed source that names a file the output does not follow yet: the output follows
    // it. True when it did.
    bool FollowTypedSource();
    // With a list shown, a typed file joins it; true when the box named a file.
    bool JoinTypedSource();
    void OpenBitBtnClick();
    void OutFormatComboBoxChange();
    void OutVideoFileBEditExit();
    void QualityTrackBarChange();
    // The size limit box is for formats that can be held to a rate; for the others
    // it is greyed, and its hint says why.
    void UpdateSizeLimitChoice(bool Enable);
    // The chosen limit in bytes: 0 for none or a greyed box; nothing when the typed text is no size.
    std::optional<qint64> ChosenSizeLimit() const;
    void LanguageItemClick(QAction *Item);
    void ViewMenuItemClick();
    void OpenSourceActionExecute();
    void ExitActionExecute();
    void SoundActionExecute();
    void InfoLabelClick();

    // Shell jobs. ShellOpen opens a file, folder or address with its application; with
    // Parameters, File is a program started with them as its arguments.
    void ShellOpen(const QString &File, const QStringList &Parameters = {});
    void ShowHelpTopic(const QString &Topic, QWidget *CallerWindow);
    void OpenFileBitBtnClick();
    void OpenFolderBitBtnClick();
    void OpenOutSpeedButtonClick();
    void ContentsActionExecute();
    void HomePageActionExecute();
    void EmailActionExecute();
    void AboutActionExecute();

    // Update checks: the automatic one with the first conversion once due, the
    // manual one from the Help menu, and the offer of a newer version.
    void StartAutoUpdateCheck();
    void CheckUpdateActionExecute();
    void AutoCheckActionExecute();
    void UpdateCheckDone();
    void UpdateCheckEnded(); // whatever the answer said, before it is shown
    void OfferUpdate();

    void CreateControls();
    void CreateMenus();
    void TintGlyphs();
    void FixSize();
    // The captions of the controls, menus and actions, from one table: the
    // design captions that the window's size is made for, the language's, or none.
    enum class TCaptionText { Design, Language, None };
    void SetCaptions(TCaptionText Text);
    void ConnectHandlers();
    void FormCreate(const TStartOptions &Options);
    // The values the start stores, once: after the first paint, at the close or at the end.
    // A failure to store the size raises its error unless Quiet; the count's never does.
    void StoreStartValues(bool Quiet);
    void FormClose();
    void CreateLanguage(const TStartOptions &Options);
    // Both from the one listing of the language folder made at start-up; the menu
    // is built once, from the first call on.
    QString DefaultLanguageName(const QStringList &Languages) const;
    void BuildLanguageMenu();
    void RestoreChoices();
    bool FirstSizeItemSelected() const;
    QString LanguageFile(const QString &Name) const;
    void PlayCue(const QString &Name);
    // After a failed run: the converter's reason as the status line's tool tip,
    // and its log a click away.
    void OfferFailureReason(const TConversionOutcome &Outcome);
    // Measured progress in the status line, the title and the task bar.
    void ShowProgress(int Percent, int SecondsLeft);
    QString TimeLeftText(int Seconds) const;
    // A run's end told to a user who is not looking at the window.
    // Body: what the notice names; Made: the file the actions open, empty for none.
    void TellTheEnd(const QString &Body, const QString &Made);
    QString Caption() const;
    // What the output row's two buttons do, for a given file.
    void OpenOutput(const QString &Output);
    void ShowOutput(const QString &Output);
    void CreateUpdateChecker();
    void DecideAutoCheck();

    // Runs a handler so that no error crosses Qt's event dispatch: it is shown.
    void Guarded(const std::function<void()> &Handler);
    template <typename Sender, typename Signal>
    void Wire(Sender *Source, Signal Event, void (TMainForm::*Handler)());

    // Closing while a run goes on: asks, and when the user agrees stops the run, after
    // which the window closes.
    void ConfirmCloseDuringRun();
    // After a press has ended and let go of the window: the taskbar and the caption
    // back to rest, and the window closed when the program quits. True when closed.
    bool ClosedAfterRun();

    // Controls, menus and actions.
    QLabel *SourceFileNameLabel = nullptr;
    TssDropFileEdit *SourceFilenameEdit = nullptr;
    QPushButton *OpenBitBtn = nullptr;
    TTracksChooser *TracksChooser = nullptr; // its button: TracksBitBtn
    QGroupBox *OutGroupBox = nullptr;
    QLabel *OutFormatLabel = nullptr;
    QComboBox *OutFormatComboBox = nullptr;
    QLabel *OutSizeLabel = nullptr;
    QComboBox *OutSizeComboBox = nullptr;
    QLabel *QualityLabel = nullptr;
    QLabel *LowQLabel = nullptr;
    QLabel *HiQLabel = nullptr;
    QSlider *QualityTrackBar = nullptr;
    QLabel *SizeLimitLabel = nullptr;
    QComboBox *SizeLimitComboBox = nullptr; // none, the offered limits, or one typed
    QLabel *OutFileLabel = nullptr;
    QToolButton *OpenOutSpeedButton = nullptr;
    TssDropFileEdit *OutVideoFileBEdit = nullptr;
    QToolButton *OpenFileBitBtn = nullptr;
    QToolButton *OpenFolderBitBtn = nullptr;
    QPushButton *ConvertBitBtn = nullptr;
    QPushButton *StopConvBitBtn = nullptr;
    QLabel *InfoLabel = nullptr;
    QProgressBar *ProgressBar = nullptr;

    QMenu *N1 = nullptr;
    QMenu *ViewMenuItem = nullptr;
    QMenu *LanguageMenuItem = nullptr; // gone when building it failed
    QMenu *N2 = nullptr;
    QAction *OpenSourceAction = nullptr;
    QAction *ExitAction = nullptr;
    QAction *SoundAction = nullptr;
    QAction *ContentsAction = nullptr;
    QAction *HomePageAction = nullptr;
    QAction *CheckUpdateAction = nullptr;
    QAction *AutoCheckAction = nullptr;
    QAction *AboutAction = nullptr;
    QAction *EmailAction = nullptr;

    std::shared_ptr<IDesktop> FDesktop;
    std::unique_ptr<TOmbrixRegistry> FSettings;
    bool FPainted = false; // the window's first paint is done
    // What the start stores once the window is on the screen: each write waits on the disk.
    QString FStartCount;                  // the count of starts, or empty text for none
    std::optional<QString> FRestoredSize; // the size shown where the stored one differs
    std::optional<QSet<QString>> FEngineEncoders; // the engine's encoders, once it has listed them
    QPointer<TConversionSession> FSession; // the press of Convert in progress, a child of the window
    int FBar = 0;                          // where the session left the progress bar
    TConversionQueue FQueue;               // the files of the list
    TFileList *FileList = nullptr;
    std::unique_ptr<TListKeeper> FListKeeper; // after the queue: it writes the list once more as it goes
    TEndActionChoice *EndActionChoice = nullptr; // in the list's row
    TMachinePower *FMachinePower = nullptr;
    QPointer<TEndCountdown> FEndCountdown;
    std::chrono::milliseconds FCountdownSecond{1000};
    TPartRow *PartRow = nullptr;          // the part of a single file's source to convert
    TSourceLengthQuery *FLengthQuery = nullptr;
    QString FLengthAskedFor;              // the source whose length the part row knows or awaits
    QStringList FPendingSources;          // handed over while one file converted
    QStringList FIncoming;                // come, not yet judged by the source rule
    QStringList FJudgedTaken;             // judged and taken, to be placed once all are judged
    QStringList FJudgedRefused;           // judged and refused, to be named once all are judged
    QStringList FToList;                  // taken, going into the list
    bool FSliceDue = false;               // a slice of that work waits for the next turn
    QString FListChoices;                 // those the list was last converted or named with
    bool FCreating = false;               // the window is being made, not yet shown
    QStringList FRefusedAtStart;          // files of the command line it refused
    bool FSourceConverted = false;        // the source box's file was converted last
    QSize FBaseSize;                      // the window's size without the list
    static constexpr int ListSpacing = 6;
    int FTerminationSignal = 0;           // the signal the program quits for
    bool FQuitAfterRun = false;           // the user chose to quit during the run
    QString FFailureLog;                        // the log the status line offers
    QString FFailureLogIdentity;                // that log's file, opened only while it is that file
    std::unique_ptr<TLanguage> FLanguage;
    QStringList FMenuLanguages; // the languages the Language menu is yet to list
    TCodePage FCodePage = TCodePage::Windows1252; // for language files without a mark
    QString FLanguageName;
    bool FSoundEnabled = true;
    QHash<int, QString> FMessages;
    QString FSourceDialogTitle;
    QString FOutputDialogTitle;
    QString FSourceFolder; // where the Open dialog was last used
    TProgramFolder FFolder;
    QString FHelpFile;
    QString FHomePageUrl;
    QString FUpdateUrl;
    QString FSiteRoot;
    std::shared_ptr<TFetchContext> FFetch;
    std::unique_ptr<TMyCheckUpdate> FUpdateChecker;
    bool FAutoCheckDue = false;
    std::function<QDate()> FToday;
    TSystemLocale FLocale;
    QPointer<THelpForm> FHelpForm; // one at a time
    std::optional<THeldSize> FHeldSize;
    QTimer *FTypingPause = nullptr; // a pause in typing the source
    QString FFollowedSource;        // the source the output path was last made for
};

} // namespace rendolia
