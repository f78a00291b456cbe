#pragma once

#include "CommandLine.h"
#include "Language.h"
#include "ProcessRunner.h"
#include "TextCatalogue.h"

#include <QHash>
#include <QMainWindow>

#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QToolButton;

namespace rendolia {

// What the window needs to know from outside when it is created.
struct TStartOptions {
    QString ProgramDir;     // the program folder, with a trailing separator
    QString SourceArgument; // the first command-line argument, if any
};

class TMainForm final : public QMainWindow, private IRunnerHost {
    Q_OBJECT
public:
    explicit TMainForm(const TStartOptions &Options, QWidget *Parent = nullptr);
    ~TMainForm() override;
    TMainForm(const TMainForm &) = delete;
    TMainForm &operator=(const TMainForm &) = delete;

    // Conversion core (runner and output naming).
    int RunAndWait(const TCommandLine &Command);
    QString ParseFrameSize(const QString &Text) const;
    QString SelectedExtension() const;
    QString MakeOutputFileName(const QString &Source) const;
    void EnableOutputControls(bool Enable);
    void EnableSourceControls(bool Enable);
    void UpdateCaption();
    void ShowInfo(const QString &Text);

    // Texts of the current language.
    void ApplyLanguage();
    QString Message(TMessageKey Key) const { return FMessages.value(Key); }

    // Event handlers.
    void StopConvBitBtnClick();
    void SourceFilenameEditChange();
    void OutFormatComboBoxChange();
    void OutVideoFileBEditExit();
    void QualityTrackBarChange();
    void OpenSourceActionExecute();
    void ExitActionExecute();
    void SoundActionExecute();

    // Controls, named as the rest of the program and the tests know them.
    QLabel *SourceFileNameLabel = nullptr;
    QLineEdit *SourceFilenameEdit = nullptr;
    QPushButton *OpenBitBtn = nullptr;
    QGroupBox *OutGroupBox = nullptr;
    QLabel *OutFormatLabel = nullptr;
    QComboBox *OutFormatComboBox = nullptr;
    QLabel *OutSizeLabel = nullptr;
    QComboBox *OutSizeComboBox = nullptr;
    QLabel *QualityLabel = nullptr;
    QLabel *LowQLabel = nullptr;
    QLabel *HiQLabel = nullptr;
    QSlider *QualityTrackBar = nullptr;
    QLabel *OutFileLabel = nullptr;
    QToolButton *OpenOutSpeedButton = nullptr;
    QLineEdit *OutVideoFileBEdit = nullptr;
    QToolButton *OpenFileBitBtn = nullptr;
    QToolButton *OpenFolderBitBtn = nullptr;
    QPushButton *ConvertBitBtn = nullptr;
    QPushButton *StopConvBitBtn = nullptr;
    QLabel *InfoLabel = nullptr;
    QProgressBar *ProgressBar = nullptr;

    QMenu *N1 = nullptr;
    QMenu *ViewMenuItem = nullptr;
    QMenu *LanguageMenuItem = nullptr;
    QMenu *N2 = nullptr;
    QAction *OpenSourceAction = nullptr;
    QAction *ExitAction = nullptr;
    QAction *SoundAction = nullptr;
    QAction *ContentsAction = nullptr;
    QAction *HomePageAction = nullptr;
    QAction *CheckUpdateAction = nullptr;
    QAction *AboutAction = nullptr;
    QAction *EmailAction = nullptr;

    static const QString SourceDialogFilter;
    static const QString OutputDialogFilter;

    bool SoundEnabled() const { return FSoundEnabled; }
    const QString &ProgramDir() const { return FProgramDir; }
    const QString &LanguageName() const { return FLanguageName; }
    const QString &HelpFile() const { return FHelpFile; }
    const QString &HomePageUrl() const { return FHomePageUrl; }
    const QString &UpdateUrl() const { return FUpdateUrl; }
    const QString &SourceDialogTitle() const { return FSourceDialogTitle; }

protected:
    void closeEvent(QCloseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CreateControls();
    void CreateMenus();
    void ConnectHandlers();
    void FormCreate(const TStartOptions &Options);
    bool FirstSizeItemSelected() const;

    template <typename Sender, typename Signal>
    void Wire(Sender *Source, Signal Event, void (TMainForm::*Handler)());

    // IRunnerHost
    int ProgressPosition() const override;
    void SetProgressPosition(int Position) override;
    bool TakeStopRequest() override;

    bool FStopRequested = false;
    std::unique_ptr<TLanguage> FLanguage;
    QString FLanguageName;
    bool FSoundEnabled = true;
    QHash<int, QString> FMessages;
    QString FSourceDialogTitle;
    QString FProgramDir;
    QString FSoundsDir;
    QString FHelpFile;
    QString FHomePageUrl;
    QString FUpdateUrl;
};

} // namespace rendolia
