// Shell jobs with the desktop's real services: the freedesktop opener with a recorder
// registered as the default application in a temporary desktop, and stand-ins for the
// file manager and the portal on a private session bus.
#include "DropFileEdit.h"
#include "FileList.h"
#include "LoopGap.h"
#include "Product.h"
#include "SingleInstance.h"
#include "WindowFixture.h"
#include "extFunc.h"

#include <QComboBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusUnixFileDescriptor>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QScopeGuard>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace rendolia;
using namespace rendolia::test;

namespace {

// A desktop of its own: a recorder program is the default application for MP4 files,
// folders, web and mail addresses. It notes each argument it gets.
class TTemporaryDesktop {
public:
    // The environment set here belongs to the whole test process, and the programs it starts
    // inherit it. That is why this object is built once, before the first window, and lives as
    // long as the test class.
    TTemporaryDesktop()
    {
        const QString Root = FDir.path();
        // These four folders are the targets of the four XDG variables set further down. The
        // recorder's desktop entry and the list of defaults go into two of them, so the folders
        // must exist before the writes.
        for (const char *Sub : {"/data/applications", "/config", "/system", "/system-config"})
            QDir().mkpath(Root + QLatin1String(Sub));
        // XDG_DATA_DIRS will point at /system alone, which hides the machine's own data folders.
        // The link keeps the shared MIME database within reach, as file types could not be looked
        // up without it.
        QFile::link(QStringLiteral("/usr/share/mime"), Root + QStringLiteral("/system/mime"));
        // Each argument is appended with a zero byte after it. An argument can't contain a zero
        // byte, so names with blanks, quotes or newlines come back whole, and later starts add to
        // the same record.
        WriteScript(FDir, QStringLiteral("recorder"),
                    "for a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '" + RecordFile().toUtf8() + "'");
        // The entry has no MimeType line, so the recorder is tied to a type only through
        // mimeapps.list. OwnEntryIsPassedOver depends on this: a list that leaves the recorder out
        // leaves video/mp4 without a player.
        Write(QStringLiteral("/data/applications/rendolia-recorder.desktop"),
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + Root.toUtf8() + "/recorder %u\n");
        Write(QStringLiteral("/config/mimeapps.list"),
              "[Default Applications]\n"
              "video/mp4=rendolia-recorder.desktop\n"
              "inode/directory=rendolia-recorder.desktop\n"
              "x-scheme-handler/http=rendolia-recorder.desktop\n"
              "x-scheme-handler/https=rendolia-recorder.desktop\n"
              "x-scheme-handler/mailto=rendolia-recorder.desktop\n");
        // The opener's generic mode, whatever desktop the tests run on.
        qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
        qputenv("DISPLAY", ":rendolia-test");
        // Both the user's folders and the system's are replaced. With only the first pair set,
        // applications and defaults installed on the machine could be chosen in place of the
        // recorder.
        qputenv("XDG_DATA_HOME", (Root + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_DATA_DIRS", (Root + QStringLiteral("/system")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (Root + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", (Root + QStringLiteral("/system-config")).toUtf8());
    }
    QString RecordFile() const { return FDir.path() + QStringLiteral("/record"); }
    // This program's own entry, as the package installs it, for MP4 files; it notes
    // that it was started.
    void InstallOwnEntry() const
    {
        // The script only creates a file, so the existence of that file is the whole answer to
        // whether this program was started through its own entry.
        WriteScript(FDir, QStringLiteral("own"), "touch '" + OwnRecordFile().toUtf8() + "'");
        // The entry goes into the data folder shared by all the cases and is not taken away by
        // Forget, so a test that installs it has to remove it again.
        Write(QStringLiteral("/data/applications/com.rendolia.Rendolia.desktop"),
              "[Desktop Entry]\nType=Application\nName=Rendolia\nExec=" + FDir.path().toUtf8()
                  + "/own %F\nMimeType=video/mp4;\n");
    }
    QString OwnRecordFile() const { return FDir.path() + QStringLiteral("/own-record"); }
    // The settings sandbox takes over the user's configuration folder: the
    // default applications go with it.
    void FollowConfigFolder(const QString &Folder) const
    {
        // QFile::copy does not replace an existing file, so this suits a fresh settings folder. A
        // test that wants other defaults writes its own list there afterwards.
        QFile::copy(FDir.path() + QStringLiteral("/config/mimeapps.list"), Folder + QStringLiteral("/mimeapps.list"));
    }
    // Each argument the recorder got, in order.
    QStringList Received() const
    {
        QFile File(RecordFile());
        // Until the recorder has run there is no file, and the answer is an empty list. The tests
        // can therefore poll this method from the moment of the click, or use it to show that
        // nothing was opened.
        if (!File.open(QIODevice::ReadOnly))
            return {};
        QStringList Arguments;
        // The bytes "a\0b\0" split into "a", "b" and an empty piece after the last zero byte. Even
        // an empty file yields one empty piece, so removing the last element below always has
        // something to remove.
        for (const QByteArray &Argument : File.readAll().split('\0'))
            Arguments << QString::fromUtf8(Argument);
        Arguments.removeLast(); // after the last terminator
        return Arguments;
    }
    // Both records go, so that one case's starts are not counted in the next. A record that was
    // not written is no trouble, as QFile::remove then just returns false.
    void Forget() const
    {
        QFile::remove(RecordFile());
        QFile::remove(OwnRecordFile());
    }

private:
    void Write(const QString &Name, const QByteArray &Bytes) const { Touch(FDir.path() + Name, Bytes); }
    QTemporaryDir FDir;
};

// The real desktop, with its message boxes noted instead of shown.
class TShellDesktop final : public TDesktop {
public:
    TShellDesktop() : TDesktop(QString()) {}
    // Information and errors land in one list in the order they came. A test can check the text
    // and the number of messages, but not which of the two kinds a message was.
    QStringList Messages;
    void ShowMessage(QWidget *, const QString &Text) override { Messages << Text; }
    void ShowError(QWidget *, const QString &Text) override { Messages << Text; }
};

// The head of a real MP4 file: enough for every type detector to call it video/mp4.
const QByteArray Mp4Head = QByteArray::fromHex("000000186674797069736f6d0000020069736f6d6d703432");

} // namespace

// The class info gives the D-Bus interface name, and QtDBus derives the call's signature from the
// slot's parameter types. Changing either one means that calls for the real service no longer
// reach this object.
class TFileManagerStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList Uris;
public slots:
    // The items of successive calls are joined into one list, so a size of 1 means one item over
    // all the calls. The second argument is ignored.
    void ShowItems(const QStringList &Items, const QString &) { Uris += Items; }
};

// It stands for the portal's file opening: it notes which file was passed and whether a chooser
// was asked for, and then answers with a request handle. It sends no signal about the outcome.
class TPortalStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.OpenURI")
public:
    QStringList Files;
    QList<bool> Asked;
public slots:
    QDBusObjectPath OpenFile(const QString &, const QDBusUnixFileDescriptor &File, const QVariantMap &Options)
    {
        // The file arrives as an open descriptor, not as a path. The link under /proc/self/fd
        // gives the path back, and it is read during the call, while the descriptor held by the
        // argument is still open.
        Files << QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(File.fileDescriptor()));
        // An option that was not sent reads as false, so a call without "ask" is told apart from
        // one that asks for the chooser.
        Asked << Options.value(QStringLiteral("ask")).toBool();
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/1/rendolia"));
    }
};

