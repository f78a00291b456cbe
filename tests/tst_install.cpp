// The installed program: `cmake --install` into a temporary DESTDIR, the files it
// puts there, its desktop entry and metainfo, the program started as a desktop
// starts it, a conversion through the installed front, and the Debian package as the
// package checker sees it.
#include "AboutForm.h"
#include "Desktop.h"
#include "DropFileEdit.h"
#include "Product.h"
#include "WindowFixture.h"

#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace rendolia;
using namespace rendolia::test;

namespace {

// The desktop entry, the metainfo and the icons are all named by this id, and the tests build
// their paths from it.
const QString AppId = QStringLiteral("com.rendolia.Rendolia");
// Gives Icons one row per size; each size must exist both as an installed file and in the window's
// icon.
const QList<int> IconSizes = {16, 32, 48, 64, 128, 256};
// A source as a file manager hands it over: blanks, quotes and non-Latin letters.
const QString AwkwardName = QString::fromUtf8("clip \"one\" 'two' видео.avi");

// ExitCode stays -1 when the tool did not start, ran too long or crashed, so a comparison with 0
// covers those cases too.
struct TToolRun {
    int ExitCode = -1;
    QString Output;
};

// Output is kept, unless the tool leaves a program running: that one must not write into a closed pipe.
TToolRun Run(const QString &Program, const QStringList &Arguments,
             const QProcessEnvironment &Environment = QProcessEnvironment::systemEnvironment(), bool KeepOutput = true)
{
    QProcess Process;
    Process.setProcessEnvironment(Environment);
    // Error output is joined to the normal output, so a failing check can print everything the
    // tool said.
    Process.setProcessChannelMode(QProcess::MergedChannels);
    if (!KeepOutput)
        Process.setStandardOutputFile(QProcess::nullDevice());
    Process.start(Program, Arguments);
    // Waits up to four minutes. It also returns false when the program could not be started, and
    // the error text then tells which it was.
    if (!Process.waitForFinished(240000)) {
        Process.kill();
        // Waits once more so that the killed process is gone before its QProcess is destroyed.
        Process.waitForFinished();
        return {-1, Program + QStringLiteral(": ") + Process.errorString()};
    }
    // A crash has no meaningful exit code, so it is turned into -1 and cannot pass for success.
    const int Code = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    return {Code, QString::fromUtf8(Process.readAll())};
}

// Reads the text from the source data, not from the installed tree, so it can serve as the
// expected value for what the installed program shows.
QString ShippedText(const QString &Language, const char *Key)
{
    TLanguage Texts;
    Texts.LoadFile(QStringLiteral(RENDOLIA_DATA_DIR "Languages/") + Language + QStringLiteral(".lng"));
    return Texts.GetText(MainFormSection, QLatin1String(Key));
}

// Opens the settings anew on each call, so a repeated check sees what the other process has
// written meanwhile. A missing file or key gives an empty string.
QString StoredValue(const QString &ConfigHome, const TSetting &Setting)
{
    return QSettings(ConfigHome + QStringLiteral("/Ombrix/Rendolia.conf"), QSettings::IniFormat)
        .value(Setting.Key())
        .toString();
}

// The keys of the [Desktop Entry] group.
QHash<QString, QString> ReadDesktopEntry(const QString &Path)
{
    QHash<QString, QString> Keys;
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        return Keys;
    // Keys count only inside the wanted group. Another group's header switches this off, so its
    // keys cannot replace those already read.
    bool InGroup = false;
    for (const QString &Line : QString::fromUtf8(File.readAll()).split(u'\n')) {
        if (Line.startsWith(u'['))
            InGroup = Line == u"[Desktop Entry]";
        else if (InGroup && Line.contains(u'=') && !Line.startsWith(u'#'))
            Keys.insert(Line.section(u'=', 0, 0), Line.section(u'=', 1));
    }
    // Lines are cut at their first "=" only: "Comment[ru]=a=b" gives the key "Comment[ru]" and the
    // value "a=b".
    return Keys;
}

// "ru" for "Russian": the language code of a shipped language file's name.
QString LanguageCode(const QString &Name)
{
    // Tries each language Qt knows until its English name matches. For "Russian" the locale name
    // is "ru_RU", and the part before the underscore is the code. An unknown name gives an empty
    // string, which the caller must check.
    for (int Language = QLocale::AnyLanguage + 1; Language <= QLocale::LastLanguage; ++Language)
        if (QLocale::languageToString(QLocale::Language(Language)) == Name)
            return QLocale(QLocale::Language(Language)).name().section(u'_', 0, 0);
    return QString();
}

// The names come from the source folder's files, so a language added there is expected in the
// desktop entry without a change here.
QStringList ShippedLanguages()
{
    QStringList Names = QDir(QStringLiteral(RENDOLIA_DATA_DIR "Languages")).entryList({QStringLiteral("*.lng")});
    for (QString &Name : Names)
        Name.chop(4);
    return Names;
}

// The files of a tree (not folders), as paths relative to its root.
QStringList FilesUnder(const QString &Root)
{
    QStringList Files;
    // System also lists links that lead nowhere and special files, and Hidden lists dot files, so
    // a stray entry cannot escape the comparison.
    QDirIterator It(Root, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (It.hasNext())
        Files << QDir(Root).relativeFilePath(It.next());
    // Sorted, so that two trees can be compared as plain lists.
    Files.sort();
    return Files;
}

// Returns the link's text as stored, unresolved, so a caller can tell a relative link from an
// absolute one. Anything that is not a link gives an empty string.
QString ReadLink(const QString &Path)
{
    char Target[4096];
    const ssize_t Length = ::readlink(QFile::encodeName(Path).constData(), Target, sizeof Target);
    // readlink does not end the text with a zero byte, so the returned length is what limits it.
    return Length < 0 ? QString() : QFile::decodeName(QByteArray(Target, int(Length)));
}

// The running processes whose program file is the given one.
QList<pid_t> ProcessesOf(const QString &ProgramFile)
{
    QList<pid_t> Found;
    // /proc shows the program file with all links resolved, so the wanted path is resolved too. A
    // program started through bin/rendolia is then found under its real file.
    const QString Wanted = QFileInfo(ProgramFile).canonicalFilePath();
    for (const QString &Entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool IsPid = false;
        // /proc also holds folders that are not processes; only names that are numbers count.
        const pid_t Pid = Entry.toInt(&IsPid);
        // The link of another user's process may be unreadable. ReadLink then returns an empty
        // string, and the process is passed over.
        if (IsPid && ReadLink(QStringLiteral("/proc/") + Entry + QStringLiteral("/exe")) == Wanted)
            Found << Pid;
    }
    return Found;
}

QStringList ArgumentsOf(pid_t Pid)
{
    QFile File(QStringLiteral("/proc/%1/cmdline").arg(Pid));
    if (!File.open(QIODevice::ReadOnly))
        return {};
    QStringList Arguments;
    // The kernel ends each argument with a zero byte: "rendolia\0clip.avi\0" splits into two
    // arguments and an empty rest.
    for (const QByteArray &Argument : File.readAll().split('\0'))
        Arguments << QFile::decodeName(Argument);
    // Drops only that rest; an empty argument in the middle of the list stays.
    if (!Arguments.isEmpty() && Arguments.last().isEmpty())
        Arguments.removeLast();
    return Arguments;
}

} // namespace

// The program is installed once, before the tests, and they all work on that one tree. The slots
// run in the order of their declaration. A test that starts programs or changes an installed file
// leaves a note in a member, and cleanup uses it to put things right before the next test.
class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void Files_data();
    void Files();
    void NothingOutsideTheLayout();
    void HelpAsTheBuildMadeIt();
    // Before Icons, which gives the program its icon for good.
    void BoxBeforeTheWindowHasTheIcon();
    void Icons_data();
    void Icons();
    void ManualPage();
    void Validators_data();
    void Validators();
    void DesktopEntry();
    void MimeTypesOfTheOpenDialog();
    void StartedThroughTheLink_data();
    void StartedThroughTheLink();
    void OpenWith();
    void ConversionThroughTheInstalledFront();
    void Package();

private:
    // The install prefix is /usr, so everything lies in usr below the temporary DESTDIR.
    QString Installed(const QString &Relative) const { return FDestDir.path() + QStringLiteral("/usr/") + Relative; }
    QString ProgramDir() const { return Installed(QStringLiteral("lib/rendolia/")); }
    QString DesktopFile() const { return Installed(QStringLiteral("share/applications/") + AppId + QStringLiteral(".desktop")); }
    QString InstalledEnglish() const { return ProgramDir() + QStringLiteral("Languages/English.lng"); }
    // The environment for programs started as separate processes: no display needed, settings in a
    // folder of the test, and a chosen locale.
    QProcessEnvironment ProgramEnvironment(const QString &ConfigHome, const QString &Locale) const;

