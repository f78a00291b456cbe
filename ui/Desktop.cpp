#include "Desktop.h"

#include "Product.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSoundEffect>
#include <QUrl>

namespace rendolia {

namespace {

// A modal box whose text is shown as it stands, never as markup.
void ShowBox(QWidget *Parent, QMessageBox::Icon Icon, const QString &Text)
{
    QMessageBox Box(Icon, QString::fromUtf8(ApplicationTitle), Text, QMessageBox::Ok, Parent);
    Box.setTextFormat(Qt::PlainText);
    Box.exec();
}

} // namespace

void TDesktop::ShowMessage(QWidget *Parent, const QString &Text)
{
    ShowBox(Parent, QMessageBox::NoIcon, Text);
}

void TDesktop::ShowError(QWidget *Parent, const QString &Text)
{
    ShowBox(Parent, QMessageBox::Critical, Text);
}

QString TDesktop::ChooseSourceFile(QWidget *Parent, const QString &Title, const QString &Filter)
{
    return QFileDialog::getOpenFileName(Parent, Title, QString(), QtFileFilter(Filter));
}

void TDesktop::PlaySoundCue(const QString &FileName, bool Enabled)
{
    if (!Enabled)
        return;
    if (!QFileInfo(FileName).isFile()) {
        QApplication::beep();
        return;
    }
    // One effect per cue; it goes once it has played or failed to load.
    auto *Effect = new QSoundEffect(qApp);
    QObject::connect(Effect, &QSoundEffect::playingChanged, Effect, [Effect] {
        if (!Effect->isPlaying())
            Effect->deleteLater();
    });
    QObject::connect(Effect, &QSoundEffect::statusChanged, Effect, [Effect] {
        if (Effect->status() == QSoundEffect::Error)
            Effect->deleteLater();
    });
    Effect->setSource(QUrl::fromLocalFile(FileName));
    Effect->play();
}

QString QtFileFilter(const QString &Filter)
{
    const QStringList Parts = Filter.split(u'|');
    QStringList Entries;
    for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
        QStringList Patterns = Parts[I + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &Pattern : Patterns)
            if (Pattern == u"*.*")
                Pattern = QStringLiteral("*"); // all files, also those without a dot
        // The dialog shows the patterns itself: a list in the description would show twice.
        QString Description = Parts[I].trimmed();
        if (Description.endsWith(u')') && Description.lastIndexOf(QStringLiteral(" (")) > 0)
            Description.truncate(Description.lastIndexOf(QStringLiteral(" (")));
        Entries << Description + QStringLiteral(" (") + Patterns.join(u' ') + u')';
    }
    return Entries.join(QStringLiteral(";;"));
}

} // namespace rendolia
