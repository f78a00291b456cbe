// The main window: its controls, menus and wiring, its texts, and its commands.
#include "MainForm.h"

#include "ApplicationIcon.h"
#include "CheckUpdate.h"
#include "Desktop.h"
#include "DropFileEdit.h"
#include "ElidedText.h"
#include "FileIcon.h"
#include "HelpForm.h"
#include "OmbrixRegistry.h"
#include "StoredValues.h"
#include "Product.h"
#include "QtTranslations.h"
#include "extFunc.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace rendolia {

const QString TMainForm::SourceDialogFilter = QStringLiteral(
    "Video (mp4, flv, mkv, mpg, avi, mov, wmv, 3gp)|*.mp4;*.flv;*.mkv;*.mpg;*.avi;*.mov;*.wmv;*.3gp|"
    "Mpeg4|*.mp4|Flash Video|*.flv|Matroska Video|*.mkv|MPEG|*.mpg|AVI|*.avi|QuickTime|*.mov|"
    "Windows Media|*.wmv|All files (*.*)|*.*");
const QString TMainForm::OutputDialogFilter = QStringLiteral(
    "Video (mp4, flv, mkv, mpg, avi, mov, wmv, 3gp)|*.mp4;*.flv;*.mkv;*.mpg;*.avi;*.mov;*.wmv;*.3gp|"
    "Mpeg4|*.mp4|Flash Video|*.flv|Matroska Video|*.mkv|MPEG|*.mpg|AVI|*.avi|QuickTime|*.mov|"
    "Windows Media|*.wmv|3GP|*.3gp|MP3|*.mp3|All files (*.*)|*.*");

namespace {

const QStringList FormatItems = {QStringLiteral("MP4"), QStringLiteral("FLV"), QStringLiteral("MKV"),
                                 QStringLiteral("MPG"), QStringLiteral("AVI"), QStringLiteral("MOV"),
                                 QStringLiteral("WMV"), QStringLiteral("3GP"), QStringLiteral("MP3")};
// The first entry, the source's own size, takes its text from the language file.
const QStringList SizeItems = {QString(),
                               QStringLiteral("176x144"),
                               QStringLiteral("320x240"),
                               QStringLiteral("480x320"),
                               QStringLiteral("640x480"),
                               QStringLiteral("720x576"),
                               QStringLiteral("852x480"),
                               QStringLiteral("1280x720"),
                               QStringLiteral("1920x1080")};

// How much room a caption may take from its neighbours.
enum class TRoom {
    Own,         // a row or a menu of its own
    AtMostTwice, // at most twice its design room
};

// The window's captions, each in one place: the control, its text in the
// language file (0: none) and the design caption that the window's size is
// made for (none for menu items, which take no room in the window).
struct TCaption {
    const char *Control;
    int Key;
    const char *Design;
    TRoom Room;
};

const TCaption Captions[] = {
    {"N1", 11010, "Файл", TRoom::Own},
    {"OpenSourceAction", 11011, nullptr, TRoom::Own},
    {"ExitAction", 11020, nullptr, TRoom::Own},
    {"ViewMenuItem", 11050, "Вид", TRoom::Own},
    {"LanguageMenuItem", 11051, nullptr, TRoom::Own},
    {"SoundAction", 11052, nullptr, TRoom::Own},
    {"N2", 11100, "Справка", TRoom::Own},
    {"ContentsAction", 11101, nullptr, TRoom::Own},
    {"CheckUpdateAction", 11102, nullptr, TRoom::Own},
    {"HomePageAction", 11103, nullptr, TRoom::Own},
    {"AboutAction", 11110, nullptr, TRoom::Own},
    {"SourceFileNameLabel", 12011, "Файл для конвертирования:", TRoom::Own},
    {"OpenBitBtn", 12014, "Открыть", TRoom::AtMostTwice},
    {"OutGroupBox", 12050, "Конвертировать видео в", TRoom::Own},
    {"OutFormatLabel", 12051, "Формат:", TRoom::AtMostTwice},
    {"OutSizeLabel", 12060, "Размер:", TRoom::AtMostTwice},
    {"QualityLabel", 12070, "Качество:", TRoom::AtMostTwice},
    {"LowQLabel", 12072, "низкое", TRoom::AtMostTwice},
    {"HiQLabel", 12073, "высокое", TRoom::AtMostTwice},
    {"OutFileLabel", 12080, "Файл:", TRoom::AtMostTwice},
    {"ConvertBitBtn", 12100, "Конвертировать", TRoom::AtMostTwice},
    {"StopConvBitBtn", 12101, "Отменить", TRoom::AtMostTwice},
    {"InfoLabel", 0, "Конвертировать", TRoom::Own},
};

// Hints are plain text: a text that would read as markup is shown as it stands.
void SetHint(QWidget *Control, const QString &Text)
{
    Control->setToolTip(PlainToolTip(Text));
}

// A glyph from Qt's own built-in pictures: asking the style looks through the
// desktop's icon theme first, which costs the start about 10 ms. Disabled, it is
// faded, as the style's own grey version of a light glyph looks the same as the
// glyph itself. The style's icon where Qt no longer has such pictures.
QIcon GlyphIcon(const QStyle *Style, QStyle::StandardPixmap Glyph)
{
    struct TPictures {
        QStyle::StandardPixmap Glyph;
        const char *Name;
        std::initializer_list<int> Sizes;
    };
    static const TPictures Known[] = {{QStyle::SP_DialogOpenButton, "standardbutton-open", {16, 32, 128}},
                                      {QStyle::SP_FileIcon, "file", {16, 32, 128}},
                                      {QStyle::SP_DirOpenIcon, "diropen", {16, 32, 128}},
                                      {QStyle::SP_MediaPlay, "media-play", {16, 32}},
                                      {QStyle::SP_MediaStop, "media-stop", {16, 32}}};
    for (const TPictures &Entry : Known) {
        if (Entry.Glyph != Glyph)
            continue;
        QMap<int, QString> Files;
        for (const int Side : Entry.Sizes) {
            const QString File = QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                                     .arg(QLatin1String(Entry.Name))
                                     .arg(Side);
            if (!QFile::exists(File))
                return Style->standardIcon(Glyph);
            Files.insert(Side, File);
        }
        return FileIcon(Files, TDisabledLook::Faded, true);
    }
    return Style->standardIcon(Glyph);
}

// A control, menu or action under its name, for whoever looks on.
template <typename T>
T *Named(T *Object, const char *Name)
{
    Object->setObjectName(QLatin1String(Name));
    return Object;
}

QToolButton *MakeSpeedButton(QWidget *Parent, const QIcon &Icon)
{
    auto *Button = new QToolButton(Parent);
    Button->setIcon(Icon);
    Button->setFocusPolicy(Qt::NoFocus);
    return Button;
}

} // namespace

