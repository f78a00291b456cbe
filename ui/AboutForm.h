#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace rendolia {

// What the About window takes from its owner: the two addresses it shows, and
// what a click on each does.
struct TAboutLinks {
    QString HomePageUrl;
    QString Email;
    std::function<void()> OpenHomePage;
    std::function<void()> WriteEmail;
};

// The window's words in the window's language: "%1" in Version is the version, in Rights
// the years. A text left empty stays English.
struct TAboutTexts {
    QString Title;
    QString Ok;
    QString Version;
    QString Rights;
    QStringList Credits; // the memo's lines, blank lines between groups
};

// Help > About: the product, its version, the home page and support links, the credits.
class TAboutForm final : public QDialog {
    Q_OBJECT
public:
    TAboutForm(QWidget *Owner, TAboutLinks Links, TAboutTexts Texts = {});
    TAboutForm(const TAboutForm &) = delete;
    TAboutForm &operator=(const TAboutForm &) = delete;

    void OkBitBtnClick();
    void HomePageLabelClick();
    void EmailLabelClick();

    QLabel *LogoImage = nullptr;
    QLabel *TitleLabel = nullptr;
    QLabel *VerLabel = nullptr;
    QLabel *HomePageLabel = nullptr;
    QLabel *EmailLabel = nullptr;
    QPlainTextEdit *AuthorsMemo = nullptr;
    QLabel *CopyrightLabel = nullptr;
    QPushButton *OkBitBtn = nullptr;

    static const QString RightsNotice;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CreateControls();
    void FormCreate();
    void OkBitBtnEnter();
    void OkBitBtnExit();

    TAboutLinks FLinks;
    TAboutTexts FTexts;
};

} // namespace rendolia
