// The main window: its creation, its wiring, its own commands and events.
#include "MainForm.h"

#include "ApplicationIcon.h"
#include "CheckUpdate.h"
#include "Desktop.h"
#include "DropFileEdit.h"
#include "EndCountdown.h"
#include "HTTPThread.h"
#include "OmbrixRegistry.h"
#include "OutputFormats.h"
#include "PartRow.h"
#include "Product.h"
#include "SourceLengthQuery.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <exception>

namespace rendolia {

const QString TMainForm::SourceDialogFilter = rendolia::SourceDialogFilter();
const QString TMainForm::OutputDialogFilter = rendolia::OutputDialogFilter();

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
    // Started with a file, Enter converts it; else the window opens at the Open button.
    (ConvertBitBtn->isEnabled() ? ConvertBitBtn : OpenBitBtn)->setFocus(Qt::OtherFocusReason);
}

TMainForm::~TMainForm()
{
    // A run still going ends while the window is whole, and removes its file.
    delete FSession.data();
    // A window that never came on the screen stores its start all the same.
    StoreStartValues(true);
    // A fetch still pending is ended while the window is whole: its end may run events.
    FUpdateChecker.reset();
    FFetch.reset();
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
    // A typed source is taken after a short pause in typing.
    FTypingPause = new QTimer(this);
    FTypingPause->setSingleShot(true);
    FTypingPause->setInterval(600);
    FTypingPause->setObjectName(QStringLiteral("TypingPause"));
    connect(SourceFilenameEdit, &QLineEdit::textEdited, FTypingPause, qOverload<>(&QTimer::start));
    connect(FTypingPause, &QTimer::timeout, this, [this] { Guarded([this] { FollowTypedSource(); }); });
    // The part row learns the source's length when the converter tells it.
    FLengthQuery = new TSourceLengthQuery(this);
    connect(FLengthQuery, &TSourceLengthQuery::Known, this, [this](const QString &Source, double Seconds) {
        if (Source == FLengthAskedFor)
            PartRow->SetLength(Seconds);
    });
    connect(SourceFilenameEdit, &TssDropFileEdit::OnDropFile, this,
            [this](const QString &FileName, const QPoint &DropPoint) {
                Guarded([&] { SourceFilenameEditDropFile(FileName, DropPoint); });
            });
    connect(SourceFilenameEdit, &TssDropFileEdit::OnDropFiles, this,
            [this](const QStringList &Files) { Guarded([&] { SourceFilenameEditDropFiles(Files); }); });
    // Queued: the list may change its model while it removes rows.
    connect(&FQueue, &QAbstractItemModel::rowsRemoved, this, [this] { Guarded([this] { UpdateList(); }); },
            Qt::QueuedConnection);
    Wire(OutFormatComboBox, &QComboBox::activated, &TMainForm::OutFormatComboBoxChange);
    Wire(QualityTrackBar, &QSlider::valueChanged, &TMainForm::QualityTrackBarChange);
    Wire(QualityTrackBar, &QSlider::valueChanged, &TMainForm::ListChoicesChanged);
    // The user's own choices only: the window sets the size itself for a format of one size.
    for (QComboBox *Box : {OutSizeComboBox, SizeLimitComboBox}) {
        Wire(Box, &QComboBox::activated, &TMainForm::ListChoicesChanged);
        Wire(Box->lineEdit(), &QLineEdit::textEdited, &TMainForm::ListChoicesChanged);
    }
    Wire(OpenSourceAction, &QAction::triggered, &TMainForm::OpenSourceActionExecute);
    Wire(ExitAction, &QAction::triggered, &TMainForm::ExitActionExecute);
    Wire(SoundAction, &QAction::triggered, &TMainForm::SoundActionExecute);
    Wire(AutoCheckAction, &QAction::triggered, &TMainForm::AutoCheckActionExecute);
    Wire(ViewMenuItem, &QMenu::aboutToShow, &TMainForm::ViewMenuItemClick);
    Wire(LanguageMenuItem, &QMenu::aboutToShow, &TMainForm::BuildLanguageMenu);
    Wire(OpenFileBitBtn, &QToolButton::clicked, &TMainForm::OpenFileBitBtnClick);
    Wire(OpenFolderBitBtn, &QToolButton::clicked, &TMainForm::OpenFolderBitBtnClick);
    Wire(OpenOutSpeedButton, &QToolButton::clicked, &TMainForm::OpenOutSpeedButtonClick);
    Wire(ContentsAction, &QAction::triggered, &TMainForm::ContentsActionExecute);
    Wire(HomePageAction, &QAction::triggered, &TMainForm::HomePageActionExecute);
    Wire(EmailAction, &QAction::triggered, &TMainForm::EmailActionExecute);
    Wire(AboutAction, &QAction::triggered, &TMainForm::AboutActionExecute);
    Wire(CheckUpdateAction, &QAction::triggered, &TMainForm::CheckUpdateActionExecute);
    OutVideoFileBEdit->installEventFilter(this);
    SourceFilenameEdit->installEventFilter(this);
    OpenBitBtn->installEventFilter(this);
    InfoLabel->installEventFilter(this);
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
    // A running conversion keeps the window open until it has ended.
    if (IsConverting()) {
        Event->ignore();
        Guarded([this] { ConfirmCloseDuringRun(); });
        return;
    }
    // A countdown to the end action goes with the window.
    if (FEndCountdown)
        FEndCountdown->reject();
    Guarded([this] { FormClose(); });
    Event->accept();
}

