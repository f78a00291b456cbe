#include "OutputFormats.h"

#include "SourceRule.h"

namespace rendolia {

namespace {

QString OrEnglish(const QString &Text, const char *English)
{
    return Text.isEmpty() ? QString::fromUtf8(English) : Text;
}

// The video formats together, in one entry that comes first.
QString VideoFilterEntry(const TFilterNames &Names, const QStringList &Extensions)
{
    QStringList Patterns;
    for (const QString &Extension : Extensions)
        Patterns << QStringLiteral("*.") + Extension;
    return OrEnglish(Names.Video, "Video") + QStringLiteral(" (") + Extensions.join(QStringLiteral(", "))
           + QStringLiteral(")|") + Patterns.join(u';');
}

QString FormatFilterEntry(const TOutputFormat &Format, const TFilterNames &Names)
{
    return OrEnglish(Names.NameOf ? Names.NameOf(Format) : QString(), Format.FilterName) + QStringLiteral("|*.")
           + QString::fromLatin1(Format.Extension);
}

QString EveryFileEntry(const TFilterNames &Names)
{
    return OrEnglish(Names.AllFiles, "All files (*.*)") + QStringLiteral("|*.*");
}

} // namespace

const TOutputFormat *FormatOfCaption(const QString &FormatText)
{
    const QString Caption = FormatText.section(u' ', 0, 0);
    for (const TOutputFormat &Format : OutputFormats)
        if (Caption == QLatin1String(Format.Caption))
            return &Format;
    return nullptr;
}

QStringList MimeTypesOf(const TOutputFormat &Format)
{
    return QString::fromLatin1(Format.MimeTypes).split(u';', Qt::SkipEmptyParts);
}

QString FormatCaptionList(const QString &Or)
{
    QStringList Captions;
    for (const TOutputFormat &Format : OutputFormats)
        Captions << QString::fromUtf8(Format.Caption);
    const QString Last = Captions.takeLast();
    return Captions.join(QStringLiteral(", ")) + u' ' + Or + u' ' + Last;
}

QString SourceDialogFilter(const TFilterNames &Names)
{
    // Every video the source rule takes, not only the formats made here.
    QStringList Entries{VideoFilterEntry(Names, SourceVideoExtensions())};
    for (const TOutputFormat &Format : OutputFormats)
        if (Format.SourceEntry)
            Entries << FormatFilterEntry(Format, Names);
    return (Entries << EveryFileEntry(Names)).join(u'|');
}

QString OutputDialogFilter(const TFilterNames &Names)
{
    QStringList Extensions;
    for (const TOutputFormat &Format : OutputFormats)
        if (Format.Video)
            Extensions << QString::fromLatin1(Format.Extension);
    QStringList Entries{VideoFilterEntry(Names, Extensions)};
    for (const TOutputFormat &Format : OutputFormats)
        Entries << FormatFilterEntry(Format, Names);
    return (Entries << EveryFileEntry(Names)).join(u'|');
}

int OutputDialogFilterIndex(const TOutputFormat *Format)
{
    return Format ? StoredIndexOf(Format) + 2 : 1;
}

} // namespace rendolia
