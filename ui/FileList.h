#pragma once

#include <QModelIndex>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QListView;
class QPushButton;

namespace rendolia {

class TConversionQueue;

// The list of files to convert, shown when more than one is chosen: each
// file's name and where it stands, a button to take out the chosen waiting
// and missing files and one to clear the finished ones.
class TFileList final : public QWidget {
    Q_OBJECT
public:
    // How a file's state reads in the window's language.
    struct TTexts {
        QString Waiting;
        QString Converting; // %1: the percentage text, or empty while unknown
        QString Converted;
        QString EndedShort; // after Converted: %1 where the source ended, %2 the length it announced
        QString Failed;
        QString FailedBecause; // %1: the engine's reason
        QString SourceGone;    // the reason of a file whose source went while it waited
        QString Line = QStringLiteral("%1 — %2"); // %1: the file's name, %2: its state
        QString Skipped;
        QString Missing; // a kept list's file gone since
        QString Remove;
        QString ClearFinished;
        std::function<QString(int)> Percent;
    };

    TFileList(TConversionQueue &Queue, QWidget *Parent = nullptr);
    void SetTexts(const TTexts &Texts);
    // A row as the list shows it, and its tool tip.
    QString RowText(const QModelIndex &Index) const;
    QString RowToolTip(const QModelIndex &Index) const;
    // Taking out and clearing are closed while the list is converted.
    void SetLocked(bool Locked);
    // A control of the list's that stays open while it converts, at the start of the buttons' row.
    void PutBesideButtons(QWidget *Control);

private:
    void UpdateButtons();
    // The chosen waiting files go; the others stay.
    void RemoveSelected();

    TConversionQueue &FQueue;
    QListView *FView = nullptr;
    QPushButton *FRemove = nullptr;
    QPushButton *FClear = nullptr;
    QHBoxLayout *FButtons = nullptr;
    TTexts FTexts;
    bool FLocked = false;
};

} // namespace rendolia