void TMainForm::ConfirmCloseDuringRun()
{
    if (FQuitAfterRun || !FDesktop->AskYesNo(this, Message(MsgQuitDuringRun)))
        return;
    if (!IsConverting()) {
        // The run ended while the question was open: its file stays, and the
        // window closes once this close has been refused.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // The run removes its file; the window closes once it has ended.
    FQuitAfterRun = true;
    StopConvBitBtnClick();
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

void TMainForm::changeEvent(QEvent *Event)
{
    QMainWindow::changeEvent(Event);
    if (Event->type() == QEvent::PaletteChange && ConvertBitBtn)
        TintGlyphs();
}

void TMainForm::paintEvent(QPaintEvent *Event)
{
    QMainWindow::paintEvent(Event);
    // The program's icon, the Language menu's items and the start's writes, once the
    // window is on the screen.
    if (!FPainted) {
        FPainted = true;
        QTimer::singleShot(0, this, [this] {
            UseApplicationIcon();
            Guarded([this] { BuildLanguageMenu(); });
            Guarded([this] { StoreStartValues(false); });
            Guarded([this] { AskEngineEncoders(); });
            Guarded([this] { TellRefused(std::exchange(FRefusedAtStart, {})); });
        });
    }
}

bool TMainForm::eventFilter(QObject *Watched, QEvent *Event)
{
    const auto LeftBox = [Event] {
        // Leaving the box, not the window or into a menu.
        if (Event->type() != QEvent::FocusOut)
            return false;
        const auto Reason = static_cast<QFocusEvent *>(Event)->reason();
        return Reason != Qt::ActiveWindowFocusReason && Reason != Qt::PopupFocusReason;
    };
    if (Watched == OutVideoFileBEdit && LeftBox()) {
        Guarded([this] { OutVideoFileBEditExit(); });
    } else if (Watched == SourceFilenameEdit && LeftBox()) {
        Guarded([this] { FollowTypedSource(); });
    } else if (Watched == SourceFilenameEdit && Event->type() == QEvent::KeyPress) {
        // Enter takes a typed file; once taken, Enter converts as anywhere else.
        const int Key = static_cast<QKeyEvent *>(Event)->key();
        bool Taken = false;
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
            Guarded([this, &Taken] { Taken = ListMode() ? JoinTypedSource() : FollowTypedSource(); });
        if (Taken)
            return true;
    } else if (Watched == InfoLabel && Event->type() == QEvent::MouseButtonRelease) {
        Guarded([this] { InfoLabelClick(); });
    } else if (Watched == OpenBitBtn && Event->type() == QEvent::EnabledChange) {
        OpenSourceAction->setEnabled(OpenBitBtn->isEnabled());
    }
    return QMainWindow::eventFilter(Watched, Event);
}

} // namespace rendolia