// Summaries, Bodies and Actions grow together, so the same index in each belongs to the same
// Notify call. Capabilities has to be filled in by the test before the window asks for it.
class TNotificationsStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList Capabilities;
    QStringList Summaries;
    QStringList Bodies;
    QList<QStringList> Actions;
public slots:
    QStringList GetCapabilities() { return Capabilities; }
    uint Notify(const QString &, uint, const QString &, const QString &Summary, const QString &Body,
                const QStringList &Offered, const QVariantMap &, int)
    {
        Summaries << Summary;
        Bodies << Body;
        Actions << Offered;
        // The identifier of the notification. EndOfARunIsNotified sends the same 7 back in its
        // ActionInvoked signal, so the two places must be changed together.
        return 7;
    }
};

// Takes each call and never answers it, as a hung program does.
class TSilentNotificationsStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QList<QDBusMessage> Held;
public slots:
    QStringList GetCapabilities()
    {
        // A delayed reply stops QtDBus from answering when the slot returns. The value returned
        // below is therefore not sent, and the caller goes on waiting.
        setDelayedReply(true);
        Held << message();
        return {};
    }
    uint Notify(const QString &, uint, const QString &, const QString &, const QString &, const QStringList &,
                const QVariantMap &, int)
    {
        setDelayedReply(true);
        // Both methods add to the same list, so its size counts the calls of either kind that were
        // left without an answer.
        Held << message();
        return 0;
    }
};

// It takes the place of a running window under the program's own interface name. Open returns
// nothing, yet QtDBus would still send an empty reply, so this slot too has to delay its answer to
// seem hung.
class TSilentWindowStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.rendolia.Rendolia")
public:
    QList<QDBusMessage> Held;
public slots:
    void Open(const QStringList &)
    {
        setDelayedReply(true);
        Held << message();
    }
};

// Hears the task bar entry's updates, as a dock does.
class TLauncherListener : public QObject {
    Q_OBJECT
public:
    QList<double> Progress; // -1 for hidden
public slots:
    // The slot's types must match the signal's arguments, a string and a map of variants, and the
    // SLOT text in TaskbarShowsTheProgress must match the slot.
    void Update(const QString &Application, const QVariantMap &Properties)
    {
        if (Application != u"application://com.rendolia.Rendolia.desktop")
            return;
        // A missing "progress-visible" counts as hidden. An update with the bar visible and a
        // progress of 0.2 adds 0.2; one with the bar hidden adds -1, whatever progress it carries.
        Progress << (Properties.value(QStringLiteral("progress-visible")).toBool()
                         ? Properties.value(QStringLiteral("progress")).toDouble()
                         : -1.0);
    }
};

class TestShell : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void OpenFileButtonHandsThePathToTheDefaultApplication_data();
    void OpenFileButtonHandsThePathToTheDefaultApplication();
    void HomePageAndEmailReachTheDefaultApplication();
    void ShowButtonSendsShowItems_data();
    void ShowButtonSendsShowItems();
    void ShowButtonOpensTheFolderWithoutAFileManager();
    void OwnEntryIsPassedOver_data();
    void OwnEntryIsPassedOver();
    void NoApplicationOffersTheChooser();
    void NoApplicationAndNoPortalSaysSo();
    void EndOfARunIsNotified_data();
    void EndOfARunIsNotified();
    void TaskbarShowsTheProgress();
    void CommandLineOfASecondStart_data();
    void CommandLineOfASecondStart();
    void PeerOnTheBusHandsOnlyPaths_data();
    void PeerOnTheBusHandsOnlyPaths();
    void SecondStartHandsOverAndEnds_data();
    void SecondStartHandsOverAndEnds();
    void ShowFolderWithoutAFileManagerSaysSo();
    void EnterSavesUnderTheFreeName();
    void SecondStartGivesUpOnAWindowThatNeverAnswers();
    void HandOverTriedHostile_data();
    void HandOverTriedHostile();
    void EndOfARunWithoutAnAnsweringServer_data();
    void EndOfARunWithoutAnAnsweringServer();

private:
    std::unique_ptr<TMainForm> Form(const std::shared_ptr<IDesktop> &Desktop);
    QString FileIn(const QString &RelativePath);
    void SetOutput(const QString &Path);
    bool RegisterStandIn(QObject *StandIn, const QString &Service, const QString &Path);
    // Starts the real program with Arguments and an engine that notes, in Marker, the
    // window's question for its encoders after its first paint: how long until it came.
    qint64 StartUntilItsWindowShows(QProcess &Program, const QStringList &Arguments, const QString &Marker);

    std::unique_ptr<TTemporaryDesktop> FTemporaryDesktop;
    std::unique_ptr<TSettingsSandbox> FSettings;
    std::unique_ptr<TFolderSandbox> FFolder;
    std::unique_ptr<QTemporaryDir> FFiles;
    // Shared with the window, which reports through it, while the tests read the messages from the
    // same object.
    std::shared_ptr<TShellDesktop> FDesktop;
    std::unique_ptr<TMainForm> FForm;
    QDBusConnection FStandIns = QDBusConnection(QString());
    // The names RegisterStandIn has claimed for the current case; cleanup gives them back and
    // empties the list.
    QStringList FServices;
};

void TestShell::initTestCase()
{
    FTemporaryDesktop = std::make_unique<TTemporaryDesktop>();
    if (qEnvironmentVariable("RENDOLIA_PRIVATE_BUS") != u"1")
        QSKIP("needs the private session bus that ctest starts");
    // The connection name is only a label within this process. Naming it gives a connection
    // separate from QDBusConnection::sessionBus(), with an address of its own on the bus.
    FStandIns = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-ins"));
    QVERIFY(FStandIns.isConnected());
}

// The order matters: the list of defaults can only be copied once the settings folder exists, and
// the window is built last because it needs both the folder sandbox and the desktop.
void TestShell::init()
{
    FTemporaryDesktop->Forget();
    FSettings = std::make_unique<TSettingsSandbox>();
    FTemporaryDesktop->FollowConfigFolder(FSettings->Path());
    FFolder = std::make_unique<TFolderSandbox>();
    FFiles = std::make_unique<QTemporaryDir>();
    FDesktop = std::make_shared<TShellDesktop>();
    FForm = Form(FDesktop);
}

