#pragma once

#include <QLineEdit>
#include <QPoint>

#include <functional>

class QMimeData;

namespace rendolia {

// A line edit that takes files dropped from the file manager and hands their
// full paths to its owner: one file as one, several as a list. It never
// changes its own text on a drop.
class TssDropFileEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit TssDropFileEdit(QWidget *Parent = nullptr);

    bool AcceptFile() const { return FAcceptFile; }
    void SetAcceptFile(bool Accept);

    // Which files the owner takes, judged while they are dragged over the box,
    // so that the cursor already tells; every file when none is set.
    void SetFileCheck(std::function<bool(const QString &)> Check) { FFileCheck = std::move(Check); }

    // The full path when the data is exactly one local file, else empty text.
    static QString DroppedFile(const QMimeData *Data);
    // Every local file of the data, each once, in the order dragged.
    static QStringList DroppedFiles(const QMimeData *Data);

signals:
    void OnDropFile(const QString &FileName, const QPoint &DropPoint);
    // Several files at once, whether the owner takes them or not.
    void OnDropFiles(const QStringList &FileNames);

protected:
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dragMoveEvent(QDragMoveEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;

private:
    bool FAcceptFile = true;
    std::function<bool(const QString &)> FFileCheck;
};

} // namespace rendolia
