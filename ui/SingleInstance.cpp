#include "SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>

namespace rendolia {

namespace {

const QString ServiceName = QStringLiteral("com.rendolia.Rendolia");
const QString ObjectPath = QStringLiteral("/com/rendolia/Rendolia");
const QString InterfaceName = QStringLiteral("com.rendolia.Rendolia");
// A window that does not answer in this time is taken as gone, and this start opens its
// own: a live window answers at once (its thread never stops for long), and a user who
// started the program should not wait on a hung one.
constexpr int HandOverTimeoutMs = 1000;

} // namespace

bool TSingleInstance::Claim()
{
    QDBusConnection Bus = QDBusConnection::sessionBus();
    if (!Bus.isConnected())
        return true;
    if (!Bus.registerObject(ObjectPath, this, QDBusConnection::ExportAllSlots))
        return false;
    if (Bus.registerService(ServiceName))
        return true;
    Bus.unregisterObject(ObjectPath);
    return false;
}

bool TSingleInstance::HandOver(const QStringList &Files)
{
    QDBusConnection Bus = QDBusConnection::sessionBus();
    if (!Bus.isConnected() || !Bus.interface()->isServiceRegistered(ServiceName))
        return false;
    QDBusMessage Call = QDBusMessage::createMethodCall(ServiceName, ObjectPath, InterfaceName, QStringLiteral("Open"));
    Call << Files;
    const QDBusMessage Reply = Bus.call(Call, QDBus::Block, HandOverTimeoutMs);
    return Reply.type() == QDBusMessage::ReplyMessage;
}

void TSingleInstance::Open(const QStringList &Files)
{
    // Only paths: a peer on the bus names files, never commands or options. Which of them
    // are taken is the window's to say; the caller has its answer at once, so a message
    // the window shows never keeps a second start waiting.
    QStringList Paths;
    for (const QString &File : Files)
        if (QFileInfo(File).isAbsolute())
            Paths << File;
    QMetaObject::invokeMethod(this, [this, Paths] { emit FilesHanded(Paths); }, Qt::QueuedConnection);
}

} // namespace rendolia
