#include "ConversionQueue.h"

#include "OutputNaming.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace rendolia {

namespace {

// The file a path names now, links followed; empty when it names none.
QString IdentityOf(const QString &Path)
{
    struct stat Status {};
    if (::stat(QFile::encodeName(Path).constData(), &Status) != 0)
        return QString();
    return QStringLiteral("%1:%2").arg(quint64(Status.st_dev)).arg(quint64(Status.st_ino));
}

} // namespace

int TConversionQueue::Add(const QStringList &Sources)
{
    QList<TQueueItem> New;
    for (const QString &Source : Sources) {
        // The same file named twice, also by another spelling of its path, is one file.
        const QString Key = QFileInfo(Source).absoluteFilePath();
        if (Source.isEmpty() || FSources.contains(Key))
            continue;
        const QString Identity = IdentityOf(Key);
        if (!Identity.isEmpty() && FIdentities.contains(Identity))
            continue;
        FSources.insert(Key);
        if (!Identity.isEmpty())
            FIdentities.insert(Identity);
        TQueueItem Item;
        Item.Source = Key;
        Item.Identity = Identity;
        New.append(Item);
    }
    if (New.isEmpty())
        return 0;
    beginInsertRows(QModelIndex(), Count(), Count() + int(New.size()) - 1);
    FItems.append(New);
    endInsertRows();
    return int(New.size());
}

void TConversionQueue::Restore(const QList<TQueueItem> &Items)
{
    QList<TQueueItem> New;
    for (TQueueItem Item : Items) {
        if (Item.Source.isEmpty() || FSources.contains(Item.Source))
            continue;
        // Which file a path names is asked anew: a kept one may be another by now.
        Item.Identity = IdentityOf(Item.Source);
        if (!Item.Identity.isEmpty() && FIdentities.contains(Item.Identity))
            continue;
        FSources.insert(Item.Source);
        if (!Item.Identity.isEmpty())
            FIdentities.insert(Item.Identity);
        New.append(Item);
    }
    if (New.isEmpty())
        return;
    beginInsertRows(QModelIndex(), Count(), Count() + int(New.size()) - 1);
    FItems.append(New);
    endInsertRows();
}

bool TConversionQueue::Remove(int Row)
{
    if (Row < 0 || Row >= Count()
        || (FItems[Row].State != TQueueState::Waiting && FItems[Row].State != TQueueState::Missing))
        return false;
    beginRemoveRows(QModelIndex(), Row, Row);
    Forget(FItems[Row]);
    FItems.removeAt(Row);
    endRemoveRows();
    return true;
}

void TConversionQueue::ClearFinished()
{
    for (int Row = Count() - 1; Row >= 0; --Row) {
        const TQueueState State = FItems[Row].State;
        if (State == TQueueState::Waiting || State == TQueueState::Converting)
            continue;
        beginRemoveRows(QModelIndex(), Row, Row);
        Forget(FItems[Row]);
        FItems.removeAt(Row);
        endRemoveRows();
    }
}

void TConversionQueue::Forget(const TQueueItem &Item)
{
    FSources.remove(Item.Source);
    FIdentities.remove(Item.Identity);
}

void TConversionQueue::ReopenAll(const std::function<QString(const QString &)> &Rule)
{
    for (int Row = 0; Row < Count(); ++Row) {
        const TQueueItem &Item = FItems[Row];
        if (Item.State == TQueueState::Converting || Item.State == TQueueState::Missing)
            continue;
        QString Output = Rule(Item.Source);
        if (!Item.Made.isEmpty() && Output == Item.Made) {
            const QString Free = NextFreeName(Output);
            if (!Free.isEmpty())
                Output = Free;
        }
        if (Item.State != TQueueState::Waiting)
            SetState(Row, TQueueState::Waiting);
        SetOutput(Row, Output);
    }
}