    // Removed with its contents when the test object is destroyed.
    QTemporaryDir FDestDir;
    QList<pid_t> FStarted; // programs the desktop launcher started, not our children
    // Not empty only while the installed English file is changed: it holds the original bytes that
    // cleanup writes back.
    QByteArray FEnglishAsInstalled;
};

void TestInstall::initTestCase()
{
    QVERIFY(FDestDir.isValid());
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    // DESTDIR is put in front of the prefix, so files meant for /usr land in the temporary folder
    // and no special rights are needed.
    Environment.insert(QStringLiteral("DESTDIR"), FDestDir.path());
    const TToolRun Install = Run(QStringLiteral(RENDOLIA_CMAKE_COMMAND),
                                 {QStringLiteral("--install"), QStringLiteral(RENDOLIA_BINARY_DIR),
                                  QStringLiteral("--prefix"), QStringLiteral("/usr")},
                                 Environment);
    // When initTestCase fails, Qt Test runs none of the test functions, so they can rely on an
    // installed tree.
    QVERIFY2(Install.ExitCode == 0, qPrintable(Install.Output));
}

// Runs after every row, failed ones included, so a running program or a changed language file does
// not reach the next test.
void TestInstall::cleanup()
{
    // These are not child processes of the test, so there is nothing to wait for after the signal.
    for (const pid_t Pid : std::as_const(FStarted))
        ::kill(Pid, SIGKILL);
    FStarted.clear();
    if (!FEnglishAsInstalled.isEmpty()) {
        QFile File(InstalledEnglish());
        // Opening for writing alone empties the file, so nothing of a longer changed text remains.
        if (File.open(QIODevice::WriteOnly))
            File.write(FEnglishAsInstalled);
        FEnglishAsInstalled.clear();
    }
}

