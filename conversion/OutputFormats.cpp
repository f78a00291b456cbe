#include "OutputFormats.h"

namespace rendolia {

namespace {

QString OrEnglish(const QString &Text, const char *English)
{
    return Text.isEmpty() ? QString::fromUtf8(English) : Text;
}

// The video formats together, in one entry that comes first.
QString VideoFilterEntry(const TFilterNames &Names)
{
    QStringList Extensions;
    QStringList Patterns;
    for (const TOutputFormat &Format : OutputFormats)
        if (Format.Video) {
            Extensions << QString::fromLatin1(Format.Extension);
            Patterns << QStringLiteral("*.") + QString::fromLatin1(Format.Extension);
        }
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
    QStringList Entries{VideoFilterEntry(Names)};
    for (const TOutputFormat &Format : OutputFormats)
        if (Format.SourceEntry)
            Entries << FormatFilterEntry(Format, Names);
    return (Entries << EveryFileEntry(Names)).join(u'|');
}

QString OutputDialogFilter(const TFilterNames &Names)
{
    QStringList Entries{VideoFilterEntry(Names)};
    for (const TOutputFormat &Format : OutputFormats)
        Entries << FormatFilterEntry(Format, Names);
    return (Entries << EveryFileEntry(Names)).join(u'|');
}

int OutputDialogFilterIndex(const TOutputFormat *Format)
{
    return Format ? StoredIndexOf(Format) + 2 : 1;
}

} // namespace rendolia
