#pragma once

#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QObject>
#include <QString>

namespace rendolia {

// Keeps the machine from sleeping while the user waits for work: login1's
// "block" inhibitor on the system bus, or the desktop portal's inside a
// sandbox. Asked without waiting; a route that fails gives way to the next,
// and when none is left the work goes on without one, said once in the log.
class TSleepInhibitor final : public QObject {
    Q_OBJECT
public:
    enum class TRoute { Login1, Portal };
    // The routes in the order tried: inside a sandbox the portal first, since
    // the system bus is usually out of reach there.
    static QList<TRoute> RoutesHere();

    explicit TSleepInhibitor(QList<TRoute> Routes = RoutesHere(), QObject *Parent = nullptr);
    // Lets go of what is held.
    ~TSleepInhibitor() override;
    TSleepInhibitor(const TSleepInhibitor &) = delete;
    TSleepInhibitor &operator=(const TSleepInhibitor &) = delete;

    // Asks for an inhibitor that gives Why as its reason; one held already
    // stays until the new one is granted, so there is no gap between two.
    void Hold(const QString &Why);
    // Lets go of what is held; an answer still on its way is let go as it comes.
    void Release();

private:
    // One inhibitor granted: login1's descriptor, or the portal's request.
    struct TGrant {
        TRoute Route = TRoute::Login1;
        QDBusUnixFileDescriptor Descriptor;
        QString Request;
        int Asked = -1; // the Hold it answers
        bool IsValid() const { return Descriptor.isValid() || !Request.isEmpty(); }
    };

    // From Route on; Error tells how the routes before failed.
    void Ask(const QString &Why, int Asked, qsizetype Route, QString Error = QString());
    void Answered(TGrant Grant, const QString &Why, qsizetype Route, const QString &Failure);
    static void LetGo(TGrant &Grant);

    QList<TRoute> FRoutes;
    bool FWanted = false; // between Hold and Release
    bool FToldNone = false;
    int FAsked = 0; // Holds so far
    TGrant FHeld;
};

} // namespace rendolia
