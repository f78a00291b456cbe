// The help window and the shipped help pages.
#include "HelpForm.h"
#include "Language.h"
#include "WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QAccessible>
#include <QScreen>
#include <QtTest>

#include <sys/stat.h>

using namespace rendolia;
using namespace rendolia::test;

namespace {

// The path is joined to the macro without a separator, so RENDOLIA_DATA_DIR has to end with a
// slash. Some tests copy this tree into a sandbox, others read it in place.
const QString ShippedHelp = QStringLiteral(RENDOLIA_DATA_DIR "help");

// Rebuilds the tree from its files alone, so a folder without files leaves no trace in the copy.
void CopyTree(const QString &From, const QString &To)
{
    QDirIterator Files(From, QDir::Files, QDirIterator::Subdirectories);
    while (Files.hasNext()) {
        const QString File = Files.next();
        // With From ending in "help", the file "help/rendolia_ru/index.htm" becomes
        // "rendolia_ru/index.htm" below To.
        const QString Target = To + u'/' + QDir(From).relativeFilePath(File);
        // QFile::copy does not create folders, so the target's folder must exist first. mkpath
        // also succeeds when it is already there.
        QDir().mkpath(QFileInfo(Target).absolutePath());
        QFile::copy(File, Target);
    }
}

QStringList ShippedPages()
{
    QStringList Pages;
    QDirIterator Files(ShippedHelp, {QStringLiteral("*.htm")}, QDir::Files, QDirIterator::Subdirectories);
    while (Files.hasNext())
        Pages << Files.next();
    // The order of a directory walk depends on the file system; sorting makes runs and failure
    // reports repeatable.
    Pages.sort();
    return Pages;
}

// The help of every language the window ships in.
const QStringList HelpFolders = {"rendolia", "rendolia_ru", "rendolia_uk", "rendolia_de", "rendolia_fr", "rendolia_es"};

// A file that cannot be opened reads as empty text, so a check for wanted text fails on it without
// an error path of its own.
QString ReadText(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
}

} // namespace

// Qt Test calls init and cleanup around every data row, so each row starts with fresh settings and
// a fresh recording desktop. Tests that need the main window call MakeForm themselves, because
// they differ in language and in the help that is present. They then reach the help window as a
// child of that form.
class TestHelp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void PageFollowsTheLanguage_data();
    void PageFollowsTheLanguage();
    void HelpPagePathOfTopics_data();
    void HelpPagePathOfTopics();
    void OneWindowWithHistoryAndLinks();
    void AnotherLanguageStartsAFreshHistory();
    void MissingHelpShowsNothing_data();
    void MissingHelpShowsNothing();
    void EveryLinkOfTheShippedPagesResolves_data();
    void EveryLinkOfTheShippedPagesResolves();
    void EveryLanguageShipsTheSamePages();
    void PagesTakeTheirColoursFromThePalette();
    void WindowFitsTheScreenAndIsAWindow();
    void OnlyRegularFilesInsideTheHelpFolder_data();
    void OnlyRegularFilesInsideTheHelpFolder();

private:
    void MakeForm(const QString &Language, bool WithHelp = true);
    // Members are destroyed from the last to the first, so the form goes before the folder and the
    // settings it was made with.
    std::unique_ptr<TSettingsSandbox> FSettings;
    std::unique_ptr<TFolderSandbox> FFolder;
    // Shared with the form. The test keeps its own share, so the recorded errors, messages and
    // opened addresses can still be read once the form is gone.
    std::shared_ptr<TRecordingDesktop> FDesktop;
    std::unique_ptr<TMainForm> FForm;
};

void TestHelp::init()
{
    FSettings = std::make_unique<TSettingsSandbox>();
    FDesktop = std::make_shared<TRecordingDesktop>();
}

void TestHelp::cleanup()
{
    // The form goes before the checks, so that anything it reports while being destroyed counts
    // too. In tests that made no form this does nothing.
    FForm.reset();
    QVERIFY2(FDesktop->Errors.isEmpty(), qPrintable(FDesktop->Errors.join(u'\n')));
    QVERIFY2(FDesktop->Messages.isEmpty(), qPrintable(FDesktop->Messages.join(u'\n')));
}

