#include "CommandLine.h"

#include "FrontInterface.h"
#include "PathRules.h"

#include "extFunc.h"

#include <algorithm>

namespace rendolia {

namespace {

bool InSizeRange(qint32 Side)
{
    return Side > 50 && Side <= 2000;
}

} // namespace

QString ParseFrameSize(const QString &Text, bool FirstItemSelected)
{
    const QString Size = Text.section(u' ', 0, 0);
    const qsizetype X = Size.indexOf(u'x');
    if (X < 0)
        return FirstItemSelected ? QString() : QStringLiteral("-1");

    const qint32 Width = ReadInt32(QStringView(Size).left(X)).value_or(0);
    const qint32 Height = ReadInt32(QStringView(Size).mid(X + 1)).value_or(0);
    if (InSizeRange(Width) && InSizeRange(Height))
        return QString::number(Width) + u'x' + QString::number(Height);
    return QStringLiteral("-1");
}

QString OutputType(const QString &OutputPath)
{
    return ExtensionOf(OutputPath).mid(1).toLower();
}

QStringList OptionWords(const ConversionRequest &Request)
{
    const int P = std::clamp(Request.QualityPosition, MinQuality, MaxQuality);
    const TOutputFormat *Format = FormatOfExtension(OutputType(Request.OutputPath).toStdString());

    QStringList Words;
    const QString Size = ParseFrameSize(Request.SizeText, Request.FirstSizeItemSelected);
    if (!Size.isEmpty())
        Words << QStringLiteral("-s") << Size;
    for (QString Word : QString::fromLatin1(Format ? Format->Words : OtherFormatWords).split(u' ')) {
        for (const TQualityValue &Value : QualityValues)
            Word.replace(u'{' + QString::fromLatin1(Value.Name.data(), qsizetype(Value.Name.size())) + u'}',
                         QString::number(Value.Values[P]));
        Words << Word;
    }
    return Words;
}

QString OptionsString(const ConversionRequest &Request)
{
    return u' ' + OptionWords(Request).join(u' ');
}

TCommandLine MakeCommandLine(const ConversionRequest &Request, TPathStyle Style)
{
    TCommandLine Command;
    Command.Program = Request.ConverterPath;
    if (Request.Part.From > 0)
        Command.Arguments << QStringLiteral("-ss") << SecondsWord(Request.Part.From);
    if (Request.Part.To)
        Command.Arguments << QStringLiteral("-t") << SecondsWord(*Request.Part.To - Request.Part.From);
    Command.Arguments << QStringLiteral("-i") << AsPathWord(Request.SourcePath, Style) << OptionWords(Request);
    if (Request.Tracks) {
        if (Request.Tracks->Sound >= 0)
            Command.Arguments << QString::fromLatin1(front::SoundOption) << QString::number(Request.Tracks->Sound);
        const TOutputFormat *Format = FormatOfExtension(OutputType(Request.OutputPath).toStdString());
        if (Format && Format->Subtitles != TSubtitleRoom::None)
            for (const TSourceTrack &Track : Request.Tracks->Subtitles)
                Command.Arguments << QString::fromLatin1(front::SubtitleOption) << QString::number(Track.Index);
    }
    if (Request.SizeLimit > 0)
        Command.Arguments << QString::fromLatin1(front::SizeLimitOption) << QString::number(Request.SizeLimit);
    Command.Arguments << AsPathWord(Request.OutputPath, Style);
    return Command;
}

} // namespace rendolia
