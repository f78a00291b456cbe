#include "OutputFormats.h"

namespace rendolia {

namespace {

// The video formats together, in one entry that comes first.
QString VideoFilterEntry()
{
    QStringList Extensions;
    QStringList Patterns;
    for (const TOutputFormat &Format : OutputFormats)
        if (Format.Video) {
            Extensions << QString::fromLatin1(Format.Extension);
            Patterns << QStringLiteral("*.") + QString::fromLatin1(Format.Extension);
        }
    return QStringLiteral("Video (") + Extensions.join(QStringLiteral(", ")) + QStringLiteral(")|") + Patterns.join(u';');
}

QString FormatFilterEntry(const TOutputFormat &Format)
{
    return QString::fromUtf8(Format.FilterName) + QStringLiteral("|*.") + QString::fromLatin1(Format.Extension);
}

// A literal, not a QString: the window's filters are made before main.
const char *const EveryFileEntry = "All files (*.*)|*.*";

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

QString SourceDialogFilter()
{
    QStringList Entries{VideoFilterEntry()};
    for (const TOutputFormat &Format : OutputFormats)
        if (Format.SourceEntry)
            Entries << FormatFilterEntry(Format);
    return (Entries << QString::fromLatin1(EveryFileEntry)).join(u'|');
}

QString OutputDialogFilter()
{
    QStringList Entries{VideoFilterEntry()};
    for (const TOutputFormat &Format : OutputFormats)
        Entries << FormatFilterEntry(Format);
    return (Entries << QString::fromLatin1(EveryFileEntry)).join(u'|');
}

int OutputDialogFilterIndex(const TOutputFormat *Format)
{
    return Format ? StoredIndexOf(Format) + 2 : 1;
}

} // namespace rendolia