void TConversionQueue::NameOutputs(const std::function<QString(const QString &)> &Rule)
{
    for (int Row = 0; Row < Count(); ++Row)
        if (FItems[Row].State == TQueueState::Waiting && FItems[Row].Output.isEmpty())
            SetOutput(Row, Rule(FItems[Row].Source));
}

void TConversionQueue::SetOutput(int Row, const QString &Output)
{
    if (Row < 0 || Row >= Count() || FItems[Row].Output == Output)
        return;
    FItems[Row].Output = Output;
    emit dataChanged(index(Row), index(Row), {OutputRole, Qt::ToolTipRole});
}

void TConversionQueue::Clear()
{
    beginResetModel();
    FItems.clear();
    FSources.clear();
    FIdentities.clear();
    endResetModel();
}

int TConversionQueue::NextWaiting() const
{
    for (int Row = 0; Row < Count(); ++Row)
        if (FItems[Row].State == TQueueState::Waiting)
            return Row;
    return -1;
}

void TConversionQueue::SetState(int Row, TQueueState State, const QString &Reason)
{
    if (Row < 0 || Row >= Count())
        return;
    FItems[Row].State = State;
    FItems[Row].Reason = Reason;
    if (State == TQueueState::Converted)
        FItems[Row].Made = FItems[Row].Output;
    FItems[Row].Percent = -1;
    FItems[Row].Larger = false;
    FItems[Row].EndedAt = -1;
    FItems[Row].Announced = -1;
    FItems[Row].SourceGone = false;
    emit dataChanged(index(Row), index(Row));
}

void TConversionQueue::SetSourceGone(int Row)
{
    if (Row < 0 || Row >= Count())
        return;
    FItems[Row].SourceGone = true;
    emit dataChanged(index(Row), index(Row), {SourceGoneRole, Qt::ToolTipRole});
}

void TConversionQueue::SetPercent(int Row, int Percent)
{
    if (Row < 0 || Row >= Count() || FItems[Row].Percent == Percent)
        return;
    FItems[Row].Percent = Percent;
    emit dataChanged(index(Row), index(Row), {PercentRole, Qt::DisplayRole});
}

void TConversionQueue::SetLarger(int Row)
{
    if (Row >= 0 && Row < Count())
        FItems[Row].Larger = true;
}

void TConversionQueue::SetEndedShort(int Row, double EndedAt, double Announced)
{
    if (Row < 0 || Row >= Count())
        return;
    FItems[Row].EndedAt = EndedAt;
    FItems[Row].Announced = Announced;
    emit dataChanged(index(Row), index(Row), {EndedAtRole, AnnouncedRole, Qt::DisplayRole});
}

TConversionQueue::TSummary TConversionQueue::Summary() const
{
    TSummary Sum;
    for (const TQueueItem &Item : FItems) {
        Sum.Converted += Item.State == TQueueState::Converted;
        Sum.Skipped += Item.State == TQueueState::Skipped;
        Sum.Failed += Item.State == TQueueState::Failed;
        Sum.Larger += Item.State == TQueueState::Converted && Item.Larger;
        Sum.Missing += Item.State == TQueueState::Missing;
    }
    return Sum;
}

int TConversionQueue::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : Count();
}

QVariant TConversionQueue::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= Count())
        return QVariant();
    const TQueueItem &Item = FItems[Index.row()];
    switch (Role) {
    case Qt::DisplayRole:
        return QFileInfo(Item.Source).fileName();
    case Qt::ToolTipRole:
    case SourceRole:
        return Item.Source;
    case StateRole:
        return int(Item.State);
    case ReasonRole:
        return Item.Reason;
    case PercentRole:
        return Item.Percent;
    case EndedAtRole:
        return Item.EndedAt;
    case AnnouncedRole:
        return Item.Announced;
    case OutputRole:
        return Item.Output;
    case SourceGoneRole:
        return Item.SourceGone;
    default:
        return QVariant();
    }
}

} // namespace rendolia
