#pragma once

// What the window tests share: a program folder of their own, settings in a
// folder of their own, and a desktop that records instead of showing.
#include "Desktop.h"
#include "DropFileEdit.h"
#include "MainForm.h"
#include "StoredValues.h"
#include "TestTools.h"
#include "UpdateSchedule.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace rendolia::test {

class TRecordingDesktop final : public IDesktop {
public:
    QStringList Messages;
    QStringList Errors;
    QStringList Cues; // file name, or "-" + file name when sound was off
    QString FileToChoose;
    QString DialogTitle;

    void ShowMessage(QWidget *, const QString &Text) override { Messages << Text; }
    void ShowError(QWidget *, const QString &Text) override { Errors << Text; }
    QStringList Informations;
    QStringList Questions;
    bool AnswerYes = false;
    std::function<void()> WhileBoxOpen; // what happens while an information or question box is open
    void ShowInformation(QWidget *, const QString &Text) override
    {
        Informations << Text;
        if (WhileBoxOpen)
            WhileBoxOpen();
    }
    bool AskYesNo(QWidget *, const QString &Text) override
    {
        Questions << Text;
        if (WhileBoxOpen)
            WhileBoxOpen();
        return AnswerYes;
    }
    QStringList FilesToChoose; // several at once, before FileToChoose
    QStringList SourceDialogFolders;
    QStringList ChooseSourceFiles(QWidget *, const QString &Title, const QString &, const QString &Folder) override
    {
        DialogTitle = Title;
        SourceDialogFolders << Folder;
        if (!FilesToChoose.isEmpty())
            return FilesToChoose;
        return FileToChoose.isEmpty() ? QStringList() : QStringList{FileToChoose};
    }
    // Questions with one button beside Cancel: the text, then the button's caption.
    QList<QStringList> Choices;
    bool TakeChoice = false;
    bool AskChoice(QWidget *, const QString &Text, const QString &Button) override
    {
        Choices << QStringList{Text, Button};
        if (WhileBoxOpen)
            WhileBoxOpen();
        return TakeChoice;
    }
    void PlaySoundCue(const QString &FileName, bool Enabled) override
    {
        Cues << (Enabled ? QString() : QStringLiteral("-")) + QFileInfo(FileName).fileName();
    }

    // Shell jobs, each recorded as it was asked.
    QList<TOutputDialogSetup> OutputDialogs;
    QString OutputToChoose;
    QStringList Opened;             // URLs, fully encoded
    QList<QStringList> Started;     // program, then its arguments
    QStringList OpenedWith;         // Open With, by path
    QStringList ShownItems;         // shown in the file manager, by path
    bool HasApplication = true;

    QString ChooseOutputFile(QWidget *, const TOutputDialogSetup &Setup) override
    {
        OutputDialogs << Setup;
        return OutputToChoose;
    }
    bool OpenUrl(const QUrl &Url) override
    {
        Opened << Url.toString(QUrl::FullyEncoded);
        return true;
    }
    bool StartProgram(const QString &Program, const QStringList &Arguments) override
    {
        Started << (QStringList{Program} + Arguments);
        return true;
    }
    bool OpenFile(const QString &FileName) override
    {
        if (HasApplication)
            Opened << QUrl::fromLocalFile(FileName).toString(QUrl::FullyEncoded);
        return HasApplication;
    }
    void OpenWith(QWidget *, const QString &FileName) override { OpenedWith << FileName; }
    void ShowItem(QWidget *, const QString &FileName) override { ShownItems << FileName; }

    // The ends of runs told, and the task bar's progress as it was shown.
    QList<TNotice> Notices;
    QList<int> TaskbarProgress;
    void Notify(QObject *, const TNotice &Notice) override { Notices << Notice; }
    void ShowTaskbarProgress(int Percent) override { TaskbarProgress << Percent; }
};

