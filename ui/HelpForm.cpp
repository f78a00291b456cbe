#include "HelpForm.h"

#include "Product.h"

#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace rendolia {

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
    resize(720, 540);

    Browser = new QTextBrowser(this);
    Browser->setOpenLinks(false);
    auto *Tools = new QToolBar(this);
    Tools->setIconSize(QSize(16, 16));
    BackAction = Tools->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"));
    BackAction->setShortcut(QKeySequence::Back);
    BackAction->setEnabled(false);
    ForwardAction = Tools->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Forward"));
    ForwardAction->setShortcut(QKeySequence::Forward);
    ForwardAction->setEnabled(false);
    HomeAction = Tools->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Contents"));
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

void THelpForm::LinkClicked(const QUrl &Url)
{
    if (Url.isLocalFile() || Url.isRelative())
        Browser->setSource(Url);
    else if (FOpenExternal)
        FOpenExternal(Url);
}

} // namespace rendolia
