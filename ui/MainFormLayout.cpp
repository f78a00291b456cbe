// The main window's controls and menus, and where they stand.
#include "MainForm.h"

#include "DropFileEdit.h"
#include "SourceRule.h"
#include "ElidedText.h"
#include "FileIcon.h"
#include "EndActionChoice.h"
#include "FileList.h"
#include "FormatTable.h"
#include "PartRow.h"
#include "SizeLimitRule.h"
#include "StoredValues.h"
#include "TracksChooser.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace rendolia {

namespace {

// The first entry, the source's own size, takes its text from the language file.
// The others carry the names people know them by, the same in every language,
// after a blank: the size is the first word.
const QStringList SizeItems = {QString(),
                               QStringLiteral("176x144 (QCIF)"),
                               QStringLiteral("320x240 (QVGA)"),
                               QStringLiteral("480x320 (HVGA)"),
                               QStringLiteral("640x480 (VGA)"),
                               QStringLiteral("720x576 (PAL)"),
                               QStringLiteral("852x480 (480p)"),
                               QStringLiteral("1280x720 (720p)"),
                               QStringLiteral("1920x1080 (1080p)")};

// A glyph from Qt's own built-in pictures: asking the style looks through the
// desktop's icon theme first, which costs the start about 10 ms. Disabled, it is
// faded, as the style's own grey version of a light glyph looks the same as the
// glyph itself. The style's icon where Qt no longer has such pictures.
QIcon GlyphIcon(const QStyle *Style, QStyle::StandardPixmap Glyph, const QColor &Tint = QColor())
{
    // One row per known glyph: the stem of its file name and the side lengths, in pixels, to look
    // for. Sizes only refers to its numbers, so they must live as long as the row does, which the
    // static table below ensures.
    struct TPictures {
        QStyle::StandardPixmap Glyph;
        const char *Name;
        std::initializer_list<int> Sizes;
    };
    // List a size only where Qt has that picture: one missing file sends the whole glyph back to
    // the style's icon. The two media glyphs name only 16 and 32 for this table's lookup.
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
            // SP_FileIcon with side 16 gives
            // ":/qt-project.org/styles/commonstyle/images/file-16.png", a path into the resources
            // built into Qt, not on the disk.
            const QString File = QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                                     .arg(QLatin1String(Entry.Name))
                                     .arg(Side);
            // No half-filled set is used: if 16 and 32 are found but 128 is not, the pictures
            // gathered so far are dropped. The style's icon is returned as it is, without Tint.
            if (!QFile::exists(File))
                return Style->standardIcon(Glyph);
            Files.insert(Side, File);
        }
        return FileIcon(Files, TDisabledLook::Faded, true, Tint);
    }
    // Reached for a glyph that has no row in the table; Tint has no effect here either.
    return Style->standardIcon(Glyph);
}

// A control, menu or action under its name, for whoever looks on.
template <typename T>
T *Named(T *Object, const char *Name)
{
    // The name is read as Latin-1, and findChild can then find the object by it. The pointer comes
    // back with its own type, so creating, naming and storing fit in one statement.
    Object->setObjectName(QLatin1String(Name));
    return Object;
}

// The button has no object name yet; callers wrap the call in Named. Parent owns the button.
QToolButton *MakeSpeedButton(QWidget *Parent, const QIcon &Icon)
{
    auto *Button = new QToolButton(Parent);
    Button->setIcon(Icon);
    // Tab reaches the button, but a click leaves the keyboard focus in the field where the user
    // was typing.
    Button->setFocusPolicy(Qt::TabFocus);
    return Button;
}

} // namespace

