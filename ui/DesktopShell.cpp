// The desktop's shell jobs: default applications through Qt's desktop services or the
// freedesktop opener, the file manager's and the portal's D-Bus services.
#include "Desktop.h"

#include "MimeApps.h"
#include "Notifications.h"
#include "PathRules.h"
#include "Product.h"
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
#include <QRegularExpression>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace rendolia {

namespace {

// An address names its scheme ("https:", "mailto:"); a path never starts that way here.
bool IsAddress(const QString &Text)
{
    static const QRegularExpression Scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return !Text.startsWith(u'/') && Scheme.match(Text).hasMatch();
}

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
    // The opener starts whatever the type finds, and says nothing when that is nothing.
    if (Url.isLocalFile() && QFileInfo(Url.toLocalFile()).isDir() && ApplicationsFor(Url.toLocalFile()).isEmpty())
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

bool TDesktop::OpenFile(const QString &FileName)
{
    QStringList Applications = ApplicationsFor(FileName);
    const QString Own = QString::fromUtf8(DesktopEntryId);
    const bool OwnFirst = Applications.value(0) == Own;
    Applications.removeAll(Own);
    if (Applications.isEmpty())
        return false;
    if (!OwnFirst)
        return OpenUrl(QUrl::fromLocalFile(FileName));
    // The opener would start this program again: the next application, as its entry says.
    const QStringList Command = LaunchCommand(Applications.first(), FileName);
    return !Command.isEmpty() && QProcess::startDetached(Command.first(), Command.mid(1));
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
    QPointer<QWidget> Owner(Parent);
    const auto OpenFolder = [this, Owner, Folder, Text = FNoFileManagerText] {
        if (!OpenUrl(QUrl::fromLocalFile(Folder)))
            ShowMessage(Owner, FillTemplate(Text.isEmpty() ? BuiltInText(MsgNoFileManager) : Text, Folder));
    };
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

void TDesktop::SetNoFileManagerText(const QString &Template)
{
    FNoFileManagerText = Template;
}

QString NoApplicationMessage(const QString &FileName, const QString &Template)
{
    return FillTemplate(Template.isEmpty() ? BuiltInText(MsgNoApplication) : Template, FileName);
}

void ShellOpen(IDesktop &Desktop, QWidget *Parent, const QString &File, const QStringList &Parameters)
{
    if (File.isEmpty())
        return;
    if (!Parameters.isEmpty()) {
        Desktop.StartProgram(File, Parameters);
        return;
    }
    if (IsAddress(File)) {
        // Addresses may come from the update server: web and mail only, never a local
        // file or another program's scheme.
        const QUrl Address(File);
        static const QStringList Schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                            QStringLiteral("mailto")};
        if (Schemes.contains(Address.scheme().toLower()))
            Desktop.OpenUrl(Address);
        return;
    }
    const QFileInfo Info(File);
    if (!Info.exists())
        return;
    const QString Path = Info.absoluteFilePath();
    if (Info.isDir()) {
        Desktop.OpenUrl(QUrl::fromLocalFile(Path));
        return;
    }
    // A type no application takes gets the Open With choice instead of nothing at all.
    if (!Desktop.OpenFile(Path))
        Desktop.OpenWith(Parent, Path);
}

} // namespace rendolia