// The window goes first, while the services it may talk to are still registered. This also runs
// after a failed test, so a name claimed by one case does not block the next.
void TestShell::cleanup()
{
    FForm.reset();
    for (const QString &Service : FServices)
        FStandIns.unregisterService(Service);
    FServices.clear();
    // These three paths are released whether or not the case used them, as unregistering an unused
    // path does nothing. The path /com/rendolia/Rendolia is not among them: the tests that use it
    // release it themselves.
    FStandIns.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    FStandIns.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    FStandIns.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

std::unique_ptr<TMainForm> TestShell::Form(const std::shared_ptr<IDesktop> &Desktop)
{
    return MakeForm(*FFolder, Desktop);
}

// Makes any missing folders, then writes the same MP4 head whatever the suffix, so "a.avi" and
// "song.mp3" hold MP4 bytes too. For "my videos/clip.mp4" the folder "my videos" is made first.
QString TestShell::FileIn(const QString &RelativePath)
{
    const QString Path = FFiles->path() + u'/' + RelativePath;
    QDir().mkpath(QFileInfo(Path).absolutePath());
    return Touch(Path, Mp4Head);
}

void TestShell::SetOutput(const QString &Path)
{
    // Typed, and then the box is left.
    Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->setText(Path);
    Leave(Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit"));
}

bool TestShell::RegisterStandIn(QObject *StandIn, const QString &Service, const QString &Path)
{
    // The object is exported before the name is claimed, so a caller that sees the name on the bus
    // also finds the object. The name is noted for cleanup only when both steps succeeded.
    if (!FStandIns.registerObject(Path, StandIn, QDBusConnection::ExportAllSlots)
        || !FStandIns.registerService(Service))
        return false;
    FServices << Service;
    return true;
}

// Each name aims at one way to spoil a path between the window and the player: splitting at
// blanks, losing non-ASCII letters, shell quoting, reading a name as an option, and cutting at a
// newline. ShowButtonSendsShowItems uses the same rows.
void TestShell::OpenFileButtonHandsThePathToTheDefaultApplication_data()
{
    QTest::addColumn<QString>("Name");
    QTest::newRow("plain") << QStringLiteral("clip.mp4");
    QTest::newRow("blanks and Cyrillic") << QStringLiteral("my videos/клип с дачи.mp4");
    QTest::newRow("quotes") << QStringLiteral("say \"hi\" it's.mp4");
    QTest::newRow("leading dash") << QStringLiteral("-rf --help.mp4");
    QTest::newRow("newline") << QStringLiteral("two\nlines.mp4");
}

void TestShell::OpenFileButtonHandsThePathToTheDefaultApplication()
{
    QFETCH(QString, Name);
    const QString Path = FileIn(Name);
    SetOutput(Path);
    // Calling click() on a disabled button does nothing, so without this check a disabled button
    // would only show up as a timeout 20 seconds later.
    QVERIFY(Find<QToolButton>(*FForm, "OpenFileBitBtn")->isEnabled());
    Find<QToolButton>(*FForm, "OpenFileBitBtn")->click();
    // The opener and the recorder are separate processes, so the result is polled. The comparison
    // is with a list of one: the path must arrive unsplit and only once.
    QTRY_COMPARE_WITH_TIMEOUT(FTemporaryDesktop->Received(), QStringList{Path}, 20000);
    QVERIFY(FDesktop->Messages.isEmpty());
}

void TestShell::HomePageAndEmailReachTheDefaultApplication()
{
    Find<QAction>(*FForm, "HomePageAction")->trigger();
    const QString Home = QStringLiteral(RENDOLIA_SITE_ROOT_FOR_TESTS);
    QTRY_COMPARE_WITH_TIMEOUT(FTemporaryDesktop->Received(), QStringList{Home}, 20000);

    // The About window's two links run the main window's commands.
    WithAboutWindow(*FForm, [](QDialog &About) {
        QTest::mouseClick(Find<QLabel>(About, "EmailLabel"), Qt::LeftButton);
    });
    // The record is not cleared between the steps, so the mail address is expected behind the home
    // page opened before it.
    QTRY_COMPARE_WITH_TIMEOUT(FTemporaryDesktop->Received(),
                              (QStringList{Home, QStringLiteral("mailto:support@rendolia.com")}), 20000);

    // The home page follows the language.
    QAction *Russian = LanguageItem(Find<QMenu>(*FForm, "LanguageMenuItem"), QStringLiteral("Russian"));
    QVERIFY(Russian);
    Russian->trigger();
    QString Shown;
    WithAboutWindow(*FForm, [&Shown](QDialog &About) {
        // The text is carried out of the lambda and compared afterwards, because a failing
        // QCOMPARE inside it would return from the lambda only and let the test run on.
        Shown = Find<QLabel>(About, "HomePageLabel")->text();
        QTest::mouseClick(Find<QLabel>(About, "HomePageLabel"), Qt::LeftButton);
    });
    QCOMPARE(Shown, Home + QStringLiteral("/ru/"));
    // Index 2 is the third address opened in this test. value() gives an empty string while the
    // list is still shorter, so polling does not read past its end.
    QTRY_COMPARE_WITH_TIMEOUT(FTemporaryDesktop->Received().value(2), Home + QStringLiteral("/ru/"), 20000);
    QVERIFY(FDesktop->Messages.isEmpty());
}

void TestShell::ShowButtonSendsShowItems_data()
{
    OpenFileButtonHandsThePathToTheDefaultApplication_data();
}

void TestShell::ShowButtonSendsShowItems()
{
    QFETCH(QString, Name);
    TFileManagerStandIn FileManager;
    // Registered before the click, as the presence of this service is what sets this test apart
    // from ShowButtonOpensTheFolderWithoutAFileManager.
    QVERIFY(RegisterStandIn(&FileManager, QStringLiteral("org.freedesktop.FileManager1"),
                            QStringLiteral("/org/freedesktop/FileManager1")));
    const QString Path = FileIn(Name);
    SetOutput(Path);
    QVERIFY(Find<QToolButton>(*FForm, "OpenFolderBitBtn")->isEnabled());
    Find<QToolButton>(*FForm, "OpenFolderBitBtn")->click();
    QTRY_COMPARE_WITH_TIMEOUT(FileManager.Uris.size(), 1, 20000);
    const QString Uri = FileManager.Uris.first();
    QVERIFY2(Uri.startsWith(u"file:///"), qPrintable(Uri));
    QVERIFY2(!Uri.contains(u' ') && !Uri.contains(u'\n'), qPrintable(Uri)); // a URI, encoded
    // Decoding the URI must give back the exact path: "my videos" travels as "my%20videos" and
    // returns with its blank. This also covers quotes, newlines and Cyrillic letters.
    QCOMPARE(QUrl(Uri).toLocalFile(), Path);
    // The recorder is the default for folders as well, so an empty record shows that the folder
    // was not opened a second time by that route.
    QVERIFY(FTemporaryDesktop->Received().isEmpty());
}

// No file manager is registered, so the request falls back to the default application for
// inode/directory. The recorder gets the folder and not the file in it.
void TestShell::ShowButtonOpensTheFolderWithoutAFileManager()
{
    const QString Path = FileIn(QStringLiteral("my videos/клип.mp4"));
    const QString Folder = QFileInfo(Path).absolutePath();
    SetOutput(Path);
    Find<QToolButton>(*FForm, "OpenFolderBitBtn")->click();
    QTRY_COMPARE_WITH_TIMEOUT(FTemporaryDesktop->Received(), QStringList{Folder}, 20000);

    // The file deleted after the conversion: its folder opens all the same.
    QVERIFY(QFile::remove(Path));
    Find<QToolButton>(*FForm, "OpenFolderBitBtn")->click();
    // The record keeps the first opening, so a second success shows as the same folder twice.
    QTRY_COMPARE_WITH_TIMEOUT(FTemporaryDesktop->Received(), (QStringList{Folder, Folder}), 20000);
    QVERIFY(FDesktop->Messages.isEmpty());
}

void TestShell::NoApplicationOffersTheChooser()
{
    TPortalStandIn Portal;
    QVERIFY(RegisterStandIn(&Portal, QStringLiteral("org.freedesktop.portal.Desktop"),
                            QStringLiteral("/org/freedesktop/portal/desktop")));
    // The length 5 is passed because the data holds a zero byte: without it the array would end
    // after three bytes. The suffix is one for which the temporary desktop sets no default
    // application.
    const QString Path = Touch(FFiles->path() + QStringLiteral("/no type's \"file\".rendolia-none"),
                               QByteArray("\x01\x02\x03\x00\xff", 5));
    SetOutput(Path);
    Find<QToolButton>(*FForm, "OpenFileBitBtn")->click();
    QTRY_COMPARE_WITH_TIMEOUT(Portal.Files, QStringList{Path}, 20000);
    // One call with "ask" set to true. The comparison with the whole list also fails if the portal
    // was called twice.
    QCOMPARE(Portal.Asked, QList<bool>{true});
    QVERIFY(FDesktop->Messages.isEmpty());
    QVERIFY(FTemporaryDesktop->Received().isEmpty());
}

// The rows differ in where the recorder is named: second in the defaults, only among the added
// associations, or nowhere. In the last row nothing is left to open the file once this program's
// own entry is passed over.
void TestShell::OwnEntryIsPassedOver_data()
{
    QTest::addColumn<QByteArray>("List"); // the user's mimeapps.list
    QTest::addColumn<bool>("PlayerTakes");
    QTest::newRow("this program first, a player next")
        << QByteArray("[Default Applications]\nvideo/mp4=com.rendolia.Rendolia.desktop;rendolia-recorder.desktop\n")
        << true;
    QTest::newRow("this program first, a player added")
        << QByteArray("[Default Applications]\nvideo/mp4=com.rendolia.Rendolia.desktop\n"
                      "[Added Associations]\nvideo/mp4=rendolia-recorder.desktop;\n")
        << true;
    QTest::newRow("this program alone")
        << QByteArray("[Default Applications]\nvideo/mp4=com.rendolia.Rendolia.desktop\n") << false;
}

void TestShell::OwnEntryIsPassedOver()
{
    QFETCH(QByteArray, List);
    QFETCH(bool, PlayerTakes);
    FTemporaryDesktop->InstallOwnEntry();
    // The entry sits in the desktop shared by all the cases and would stay the handler for later
    // ones. The guard removes it even when a check returns early.
    const auto Remove = qScopeGuard([this] {
        QFile::remove(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/com.rendolia.Rendolia.desktop"));
    });
    // Takes the place of the list that init copied into this folder, and so decides the default
    // application for this row alone.
    Touch(FSettings->Path() + QStringLiteral("/mimeapps.list"), List);
    const QString Path = FileIn(QStringLiteral("new clip.mp4"));
    SetOutput(Path);
    Find<QToolButton>(*FForm, "OpenFileBitBtn")->click();
    if (PlayerTakes) {
        QTRY_COMPARE_WITH_TIMEOUT(FTemporaryDesktop->Received(), QStringList{Path}, 20000);
        QVERIFY(FDesktop->Messages.isEmpty());
    } else {
        // No chooser here either: the message.
        QTRY_COMPARE_WITH_TIMEOUT(FDesktop->Messages.size(), 1, 20000);
        QCOMPARE(FDesktop->Messages.first(), NoApplicationMessage(Path));
    }
    // Checked after the player or the message has come, when the choice is already made. The
    // record would exist if the opener had started this program through its own entry.
    QVERIFY(!QFileInfo::exists(FTemporaryDesktop->OwnRecordFile()));
}

void TestShell::NoApplicationAndNoPortalSaysSo()
{
    const QString Path = Touch(FFiles->path() + QStringLiteral("/plain data.rendolia-none"),
                               QByteArray("\x01\x02\x03\x00\xff", 5));
    SetOutput(Path);
    Find<QToolButton>(*FForm, "OpenFileBitBtn")->click();
    QTRY_COMPARE_WITH_TIMEOUT(FDesktop->Messages.size(), 1, 20000);
    QVERIFY(FDesktop->Messages.first().contains(Path));
    // Neither a portal nor an application is there for this suffix, so the window's own message is
    // the last resort. It has to name the file in full.
    QCOMPARE(FDesktop->Messages.first(), NoApplicationMessage(Path));
    QVERIFY(FTemporaryDesktop->Received().isEmpty());

    // In the window's language.
    LanguageItem(Find<QMenu>(*FForm, "LanguageMenuItem"), QStringLiteral("Russian"))->trigger();
    SetOutput(Path);
    Find<QToolButton>(*FForm, "OpenFileBitBtn")->click();
    // Messages are kept from the first half of the test, so the second attempt is recognised by
    // the count reaching 2.
    QTRY_COMPARE_WITH_TIMEOUT(FDesktop->Messages.size(), 2, 20000);
    TLanguage Russian;
    QVERIFY(Russian.LoadFile(FFolder->LanguagesDir() + QStringLiteral("Russian.lng")));
    const QString Template = Russian.GetText(GeneralMessagesSection, QString::number(MsgNoApplication));
    // An empty template would mean that the language file has no such text, and the comparison
    // below would then prove nothing about the translation.
    QVERIFY(!Template.isEmpty());
    QCOMPARE(FDesktop->Messages.last(), FillTemplate(Template, Path));
}

void TestShell::EndOfARunIsNotified_data()
{
    QTest::addColumn<QStringList>("Capabilities");
    QTest::addColumn<QString>("Action");
    QTest::newRow("open") << QStringList{"actions", "body"} << "open";
    QTest::newRow("show in folder") << QStringList{"actions", "body"} << "show";
    QTest::newRow("a server without actions") << QStringList{"body"} << "";
}

void TestShell::EndOfARunIsNotified()
{
    // The window is not in front when the run ends.
    QFETCH(QStringList, Capabilities);
    QFETCH(QString, Action);
    TNotificationsStandIn Server;
    Server.Capabilities = Capabilities;
    QVERIFY(RegisterStandIn(&Server, QStringLiteral("org.freedesktop.Notifications"),
                            QStringLiteral("/org/freedesktop/Notifications")));
    TFileManagerStandIn FileManager;
    QVERIFY(RegisterStandIn(&FileManager, QStringLiteral("org.freedesktop.FileManager1"),
                            QStringLiteral("/org/freedesktop/FileManager1")));
    const QString Made = FileIn(QStringLiteral("made.mp4"));
    FFolder->SetConverter("for a in \"$@\"; do last=$a; done; cp '" + Made.toUtf8() + "' \"$last\"");
    // A source larger than the new file: the end is told without a word on its size.
    DropSource(*FForm, Touch(FFiles->path() + QStringLiteral("/trip.avi"), QByteArray(4096, 's')));
    // Read before the run, this is the path the window proposed for trip.avi. Both actions are
    // later checked against it, so they must concern the new file and not the source.
    const QString Output = Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->text();
    ConvertAndWait(*FForm);
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), FForm->Message(MsgConverted));
    QTRY_COMPARE_WITH_TIMEOUT(Server.Summaries, QStringList{FForm->Message(MsgConverted)}, 20000);
    QCOMPARE(Server.Bodies, QStringList{QStringLiteral("trip.mp4")});
    if (Action.isEmpty()) {
        QCOMPARE(Server.Actions.first(), QStringList());
        return;
    }
    // The list alternates keys and labels: "open" is the key sent back by the server, "Open" is
    // the text shown. The keys are what the rows of the data table use.
    QCOMPARE(Server.Actions.first(), (QStringList{"open", "Open", "show", "Show in folder"}));
    QDBusMessage Invoked = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                      QStringLiteral("org.freedesktop.Notifications"),
                                                      QStringLiteral("ActionInvoked"));
    // The identifier must be the one Notify returned and must be an unsigned integer, as the
    // signal's signature demands. A plain 7 would be sent as a signed one.
    Invoked << uint(7) << Action;
    QVERIFY(FStandIns.send(Invoked));
    if (Action == u"open") {
        QTRY_COMPARE_WITH_TIMEOUT(FTemporaryDesktop->Received(), QStringList{Output}, 20000);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(FileManager.Uris.size(), 1, 20000);
        QCOMPARE(QUrl(FileManager.Uris.first()).toLocalFile(), Output);
    }
}