// Creates the controls, lays them out, then links labels and tab order; later steps use the
// pointers set by earlier ones. It must run before FormCreate, which uses the Stop button, the
// combo boxes and the slider without a null check. The widgets belong to their Qt parents, so none
// is deleted by hand.
void TMainForm::CreateControls()
{
    auto *Central = new QWidget(this);
    setCentralWidget(Central);
    // The limit is on the central widget, so the menu bar's height comes on top of it.
    Central->setMinimumSize(477, 222);

    SourceFileNameLabel = Named(new TElidedLabel(Central), "SourceFileNameLabel");
    SourceFilenameEdit = Named(new TssDropFileEdit(Central), "SourceFilenameEdit");
    SourceFilenameEdit->SetAcceptFile(true);
    SourceFilenameEdit->SetFileCheck(&IsSourceFile);
    OpenBitBtn = Named(new TElidedButton(GlyphIcon(style(), QStyle::SP_DialogOpenButton), QString(), Central),
                       "OpenBitBtn");
    // Outside a dialog this is off by default. With it, Enter presses the button while it has the
    // focus.
    OpenBitBtn->setAutoDefault(true);
    // Both values are fetched through functions because neither is ready now: FormCreate assigns
    // FFolder later, and the format box is created further down.
    TracksChooser = new TTracksChooser([this] { return FFolder.Converter(); }, [this] { return SelectedFormat(); },
                                       Central);
    PartRow = Named(new TPartRow(Central), "PartRow");

    OutGroupBox = Named(new QGroupBox(Central), "OutGroupBox");
    OutFormatLabel = Named(new TElidedLabel(OutGroupBox), "OutFormatLabel");
    OutFormatComboBox = Named(new QComboBox(OutGroupBox), "OutFormatComboBox");
    // Each entry carries its format's extension: the window finds a format by it, never by its place.
    for (const TOutputFormat &Format : OutputFormats)
        OutFormatComboBox->addItem(QString::fromUtf8(Format.Caption), QString::fromLatin1(Format.Extension));
    OutFormatComboBox->setCurrentIndex(0);
    OutSizeLabel = Named(new TElidedLabel(OutGroupBox), "OutSizeLabel");
    OutSizeComboBox = Named(new QComboBox(OutGroupBox), "OutSizeComboBox");
    OutSizeComboBox->setEditable(true);
    // A size typed by the user stays in the edit field only. Without this, Enter would add it to
    // the list as a new entry.
    OutSizeComboBox->setInsertPolicy(QComboBox::NoInsert);
    // The source's own size must stay at index 0: ShowStoredSize selects that index when the
    // stored text is empty or parses to "-1".
    OutSizeComboBox->addItems(SizeItems);
    OutSizeComboBox->setCurrentIndex(0);
    OutSizeComboBox->setMinimumContentsLength(14);
    // As wide as fourteen letters, whatever the first entry's text.
    OutSizeComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QualityLabel = Named(new TElidedLabel(OutGroupBox), "QualityLabel");
    LowQLabel = Named(new TElidedLabel(OutGroupBox), "LowQLabel");
    HiQLabel = Named(new TElidedLabel(OutGroupBox), "HiQLabel");
    QualityTrackBar = Named(new QSlider(Qt::Horizontal, OutGroupBox), "QualityTrackBar");
    // The range is set before the value, since a slider clamps a value to the range in force. The
    // stored quality that RestoreChoices puts in later is clamped the same way.
    QualityTrackBar->setRange(MinQuality, MaxQuality);
    QualityTrackBar->setPageStep(1);
    QualityTrackBar->setTickPosition(QSlider::TicksBelow);
    QualityTrackBar->setTickInterval(1);
    // Stays in place if reading the stored quality fails at the start.
    QualityTrackBar->setValue(Stored::OutQuality.Default);
    SizeLimitLabel = Named(new TElidedLabel(OutGroupBox), "SizeLimitLabel");
    SizeLimitComboBox = Named(new QComboBox(OutGroupBox), "SizeLimitComboBox");
    SizeLimitComboBox->setEditable(true);
    SizeLimitComboBox->setInsertPolicy(QComboBox::NoInsert);
    // Must stay first: ShowStoredLimit falls back to index 0 when the stored text is no limit.
    SizeLimitComboBox->addItem(QString()); // none: its text comes with the language
    // The entries must be worded by SizeLimitText, because ShowStoredLimit searches for its exact
    // text. A stored "16 MB" is parsed to bytes, turned back into text and looked up; a limit that
    // is not offered gets -1 and goes into the edit field instead.
    for (const int Megabytes : OfferedSizeLimits)
        SizeLimitComboBox->addItem(SizeLimitText(Megabytes * BytesPerMegabyte));
    SizeLimitComboBox->setMinimumContentsLength(7);
    SizeLimitComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    OutFileLabel = Named(new TElidedLabel(OutGroupBox), "OutFileLabel");
    OpenOutSpeedButton = Named(MakeSpeedButton(OutGroupBox, QIcon()), "OpenOutSpeedButton");
    // A tool button shows its text in place of an icon only while the icon is null, hence the
    // empty QIcon above.
    OpenOutSpeedButton->setText(QStringLiteral("..."));
    OutVideoFileBEdit = Named(new TssDropFileEdit(OutGroupBox), "OutVideoFileBEdit");
    OutVideoFileBEdit->SetAcceptFile(false);
    OpenFileBitBtn = Named(MakeSpeedButton(OutGroupBox, GlyphIcon(style(), QStyle::SP_FileIcon)), "OpenFileBitBtn");
    OpenFolderBitBtn =
        Named(MakeSpeedButton(OutGroupBox, GlyphIcon(style(), QStyle::SP_DirOpenIcon)), "OpenFolderBitBtn");
    for (QToolButton *Flat : {OpenFileBitBtn, OpenFolderBitBtn}) {
        // The frame appears only under the mouse, so the two buttons look like plain pictures
        // beside the file name.
        Flat->setAutoRaise(true);
        Flat->setFixedSize(32, 32);
    }

    ConvertBitBtn = Named(new TElidedButton(QIcon(), QString(), Central), "ConvertBitBtn");
    ConvertBitBtn->setAutoDefault(true);
    ConvertBitBtn->setDefault(true);
    StopConvBitBtn = Named(new TElidedButton(QIcon(), QString(), Central), "StopConvBitBtn");
    // Needs both buttons, which were created with empty icons just above.
    TintGlyphs();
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
    SourceRow->addWidget(TracksChooser->Button(), 1, 2);
    // Spans the columns of the file name and the Open button, leaving the place below the tracks
    // button free.
    SourceRow->addWidget(PartRow, 2, 0, 1, 2);

    auto *FirstRow = new QHBoxLayout;
    FirstRow->addWidget(OutFormatLabel);
    FirstRow->addWidget(OutFormatComboBox);
    // Takes up the spare width, so the format stays at the left and the size at the right.
    FirstRow->addStretch();
    FirstRow->addWidget(OutSizeLabel);
    FirstRow->addWidget(OutSizeComboBox);
    auto *SecondRow = new QHBoxLayout;
    SecondRow->addWidget(QualityLabel);
    SecondRow->addWidget(LowQLabel);
    SecondRow->addWidget(QualityTrackBar, 1);
    SecondRow->addWidget(HiQLabel);
    SecondRow->addSpacing(12);
    SecondRow->addWidget(SizeLimitLabel);
    SecondRow->addWidget(SizeLimitComboBox);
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

    // The status line across the whole row, above Convert, Stop and the bar: a summary or
    // the time left is long.
    auto *BottomRow = new QGridLayout;
    BottomRow->addWidget(InfoLabel, 0, 0, 1, 3);
    BottomRow->addWidget(ConvertBitBtn, 1, 0);
    BottomRow->addWidget(StopConvBitBtn, 1, 1);
    BottomRow->addWidget(ProgressBar, 1, 2);
    // A wider window lengthens the progress bar; Convert and Stop keep their widths.
    BottomRow->setColumnStretch(2, 1);

    // Texts from language files are shown as they stand, never as markup.
    for (QLabel *Label : Central->findChildren<QLabel *>())
        Label->setTextFormat(Qt::PlainText);

    // The list of several files, below the source row; hidden for one file.
    FileList = Named(new TFileList(FQueue, Central), "FileList");
    // As a child of the list it is hidden and shown together with it.
    EndActionChoice = Named(new TEndActionChoice(FileList), "EndActionChoice");
    FileList->PutBesideButtons(EndActionChoice);
    // The height is measured once, after the choice has been put in, so that its room is counted.
    // From then on the list neither grows nor shrinks with the window.
    FileList->setFixedHeight(FileList->sizeHint().height());
    // A hidden widget takes no room in the layout, so the group box moves up. Hidden explicitly,
    // it also stays so when the window is shown.
    FileList->hide();

    // Given Central, the layout installs itself there and places the three rows and the list from
    // top to bottom.
    auto *Main = new QVBoxLayout(Central);
    Main->addLayout(SourceRow);
    Main->addWidget(FileList);
    Main->addWidget(OutGroupBox);
    Main->addLayout(BottomRow);

    // Screen readers announce each box by the label beside it.
    SourceFileNameLabel->setBuddy(SourceFilenameEdit);
    OutFormatLabel->setBuddy(OutFormatComboBox);
    OutSizeLabel->setBuddy(OutSizeComboBox);
    QualityLabel->setBuddy(QualityTrackBar);
    SizeLimitLabel->setBuddy(SizeLimitComboBox);
    OutFileLabel->setBuddy(OutVideoFileBEdit);

    // Each call puts its second widget right after its first, so the calls must run from front to
    // back as a chain. A new control needs the pair around it split in two, or Tab reaches it out
    // of turn.
    setTabOrder(OpenBitBtn, TracksChooser->Button());
    setTabOrder(TracksChooser->Button(), PartRow->FromEdit());
    setTabOrder(PartRow->FromEdit(), PartRow->ToEdit());
    setTabOrder(PartRow->ToEdit(), OutFormatComboBox);
    setTabOrder(OutFormatComboBox, OutSizeComboBox);
    setTabOrder(OutSizeComboBox, QualityTrackBar);
    setTabOrder(QualityTrackBar, SizeLimitComboBox);
    setTabOrder(SizeLimitComboBox, OpenOutSpeedButton);
    setTabOrder(OpenOutSpeedButton, OutVideoFileBEdit);
    setTabOrder(OutVideoFileBEdit, OpenFileBitBtn);
    setTabOrder(OpenFileBitBtn, OpenFolderBitBtn);
    setTabOrder(OpenFolderBitBtn, ConvertBitBtn);
    setTabOrder(ConvertBitBtn, StopConvBitBtn);
    // The focus chain is a ring: with the source field placed after Stop, Tab leads from the last
    // button back to the top of the window.
    setTabOrder(StopConvBitBtn, SourceFilenameEdit);
}

