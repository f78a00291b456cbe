#pragma once

#include "Desktop.h"

#include <QHash>
#include <QObject>
#include <QPointer>

namespace rendolia {

// The desktop's notification service (org.freedesktop.Notifications): a
// notice is sent without waiting, with actions only where the server takes
// them, and an action invoked later runs what the notice offered.
class TNotifications final : public QObject {
    Q_OBJECT
public:
    TNotifications();
    void Send(QObject *Context, const TNotice &Notice);

private slots:
    void ActionInvoked(uint Id, const QString &Action);
    void NotificationClosed(uint Id, uint Reason);

private:
    void SendWith(QObject *Context, const TNotice &Notice, bool WithActions);

    struct TPending {
        QPointer<QObject> Context;
        TNotice Notice;
    };
    QHash<uint, TPending> FShown;
};

// The task bar entry's progress (com.canonical.Unity.LauncherEntry), for the
// program's desktop entry; a signal that nobody needs to hear.
void SendLauncherProgress(int Percent);

} // namespace rendolia
