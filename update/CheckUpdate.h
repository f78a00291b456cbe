#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace rendolia {

class TFetchContext;

// What the update server offers.
struct TNewVersionInfo {
    QString Version;
    QString Changes;
    QString DownloadUrl;
    QString MoreInfoUrl;
};

// Called on the user-interface thread after an answer was parsed; it may free the checker.
using TCheckDoneProc = std::function<void()>;

// Asks the update server whether a newer version than the running one exists.
// Status: -1 no usable answer, 0 nothing newer, 1 a newer version is offered.
class TMyCheckUpdate final {
public:
    // The fetches go through Fetch, which outlives the checker.
    TMyCheckUpdate(TFetchContext &Fetch, const QString &Url, const QString &RunningVersion, const QString &Cookie);
    ~TMyCheckUpdate();
    TMyCheckUpdate(const TMyCheckUpdate &) = delete;
    TMyCheckUpdate &operator=(const TMyCheckUpdate &) = delete;

    // Starts one check and returns at once. Only the first check of a checker
    // sends the URL's query. OnEnd runs when the answer is in, whatever it says,
    // before OnDone; it must not free the checker.
    void Check(TCheckDoneProc OnDone = {}, TCheckDoneProc OnEnd = {});
    // The checks to come send the URL without its query.
    void DropQuery();
    int Status() const { return FStatus; }
    void ResetStatus() { FStatus = 0; }
    const TNewVersionInfo &Info() const { return FInfo; }

    // The fetch's completion; an answer that comes after the checker is gone is dropped.
    static void HTTPDone(const QString &Url, const QString &Body, const QString &Error);

private:
    // False when a version part that the comparison reads is no number.
    bool ParseAnswer();

    TFetchContext &FFetch;
    QString FUrl;
    QString FVersion;
    int FStatus = 0;
    QString FCookie;
    QString FAnswer;
    TCheckDoneProc FOnDone;
    TCheckDoneProc FOnEnd;
    TNewVersionInfo FInfo;
};

// Whether the offered version is newer than the running one: the first, the
// second and what follows the third part are compared, the third part is not.
// Empty when a part that is read is no number.
std::optional<bool> IsNewerVersion(const QString &Offered, const QString &Running);

} // namespace rendolia