void TestShell::TaskbarShowsTheProgress()
{
    TLauncherListener Dock;
    // The empty service name accepts the signal from any sender, so the test need not know the
    // window's address on the bus.
    QVERIFY(FStandIns.connect(QString(), QStringLiteral("/com/rendolia/Rendolia"),
                              QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"), &Dock,
                              SLOT(Update(QString, QVariantMap))));
    // The script speaks on standard error like the converter: a duration of 10 seconds, then times
    // of 2 and 5 seconds, which make 2/10 = 0.2 and 5/10 = 0.5. The pause after each leaves time
    // for it to be read and sent on its own.
    FFolder->SetConverter("for a in \"$@\"; do last=$a; done\n"
                          "printf '  Duration: 00:00:10.00, start: 0.000000\\n' >&2\n"
                          "for t in 02 05; do printf 'frame=1 time=00:00:%s.00 speed=1x\\r' $t >&2; sleep 0.5; done\n"
                          "printf video > \"$last\"");
    DropSource(*FForm, Touch(FFiles->path() + QStringLiteral("/trip.avi"), "source"));
    ConvertAndWait(*FForm);
    // The last update must hide the bar. Waiting for that also ensures the earlier values have
    // arrived, since signals from one sender keep their order on the bus.
    QTRY_VERIFY_WITH_TIMEOUT(!Dock.Progress.isEmpty() && Dock.Progress.last() == -1.0, 20000);
    QVERIFY(Dock.Progress.contains(0.2));
    QVERIFY(Dock.Progress.contains(0.5));
    FStandIns.disconnect(QString(), QStringLiteral("/com/rendolia/Rendolia"),
                         QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"), &Dock,
                         SLOT(Update(QString, QVariantMap)));
}

