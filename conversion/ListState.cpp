#include "ListState.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cmath>
#include <utility>

namespace rendolia {

namespace {

constexpr int Version = 1;
constexpr qsizetype MaxPath = 4096;
constexpr qsizetype MaxChoice = 64;
constexpr qsizetype MaxReason = 4096;

// The words of the file, in the order of TQueueState.
constexpr std::array<const char *, 6> StateWords{"waiting", "converting", "converted", "failed", "skipped", "missing"};

bool HasControl(const QString &Text)
{
    for (const QChar Char : Text)
        if (Char.unicode() < 0x20 || Char.unicode() == 0x7f)
            return true;
    return false;
}

// A full path as the list makes them: from the root, clean, on one line.
bool IsListPath(const QString &Path)
{
    return Path.startsWith(u'/') && Path.size() <= MaxPath && !HasControl(Path) && QDir::cleanPath(Path) == Path;
}

struct TReader {
    QString Why;

    bool Fail(QString Text)
    {
        Why = std::move(Text);
        return false;
    }

    bool Text(const QJsonObject &Object, const char *Key, qsizetype Max, QString *Out)
    {
        const QJsonValue Value = Object.value(QLatin1String(Key));
        if (Value.isUndefined())
            return true;
        if (!Value.isString() || Value.toString().size() > Max)
            return Fail(QStringLiteral("%1 is no text of its length").arg(QLatin1String(Key)));
        *Out = Value.toString();
        return true;
    }

    bool Path(const QJsonObject &Object, const char *Key, QString *Out)
    {
        if (!Text(Object, Key, MaxPath, Out))
            return false;
        if (!Out->isEmpty() && !IsListPath(*Out))
            return Fail(QStringLiteral("%1 is no full path on one line").arg(QLatin1String(Key)));
        return true;
    }

    bool Seconds(const QJsonObject &Object, const char *Key, double *Out)
    {
        const QJsonValue Value = Object.value(QLatin1String(Key));
        if (Value.isUndefined())
            return true;
        const double Number = Value.toDouble(-2);
        if (!Value.isDouble() || !std::isfinite(Number) || Number < -1 || Number > 1e9)
            return Fail(QStringLiteral("%1 is no length").arg(QLatin1String(Key)));
        *Out = Number;
        return true;
    }

    bool Choices(const QJsonValue &Value, TListChoices *Out)
    {
        if (!Value.isObject())
            return Fail(QStringLiteral("no choices"));
        const QJsonObject Object = Value.toObject();
        if (!Text(Object, "format", MaxChoice, &Out->Extension) || !Text(Object, "size", MaxChoice, &Out->Size)
            || !Text(Object, "sizeLimit", MaxChoice, &Out->SizeLimit))
            return false;
        if (HasControl(Out->Extension) || HasControl(Out->Size) || HasControl(Out->SizeLimit))
            return Fail(QStringLiteral("a choice has a control character"));
        const double Quality = Object.value(QLatin1String("quality")).toDouble(-1);
        if (Quality != std::floor(Quality) || Quality < 0 || Quality > 10)
            return Fail(QStringLiteral("quality is no position 0 to 10"));
        Out->Quality = int(Quality);
        return true;
    }

    bool Item(const QJsonValue &Value, TQueueItem *Out)
    {
        if (!Value.isObject())
            return Fail(QStringLiteral("a file is no object"));
        const QJsonObject Object = Value.toObject();
        if (!Path(Object, "source", &Out->Source) || !Path(Object, "output", &Out->Output)
            || !Path(Object, "made", &Out->Made) || !Text(Object, "reason", MaxReason, &Out->Reason)
            || !Seconds(Object, "endedAt", &Out->EndedAt) || !Seconds(Object, "announced", &Out->Announced))
            return false;
        if (Out->Source.isEmpty())
            return Fail(QStringLiteral("a file without its source"));
        const QString Word = Object.value(QLatin1String("state")).toString();
        qsizetype Index = 0;
        while (Index < qsizetype(StateWords.size()) && Word != QLatin1String(StateWords[Index]))
            ++Index;
        if (Index == qsizetype(StateWords.size()))
            return Fail(QStringLiteral("a file in no known state"));
        Out->State = TQueueState(Index);
        const QJsonValue Larger = Object.value(QLatin1String("larger"));
        if (!Larger.isUndefined() && !Larger.isBool())
            return Fail(QStringLiteral("larger is no yes or no"));
        Out->Larger = Larger.toBool();
        return true;
    }
};

void PutText(QJsonObject &Object, const char *Key, const QString &Text)
{
    if (!Text.isEmpty())
        Object.insert(QLatin1String(Key), Text);
}

} // namespace

QByteArray ListStateBytes(const TListState &State)
{
    QJsonObject Choices{{QStringLiteral("format"), State.Choices.Extension},
                        {QStringLiteral("size"), State.Choices.Size},
                        {QStringLiteral("quality"), State.Choices.Quality},
                        {QStringLiteral("sizeLimit"), State.Choices.SizeLimit}};
    QJsonArray Files;
    for (const TQueueItem &Item : State.Items) {
        QJsonObject File{{QStringLiteral("source"), Item.Source},
                         {QStringLiteral("state"), QLatin1String(StateWords[std::size_t(Item.State)])}};
        PutText(File, "output", Item.Output);
        PutText(File, "made", Item.Made);
        PutText(File, "reason", Item.Reason.left(MaxReason));
        if (Item.Larger)
            File.insert(QStringLiteral("larger"), true);
        if (Item.EndedAt >= 0) {
            File.insert(QStringLiteral("endedAt"), Item.EndedAt);
            File.insert(QStringLiteral("announced"), Item.Announced);
        }
        Files.append(File);
    }
    const QJsonObject Root{{QStringLiteral("version"), Version},
                           {QStringLiteral("choices"), Choices},
                           {QStringLiteral("files"), Files}};
    return QJsonDocument(Root).toJson(QJsonDocument::Compact);
}

std::optional<TListState> ParseListState(const QByteArray &Bytes, QString *Why)
{
    TReader Reader;
    TListState State;
    const auto Failed = [&](const QString &Text) {
        if (Why)
            *Why = Text;
        return std::nullopt;
    };
    if (Bytes.size() > MaxListStateBytes)
        return Failed(QStringLiteral("too large"));
    QJsonParseError Error{};
    const QJsonDocument Document = QJsonDocument::fromJson(Bytes, &Error);
    if (Error.error != QJsonParseError::NoError)
        return Failed(QStringLiteral("unreadable at byte %1: %2").arg(Error.offset).arg(Error.errorString()));
    const QJsonObject Root = Document.object();
    if (!Document.isObject() || Root.value(QLatin1String("version")).toDouble() != Version)
        return Failed(QStringLiteral("no list of this version"));
    if (!Reader.Choices(Root.value(QLatin1String("choices")), &State.Choices))
        return Failed(Reader.Why);
    const QJsonValue Files = Root.value(QLatin1String("files"));
    if (!Files.isArray() || Files.toArray().size() > MaxListFiles)
        return Failed(QStringLiteral("no files, or too many"));
    for (const QJsonValue &File : Files.toArray()) {
        TQueueItem Item;
        if (!Reader.Item(File, &Item))
            return Failed(Reader.Why);
        State.Items.append(Item);
    }
    return State;
}

} // namespace rendolia
