#include "PathRules.h"

namespace rendolia {

namespace {

bool IsDelimiter(QChar C, TPathStyle Style)
{
    if (Style == TPathStyle::Windows)
        return C == u'\\' || C == u':';
    return C == u'/';
}

// Index of the last separator or drive colon, -1 when there is none.
qsizetype LastDelimiter(const QString &Path, TPathStyle Style)
{
    for (qsizetype I = Path.size() - 1; I >= 0; --I)
        if (IsDelimiter(Path[I], Style))
            return I;
    return -1;
}

} // namespace

TPathStyle NativePathStyle()
{
#ifdef Q_OS_WIN
    return TPathStyle::Windows;
#else
    return TPathStyle::Posix;
#endif
}

QChar PathSeparator(TPathStyle Style)
{
    return Style == TPathStyle::Windows ? QChar(u'\\') : QChar(u'/');
}

QString FileNamePart(const QString &Path, TPathStyle Style)
{
    return Path.mid(LastDelimiter(Path, Style) + 1);
}

QString ExtensionOf(const QString &Path, TPathStyle Style)
{
    const QString Name = FileNamePart(Path, Style);
    const qsizetype Dot = Name.lastIndexOf(u'.');
    return Dot < 0 ? QString() : Name.mid(Dot);
}

QString FolderPart(const QString &Path, TPathStyle Style)
{
    qsizetype End = LastDelimiter(Path, Style) + 1; // length kept, delimiter included
    // A separator ends the folder part only when it follows a plain name
    // character; so "C:\" and "/" keep theirs.
    if (End > 1 && Path[End - 1] == PathSeparator(Style) && !IsDelimiter(Path[End - 2], Style))
        --End;
    return Path.left(End);
}

QString AsPathWord(const QString &Path, TPathStyle Style)
{
    if (Path.isEmpty())
        return Path;
    if (Style == TPathStyle::Windows) {
        // "C:\...", "\\server\..." and "\..." name no option; a drive-relative "C:x" neither.
        const bool Anchored = Path.startsWith(u'\\') || (Path.size() > 1 && Path[1] == u':');
        return Anchored ? Path : QStringLiteral(".\\") + Path;
    }
    return Path.startsWith(u'/') ? Path : QStringLiteral("./") + Path;
}

} // namespace rendolia