void TestShell::CommandLineOfASecondStart_data()
{
    QTest::addColumn<QStringList>("Arguments");
    QTest::addColumn<bool>("HandsOver"); // to the window of the session
    QTest::addColumn<QStringList>("Handed");
    QTest::addColumn<int>("ExitCode");
    QTest::addColumn<QString>("Output"); // standard output, a pattern of the whole
    QTest::addColumn<QString>("Errors"); // standard error, likewise; null: not looked at
    QTest::addColumn<bool>("NoDisplay"); // started where no window can open

    // The pattern allows any path before the program's name and any text after the first line, so
    // rewording the option descriptions does not break the rows. Help also requires the three
    // options in this order.
    const QString Usage = QStringLiteral(R"(Usage: \S*rendolia \[options\] \[--\] \[file\.\.\.\]\n.+)");
    const QString Help = Usage + QStringLiteral(R"(-h, --help.+-v, --version.+--new-window.+)");
    // For Output an empty pattern demands that nothing is printed. For Errors a null string skips
    // the check, while "" is still compared, so the two must not be swapped.
    QTest::newRow("two files") << QStringList{"a.avi", "b c.mov"} << true << QStringList{"a.avi", "b c.mov"} << 0
                               << "" << QString() << false;
    QTest::newRow("no file: the window comes to the front") << QStringList{} << true << QStringList{} << 0 << ""
                                                            << QString() << false;
    QTest::newRow("a missing file goes too: the window names it")
        << QStringList{"a.avi", "gone.avi"} << true << QStringList{"a.avi", "gone.avi"} << 0 << "" << QString() << false;
    QTest::newRow("after --, names like options are files")
        << QStringList{"--", "--help", "-v.avi"} << true << QStringList{"--help", "-v.avi"} << 0 << "" << QString()
        << false;
    // Help and version run with NoDisplay set: they must answer before anything tries to open a
    // window, and must not disturb the window of the session.
    QTest::newRow("help") << QStringList{"--help"} << false << QStringList{} << 0 << Help << "" << true;
    QTest::newRow("help among files") << QStringList{"a.avi", "-h"} << false << QStringList{} << 0 << Help << "" << true;
    const QString Version = QStringLiteral("Rendolia %1\n").arg(QString::fromUtf8(ProgramVersion));
    // The version is escaped because its dots would otherwise match any character.
    QTest::newRow("version") << QStringList{"--version"} << false << QStringList{} << 0
                             << QRegularExpression::escape(Version) << "" << true;
    QTest::newRow("unknown option") << QStringList{"a.avi", "--bogus"} << false << QStringList{} << 2 << ""
                                    << QStringLiteral("Unknown option 'bogus'\\.\n\n") + Usage << false;
    QTest::newRow("an option written with one dash") << QStringList{"-new-window", "a.avi"} << false << QStringList{} << 2
                                                     << "" << QStringLiteral("Unknown options: .+\n\n") + Usage << false;
}

void TestShell::CommandLineOfASecondStart()
{
    // This test is the window of the session; the real program is started again.
    QFETCH(QStringList, Arguments);
    QFETCH(bool, HandsOver);
    QFETCH(QStringList, Handed);
    QFETCH(int, ExitCode);
    QFETCH(QString, Output);
    QFETCH(QString, Errors);
    QFETCH(bool, NoDisplay);
    TSingleInstance First;
    // Claim makes this process the window of the session, so the program started below finds the
    // name taken and hands its files over here.
    QVERIFY(First.Claim());
    QList<QStringList> Received;
    connect(&First, &TSingleInstance::FilesHanded, &First, [&](const QStringList &Files) { Received << Files; });
    // The file "gone.avi" is left out on purpose: its row expects the path to be handed over
    // although nothing exists there.
    for (const char *Name : {"a.avi", "b c.mov", "--help", "-v.avi"})
        FileIn(QLatin1String(Name));
    QProcess Second;
    Second.setWorkingDirectory(FFiles->path()); // names relative to the shell's folder
    if (NoDisplay) {
        // Opening a display here ends the program at once with an error.
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        Environment.remove(QStringLiteral("DISPLAY"));
        Environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        Second.setProcessEnvironment(Environment);
    }
    // The end of this process is awaited with the event loop running, because First answers its
    // call from this same thread. A blocking waitForFinished would keep that answer back.
    Second.start(QStringLiteral(RENDOLIA_PROGRAM_DIR "rendolia"), Arguments);
    QVERIFY(Second.waitForStarted());
    // Waits on the second start's end, which comes once the files are handed over,
    // or at once when it only answers.
    QTRY_VERIFY_WITH_TIMEOUT(Second.state() == QProcess::NotRunning, 30000);
    const QString Printed = QString::fromLocal8Bit(Second.readAllStandardOutput());
    const QString Complaints = QString::fromLocal8Bit(Second.readAllStandardError());
    QCOMPARE(Second.exitStatus(), QProcess::NormalExit);
    QVERIFY2(Second.exitCode() == ExitCode, qPrintable(Complaints));
    // The anchors make the pattern cover the whole text, so extra output fails the test. The
    // option lets ".+" run across line ends, which the usage text needs.
    const auto Whole = [](const QString &Pattern) {
        return QRegularExpression(QRegularExpression::anchoredPattern(Pattern),
                                  QRegularExpression::DotMatchesEverythingOption);
    };
    QVERIFY2(Whole(Output).match(Printed).hasMatch(), qPrintable(Printed));
    // Where the program starts Qt's windowing, Qt's own warnings may come first.
    if (!Errors.isNull())
        QVERIFY2(Whole(QStringLiteral("(.*\n)?") + Errors).match(Complaints).hasMatch(), qPrintable(Complaints));

    // Polled even though the second process has ended, as the signal may still be on its way
    // through this loop. For the rows that hand nothing over, the count is read once.
    if (HandsOver)
        QTRY_COMPARE(Received.size(), 1);
    else
        QCOMPARE(Received.size(), 0);
    if (HandsOver) {
        QStringList Expected;
        // The arguments were relative to the second start's folder, so "a.avi" has to arrive as
        // the full path in that folder and not relative to this process's own.
        for (const QString &Name : Handed)
            Expected << FFiles->path() + u'/' + Name;
        QCOMPARE(Received.first(), Expected);
    }
    // The name was claimed through the default session connection and is not in FServices, so
    // cleanup would not release it. The next row's Claim needs it free.
    QDBusConnection::sessionBus().unregisterService(QStringLiteral("com.rendolia.Rendolia"));
    QDBusConnection::sessionBus().unregisterObject(QStringLiteral("/com/rendolia/Rendolia"));
}

