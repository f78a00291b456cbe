#include "extFunc.h"

namespace rendolia {

namespace {

void ReplaceFirst(QString &Text, QStringView Placeholder, const QString &Value)
{
    const qsizetype At = Text.indexOf(Placeholder);
    if (At >= 0)
        Text.replace(At, Placeholder.size(), Value);
}

int HexDigit(QChar C)
{
    if (C >= u'0' && C <= u'9')
        return C.unicode() - u'0';
    if (C >= u'a' && C <= u'f')
        return C.unicode() - u'a' + 10;
    if (C >= u'A' && C <= u'F')
        return C.unicode() - u'A' + 10;
    return -1;
}

// Digits in the base; decimal must fit the signed range, hexadecimal may use all 32 bits.
std::optional<qint32> ReadDigits(QStringView Text, int Base, bool Negative)
{
    if (Text.isEmpty())
        return std::nullopt;
    const qint64 Limit = Base == 16 ? 0xFFFFFFFFLL : (Negative ? 0x80000000LL : 0x7FFFFFFFLL);
    qint64 Value = 0;
    for (QChar C : Text) {
        const int Digit = HexDigit(C);
        if (Digit < 0 || Digit >= Base)
            return std::nullopt;
        Value = Value * Base + Digit;
        if (Value > Limit)
            return std::nullopt;
    }
    if (Negative)
        Value = -Value;
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(Value)));
}

bool TakeSign(QStringView &Text)
{
    const bool Negative = !Text.isEmpty() && Text.front() == u'-';
    if (!Text.isEmpty() && (Text.front() == u'+' || Text.front() == u'-'))
        Text = Text.mid(1);
    return Negative;
}

} // namespace

std::optional<qint32> ReadInt32(QStringView Text)
{
    const bool Negative = TakeSign(Text);
    if (Text.startsWith(u"0x", Qt::CaseInsensitive))
        return ReadDigits(Text.mid(2), 16, Negative);
    if (!Text.isEmpty() && (Text.front() == u'$' || Text.front() == u'x' || Text.front() == u'X'))
        return ReadDigits(Text.mid(1), 16, Negative);
    return ReadDigits(Text, 10, Negative);
}

std::optional<qint32> ReadDecimalInt32(QStringView Text, bool AllowSign)
{
    const bool Negative = AllowSign && TakeSign(Text);
    return ReadDigits(Text, 10, Negative);
}

QString FillTemplate(const QString &Template, const QString &Value1, const QString &Value2, const QString &Value3,
                     const QString &Value4)
{
    QString Result = Template;
    ReplaceFirst(Result, u"%1", Value1);
    if (!Value2.isEmpty())
        ReplaceFirst(Result, u"%2", Value2);
    if (!Value3.isEmpty())
        ReplaceFirst(Result, u"%3", Value3);
    if (!Value4.isEmpty())
        ReplaceFirst(Result, u"%4", Value4);
    return Result;
}

QString TrimControls(const QString &Text)
{
    qsizetype Start = 0;
    qsizetype End = Text.size();
    while (Start < End && Text[Start].unicode() <= 32)
        ++Start;
    while (End > Start && Text[End - 1].unicode() <= 32)
        --End;
    return Text.mid(Start, End - Start);
}

void StripComments(QStringList &Lines)
{
    QStringList Kept;
    Kept.reserve(Lines.size());
    for (const QString &Line : std::as_const(Lines)) {
        const QString Trimmed = TrimControls(Line);
        if (Trimmed.isEmpty() || Trimmed.startsWith(u"//"))
            continue;
        const qsizetype Comment = Trimmed.indexOf(u"//");
        Kept << (Comment >= 0 ? Trimmed.left(Comment) : Trimmed);
    }
    Lines = Kept;
}

QString GetTagValue(QString &Text, const QString &Tag, bool Remove)
{
    const QString Open = u'<' + Tag + u'>';
    const QString Close = QStringLiteral("</") + Tag + u'>';
    const qsizetype I = Text.indexOf(Open);
    const qsizetype J = Text.indexOf(Close);
    if (I >= 0 && I < J) {
        const qsizetype Start = I + Open.size();
        const QString Value = Text.mid(Start, J - Start);
        if (Remove)
            Text.remove(I, J + Close.size() - I);
        return Value;
    }
    const QString Empty = u'<' + Tag + QStringLiteral("/>");
    const qsizetype E = Text.indexOf(Empty);
    if (E >= 0 && Remove)
        Text.remove(E, Empty.size());
    return QString();
}

} // namespace rendolia
