#include "HTTPThread.h"

#include "FetchModule.h"
#include "ModuleLoader.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QPointer>
#include <QSet>

namespace rendolia {

struct TFetchShared {
    explicit TFetchShared(const QString &ModulePath) : Module(ModulePath, FetchSymbol) {}

    bool IsShuttingDown()
    {
        QMutexLocker Lock(&Mutex);
        return ShuttingDown;
    }

    QMutex Mutex;
    QSet<THTTPThread *> Live;
    bool ShuttingDown = false;
    TModuleLoader Module;
};

TFetchContext::TFetchContext(const QString &ModulePath) : FShared(std::make_shared<TFetchShared>(ModulePath)) {}

TFetchContext::~TFetchContext()
{
    AbortAll();
}

int TFetchContext::Running() const
{
    QMutexLocker Lock(&FShared->Mutex);
    return int(FShared->Live.size());
}

void TFetchContext::AbortAll()
{
    QList<QPointer<THTTPThread>> Running;
    {
        QMutexLocker Lock(&FShared->Mutex);
        FShared->ShuttingDown = true;
        for (THTTPThread *Thread : std::as_const(FShared->Live))
            Running << Thread;
    }
    for (const QPointer<THTTPThread> &Thread : Running) {
        Thread->requestInterruption();
        Thread->quit();
    }
    // A worker may already wait for its hand-over: events go on meanwhile, and
    // the hand-over then delivers nothing.
    const QDeadlineTimer Deadline(5000);
    for (const QPointer<THTTPThread> &Thread : Running)
        while (Thread && !Thread->wait(10) && !Deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

THTTPThread::THTTPThread(TFetchContext &Context) : FShared(Context.FShared)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    QMutexLocker Lock(&FShared->Mutex);
    FShared->Live.insert(this);
}

THTTPThread::~THTTPThread()
{
    QMutexLocker Lock(&FShared->Mutex);
    FShared->Live.remove(this);
}

void THTTPThread::SetTimeouts(int TransferMs, int TotalMs)
{
    FTransferTimeoutMs = TransferMs;
    FTotalTimeoutMs = TotalMs;
}

void THTTPThread::StartGet(const QString &Url, THTTPDoneProc OnDone, const QString &Cookie)
{
    FUrl = Url;
    FOnDone = std::move(OnDone);
    FCookie = Cookie;
    start();
}

void THTTPThread::run()
{
    Fetch();
    if (FShared->IsShuttingDown())
        return;
    // The worker waits here until the completion has run on the user-interface thread.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { DoDone(); }, Qt::BlockingQueuedConnection);
}

void THTTPThread::Fetch()
{
    QString Missing;
    const auto Get = FShared->Module.Function<TFetchFunction>(&Missing);
    if (!Get) {
        FError = QStringLiteral("The network module cannot be loaded: %1").arg(Missing);
        return;
    }
    TFetchRequest Request;
    Request.Url = FUrl;
    Request.Cookie = FCookie;
    Request.UserAgent = QByteArray(UserAgent);
    Request.TransferTimeoutMs = FTransferTimeoutMs;
    Request.TotalTimeoutMs = FTotalTimeoutMs;
    Request.MaxBodyBytes = MaxBodyBytes;
    TFetchAnswer Answer;
    Get(Request, Answer);
    if (Answer.Interrupted)
        return;
    if (!Answer.Failure.isEmpty())
        FError = Answer.Failure;
    else if (Answer.Status < 200 || Answer.Status > 299)
        FError = QStringLiteral("HTTP/1.1 %1 %2").arg(Answer.Status).arg(Answer.Reason);
    else
        FBody = DecodeBody(Answer.Body, Answer.ContentType);
}

void THTTPThread::DoDone()
{
    if (!FOnDone || FShared->IsShuttingDown())
        return;
    try {
        FOnDone(FUrl, FBody, FError);
    } catch (...) {
        // Nothing of the completion's failure reaches the worker.
    }
}

QString DecodeBody(const QByteArray &Body, const QByteArray &ContentType)
{
    for (const QByteArray &Part : ContentType.split(';')) {
        const QByteArray Parameter = Part.trimmed().toLower();
        if (!Parameter.startsWith("charset="))
            continue;
        QByteArray Charset = Parameter.mid(8).trimmed();
        if (Charset.size() >= 2 && Charset.startsWith('"') && Charset.endsWith('"'))
            Charset = Charset.mid(1, Charset.size() - 2);
        if (Charset == "utf-8" || Charset == "utf8")
            return QString::fromUtf8(Body);
    }
    return QString::fromLatin1(Body);
}

} // namespace rendolia