void TestShell::PeerOnTheBusHandsOnlyPaths_data()
{
    // What any program on the bus may send; "%1" is the folder of the test's files, which
    // is also the window's current folder. A full path goes on, for the window to take or
    // name as refused; anything else is no file of the caller's and goes nowhere.
    QTest::addColumn<QString>("Sent");
    QTest::addColumn<bool>("Handed");

    // The test makes this very file in the window's current folder, so the name would resolve if
    // it were looked up there. It is still expected to be dropped.
    QTest::newRow("a name relative to the window's folder") << "a.avi" << false;
    QTest::newRow("an option") << "--help" << false;
    QTest::newRow("a file address") << "file://%1/a.avi" << false;
    QTest::newRow("nothing") << "" << false;
    QTest::newRow("a folder") << "%1" << true;
    QTest::newRow("a missing file") << "%1/gone.avi" << true;
    QTest::newRow("a FIFO") << "%1/fifo.avi" << true;
}

void TestShell::PeerOnTheBusHandsOnlyPaths()
{
    QFETCH(QString, Sent);
    QFETCH(bool, Handed);
    TSingleInstance First;
    QVERIFY(First.Claim());
    const auto Release = qScopeGuard([] {
        QDBusConnection::sessionBus().unregisterService(QStringLiteral("com.rendolia.Rendolia"));
        QDBusConnection::sessionBus().unregisterObject(QStringLiteral("/com/rendolia/Rendolia"));
    });
    QList<QStringList> Received;
    connect(&First, &TSingleInstance::FilesHanded, &First, [&](const QStringList &Files) { Received << Files; });
    const QString File = FileIn(QStringLiteral("a.avi"));
    // The FIFO is there for its row to name. Opening one for reading can block until a writer
    // comes, so a path of this kind shows whether the window's side passes it on without getting
    // stuck.
    QCOMPARE(::mkfifo(QFile::encodeName(FFiles->path() + QStringLiteral("/fifo.avi")).constData(), 0600), 0);
    const QString Before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(FFiles->path()));
    // The current folder belongs to the whole process, and the temporary folder is removed after
    // the case, so the old one is restored on every way out.
    const auto Back = qScopeGuard([&Before] { QDir::setCurrent(Before); });

    // Another connection to the bus calls the window as a second start would.
    QDBusMessage Call = QDBusMessage::createMethodCall(QStringLiteral("com.rendolia.Rendolia"),
                                                       QStringLiteral("/com/rendolia/Rendolia"),
                                                       QStringLiteral("com.rendolia.Rendolia"), QStringLiteral("Open"));
    // Only rows with a "%1" are filled in; arg() on a text without a place marker changes nothing
    // and prints a warning.
    const QString Path = Sent.contains(u"%1") ? Sent.arg(FFiles->path()) : Sent;
    // A good file follows the row's path in each call. The signal must therefore come even when
    // the first path is dropped, and the list shows which of the two went through.
    Call << QStringList{Path, File};
    // Caller and receiver live in the same thread, so the call must not block: First can only
    // answer while the event loop runs, which the wait below provides.
    const QDBusPendingCall Answer = FStandIns.asyncCall(Call);
    QTRY_VERIFY_WITH_TIMEOUT(Answer.isFinished(), 30000);
    QVERIFY2(!Answer.isError(), qPrintable(Answer.error().message()));
    QTRY_COMPARE(Received.size(), 1);
    const QStringList Expected = Handed ? QStringList{Path, File} : QStringList{File};
    QCOMPARE(Received.first(), Expected);
}

void TestShell::SecondStartHandsOverAndEnds_data()
{
    QTest::addColumn<QStringList>("Names");
    QTest::newRow("a camcorder's file") << QStringList{"camcorder.MTS"};
    QTest::newRow("a video, a sound and subtitles") << QStringList{"clip.avi", "song.mp3", "subs.srt"};
}

void TestShell::SecondStartHandsOverAndEnds()
{
    // The real program twice: the first is the window of the session, and the second,
    // given a file the window refuses among the others, hands everything over and ends
    // at once, with no window and no message of its own.
    QFETCH(QStringList, Names);
    QStringList Paths;
    // The subtitles get real SRT text, while the other names get the MP4 head from FileIn.
    for (const QString &Name : Names)
        Paths << (Name.endsWith(u".srt") ? Touch(FFiles->path() + u'/' + Name, "1\n00:00:01,000 --> 00:00:02,000\nHi\n")
                                         : FileIn(Name));
    // Asks the bus itself whether the program's name has an owner, so it tells the state of
    // another process without calling the window.
    const auto Running = [] {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("com.rendolia.Rendolia"))
            .value();
    };
    QTRY_VERIFY(!Running()); // an earlier case's window has gone
    QProcess First;
    First.start(QStringLiteral(RENDOLIA_PROGRAM_DIR "rendolia"), QStringList{});
    // The first program would otherwise run on after the test. Waiting for its end after the kill
    // also lets the bus release the name before the next row looks for it.
    const auto End = qScopeGuard([&First] {
        First.kill();
        First.waitForFinished();
    });
    QVERIFY(First.waitForStarted());
    // The second start can only hand over once the name is taken. Starting it earlier could make
    // it the window of the session instead.
    QTRY_VERIFY_WITH_TIMEOUT(Running(), 30000);

    QProcess Second;
    Second.start(QStringLiteral(RENDOLIA_PROGRAM_DIR "rendolia"), Paths);
    QVERIFY(Second.waitForStarted());
    // A blocking wait is fine here, as the first window is a process of its own and does not
    // depend on this test's event loop.
    QVERIFY2(Second.waitForFinished(2000), "the second start did not end within 2 s");
    QCOMPARE(Second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Second.exitCode(), 0);
    // One window: the first goes on, holding the name.
    QCOMPARE(First.state(), QProcess::Running);
    QVERIFY(Running());
}