// A program folder of the test's own: the given shipped language files, and a converter if asked.
class TFolderSandbox {
public:
    explicit TFolderSandbox(const QStringList &Languages = {QStringLiteral("English"), QStringLiteral("Russian")})
    {
        QDir().mkpath(LanguagesDir());
        for (const QString &Name : Languages)
            QFile::copy(QStringLiteral(RENDOLIA_DATA_DIR "Languages/") + Name + QStringLiteral(".lng"),
                        LanguagesDir() + Name + QStringLiteral(".lng"));
    }
    QString Path() const { return FDir.path() + u'/'; }
    QString LanguagesDir() const { return Path() + QStringLiteral("Languages/"); }
    QString File(const QString &Name) const { return Path() + Name; }
    void WriteLanguage(const QString &Name, const QByteArray &Bytes) const
    {
        QFile File(LanguagesDir() + Name + QStringLiteral(".lng"));
        if (File.open(QIODevice::WriteOnly))
            File.write(Bytes);
    }
    // The converter in the program folder: a script, or the real front.
    void SetConverter(const QByteArray &Script) const
    {
        // Never written through the link to the real front.
        QFile::remove(File(QStringLiteral("ffmpeg")));
        WriteScript(FDir, QStringLiteral("ffmpeg"), Script);
    }
    void UseRealConverter() const
    {
        QFile::remove(File(QStringLiteral("ffmpeg")));
        QFile::link(QStringLiteral(RENDOLIA_PROGRAM_DIR "ffmpeg"), File(QStringLiteral("ffmpeg")));
    }

private:
    QTemporaryDir FDir;
};

// Points the per-user settings and the kept list at a fresh folder for as long as it lives.
class TSettingsSandbox {
public:
    TSettingsSandbox() : FFormer(qgetenv("XDG_CONFIG_HOME")), FFormerState(qgetenv("XDG_STATE_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", FDir.path().toUtf8());
        qputenv("XDG_STATE_HOME", StateHome().toUtf8());
    }
    ~TSettingsSandbox()
    {
        // A sandbox made before this one went away leaves the newer one in place.
        if (qgetenv("XDG_CONFIG_HOME") == FDir.path().toUtf8())
            qputenv("XDG_CONFIG_HOME", FFormer);
        if (qgetenv("XDG_STATE_HOME") == StateHome().toUtf8())
            qputenv("XDG_STATE_HOME", FFormerState);
    }
    QString StateHome() const { return FDir.path() + QStringLiteral("/state"); }
    // The window's kept list, the main one.
    QString ListFile() const { return StateHome() + QStringLiteral("/Ombrix/Rendolia/list.json"); }
    TSettingsSandbox(const TSettingsSandbox &) = delete;
    TSettingsSandbox &operator=(const TSettingsSandbox &) = delete;
    QString ConfigFile(const QString &Product = QStringLiteral("Rendolia")) const
    {
        return FDir.path() + QStringLiteral("/Ombrix/") + Product + QStringLiteral(".conf");
    }
    QString Value(const TSetting &Setting) const
    {
        return QSettings(ConfigFile(), QSettings::IniFormat).value(Setting.Key()).toString();
    }
    bool Has(const TSetting &Setting) const
    {
        return QSettings(ConfigFile(), QSettings::IniFormat).contains(Setting.Key());
    }
    void Set(const TSetting &Setting, const QVariant &Value) const
    {
        QSettings Store(ConfigFile(), QSettings::IniFormat);
        Store.setValue(Setting.Key(), Value);
    }
    QString Path() const { return FDir.path(); }
    // A check was made today, so a conversion starts no automatic update check.
    void NoUpdateCheckDue() const
    {
        Set(Stored::LastCheckDay, QString::number(DayNumber(QDate::currentDate())));
    }

private:
    QByteArray FFormer;
    QByteArray FFormerState;
    QTemporaryDir FDir;
};

inline TSystemLocale EnglishUs()
{
    return TSystemLocale{QStringLiteral("English"), std::nullopt};
}

