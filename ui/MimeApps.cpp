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

QString HomeDir(const char *Variable, const QString &Fallback)
{
    const QString Dir = qEnvironmentVariable(Variable);
    return Dir.isEmpty() ? QDir::homePath() + Fallback : Dir;
}

QStringList SearchDirs(const char *Variable, const QString &Fallback)
{
    const QStringList Dirs = qEnvironmentVariable(Variable).split(u':', Qt::SkipEmptyParts);
    return Dirs.isEmpty() ? Fallback.split(u':') : Dirs;
}

QStringList ApplicationDirs()
{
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
    for (const QString &Desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        Prefixes << Desktop.toLower() + u'-';
    Prefixes << QString();
    QStringList Files;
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
    return !Entry.isEmpty() && Entry.value(QStringLiteral("Hidden")) != u"true";
}

// A desktop file id "vendor-app.desktop" may also stand as "vendor/app.desktop".
bool IsInstalled(const QString &Id, const QStringList &AppDirs)
{
    for (const QString &Dir : AppDirs) {
        if (QFileInfo(Dir + u'/' + Id).isFile())
            return IsUsableEntry(Dir + u'/' + Id);
        QString Nested = Id;
        if (const qsizetype Dash = Nested.indexOf(u'-'); Dash > 0) {
            Nested[Dash] = u'/';
            if (QFileInfo(Dir + u'/' + Nested).isFile())
                return IsUsableEntry(Dir + u'/' + Nested);
        }
    }
    return false;
}

} // namespace

bool HasApplicationFor(const QString &FileName)
{
    const QMimeType Type = QMimeDatabase().mimeTypeForFile(FileName);
    if (!Type.isValid())
        return false;
    QStringList Types{Type.name()};
    Types += Type.aliases();
    Types += Type.allAncestors();
    const QStringList AppDirs = ApplicationDirs();

    QSet<QString> Removed;
    for (const QString &List : MimeAppsLists()) {
        const TGroups Groups = ReadGroups(List);
        for (const QString &Name : Types) {
            for (const QString &Id : ListOf(Groups.value(QStringLiteral("Removed Associations")).value(Name)))
                Removed.insert(Id);
            const QStringList Named = ListOf(Groups.value(QStringLiteral("Default Applications")).value(Name))
                                      + ListOf(Groups.value(QStringLiteral("Added Associations")).value(Name));
            for (const QString &Id : Named)
                if (!Removed.contains(Id) && IsInstalled(Id, AppDirs))
                    return true;
        }
    }

    // Entries that name the type themselves; the first folder holding an id wins.
    QSet<QString> Seen;
    for (const QString &Dir : AppDirs) {
        QDirIterator Entries(Dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (Entries.hasNext()) {
            const QString Path = Entries.next();
            const QString Id = QDir(Dir).relativeFilePath(Path).replace(u'/', u'-');
            if (Seen.contains(Id))
                continue;
            Seen.insert(Id);
            if (Removed.contains(Id))
                continue;
            const auto Entry = ReadGroups(Path).value(QStringLiteral("Desktop Entry"));
            if (Entry.value(QStringLiteral("Hidden")) == u"true")
                continue;
            const QStringList Claimed = ListOf(Entry.value(QStringLiteral("MimeType")));
            for (const QString &Name : Types)
                if (Claimed.contains(Name))
                    return true;
        }
    }
    return false;
}

} // namespace rendolia