// Fills the sandbox folder first, then makes the form over it, then switches the language.
// Language files and help pages therefore stand in place before the form exists.
void TestHelp::MakeForm(const QString &Language, bool WithHelp)
{
    FFolder = std::make_unique<TFolderSandbox>(QStringList{"English", "Russian", "Ukrainian", "German", "French", "Spanish"});
    // Two languages without help of their own.
    for (const auto &[Name, Like] : {std::pair{"Italian", "French"}, std::pair{"Belarusian", "Russian"}}) {
        // Italian is the French text under another name and Belarusian the Russian one. Both can
        // be chosen in the window, but no help folder belongs to them.
        QFile Text(QStringLiteral(RENDOLIA_DATA_DIR "Languages/") + QLatin1String(Like) + QStringLiteral(".lng"));
        if (Text.open(QIODevice::ReadOnly))
            FFolder->WriteLanguage(QLatin1String(Name), Text.readAll());
    }
    if (WithHelp)
        CopyTree(ShippedHelp, FFolder->Path() + QStringLiteral("help"));
    // Inside the class the plain name finds this method, which hides the free function of the same
    // name, so the call is fully qualified.
    FForm = rendolia::test::MakeForm(*FFolder, FDesktop);
    // The form already has a language when it is made. Only a different one is chosen, through the
    // menu as a user would do it.
    if (Language != FForm->LanguageName())
        LanguageItem(Find<QMenu>(*FForm, "LanguageMenuItem"), Language)->trigger();
}

// The last two rows cover the fallback: Italian ends at the English pages although its texts are
// French, and Belarusian at the Russian pages.
void TestHelp::PageFollowsTheLanguage_data()
{
    QTest::addColumn<QString>("Language");
    QTest::addColumn<QString>("Folder");
    QTest::newRow("English") << "English" << "rendolia";
    QTest::newRow("German") << "German" << "rendolia_de";
    QTest::newRow("French") << "French" << "rendolia_fr";
    QTest::newRow("Spanish") << "Spanish" << "rendolia_es";
    QTest::newRow("Russian") << "Russian" << "rendolia_ru";
    QTest::newRow("Ukrainian") << "Ukrainian" << "rendolia_uk";
    QTest::newRow("Italian, without help of its own") << "Italian" << "rendolia";
    QTest::newRow("Belarusian, without help of its own") << "Belarusian" << "rendolia_ru";
}

void TestHelp::PageFollowsTheLanguage()
{
    QFETCH(QString, Language);
    QFETCH(QString, Folder);
    MakeForm(Language);
    QCOMPARE(FForm->LanguageName(), Language);
    FForm->show();
    // Qt matches a window's shortcuts only while that window is active, so the key has to wait for
    // this.
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    QTest::keyClick(Find<QComboBox>(*FForm, "OutFormatComboBox"), Qt::Key_F1); // F1 anywhere in the window
    QVERIFY(FForm->findChild<THelpForm *>());
    QVERIFY(FForm->findChild<THelpForm *>()->isVisible());
    QCOMPARE(FForm->findChild<THelpForm *>()->Browser->source(),
             QUrl::fromLocalFile(FFolder->Path() + QStringLiteral("help/") + Folder + QStringLiteral("/index.htm")));
    // The browser's address alone does not prove that the page was read; visible text does.
    QVERIFY(!FForm->findChild<THelpForm *>()->Browser->toPlainText().trimmed().isEmpty());
    // Neither window may block the other, so the user can read the help while working in the main
    // window.
    QVERIFY(!FForm->isModal() && !FForm->findChild<THelpForm *>()->isModal());
    // The buttons' tips in the same language as the pages.
    TLanguage Texts;
    // Loads the file from the sandbox, since the Italian and Belarusian files exist only there.
    QVERIFY(Texts.LoadFile(FFolder->LanguagesDir() + Language + QStringLiteral(".lng")));
    const THelpForm *Help = FForm->findChild<THelpForm *>();
    const QList<std::pair<QAction *, const char *>> Buttons = {
        {Help->BackAction, "13050"}, {Help->ForwardAction, "13051"}, {Help->HomeAction, "13052"}};
    for (const auto &[Button, Key] : Buttons) {
        // Checked first, because two empty texts would pass the comparison below.
        QVERIFY(!Button->toolTip().isEmpty());
        QCOMPARE(Button->toolTip(), Texts.GetText(GeneralMessagesSection, QLatin1String(Key)));
    }
}

