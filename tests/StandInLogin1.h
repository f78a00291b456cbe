#pragma once

// A stand-in login1 on the test's private bus, which the program takes for the
// system bus: it hands out sleep inhibitors and sees each one let go, and notes
// each call to suspend or power off the machine.
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QSocketNotifier>
#include <QStringList>
#include <QtGlobal>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace rendolia::test {

namespace {

// The program's system bus is the test's private bus, where the stand-ins answer;
// set before anything in the process opens a bus.
void UsePrivateBusAsSystemBus()
{
    if (qEnvironmentVariable("RENDOLIA_PRIVATE_BUS") == u"1")
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", qgetenv("DBUS_SESSION_BUS_ADDRESS"));
}
Q_CONSTRUCTOR_FUNCTION(UsePrivateBusAsSystemBus)

} // namespace

// The stand-ins' own connection to the private bus: the services and objects it
// serves go again with it.
class TStandInBus {
public:
    TStandInBus() : FBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, Name())) {}
    ~TStandInBus()
    {
        for (const QString &Service : std::as_const(FServices))
            FBus.unregisterService(Service);
        for (const QString &Path : std::as_const(FPaths))
            FBus.unregisterObject(Path, QDBusConnection::UnregisterTree);
    }
    TStandInBus(const TStandInBus &) = delete;
    TStandInBus &operator=(const TStandInBus &) = delete;
    static QString Name() { return QStringLiteral("stand-ins"); }
    bool IsConnected() const { return FBus.isConnected(); }
    bool Serve(QObject *StandIn, const QString &Service, const QString &Path)
    {
        if (!FBus.registerObject(Path, StandIn, QDBusConnection::ExportAllSlots) || !FBus.registerService(Service))
            return false;
        FServices << Service;
        FPaths << Path;
        return true;
    }

private:
    QDBusConnection FBus;
    QStringList FServices;
    QStringList FPaths;
};

// login1's Manager: each Inhibit gets a pipe's write end, and its read end sees
// when the last copy is closed. Answers wait while Delay is set.
class TLogin1 final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QStringList Asked; // "what|who|why|mode"
    QStringList Held;  // the reasons of inhibitors not yet let go
    int Closed = 0;
    bool Delay = false;
    bool Refuse = false;      // inhibitors, as its policy may
    QStringList Power;        // "Suspend|true", "PowerOff|false": each call, with its interactive flag
    bool RefusePower = false; // suspending and powering off, as its policy may

    ~TLogin1() override
    {
        for (const TInhibitor &Inhibitor : FInhibitors)
            ::close(Inhibitor.ReadEnd);
    }
    bool Serve(TStandInBus &Bus)
    {
        return Bus.Serve(this, QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"));
    }
    void Answer()
    {
        for (const auto &[Call, Why] : std::exchange(FWaiting, {}))
            Grant(Call, Why);
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &What, const QString &Who, const QString &Why, const QString &Mode)
    {
        Asked << QStringList{What, Who, Why, Mode}.join(u'|');
        setDelayedReply(true);
        FWaiting.append({message(), Why});
        if (!Delay)
            Answer();
        return {};
    }
    void Suspend(bool Interactive) { Powered(QStringLiteral("Suspend"), Interactive); }
    void PowerOff(bool Interactive) { Powered(QStringLiteral("PowerOff"), Interactive); }

private:
    struct TInhibitor {
        int ReadEnd = -1;
        QSocketNotifier *Notifier = nullptr;
    };
    void Powered(const QString &Call, bool Interactive)
    {
        Power << Call + (Interactive ? QStringLiteral("|true") : QStringLiteral("|false"));
        if (RefusePower)
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                           QStringLiteral("Permission denied"));
    }
    void Grant(const QDBusMessage &Call, const QString &Why)
    {
        QDBusConnection Bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, TStandInBus::Name());
        if (Refuse) {
            Bus.send(Call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                           QStringLiteral("Permission denied")));
            return;
        }
        int Ends[2];
        if (::pipe2(Ends, O_CLOEXEC | O_NONBLOCK) != 0)
            qFatal("no pipe");
        Bus.send(Call.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(Ends[1]))));
        ::close(Ends[1]);
        Held << Why;
        auto *Notifier = new QSocketNotifier(Ends[0], QSocketNotifier::Read, this);
        FInhibitors << TInhibitor{Ends[0], Notifier};
        connect(Notifier, &QSocketNotifier::activated, this, [this, Notifier, Ends, Why] {
            char Byte;
            if (::read(Ends[0], &Byte, 1) != 0)
                return;
            Notifier->setEnabled(false);
            Held.removeOne(Why);
            ++Closed;
        });
    }
    QList<std::pair<QDBusMessage, QString>> FWaiting;
    QList<TInhibitor> FInhibitors;
};

// A converter that waits for "<source>.go" before it ends: "fail" in the source's name fails.
inline const QByteArray GatedConverter = "for a in \"$@\"; do last=$a; done; src=$2\n"
                                         "while [ ! -e \"$src.go\" ]; do sleep 0.05; done\n"
                                         "case \"$src\" in *fail*) echo 'Invalid data found' >&2; exit 1;; esac\n"
                                         "printf video > \"$last\"";

} // namespace rendolia::test