QProcessEnvironment TestInstall::ProgramEnvironment(const QString &ConfigHome, const QString &Locale) const
{
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform draws into memory, so the program starts without a display.
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Keeps the user's own settings untouched and puts the file where StoredValue looks for it.
    Environment.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigHome);
    Environment.insert(QStringLiteral("LC_ALL"), Locale);
    Environment.insert(QStringLiteral("LANG"), Locale);
    // LANGUAGE can outrank the other variables in the choice of the interface language, so an
    // inherited value would spoil the test.
    Environment.remove(QStringLiteral("LANGUAGE"));
    return Environment;
}

void TestInstall::Files_data()
{
    QTest::addColumn<QString>("Path");   // under the prefix
    QTest::addColumn<QString>("Source"); // the file it must equal, if any
    QTest::addColumn<bool>("Program");

    // Built and generated files have no source to compare with, so their Source is empty and only
    // their presence and execute bit are checked.
    QTest::newRow("the program") << "lib/rendolia/rendolia" << QString() << true;
    QTest::newRow("the converter front") << "lib/rendolia/ffmpeg" << QString() << true;
    // The modules are to be installed without the execute bit, unlike the two programs above.
    QTest::newRow("the sound module") << "lib/rendolia/rendolia_sound.so" << QString() << false;
    QTest::newRow("the network module") << "lib/rendolia/rendolia_fetch.so" << QString() << false;
    // Rows are made from the source folders, so each language file and each sound found there must
    // be installed unchanged.
    for (const QString &Folder : {QStringLiteral("Languages"), QStringLiteral("Sounds")})
        for (const QString &Name : QDir(QStringLiteral(RENDOLIA_DATA_DIR) + Folder).entryList(QDir::Files))
            QTest::addRow("%s", qPrintable(Folder + u'/' + Name))
                << QStringLiteral("lib/rendolia/") + Folder + u'/' + Name
                << QStringLiteral(RENDOLIA_DATA_DIR) + Folder + u'/' + Name << false;
    QTest::newRow("desktop entry") << "share/applications/" + AppId + ".desktop"
                                   << QStringLiteral(RENDOLIA_SOURCE_DIR "/dist/") + AppId + ".desktop" << false;
    QTest::newRow("metainfo") << "share/metainfo/" + AppId + ".metainfo.xml" << QString() << false;
    QTest::newRow("manual page") << "share/man/man1/rendolia.1.gz" << QString() << false;
    QTest::newRow("copyright") << "share/doc/rendolia/copyright" << QString() << false;
    QTest::newRow("changelog") << "share/doc/rendolia/changelog.Debian.gz" << QString() << false;
    QTest::newRow("package checker overrides") << "share/lintian/overrides/rendolia"
                                               << QStringLiteral(RENDOLIA_SOURCE_DIR "/dist/lintian-overrides") << false;
}

void TestInstall::Files()
{
    QFETCH(QString, Path);
    QFETCH(QString, Source);
    QFETCH(bool, Program);
    const QFileInfo Info(Installed(Path));
    // isFile follows links, so a link to a file would pass without the second condition.
    QVERIFY2(Info.isFile() && !Info.isSymLink(), qPrintable(Path));
    // Fails both ways: for a program without the execute bit and for a data file that has it.
    QCOMPARE(Info.isExecutable(), Program);
    if (!Source.isEmpty()) {
        // From here on Installed is the opened file and hides the method of that name; the path
        // was built before, in Info.
        QFile Installed(Info.filePath()), Original(Source);
        QVERIFY(Installed.open(QIODevice::ReadOnly) && Original.open(QIODevice::ReadOnly));
        QVERIFY(Installed.readAll() == Original.readAll());
    }
}

