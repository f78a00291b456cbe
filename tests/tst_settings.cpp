/*
 * Checks that settings written as text into a product's own ini file come back unchanged, and that
 * a file the store cannot or must not use stays as it was. QtTest calls init() before each test
 * and each data row, and the new sandbox made there keeps one row's values from the next. A test
 * brings the file into some state, then reads and writes through TOmbrixRegistry or through the
 * window, which loads its controls when made and stores them when closed. Outcomes are kept apart:
 * an empty string for a missing value, false for a file that cannot be used, TRendoliaError for a
 * wrong type or a failed save.
 */
#include "Error.h"
#include "OmbrixRegistry.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QSlider>
#include <QtTest>

#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

using namespace rendolia;
using namespace rendolia::test;

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init() { FSandbox = std::make_unique<TSettingsSandbox>(); }
    void KeyPath_data();
    void KeyPath();
    void FirstRunReadsEmpty();
    void WrittenValuesReadBack_data();
    void WrittenValuesReadBack();
    void ProductsAreSeparate();
    void OtherTypeIsAnError();
    void HandWrittenCommaValue_data();
    void HandWrittenCommaValue();
    void HandWrittenNumbersWithACommaReadAsMissing();
    void StoredFormatKeepsItsMeaning_data();
    void StoredFormatKeepsItsMeaning();
    void SizeLimitKeptAcrossStarts_data();
    void SizeLimitKeptAcrossStarts();
    void UnwritableFolderIsNoKey();
    void UnwritableFileIsNoKey_data();
    void UnwritableFileIsNoKey();
    void UnwritableFileShowsNoErrors();
    void FullDiskFailsToSet();
    void OnlyTheProductsOwnFile_data();
    void OnlyTheProductsOwnFile();
    void LinkToAFileIsWrittenThrough();
    void NoRegularFileIsNeverOpened_data();
    void NoRegularFileIsNeverOpened();
    void CorruptFile_data();
    void CorruptFile();

private:
    // Its ConfigFile() is the file of the product "Rendolia"; tests of other products find theirs
    // through the store.
    std::unique_ptr<TSettingsSandbox> FSandbox;
};

void TestSettings::KeyPath_data()
{
    QTest::addColumn<QString>("Product");
    QTest::addColumn<QString>("Expected");
    QTest::newRow("plain") << "Rendolia" << "\\Software\\Ombrix\\Rendolia";
    // The backslash in front must not be doubled in the path.
    QTest::newRow("leading backslash") << "\\Rendolia" << "\\Software\\Ombrix\\Rendolia";
    QTest::newRow("blank in the name") << "Tugboat Fetch" << "\\Software\\Ombrix\\Tugboat Fetch";
}

void TestSettings::KeyPath()
{
    QFETCH(QString, Product);
    QFETCH(QString, Expected);
    TOmbrixRegistry Store(Product);
    QCOMPARE(Store.KeyPath(), Expected);
    // Both spellings reach the same stored values.
    Store.WriteValue(QStringLiteral("Probe"), Product);
    // A second store, opened by the key's name behind one backslash, has to find what the first
    // one wrote.
    QCOMPARE(TOmbrixRegistry(QStringLiteral("\\") + Store.ProductKey().mid(1)).ReadValue(QStringLiteral("Probe")),
             Product);
}

void TestSettings::FirstRunReadsEmpty()
{
    TOmbrixRegistry Store(QStringLiteral("Rendolia"));
    QCOMPARE(Store.ReadValue(Stored::OutFormat), QString());
    QVERIFY2(!QFile::exists(FSandbox->ConfigFile()), "reading never creates the key");
    // This first write has to make the folder as well as the file.
    QVERIFY(Store.WriteValue(Stored::OutFormat, QStringLiteral("3")));
    QVERIFY(QFile::exists(FSandbox->ConfigFile()));
    // A name missing from a file that exists reads just like a missing file.
    QCOMPARE(Store.ReadValue(QStringLiteral("Missing")), QString());
}

