/*
 * Shows the About window, a dialog of fixed size with a banner, title, version, two links, the
 * credits and an Ok button. The constructor calls CreateControls, which makes and connects the
 * widgets, and then FormCreate, which fills in the texts and places what depends on their size;
 * the order matters because FormCreate uses the widgets. A text left empty by the translation
 * appears in English. Focus, mouse and key events of the button and the links pass through
 * eventFilter, which follows a link by calling the matching callback in FLinks. Escape closes the
 * window the same way as Ok.
 */
#include "AboutForm.h"

#include "Product.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace rendolia {

namespace {

const QString EnglishRights = QStringLiteral("Copyright \u00A9 %1 Ombrix. All rights reserved.");

// Sets the number of credit lines and their order: FormCreate pairs each entry with the translated
// line of the same index. The empty entries become blank lines.
const QStringList EnglishCredits = {QStringLiteral("Developers:"),
                                    QStringLiteral("Arvid Lennartsson - project development, programming;"),
                                    QStringLiteral("Mirela Dobreva - graphic design, project management."),
                                    QString(),
                                    QStringLiteral("Our thanks to:"),
                                    QStringLiteral("Tomasz Wierzbicki - translation into English;"),
                                    QStringLiteral("Ilse Vermeulen - support for translation languages;"),
                                    QString(),
                                    QStringLiteral("This software uses libraries from the FFmpeg project under the LGPLv2.1")};

QString OrEnglish(const QString &Text, const QString &English)
{
    return Text.isEmpty() ? English : Text;
}

} // namespace

// Built from EnglishRights, which must stay above it: statics of one source file are initialised
// in the order of their definitions.
const QString TAboutForm::RightsNotice = EnglishRights.arg(QLatin1String(CopyrightYears));

namespace {

// Sizes are in pixels, not points, so the text keeps to the fixed pixel layout whatever the
// screen's resolution. The style hint chooses a sans-serif substitute where Arial is not
// installed.
QFont Arial(int PixelSize, bool Bold = false)
{
    QFont Font(QStringLiteral("Arial"));
    Font.setStyleHint(QFont::SansSerif);
    Font.setPixelSize(PixelSize);
    Font.setBold(Bold);
    return Font;
}

QLabel *MakeLabel(QWidget *Parent, int Left, int Top)
{
    auto *Label = new QLabel(Parent);
    // Keeps a < or & in a translated text from being read as markup.
    Label->setTextFormat(Qt::PlainText);
    Label->move(Left, Top);
    return Label;
}

// A label that looks and acts like a link: the palette's link colour, underlined, a
// hand cursor; a Tab stop that Enter or Space follows, highlighted while it has the focus.
QLabel *MakeLink(QWidget *Parent, int Top)
{
    QLabel *Link = MakeLabel(Parent, 10, Top);
    QFont Font = Arial(11);
    Font.setUnderline(true);
    Link->setFont(Font);
    Link->setForegroundRole(QPalette::Link);
    Link->setCursor(Qt::PointingHandCursor);
    Link->setFocusPolicy(Qt::StrongFocus);
    return Link;
}

} // namespace

TAboutForm::TAboutForm(QWidget *Owner, TAboutLinks Links, TAboutTexts Texts)
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      FLinks(std::move(Links)), FTexts(std::move(Texts))
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(OrEnglish(FTexts.Title, QStringLiteral("About...")));
    setFont(Arial(13));
    setFixedSize(360, 302);
    CreateControls();
    FormCreate();
}

// Each widget gets the dialog as its parent, which deletes it. Positions that depend on text
// widths are settled later in FormCreate.
void TAboutForm::CreateControls()
{
    LogoImage = new QLabel(this);
    LogoImage->setGeometry(0, 0, 360, 50);
    LogoImage->setScaledContents(true);
    LogoImage->setPixmap(QPixmap(QStringLiteral(":/rendolia/AboutBanner.png")));

    TitleLabel = MakeLabel(this, 8, 56);
    TitleLabel->setFont(Arial(19, true));
    VerLabel = MakeLabel(this, 10, 79);
    HomePageLabel = MakeLink(this, 97);
    // Starts at the same place as the home page link; FormCreate moves it to the right edge.
    EmailLabel = MakeLink(this, 97);

    AuthorsMemo = new QPlainTextEdit(this);
    AuthorsMemo->setReadOnly(true);
    AuthorsMemo->setFocusPolicy(Qt::ClickFocus); // no tab stop
    AuthorsMemo->setFont(Arial(11));
    AuthorsMemo->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    AuthorsMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette Face = AuthorsMemo->palette();
    // The window's colour as background makes the read-only text look like part of the dialog
    // rather than a field to fill in.
    Face.setColor(QPalette::Base, Face.color(QPalette::Window));
    AuthorsMemo->setPalette(Face);
    // Left edge and width are final; FormCreate reads them back and sets the top and the height.
    AuthorsMemo->setGeometry(8, 0, 345, 0);

    CopyrightLabel = MakeLabel(this, 8, 244);

    OkBitBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), OrEnglish(FTexts.Ok, QStringLiteral("Ok")), this);
    OkBitBtn->setFont(Arial(11));
    OkBitBtn->setGeometry(120, 264, 120, 30);
    OkBitBtn->setDefault(true);

    const std::pair<QWidget *, const char *> Names[] = {
        {LogoImage, "LogoImage"},     {TitleLabel, "TitleLabel"},         {VerLabel, "VerLabel"},
        {HomePageLabel, "HomePageLabel"}, {EmailLabel, "EmailLabel"},     {AuthorsMemo, "AuthorsMemo"},
        {CopyrightLabel, "CopyrightLabel"}, {OkBitBtn, "OkBitBtn"}};
    for (const auto &[Control, Name] : Names)
        Control->setObjectName(QLatin1String(Name));

    // OK first, then the two links.
    setTabOrder(OkBitBtn, HomePageLabel);
    setTabOrder(HomePageLabel, EmailLabel);
    // The window is not visible yet, so the button gets the focus when it is shown. By then the
    // event filter below is in place and turns its caption bold.
    OkBitBtn->setFocus();

    connect(OkBitBtn, &QPushButton::clicked, this, &TAboutForm::OkBitBtnClick);
    for (QObject *Watched : {static_cast<QObject *>(OkBitBtn), static_cast<QObject *>(HomePageLabel),
                             static_cast<QObject *>(EmailLabel)})
        Watched->installEventFilter(this);
}