// A topic is a help file name, "::" and a page. In "rendolia.chm::/formats.htm" the name without
// ".chm" becomes the folder under help, and the rest becomes the page. Without a page the contents
// page is meant; without a file name the result is empty.
void TestHelp::HelpPagePathOfTopics_data()
{
    QTest::addColumn<QString>("Topic");
    QTest::addColumn<QString>("Page");
    QTest::newRow("English contents") << "rendolia.chm::/index.htm" << "/p/help/rendolia/index.htm";
    QTest::newRow("Russian contents") << "rendolia_ru.chm::/index.htm" << "/p/help/rendolia_ru/index.htm";
    QTest::newRow("another page") << "rendolia.chm::/formats.htm" << "/p/help/rendolia/formats.htm";
    QTest::newRow("file alone") << "rendolia_ru.chm" << "/p/help/rendolia_ru/index.htm";
    QTest::newRow("no file") << "::/index.htm" << QString();
    QTest::newRow("nothing") << QString() << QString();
}

void TestHelp::HelpPagePathOfTopics()
{
    QFETCH(QString, Topic);
    QFETCH(QString, Page);
    // The test creates nothing under /p/, so the path has to come from the topic's text and not
    // from a look at the disk.
    QCOMPARE(HelpPagePath(TProgramFolder(QStringLiteral("/p/")), Topic), Page);
}

// One long session in which each step starts from the page and history the previous step left, so
// steps cannot be reordered freely.
void TestHelp::OneWindowWithHistoryAndLinks()
{
    MakeForm(QStringLiteral("English"));
    Find<QAction>(*FForm, "ContentsAction")->trigger();
    THelpForm *Help = FForm->findChild<THelpForm *>();
    QVERIFY(Help);
    QVERIFY(!Help->BackAction->isEnabled());
    // Kept as the address that Back and Home must both return to.
    const QUrl Index = Help->Browser->source();

    // The first link of the contents, reached and followed with the keyboard.
    Help->Browser->setFocus();
    QTest::keyClick(Help->Browser, Qt::Key_Tab);
    QTest::keyClick(Help->Browser, Qt::Key_Return);
    QCOMPARE(Help->Browser->source().fileName(), QStringLiteral("start.htm"));
    // The window's title follows the title of the page shown.
    QCOMPARE(Help->windowTitle(), QStringLiteral("Getting started"));
    QVERIFY(Help->BackAction->isEnabled());

    // Going back must leave the followed page ahead in the history, where Forward finds it again.
    Help->BackAction->trigger();
    QCOMPARE(Help->Browser->source(), Index);
    QVERIFY(Help->ForwardAction->isEnabled());
    Help->ForwardAction->trigger();
    QCOMPARE(Help->Browser->source().fileName(), QStringLiteral("start.htm"));

    // A link with an anchor on another page.
    emit Help->Browser->anchorClicked(Help->Browser->source().resolved(QUrl(QStringLiteral("size-quality.htm#typed"))));
    // fileName leaves the anchor out, so page and anchor are compared separately.
    QCOMPARE(Help->Browser->source().fileName(), QStringLiteral("size-quality.htm"));
    QCOMPARE(Help->Browser->source().fragment(), QStringLiteral("typed"));

    // An address outside the pages goes to the desktop.
    emit Help->Browser->anchorClicked(QUrl(QStringLiteral("https://example.org/more")));
    QCOMPARE(FDesktop->Opened, QStringList{QStringLiteral("https://example.org/more")});
    // Handing an address to the desktop must leave the browser on the page it showed.
    QCOMPARE(Help->Browser->source().fileName(), QStringLiteral("size-quality.htm"));

    // F1 again: the same window, at the contents.
    Help->HomeAction->trigger();
    QCOMPARE(Help->Browser->source(), Index);
    Find<QAction>(*FForm, "ContentsAction")->trigger();
    QCOMPARE(FForm->findChild<THelpForm *>(), Help);
    // findChild stops at one match, so only the count rules out a second help window.
    QCOMPARE(FForm->findChildren<THelpForm *>().size(), 1);

    // Closed, it goes; the next F1 makes a new one.
    Help->close();
    // The window may need a turn of the event loop to disappear, hence the retry. Help points to a
    // destroyed object afterwards and must not be used again.
    QTRY_VERIFY(!FForm->findChild<THelpForm *>());
    Find<QAction>(*FForm, "ContentsAction")->trigger();
    QVERIFY(FForm->findChild<THelpForm *>());
}

