// The desktop's shell jobs: default applications through Qt's desktop services or the
// freedesktop opener, the file manager's and the portal's D-Bus services.
#include "Desktop.h"

#include "MimeApps.h"
#include "Notifications.h"
#include "PathRules.h"
#include "TextCatalogue.h"
#include "extFunc.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace rendolia {

namespace {

// A file manager being started by D-Bus activation may take a while; after this the folder opens.
constexpr int ServiceTimeoutMs = 10000;

// Sends a call on the session bus; OrElse runs when it fails or no bus is there.
void CallService(const QDBusMessage &Call, QWidget *Parent, const std::function<void()> &OrElse)
{
    QDBusConnection Bus = QDBusConnection::sessionBus();
    if (!Bus.isConnected()) {
        OrElse();
        return;
    }
    auto *Watcher = new QDBusPendingCallWatcher(Bus.asyncCall(Call, ServiceTimeoutMs),
                                                Parent ? static_cast<QObject *>(Parent) : qApp);
    QObject::connect(Watcher, &QDBusPendingCallWatcher::finished, Watcher, [OrElse](QDBusPendingCallWatcher *Done) {
        Done->deleteLater();
        if (Done->isError())
            OrElse();
    });
}

} // namespace

bool TDesktop::OpenUrl(const QUrl &Url)
{
    if (!Url.isValid() || Url.isEmpty())
        return false;
    // Platform plugins without desktop services (offscreen, minimal) would only warn.
    const QString Platform = QGuiApplication::platformName();
    if (Platform != u"offscreen" && Platform != u"minimal" && QDesktopServices::openUrl(Url))
        return true;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {Url.toString(QUrl::FullyEncoded)});
}

bool TDesktop::StartProgram(const QString &Program, const QStringList &Arguments)
{
    return !Program.isEmpty() && QProcess::startDetached(Program, Arguments);
}

bool TDesktop::HasApplicationFor(const QString &FileName)
{
    return rendolia::HasApplicationFor(FileName);
}

void TDesktop::OpenWith(QWidget *Parent, const QString &FileName)
{
    QPointer<QWidget> Owner(Parent);
    const auto NoChooser = [this, Owner, FileName, Text = FNoApplicationText] {
        ShowMessage(Owner, NoApplicationMessage(FileName, Text));
    };
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly)
        || !(QDBusConnection::sessionBus().connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)) {
        NoChooser();
        return;
    }
    QDBusMessage Call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenFile"));
    Call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(File.handle()))
         << QVariantMap{{QStringLiteral("ask"), true}};
    CallService(Call, Parent, NoChooser);
}

void TDesktop::ShowItem(QWidget *Parent, const QString &FileName)
{
    const QString Path = QFileInfo(FileName).absoluteFilePath();
    const QString Folder = FolderPart(Path);
    const auto OpenFolder = [this, Folder] { OpenUrl(QUrl::fromLocalFile(Folder)); };
    QDBusMessage Call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    Call << QStringList{QUrl::fromLocalFile(Path).toString(QUrl::FullyEncoded)} << QString();
    CallService(Call, Parent, OpenFolder);
}

void TDesktop::Notify(QObject *Context, const TNotice &Notice)
{
    if (!FNotifications)
        FNotifications = std::make_unique<TNotifications>();
    FNotifications->Send(Context, Notice);
}

void TDesktop::ShowTaskbarProgress(int Percent)
{
    SendLauncherProgress(Percent);
}

void TDesktop::SetNoApplicationText(const QString &Template)
{
    FNoApplicationText = Template;
}

QString NoApplicationMessage(const QString &FileName, const QString &Template)
{
    return FillTemplate(Template.isEmpty() ? BuiltInText(MsgNoApplication) : Template, FileName);
}

} // namespace rendolia