void TestSettings::WrittenValuesReadBack_data()
{
    QTest::addColumn<QString>("Value");
    QTest::newRow("number") << "8";
    QTest::newRow("negative") << "-1";
    // QSettings reads an unquoted comma as a list separator, so this comes back whole only if it
    // was quoted when written.
    QTest::newRow("text with blanks and commas") << "Original size, kept";
    QTest::newRow("non-Latin") << QString::fromUtf8("Исходный размер");
    // In an ini file a quote, a backslash and a semicolon all have a meaning of their own, so each
    // must be escaped or quoted.
    QTest::newRow("quotes and backslashes") << "a \"b\" \\c\\ ;d";
    // The line break must be escaped, or the value would open a section and set a second name.
    QTest::newRow("ini syntax") << "[General]\nx=1";
    // A null QString equals an empty one, so reading back cannot tell this from a missing value;
    // the check on WriteValue is what shows that it was stored.
    QTest::newRow("empty") << "";
}

void TestSettings::WrittenValuesReadBack()
{
    QFETCH(QString, Value);
    // One store writes and another reads, so a value merely kept in the first object would not
    // pass.
    QVERIFY(TOmbrixRegistry(QStringLiteral("Rendolia")).WriteValue(Stored::OutSize, Value));
    QCOMPARE(TOmbrixRegistry(QStringLiteral("Rendolia")).ReadValue(Stored::OutSize), Value);
}

void TestSettings::ProductsAreSeparate()
{
    const QString Manager = QString::fromUtf8(Stored::DownloadManagers[0]);
    TOmbrixRegistry(Manager).WriteValue(Stored::ManagerProgram, QStringLiteral("/opt/t"));
    // The value's name is the same for both products; the product alone decides which file is
    // read.
    QCOMPARE(TOmbrixRegistry(QStringLiteral("Rendolia")).ReadValue(Stored::ManagerProgram), QString());
    QCOMPARE(TOmbrixRegistry(Manager).ReadValue(Stored::ManagerProgram),
             QStringLiteral("/opt/t"));
}

void TestSettings::OtherTypeIsAnError()
{
    // A number stored as a number, not as text.
    FSandbox->Set(Stored::SoundEnabled, 1);
    // QSettings marks bytes with their type in the file, so they come back as bytes and not as
    // text. The temporary object writes its changes out when it is destroyed, before the store
    // reads.
    QSettings(FSandbox->ConfigFile(), QSettings::IniFormat).setValue(QStringLiteral("Blob"), QByteArray("\x01\x02"));
    TOmbrixRegistry Store(QStringLiteral("Rendolia"));
    try {
        Store.ReadValue(Stored::SoundEnabled);
        // Reached only if the read above returned instead of raising.
        QFAIL("no error raised");
    } catch (const TRendoliaError &Error) {
        QCOMPARE(Error.Text(), QStringLiteral("Invalid data type for '%1'").arg(Stored::SoundEnabled.Key()));
    }
    QVERIFY_THROWS_EXCEPTION(TRendoliaError, Store.ReadValue(QStringLiteral("Blob")));
}

void TestSettings::HandWrittenCommaValue_data()
{
    QTest::addColumn<QString>("Written"); // after "Name=" in the file
    QTest::addColumn<QString>("Read");
    QTest::newRow("number list") << "1,2" << "1,2";
    QTest::newRow("decimal comma") << "5,5" << "5,5";
    QTest::newRow("path with a comma") << "/opt/Tug,boat/fetch" << "/opt/Tug,boat/fetch";
    // Split into a list and joined again, the value would lose these blanks.
    QTest::newRow("blanks around the comma") << "640 , 480" << "640 , 480";
    QTest::newRow("trailing comma") << "English," << "English,";
    // Quotes belong to the file's syntax and are taken off, unlike the commas and blanks above.
    QTest::newRow("quoted, as the program writes it") << "\"a,b\"" << "a,b";
}