// The help window survives a change of language, but its history does not: Back must not lead from
// Russian pages to English ones.
void TestHelp::AnotherLanguageStartsAFreshHistory()
{
    MakeForm(QStringLiteral("English"));
    Find<QAction>(*FForm, "ContentsAction")->trigger();
    THelpForm *Help = FForm->findChild<THelpForm *>();
    // Follows a link so that there is a history to lose; otherwise the disabled Back button at the
    // end would prove nothing.
    emit Help->Browser->anchorClicked(Help->Browser->source().resolved(QUrl(QStringLiteral("formats.htm"))));
    QVERIFY(Help->BackAction->isEnabled());

    LanguageItem(Find<QMenu>(*FForm, "LanguageMenuItem"), QStringLiteral("Russian"))->trigger();
    Find<QAction>(*FForm, "ContentsAction")->trigger();
    QCOMPARE(FForm->findChild<THelpForm *>(), Help);
    QCOMPARE(Help->Browser->source(),
             QUrl::fromLocalFile(FFolder->Path() + QStringLiteral("help/rendolia_ru/index.htm")));
    QVERIFY(!Help->BackAction->isEnabled());
    QCOMPARE(Help->windowTitle(), QStringLiteral("Справка Rendolia"));
}

// Each word names the state of the help folder that the test sets up before asking for the
// contents.
void TestHelp::MissingHelpShowsNothing_data()
{
    QTest::addColumn<QString>("Damage");
    QTest::newRow("no help folder") << "folder";
    QTest::newRow("help folder emptied") << "empty";
    QTest::newRow("other language only") << "english";
}

void TestHelp::MissingHelpShowsNothing()
{
    QFETCH(QString, Damage);
    // For the "folder" row the help is not copied at all, so the program folder has no help
    // folder.
    MakeForm(QStringLiteral("Russian"), Damage != u"folder");
    const QString Help = FFolder->Path() + QStringLiteral("help/");
    if (Damage == u"empty") {
        QDir(Help).removeRecursively();
        // The Russian folder comes back without files: it exists, but its contents page does not.
        QDir().mkpath(Help + QStringLiteral("rendolia_ru"));
    } else if (Damage == u"english") {
        // The English pages stay, and still nothing may be shown: a missing Russian page is not
        // replaced by one in another language.
        QDir(Help + QStringLiteral("rendolia_ru")).removeRecursively();
    }
    Find<QAction>(*FForm, "ContentsAction")->trigger();
    QVERIFY(!FForm->findChild<THelpForm *>());
    QVERIFY(FForm->findChildren<THelpForm *>().isEmpty());
    // Errors and messages: none (cleanup checks).
}

// One row per folder, so a failure names the language and the other languages are still checked.
void TestHelp::EveryLinkOfTheShippedPagesResolves_data()
{
    QTest::addColumn<QString>("Folder");
    for (const QString &Folder : HelpFolders)
        QTest::newRow(Folder.toUtf8().constData()) << Folder;
}

