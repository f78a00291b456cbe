// The About window: its texts, its layout, its keys and focus.
#include "AboutForm.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

using namespace rendolia;
using namespace rendolia::test;

// Each test gets a new window, desktop and About form from init(), and cleanup() takes the forms
// down again. Qt Test runs the slots in the order declared, once per row for those with a _data
// partner. Tests of the form itself use FAbout; the AboutCommand ones use the form that the
// window's own command opens.
class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void Texts();
    void Layout();
    void EscapeCloses_data();
    void EscapeCloses();
    void CaptionBoldWhileFocused();
    void LinksRunTheirCommands();
    void LinksTakeTheKeyboard();
    void AboutCommandShowsItModallyAndFreesIt();
    void AboutCommandLinksTheWindowsAddresses();
    void AboutCommandSpeaksTheWindowsLanguage_data();
    void AboutCommandSpeaksTheWindowsLanguage();

private:
    std::unique_ptr<TSettingsSandbox> FSettings;
    std::unique_ptr<TFolderSandbox> FFolder;
    std::shared_ptr<TRecordingDesktop> FDesktop;
    std::unique_ptr<TMainForm> FForm;
    // Made with FForm as its owner, so it must go before FForm; otherwise the window would delete
    // it first and this pointer would delete it again.
    std::unique_ptr<TAboutForm> FAbout;
    // Raised by the commands init() hands to FAbout and not set back between tests, so a count
    // carries on from one test to the next.
    int FHomePageRuns = 0;
    int FEmailRuns = 0;
};

void TestAbout::init()
{
    // Comes before MakeForm(), so the window finds its settings in an empty folder. From the
    // second test on, the new sandbox exists before the old one is destroyed, whose destructor
    // then leaves the newer path in place.
    FSettings = std::make_unique<TSettingsSandbox>();
    FFolder = std::make_unique<TFolderSandbox>();
    FDesktop = std::make_shared<TRecordingDesktop>();
    FForm = MakeForm(*FFolder, FDesktop);
    FForm->show();
    // The addresses differ from the window's own and the commands only count, so following a link
    // of this form opens nothing on FDesktop.
    FAbout = std::make_unique<TAboutForm>(
        FForm.get(), TAboutLinks{QStringLiteral("http://home.example"), QStringLiteral("help@example.org"),
                                 [this] { ++FHomePageRuns; }, [this] { ++FEmailRuns; }});
}

void TestAbout::cleanup()
{
    FAbout.reset();
    FForm.reset();
    // Checked after both forms are gone, so an error shown while they close fails the test too.
    QVERIFY2(FDesktop->Errors.isEmpty(), qPrintable(FDesktop->Errors.join(u'\n')));
}

void TestAbout::Texts()
{
    QCOMPARE(FAbout->windowTitle(), QStringLiteral("About..."));
    QCOMPARE(FAbout->TitleLabel->text(), QStringLiteral("Rendolia"));
    QCOMPARE(FAbout->VerLabel->text(), QStringLiteral("ver. 0.1.1.11"));
    QCOMPARE(FAbout->HomePageLabel->text(), QStringLiteral("http://home.example"));
    QCOMPARE(FAbout->EmailLabel->text(), QStringLiteral("help@example.org"));
    QCOMPARE(FAbout->OkBitBtn->text(), QStringLiteral("Ok"));
    QVERIFY(!FAbout->CopyrightLabel->text().isEmpty());
    QVERIFY(!FAbout->CopyrightLabel->text().contains(u'\n'));

    const QStringList Lines = FAbout->AuthorsMemo->toPlainText().split(u'\n');
    QCOMPARE(Lines.size(), 9);
    QCOMPARE(Lines[0], QStringLiteral("Developers:"));
    QVERIFY(Lines[1].contains(QStringLiteral(" - ")) && Lines[1].endsWith(u';'));
    QVERIFY(Lines[2].contains(QStringLiteral(" - ")) && Lines[2].endsWith(u'.'));
    QCOMPARE(Lines[3], QString());
    QCOMPARE(Lines[4], QStringLiteral("Our thanks to:"));
    QVERIFY(Lines[5].contains(QStringLiteral(" - ")) && Lines[5].endsWith(u';'));
    QVERIFY(Lines[6].contains(QStringLiteral(" - ")) && Lines[6].endsWith(u';'));
    QCOMPARE(Lines[7], QString());
    QCOMPARE(Lines[8], QStringLiteral("This software uses libraries from the FFmpeg project under the LGPLv2.1"));
    QVERIFY(FAbout->AuthorsMemo->isReadOnly());

}