void TestShell::ShowFolderWithoutAFileManagerSaysSo()
{
    // No file manager on the bus, and no application set for folders.
    Touch(FSettings->Path() + QStringLiteral("/mimeapps.list"),
          "[Default Applications]\nvideo/mp4=rendolia-recorder.desktop\n");
    const QString Path = FileIn(QStringLiteral("made.mp4"));
    SetOutput(Path);
    Find<QToolButton>(*FForm, "OpenFolderBitBtn")->click();
    QTRY_COMPARE_WITH_TIMEOUT(FDesktop->Messages.size(), 1, 20000);
    QCOMPARE(FDesktop->Messages.first(),
             QStringLiteral("No file manager is set to show the folder \u201C%1\u201D.").arg(FFiles->path()));
    // The new file gone since: its folder is asked for, with the same answer.
    QVERIFY(QFile::remove(Path));
    Find<QToolButton>(*FForm, "OpenFolderBitBtn")->click();
    QTRY_COMPARE_WITH_TIMEOUT(FDesktop->Messages.size(), 2, 20000);
    QVERIFY(FDesktop->Messages.last().contains(FFiles->path()));
    // The recorder is still set for video/mp4, so an empty record shows that the file itself was
    // not opened in place of its folder.
    QVERIFY(FTemporaryDesktop->Received().isEmpty());
}

void TestShell::EnterSavesUnderTheFreeName()
{
    // The question on an existing output: Enter takes the free name, which never overwrites.
    QString Default;
    // AskChoice does not return until its box is closed, so the key press is queued beforehand and
    // runs in the box's own event loop.
    QTimer::singleShot(0, this, [&Default] {
        auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!Box)
            return;
        // The text is copied before the key press, which closes the box and may end the button's
        // life with it.
        Default = Box->defaultButton() ? Box->defaultButton()->text() : QString();
        QTest::keyClick(Box, Qt::Key_Return);
    });
    // TShellDesktop replaces only the two message methods, so this is the real question box. Enter
    // must count as accepting the offered name, which gives true.
    QVERIFY(FDesktop->AskChoice(nullptr, QStringLiteral("The file exists."), QStringLiteral("Save as \u201Cclip (2).mkv\u201D")));
    QCOMPARE(Default, QStringLiteral("Save as \u201Cclip (2).mkv\u201D"));
}

qint64 TestShell::StartUntilItsWindowShows(QProcess &Program, const QStringList &Arguments, const QString &Marker)
{
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    // The engine script appends to Marker and fails. The file's existence is the only sign the
    // test has of how far the other process has come.
    Environment.insert(QStringLiteral("RENDOLIA_FFMPEG"),
                       WriteScript(*FFiles, QStringLiteral("engine"), "printf x >> '" + QFile::encodeName(Marker) + "'; exit 1"));
    // A cache of its own, so the engine is asked.
    Environment.insert(QStringLiteral("XDG_CACHE_HOME"), FFiles->filePath(QStringLiteral("cache")));
    Program.setProcessEnvironment(Environment);
    QElapsedTimer Clock;
    // Started before the program, so the result includes the time to start the process. Both
    // measurements in SecondStartGivesUpOnAWindowThatNeverAnswers include it, and it drops out of
    // their difference.
    Clock.start();
    Program.start(QStringLiteral(RENDOLIA_PROGRAM_DIR "rendolia"), Arguments);
    if (!Program.waitForStarted() || !QTest::qWaitFor([&Marker] { return QFile::exists(Marker); }, 60000))
        return -1;
    return Clock.elapsed();
}

void TestShell::SecondStartGivesUpOnAWindowThatNeverAnswers()
{
    // Another program holds the window's name on the bus and never answers: the second
    // start gives up within 2 s and opens a window of its own. How long a window takes
    // to show is measured first, by one that asks nobody.
    const QString File = FileIn(QStringLiteral("clip.mp4"));
    const auto Ended = [](QProcess &Program) {
        Program.kill();
        return Program.waitForFinished(30000);
    };
    QProcess Alone;
    // The option makes this start open a window without handing over, which gives the time a
    // window needs on this machine. The later measurement is judged against it and not against a
    // fixed limit.
    const qint64 Showing = StartUntilItsWindowShows(Alone, {QStringLiteral("--new-window"), File},
                                                    FFiles->filePath(QStringLiteral("alone")));
    QVERIFY(Ended(Alone));
    QVERIFY(Showing > 0);

    TSilentWindowStandIn Silent;
    QVERIFY(RegisterStandIn(&Silent, QStringLiteral("com.rendolia.Rendolia"), QStringLiteral("/com/rendolia/Rendolia")));
    QProcess Second;
    const qint64 Shown = StartUntilItsWindowShows(Second, {File}, FFiles->filePath(QStringLiteral("second")));
    // The second program is expected to be running with a window of its own, so it has to be ended
    // on every way out of the test.
    const auto End = qScopeGuard([&] { Ended(Second); });
    QVERIFY(Shown > 0);
    // It asked (the call may reach this test's loop after the window showed, on a slow build),
    // and waited no longer than this.
    QTRY_COMPARE_WITH_TIMEOUT(Silent.Held.size(), 1, 10000);
    // Only the extra time counts: if a window shows after 700 ms alone and after 1900 ms here, the
    // wait was about 1200 ms and passes. The result says nothing about slow starts in general.
    QVERIFY2(Shown - Showing < 2000, qPrintable(QStringLiteral("gave up after about %1 ms").arg(Shown - Showing)));
    QCOMPARE(Second.state(), QProcess::Running);
    // Cleanup gives back the service name through FServices but does not know this path, so it is
    // released here.
    FStandIns.unregisterObject(QStringLiteral("/com/rendolia/Rendolia"));
}

void TestShell::HandOverTriedHostile_data()
{
    // A second start of the real program hands its files to this test's window; "%1" is
    // the folder of the files, the second start's current folder.
    QTest::addColumn<QStringList>("Arguments");
    QTest::addColumn<QStringList>("Listed"); // the window's list, by name, or its one source
    QTest::addColumn<QStringList>("Refused"); // named in the window's message

    QTest::newRow("paths with newlines") << QStringList{"%1/two\nlines.mp4", "%1/end\n.mp4"}
                                         << QStringList{"two\nlines.mp4", "end\n.mp4"} << QStringList{};
    // The second argument leads through a folder and back out, so it must be listed under the
    // plain name "other.mp4".
    QTest::newRow("relative paths") << QStringList{"clip.mp4", "./sub/../other.mp4"}
                                    << QStringList{"clip.mp4", "other.mp4"} << QStringList{};
    // The refused files stand between good ones. The good ones must still be listed in their
    // order, and the others named in the message.
    QTest::newRow("a FIFO and a device among them")
        << QStringList{"fifo.mp4", "clip.mp4", "device.mp4", "other.mp4"} << QStringList{"clip.mp4", "other.mp4"}
        << QStringList{"fifo.mp4", "device.mp4"};
    QStringList Many;
    QStringList ManyNames;
    for (int Index = 0; Index < 10000; ++Index) {
        // The number is padded to five digits, from "00000" to "09999". Each name has 26
        // characters, so the command line carries about 260,000 of them, which tests the hand-over
        // by size as well as by count.
        ManyNames << QStringLiteral("a camera's video %1.mp4").arg(Index, 5, 10, QLatin1Char('0'));
        Many << ManyNames.last();
    }
    QTest::newRow("ten thousand files") << Many << ManyNames << QStringList{};
}

