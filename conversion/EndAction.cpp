/*
 * Decides what follows a press of Convert and passes a suspend or power-off request to login1 over
 * the system bus. The verdict depends only on the choice and the summary. The request returns at
 * once, and a refusal arrives later through the Refused signal.
 */
#include "EndAction.h"

#include "ConversionSession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace rendolia {

TEndVerdict EndVerdict(TEndAction Chosen, const TSessionSummary &Summary)
{
    // Tested before the failures: a stopped list gives None even if files of this press failed.
    if (Chosen == TEndAction::Nothing || Summary.Single || Summary.Stopped)
        return TEndVerdict::None;
    // Earlier presses' failures are known already; a new one is told before anything else.
    return Summary.FailedThisPress > 0 ? TEndVerdict::StaysOn : TEndVerdict::Run;
}

void TMachinePower::Ask(TEndAction Action)
{
    if (Action == TEndAction::Nothing)
        return;
    QDBusMessage Call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"),
        Action == TEndAction::Suspend ? QStringLiteral("Suspend") : QStringLiteral("PowerOff"));
    Call << true; // interactive
    QDBusConnection Bus = QDBusConnection::systemBus();
    if (!Bus.isConnected()) {
        // Told as an answer would be: after this call.
        QMetaObject::invokeMethod(
            this, [this, Action, Reason = Bus.lastError().message()] { emit Refused(Action, Reason); },
            Qt::QueuedConnection);
        return;
    }
    // The watcher is a child of this object, so no answer is delivered once the object is gone.
    // Success emits nothing.
    auto *Watcher = new QDBusPendingCallWatcher(Bus.asyncCall(Call), this);
    connect(Watcher, &QDBusPendingCallWatcher::finished, this, [this, Action](QDBusPendingCallWatcher *Done) {
        Done->deleteLater();
        if (Done->isError())
            emit Refused(Action, Done->error().message());
    });
}

} // namespace rendolia