void TestSettings::HandWrittenCommaValue()
{
    // QSettings takes an unquoted comma for a list; the store reads the text as written.
    QFETCH(QString, Written);
    QFETCH(QString, Read);
    QDir().mkpath(FSandbox->Path() + QStringLiteral("/Ombrix"));
    // The same name stands in a second section, so a search of the raw text must keep to
    // [General], or it would find "no".
    Touch(FSandbox->ConfigFile(), "[General]\nOther=x\nValue=" + Written.toUtf8() + "\n[Elsewhere]\nValue=no\n");
    TOmbrixRegistry Store(QStringLiteral("Rendolia"));
    QCOMPARE(Store.ReadValue(QStringLiteral("Value")), Read);
    // A value the program writes over it reads back as written.
    QVERIFY(Store.WriteValue(QStringLiteral("Value"), Read + QStringLiteral(", kept")));
    QCOMPARE(Store.ReadValue(QStringLiteral("Value")), Read + QStringLiteral(", kept"));
}

void TestSettings::HandWrittenNumbersWithACommaReadAsMissing()
{
    // No decimal whole number: the window starts with the defaults, and says nothing.
    QDir().mkpath(FSandbox->Path() + QStringLiteral("/Ombrix"));
    // The file must be in place before MakeForm, as the window takes its settings when it is made.
    Touch(FSandbox->ConfigFile(), "[General]\n" + Stored::SoundEnabled.Key().toUtf8() + "=0,1\n"
                                      + Stored::OutQuality.Key().toUtf8() + "=5,5\n"
                                      + Stored::OutFormat.Key().toUtf8() + "=2,3\n");
    TFolderSandbox Folder;
    auto Desktop = std::make_shared<TRecordingDesktop>();
    auto Form = MakeForm(Folder, Desktop);
    // Reading just the digits before the comma would give 0 and turn the sound off.
    QVERIFY(Form->SoundEnabled());
    QCOMPARE(Find<QSlider>(*Form, "QualityTrackBar")->value(), Stored::OutQuality.Default);
    QCOMPARE(Find<QComboBox>(*Form, "OutFormatComboBox")->currentIndex(), Stored::OutFormat.Default);
    QCOMPARE(Desktop->Errors, QStringList());
    // Closing stores them as numbers again.
    QVERIFY(Form->close());
    // The 8 is the default the slider showed; closing has put it in place of "5,5".
    QCOMPARE(TOmbrixRegistry(QStringLiteral("Rendolia")).ReadValue(Stored::OutQuality), QStringLiteral("8"));
}

void TestSettings::StoredFormatKeepsItsMeaning_data()
{
    QTest::addColumn<QByteArray>("Stored");
    QTest::addColumn<QString>("Shown");
    QTest::addColumn<QString>("StoredAgain");

    // Users' files hold the format as a number: each must keep meaning the format it meant.
    QTest::newRow("first") << QByteArray("0") << "MP4" << "0";
    // A number stays tied to its name, so a format added later must not shift the ones after it.
    QTest::newRow("MPG") << QByteArray("3") << "MPG" << "3";
    QTest::newRow("3GP") << QByteArray("7") << "3GP" << "7";
    QTest::newRow("last") << QByteArray("8") << "MP3" << "8";
    // No entry matches, so nothing is selected, and closing stores the combo box's index for that,
    // -1.
    QTest::newRow("none that exists") << QByteArray("12") << "" << "-1";
}

void TestSettings::StoredFormatKeepsItsMeaning()
{
    QFETCH(QByteArray, Stored);
    QFETCH(QString, Shown);
    QFETCH(QString, StoredAgain);

    QDir().mkpath(FSandbox->Path() + QStringLiteral("/Ombrix"));
    // In front of "::" C++ looks up only namespaces and types, so Stored::OutFormat is not hidden
    // by the local variable Stored.
    Touch(FSandbox->ConfigFile(), "[General]\n" + Stored::OutFormat.Key().toUtf8() + "=" + Stored + "\n");
    TFolderSandbox Folder;
    auto Form = MakeForm(Folder, std::make_shared<TRecordingDesktop>());
    QCOMPARE(Find<QComboBox>(*Form, "OutFormatComboBox")->currentText(), Shown);
    QVERIFY(Form->close());
    QCOMPARE(TOmbrixRegistry(QStringLiteral("Rendolia")).ReadValue(Stored::OutFormat), StoredAgain);
}