void TestInstall::NothingOutsideTheLayout()
{
    // The desktop's folders hold files named by the application id; the others, files named by the package.
    const QStringList DesktopPlaces = {QStringLiteral("usr/share/applications/"),
                                       QStringLiteral("usr/share/icons/hicolor/"), QStringLiteral("usr/share/metainfo/")};
    // Each entry is the beginning of a path and need not be a folder:
    // "usr/share/man/man1/rendolia." admits rendolia.1.gz and no other program's page.
    const QStringList PackagePlaces = {QStringLiteral("usr/bin/rendolia"), QStringLiteral("usr/lib/rendolia/"),
                                       QStringLiteral("usr/share/man/man1/rendolia."),
                                       QStringLiteral("usr/share/doc/rendolia/"),
                                       QStringLiteral("usr/share/lintian/overrides/rendolia")};
    const auto In = [](const QStringList &Places, const QString &File) {
        return std::any_of(Places.begin(), Places.end(), [&File](const QString &Place) { return File.startsWith(Place); });
    };
    const QStringList Files = FilesUnder(FDestDir.path());
    // A file that must be there, so that an empty list cannot pass the loop.
    QVERIFY(Files.contains(QStringLiteral("usr/bin/rendolia")));
    for (const QString &File : Files) {
        // A file that begins with none of these places would be stray, and the failure names it.
        QVERIFY2(In(DesktopPlaces, File) || In(PackagePlaces, File), qPrintable(File));
        if (In(DesktopPlaces, File))
            QVERIFY2(QFileInfo(File).fileName().startsWith(AppId), qPrintable(File));
    }

    // The link is relative, so the tree works wherever it is unpacked.
    const QString Link = Installed(QStringLiteral("bin/rendolia"));
    QVERIFY(QFileInfo(Link).isSymLink());
    // An absolute target would point into the real /usr while the tree lies in a temporary folder.
    QVERIFY(QDir::isRelativePath(ReadLink(Link)));
    // Both sides are resolved completely, so a link in the path of the temporary folder makes no
    // difference.
    QCOMPARE(QFileInfo(Link).canonicalFilePath(), QFileInfo(ProgramDir() + QStringLiteral("rendolia")).canonicalFilePath());
}

// The build may have made no help; then none may be installed. Otherwise both trees must hold the
// same file names; their contents are not compared here.
void TestInstall::HelpAsTheBuildMadeIt()
{
    const QString Built = QStringLiteral(RENDOLIA_PROGRAM_DIR "help");
    const QString Help = ProgramDir() + QStringLiteral("help");
    if (!QFileInfo(Built).isDir()) {
        QVERIFY(!QFileInfo::exists(Help));
        return;
    }
    // Two empty lists would be equal, so a help folder without files is ruled out first.
    QVERIFY(!FilesUnder(Built).isEmpty());
    QCOMPARE(FilesUnder(Help), FilesUnder(Built));
}

void TestInstall::BoxBeforeTheWindowHasTheIcon()
{
    // A start-up error comes before the window's first paint, which sets the icon.
    QVERIFY(QApplication::windowIcon().isNull());
    // Declared before the timer whose handler writes to it, so it outlives the timer.
    QIcon BoxIcon;
    // ShowError returns only after the box is answered. The box runs an event loop of its own, in
    // which this timer still fires and can answer it.
    QTimer Answer;
    QObject::connect(&Answer, &QTimer::timeout, [&BoxIcon] {
        for (QWidget *Window : QApplication::topLevelWidgets())
            if (auto *Box = qobject_cast<QMessageBox *>(Window); Box && Box->isVisible()) {
                // Taken while the box is open, since accept closes it and lets ShowError return.
                BoxIcon = Box->windowIcon();
                Box->accept();
            }
    });
    // Looks every 10 milliseconds, because the box is not there yet when the timer starts.
    Answer.start(10);
    TDesktop(QString()).ShowError(nullptr, QStringLiteral("Invalid data type for '%1'").arg(Stored::SoundEnabled.Key()));
    // A box without an icon offers no sizes at all and fails here.
    QVERIFY(BoxIcon.availableSizes().contains(QSize(16, 16)));
}

void TestInstall::Icons_data()
{
    QTest::addColumn<int>("Size");
    for (const int Size : IconSizes)
        QTest::addRow("%dx%d", Size, Size) << Size;
}

