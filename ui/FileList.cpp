#include "FileList.h"

#include "ConversionQueue.h"
#include "CountTexts.h"
#include "extFunc.h"

#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QShortcut>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

namespace rendolia {

namespace {

// Each row as the list tells it: "name — state", the full path and a failure's reason as the tool tip.
class TFileDelegate final : public QStyledItemDelegate {
public:
    TFileDelegate(const TFileList &List, QObject *Parent) : QStyledItemDelegate(Parent), FList(List) {}

    bool helpEvent(QHelpEvent *Event, QAbstractItemView *View, const QStyleOptionViewItem &Option,
                   const QModelIndex &Index) override
    {
        if (Event->type() != QEvent::ToolTip || !Index.isValid())
            return QStyledItemDelegate::helpEvent(Event, View, Option, Index);
        QToolTip::showText(Event->globalPos(), FList.RowToolTip(Index), View);
        return true;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        Option->text = FList.RowText(Index);
    }

private:
    const TFileList &FList;
};

// The queue as the view shows it: a screen reader reads each row as the eye sees it,
// with its state, and its tool tip as the row's description.
class TFileRows final : public QIdentityProxyModel {
public:
    TFileRows(const TFileList &List, QObject *Parent) : QIdentityProxyModel(Parent), FList(List) {}