// Resolves each reference against the page it stands in, as a browser would, then checks the kind
// of address, the folder, the file and the anchor in turn.
void TestHelp::EveryLinkOfTheShippedPagesResolves()
{
    QFETCH(QString, Folder);
    static const QRegularExpression Reference(QStringLiteral("(?:href|src)\\s*=\\s*\"([^\"]*)\""),
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList Pages;
    // The parent folder's name is compared as a whole, so "rendolia" does not also take in the
    // pages of "rendolia_de".
    for (const QString &Page : ShippedPages())
        if (QFileInfo(Page).dir().dirName() == Folder)
            Pages << Page;
    // Keeps the loop below from passing on a folder without pages.
    QVERIFY(Pages.size() >= 2);
    int Links = 0;
    for (const QString &Page : std::as_const(Pages)) {
        const QUrl Base = QUrl::fromLocalFile(Page);
        auto Matches = Reference.globalMatch(ReadText(Page));
        while (Matches.hasNext()) {
            const QString Link = Matches.next().captured(1);
            // A bare "#typed" resolves to the page itself, so its anchor is then looked for in
            // that same page.
            const QUrl Target = Base.resolved(QUrl(Link));
            const QString Where = Folder + u'/' + QFileInfo(Page).fileName() + QStringLiteral(": ") + Link;
            // A web address stays a web address when resolved and fails here, so the shipped pages
            // may link only to each other.
            QVERIFY2(Target.isLocalFile(), qPrintable(Where));
            // Within its own language.
            QVERIFY2(QFileInfo(Target.toLocalFile()).dir() == QFileInfo(Page).dir(), qPrintable(Where));
            QVERIFY2(QFileInfo(Target.toLocalFile()).isFile(), qPrintable(Where));
            // An anchor counts only when written as name="typed" in the target page; an id
            // attribute is not looked for.
            if (Target.hasFragment())
                QVERIFY2(ReadText(Target.toLocalFile()).contains(QStringLiteral("name=\"") + Target.fragment() + u'"'),
                         qPrintable(Where));
            ++Links;
        }
    }
    // Shows that the pattern really found references: nine pages, for example, need at least ten
    // links between them.
    QVERIFY(Links > Pages.size());
}

void TestHelp::PagesTakeTheirColoursFromThePalette()
{
    // A fixed colour reads dark on dark, or light on light, on some desktop.
    static const QRegularExpression Colour(QStringLiteral("color\\s*:|bgcolor|<font"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QStringList Pages = ShippedPages();
    // A lower bound on the pages, so that a missing or partly built help folder cannot pass
    // unnoticed.
    QVERIFY(Pages.size() >= 54);
    for (const QString &Page : Pages)
        QVERIFY2(!Colour.match(ReadText(Page)).hasMatch(), qPrintable(Page));
}

void TestHelp::WindowFitsTheScreenAndIsAWindow()
{
    MakeForm(QStringLiteral("English"));
    Find<QAction>(*FForm, "ContentsAction")->trigger();
    THelpForm *Help = FForm->findChild<THelpForm *>();
    QVERIFY(Help);
    // The size of the window frame is reliable only after the window system has shown the window.
    QVERIFY(QTest::qWaitForWindowExposed(Help));
    const QRect Free = Help->screen()->availableGeometry();
    // frameGeometry counts the title bar and borders, which must fit into the space that panels
    // leave free.
    QVERIFY(Help->frameGeometry().width() <= Free.width() && Help->frameGeometry().height() <= Free.height());
    QAccessibleInterface *Seen = QAccessible::queryAccessibleInterface(Help);
    QVERIFY(Seen);
    // Assistive tools take the kind of window from this role, so the help must present itself as a
    // window and not as a dialog.
    QCOMPARE(Seen->role(), QAccessible::Window);
}

// The English folder is the measure: every other folder must hold exactly its file names, no more
// and no fewer.
void TestHelp::EveryLanguageShipsTheSamePages()
{
    const QStringList English = QDir(ShippedHelp + QStringLiteral("/rendolia")).entryList(QDir::Files, QDir::Name);
    QVERIFY(English.contains(QStringLiteral("index.htm")));
    QStringList Shipped = QDir(ShippedHelp).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QStringList Expected = HelpFolders;
    Expected.sort();
    // Works both ways: a shipped folder missing from HelpFolders fails, and so does a listed
    // folder that is not shipped.
    QCOMPARE(Shipped, Expected);
    for (const QString &Folder : std::as_const(Shipped)) {
        QCOMPARE(QDir(ShippedHelp + u'/' + Folder).entryList(QDir::Files, QDir::Name), English);
        // Each page says its language, and has a title of its own.
        const QString Code = Folder == u"rendolia" ? QStringLiteral("en") : Folder.section(u'_', 1);
        QStringList Titles;
        for (const QString &Page : English) {
            const QString Text = ReadText(ShippedHelp + u'/' + Folder + u'/' + Page);
            // For "rendolia_uk" the code is "uk", so the page must contain <html lang="uk".
            QVERIFY2(Text.contains(QStringLiteral("<html lang=\"") + Code + u'"'), qPrintable(Folder + u'/' + Page));
            // Takes the text between the title tags. A page without a title adds an empty string.
            Titles << Text.section(QStringLiteral("<title>"), 1).section(QStringLiteral("</title>"), 0, 0);
        }
        // Two equal titles, or two missing ones, shrink the list and make the count differ from
        // the number of pages.
        Titles.removeDuplicates();
        QCOMPARE(Titles.size(), English.size());
    }
}

// Page is the link as it would stand in a help page, relative to help/rendolia/. From there
// "../../secret.htm" leads to the temporary folder's root, where the secret file lies.
void TestHelp::OnlyRegularFilesInsideTheHelpFolder_data()
{
    QTest::addColumn<QString>("Page");
    QTest::addColumn<bool>("Shown");
    QTest::newRow("a page") << "page.htm" << true;
    QTest::newRow("a FIFO") << "fifo.htm" << false;
    QTest::newRow("a link out of the folder") << "outside.htm" << false;
    QTest::newRow("a path out of the folder") << "../../secret.htm" << false;
}

// Uses a help form without a main window and a folder built by hand, so each kind of file can be
// offered as a link.
void TestHelp::OnlyRegularFilesInsideTheHelpFolder()
{
    QFETCH(QString, Page);
    QFETCH(bool, Shown);
    QTemporaryDir Dir;
    const QString Pages = Dir.filePath(QStringLiteral("help/rendolia/"));
    QDir().mkpath(Pages);
    Touch(Pages + QStringLiteral("index.htm"), "<p>contents</p>");
    Touch(Pages + QStringLiteral("page.htm"), "<p>a page</p>");
    Touch(Dir.filePath(QStringLiteral("secret.htm")), "<p>secret</p>");
    // Opening a FIFO for reading blocks until a writer comes, and none does here; a form that
    // tried it would hang the test.
    QVERIFY(::mkfifo(QFile::encodeName(Pages + QStringLiteral("fifo.htm")).constData(), 0600) == 0);
    // The link's own name lies inside the help folder, but the file it leads to lies outside.
    QVERIFY(QFile::link(Dir.filePath(QStringLiteral("secret.htm")), Pages + QStringLiteral("outside.htm")));

    THelpForm Help(nullptr, {});
    // Shows the contents page first, which gives the relative links below an address to be
    // resolved against.
    Help.ShowPage(Pages + QStringLiteral("index.htm"));
    QVERIFY(Help.Browser->toPlainText().contains(QStringLiteral("contents")));
    // Returns at once, whatever stands there.
    emit Help.Browser->anchorClicked(QUrl(Page));
    QCOMPARE(Help.Browser->toPlainText().contains(QStringLiteral("a page")), Shown);
    // Holds for every row: the text from outside must not appear, whether it was asked for by link
    // or by path.
    QVERIFY(!Help.Browser->toPlainText().contains(QStringLiteral("secret")));
}

// A Q_OBJECT class defined in a source file needs its generated moc code included after the class,
// in this same file.
QTEST_MAIN(TestHelp)
#include "tst_help.moc"
