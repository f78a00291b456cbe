#include "HelpForm.h"

#include "Product.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace rendolia {

namespace {

// Reads only regular files inside the help folder: a FIFO would hold the
// window, and a link may lead anywhere.
class THelpBrowser final : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QString Root; // the help folder, canonical

    QVariant loadResource(int Type, const QUrl &Name) override
    {
        const QUrl Url = Name.isRelative() ? source().resolved(Name) : Name;
        if (!Url.isLocalFile())
            return QVariant();
        const QString File = QFileInfo(Url.toLocalFile()).canonicalFilePath();
        struct stat Info {};
        if (Root.isEmpty() || !File.startsWith(Root + u'/')
            || ::stat(QFile::encodeName(File).constData(), &Info) != 0 || !S_ISREG(Info.st_mode))
            return QVariant();
        return QTextBrowser::loadResource(Type, QUrl::fromLocalFile(File));
    }
};

// Screen readers take the help window for a window, as a main window or a dialog.
QAccessibleInterface *HelpWindowAccessible(const QString &ClassName, QObject *Object)
{
    if (ClassName == u"rendolia::THelpForm" && Object && Object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(Object), QAccessible::Window);
    return nullptr;
}

void UseWindowRole()
{
    static const bool Installed = [] {
        QAccessible::installFactory(&HelpWindowAccessible);
        return true;
    }();
    Q_UNUSED(Installed);
}

} // namespace

QString HelpPagePath(const TProgramFolder &Folder, const QString &Topic)
{
    const qsizetype Separator = Topic.indexOf(QStringLiteral("::/"));
    const QString File = Separator < 0 ? Topic : Topic.left(Separator);
    const QString Page = Separator < 0 ? QStringLiteral("index.htm") : Topic.mid(Separator + 3);
    const QString Name = QFileInfo(File).completeBaseName();
    if (Name.isEmpty() || Page.isEmpty())
        return QString();
    return Folder.HelpDir() + Name + u'/' + Page;
}

THelpForm::THelpForm(QWidget *Parent, std::function<void(const QUrl &)> OpenExternal)
    : QWidget(Parent, Qt::Window), FOpenExternal(std::move(OpenExternal))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(ApplicationTitle));
    UseWindowRole();
    // At most the screen's free area, whatever the scale.
    QSize Size(720, 540);
    if (const QScreen *Screen = Parent ? Parent->screen() : QGuiApplication::primaryScreen())
        Size = Size.boundedTo(Screen->availableGeometry().size() * 9 / 10);
    resize(Size);

    Browser = new THelpBrowser(this);
    Browser->setOpenLinks(false);
    auto *Tools = new QToolBar(this);
    Tools->setIconSize(QSize(16, 16));
    BackAction = Tools->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QString());
    BackAction->setShortcut(QKeySequence::Back);
    BackAction->setEnabled(false);
    ForwardAction = Tools->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QString());
    ForwardAction->setShortcut(QKeySequence::Forward);
    ForwardAction->setEnabled(false);
    HomeAction = Tools->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QString());
    HomeAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(Tools);
    Layout->addWidget(Browser);

    connect(BackAction, &QAction::triggered, Browser, &QTextBrowser::backward);
    connect(ForwardAction, &QAction::triggered, Browser, &QTextBrowser::forward);
    connect(HomeAction, &QAction::triggered, this, [this] { Browser->setSource(FHomePage); });
    connect(Browser, &QTextBrowser::backwardAvailable, BackAction, &QAction::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, ForwardAction, &QAction::setEnabled);
    connect(Browser, &QTextBrowser::anchorClicked, this, &THelpForm::LinkClicked);
    connect(Browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString Title = Browser->documentTitle();
        setWindowTitle(Title.isEmpty() ? QString::fromUtf8(ApplicationTitle) : Title);
    });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
}

void THelpForm::ShowPage(const QString &FileName)
{
    const QUrl Page = QUrl::fromLocalFile(FileName);
    FHomePage = Page;
    // The page set's folder lies in the help folder.
    static_cast<THelpBrowser *>(Browser)->Root =
        QFileInfo(QFileInfo(FileName).absolutePath()).absoluteDir().canonicalPath();
    if (Browser->source() != Page) {
        // A new page set (another language) starts a new history.
        if (Browser->source().isEmpty()
            || QFileInfo(Browser->source().toLocalFile()).absolutePath() != QFileInfo(FileName).absolutePath()) {
            Browser->setSource(Page);
            Browser->clearHistory();
        } else {
            Browser->setSource(Page);
        }
    }
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void THelpForm::SetTexts(const QString &Back, const QString &Forward, const QString &Contents)
{
    BackAction->setText(Back);
    ForwardAction->setText(Forward);
    HomeAction->setText(Contents);
}

void THelpForm::LinkClicked(const QUrl &Url)
{
    if (Url.isLocalFile() || Url.isRelative())
        Browser->setSource(Url);
    else if (FOpenExternal)
        FOpenExternal(Url);
}

} // namespace rendolia
