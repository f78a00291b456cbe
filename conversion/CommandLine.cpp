#include "CommandLine.h"

#include "PathRules.h"

#include "extFunc.h"

#include <algorithm>

namespace rendolia {

const TQualityTable QScaleTable = {28, 24, 20, 16, 12, 8, 6, 5, 4, 3, 2};
const TQualityTable CqpTable = {40, 38, 36, 34, 32, 31, 30, 28, 26, 24, 22};
const TQualityTable AudioSetA = {32, 48, 48, 64, 64, 96, 96, 128, 160, 160, 192};
const TQualityTable AudioSetB = {32, 48, 64, 96, 96, 128, 160, 192, 192, 256, 320};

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
    const QString Type = OutputType(Request.OutputPath);
    const bool H264 = Type == u"mp4" || Type == u"flv" || Type == u"mkv";
    const auto Kb = [](int Rate) { return QString::number(Rate) + QStringLiteral("kb"); };

    QStringList Words;
    const QString Size = ParseFrameSize(Request.SizeText, Request.FirstSizeItemSelected);
    if (!Size.isEmpty())
        Words << QStringLiteral("-s") << Size;

    if (H264)
        Words << QStringLiteral("-threads") << QStringLiteral("0") << QStringLiteral("-cqp")
              << QString::number(CqpTable[P]);
    else if (Type != u"mp3")
        Words << QStringLiteral("-qscale") << QString::number(QScaleTable[P]);

    if (H264)
        Words << QStringLiteral("-vcodec") << QStringLiteral("libx264") << QStringLiteral("-acodec")
              << QStringLiteral("libfaac") << QStringLiteral("-ab") << Kb(AudioSetA[P]);
    else if (Type == u"mpg")
        Words << QStringLiteral("-f") << QStringLiteral("vcd") << QStringLiteral("-ab") << Kb(AudioSetB[P]);
    else if (Type == u"avi")
        Words << QStringLiteral("-f") << QStringLiteral("avi") << QStringLiteral("-acodec")
              << QStringLiteral("libmp3lame") << QStringLiteral("-ab") << Kb(AudioSetB[P]);
    else if (Type == u"wmv")
        Words << QStringLiteral("-vcodec") << QStringLiteral("wmv2") << QStringLiteral("-acodec")
              << QStringLiteral("wmav2") << QStringLiteral("-ab") << Kb(AudioSetA[P]);
    else if (Type == u"mov")
        Words << QStringLiteral("-f") << QStringLiteral("mov") << QStringLiteral("-acodec")
              << QStringLiteral("libfaac") << QStringLiteral("-ab") << Kb(AudioSetA[P]);
    else if (Type == u"3gp")
        Words << QStringLiteral("-vcodec") << QStringLiteral("h263") << QStringLiteral("-acodec")
              << QStringLiteral("libfaac") << QStringLiteral("-ac") << QStringLiteral("1")
              << QStringLiteral("-ar") << QStringLiteral("8000") << QStringLiteral("-ab")
              << QStringLiteral("32kb");
    else if (Type == u"mp3")
        Words << QStringLiteral("-acodec") << QStringLiteral("libmp3lame") << QStringLiteral("-ab")
              << Kb(AudioSetB[P]);
    else
        Words << QStringLiteral("-acodec") << QStringLiteral("copy");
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
    Command.Arguments << QStringLiteral("-i") << AsPathWord(Request.SourcePath, Style) << OptionWords(Request)
                      << AsPathWord(Request.OutputPath, Style);
    return Command;
}

} // namespace rendolia