TMainForm::TMainForm(const TStartOptions &Options, QWidget *Parent)
    : QMainWindow(Parent), FDesktop(Options.Desktop ? Options.Desktop : std::make_shared<TDesktop>(Options.Folder.SoundModule()))
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // A family that is not installed costs a font substitution before the window
    // shows; the list of installed families is read without one.
    const QString Family = QStringLiteral("Verdana");
    QFont WindowFont = QFontDatabase::families().contains(Family, Qt::CaseInsensitive) ? QFont(Family) : font();
    WindowFont.setPixelSize(11);
    setFont(WindowFont);

    CreateControls();
    CreateMenus();
    FixSize();
    ConnectHandlers();
    setWindowTitle(QString::fromUtf8(ApplicationTitle));
    FormCreate(Options);
    // The window opens at the first stop of its Tab order.
    OpenBitBtn->setFocus(Qt::OtherFocusReason);
}

TMainForm::~TMainForm() = default;

void TMainForm::CreateControls()
{
    auto *Central = new QWidget(this);
    setCentralWidget(Central);
    Central->setMinimumSize(477, 222);

    SourceFileNameLabel = Named(new TElidedLabel(Central), "SourceFileNameLabel");
    SourceFilenameEdit = Named(new TssDropFileEdit(Central), "SourceFilenameEdit");
    SourceFilenameEdit->SetAcceptFile(true);
    SourceFilenameEdit->SetFileCheck(&TMainForm::SourceDialogOffers);
    OpenBitBtn = Named(new TElidedButton(GlyphIcon(style(), QStyle::SP_DialogOpenButton), QString(), Central),
                       "OpenBitBtn");
    OpenBitBtn->setAutoDefault(true);

    OutGroupBox = Named(new QGroupBox(Central), "OutGroupBox");
    OutFormatLabel = Named(new TElidedLabel(OutGroupBox), "OutFormatLabel");
    OutFormatComboBox = Named(new QComboBox(OutGroupBox), "OutFormatComboBox");
    OutFormatComboBox->addItems(FormatItems);
    OutFormatComboBox->setCurrentIndex(0);
    OutSizeLabel = Named(new TElidedLabel(OutGroupBox), "OutSizeLabel");
    OutSizeComboBox = Named(new QComboBox(OutGroupBox), "OutSizeComboBox");
    OutSizeComboBox->setEditable(true);
    OutSizeComboBox->setInsertPolicy(QComboBox::NoInsert);
    OutSizeComboBox->addItems(SizeItems);
    OutSizeComboBox->setCurrentIndex(0);
    OutSizeComboBox->setMinimumContentsLength(14);
    // As wide as fourteen letters, whatever the first entry's text.
    OutSizeComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QualityLabel = Named(new TElidedLabel(OutGroupBox), "QualityLabel");
    LowQLabel = Named(new TElidedLabel(OutGroupBox), "LowQLabel");
    HiQLabel = Named(new TElidedLabel(OutGroupBox), "HiQLabel");
    QualityTrackBar = Named(new QSlider(Qt::Horizontal, OutGroupBox), "QualityTrackBar");
    QualityTrackBar->setRange(MinQuality, MaxQuality);
    QualityTrackBar->setPageStep(1);
    QualityTrackBar->setTickPosition(QSlider::TicksBelow);
    QualityTrackBar->setTickInterval(1);
    QualityTrackBar->setValue(Stored::OutQuality.Default);
    OutFileLabel = Named(new TElidedLabel(OutGroupBox), "OutFileLabel");
    OpenOutSpeedButton = Named(MakeSpeedButton(OutGroupBox, QIcon()), "OpenOutSpeedButton");
    OpenOutSpeedButton->setText(QStringLiteral("..."));
    OutVideoFileBEdit = Named(new TssDropFileEdit(OutGroupBox), "OutVideoFileBEdit");
    OutVideoFileBEdit->SetAcceptFile(false);
    OpenFileBitBtn = Named(MakeSpeedButton(OutGroupBox, GlyphIcon(style(), QStyle::SP_FileIcon)), "OpenFileBitBtn");
    OpenFolderBitBtn =
        Named(MakeSpeedButton(OutGroupBox, GlyphIcon(style(), QStyle::SP_DirOpenIcon)), "OpenFolderBitBtn");
    for (QToolButton *Flat : {OpenFileBitBtn, OpenFolderBitBtn}) {
        Flat->setAutoRaise(true);
        Flat->setFixedSize(32, 32);
    }

    ConvertBitBtn =
        Named(new TElidedButton(GlyphIcon(style(), QStyle::SP_MediaPlay), QString(), Central), "ConvertBitBtn");
    ConvertBitBtn->setAutoDefault(true);
    ConvertBitBtn->setDefault(true);
    StopConvBitBtn =
        Named(new TElidedButton(GlyphIcon(style(), QStyle::SP_MediaStop), QString(), Central), "StopConvBitBtn");
    StopConvBitBtn->setAutoDefault(true);
    InfoLabel = Named(new TElidedLabel(Central), "InfoLabel");
    InfoLabel->setAlignment(Qt::AlignCenter);
    ProgressBar = Named(new QProgressBar(Central), "ProgressBar");
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);

    auto *SourceRow = new QGridLayout;
    SourceRow->addWidget(SourceFileNameLabel, 0, 0);
    SourceRow->addWidget(SourceFilenameEdit, 1, 0);
    SourceRow->addWidget(OpenBitBtn, 1, 1);

    auto *FirstRow = new QHBoxLayout;
    FirstRow->addWidget(OutFormatLabel);
    FirstRow->addWidget(OutFormatComboBox);
    FirstRow->addStretch();
    FirstRow->addWidget(OutSizeLabel);
    FirstRow->addWidget(OutSizeComboBox);
    auto *SecondRow = new QHBoxLayout;
    SecondRow->addWidget(QualityLabel);
    SecondRow->addWidget(LowQLabel);
    SecondRow->addWidget(QualityTrackBar, 1);
    SecondRow->addWidget(HiQLabel);
    auto *ThirdRow = new QHBoxLayout;
    ThirdRow->addWidget(OutFileLabel);
    ThirdRow->addWidget(OpenOutSpeedButton);
    ThirdRow->addWidget(OutVideoFileBEdit, 1);
    ThirdRow->addWidget(OpenFileBitBtn);
    ThirdRow->addWidget(OpenFolderBitBtn);
    auto *Group = new QVBoxLayout(OutGroupBox);
    Group->addLayout(FirstRow);
    Group->addLayout(SecondRow);
    Group->addLayout(ThirdRow);

    // The status line above the progress bar; the bar on one line with Convert and Stop.
    auto *BottomRow = new QGridLayout;
    BottomRow->addWidget(InfoLabel, 0, 2);
    BottomRow->addWidget(ConvertBitBtn, 1, 0);
    BottomRow->addWidget(StopConvBitBtn, 1, 1);
    BottomRow->addWidget(ProgressBar, 1, 2);
    BottomRow->setColumnStretch(2, 1);

    // Texts from language files are shown as they stand, never as markup.
    for (QLabel *Label : Central->findChildren<QLabel *>())
        Label->setTextFormat(Qt::PlainText);

    auto *Main = new QVBoxLayout(Central);
    Main->addLayout(SourceRow);
    Main->addWidget(OutGroupBox);
    Main->addLayout(BottomRow);

    // Screen readers announce each box by the label beside it.
    SourceFileNameLabel->setBuddy(SourceFilenameEdit);
    OutFormatLabel->setBuddy(OutFormatComboBox);
    OutSizeLabel->setBuddy(OutSizeComboBox);
    QualityLabel->setBuddy(QualityTrackBar);
    OutFileLabel->setBuddy(OutVideoFileBEdit);

    setTabOrder(OpenBitBtn, OutFormatComboBox);
    setTabOrder(OutFormatComboBox, OutSizeComboBox);
    setTabOrder(OutSizeComboBox, QualityTrackBar);
    setTabOrder(QualityTrackBar, OutVideoFileBEdit);
    setTabOrder(OutVideoFileBEdit, ConvertBitBtn);
    setTabOrder(ConvertBitBtn, StopConvBitBtn);
    setTabOrder(StopConvBitBtn, SourceFilenameEdit);
}

