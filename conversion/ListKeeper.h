#pragma once

#include "ListState.h"

#include <QMutex>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace rendolia {

class TCacheFolder;
class TConversionQueue;

// Keeps a window's list in the user's state folder (Ombrix/Rendolia) as it
// changes, for the next start. Each window holds a list of its own under a lock
// that ends with its process: the first window the main list ("list.json"),
// a window beside it the next free one ("list-2.json", ...), so that no window
// writes over another's. Writes come together after a short pause and go to
// disk off the window's thread, each replacing the file whole.
class TListKeeper final : public QObject {
    Q_OBJECT
public:
    // Base: the state folder; the user's ($XDG_STATE_HOME, else ~/.local/state) when empty.
    explicit TListKeeper(const QString &Base = QString(), QObject *Parent = nullptr);
    // What is still to be written is written.
    ~TListKeeper() override;
    TListKeeper(const TListKeeper &) = delete;
    TListKeeper &operator=(const TListKeeper &) = delete;

    // False when no list could be held: nothing is read or kept then.
    bool Claimed() const { return FLockFd >= 0; }
    // The file of this window's list; empty when none is held.
    QString FilePath() const;
    // The list as this window's file holds it: a file that was converting waits again,
    // a file to convert that is gone is missing, a missing one that is back waits.
    // None when there is none; a damaged or foreign file is also none, told in one log line.
    std::optional<TListState> Read() const;
    // From now on each change of Queue is kept, with Choices as they are at the write.
    void Keep(const TConversionQueue &Queue, std::function<TListChoices()> Choices);
    // Something Keep's queue does not tell changed (the choices).
    void Changed();
    // Writes what is pending now and waits until it is on disk.
    void Flush();

private:
    void Hand();
    void WritePending();
    void Write(const TListState &State);

    std::shared_ptr<TCacheFolder> FFolder;
    int FLockFd = -1;
    QString FName; // of the list's file in the folder
    const TConversionQueue *FQueue = nullptr;
    std::function<TListChoices()> FChoices;
    QTimer FPause;
    QThreadPool FWriter;
    QMutex FMutex;                     // guards the two below, shared with the writer
    std::optional<TListState> FPending; // the newest list not yet written
    bool FWriting = false;
    std::atomic<bool> FWriteFailTold{false};
};

// The user's state folder: $XDG_STATE_HOME when it is a full path, else ~/.local/state.
QString StateHome();

} // namespace rendolia