void TestInstall::Icons()
{
    QFETCH(int, Size);
    // arg fills both places marked %1: size 48 gives "48x48/apps/".
    const QString Path =
        Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(Size) + AppId + QStringLiteral(".png"));
    const QImage Image(Path);
    // A missing or unreadable file gives an image of size zero, so this check covers those cases
    // too.
    QCOMPARE(Image.size(), QSize(Size, Size));

    // The window shows the same picture as the menu.
    TSettingsSandbox Settings;
    TFolderSandbox Folder;
    auto Form = MakeForm(Folder, std::make_shared<TRecordingDesktop>());
    // Read once the window is on the screen.
    Form->show();
    // The icon comes with the first paint, so the check is repeated while events are handled.
    QTRY_VERIFY(!Form->windowIcon().isNull());
    // Without a picture of exactly this size Qt would scale another one, and the comparison below
    // would then be with a scaled copy.
    QVERIFY(Form->windowIcon().availableSizes().contains(QSize(Size, Size)));
    // Images in different pixel formats do not compare equal even when they look the same, so both
    // are brought to one format.
    QCOMPARE(Form->windowIcon().pixmap(QSize(Size, Size)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             Image.convertToFormat(QImage::Format_ARGB32_Premultiplied));

    const QString Scalable =
        Installed(QStringLiteral("share/icons/hicolor/scalable/apps/") + AppId + QStringLiteral(".svg"));
    // MatchContent ignores the .svg ending, so the file has to be an SVG picture by what it
    // contains.
    QCOMPARE(QMimeDatabase().mimeTypeForFile(Scalable, QMimeDatabase::MatchContent).name(), QStringLiteral("image/svg+xml"));
}

void TestInstall::ManualPage()
{
    const TToolRun Page =
        Run(QStringLiteral("gzip"), {QStringLiteral("-dc"), Installed(QStringLiteral("share/man/man1/rendolia.1.gz"))});
    // Shows that the page is really compressed and that gzip could unpack it.
    QCOMPARE(Page.ExitCode, 0);
    // The first line is the page's title line, which carries the name, the section, the date and
    // the version.
    const QString Header = Page.Output.section(u'\n', 0, 0);
    QVERIFY2(Header.startsWith(u".TH RENDOLIA 1 "), qPrintable(Header));
    QVERIFY2(Header.contains(QString::fromUtf8(ProgramVersion)), qPrintable(Header));
    // In manual page source a literal hyphen is written with a backslash, hence
    // "converter\-*.log".
    QVERIFY(Page.Output.contains(QStringLiteral("~/.cache/Ombrix/Rendolia/converter\\-*.log")));

    // One release date: the manual page's, the metainfo's and the end of the About window's years.
    QFile Metainfo(Installed(QStringLiteral("share/metainfo/") + AppId + QStringLiteral(".metainfo.xml")));
    QVERIFY(Metainfo.open(QIODevice::ReadOnly));
    // Captures the year and the month of a release entry; the day is matched but not used.
    const QRegularExpressionMatch Release =
        QRegularExpression(QStringLiteral("<release version=\"[^\"]+\" date=\"(\\d{4})-(\\d{2})-\\d{2}\"/>"))
            .match(QString::fromUtf8(Metainfo.readAll()));
    QVERIFY(Release.hasMatch());
    // Always the English name, whatever locale the test runs in: month "05" becomes "May".
    const QString Month = QLocale(QLocale::English).monthName(Release.captured(2).toInt());
    // The quotes belong to the search, so the title line must hold month and year as one argument
    // and nothing else in it.
    QVERIFY2(Header.contains(u'"' + Month + u' ' + Release.captured(1) + u'"'), qPrintable(Header));
    // The hyphen before and the blank after the year make it the end of a range of years, not its
    // beginning.
    QVERIFY2(TAboutForm::RightsNotice.contains(u'-' + Release.captured(1) + u' '), qPrintable(TAboutForm::RightsNotice));
}

// Each row is a checking tool with its arguments. The --no-net option keeps the metainfo checks
// from depending on a network connection.
void TestInstall::Validators_data()
{
    QTest::addColumn<QString>("Program");
    QTest::addColumn<QStringList>("Arguments");
    QTest::newRow("desktop entry") << "desktop-file-validate"
                                   << QStringList{DesktopFile()};
    QTest::newRow("metainfo") << "appstreamcli"
                              << QStringList{"validate", "--no-net", Installed("share/metainfo/" + AppId + ".metainfo.xml")};
    // The metainfo against the tree: its desktop entry and icon are there.
    QTest::newRow("metainfo in the tree") << "appstreamcli" << QStringList{"validate-tree", "--no-net", FDestDir.path()};
}

void TestInstall::Validators()
{
    QFETCH(QString, Program);
    QFETCH(QStringList, Arguments);
    // A tool that is not installed gives -1 and so fails the test instead of skipping it.
    const TToolRun Check = Run(Program, Arguments);
    QVERIFY2(Check.ExitCode == 0, qPrintable(Check.Output));
    // A tool can print warnings and still end with 0, so its output is searched as well.
    QVERIFY2(!Check.Output.contains(QStringLiteral("warning"), Qt::CaseInsensitive), qPrintable(Check.Output));
}