void TMainForm::FixSize()
{
    // One size: what the window needs with its design captions. The texts of
    // a language file never change it; a longer text is elided to its place.
    SetCaptions(TCaptionText::Design);
    setFixedSize(sizeHint());
    // Place the controls now: the group box's title is elided to its width.
    layout()->activate();
    centralWidget()->layout()->activate();
    // No caption takes more than twice its design room from its neighbours.
    for (const TCaption &Caption : Captions) {
        if (Caption.Room != TRoom::AtMostTwice)
            continue;
        auto *Control = findChild<QWidget *>(QLatin1String(Caption.Control));
        Control->setMaximumWidth(2 * Control->width());
    }
    SetCaptions(TCaptionText::None);
}

void TMainForm::SetCaptions(TCaptionText Text)
{
    for (const TCaption &Caption : Captions) {
        QObject *Control = findChild<QObject *>(QLatin1String(Caption.Control));
        if (!Control) // the Language menu, when building it failed
            continue;
        QString Shown;
        if (Text == TCaptionText::Design && Caption.Design)
            Shown = QString::fromUtf8(Caption.Design);
        else if (Text == TCaptionText::Language && Caption.Key != 0)
            Shown = FLanguage->GetText(SectionOfKey(Caption.Key), QString::number(Caption.Key));
        else if (Text != TCaptionText::None)
            continue;
        if (auto *Menu = qobject_cast<QMenu *>(Control)) {
            Menu->setTitle(Shown);
        } else if (auto *Action = qobject_cast<QAction *>(Control)) {
            Action->setText(Shown);
        } else if (auto *Group = qobject_cast<QGroupBox *>(Control)) {
            // The design title is what the box is sized for; a language's is elided to the box.
            const QFontMetrics Metrics = Group->fontMetrics();
            Group->setTitle(Text == TCaptionText::Language
                                ? Metrics.elidedText(Shown, Qt::ElideRight, Group->width() - 2 * Metrics.height())
                                : Shown);
        } else {
            Control->setProperty("text", Shown); // labels and buttons
        }
    }
}