// Replaces both icons outright, so it can be run again after the palette has changed.
void TMainForm::TintGlyphs()
{
    // One-colour glyphs in the buttons' text colour, light on a dark palette.
    const QColor Text = palette().color(QPalette::ButtonText);
    ConvertBitBtn->setIcon(GlyphIcon(style(), QStyle::SP_MediaPlay, Text));
    StopConvBitBtn->setIcon(GlyphIcon(style(), QStyle::SP_MediaStop, Text));
}

// Must run before FormCreate, which sets the language menu's title and the two check marks without
// testing the pointers. Captions are empty here, apart from the language menu's.
void TMainForm::CreateMenus()
{
    N1 = Named(menuBar()->addMenu(QString()), "N1");
    OpenSourceAction = Named(N1->addAction(QString()), "OpenSourceAction");
    OpenSourceAction->setShortcut(QKeySequence::Open);
    N1->addSeparator();
    ExitAction = Named(N1->addAction(QString()), "ExitAction");
    // Ctrl+Q where the platform names no key for quitting.
    const QList<QKeySequence> Quit = QKeySequence::keyBindings(QKeySequence::Quit);
    // Where the platform names several keys for quitting, they are all kept, not just the first.
    ExitAction->setShortcuts(Quit.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)} : Quit);

    ViewMenuItem = Named(menuBar()->addMenu(QString()), "ViewMenuItem");
    // Empty until BuildLanguageMenu fills it, which it does only for two or more languages. If
    // that fails, the menu is removed and this pointer becomes null, so later code must test it.
    LanguageMenuItem = Named(ViewMenuItem->addMenu(QStringLiteral("Language")), "LanguageMenuItem");
    SoundAction = Named(ViewMenuItem->addAction(QString()), "SoundAction");
    SoundAction->setCheckable(true);

    N2 = Named(menuBar()->addMenu(QString()), "N2");
    ContentsAction = Named(N2->addAction(QString()), "ContentsAction");
    ContentsAction->setShortcut(QKeySequence(Qt::Key_F1));
    // F1 then works from whichever of the program's windows is active; the default context would
    // tie it to the main window.
    ContentsAction->setShortcutContext(Qt::ApplicationShortcut);
    HomePageAction = Named(N2->addAction(QString()), "HomePageAction");
    N2->addSeparator();
    CheckUpdateAction = Named(N2->addAction(QString()), "CheckUpdateAction");
    AutoCheckAction = Named(N2->addAction(QString()), "AutoCheckAction");
    AutoCheckAction->setCheckable(true);
    // Holds until RestoreChoices reads the stored choice, and stays on if that read fails.
    AutoCheckAction->setChecked(true);
    N2->addSeparator();
    AboutAction = Named(N2->addAction(QString()), "AboutAction");

    // Run from the About window's e-mail link only.
    EmailAction = Named(new QAction(this), "EmailAction");
}

} // namespace rendolia