void TestInstall::DesktopEntry()
{
    const auto Entry = ReadDesktopEntry(DesktopFile());
    // It starts the installed link with the local files the file manager hands over, one or several.
    const QStringList Exec = Entry.value(QStringLiteral("Exec")).split(u' ');
    // Just the program and one placeholder; any further option in the command would change this
    // count.
    QCOMPARE(Exec.size(), 2);
    // The command is a bare name, so it is looked up in the installed bin folder and followed to
    // the real program.
    QCOMPARE(QFileInfo(Installed(QStringLiteral("bin/") + Exec[0])).canonicalFilePath(),
             QFileInfo(ProgramDir() + QStringLiteral("rendolia")).canonicalFilePath());
    QCOMPARE(Exec[1], QStringLiteral("%F"));
    QVERIFY(QFileInfo::exists(Installed(QStringLiteral("share/icons/hicolor/scalable/apps/")
                                        + Entry.value(QStringLiteral("Icon")) + QStringLiteral(".svg"))));

    // A generic name and a comment in every language the window speaks.
    for (const QString &Language : ShippedLanguages()) {
        // The English texts are the keys without a language code, so there is no English variant
        // to look for.
        if (Language == u"English")
            continue;
        const QString Code = LanguageCode(Language);
        QVERIFY2(!Code.isEmpty(), qPrintable(Language));
        for (const QString &Key : {QStringLiteral("GenericName"), QStringLiteral("Comment")}) {
            const QString Translated = Entry.value(Key + u'[' + Code + u']');
            // A text equal to the plain English one counts as not translated.
            QVERIFY2(!Translated.isEmpty() && Translated != Entry.value(Key), qPrintable(Key + u'[' + Code + u']'));
        }
    }
}

// Ties the desktop entry to the Open dialog: a pattern added to the dialog fails here until the
// entry lists a type for it.
void TestInstall::MimeTypesOfTheOpenDialog()
{
    const auto Entry = ReadDesktopEntry(DesktopFile());
    // The list ends with a semicolon, which would otherwise leave an empty type at its end.
    const QStringList Listed = Entry.value(QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts);
    // Every pattern the Open dialog offers, other than all files, is a type the entry opens.
    const QStringList Parts = TMainForm::SourceDialogFilter.split(u'|');
    QStringList Patterns;
    // The filter alternates labels and patterns, "label|*.avi;*.mp4|label|...", so the patterns
    // stand at the odd places, and each of these is split at its semicolons.
    for (int Index = 1; Index < Parts.size(); Index += 2)
        Patterns << Parts[Index].split(u';');
    Patterns.removeDuplicates();
    Patterns.removeAll(QStringLiteral("*.*"));
    // Shows that the filter was taken apart as expected, since an empty list would pass the loop
    // below.
    QVERIFY(Patterns.size() >= 8);
    const QMimeDatabase Types;
    for (const QString &Pattern : std::as_const(Patterns)) {
        // An extension that names several types (".ts": a broadcast recording or a
        // translation source) counts when one of them is listed.
        QStringList Names;
        // "*.avi" loses its star and becomes "clip.avi", which is judged by name alone. Aliases
        // count too, because the entry may list a type under another of its names.
        for (const QMimeType &Type : Types.mimeTypesForFileName(QStringLiteral("clip") + Pattern.mid(1)))
            Names << Type.name() << Type.aliases();
        QVERIFY2(std::any_of(Names.begin(), Names.end(), [&Listed](const QString &Name) { return Listed.contains(Name); }),
                 qPrintable(Pattern + QStringLiteral(" is ") + Names.join(u' ')));
    }
}

void TestInstall::StartedThroughTheLink_data()
{
    QTest::addColumn<QString>("Locale");
    QTest::addColumn<bool>("ChangeInstalled"); // give the installed English file a text of its own
    QTest::addColumn<QString>("FirstSizeEntry");

    QTest::newRow("a shipped language, by the locale") << "ru_RU.UTF-8" << false << ShippedText("Russian", "12062");
    QTest::newRow("German, by the locale") << "de_DE.UTF-8" << false << ShippedText("German", "12062");
    // A text only the installed folder has: read where the link leads, not in the build or working folder.
    QTest::newRow("the installed folder's language file") << "en_US.UTF-8" << true << "Size of the installed program";
}