void TMainForm::CreateMenus()
{
    N1 = Named(menuBar()->addMenu(QString()), "N1");
    OpenSourceAction = Named(N1->addAction(QString()), "OpenSourceAction");
    N1->addSeparator();
    ExitAction = Named(N1->addAction(QString()), "ExitAction");

    ViewMenuItem = Named(menuBar()->addMenu(QString()), "ViewMenuItem");
    LanguageMenuItem = Named(ViewMenuItem->addMenu(QStringLiteral("Language")), "LanguageMenuItem");
    SoundAction = Named(ViewMenuItem->addAction(QString()), "SoundAction");
    SoundAction->setCheckable(true);

    N2 = Named(menuBar()->addMenu(QString()), "N2");
    ContentsAction = Named(N2->addAction(QString()), "ContentsAction");
    ContentsAction->setShortcut(QKeySequence(Qt::Key_F1));
    ContentsAction->setShortcutContext(Qt::ApplicationShortcut);
    HomePageAction = Named(N2->addAction(QString()), "HomePageAction");
    N2->addSeparator();
    CheckUpdateAction = Named(N2->addAction(QString()), "CheckUpdateAction");
    N2->addSeparator();
    AboutAction = Named(N2->addAction(QString()), "AboutAction");

    // Run from the About window's e-mail link only.
    EmailAction = Named(new QAction(this), "EmailAction");
}

