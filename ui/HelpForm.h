#pragma once

#include "ProgramFolder.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QAction;
class QTextBrowser;

namespace rendolia {

// The page file of a help topic "<help file>::/<page>" in the program folder: the help
// file "rendolia.chm" stands for the folder "help/rendolia/". Empty for a topic without a file.
QString HelpPagePath(const TProgramFolder &Folder, const QString &Topic);

// The help window: the program's manual as HTML pages, with back and forward and links
// between the pages. Addresses outside the pages go to OpenExternal.
class THelpForm final : public QWidget {
    Q_OBJECT
public:
    THelpForm(QWidget *Parent, std::function<void(const QUrl &)> OpenExternal);
    THelpForm(const THelpForm &) = delete;
    THelpForm &operator=(const THelpForm &) = delete;

    // Shows the page file and brings the window to the front.
    void ShowPage(const QString &FileName);
    // The names of the buttons, in the language of the pages.
    void SetTexts(const QString &Back, const QString &Forward, const QString &Contents);

    QTextBrowser *Browser = nullptr;
    QAction *BackAction = nullptr;
    QAction *ForwardAction = nullptr;
    QAction *HomeAction = nullptr;

private:
    void LinkClicked(const QUrl &Url);

    std::function<void(const QUrl &)> FOpenExternal;
    QUrl FHomePage;
};

} // namespace rendolia