void TestShell::HandOverTriedHostile()
{
    QFETCH(QStringList, Arguments);
    QFETCH(QStringList, Listed);
    QFETCH(QStringList, Refused);
    const auto Named = [](QStringList Names) {
        for (QString &Name : Names)
            Name.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        return Names;
    };
    Arguments = Named(Arguments);
    Listed = Named(Listed);
    Refused = Named(Refused);
    // The path "./sub/../other.mp4" only resolves on disk if "sub" exists.
    QVERIFY(QDir().mkpath(FFiles->filePath(QStringLiteral("sub"))));
    for (const QString &Name : Listed)
        FileIn(Name);
    QCOMPARE(::mkfifo(QFile::encodeName(FFiles->filePath(QStringLiteral("fifo.mp4"))).constData(), 0600), 0);
    // A device of the test's own, which reads as the null device does.
    const bool Device = ::mknod(QFile::encodeName(FFiles->filePath(QStringLiteral("device.mp4"))).constData(),
                                S_IFCHR | 0600, makedev(1, 3)) == 0;
    // Creating a device node needs privileges the test may lack. Only the row that names the
    // device is skipped; the others run without it.
    if (!Device && Arguments.contains(QStringLiteral("device.mp4")))
        QSKIP("making a device takes root");
    // The contents before the hand-over, to compare at the end. QDir::Files leaves out FIFOs and
    // devices, which matters because reading the FIFO here would wait for a writer.
    const QMap<QString, QByteArray> Before = [this] {
        QMap<QString, QByteArray> Files;
        for (const QFileInfo &Info : QDir(FFiles->path()).entryInfoList(QDir::Files))
            Files.insert(Info.fileName(), FileBytes(Info.filePath()));
        return Files;
    }();

    TSingleInstance First;
    QVERIFY(First.Claim());
    const auto Release = qScopeGuard([] {
        QDBusConnection::sessionBus().unregisterService(QStringLiteral("com.rendolia.Rendolia"));
        QDBusConnection::sessionBus().unregisterObject(QStringLiteral("/com/rendolia/Rendolia"));
    });
    // Connected straight to the window's OpenFiles, so the test covers the whole way from the
    // second start's command line to the list on the screen.
    connect(&First, &TSingleInstance::FilesHanded, FForm.get(), &TMainForm::OpenFiles);
    // The window is on the screen before a second start comes, its first paint behind it.
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    QProcess Second;
    Second.setWorkingDirectory(FFiles->path());
    QStringList Paths;
    for (const QString &Argument : Arguments)
        Paths << (Argument.contains(u"%1") ? Argument.arg(FFiles->path()) : Argument);
    // Started only after the window has been shown, so its first paint is not counted among the
    // stops of the event loop.
    TLoopGap Gap;
    Second.start(QStringLiteral(RENDOLIA_PROGRAM_DIR "rendolia"), Paths);
    QVERIFY(Second.waitForStarted());
    // The loop must keep running here, both to answer the second start and to let Gap see how long
    // the window is held up.
    QVERIFY(QTest::qWaitFor([&Second] { return Second.state() == QProcess::NotRunning; }, 30000));
    QCOMPARE(Second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Second.exitCode(), 0);
    QAbstractItemModel *Rows = Find<QListView>(*FForm, "FileListView")->model();
    QTRY_VERIFY_WITH_TIMEOUT(Rows->rowCount() == Listed.size() || Listed.size() == 1, 30000);
    QStringList Names;
    for (int Row = 0; Row < Rows->rowCount(); ++Row)
        Names << Rows->index(Row, 0).data().toString();
    // Compares names and order together, so a file listed twice, lost or moved fails the test.
    QCOMPARE(Names, Listed);
    if (Refused.isEmpty())
        QCOMPARE(FDesktop->Messages, QStringList());
    else
        QTRY_COMPARE(FDesktop->Messages.size(), 1);
    for (const QString &Name : Refused)
        QVERIFY2(FDesktop->Messages.first().contains(Name), qPrintable(FDesktop->Messages.first()));
    // Read before the comparisons below, which load files in this same thread and would be counted
    // as stops of the window. With ten thousand files they could exceed the limit by themselves.
    const qint64 Longest = Gap.LongestMs();
    // Handing over and listing must not change the files, so each one is compared byte for byte
    // with the copy taken before.
    for (auto File = Before.cbegin(); File != Before.cend(); ++File)
        QCOMPARE(FileBytes(FFiles->filePath(File.key())), File.value());
    QVERIFY2(Longest <= 100, qPrintable(QStringLiteral("the window stopped for %1 ms").arg(Longest)));
}

void TestShell::EndOfARunWithoutAnAnsweringServer_data()
{
    QTest::addColumn<bool>("Server"); // one that takes each call and never answers; else none
    QTest::newRow("no notification server") << false;
    QTest::newRow("a server that never answers") << true;
}

void TestShell::EndOfARunWithoutAnAnsweringServer()
{
    // The window is not in front, so the end is notified too; the window shows it at once.
    QFETCH(bool, Server);
    TSilentNotificationsStandIn Silent;
    // Without the registration the name has no owner and a call fails; with it a call is taken and
    // left open. The window must cope with both in the same way.
    if (Server)
        QVERIFY(RegisterStandIn(&Silent, QStringLiteral("org.freedesktop.Notifications"),
                                QStringLiteral("/org/freedesktop/Notifications")));
    FFolder->SetConverter("for a in \"$@\"; do last=$a; done; printf video > \"$last\"");
    DropSource(*FForm, Touch(FFiles->path() + QStringLiteral("/trip.avi"), QByteArray(4096, 's')));
    // Kept to show at the end that the run did not touch its source.
    const QByteArray Source = FileBytes(FFiles->path() + QStringLiteral("/trip.avi"));
    TLoopGap Gap;
    // Shown with the end of the run, in the same turn of the window's loop, before any answer.
    ConvertAndWait(*FForm);
    // Compared once, without polling: the text must already be there when the run is over, however
    // long a notification server takes.
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), FForm->Message(MsgConverted));
    // This shows that the server was really asked, so the row tests an unanswered call and not a
    // missing one. A single call is expected, as it stays without a reply.
    if (Server)
        QTRY_COMPARE_WITH_TIMEOUT(Silent.Held.size(), 1, 20000);
    // As in HandOverTriedHostile, the figure is taken before the files are read back, so that
    // those reads don't count against the window.
    const qint64 Longest = Gap.LongestMs();
    QCOMPARE(FileBytes(FFiles->path() + QStringLiteral("/trip.avi")), Source);
    QCOMPARE(FileBytes(FFiles->path() + QStringLiteral("/trip.mp4")), QByteArray("video"));
    QVERIFY2(Longest <= 100, qPrintable(QStringLiteral("the window stopped for %1 ms").arg(Longest)));
}

// Supplies main() with the application object that the widgets need, then runs the private slots
// of TestShell in the order of their declaration.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
