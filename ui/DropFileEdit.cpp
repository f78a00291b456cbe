#include "DropFileEdit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace rendolia {

TssDropFileEdit::TssDropFileEdit(QWidget *Parent) : QLineEdit(Parent)
{
    SetAcceptFile(true);
}

void TssDropFileEdit::SetAcceptFile(bool Accept)
{
    FAcceptFile = Accept;
    // Not even text drops: the box is no drop target at all without AcceptFile.
    setAcceptDrops(Accept);
}

QString TssDropFileEdit::DroppedFile(const QMimeData *Data)
{
    const QStringList Files = DroppedFiles(Data);
    return Files.size() == 1 && Data->urls().size() == 1 ? Files.first() : QString();
}

QStringList TssDropFileEdit::DroppedFiles(const QMimeData *Data)
{
    QStringList Files;
    if (!Data || !Data->hasUrls())
        return Files;
    for (const QUrl &Url : Data->urls()) {
        const QString Path = Url.isLocalFile() ? Url.toLocalFile() : QString();
        if (!Path.isEmpty() && QFileInfo(Path).isFile() && !Files.contains(Path))
            Files << Path;
    }
    return Files;
}

void TssDropFileEdit::dragEnterEvent(QDragEnterEvent *Event)
{
    dragMoveEvent(Event);
}

void TssDropFileEdit::dragMoveEvent(QDragMoveEvent *Event)
{
    // Taken when any of the files is: the others are named, not lost in silence.
    const QStringList Files = FAcceptFile ? DroppedFiles(Event->mimeData()) : QStringList();
    const bool Taken = std::any_of(Files.begin(), Files.end(),
                                   [this](const QString &File) { return !FFileCheck || FFileCheck(File); });
    if (Taken)
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TssDropFileEdit::dropEvent(QDropEvent *Event)
{
    const QStringList Files = FAcceptFile ? DroppedFiles(Event->mimeData()) : QStringList();
    if (Files.isEmpty()) {
        Event->ignore();
        return;
    }
    Event->acceptProposedAction();
    if (Files.size() == 1)
        emit OnDropFile(Files.first(), Event->position().toPoint());
    else
        emit OnDropFiles(Files);
}

} // namespace rendolia
