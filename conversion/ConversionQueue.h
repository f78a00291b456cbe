#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace rendolia {

// Where a file of the list stands.
// Missing: a kept list's file that was gone at the start, never converted.
enum class TQueueState { Waiting, Converting, Converted, Failed, Skipped, Missing };

struct TQueueItem {
    QString Source;
    TQueueState State = TQueueState::Waiting;
    QString Reason;   // why it failed or was skipped
    int Percent = -1; // measured progress while converting
    bool Larger = false; // converted into a file larger than its source
    // Converted from a source that ended before the length it announced: where
    // it ended and that length, in seconds; -1 otherwise.
    double EndedAt = -1;
    double Announced = -1;
    QString Output;      // the new file's path: the one to come while waiting, else the one made or met
    QString Made;        // the last file this list made from it, kept when it waits again
    // Failed because, when its turn came, its source was gone or no longer a file it takes.
    bool SourceGone = false;
    QString Identity; // the file's device and inode when it came; empty where unknown
};

// The files to convert in one go, in the order they came, each at most once.
// A list model, so a view shows it; the window reads and moves it through
// the methods here.
class TConversionQueue final : public QAbstractListModel {
    Q_OBJECT
public:
    enum TRole {
        StateRole = Qt::UserRole,
        ReasonRole,
        PercentRole,
        SourceRole,
        OutputRole,
        EndedAtRole,
        AnnouncedRole,
        SourceGoneRole
    };

    // Appends the files not yet in the list; the ones already there, by the same path or
    // as the same file under another name (a link), are left out. Returns how many were added.
    int Add(const QStringList &Sources);
    // Appends kept rows as they stand, but for files already in the list.
    void Restore(const QList<TQueueItem> &Items);
    const QList<TQueueItem> &Items() const { return FItems; }
    // Only a waiting or missing file goes.
    bool Remove(int Row);
    // Converted, failed, skipped and missing files go.
    void ClearFinished();
    // For other choices: every file but the one converting and the missing ones waits, its output named anew by
    // Rule from its source; where that is the file the list made from it, which stays,
    // the next free name beside it.
    void ReopenAll(const std::function<QString(const QString &)> &Rule);
    // Each waiting file without an output gets Rule's.
    void NameOutputs(const std::function<QString(const QString &)> &Rule);
    void SetOutput(int Row, const QString &Output);
    void Clear();

    int Count() const { return int(FItems.size()); }
    const TQueueItem &At(int Row) const { return FItems[Row]; }
    // The first waiting file, or -1.
    int NextWaiting() const;
    bool HasWaiting() const { return NextWaiting() >= 0; }
    void SetState(int Row, TQueueState State, const QString &Reason = QString());
    void SetPercent(int Row, int Percent);
    void SetLarger(int Row);
    void SetEndedShort(int Row, double EndedAt, double Announced);
    // Failed without a run: the source was no longer there to convert.
    void SetSourceGone(int Row);

    struct TSummary {
        int Converted = 0;
        int Skipped = 0;
        int Failed = 0;
        int Larger = 0; // of the converted
        int Missing = 0;
    };
    TSummary Summary() const;

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;

private:
    QList<TQueueItem> FItems;
    QSet<QString> FSources;
    QSet<QString> FIdentities;
    void Forget(const TQueueItem &Item);
};

} // namespace rendolia