void TestAbout::Layout()
{
    QCOMPARE(FAbout->size(), QSize(360, 302));
    QCOMPARE(FAbout->minimumSize(), FAbout->maximumSize()); // fixed
    QVERIFY(FAbout->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(FAbout->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(FAbout->LogoImage->geometry(), QRect(0, 0, 360, 50));
    QVERIFY(!FAbout->LogoImage->pixmap().isNull());
    QCOMPARE(FAbout->TitleLabel->pos(), QPoint(8, 56));
    QCOMPARE(FAbout->TitleLabel->font().pixelSize(), 19);
    QVERIFY(FAbout->TitleLabel->font().bold());
    QCOMPARE(FAbout->VerLabel->pos(), QPoint(10, 79));
    QCOMPARE(FAbout->HomePageLabel->geometry().topLeft(), QPoint(10, 97));
    QCOMPARE(FAbout->HomePageLabel->height(), 14);
    QCOMPARE(FAbout->EmailLabel->y(), 97);
    QCOMPARE(FAbout->EmailLabel->x() + FAbout->EmailLabel->width(), 351);
    for (QLabel *Link : {FAbout->HomePageLabel, FAbout->EmailLabel}) {
        QVERIFY(Link->font().underline());
        QCOMPARE(Link->font().pixelSize(), 11);
        QCOMPARE(Link->cursor().shape(), Qt::PointingHandCursor);
    }
    // The memo between the links and the rights notice: 119 to 236.
    QCOMPARE(FAbout->AuthorsMemo->geometry(), QRect(8, 119, 345, 236 - 119));
    QCOMPARE(FAbout->AuthorsMemo->y() + FAbout->AuthorsMemo->height(), 236);
    QCOMPARE(FAbout->CopyrightLabel->pos(), QPoint(8, 244));
    // Centred in the form's width: (360 - 120) / 2 gives the left edge of 120.
    QCOMPARE(FAbout->OkBitBtn->geometry(), QRect(120, 264, 120, 30));
    QVERIFY(!(FAbout->AuthorsMemo->focusPolicy() & Qt::TabFocus));
}

void TestAbout::EscapeCloses_data()
{
    QTest::addColumn<int>("Key");
    QTest::addColumn<bool>("Closes");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
    QTest::newRow("a letter") << int(Qt::Key_A) << false;
    QTest::newRow("F2") << int(Qt::Key_F2) << false;
}

void TestAbout::EscapeCloses()
{
    QFETCH(int, Key);
    QFETCH(bool, Closes);
    // open() shows the dialog modally but returns at once, where exec() would hold the test until
    // it closed.
    FAbout->open();
    QVERIFY(QTest::qWaitForWindowExposed(FAbout.get()));
    QTest::keyClick(FAbout.get(), Qt::Key(Key));
    QCOMPARE(FAbout->isVisible(), !Closes);
    // Escape must count as accepting; QDialog's own handling of the key would give Rejected.
    if (Closes)
        QCOMPARE(FAbout->result(), int(QDialog::Accepted));
}

void TestAbout::CaptionBoldWhileFocused()
{
    FAbout->open();
    QVERIFY(QTest::qWaitForWindowActive(FAbout.get()));
    QTRY_VERIFY(FAbout->OkBitBtn->hasFocus()); // the first control that takes the focus
    QVERIFY(FAbout->OkBitBtn->font().bold());

    // The click goes to the viewport, where a scroll area takes its mouse events; the focus lands
    // on the memo itself.
    QTest::mouseClick(FAbout->AuthorsMemo->viewport(), Qt::LeftButton);
    QVERIFY(FAbout->AuthorsMemo->hasFocus());
    QVERIFY(!FAbout->OkBitBtn->font().bold());

    QTest::keyClick(FAbout->AuthorsMemo, Qt::Key_Tab);
    QVERIFY(FAbout->OkBitBtn->hasFocus());
    QVERIFY(FAbout->OkBitBtn->font().bold());
}

void TestAbout::LinksRunTheirCommands()
{
    FAbout->show();
    QVERIFY(QTest::qWaitForWindowExposed(FAbout.get()));
    QTest::mouseClick(FAbout->HomePageLabel, Qt::LeftButton);
    // Absolute counts hold here because no test declared before this one follows a link of FAbout.
    QCOMPARE(FHomePageRuns, 1);
    QCOMPARE(FEmailRuns, 0);
    QTest::mouseClick(FAbout->EmailLabel, Qt::LeftButton);
    QCOMPARE(FEmailRuns, 1);
    // Neither a right click on a link nor a left click on plain text may run a command: the sum
    // stays at 1 + 1 = 2.
    QTest::mouseClick(FAbout->EmailLabel, Qt::RightButton);
    QTest::mouseClick(FAbout->VerLabel, Qt::LeftButton);
    QCOMPARE(FHomePageRuns + FEmailRuns, 2);
}

void TestAbout::LinksTakeTheKeyboard()
{
    // Taken as a base, since earlier tests may have raised the counts: after
    // LinksRunTheirCommands() both stand at 1, so Return must bring the home page's to 2.
    const int HomePageRuns = FHomePageRuns;
    const int EmailRuns = FEmailRuns;
    FAbout->open();
    QVERIFY(QTest::qWaitForWindowActive(FAbout.get()));
    QTRY_VERIFY(FAbout->OkBitBtn->hasFocus());
    QTest::keyClick(FAbout->OkBitBtn, Qt::Key_Tab);
    QVERIFY(FAbout->HomePageLabel->hasFocus());
    QCOMPARE(FAbout->HomePageLabel->foregroundRole(), QPalette::HighlightedText); // the focus shows
    QTest::keyClick(FAbout->HomePageLabel, Qt::Key_Return);
    QCOMPARE(FHomePageRuns, HomePageRuns + 1);
    QTest::keyClick(FAbout->HomePageLabel, Qt::Key_Tab);
    QVERIFY(FAbout->EmailLabel->hasFocus());
    QCOMPARE(FAbout->HomePageLabel->foregroundRole(), QPalette::Link);
    QTest::keyClick(FAbout->EmailLabel, Qt::Key_Space);
    QCOMPARE(FEmailRuns, EmailRuns + 1);
    QVERIFY(FAbout->isVisible()); // Enter on a link follows it, it does not close the window
}

void TestAbout::AboutCommandShowsItModallyAndFreesIt()
{
    // Removed first, so that the searches through the window's children below can find only a form
    // the command made.
    FAbout.reset();
    bool WasModal = false;
    // Queued before the trigger, which does not return while the About window is open; the timer
    // fires inside that window's event loop.
    QTimer::singleShot(0, this, [this, &WasModal] {
        auto *About = qobject_cast<TAboutForm *>(QApplication::activeModalWidget());
        WasModal = About && About->isModal();
        if (!About)
            About = FForm->findChild<TAboutForm *>(); // never leave the test waiting
        if (About)
            QTest::keyClick(About, Qt::Key_Escape);
    });
    Find<QAction>(*FForm, "AboutAction")->trigger(); // returns once the window has closed
    QVERIFY(WasModal);
    // The form must be deleted by now, not only hidden, or each opening would leave one more child
    // on the window.
    QVERIFY(FForm->findChildren<TAboutForm *>().isEmpty());
}

void TestAbout::AboutCommandLinksTheWindowsAddresses()
{
    // The window's home page, which follows its language, and the support address;
    // the links run the window's commands.
    const QString Home = QStringLiteral(RENDOLIA_SITE_ROOT_FOR_TESTS);
    QString Shown;
    WithAboutWindow(*FForm, [&Shown](QDialog &About) {
        Shown = Find<QLabel>(About, "HomePageLabel")->text() + u' ' + Find<QLabel>(About, "EmailLabel")->text();
        QTest::mouseClick(Find<QLabel>(About, "EmailLabel"), Qt::LeftButton);
    });
    QCOMPARE(Shown, Home + QStringLiteral(" support@rendolia.com"));
    QCOMPARE(FDesktop->Opened, QStringList{QStringLiteral("mailto:support@rendolia.com")});

    LanguageItem(Find<QMenu>(*FForm, "LanguageMenuItem"), QStringLiteral("Russian"))->trigger();
    WithAboutWindow(*FForm, [&Shown](QDialog &About) {
        Shown = Find<QLabel>(About, "HomePageLabel")->text();
        QTest::mouseClick(Find<QLabel>(About, "HomePageLabel"), Qt::LeftButton);
    });
    QCOMPARE(Shown, Home + QStringLiteral("/ru/"));
    // The mail address was entry 0, so the page is entry 1; value() gives an empty string if that
    // entry is absent, so the comparison fails without an index assert.
    QCOMPARE(FDesktop->Opened.value(1), Home + QStringLiteral("/ru/"));
}

void TestAbout::AboutCommandSpeaksTheWindowsLanguage_data()
{
    QTest::addColumn<QString>("Language");
    for (const char *Language : {"German", "French", "Spanish", "Russian", "Ukrainian"})
        QTest::newRow(Language) << QString::fromLatin1(Language);
}

// Only the names, the addresses and the product's words stay as they are.
void TestAbout::AboutCommandSpeaksTheWindowsLanguage()
{
    QFETCH(QString, Language);
    FAbout.reset(); // owned by the window it was made for
    FForm.reset();
    // The earlier forms are gone before their folder is replaced. The new folder holds English, in
    // which the window starts, and the one language to switch to.
    FFolder = std::make_unique<TFolderSandbox>(QStringList{QStringLiteral("English"), Language});
    FForm = MakeForm(*FFolder, FDesktop);
    LanguageItem(Find<QMenu>(*FForm, "LanguageMenuItem"), Language)->trigger();
    QStringList Shown;
    WithAboutWindow(*FForm, [&Shown](QDialog &About) {
        Shown << About.windowTitle() << Find<QPushButton>(About, "OkBitBtn")->text()
              << Find<QLabel>(About, "VerLabel")->text() << Find<QLabel>(About, "CopyrightLabel")->text()
              << Find<QPlainTextEdit>(About, "AuthorsMemo")->toPlainText().split(u'\n');
    });
    // Four texts from the title and controls plus the memo's nine lines. An About window that
    // never opened leaves the list empty and fails here, before the words are looked for.
    QCOMPARE(Shown.size(), 13);
    QVERIFY(Shown[2].contains(QStringLiteral("0.1.1.11")));
    static const QRegularExpression English(
        QStringLiteral("\\b(About|Ok|ver|Developers|thanks|translation|support|software|libraries|rights)\\b"));
    for (const QString &Text : Shown)
        QVERIFY2(!English.match(Text).hasMatch(), qPrintable(Text));
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
