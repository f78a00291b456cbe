#include "OutputNaming.h"

#include <QFileInfo>

namespace rendolia {

QString ExtensionOfFormat(const QString &FormatText)
{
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

QString CompleteOutputFileName(const QString &Output, const QString &FormatText, bool FormatSelected,
                               TPathStyle Style)
{
    if (Output.isEmpty() || !ExtensionOf(Output, Style).isEmpty() || !FormatSelected)
        return Output;
    return Output + u'.' + ExtensionOfFormat(FormatText);
}

QString ConversionCaption(const QString &Title, const QString &Source, const QString &FormatText,
                          TPathStyle Style)
{
    const QString Extension = ExtensionOf(Source, Style);
    if (Source.isEmpty() || Extension.isEmpty())
        return Title;
    return Title + QStringLiteral("  (") + Extension.mid(1).toUpper() + QStringLiteral(" -> ") + ExtensionOfFormat(FormatText).toUpper()
           + u')';
}

} // namespace rendolia
