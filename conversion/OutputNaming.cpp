#include "OutputNaming.h"

#include "OutputFormats.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace rendolia {

QString ExtensionOfFormat(const QString &FormatText)
{
    if (const TOutputFormat *Format = FormatOfCaption(FormatText))
        return QString::fromLatin1(Format->Extension);
    return FormatText.toLower().section(u' ', 0, 0);
}

QString MakeOutputFileName(const QString &Source, const QString &FormatText, bool FormatSelected,
                           TPathStyle Style)
{
    if (!FormatSelected)
        return QString();
    // A relative source is read against the working folder, as every program here
    // reads it: its output goes beside it, not to the root.
    const QString Path = Style == TPathStyle::Posix && QFileInfo(Source).isRelative() && !Source.isEmpty()
                             ? QFileInfo(Source).absoluteFilePath()
                             : Source;
    QString Name = FileNamePart(Path, Style);
    const QString Extension = ExtensionOf(Path, Style);
    if (!Extension.isEmpty())
        Name.replace(Extension, u'.' + ExtensionOfFormat(FormatText), Qt::CaseInsensitive);
    return FolderPart(Path, Style) + PathSeparator(Style) + Name;
}

QString OutputFileNameFor(const QString &Source, const QString &FormatText, bool FormatSelected)
{
    if (Source.isEmpty())
        return QString();
    const QString Output = MakeOutputFileName(Source, FormatText, FormatSelected);
    if (Output.isEmpty() || QFileInfo(Output).absoluteFilePath() != QFileInfo(Source).absoluteFilePath())
        return Output;
    const QString Free = NextFreeName(Output);
    return Free.isEmpty() ? Output : Free;
}

QString CompleteOutputFileName(const QString &Output, const QString &FormatText, bool FormatSelected,
                               TPathStyle Style)
{
    if (Output.isEmpty() || !ExtensionOf(Output, Style).isEmpty() || !FormatSelected)
        return Output;
    return Output + u'.' + ExtensionOfFormat(FormatText);
}

QString NextFreeName(const QString &Path, const std::function<bool(const QString &)> &Exists, TPathStyle Style)
{
    const QString Name = FileNamePart(Path, Style);
    const QString Extension = ExtensionOf(Name, Style);
    QString Stem = Name.left(Name.size() - Extension.size());
    if (Stem.isEmpty())
        return QString();
    // A name that already carries a number counts on from it.
    qint64 Number = 2;
    static const QRegularExpression Counted(QStringLiteral("^(.*\\S) \\(([1-9][0-9]{0,8})\\)$"));
    if (const QRegularExpressionMatch Match = Counted.match(Stem); Match.hasMatch()) {
        Stem = Match.captured(1);
        Number = Match.captured(2).toLongLong() + 1;
    }
    const QString Folder = Path.left(Path.size() - Name.size());
    for (const qint64 Last = Number + 9999; Number <= Last; ++Number) {
        const QString Candidate = Folder + Stem + QStringLiteral(" (%1)").arg(Number) + Extension;
        if (!Exists(Candidate))
            return Candidate;
    }
    return QString();
}

QString NextFreeName(const QString &Path)
{
    return NextFreeName(Path, [](const QString &Candidate) {
        const QFileInfo Info(Candidate);
        return Info.exists() || Info.isSymLink();
    });
}

QString ConversionCaption(const QString &Title, const QString &Source, const QString &FormatText,
                          TPathStyle Style)
{
    const QString Extension = ExtensionOf(Source, Style);
    if (Source.isEmpty() || Extension.isEmpty())
        return Title;
    return Title + QStringLiteral(" (") + Extension.mid(1).toUpper() + QStringLiteral(" -> ") + ExtensionOfFormat(FormatText).toUpper()
           + u')';
}

} // namespace rendolia