void TMainForm::Guarded(const std::function<void()> &Handler)
{
    try {
        Handler();
    } catch (const TRendoliaError &Error) {
        FDesktop->ShowError(this, ErrorText(Error, FMessages));
    } catch (const std::exception &Error) {
        FDesktop->ShowError(this, QString::fromUtf8(Error.what()));
    } catch (...) {
        FDesktop->ShowError(this, Message(MsgUnknownError));
    }
}

template <typename Sender, typename Signal>
void TMainForm::Wire(Sender *Source, Signal Event, void (TMainForm::*Handler)())
{
    connect(Source, Event, this, [this, Handler] { Guarded([this, Handler] { (this->*Handler)(); }); });
}

void TMainForm::ConnectHandlers()
{
    Wire(ConvertBitBtn, &QPushButton::clicked, &TMainForm::ConvertBitBtnClick);
    Wire(StopConvBitBtn, &QPushButton::clicked, &TMainForm::StopConvBitBtnClick);
    Wire(OpenBitBtn, &QPushButton::clicked, &TMainForm::OpenBitBtnClick);
    Wire(SourceFilenameEdit, &QLineEdit::textChanged, &TMainForm::SourceFilenameEditChange);
    connect(SourceFilenameEdit, &TssDropFileEdit::OnDropFile, this,
            [this](const QString &FileName, const QPoint &DropPoint) {
                Guarded([&] { SourceFilenameEditDropFile(FileName, DropPoint); });
            });
    Wire(OutFormatComboBox, &QComboBox::activated, &TMainForm::OutFormatComboBoxChange);
    Wire(QualityTrackBar, &QSlider::valueChanged, &TMainForm::QualityTrackBarChange);
    Wire(OpenSourceAction, &QAction::triggered, &TMainForm::OpenSourceActionExecute);
    Wire(ExitAction, &QAction::triggered, &TMainForm::ExitActionExecute);
    Wire(SoundAction, &QAction::triggered, &TMainForm::SoundActionExecute);
    Wire(ViewMenuItem, &QMenu::aboutToShow, &TMainForm::ViewMenuItemClick);
    Wire(OpenFileBitBtn, &QToolButton::clicked, &TMainForm::OpenFileBitBtnClick);
    Wire(OpenFolderBitBtn, &QToolButton::clicked, &TMainForm::OpenFolderBitBtnClick);
    Wire(OpenOutSpeedButton, &QToolButton::clicked, &TMainForm::OpenOutSpeedButtonClick);
    Wire(ContentsAction, &QAction::triggered, &TMainForm::ContentsActionExecute);
    Wire(HomePageAction, &QAction::triggered, &TMainForm::HomePageActionExecute);
    Wire(EmailAction, &QAction::triggered, &TMainForm::EmailActionExecute);
    Wire(AboutAction, &QAction::triggered, &TMainForm::AboutActionExecute);
    Wire(CheckUpdateAction, &QAction::triggered, &TMainForm::CheckUpdateActionExecute);
    OutVideoFileBEdit->installEventFilter(this);
    OpenBitBtn->installEventFilter(this);
    InfoLabel->installEventFilter(this);
}

// --- Texts -----------------------------------------------------------------

