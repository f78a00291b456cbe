#include "Notifications.h"

#include "Product.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace rendolia {

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
const QString OpenAction = QStringLiteral("open");
const QString ShowAction = QStringLiteral("show");
// A server being started by D-Bus activation may take a while; the notice is not worth more.
constexpr int ServerTimeoutMs = 5000;

} // namespace

TNotifications::TNotifications()
{
    QDBusConnection Bus = QDBusConnection::sessionBus();
    Bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                SLOT(ActionInvoked(uint, QString)));
    Bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                SLOT(NotificationClosed(uint, uint)));
}

void TNotifications::Send(QObject *Context, const TNotice &Notice)
{
    QDBusConnection Bus = QDBusConnection::sessionBus();
    if (!Bus.isConnected())
        return;
    if (!Notice.Open) {
        SendWith(Context, Notice, false);
        return;
    }
    const QDBusMessage Ask = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("GetCapabilities"));
    auto *Watcher = new QDBusPendingCallWatcher(Bus.asyncCall(Ask, ServerTimeoutMs), this);
    QPointer<QObject> Owner(Context);
    connect(Watcher, &QDBusPendingCallWatcher::finished, this, [this, Owner, Notice](QDBusPendingCallWatcher *Done) {
        Done->deleteLater();
        const QDBusPendingReply<QStringList> Capabilities = *Done;
        if (Capabilities.isError() || !Owner)
            return; // no server: nothing to tell, and nothing to wait for
        SendWith(Owner, Notice, Capabilities.value().contains(QStringLiteral("actions")));
    });
}

void TNotifications::SendWith(QObject *Context, const TNotice &Notice, bool WithActions)
{
    QStringList Actions;
    if (WithActions)
        Actions << OpenAction << Notice.OpenText << ShowAction << Notice.ShowText;
    QDBusMessage Call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    Call << QString::fromUtf8(ApplicationTitle) << uint(0) << QStringLiteral("com.rendolia.Rendolia") << Notice.Title
         << Notice.Body << Actions
         << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("com.rendolia.Rendolia")}} << int(-1);
    auto *Watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(Call, ServerTimeoutMs), this);
    if (!WithActions) {
        connect(Watcher, &QDBusPendingCallWatcher::finished, Watcher, &QObject::deleteLater);
        return;
    }
    QPointer<QObject> Owner(Context);
    connect(Watcher, &QDBusPendingCallWatcher::finished, this, [this, Owner, Notice](QDBusPendingCallWatcher *Done) {
        Done->deleteLater();
        const QDBusPendingReply<uint> Id = *Done;
        if (!Id.isError() && Owner)
            FShown.insert(Id.value(), {Owner, Notice});
    });
}

void TNotifications::ActionInvoked(uint Id, const QString &Action)
{
    const auto Found = FShown.constFind(Id);
    if (Found == FShown.constEnd() || !Found->Context)
        return;
    const TNotice Notice = Found->Notice;
    if (Action == OpenAction && Notice.Open)
        Notice.Open();
    else if (Action == ShowAction && Notice.ShowInFolder)
        Notice.ShowInFolder();
}

void TNotifications::NotificationClosed(uint Id, uint)
{
    FShown.remove(Id);
}

void SendLauncherProgress(int Percent)
{
    QDBusConnection Bus = QDBusConnection::sessionBus();
    if (!Bus.isConnected())
        return;
    QDBusMessage Update = QDBusMessage::createSignal(QStringLiteral("/com/rendolia/Rendolia"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    QVariantMap Properties{{QStringLiteral("progress-visible"), Percent >= 0}};
    if (Percent >= 0)
        Properties.insert(QStringLiteral("progress"), Percent / 100.0);
    Update << QStringLiteral("application://com.rendolia.Rendolia.desktop") << Properties;
    Bus.send(Update);
}

} // namespace rendolia
