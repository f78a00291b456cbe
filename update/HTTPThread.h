#pragma once

#include <QString>
#include <QThread>

#include <functional>
#include <memory>

namespace rendolia {

// Called once on the user-interface thread: the URL asked for, the body, the
// error text. After a success the error is empty, after a failure the body.
using THTTPDoneProc = std::function<void(const QString &Url, const QString &Body, const QString &Error)>;

struct TFetchShared;

// What the fetch threads of a program share: the fetch module (Qt Network),
// loaded by the first request, and the workers still running, which the end
// of the program stops. The program owns one and hands it to whoever fetches.
class TFetchContext final {
public:
    explicit TFetchContext(const QString &ModulePath);
    // Ends what is still pending, as AbortAll.
    ~TFetchContext();
    TFetchContext(const TFetchContext &) = delete;
    TFetchContext &operator=(const TFetchContext &) = delete;

    // Ends every pending request without its completion, so that none keeps
    // the program from ending; requests started later deliver nothing either.
    void AbortAll();
    // The workers that have not yet ended.
    int Running() const;

private:
    friend class THTTPThread;
    std::shared_ptr<TFetchShared> FShared;
};

// One HTTP GET on a worker thread of its own, made by the fetch module. The outcome is handed to the
// user-interface thread, which runs the completion while the worker waits;
// then the object frees itself. Nobody keeps a reference to it.
class THTTPThread final : public QThread {
    Q_OBJECT
public:
    static constexpr const char *UserAgent = "Kwix Desktop 1.0 (Win)";
    static constexpr int DefaultTransferTimeoutMs = 30000; // no byte for this long: failure
    static constexpr int DefaultTotalTimeoutMs = 120000;   // the whole request at most
    static constexpr qint64 MaxBodyBytes = 1024 * 1024;    // a larger answer is a failure

    explicit THTTPThread(TFetchContext &Context);
    ~THTTPThread() override;

    // For tests of a silent or slow server.
    void SetTimeouts(int TransferMs, int TotalMs);

    // Stores the request and starts the worker; returns at once. Once per object.
    void StartGet(const QString &Url, THTTPDoneProc OnDone, const QString &Cookie);

protected:
    void run() override;

private:
    void Fetch();
    void DoDone();

    std::shared_ptr<TFetchShared> FShared; // outlives the context while this worker runs
    QString FUrl;
    THTTPDoneProc FOnDone;
    QString FBody;
    QString FError;
    QString FCookie;
    int FTransferTimeoutMs = DefaultTransferTimeoutMs;
    int FTotalTimeoutMs = DefaultTotalTimeoutMs;
};

// The body as text: UTF-8 when the Content-Type's charset says so, else one
// character per byte.
QString DecodeBody(const QByteArray &Body, const QByteArray &ContentType);

} // namespace rendolia