void TMainForm::ApplyLanguage()
{
    const TSiteChoice Site = ChooseSite(FLanguageName, FSiteRoot);
    FHelpFile = ChooseHelpFile(FLanguageName, [this](const QString &HelpFile) {
        return QFileInfo(HelpPagePath(FFolder, HelpFile)).isFile();
    });
    FHomePageUrl = Site.HomePageUrl;
    FUpdateUrl = Site.UpdateUrl;
    UseQtTranslation(this, FLanguageName);
    if (!FLanguage)
        return;

    SetCaptions(TCaptionText::Language);

    const auto Form = [this](const char *Key) { return FLanguage->GetText(MainFormSection, QLatin1String(Key)); };
    const QString SourcePrompt = Form("12012");
    if (!QFileInfo(SourceFilenameEdit->text()).isFile())
        SourceFilenameEdit->setText(SourcePrompt);
    SetHint(SourceFilenameEdit, SourcePrompt);
    FSourceDialogTitle = Form("12013");
    SetHint(OpenBitBtn, Form("12015"));
    SetHint(OutFormatComboBox, Form("12052"));
    SetHint(OutSizeComboBox, Form("12061"));
    // A size the user typed stays, over the first entry as over any other.
    const int SizeIndex = OutSizeComboBox->currentIndex();
    const QString SizeText = OutSizeComboBox->currentText();
    const bool SizeTyped = SizeIndex < 0 ? !SizeText.isEmpty() : SizeText != OutSizeComboBox->itemText(SizeIndex);
    OutSizeComboBox->setItemText(0, Form("12062"));
    if (OutSizeComboBox->currentIndex() < 0)
        OutSizeComboBox->setCurrentIndex(0);
    if (SizeTyped)
        OutSizeComboBox->setEditText(SizeText);
    SetHint(OutVideoFileBEdit, Form("12081"));
    SetHint(OpenOutSpeedButton, Form("12082"));
    SetHint(OpenFileBitBtn, Form("12090"));
    SetHint(OpenFolderBitBtn, Form("12091"));
    // Buttons without a caption are announced by their hint.
    OpenOutSpeedButton->setAccessibleName(Form("12082"));
    OpenFileBitBtn->setAccessibleName(Form("12090"));
    OpenFolderBitBtn->setAccessibleName(Form("12091"));

    for (const TMessageKey Key : KeptMessages) {
        const QString Text = FLanguage->GetText(SectionOfKey(Key), QString::number(Key));
        FMessages[Key] = Text.isEmpty() ? BuiltInText(Key) : Text;
    }
    FDesktop->SetNoApplicationText(Message(MsgNoApplication));
}

void TMainForm::QualityTrackBarChange()
{
    SetHint(QualityTrackBar, FillTemplate(Message(MsgQualityHint), QString::number(QualityTrackBar->value())));
}

// --- Window commands -------------------------------------------------------

void TMainForm::OpenSourceActionExecute()
{
    OpenBitBtn->click();
}

void TMainForm::ExitActionExecute()
{
    close();
}

void TMainForm::SoundActionExecute()
{
    FSoundEnabled = !FSoundEnabled;
    SoundAction->setChecked(FSoundEnabled);
}

void TMainForm::closeEvent(QCloseEvent *Event)
{
    // A running conversion keeps the window open.
    if (IsConverting()) {
        Event->ignore();
        return;
    }
    Guarded([this] { FormClose(); });
    Event->accept();
}

void TMainForm::keyPressEvent(QKeyEvent *Event)
{
    // Enter that no focused control used presses the default button.
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && ConvertBitBtn->isEnabled()) {
        ConvertBitBtn->click();
        return;
    }
    QMainWindow::keyPressEvent(Event);
}

void TMainForm::paintEvent(QPaintEvent *Event)
{
    QMainWindow::paintEvent(Event);
    // The program's icon, once the window is on the screen.
    if (!FIconShown) {
        FIconShown = true;
        QTimer::singleShot(0, this, &UseApplicationIcon);
    }
}

bool TMainForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == OutVideoFileBEdit && Event->type() == QEvent::FocusOut) {
        const auto Reason = static_cast<QFocusEvent *>(Event)->reason();
        // Leaving the edit, not the window or into a menu.
        if (Reason != Qt::ActiveWindowFocusReason && Reason != Qt::PopupFocusReason)
            Guarded([this] { OutVideoFileBEditExit(); });
    } else if (Watched == InfoLabel && Event->type() == QEvent::MouseButtonRelease) {
        Guarded([this] { InfoLabelClick(); });
    } else if (Watched == OpenBitBtn && Event->type() == QEvent::EnabledChange) {
        OpenSourceAction->setEnabled(OpenBitBtn->isEnabled());
    }
    return QMainWindow::eventFilter(Watched, Event);
}

} // namespace rendolia