void TestSettings::SizeLimitKeptAcrossStarts_data()
{
    QTest::addColumn<QString>("Chosen"); // typed into the box; empty: the first entry, none
    QTest::addColumn<QString>("Stored");

    QTest::newRow("none") << "" << "";
    QTest::newRow("offered") << "25 MB" << "25 MB";
    // The text is stored in one fixed spelling, whatever case and spacing was typed.
    QTest::newRow("typed") << "16mb" << "16 MB";
    // A decimal comma becomes a point, and a number without a unit counts as MB.
    QTest::newRow("typed with a decimal") << "1,5" << "1.5 MB";
    // Text that gives no size is dropped without a word and stored like no limit.
    QTest::newRow("no size is none") << "lots" << "";
}

void TestSettings::SizeLimitKeptAcrossStarts()
{
    QFETCH(QString, Chosen);
    QFETCH(QString, Stored);
    TFolderSandbox Folder;
    {
        // The inner scope destroys this window before the next one is made, as between two starts
        // of the program.
        auto Form = MakeForm(Folder, std::make_shared<TRecordingDesktop>());
        auto *Box = Find<QComboBox>(*Form, "SizeLimitComboBox");
        if (!Chosen.isEmpty())
            Box->setEditText(Chosen);
        // Nothing confirms the typed text before this, so closing alone has to take it over.
        QVERIFY(Form->close());
    }
    QCOMPARE(TOmbrixRegistry(QStringLiteral("Rendolia")).ReadValue(Stored::OutSizeLimit), Stored);
    // The next start shows it again, and a close with nothing changed keeps it.
    auto Form = MakeForm(Folder, std::make_shared<TRecordingDesktop>());
    auto *Box = Find<QComboBox>(*Form, "SizeLimitComboBox");
    // No limit is stored as an empty text but shown as the first entry.
    QCOMPARE(Box->currentText(), Stored.isEmpty() ? Box->itemText(0) : Stored);
    QVERIFY(Form->close());
    QCOMPARE(TOmbrixRegistry(QStringLiteral("Rendolia")).ReadValue(Stored::OutSizeLimit), Stored);
}

void TestSettings::UnwritableFolderIsNoKey()
{
    // The maker's folder cannot be made: a file stands in its place.
    Touch(FSandbox->Path() + QStringLiteral("/Ombrix"));
    TOmbrixRegistry Store(QStringLiteral("Rendolia"));
    // A folder that cannot be made is answered with false, not with an error.
    QVERIFY(!Store.WriteValue(Stored::OutFormat, QStringLiteral("1")));
    QCOMPARE(Store.ReadValue(Stored::OutFormat), QString());
}

namespace {

// Runs as a user who owns the given folders but nothing else, the way a user
// meets a file they cannot write; root writes anything, so root steps down.
class TAsPlainUser {
public:
    explicit TAsPlainUser(const QStringList &Folders)
    {
        // Any other user is already bound by file permissions, so nothing needs to change.
        if (geteuid() != 0)
            return;
        // The folders are handed over first, since giving files to another owner takes root's
        // rights.
        for (const QString &Folder : Folders) {
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), Folder});
        }
        // The group goes first, because without root's user id the process could no longer change
        // it freely. The saved ids stay 0, which is what lets the destructor switch back.
        FSwitched = setresgid(65534, 65534, 0) == 0 && setresuid(65534, 65534, 0) == 0;
    }
    ~TAsPlainUser()
    {
        // Taking the ids back works because the saved ones are still 0. Without this, later tests
        // would go on as the plain user.
        if (FSwitched && setresuid(0, 0, 0) == 0)
            (void)setresgid(0, 0, 0);
    }
    // A copy's destructor would switch back to root while the first object is still in use.
    TAsPlainUser(const TAsPlainUser &) = delete;
    TAsPlainUser &operator=(const TAsPlainUser &) = delete;

private:
    bool FSwitched = false;
};

