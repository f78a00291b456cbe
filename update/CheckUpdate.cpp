#include "CheckUpdate.h"

#include "HTTPThread.h"
#include "extFunc.h"

namespace rendolia {

namespace {

// The checker that completions go to; none once it is freed.
TMyCheckUpdate *CurrentChecker = nullptr;

QString Head(const QString &Text)
{
    const qsizetype Dot = Text.indexOf(u'.');
    return Dot < 0 ? QString() : Text.left(Dot);
}

QString Cut(const QString &Text)
{
    const qsizetype Dot = Text.indexOf(u'.');
    return Dot < 0 ? Text : Text.mid(Dot + 1);
}

} // namespace

std::optional<bool> IsNewerVersion(const QString &Offered, const QString &Running)
{
    QString A = Offered;
    QString B = Running;
    for (int Step = 0; Step < 2; ++Step) {
        const auto PartA = ReadDecimalInt32(Head(A), false);
        const auto PartB = ReadDecimalInt32(Head(B), false);
        if (!PartA || !PartB)
            return std::nullopt;
        // After the second part, the third is dropped unread.
        A = Step == 0 ? Cut(A) : Cut(Cut(A));
        B = Step == 0 ? Cut(B) : Cut(Cut(B));
        if (*PartA != *PartB)
            return *PartA > *PartB;
    }
    const auto RestA = ReadDecimalInt32(A, false);
    const auto RestB = ReadDecimalInt32(B, false);
    if (!RestA || !RestB)
        return std::nullopt;
    return *RestA > *RestB;
}

TMyCheckUpdate::TMyCheckUpdate(TFetchContext &Fetch, const QString &Url, const QString &RunningVersion,
                               const QString &Cookie)
    : FFetch(Fetch), FUrl(Url), FVersion(RunningVersion), FCookie(Cookie)
{
    CurrentChecker = this;
}

TMyCheckUpdate::~TMyCheckUpdate()
{
    if (CurrentChecker == this)
        CurrentChecker = nullptr;
}

void TMyCheckUpdate::Check(TCheckDoneProc OnDone, TCheckDoneProc OnEnd)
{
    FAnswer.clear();
    FOnDone = std::move(OnDone);
    FOnEnd = std::move(OnEnd);
    auto *Fetch = new THTTPThread(FFetch);
    Fetch->StartGet(FUrl, &TMyCheckUpdate::HTTPDone, FCookie);
    DropQuery();
}

void TMyCheckUpdate::DropQuery()
{
    const qsizetype Query = FUrl.indexOf(u'?');
    if (Query >= 0)
        FUrl.truncate(Query);
}

void TMyCheckUpdate::HTTPDone(const QString &, const QString &Body, const QString &)
{
    TMyCheckUpdate *Checker = CurrentChecker;
    if (!Checker)
        return;
    // A failed fetch shows as an empty answer.
    Checker->FAnswer = Body;
    const bool Parsed = Checker->ParseAnswer();
    if (const TCheckDoneProc OnEnd = Checker->FOnEnd)
        OnEnd();
    if (!Parsed)
        return;
    // The completion runs from a copy: what it does (a box, and a close of the
    // window meanwhile) may free the checker, and with it its own completion.
    const TCheckDoneProc OnDone = Checker->FOnDone;
    if (OnDone)
        OnDone();
}

bool TMyCheckUpdate::ParseAnswer()
{
    FStatus = -1;
    if (GetTagValue(FAnswer, QStringLiteral("newversioninfo"), false).isEmpty())
        return true;
    FStatus = 0;
    FInfo.Version = GetTagValue(FAnswer, QStringLiteral("version"), false);
    FInfo.Changes = GetTagValue(FAnswer, QStringLiteral("changes"), false);
    FInfo.MoreInfoUrl = GetTagValue(FAnswer, QStringLiteral("moreinfourl"), false);
    FInfo.DownloadUrl = GetTagValue(FAnswer, QStringLiteral("downloadurl"), false);
    if (FInfo.Version.isEmpty())
        return true;
    const std::optional<bool> Newer = IsNewerVersion(FInfo.Version, FVersion);
    if (!Newer)
        return false;
    if (*Newer)
        FStatus = 1;
    return true;
}

} // namespace rendolia
