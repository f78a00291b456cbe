// The widget reference of the start-up benchmark: the program's main window as a
// plain Qt program builds it, with no logic of its own. The same controls in the
// same layout, the same menus, the English texts, hints and accessible names
// written in, and the same glyphs from Qt's built-in pictures; no settings, no
// language file, no update scheduling and no single-instance check.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QIcon Glyph(const char *Name, std::initializer_list<int> Sizes)
{
    QIcon Icon;
    for (const int Side : Sizes)
        Icon.addFile(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                         .arg(QLatin1String(Name))
                         .arg(Side),
                     QSize(Side, Side));
    return Icon;
}

QLabel *Label(const char *Text, QWidget *Parent)
{
    auto *Result = new QLabel(QString::fromUtf8(Text), Parent);
    Result->setTextFormat(Qt::PlainText);
    return Result;
}

QToolButton *FlatButton(const QIcon &Icon, const char *Hint, QWidget *Parent)
{
    auto *Button = new QToolButton(Parent);
    Button->setIcon(Icon);
    Button->setFocusPolicy(Qt::TabFocus);
    Button->setAutoRaise(true);
    Button->setFixedSize(32, 32);
    Button->setToolTip(QString::fromUtf8(Hint));
    Button->setAccessibleName(QString::fromUtf8(Hint));
    return Button;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    QMainWindow Window;
    Window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    Window.setWindowTitle(QStringLiteral("Rendolia"));
    const QString Family = QStringLiteral("Verdana");
    QFont WindowFont = QFontDatabase::families().contains(Family, Qt::CaseInsensitive) ? QFont(Family) : Window.font();
    WindowFont.setPixelSize(11);
    Window.setFont(WindowFont);

    auto *Central = new QWidget(&Window);
    Window.setCentralWidget(Central);
    Central->setMinimumSize(477, 222);

    QLabel *SourceLabel = Label("File &to convert:", Central);
    auto *SourceEdit = new QLineEdit(Central);
    SourceEdit->setPlaceholderText(QStringLiteral("Choose a video file to convert"));
    SourceEdit->setToolTip(SourceEdit->placeholderText());
    SourceLabel->setBuddy(SourceEdit);
    auto *OpenButton = new QPushButton(Glyph("standardbutton-open", {16, 32, 128}), QStringLiteral("&Open"), Central);
    OpenButton->setAutoDefault(true);
    OpenButton->setToolTip(QStringLiteral("Choose the video file to convert"));

    // Closed until there is a file to convert.
    auto *Group = new QGroupBox(QStringLiteral("Convert the video to"), Central);
    Group->setEnabled(false);
    QLabel *FormatLabel = Label("Fo&rmat:", Group);
    auto *Format = new QComboBox(Group);
    Format->addItems({QStringLiteral("MP4"), QStringLiteral("FLV"), QStringLiteral("MKV"), QStringLiteral("MPG"),
                      QStringLiteral("AVI"), QStringLiteral("MOV"), QStringLiteral("WMV"), QStringLiteral("3GP"),
                      QStringLiteral("MP3")});
    Format->setToolTip(QStringLiteral("The format of the new file"));
    FormatLabel->setBuddy(Format);
    QLabel *SizeLabel = Label("&Size:", Group);
    auto *Size = new QComboBox(Group);
    Size->setEditable(true);
    Size->setInsertPolicy(QComboBox::NoInsert);
    Size->addItems({QStringLiteral("Original size"), QStringLiteral("176x144"), QStringLiteral("320x240"),
                    QStringLiteral("480x320"), QStringLiteral("640x480"), QStringLiteral("720x576"),
                    QStringLiteral("852x480"), QStringLiteral("1280x720"), QStringLiteral("1920x1080")});
    Size->setMinimumContentsLength(14);
    Size->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Size->setToolTip(QStringLiteral("The frame size of the new video"));
    SizeLabel->setBuddy(Size);
    QLabel *QualityLabel = Label("&Quality:", Group);
    QLabel *Low = Label("low", Group);
    QLabel *High = Label("high", Group);
    auto *Quality = new QSlider(Qt::Horizontal, Group);
    Quality->setRange(0, 10);
    Quality->setPageStep(1);
    Quality->setTickPosition(QSlider::TicksBelow);
    Quality->setTickInterval(1);
    Quality->setValue(8);
    Quality->setToolTip(QStringLiteral("Quality: 8 of 10"));
    QualityLabel->setBuddy(Quality);
    QLabel *OutputLabel = Label("F&ile:", Group);
    auto *Choose = new QToolButton(Group);
    Choose->setText(QStringLiteral("..."));
    Choose->setFocusPolicy(Qt::TabFocus);
    Choose->setToolTip(QStringLiteral("Choose where to save the new file"));
    Choose->setAccessibleName(Choose->toolTip());
    auto *Output = new QLineEdit(Group);
    Output->setToolTip(QStringLiteral("Where the new file is saved"));
    OutputLabel->setBuddy(Output);
    QToolButton *OpenFile = FlatButton(Glyph("file", {16, 32, 128}), "Open the new file", Group);
    QToolButton *OpenFolder = FlatButton(Glyph("diropen", {16, 32, 128}), "Show the new file in its folder", Group);

    auto *Convert = new QPushButton(Glyph("media-play", {16, 32}), QStringLiteral("&Convert"), Central);
    Convert->setAutoDefault(true);
    Convert->setDefault(true);
    Convert->setEnabled(false);
    auto *Stop = new QPushButton(Glyph("media-stop", {16, 32}), QStringLiteral("Sto&p"), Central);
    Stop->setAutoDefault(true);
    Stop->setEnabled(false);
    QLabel *Info = Label("", Central);
    Info->setAlignment(Qt::AlignCenter);
    Info->setAccessibleName(QStringLiteral("Status"));
    auto *Progress = new QProgressBar(Central);
    Progress->setRange(0, 100);
    Progress->setValue(0);
    Progress->setTextVisible(false);
    Progress->setAccessibleName(QStringLiteral("Conversion progress"));

    // The list of several files, hidden for one.
    auto *List = new QWidget(Central);
    auto *ListView = new QListView(List);
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setUniformItemSizes(true);
    auto *ListButtons = new QHBoxLayout;
    ListButtons->addStretch();
    ListButtons->addWidget(new QPushButton(QStringLiteral("Re&move"), List));
    ListButtons->addWidget(new QPushButton(QStringLiteral("C&lear finished"), List));
    auto *ListLayout = new QVBoxLayout(List);
    ListLayout->setContentsMargins(0, 0, 0, 0);
    ListLayout->addWidget(ListView);
    ListLayout->addLayout(ListButtons);
    List->setFixedHeight(List->sizeHint().height());
    List->hide();

    auto *SourceRow = new QGridLayout;
    SourceRow->addWidget(SourceLabel, 0, 0);
    SourceRow->addWidget(SourceEdit, 1, 0);
    SourceRow->addWidget(OpenButton, 1, 1);
    auto *FirstRow = new QHBoxLayout;
    FirstRow->addWidget(FormatLabel);
    FirstRow->addWidget(Format);
    FirstRow->addStretch();
    FirstRow->addWidget(SizeLabel);
    FirstRow->addWidget(Size);
    auto *SecondRow = new QHBoxLayout;
    SecondRow->addWidget(QualityLabel);
    SecondRow->addWidget(Low);
    SecondRow->addWidget(Quality, 1);
    SecondRow->addWidget(High);
    auto *ThirdRow = new QHBoxLayout;
    ThirdRow->addWidget(OutputLabel);
    ThirdRow->addWidget(Choose);
    ThirdRow->addWidget(Output, 1);
    ThirdRow->addWidget(OpenFile);
    ThirdRow->addWidget(OpenFolder);
    auto *GroupLayout = new QVBoxLayout(Group);
    GroupLayout->addLayout(FirstRow);
    GroupLayout->addLayout(SecondRow);
    GroupLayout->addLayout(ThirdRow);
    auto *BottomRow = new QGridLayout;
    BottomRow->addWidget(Info, 0, 2);
    BottomRow->addWidget(Convert, 1, 0);
    BottomRow->addWidget(Stop, 1, 1);
    BottomRow->addWidget(Progress, 1, 2);
    BottomRow->setColumnStretch(2, 1);
    auto *Main = new QVBoxLayout(Central);
    Main->addLayout(SourceRow);
    Main->addWidget(List);
    Main->addWidget(Group);
    Main->addLayout(BottomRow);

    QMenu *File = Window.menuBar()->addMenu(QStringLiteral("&File"));
    File->addAction(QStringLiteral("&Open..."))->setShortcut(QKeySequence::Open);
    File->addSeparator();
    QAction *Exit = File->addAction(QStringLiteral("E&xit"));
    Exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(Exit, &QAction::triggered, &Window, &QWidget::close);
    QMenu *View = Window.menuBar()->addMenu(QStringLiteral("&View"));
    QMenu *Languages = View->addMenu(QStringLiteral("&Language"));
    for (const char *Name : {"Deutsch", "English", "Español", "Français", "Русский", "Українська"})
        Languages->addAction(QString::fromUtf8(Name))->setCheckable(true);
    QAction *Sound = View->addAction(QStringLiteral("&Sound cues"));
    Sound->setCheckable(true);
    Sound->setChecked(true);
    QMenu *Help = Window.menuBar()->addMenu(QStringLiteral("&Help"));
    QAction *Contents = Help->addAction(QStringLiteral("&Contents"));
    Contents->setShortcut(QKeySequence(Qt::Key_F1));
    Contents->setShortcutContext(Qt::ApplicationShortcut);
    Help->addAction(QStringLiteral("&Home page"));
    Help->addSeparator();
    Help->addAction(QStringLiteral("Check for &updates"));
    QAction *Automatic = Help->addAction(QStringLiteral("Check for updates au&tomatically"));
    Automatic->setCheckable(true);
    Automatic->setChecked(true);
    Help->addSeparator();
    Help->addAction(QStringLiteral("&About..."));

    Window.setFixedSize(Window.sizeHint());
    OpenButton->setFocus(Qt::OtherFocusReason);
    Window.show();
    return QApplication::exec();
}