    QVariant data(const QModelIndex &Index, int Role) const override
    {
        if (Index.isValid() && Role == Qt::AccessibleTextRole)
            return FList.RowText(mapToSource(Index));
        if (Index.isValid() && Role == Qt::AccessibleDescriptionRole)
            return FList.RowToolTip(mapToSource(Index));
        return QIdentityProxyModel::data(Index, Role);
    }

private:
    const TFileList &FList;
};

} // namespace

TFileList::TFileList(TConversionQueue &Queue, QWidget *Parent) : QWidget(Parent), FQueue(Queue)
{
    FView = new QListView(this);
    FView->setObjectName(QStringLiteral("FileListView"));
    auto *Rows = new TFileRows(*this, this);
    Rows->setSourceModel(&FQueue);
    FView->setModel(Rows);
    FView->setItemDelegate(new TFileDelegate(*this, FView));
    FView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FView->setUniformItemSizes(true); // a thousand files lay out at once
    FView->setTextElideMode(Qt::ElideMiddle);
    // Six files in sight; the rest scroll.
    FView->setFixedHeight(FView->fontMetrics().lineSpacing() * 6 + 2 * FView->frameWidth() + 4);
    FRemove = new QPushButton(this);
    FRemove->setObjectName(QStringLiteral("RemoveFileBitBtn"));
    FClear = new QPushButton(this);
    FClear->setObjectName(QStringLiteral("ClearFinishedBitBtn"));
    auto *Buttons = FButtons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(FRemove);
    Buttons->addWidget(FClear);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(FView);
    Layout->addLayout(Buttons);

    connect(FRemove, &QPushButton::clicked, this, &TFileList::RemoveSelected);
    // Delete in the list does what the button does.
    auto *Delete = new QShortcut(QKeySequence::Delete, FView);
    Delete->setContext(Qt::WidgetShortcut);
    connect(Delete, &QShortcut::activated, this, [this] {
        if (FRemove->isEnabled())
            RemoveSelected();
    });
    connect(FClear, &QPushButton::clicked, &FQueue, &TConversionQueue::ClearFinished);
    connect(FView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TFileList::UpdateButtons);
    connect(&FQueue, &QAbstractItemModel::dataChanged, this, &TFileList::UpdateButtons);
    connect(&FQueue, &QAbstractItemModel::rowsInserted, this, &TFileList::UpdateButtons);
    connect(&FQueue, &QAbstractItemModel::rowsRemoved, this, &TFileList::UpdateButtons);
    connect(&FQueue, &QAbstractItemModel::modelReset, this, &TFileList::UpdateButtons);
    UpdateButtons();
}

QString TFileList::RowText(const QModelIndex &Index) const
{
    const auto State = TQueueState(Index.data(TConversionQueue::StateRole).toInt());
    const int Percent = Index.data(TConversionQueue::PercentRole).toInt();
    QString Said;
    switch (State) {
    case TQueueState::Waiting: Said = FTexts.Waiting; break;
    case TQueueState::Converting:
        // A language may put the share in brackets ("wird konvertiert (%1)"): none yet, no brackets.
        Said = FillTemplate(FTexts.Converting, Percent >= 0 && FTexts.Percent ? FTexts.Percent(Percent) : QString())
                   .remove(QStringLiteral("()"))
                   .trimmed();
        break;
    case TQueueState::Converted:
        Said = FTexts.Converted;
        if (const double EndedAt = Index.data(TConversionQueue::EndedAtRole).toDouble(); EndedAt >= 0)
            Said += QStringLiteral(" · ")
                    + FillTemplate(FTexts.EndedShort, ClockText(EndedAt),
                                   ClockText(Index.data(TConversionQueue::AnnouncedRole).toDouble()));
        break;
    // The engine's reason is its own English line: it goes in the tool tip, after the program's words.
    case TQueueState::Failed: Said = FillTemplate(FTexts.Failed, QString()).trimmed(); break;
    case TQueueState::Skipped: Said = FTexts.Skipped; break;
    case TQueueState::Missing: Said = FTexts.Missing; break;
    }
    return FillTemplate(FTexts.Line, Index.data().toString(), Said);
}

void TFileList::RemoveSelected()
{
    QList<int> Rows;
    for (const QModelIndex &Index : FView->selectionModel()->selectedRows())
        Rows << Index.row();
    std::sort(Rows.begin(), Rows.end(), std::greater<int>());
    for (int Row : Rows)
        FQueue.Remove(Row);
}

QString TFileList::RowToolTip(const QModelIndex &Index) const
{
    QString Tip = Index.data(TConversionQueue::SourceRole).toString();
    // Where its new file goes, or went.
    const QString Output = Index.data(TConversionQueue::OutputRole).toString();
    const auto State = TQueueState(Index.data(TConversionQueue::StateRole).toInt());
    if (!Output.isEmpty() && State != TQueueState::Failed && State != TQueueState::Missing)
        Tip += QStringLiteral("\n\u2192 ") + Output;
    const QString Reason = Index.data(TConversionQueue::SourceGoneRole).toBool()
                               ? FTexts.SourceGone
                               : Index.data(TConversionQueue::ReasonRole).toString();
    if (TQueueState(Index.data(TConversionQueue::StateRole).toInt()) == TQueueState::Failed && !Reason.isEmpty())
        Tip += u'\n' + FillTemplate(FTexts.FailedBecause, Reason);
    return Tip;
}

void TFileList::SetTexts(const TTexts &Texts)
{
    FTexts = Texts;
    FRemove->setText(Texts.Remove);
    FClear->setText(Texts.ClearFinished);
    FView->viewport()->update();
}

void TFileList::SetLocked(bool Locked)
{
    FLocked = Locked;
    UpdateButtons();
}

void TFileList::PutBesideButtons(QWidget *Control)
{
    FButtons->insertWidget(0, Control);
    // Tab reaches it where the eye does: after the files, before the buttons.
    setTabOrder(FView, Control);
    setTabOrder(Control, FRemove);
}

void TFileList::UpdateButtons()
{
    bool Removable = false;
    for (const QModelIndex &Index : FView->selectionModel()->selectedRows()) {
        const TQueueState State = FQueue.At(Index.row()).State;
        Removable = Removable || State == TQueueState::Waiting || State == TQueueState::Missing;
    }
    const TConversionQueue::TSummary Sum = FQueue.Summary();
    FRemove->setEnabled(!FLocked && Removable);
    FClear->setEnabled(!FLocked && Sum.Converted + Sum.Skipped + Sum.Failed + Sum.Missing > 0);
}

} // namespace rendolia