// A file that cannot be opened reads as empty, so the result alone does not tell a missing file
// from an empty one.
QByteArray ReadAll(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// Catches every open of a FIFO; should the store open it for reading after
// all, the guard writes into it so that the test ends instead of hanging.
class TFifoWatch {
public:
    explicit TFifoWatch(const QString &Fifo) : FFifo(Fifo)
    {
        // Non-blocking, so that Opened() can ask at any time and gets an answer at once.
        FNotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(FNotify, QFile::encodeName(Fifo).constData(), IN_OPEN);
        FGuard = std::thread([this] {
            std::unique_lock Lock(FMutex);
            // The flag is checked before the wait as well as after each wake-up, so a destructor
            // that runs before the thread gets here is not missed.
            if (FDone.wait_for(Lock, std::chrono::seconds(20), [this] { return FFinished; }))
                return;
            // Opening the write end releases a reader stuck in open(), and closing it gives that
            // reader the end of the file. With no reader, O_NONBLOCK makes the open fail at once
            // instead of blocking this thread too.
            const int Writer = ::open(QFile::encodeName(FFifo).constData(), O_WRONLY | O_NONBLOCK);
            if (Writer >= 0)
                ::close(Writer);
        });
    }
    ~TFifoWatch()
    {
        {
            // The flag is set under the mutex, or the change could fall between the guard's check
            // and its wait and go unnoticed for up to 20 seconds.
            std::lock_guard Lock(FMutex);
            FFinished = true;
        }
        FDone.notify_all();
        // The thread uses the members through this, so it must have ended before they are
        // destroyed.
        FGuard.join();
        ::close(FNotify);
    }
    TFifoWatch(const TFifoWatch &) = delete;
    TFifoWatch &operator=(const TFifoWatch &) = delete;
    bool Opened() const
    {
        char Buffer[4096];
        // Reading takes the events out of the queue, so a call reports the opens since the last
        // one. An empty queue gives -1 and thus false.
        return ::read(FNotify, Buffer, sizeof Buffer) > 0;
    }

private:
    QString FFifo;
    int FNotify = -1;
    std::mutex FMutex;
    std::condition_variable FDone;
    bool FFinished = false;
    std::thread FGuard;
};

// Tells whether a path still holds the very same node: a file replaced by a new one differs in its
// inode, a changed type or permission in its mode.
struct TNodeId {
    dev_t Device = 0;
    ino_t Inode = 0;
    mode_t Mode = 0;
    // The device that a device node stands for, which is not the Device it is stored on.
    dev_t Represents = 0;
    bool operator==(const TNodeId &) const = default;
};

TNodeId NodeOf(const QString &Path)
{
    struct stat Info {};
    // lstat looks at a link itself and not at its target. A path with nothing there gives all
    // zeros, so a missing target equals itself before and after.
    if (::lstat(QFile::encodeName(Path).constData(), &Info) != 0)
        return {};
    return {Info.st_dev, Info.st_ino, Info.st_mode, Info.st_rdev};
}

} // namespace

void TestSettings::UnwritableFileIsNoKey_data()
{
    QTest::addColumn<bool>("ReadOnlyFile");
    QTest::addColumn<bool>("ReadOnlyFolder");
    QTest::newRow("read-only file") << true << false;
    // The file itself can still be written in this row, yet the write must be refused.
    QTest::newRow("read-only folder") << false << true;
    QTest::newRow("both") << true << true;
}

