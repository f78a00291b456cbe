#include "Language.h"

#include "Error.h"
#include "extFunc.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace rendolia {

namespace {

const QString LineBreak = QStringLiteral("\r\n");

QString JoinLines(const QStringList &Lines)
{
    QString Text;
    for (const QString &Line : Lines)
        Text += Line + LineBreak;
    return Text;
}

QStringList SplitLines(const QString &Text)
{
    QStringList Lines;
    qsizetype Start = 0;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        if (Text[I] != u'\r' && Text[I] != u'\n')
            continue;
        Lines << Text.mid(Start, I - Start);
        if (Text[I] == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n')
            ++I;
        Start = I + 1;
    }
    if (Start < Text.size())
        Lines << Text.mid(Start);
    return Lines;
}

QString Decode(QStringConverter::Encoding Encoding, const QByteArray &Bytes)
{
    QStringDecoder Decoder(Encoding);
    return Decoder.decode(Bytes);
}

} // namespace

QStringList DecodeLanguageFile(const QByteArray &Bytes, TCodePage FallbackCodePage)
{
    if (Bytes.startsWith("\xFF\xFE"))
        return SplitLines(Decode(QStringConverter::Utf16LE, Bytes.mid(2)));
    if (Bytes.startsWith("\xFE\xFF"))
        return SplitLines(Decode(QStringConverter::Utf16BE, Bytes.mid(2)));
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        return SplitLines(Decode(QStringConverter::Utf8, Bytes.mid(3)));
    return SplitLines(DecodeCodePage(Bytes, FallbackCodePage));
}

TLanguage::TLanguage(TCodePage FallbackCodePage) : FFallbackCodePage(FallbackCodePage) {}

bool TLanguage::LoadFile(const QString &FileName)
{
    if (!QFileInfo(FileName).isFile())
        return false;
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        throw TRendoliaError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, File.errorString()));
    const QByteArray Bytes = File.readAll();
    if (File.error() != QFileDevice::NoError)
        throw TRendoliaError(QStringLiteral("Cannot read file \"%1\". %2").arg(FileName, File.errorString()));

    QStringList Lines = DecodeLanguageFile(Bytes, FFallbackCodePage);
    StripComments(Lines);
    bool Result = true;
    Result &= ExtractSection(Lines, FMainMenu, QStringLiteral("MainMenu"));
    Result &= ExtractSection(Lines, FMainForm, QStringLiteral("MainForm"));
    Result &= ExtractSection(Lines, FGeneralMessages, QStringLiteral("GeneralMessages"));
    return Result;
}

bool TLanguage::ExtractSection(const QStringList &Lines, QStringList &Target, const QString &Name)
{
    const QString Text = JoinLines(Lines);
    const QString Opening = u'<' + Name + u'>' + LineBreak;
    const qsizetype Open = Text.indexOf(Opening);
    const qsizetype Close = Text.indexOf(QStringLiteral("</") + Name + u'>');
    const qsizetype First = Open + Opening.size();
    if (Open < 0 || First >= Close)
        return false;
    Target = SplitLines(Text.mid(First, Close - First));
    return true;
}

QString TLanguage::FindValue(const QStringList &Section, const QString &Key)
{
    const QString Text = JoinLines(Section);
    const qsizetype At = Text.indexOf(Key + u'=');
    if (At < 0)
        return QString();
    const qsizetype Start = At + Key.size() + 1;
    return Text.mid(Start, Text.indexOf(LineBreak, Start) - Start);
}

QString TLanguage::GetText(int Section, const QString &Key) const
{
    switch (Section) {
    case MainMenuSection:
        return FindValue(FMainMenu, Key);
    case MainFormSection:
        return FindValue(FMainForm, Key);
    case GeneralMessagesSection:
        return FindValue(FGeneralMessages, Key);
    default:
        return QString();
    }
}

} // namespace rendolia
