/*
 * Finds the desktop applications that can open a file and builds the command that starts one,
 * using mimeapps.list and .desktop files. ApplicationsFor turns the file's MIME type into an
 * ordered list of desktop ids: defaults first, then added associations, then entries that claim
 * the type themselves. LaunchCommand takes such an id, looks up its entry file and passes the Exec
 * line to ExecWords, which splits it into words and fills in the file name. Nothing is cached:
 * folders come from the environment and files are read again on each call.
 */
#include "MimeApps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QStringList>
#include <QTextStream>

namespace rendolia {

namespace {

// An empty variable counts as unset. The fallback is appended to the home path, so it must begin
// with a slash.
QString HomeDir(const char *Variable, const QString &Fallback)
{
    const QString Dir = qEnvironmentVariable(Variable);
    return Dir.isEmpty() ? QDir::homePath() + Fallback : Dir;
}

QStringList SearchDirs(const char *Variable, const QString &Fallback)
{
    // Empty parts are skipped, so a value of ":" also leads to the fallback. The order is kept
    // because earlier folders take precedence.
    const QStringList Dirs = qEnvironmentVariable(Variable).split(u':', Qt::SkipEmptyParts);
    return Dirs.isEmpty() ? Fallback.split(u':') : Dirs;
}

QStringList ApplicationDirs()
{
    // The user's folder comes first, so an entry there hides a system entry with the same id.
    QStringList Dirs{HomeDir("XDG_DATA_HOME", QStringLiteral("/.local/share")) + QStringLiteral("/applications")};
    for (const QString &Dir : SearchDirs("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        Dirs << Dir + QStringLiteral("/applications");
    return Dirs;
}

// The mimeapps.list files, most important first: the desktop's own before the common one.
QStringList MimeAppsLists()
{
    QStringList Dirs{HomeDir("XDG_CONFIG_HOME", QStringLiteral("/.config"))};
    Dirs += SearchDirs("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    Dirs += ApplicationDirs();
    QStringList Prefixes;
    // "Ubuntu:GNOME" gives the prefixes "ubuntu-" and "gnome-"; the empty one added below stands
    // for the plain mimeapps.list.
    for (const QString &Desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        Prefixes << Desktop.toLower() + u'-';
    Prefixes << QString();
    QStringList Files;
    // Folders are the outer loop, so the plain list in the user's folder still comes before a
    // desktop's own list in a system folder.
    for (const QString &Dir : Dirs)
        for (const QString &Prefix : Prefixes)
            Files << Dir + u'/' + Prefix + QStringLiteral("mimeapps.list");
    return Files;
}

// Key = value lines of a desktop-style file, by group.
using TGroups = QHash<QString, QHash<QString, QString>>;

TGroups ReadGroups(const QString &FileName)
{
    TGroups Groups;
    QFile File(FileName);
    // Many candidate lists do not exist; an unreadable file simply yields no groups.
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        return Groups;
    QTextStream Stream(&File);
    QString Group;
    QString Line;
    while (Stream.readLineInto(&Line)) {
        Line = Line.trimmed();
        if (Line.startsWith(u'[') && Line.endsWith(u']')) {
            Group = Line.mid(1, Line.size() - 2);
        } else if (const qsizetype Equals = Line.indexOf(u'='); Equals > 0 && !Line.startsWith(u'#')) {
            // Only the first equals sign splits the line: "Exec=env A=1 app" keeps "env A=1 app"
            // as its value. A key repeated in a group takes its last value.
            Groups[Group].insert(Line.left(Equals).trimmed(), Line.mid(Equals + 1).trimmed());
        }
    }
    return Groups;
}

QStringList ListOf(const QString &Value)
{
    return Value.split(u';', Qt::SkipEmptyParts);
}

bool IsUsableEntry(const QString &FileName)
{
    const auto Entry = ReadGroups(FileName).value(QStringLiteral("Desktop Entry"));
    // A file that is missing or lacks this group gives an empty hash, which counts as unusable.
    return !Entry.isEmpty() && Entry.value(QStringLiteral("Hidden")) != u"true";
}

// The entry's file for an id; "vendor-app.desktop" may also stand as "vendor/app.desktop".
QString EntryFile(const QString &Id, const QStringList &AppDirs)
{
    for (const QString &Dir : AppDirs) {
        if (QFileInfo(Dir + u'/' + Id).isFile())
            return Dir + u'/' + Id;
        QString Nested = Id;
        // Only the first dash is replaced: "a-b-c.desktop" is tried as "a/b-c.desktop". Both
        // spellings are tried in one folder before the next folder.
        if (const qsizetype Dash = Nested.indexOf(u'-'); Dash > 0) {
            Nested[Dash] = u'/';
            if (QFileInfo(Dir + u'/' + Nested).isFile())
                return Dir + u'/' + Nested;
        }
    }
    return QString();
}

bool IsInstalled(const QString &Id, const QStringList &AppDirs)
{
    // Only the first match is judged, so a hidden entry in the user's folder masks a usable one
    // further down.
    const QString File = EntryFile(Id, AppDirs);
    return !File.isEmpty() && IsUsableEntry(File);
}

} // namespace

QStringList ApplicationsFor(const QString &FileName)
{
    const QMimeType Type = QMimeDatabase().mimeTypeForFile(FileName);
    if (!Type.isValid())
        return {};
    // The exact type leads, then its aliases and ancestors, so within one list a default for the
    // type itself comes before one for a more general type.
    QStringList Types{Type.name()};
    Types += Type.aliases();
    Types += Type.allAncestors();
    const QStringList AppDirs = ApplicationDirs();

    QStringList Found;
    // Grows as the lists are read: a removal blocks the id in less important lists, but does not
    // take back one already accepted from an earlier list.
    QSet<QString> Removed;
    QStringList Defaults;
    QStringList Added;
    for (const QString &List : MimeAppsLists()) {
        const TGroups Groups = ReadGroups(List);
        for (const QString &Name : Types) {
            for (const QString &Id : ListOf(Groups.value(QStringLiteral("Removed Associations")).value(Name)))
                Removed.insert(Id);
            for (const QString &Id : ListOf(Groups.value(QStringLiteral("Default Applications")).value(Name)))
                if (!Removed.contains(Id) && IsInstalled(Id, AppDirs))
                    Defaults << Id;
            for (const QString &Id : ListOf(Groups.value(QStringLiteral("Added Associations")).value(Name)))
                if (!Removed.contains(Id) && IsInstalled(Id, AppDirs))
                    Added << Id;
        }
    }
    // An id found several times keeps its first, most important place.
    for (const QString &Id : std::as_const(Defaults) + Added)
        if (!Found.contains(Id))
            Found << Id;

    // Entries that name the type themselves; the first folder holding an id wins.
    QSet<QString> Seen;
    for (const QString &Dir : AppDirs) {
        QDirIterator Entries(Dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList Claiming;
        while (Entries.hasNext()) {
            const QString Path = Entries.next();
            // The reverse of the lookup in EntryFile: "vendor/app.desktop" below the folder
            // becomes the id "vendor-app.desktop".
            const QString Id = QDir(Dir).relativeFilePath(Path).replace(u'/', u'-');
            if (Seen.contains(Id))
                continue;
            // Marked before the Hidden check, so a hidden entry also suppresses the same id in
            // later folders.
            Seen.insert(Id);
            if (Removed.contains(Id) || Found.contains(Id))
                continue;
            const auto Entry = ReadGroups(Path).value(QStringLiteral("Desktop Entry"));
            if (Entry.value(QStringLiteral("Hidden")) == u"true")
                continue;
            const QStringList Claimed = ListOf(Entry.value(QStringLiteral("MimeType")));
            for (const QString &Name : Types)
                if (Claimed.contains(Name)) {
                    Claiming << Id;
                    break;
                }
        }
        // Sorting each folder by itself gives a stable order while keeping earlier folders ahead.
        Claiming.sort(); // the folder's order is the file system's
        Found += Claiming;
    }
    return Found;
}

QStringList LaunchCommand(const QString &DesktopId, const QString &FileName)
{
    const QString Path = EntryFile(DesktopId, ApplicationDirs());
    // No entry file means an empty command; an entry without Exec ends the same way, through
    // ExecWords.
    if (Path.isEmpty())
        return {};
    const auto Entry = ReadGroups(Path).value(QStringLiteral("Desktop Entry"));
    return ExecWords(Entry.value(QStringLiteral("Exec")), FileName, Entry.value(QStringLiteral("Name")));
}

QStringList ExecWords(const QString &Exec, const QString &FileName, const QString &Name)
{
    // The key's own escapes first; those of the quoting stay for the next step.
    QString Line;
    for (qsizetype I = 0; I < Exec.size(); ++I) {
        if (Exec[I] == u'\\' && I + 1 < Exec.size()) {
            const QChar Next = Exec[I + 1];
            const QString Plain = QStringLiteral("sntr\\");
            const QString Meant = QStringLiteral(" \n\t\r\\");
            // Plain and Meant are parallel: "t" at index 2 becomes the tab at index 2. An unlisted
            // escape such as \" stays whole, backslash included, for the quoting pass.
            if (const qsizetype Known = Plain.indexOf(Next); Known >= 0) {
                Line += Meant[Known];
                ++I;
                continue;
            }
        }
        Line += Exec[I];
    }
    struct TWord {
        QString Text;
        // Set as soon as any part of the word was quoted; such a word is never treated as a
        // standalone field code.
        bool Quoted = false;
    };
    QList<TWord> Words;
    bool InWord = false;
    for (qsizetype I = 0; I < Line.size(); ++I) {
        const QChar C = Line[I];
        if (C == u'"') {
            if (!InWord)
                Words.append(TWord{});
            // Stays true after the closing quote, so "a b"c becomes the single word a bc. An empty
            // pair of quotes still makes an empty word.
            InWord = true;
            Words.last().Quoted = true;
            for (++I; I < Line.size() && Line[I] != u'"'; ++I) {
                // Inside quotes a backslash makes the next character literal, so an escaped quote
                // does not end the word.
                if (Line[I] == u'\\' && I + 1 < Line.size())
                    ++I;
                Words.last().Text += Line[I];
            }
            if (I >= Line.size())
                return {}; // no closing quote
        } else if (C == u' ' || C == u'\t') {
            InWord = false;
        } else {
            if (!InWord)
                Words.append(TWord{});
            InWord = true;
            Words.last().Text += C;
        }
    }

    QStringList Result;
    bool FileGiven = false;
    for (const TWord &Word : std::as_const(Words)) {
        const QString &Text = Word.Text;
        // A field code on its own stands for whole words.
        if (!Word.Quoted && (Text == u"%f" || Text == u"%F" || Text == u"%u" || Text == u"%U")) {
            // Words are split before the name is inserted, so a file name with spaces remains one
            // argument.
            Result << FileName;
            FileGiven = true;
            continue;
        }
        if (!Word.Quoted && Text == u"%i")
            continue; // the icon: none here
        QString Filled;
        for (qsizetype I = 0; I < Text.size(); ++I) {
            // A percent sign at the very end has no code after it and is kept as text.
            if (Text[I] != u'%' || I + 1 >= Text.size()) {
                Filled += Text[I];
                continue;
            }
            // The code letter is consumed here: with the name Player, "--title=%c" becomes
            // "--title=Player".
            const QChar Code = Text[++I];
            if (Code == u'%')
                Filled += u'%';
            else if (Code == u'c')
                Filled += Name;
            else if (Code == u'f' || Code == u'u') {
                Filled += FileName;
                FileGiven = true;
            }
            // Other codes, deprecated or for lists, are dropped.
        }
        Result << Filled;
    }
    // Tested before the file name is appended; otherwise an Exec without words would yield the
    // file itself as the command.
    if (Result.isEmpty())
        return {};
    // An Exec that names no place for the file gets it as the last argument: "player -f" becomes
    // player, -f, file.
    if (!FileGiven)
        Result << FileName;
    return Result;
}

} // namespace rendolia