void TestInstall::StartedThroughTheLink()
{
    QFETCH(QString, Locale);
    QFETCH(bool, ChangeInstalled);
    QFETCH(QString, FirstSizeEntry);
    // Before the program has stored anything the value read is empty, so an empty expectation
    // would be met at once.
    QVERIFY(!FirstSizeEntry.isEmpty());
    QTemporaryDir Work;
    const QString ConfigHome = Work.filePath(QStringLiteral("config"));
    if (ChangeInstalled) {
        QFile File(InstalledEnglish());
        QVERIFY(File.open(QIODevice::ReadWrite));
        // Kept before the file is changed, so that cleanup can restore it even when a later check
        // fails.
        FEnglishAsInstalled = File.readAll();
        // (?m) lets ^ match at the start of each line, and the pattern stops before the line
        // break, so the file keeps its kind of line endings.
        const QString Changed = QString::fromUtf8(FEnglishAsInstalled)
                                    .replace(QRegularExpression(QStringLiteral("(?m)^12062=[^\r\n]*")),
                                             QStringLiteral("12062=") + FirstSizeEntry);
        // After readAll the position is at the end; cutting the file to nothing also brings it
        // back to the start for the write. The file is closed at the end of this block, before the
        // program starts and reads it.
        File.resize(0);
        File.write(Changed.toUtf8());
    }
    Touch(Work.filePath(AwkwardName), "video");

    // Declared after Work, so when a failed check leaves early, the process is ended before its
    // folder is removed.
    QProcess Program;
    Program.setProcessEnvironment(ProgramEnvironment(ConfigHome, Locale));
    // A folder with no Languages in it, so the program cannot pick up language files from where it
    // was started.
    Program.setWorkingDirectory(Work.path());
    Program.setProcessChannelMode(QProcess::ForwardedChannels);
    // The name is relative to the working folder. No shell is involved, so its quotes and blanks
    // need no escaping.
    Program.start(Installed(QStringLiteral("bin/rendolia")), {AwkwardName});
    QVERIFY2(Program.waitForStarted(), qPrintable(Program.errorString()));

    // At start the program stores the frame size it shows: the first entry, a text of its language file.
    QTRY_COMPARE_WITH_TIMEOUT(StoredValue(ConfigHome, Stored::OutSize), FirstSizeEntry, 30000);
    // The value must come from a program that goes on running, not from one that stored it and
    // then ended.
    QCOMPARE(Program.state(), QProcess::Running);
    Program.kill();
    // Waits for the end, so that nothing writes to the temporary folder any more when it is
    // removed.
    Program.waitForFinished();
}

void TestInstall::OpenWith()
{
    QTemporaryDir Work;
    const QString ConfigHome = Work.filePath(QStringLiteral("config"));
    const QString Source = Touch(Work.filePath(AwkwardName), "video");
    QProcessEnvironment Environment = ProgramEnvironment(ConfigHome, QStringLiteral("en_US.UTF-8"));
    // The entry's command is a bare name that is searched for in PATH. The installed bin folder
    // comes first, so another installed copy is not started instead.
    Environment.insert(QStringLiteral("PATH"),
                       Installed(QStringLiteral("bin")) + u':' + Environment.value(QStringLiteral("PATH")));

    // The desktop's own launcher runs the entry's command with the file.
    const TToolRun Launch = Run(QStringLiteral("gio"),
                                {QStringLiteral("launch"),
                                 DesktopFile(), Source},
                                Environment, false);
    QVERIFY2(Launch.ExitCode == 0, qPrintable(Launch.Output));
    const QString ProgramFile = ProgramDir() + QStringLiteral("rendolia");
    // The launcher can return before the program has started, so the process is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessesOf(ProgramFile).isEmpty(), 30000);
    // Noted before any further check, so cleanup ends the program even when one of them fails.
    FStarted = ProcessesOf(ProgramFile);
    QCOMPARE(FStarted.size(), 1);

    // The first argument is the program itself. What follows must be the one path, whole, with its
    // blanks and quotes intact.
    QCOMPARE(ArgumentsOf(FStarted.first()).mid(1), QStringList{Source});
    // Also shows that the program got through its start and did not stop at the file's name.
    QTRY_COMPARE_WITH_TIMEOUT(StoredValue(ConfigHome, Stored::OutSize), ShippedText("English", "12062"), 30000);
}

// The form runs inside the test process, but with the installed folder as its program folder. The
// language files and the converter front are therefore the installed ones, and the test can work
// the controls directly.
void TestInstall::ConversionThroughTheInstalledFront()
{
    TSettingsSandbox Settings;
    Settings.NoUpdateCheckDue();
    auto Desktop = std::make_shared<TRecordingDesktop>();
    TStartOptions Options;
    Options.Folder = TProgramFolder(ProgramDir());
    // Locale and code page are fixed, so the result does not depend on the machine's settings.
    Options.Locale = EnglishUs();
    Options.CodePage = TCodePage::Windows1252;
    Options.Desktop = Desktop;
    TMainForm Form(Options);
    // The English text in the window shows that a language file was found before anything is
    // converted.
    QCOMPARE(Find<QLabel>(Form, "SourceFileNameLabel")->text(), ShippedText("English", "12011"));

    QTemporaryDir Work;
    const QString Source = Work.filePath(AwkwardName);
    // The conversion needs a real clip; the start-up tests get by with a file that holds just a
    // word.
    QVERIFY(MakeClip(Source, 2));
    DropSource(Form, Source);
    // The awkward name must arrive in the field unchanged, since the conversion takes its source
    // from there.
    QCOMPARE(Find<TssDropFileEdit>(Form, "SourceFilenameEdit")->text(), Source);
    ConvertAndWait(Form);
    QCOMPARE(Find<QLabel>(Form, "InfoLabel")->text(), Form.Message(MsgConverted));
    // Looks into the converted file itself, so a message of success without usable streams is not
    // enough.
    QCOMPARE(StreamKinds(Find<TssDropFileEdit>(Form, "OutVideoFileBEdit")->text()), (QStringList{"audio", "video"}));
    QVERIFY2(Desktop->Errors.isEmpty(), qPrintable(Desktop->Errors.join(u'\n')));
}

