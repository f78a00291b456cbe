#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace rendolia::test {

// The longest time this thread's event loop went without turning, from the last
// Restart: a timer that should tick every few milliseconds notes each late tick.
// The test's own work between its waits counts too, so Restart after it.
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
        FLongest = 0;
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
        FLongest = std::max(FLongest, Now - FLast);
        FLast = Now;
    }
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    qint64 FLongest = 0;
};

} // namespace rendolia::test