void TAboutForm::FormCreate()
{
    HomePageLabel->setText(FLinks.HomePageUrl);
    HomePageLabel->adjustSize();
    HomePageLabel->resize(HomePageLabel->width(), 14);
    EmailLabel->setText(FLinks.Email);
    EmailLabel->adjustSize();
    // Aligns the right edge at 351: an address 120 pixels wide begins at 231.
    EmailLabel->setGeometry(351 - EmailLabel->width(), 97, EmailLabel->width(), 14);
    TitleLabel->setText(QString::fromUtf8(ApplicationTitle));
    TitleLabel->adjustSize();
    // A translation has to contain %1, or the number has no place to go.
    VerLabel->setText(OrEnglish(FTexts.Version, QStringLiteral("ver. %1")).arg(QString::fromUtf8(ProgramVersion)));
    VerLabel->adjustSize();
    CopyrightLabel->setText(OrEnglish(FTexts.Rights, EnglishRights).arg(QLatin1String(CopyrightYears)));
    CopyrightLabel->adjustSize();

    const int MemoTop = HomePageLabel->y() + HomePageLabel->height() + 8;
    AuthorsMemo->setGeometry(AuthorsMemo->x(), MemoTop, AuthorsMemo->width(), CopyrightLabel->y() - MemoTop - 8);

    AuthorsMemo->clear();
    // value() gives an empty string past the end of a short translation, so the missing lines
    // appear in English. Lines beyond the English list are not shown.
    for (qsizetype I = 0; I < EnglishCredits.size(); ++I)
        AuthorsMemo->appendPlainText(OrEnglish(FTexts.Credits.value(I), EnglishCredits[I]));
    // Appending can leave the view at the end; this brings the first line back into sight.
    AuthorsMemo->moveCursor(QTextCursor::Start);
}

void TAboutForm::OkBitBtnClick()
{
    accept();
}

void TAboutForm::OkBitBtnEnter()
{
    // Changes a copy of the current font, so size and family stay as they were.
    QFont Font = OkBitBtn->font();
    Font.setBold(true);
    OkBitBtn->setFont(Font);
}

void TAboutForm::OkBitBtnExit()
{
    QFont Font = OkBitBtn->font();
    Font.setBold(false);
    OkBitBtn->setFont(Font);
}

// Without a callback the link does nothing.
void TAboutForm::HomePageLabelClick()
{
    if (FLinks.OpenHomePage)
        FLinks.OpenHomePage();
}

void TAboutForm::EmailLabelClick()
{
    if (FLinks.WriteEmail)
        FLinks.WriteEmail();
}

void TAboutForm::keyPressEvent(QKeyEvent *Event)
{
    // QDialog itself would reject on Escape; this way the result is the same as for Ok.
    if (Event->key() == Qt::Key_Escape) {
        OkBitBtnClick();
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

bool TAboutForm::eventFilter(QObject *Watched, QEvent *Event)
{
    const bool Link = Watched == HomePageLabel || Watched == EmailLabel;
    // Called for the two links alone, so whatever is not the home page link is the e-mail link.
    const auto Follow = [this, Watched] {
        if (Watched == HomePageLabel)
            HomePageLabelClick();
        else
            EmailLabelClick();
    };
    // The button's events are watched and not consumed: they go on to the button after the font
    // has changed.
    if (Watched == OkBitBtn) {
        if (Event->type() == QEvent::FocusIn)
            OkBitBtnEnter();
        else if (Event->type() == QEvent::FocusOut)
            OkBitBtnExit();
    } else if (Link && Event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton) {
        Follow();
    } else if (Link && Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent *>(Event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Space) {
            Follow();
            // Consumes the key. Passed on, Enter would travel from the label up to the dialog,
            // press the default Ok button and close the window.
            return true;
        }
    } else if (Link && (Event->type() == QEvent::FocusIn || Event->type() == QEvent::FocusOut)) {
        // The focus shown in the palette's selection colours: the link keeps its place and size.
        auto *Label = static_cast<QLabel *>(Watched);
        const bool Focused = Event->type() == QEvent::FocusIn;
        // A label paints its background role when auto-fill is on, so both have to change
        // together. Losing the focus restores the link colour that MakeLink set.
        Label->setAutoFillBackground(Focused);
        Label->setBackgroundRole(Focused ? QPalette::Highlight : QPalette::Window);
        Label->setForegroundRole(Focused ? QPalette::HighlightedText : QPalette::Link);
    }
    return QDialog::eventFilter(Watched, Event);
}

} // namespace rendolia
