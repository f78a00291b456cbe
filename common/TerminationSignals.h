#pragma once

#include <QObject>

class QSocketNotifier;

namespace rendolia {

// Turns SIGTERM, SIGINT and SIGHUP (logout, shutdown, Ctrl+C) into a Qt
// signal on the thread that made the object, so the program can end its run
// in order instead of dying in the middle of it. One object at a time.
class TTerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TTerminationSignals(QObject *Parent = nullptr);
    ~TTerminationSignals() override;
    TTerminationSignals(const TTerminationSignals &) = delete;
    TTerminationSignals &operator=(const TTerminationSignals &) = delete;

signals:
    void Received(int Signal);

private:
    void ReadSignal();
    QSocketNotifier *FNotifier = nullptr;
};

} // namespace rendolia