void TestSettings::UnwritableFileIsNoKey()
{
    QFETCH(bool, ReadOnlyFile);
    QFETCH(bool, ReadOnlyFolder);
    QVERIFY(TOmbrixRegistry(QStringLiteral("Rendolia")).WriteValue(Stored::OutFormat, QStringLiteral("1")));
    const QByteArray Before = ReadAll(FSandbox->ConfigFile());
    // Comes after the first write, which makes the file, so that the file is handed over too. As
    // its owner the plain user may still change its permissions below, and is then bound by them.
    TAsPlainUser User({FSandbox->Path()});
    if (ReadOnlyFile)
        QFile::setPermissions(FSandbox->ConfigFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    if (ReadOnlyFolder)
        QFile::setPermissions(FSandbox->Path() + QStringLiteral("/Ombrix"),
                              QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);

    TOmbrixRegistry Store(QStringLiteral("Rendolia"));
    // Starts as true, so the check below passes only if WriteValue really returned false.
    bool Written = true;
    try {
        Written = Store.WriteValue(Stored::OutFormat, QStringLiteral("2"));
    } catch (const TRendoliaError &Error) {
        QFAIL(qPrintable(Error.Text()));
    }
    QVERIFY(!Written);
    QCOMPARE(Store.ReadValue(Stored::OutFormat), QStringLiteral("1"));
    QCOMPARE(ReadAll(FSandbox->ConfigFile()), Before);
    // Removing a file takes write permission on its folder, so it is given back for the clearing
    // of the sandbox.
    QFile::setPermissions(FSandbox->Path() + QStringLiteral("/Ombrix"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestSettings::UnwritableFileShowsNoErrors()
{
    FSandbox->Set(Stored::OutQuality, QStringLiteral("3"));
    FSandbox->Set(Stored::OutSize, QStringLiteral("640x480"));
    const QByteArray Before = ReadAll(FSandbox->ConfigFile());
    TFolderSandbox Folder;
    auto Desktop = std::make_shared<TRecordingDesktop>();
    // Made before the window and so destroyed after it: the window lives and closes entirely as
    // the plain user, who needs its folder as well.
    TAsPlainUser User({FSandbox->Path(), Folder.Path()});
    QFile::setPermissions(FSandbox->ConfigFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    auto Form = MakeForm(Folder, Desktop);
    QCOMPARE(Find<QSlider>(*Form, "QualityTrackBar")->value(), 3);
    // The stored size is the bare text; the box shows the entry that belongs to it.
    QCOMPARE(Find<QComboBox>(*Form, "OutSizeComboBox")->currentText(), QStringLiteral("640x480 (VGA)"));
    // Gives the close a changed value to store, so that it really meets the read-only file.
    Find<QSlider>(*Form, "QualityTrackBar")->setValue(5);
    QVERIFY(Form->close());
    QCOMPARE(Desktop->Errors, QStringList());
    QCOMPARE(ReadAll(FSandbox->ConfigFile()), Before);
}

void TestSettings::FullDiskFailsToSet()
{
    TOmbrixRegistry Store(QStringLiteral("Rendolia"));
    QVERIFY(Store.WriteValue(Stored::OutSize, QStringLiteral("640x480")));
    // The file and its folder can be written, but no byte fits: as on a full disk.
    rlimit Former {};
    getrlimit(RLIMIT_FSIZE, &Former);
    // Writing past the limit also sends this signal, which ends the process by default. Ignored,
    // it leaves the write to fail with an error code.
    const auto FormerSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit Small = Former;
    // Only the soft limit is lowered, as any process may raise that again up to the hard one.
    Small.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &Small);
    QString Raised;
    try {
        Store.WriteValue(Stored::OutSize, QString(4096, u'x'));
    } catch (const TRendoliaError &Error) {
        Raised = Error.Text();
    }
    // Put back before the checks, because a failed check leaves the function and the limit would
    // stay for later tests.
    setrlimit(RLIMIT_FSIZE, &Former);
    signal(SIGXFSZ, FormerSignal);
    QCOMPARE(Raised, QStringLiteral("Failed to set data for '%1'").arg(Stored::OutSize.Key()));
    // The failed save must not cost the value stored before it.
    QVERIFY(ReadAll(FSandbox->ConfigFile()).contains(Stored::OutSize.Key().toUtf8() + "=640x480"));
}

void TestSettings::OnlyTheProductsOwnFile_data()
{
    // In front of the colon is whose folder it is, after it the path of the other file.
    // "system-only" also leaves out the user's own file.
    QTest::addColumn<QString>("Where");
    // QSettings by default falls back to the maker's shared file and the system's folders when a
    // name is missing; these rows cover each such place.
    QTest::newRow("the maker's shared file") << "home:Ombrix.conf";
    QTest::newRow("the system's folder") << "system:Ombrix/Tugboat Fetch.conf";
    QTest::newRow("the system's shared file") << "system:Ombrix.conf";
    QTest::newRow("the system's folder, no file of the user's") << "system-only:Ombrix/Tugboat Fetch.conf";
}

void TestSettings::OnlyTheProductsOwnFile()
{
    QFETCH(QString, Where);
    QTemporaryDir System;
    const QByteArray FormerDirs = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_DIRS", System.path().toUtf8());
    const QString Folder = Where.startsWith(u"home") ? FSandbox->Path() : System.path();
    const QString File = Folder + u'/' + Where.section(u':', 1);
    QDir().mkpath(QFileInfo(File).absolutePath());
    // The wanted value stands only in the other file, so a store that looks there gives itself
    // away.
    QSettings(File, QSettings::IniFormat).setValue(Stored::ManagerProgram.Key(), QStringLiteral("/opt/other/program"));
    if (!Where.startsWith(u"system-only"))
        TOmbrixRegistry(QStringLiteral("Tugboat Fetch")).WriteValue(QStringLiteral("Version"), QStringLiteral("2"));

    TOmbrixRegistry Store(QStringLiteral("Tugboat Fetch"));
    // Both values are read first and compared after the variable is restored, since a failed check
    // returns at once.
    const QString ExeFile = Store.ReadValue(Stored::ManagerProgram);
    const QString Version = Store.ReadValue(QStringLiteral("Version"));
    qputenv("XDG_CONFIG_DIRS", FormerDirs);
    QCOMPARE(ExeFile, QString());
    // Finding the Version shows that the empty program path does not come from a store that reads
    // nothing at all.
    QCOMPARE(Version, Where.startsWith(u"system-only") ? QString() : QStringLiteral("2"));
}

void TestSettings::LinkToAFileIsWrittenThrough()
{
    // As a dotfile manager keeps it: the file elsewhere, a link in its place.
    QTemporaryDir Dotfiles;
    const QString Target = Dotfiles.filePath(QStringLiteral("Rendolia.conf"));
    Touch(Target, "[General]\n" + Stored::OutQuality.Key().toUtf8() + "=4\n");
    QDir().mkpath(FSandbox->Path() + QStringLiteral("/Ombrix"));
    QVERIFY(QFile::link(Target, FSandbox->ConfigFile()));

    TOmbrixRegistry Store(QStringLiteral("Rendolia"));
    QCOMPARE(Store.ReadValue(Stored::OutQuality), QStringLiteral("4"));
    QVERIFY(Store.WriteValue(Stored::OutQuality, QStringLiteral("6")));
    // A save that puts a new file in the old one's place would have replaced the link itself.
    QCOMPARE(QFileInfo(FSandbox->ConfigFile()).symLinkTarget(), Target);
    QCOMPARE(QSettings(Target, QSettings::IniFormat).value(Stored::OutQuality.Key()).toString(),
             QStringLiteral("6"));
}

void TestSettings::NoRegularFileIsNeverOpened_data()
{
    // The name steers the setup: "link to" puts the node elsewhere with a link at the settings
    // file's place, otherwise the node stands there itself.
    QTest::addColumn<QString>("Kind");
    // The test's own devices, never the machine's: a fault would replace them.
    QTest::newRow("link to a character device") << "link to device";
    QTest::newRow("character device") << "device";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a FIFO") << "link to fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("link to a folder") << "link to folder";
    QTest::newRow("dangling link") << "dangling";
}

void TestSettings::NoRegularFileIsNeverOpened()
{
    QFETCH(QString, Kind);
    QTemporaryDir Elsewhere;
    const QString Name = FSandbox->ConfigFile();
    QDir().mkpath(FSandbox->Path() + QStringLiteral("/Ombrix"));
    QString Target = Kind;
    if (Kind.contains(u"fifo")) {
        Target = Kind == u"fifo" ? Name : Elsewhere.filePath(QStringLiteral("pipe"));
        QCOMPARE(mkfifo(QFile::encodeName(Target).constData(), 0600), 0);
    } else if (Kind.contains(u"folder")) {
        Target = Kind == u"folder" ? Name : Elsewhere.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(Target));
    } else if (Kind.contains(u"device")) {
        // Other users may not make device nodes, so these rows are skipped for them.
        if (::geteuid() != 0)
            QSKIP("making a device node needs root");
        Target = Kind == u"device" ? Name : Elsewhere.filePath(QStringLiteral("null"));
        QCOMPARE(::mknod(QFile::encodeName(Target).constData(), S_IFCHR | 0600, ::makedev(1, 3)), 0);
    } else if (Kind == u"dangling") {
        // The path is only named, not made, so the link points at nothing.
        Target = Elsewhere.filePath(QStringLiteral("gone.conf"));
    }
    // Where the node already stands in the file's own place there is nothing to link.
    if (Target != Name)
        QVERIFY(QFile::link(Target, Name));
    // Link and target are recorded apart, as either could be replaced without the other.
    const TNodeId LinkBefore = NodeOf(Name);
    const TNodeId TargetBefore = NodeOf(Target);

    bool Written = true;
    // Starts as a text the store should not return, so the empty result below must come from
    // ReadValue.
    QString Read = QStringLiteral("?");
    bool Opened = false;
    {
        std::unique_ptr<TFifoWatch> Watch;
        // The watch has to be there before the store touches the path, as it reports only the
        // opens that come after it.
        if (Kind.contains(u"fifo"))
            Watch = std::make_unique<TFifoWatch>(Target);
        TOmbrixRegistry Store(QStringLiteral("Rendolia"));
        try {
            Read = Store.ReadValue(Stored::OutQuality);
            Written = Store.WriteValue(Stored::OutQuality, QStringLiteral("6"));
        } catch (const TRendoliaError &Error) {
            QFAIL(qPrintable(Error.Text()));
        }
        // Asked inside the block, because the watch closes its queue when it is destroyed. Without
        // a FIFO there is no watch, and the answer is false.
        Opened = Watch && Watch->Opened();
    }
    QVERIFY2(!Opened, "the FIFO was opened");
    QCOMPARE(Read, QString());
    QVERIFY(!Written);
    QVERIFY(NodeOf(Name) == LinkBefore);
    QVERIFY(NodeOf(Target) == TargetBefore);
    // Writing through the link would have made the file it points at.
    if (Kind == u"dangling")
        QVERIFY(!QFileInfo::exists(Target));
    // No lock file or half-made copy may be left inside the folder either.
    if (Kind.contains(u"folder"))
        QVERIFY(QDir(Target).isEmpty());
}

void TestSettings::CorruptFile_data()
{
    QTest::addColumn<QByteArray>("Content");
    QTest::newRow("unclosed section") << "[General\n" + Stored::OutFormat.Key().toUtf8() + "=3\n";
    QTest::newRow("line without a value") << "[General]\n" + Stored::OutFormat.Key().toUtf8() + "\n";
    QByteArray Binary(4096, Qt::Uninitialized);
    // 7919 is odd, so each run of 256 bytes holds every byte value once, zero bytes and line ends
    // included. It starts with 0, 239, 222 and is the same on each run.
    for (qsizetype I = 0; I < Binary.size(); ++I)
        Binary[I] = static_cast<char>((I * 7919) % 256);
    QTest::newRow("binary") << Binary;
}

void TestSettings::CorruptFile()
{
    QFETCH(QByteArray, Content);
    QDir().mkpath(FSandbox->Path() + QStringLiteral("/Ombrix"));
    Touch(FSandbox->ConfigFile(), Content);
    TOmbrixRegistry Store(QStringLiteral("Rendolia"));
    // Whatever can be read of it is read without an error; a write either
    // stores the value for good or says it could not.
    Store.ReadValue(Stored::OutFormat);
    const bool Written = Store.WriteValue(Stored::OutFormat, QStringLiteral("1"));
    // A new store reads the value back, and the comparison works both ways: a write reported as
    // done must be found, and one reported as failed must not be.
    QCOMPARE(TOmbrixRegistry(QStringLiteral("Rendolia")).ReadValue(Stored::OutFormat) == u"1", Written);
    if (!Written) {
        QFile File(FSandbox->ConfigFile());
        QVERIFY(File.open(QIODevice::ReadOnly));
        // A refused write must leave the damaged file byte for byte as it was, so its owner can
        // still mend it.
        QCOMPARE(File.readAll(), Content);
    }
}

// Unlike the tests of the bare store, those with a window need the application object that this
// makes.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
