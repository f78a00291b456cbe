#include "Language.h"

#include "Error.h"
#include "TextCatalogue.h"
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
    qsizetype Size = 0;
    for (const QString &Line : Lines)
        Size += Line.size() + LineBreak.size();
    Text.reserve(Size);
    for (const QString &Line : Lines) {
        Text += Line;
        Text += LineBreak;
    }
    return Text;
}

// Each "key=value" line once: the key is what stands before the line's first
// "=", and the first line of a key wins.
TSectionEntries IndexEntries(QStringView Text)
{
    TSectionEntries Entries;
    qsizetype Start = 0;
    while (Start < Text.size()) {
        qsizetype End = Start;
        while (End < Text.size() && Text[End] != u'\r' && Text[End] != u'\n')
            ++End;
        const QStringView Line = Text.mid(Start, End - Start);
        const qsizetype Equals = Line.indexOf(u'=');
        if (Equals >= 0) {
            const QString Key = Line.left(Equals).toString();
            if (!Entries.contains(Key))
                Entries.insert(Key, Line.mid(Equals + 1).toString());
        }
        Start = End + 1;
    }
    return Entries;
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
    const auto Failure = [&File, &FileName](TMessageKey Key) {
        const QStringList Values = {FileName, File.errorString()};
        return TRendoliaError(Key, Values, FillTemplate(BuiltInText(Key), Values[0], Values[1]));
    };
    if (!File.open(QIODevice::ReadOnly))
        throw Failure(MsgCannotOpenFile);
    const QByteArray Bytes = File.readAll();
    if (File.error() != QFileDevice::NoError)
        throw Failure(MsgCannotReadFile);

    QStringList Lines = DecodeLanguageFile(Bytes, FFallbackCodePage);
    StripComments(Lines);
    const QString Text = JoinLines(Lines);
    Lines.clear();
    bool Result = true;
    Result &= ExtractSection(Text, FMainMenu, QStringLiteral("MainMenu"));
    Result &= ExtractSection(Text, FMainForm, QStringLiteral("MainForm"));
    Result &= ExtractSection(Text, FGeneralMessages, QStringLiteral("GeneralMessages"));
    return Result;
}

QString TLanguage::ReadName(const QString &FileName, TCodePage FallbackCodePage)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return QString();
    QStringList Lines = DecodeLanguageFile(File.readAll(), FallbackCodePage);
    if (File.error() != QFileDevice::NoError)
        return QString();
    StripComments(Lines);
    TSectionEntries Entries;
    if (!ExtractSection(JoinLines(Lines), Entries, QStringLiteral("Language")))
        return QString();
    return TrimControls(Entries.value(QStringLiteral("Name")));
}

bool TLanguage::ExtractSection(QStringView Text, TSectionEntries &Target, const QString &Name)
{
    const QString Opening = u'<' + Name + u'>' + LineBreak;
    const qsizetype Open = Text.indexOf(Opening);
    const qsizetype Close = Text.indexOf(QString(QStringLiteral("</") + Name + u'>'));
    const qsizetype First = Open + Opening.size();
    if (Open < 0 || First >= Close)
        return false;
    Target = IndexEntries(Text.mid(First, Close - First));
    return true;
}

QString TLanguage::GetText(int Section, const QString &Key) const
{
    switch (Section) {
    case MainMenuSection:
        return FMainMenu.value(Key);
    case MainFormSection:
        return FMainForm.value(Key);
    case GeneralMessagesSection:
        return FGeneralMessages.value(Key);
    default:
        return QString();
    }
}

} // namespace rendolia
