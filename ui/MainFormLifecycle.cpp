// The main window's life: start-up and closing, and the choice of language.
#include "MainForm.h"

#include "CheckUpdate.h"
#include "DropFileEdit.h"
#include "FormatTable.h"
#include "HTTPThread.h"
#include "OmbrixRegistry.h"
#include "Product.h"
#include "SizeLimitRule.h"

#include <QAction>
#include <QCollator>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <utility>

namespace rendolia {

void TMainForm::FormCreate(const TStartOptions &Options)
{
    FFolder = Options.Folder;
    FFetch = Options.Fetch ? Options.Fetch : std::make_shared<TFetchContext>(FFolder.FetchModule());
    FToday = Options.Today;
    FSiteRoot = Options.SiteRoot;
    FLocale = Options.Locale;
    FCountdownSecond = Options.CountdownSecond;
    FMachinePower = new TMachinePower(this);
    connect(FMachinePower, &TMachinePower::Refused, this, [this](TEndAction Action, const QString &Reason) {
        Guarded([&] { EndActionRefused(Action, Reason); });
    });
    FSettings = std::make_unique<TOmbrixRegistry>(QString::fromUtf8(ApplicationTitle));
    StopConvBitBtn->setEnabled(false);
    for (const TMessageKey Key : KeptMessages)
        FMessages[Key] = BuiltInText(Key); // until a language is applied

    // Each step that fails is shown, and the start goes on with the next.
    CreateLanguage(Options);
    Guarded([this] {
        ApplyLanguage();
        SourceFilenameEditChange();
    });
    RestoreChoices();
    Guarded([this] { RestoreList(); });
    Guarded([this] { CreateUpdateChecker(); });
    FCreating = true;
    Guarded([this, &Options] {
        QStringList Files = Options.SourceArguments;
        if (Files.isEmpty() && !Options.SourceArgument.isEmpty())
            Files << Options.SourceArgument;
        // A file named relative to the shell's folder becomes a full path.
        for (QString &File : Files)
            File = QFileInfo(File).absoluteFilePath();
        AddSources(Files);
    });
    FCreating = false;
    Guarded([this] { DecideAutoCheck(); });
}

void TMainForm::RestoreChoices()
{
    Guarded([this] {
        SelectFormat(FormatOfStoredIndex(FSettings->ReadNumber(Stored::OutFormat)));
    });
    Guarded([this] {
        const QString Stored = FSettings->ReadValue(Stored::OutSize);
        ShowStoredSize(Stored);
        // Written back only when it changed: a write costs a durable file replacement.
        if (OutSizeComboBox->currentText() != Stored)
            FRestoredSize = OutSizeComboBox->currentText();
    });
    Guarded([this] {
        QualityTrackBar->setValue(FSettings->ReadNumber(Stored::OutQuality));
    });
    Guarded([this] { QualityTrackBarChange(); });
    Guarded([this] { ShowStoredLimit(FSettings->ReadValue(Stored::OutSizeLimit)); });
    Guarded([this] { FSoundEnabled = FSettings->ReadNumber(Stored::SoundEnabled) != 0; });
    Guarded([this] { FSourceFolder = FSettings->ReadValue(Stored::SourceFolder); });
    Guarded([this] { AutoCheckAction->setChecked(FSettings->ReadNumber(Stored::AutoUpdateCheck) != 0); });
    SoundAction->setChecked(FSoundEnabled);
}

void TMainForm::ShowStoredSize(const QString &Stored)
{
    const QString Size = ParseFrameSize(Stored);
    if (Size == u"-1" || Size.isEmpty()) {
        OutSizeComboBox->setCurrentIndex(0);
    } else if (const int Entry = SizeEntry(Stored); Entry > 0) {
        // A size kept bare, as before the entries had names, is its entry.
        OutSizeComboBox->setCurrentIndex(Entry);
    } else {
        OutSizeComboBox->setCurrentIndex(-1);
        OutSizeComboBox->setEditText(Stored);
    }
}

void TMainForm::ShowStoredLimit(const QString &Stored)
{
    // Kept as the box shows it ("16 MB"); anything else is no limit.
    const std::optional<qint64> Limit = ParseSizeLimit(Stored);
    const int Offered = Limit ? SizeLimitComboBox->findText(SizeLimitText(*Limit), Qt::MatchExactly) : 0;
    SizeLimitComboBox->setCurrentIndex(std::max(Offered, 0));
    if (Offered < 0)
        SizeLimitComboBox->setEditText(SizeLimitText(*Limit));
}

TListChoices TMainForm::ChoicesToKeep() const
{
    return TListChoices{SelectedExtension(), SizeToStore(), QualityTrackBar->value(), LimitToStore()};
}

void TMainForm::ShowChoices(const TListChoices &Choices)
{
    // In the order of the start's: a format of one frame size holds the size shown before it.
    if (const TOutputFormat *Format = FormatOfExtension(Choices.Extension.toStdString()))
        SelectFormat(Format);
    FHeldSize.reset();
    ShowStoredSize(Choices.Size);
    QualityTrackBar->setValue(Choices.Quality);
    QualityTrackBarChange();
    ShowStoredLimit(Choices.SizeLimit);
    EnableOutputControls(true);
}

void TMainForm::StoreStartValues(bool Quiet)
{
    if (const QString Count = std::exchange(FStartCount, QString()); !Count.isEmpty()) {
        try {
            FSettings->WriteValue(Stored::StartCount, Count);
        } catch (...) {
            // The count is a courtesy to the server: a store that fails costs nothing else.
        }
    }
    if (const std::optional<QString> Size = std::exchange(FRestoredSize, std::nullopt)) {
        try {
            FSettings->WriteValue(Stored::OutSize, *Size);
        } catch (...) {
            if (!Quiet)
                throw;
        }
    }
}

void TMainForm::FormClose()
{
    // The choices hold the size as it is now.
    FRestoredSize.reset();
    StoreStartValues(true);
    QList<std::pair<QString, QString>> Values{
        {Stored::OutFormat.Key(), QString::number(StoredIndexOf(SelectedFormat()))},
        {Stored::OutSize.Key(), SizeToStore()},
        {Stored::OutQuality.Key(), QString::number(QualityTrackBar->value())},
        {Stored::OutSizeLimit.Key(), LimitToStore()},
        {Stored::SoundEnabled.Key(), FSoundEnabled ? QStringLiteral("1") : QStringLiteral("0")}};
    // A folder only once the Open dialog was used: a close with nothing changed writes nothing.
    if (!FSourceFolder.isEmpty())
        Values.append({Stored::SourceFolder.Key(), FSourceFolder});
    FSettings->WriteValues(Values);
    // An answer that comes after this finds no checker and is dropped.
    FUpdateChecker.reset();
}

// --- Language --------------------------------------------------------------

QString TMainForm::LanguageFile(const QString &Name) const
{
    return LanguageFileOf(FFolder.LanguagesDir(), Name);
}

void TMainForm::CreateLanguage(const TStartOptions &Options)
{
    FLanguage = std::make_unique<TLanguage>(Options.CodePage);
    QString Stored;
    Guarded([this, &Stored] { Stored = FSettings->ReadValue(Stored::Language); });
    // A language the user picked comes back as picked while its file is there;
    // so does a default from the installer or the desktop. Others are reduced to
    // the two languages every installation has.
    QStringList Languages;
    ListLanguages(&Languages);
    FLanguageName =
        StartLanguageName(Languages, Stored, [this, &Languages] { return DefaultLanguageName(Languages); });
    Guarded([this] { FLanguage->LoadFile(LanguageFile(FLanguageName)); });
    LanguageMenuItem->setTitle(QStringLiteral("Language"));
    // Its items name each language as its file does: read once the window is on
    // the screen, or when the menu opens before that.
    FMenuLanguages = Languages;
    FCodePage = Options.CodePage;
}

void TMainForm::ListLanguages(QStringList *List) const
{
    if (List)
        *List = rendolia::ListLanguages(FFolder.LanguagesDir());
}

QString TMainForm::DefaultLanguageName() const
{
    QStringList Languages;
    ListLanguages(&Languages);
    return DefaultLanguageName(Languages);
}

QString TMainForm::DefaultLanguageName(const QStringList &Languages) const
{
    if (Languages.isEmpty())
        return QStringLiteral("English");
    try {
        return rendolia::DefaultLanguageName(Languages, FSettings->ReadValue(Stored::InstallLanguage), FLocale);
    } catch (const std::exception &) {
        return QStringLiteral("English"); // the search ends at an error
    }
}

void TMainForm::BuildLanguageMenu()
{
    const QStringList Languages = std::exchange(FMenuLanguages, QStringList());
    if (!LanguageMenuItem || Languages.size() < 2)
        return;
    try {
        // Each language by its own name, as its speakers look for it.
        QList<std::pair<QString, QString>> Items;
        for (const QString &Name : Languages) {
            const QString Caption = TLanguage::ReadName(LanguageFile(Name), FCodePage);
            Items.append({Caption.isEmpty() ? Name : Caption, Name});
        }
        QCollator Collator;
        Collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(Items.begin(), Items.end(),
                         [&Collator](const auto &A, const auto &B) { return Collator.compare(A.first, B.first) < 0; });
        for (const auto &[Caption, Name] : std::as_const(Items)) {
            // The caption is the name as it stands: "&" is no access key here.
            QAction *Item = LanguageMenuItem->addAction(QString(Caption).replace(u'&', QStringLiteral("&&")));
            Item->setData(Name);
            Item->setCheckable(true);
            connect(Item, &QAction::triggered, this, [this, Item] { Guarded([this, Item] { LanguageItemClick(Item); }); });
        }
    } catch (const std::exception &) {
        ViewMenuItem->removeAction(LanguageMenuItem->menuAction());
        // Later: the menu may be telling of its opening.
        LanguageMenuItem->deleteLater();
        LanguageMenuItem = nullptr;
    }
}

void TMainForm::ViewMenuItemClick()
{
    BuildLanguageMenu();
    CheckCurrentLanguageItem();
}

void TMainForm::CheckCurrentLanguageItem()
{
    if (!LanguageMenuItem)
        return;
    for (QAction *Item : LanguageMenuItem->actions())
        Item->setChecked(Item->data().toString() == FLanguageName);
}

void TMainForm::LanguageItemClick(QAction *Item)
{
    const QString Name = Item ? Item->data().toString() : QString();
    if (Name.isEmpty())
        return;
    if (!FLanguage->LoadFile(LanguageFile(Name)))
        return;
    FLanguageName = Name;
    ApplyLanguage();
    FSettings->WriteValue(Stored::Language, FLanguageName);
}

} // namespace rendolia