inline TStartOptions FormOptions(const TFolderSandbox &Folder, const std::shared_ptr<IDesktop> &Desktop,
                                 const QString &Argument = QString(), const TSystemLocale &Locale = EnglishUs())
{
    TStartOptions Options;
    Options.Folder = TProgramFolder(Folder.Path());
    Options.SourceArgument = Argument;
    Options.Locale = Locale;
    Options.CodePage = TCodePage::Windows1252;
    Options.Desktop = Desktop;
    return Options;
}

inline std::unique_ptr<TMainForm> MakeForm(const TFolderSandbox &Folder, const std::shared_ptr<IDesktop> &Desktop,
                                           const QString &Argument = QString(),
                                           const TSystemLocale &Locale = EnglishUs())
{
    return std::make_unique<TMainForm>(FormOptions(Folder, Desktop, Argument, Locale));
}

// A control, menu or action of a window, found as the user knows it: by its
// name. A name the window does not have ends the test run.
template <typename T = QWidget>
T *Find(const QObject &Window, const char *Name)
{
    T *Found = Window.findChild<T *>(QLatin1String(Name));
    if (!Found)
        qFatal("%s has no %s named %s", Window.metaObject()->className(), T::staticMetaObject.className(), Name);
    return Found;
}

// A file dropped onto the source box from a file manager.
inline void DropSource(QWidget &Form, const QString &Path)
{
    emit Find<TssDropFileEdit>(Form, "SourceFilenameEdit")->OnDropFile(Path, QPoint());
}

// The focus leaves a box, as a Tab or a click elsewhere takes it.
inline void Leave(QWidget *Box)
{
    QFocusEvent Left(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(Box, &Left);
}

// Opens the About window as Help > About does, hands it to Inspect while it is
// open, and closes it again; returns once it has closed.
inline void WithAboutWindow(QWidget &Form, const std::function<void(QDialog &)> &Inspect)
{
    QTimer::singleShot(0, &Form, [Inspect] {
        QWidget *Modal = QApplication::activeModalWidget();
        auto *About = qobject_cast<QDialog *>(Modal);
        if (About && About->objectName() == u"AboutForm")
            Inspect(*About);
        if (Modal)
            Modal->close();
    });
    Find<QAction>(Form, "AboutAction")->trigger();
}

// Presses Convert as the user does and waits until what it started has ended,
// the window serviced meanwhile.
inline void ConvertAndWait(QWidget &Form, int TimeoutMs = 120000)
{
    Find<QPushButton>(Form, "ConvertBitBtn")->click();
    QPushButton *Stop = Find<QPushButton>(Form, "StopConvBitBtn");
    QVERIFY2(QTest::qWaitFor([Stop] { return !Stop->isEnabled(); }, TimeoutMs), "the conversion did not end");
}

// Presses Convert with a converter that only notes its arguments and fails:
// the arguments the window gives the converter now; none when no run started.
inline QStringList ArgumentsOfARun(QWidget &Form, const TFolderSandbox &Folder)
{
    const QString Noted = Folder.File(QStringLiteral("arguments.txt"));
    QFile::remove(Noted);
    Folder.SetConverter("printf '%s\\n' \"$@\" > '" + QFile::encodeName(Noted) + "'; exit 1");
    ConvertAndWait(Form);
    QFile File(Noted);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(File.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The frame size among a run's arguments: the word after "-s"; empty without one.
inline QString SizeArgument(const QStringList &Arguments)
{
    const qsizetype Option = Arguments.indexOf(QStringLiteral("-s"));
    return Option < 0 ? QString() : Arguments.value(Option + 1);
}

// The Language menu's item for a language name, the menu opened as the user opens it.
inline QAction *LanguageItem(QMenu *Menu, const QString &Name)
{
    emit Menu->aboutToShow();
    for (QAction *Item : Menu->actions())
        if (Item->data().toString() == Name)
            return Item;
    return nullptr;
}

} // namespace rendolia::test
