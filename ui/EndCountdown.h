#pragma once

#include <QDialog>

#include <chrono>

class QLabel;
class QTimer;

namespace rendolia {

// The last word before the machine is suspended or powered off: what will
// happen and in how many seconds, counted down. Cancel has the focus, so Escape,
// Enter or Space each call it off; when the count reaches 0 the dialog is accepted.
class TEndCountdown final : public QDialog {
    Q_OBJECT
public:
    // Text: %1 the seconds left. Second: how long one second of the count lasts.
    TEndCountdown(const QString &Text, int Seconds, std::chrono::milliseconds Second, QWidget *Parent);
    int SecondsLeft() const { return FLeft; }

private:
    void Tick();

    QString FText;
    int FLeft = 0;
    QLabel *FLabel = nullptr;
    QTimer *FTimer = nullptr;
};

} // namespace rendolia
