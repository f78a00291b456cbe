#include "DropFileEdit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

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
    if (!Data || !Data->hasUrls())
        return QString();
    const QList<QUrl> Urls = Data->urls();
    if (Urls.size() != 1 || !Urls.first().isLocalFile())
        return QString();
    const QString Path = Urls.first().toLocalFile();
    return QFileInfo(Path).isFile() ? Path : QString();
}

void TssDropFileEdit::dragEnterEvent(QDragEnterEvent *Event)
{
    dragMoveEvent(Event);
}

void TssDropFileEdit::dragMoveEvent(QDragMoveEvent *Event)
{
    const QString FileName = FAcceptFile ? DroppedFile(Event->mimeData()) : QString();
    if (!FileName.isEmpty() && (!FFileCheck || FFileCheck(FileName)))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TssDropFileEdit::dropEvent(QDropEvent *Event)
{
    const QString FileName = FAcceptFile ? DroppedFile(Event->mimeData()) : QString();
    if (FileName.isEmpty()) {
        Event->ignore();
        return;
    }
    Event->acceptProposedAction();
    emit OnDropFile(FileName, Event->position().toPoint());
}

} // namespace rendolia
