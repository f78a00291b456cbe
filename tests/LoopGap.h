#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace rendolia::test {

// The longest time this thread's event loop went without turning, from the last
// Restart: a timer that should tick every few milliseconds notes each late tick.
// The test's own work between its waits counts too, so Restart after it. Time the
// thread was ready but waited for a processor (a machine busy with other tests) is
// not the program's and is left out; time it worked or was blocked counts.
class TLoopGap final : public QObject {
public:
    TLoopGap()
    {
        FTimer.setTimerType(Qt::PreciseTimer);
        connect(&FTimer, &QTimer::timeout, this, &TLoopGap::Tick);
        FTimer.start(5);
        Restart();
    }
    void Restart()
    {
        FClock.start();
        FLast = 0;
        FLastQueued = QueuedMs();
        FLongest = 0;
    }
    // The test's own work between these two, in a handler the loop runs, is not counted.
    void Pause() { Tick(); }
    void Resume()
    {
        FLast = FClock.elapsed();
        FLastQueued = QueuedMs();
    }
    qint64 LongestMs()
    {
        Tick();
        return FLongest;
    }

private:
    void Tick()
    {
        const qint64 Now = FClock.elapsed();
        const qint64 Queued = QueuedMs();
        FLongest = std::max(FLongest, Now - FLast - (Queued - FLastQueued));
        FLast = Now;
        FLastQueued = Queued;
    }
    // How long this thread has waited on the run queue, from the scheduler's account.
    static qint64 QueuedMs()
    {
        QFile Account(QStringLiteral("/proc/thread-self/schedstat"));
        if (!Account.open(QIODevice::ReadOnly))
            return 0;
        return Account.readAll().split(' ').value(1).toLongLong() / 1000000;
    }
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    qint64 FLastQueued = 0;
    qint64 FLongest = 0;
};

} // namespace rendolia::test
