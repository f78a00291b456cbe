#include "SleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QPointer>
#include <QVariantMap>

#include <utility>

namespace rendolia {

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
// The portal's flags: suspend and idle, as login1's "sleep:idle".
constexpr uint PortalSuspendAndIdle = 4 | 8;

QDBusConnection BusOf(TSleepInhibitor::TRoute Route)
{
    return Route == TSleepInhibitor::TRoute::Login1 ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
}

QDBusMessage InhibitCall(TSleepInhibitor::TRoute Route, const QString &Why)
{
    if (Route == TSleepInhibitor::TRoute::Login1) {
        QDBusMessage Call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        Call << QStringLiteral("sleep:idle") << QStringLiteral("Rendolia") << Why << QStringLiteral("block");
        return Call;
    }
    QDBusMessage Call =
        QDBusMessage::createMethodCall(PortalService, QStringLiteral("/org/freedesktop/portal/desktop"),
                                       QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
    Call << QString() << PortalSuspendAndIdle << QVariantMap{{QStringLiteral("reason"), Why}};
    return Call;
}

// One route's part of the log line: "login1: <error>; ".
QString RouteFailure(TSleepInhibitor::TRoute Route, const QString &Error)
{
    return (Route == TSleepInhibitor::TRoute::Login1 ? QStringLiteral("login1: ") : QStringLiteral("portal: ")) + Error
           + QStringLiteral("; ");
}

} // namespace

QList<TSleepInhibitor::TRoute> TSleepInhibitor::RoutesHere()
{
    if (QFile::exists(QStringLiteral("/.flatpak-info")))
        return {TRoute::Portal, TRoute::Login1};
    return {TRoute::Login1, TRoute::Portal};
}

TSleepInhibitor::TSleepInhibitor(QList<TRoute> Routes, QObject *Parent) : QObject(Parent), FRoutes(std::move(Routes))
{
}

TSleepInhibitor::~TSleepInhibitor()
{
    Release();
}

void TSleepInhibitor::Hold(const QString &Why)
{
    FWanted = true;
    Ask(Why, ++FAsked, 0);
}

void TSleepInhibitor::Release()
{
    FWanted = false;
    LetGo(FHeld);
}

void TSleepInhibitor::Ask(const QString &Why, int Asked, qsizetype Route, QString Error)
{
    for (; Route < FRoutes.size(); ++Route) {
        QDBusConnection Bus = BusOf(FRoutes[Route]);
        if (!Bus.isConnected()) {
            Error += RouteFailure(FRoutes[Route], Bus.lastError().message());
            continue;
        }
        auto *Watcher = new QDBusPendingCallWatcher(Bus.asyncCall(InhibitCall(FRoutes[Route], Why)));
        // The watcher outlives this object, so that an answer coming after its end is let go too.
        const QPointer<TSleepInhibitor> Self(this);
        const TRoute Kind = FRoutes[Route];
        connect(Watcher, &QDBusPendingCallWatcher::finished, Watcher,
                [Self, Kind, Why, Asked, Route, Error](QDBusPendingCallWatcher *Done) {
                    // The answer's copy of a descriptor goes with it.
                    Done->deleteLater();
                    TGrant Grant;
                    Grant.Route = Kind;
                    Grant.Asked = Asked;
                    if (Kind == TRoute::Login1) {
                        const QDBusPendingReply<QDBusUnixFileDescriptor> Reply = *Done;
                        if (Reply.isValid())
                            Grant.Descriptor = Reply.value();
                    } else {
                        const QDBusPendingReply<QDBusObjectPath> Reply = *Done;
                        if (Reply.isValid())
                            Grant.Request = Reply.value().path();
                    }
                    const QString Failure = Error + RouteFailure(Kind, Done->isError() ? Done->error().message()
                                                                                       : QStringLiteral("no inhibitor"));
                    if (Self)
                        Self->Answered(std::move(Grant), Why, Route, Failure);
                    else
                        LetGo(Grant);
                });
        return;
    }
    // Only the newest Hold's failure is told, and only once.
    if (Asked != FAsked || FToldNone)
        return;
    FToldNone = true;
    Error.chop(2);
    qWarning("Rendolia: no sleep inhibitor, the machine may sleep during the conversion (%s)", qPrintable(Error));
}

void TSleepInhibitor::Answered(TGrant Grant, const QString &Why, qsizetype Route, const QString &Failure)
{
    if (!Grant.IsValid()) {
        // The next route, unless a newer Hold asks for itself.
        if (FWanted && Grant.Asked == FAsked)
            Ask(Why, Grant.Asked, Route + 1, Failure);
        return;
    }
    // Too late, or older than the one held.
    if (!FWanted || Grant.Asked < FHeld.Asked) {
        LetGo(Grant);
        return;
    }
    LetGo(FHeld);
    FHeld = std::move(Grant);
}

void TSleepInhibitor::LetGo(TGrant &Grant)
{
    if (!Grant.Request.isEmpty()) {
        BusOf(Grant.Route).send(QDBusMessage::createMethodCall(PortalService, Grant.Request,
                                                               QStringLiteral("org.freedesktop.portal.Request"),
                                                               QStringLiteral("Close")));
    }
    // The last copy of a descriptor closes it.
    Grant = TGrant();
}

} // namespace rendolia