// Builds the package from the same build folder as the install, then checks its fields, its
// dependencies and its contents against the installed tree.
void TestInstall::Package()
{
    QTemporaryDir Out;
    // -B sends the result to a temporary folder, so packages of earlier runs cannot be mistaken
    // for this one.
    const TToolRun Pack = Run(QStringLiteral(RENDOLIA_CPACK_COMMAND),
                              {QStringLiteral("--config"), QStringLiteral(RENDOLIA_BINARY_DIR "/CPackConfig.cmake"),
                               QStringLiteral("-B"), Out.path()});
    QVERIFY2(Pack.ExitCode == 0, qPrintable(Pack.Output));
    const QStringList Made = QDir(Out.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // Exactly one package: none means that packing failed quietly, and a second one would be
    // unexpected.
    QVERIFY2(Made.size() == 1, qPrintable(Pack.Output));
    const QString Deb = Out.filePath(Made.first());
    // Reads one control field of the package; the line break that the tool prints after it is
    // trimmed away.
    const auto Field = [&Deb](const char *Name) {
        return Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), Deb, QLatin1String(Name)}).Output.trimmed();
    };
    // The program's version with the package's own revision, as the name says.
    const QString Version = Field("Version");
    // The hyphen is part of the check, so a longer version number that merely begins with the same
    // digits does not pass.
    QVERIFY2(Version.startsWith(QString::fromUtf8(ProgramVersion) + u'-'), qPrintable(Version));
    // Asked of the system, so the expected file name is right on each kind of processor.
    const QString Architecture = Run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).Output.trimmed();
    QCOMPARE(Made.first(), QStringLiteral("rendolia_%1_%2.deb").arg(Version, Architecture));

    // The package checker finds no error and nothing to warn about.
    const TToolRun Lintian =
        Run(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), Deb});
    // Error and warning lines begin with "E: " or "W: "; other lines of the output are ignored.
    const QStringList Findings = Lintian.Output.split(u'\n').filter(QRegularExpression(QStringLiteral("^[EW]: ")));
    QVERIFY2(Lintian.ExitCode == 0 && Findings.isEmpty(), qPrintable(Lintian.Output));

    // The libraries it links, and the engine it runs.
    const QString Depends = Field("Depends");
    // A name must begin the field or follow a blank or comma, and must end at one or at the
    // field's end. So "libc6 (>= ...)" counts as libc6, but "libc6-dev" does not.
    for (const char *Package :
         {"ffmpeg", "qt6-translations-l10n", "libqt6widgets6", "libqt6multimedia6", "libqt6network6", "libc6"})
        QVERIFY2(Depends.contains(QRegularExpression(QStringLiteral("(^|[ ,])%1( |,|$)").arg(QLatin1String(Package)))),
                 qPrintable(QLatin1String(Package) + QStringLiteral(" not in: ") + Depends));

    // The same files as the install rules put down.
    QTemporaryDir Unpacked;
    // Unpacks the files without installing the package, so neither special rights nor its
    // dependencies are needed.
    QCOMPARE(Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), Deb, Unpacked.path()}).ExitCode, 0);
    // Compares the lists of names, so a file that only one of the two ways puts down shows up
    // here.
    QCOMPARE(FilesUnder(Unpacked.path()), FilesUnder(FDestDir.path()));
    // Packing must keep the link as a link and not replace it by a copy of the program.
    QVERIFY(QFileInfo(Unpacked.filePath(QStringLiteral("usr/bin/rendolia"))).isSymLink());

    // The changelog's latest entry is this package.
    const QString Changes = Unpacked.filePath(QStringLiteral("usr/share/doc/rendolia/changelog.Debian.gz"));
    const TToolRun Changelog = Run(QStringLiteral("gzip"), {QStringLiteral("-dc"), Changes});
    QCOMPARE(Changelog.ExitCode, 0);
    // The version in brackets includes the revision, so a new revision needs a changelog entry of
    // its own at the top.
    QVERIFY2(Changelog.Output.startsWith(QStringLiteral("rendolia (%1) ").arg(Version)), qPrintable(Changelog.Output));
}

// Makes the QApplication that the widgets in these tests need, then runs the slots of the class.
QTEST_MAIN(TestInstall)
#include "tst_install.moc"
