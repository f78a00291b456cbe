#pragma once

#include <QString>
#include <QThread>

#include <functional>

namespace rendolia {

// Called once on the user-interface thread: the URL asked for, the body, the
// error text. After a success the error is empty, after a failure the body.
using THTTPDoneProc = std::function<void(const QString &Url, const QString &Body, const QString &Error)>;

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

    THTTPThread();
    ~THTTPThread() override;

    // For tests of a silent or slow server.
    void SetTimeouts(int TransferMs, int TotalMs);

    // The fetch module (Qt Network), loaded by the first request: beside the
    // program unless set before that request.
    static QString DefaultModulePath();
    static void SetModulePath(const QString &Path);

    // Stores the request and starts the worker; returns at once. Once per object.
    void StartGet(const QString &Url, THTTPDoneProc OnDone, const QString &Cookie);

    // Ends every pending request at program exit, without its completion,
    // so that none keeps the program from ending.
    static void AbortAll();

protected:
    void run() override;

private:
    void Fetch();
    void DoDone();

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
