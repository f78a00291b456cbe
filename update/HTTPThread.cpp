#include "HTTPThread.h"

#include "FetchModule.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLibrary>
#include <QMutex>
#include <QPointer>
#include <QSet>

namespace rendolia {

namespace {

// The workers still running, so that the program's end can stop them.
QMutex LiveMutex;
QSet<THTTPThread *> Live;
bool ShuttingDown = false;

bool IsShuttingDown()
{
    QMutexLocker Lock(&LiveMutex);
    return ShuttingDown;
}

// The fetch module, loaded by the first request and kept to the program's end.
QMutex ModuleMutex;
QString ModulePath;

TFetchFunction LoadFetch(QString *Error)
{
    QMutexLocker Lock(&ModuleMutex);
    static QLibrary *Module = nullptr;
    static TFetchFunction Fetch = nullptr;
    const QString Wanted = ModulePath.isEmpty() ? THTTPThread::DefaultModulePath() : ModulePath;
    if (!Fetch || Module->fileName() != Wanted) {
        delete Module;
        Module = new QLibrary(Wanted);
        Fetch = reinterpret_cast<TFetchFunction>(Module->resolve(FetchSymbol));
        if (!Fetch)
            *Error = QStringLiteral("The network module cannot be loaded: %1").arg(Module->errorString());
    }
    return Fetch;
}

} // namespace

THTTPThread::THTTPThread()
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    QMutexLocker Lock(&LiveMutex);
    Live.insert(this);
}

THTTPThread::~THTTPThread()
{
    QMutexLocker Lock(&LiveMutex);
    Live.remove(this);
}

QString THTTPThread::DefaultModulePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/rendolia_fetch.so");
}

void THTTPThread::SetModulePath(const QString &Path)
{
    QMutexLocker Lock(&ModuleMutex);
    ModulePath = Path;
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

void THTTPThread::AbortAll()
{
    QList<QPointer<THTTPThread>> Running;
    {
        QMutexLocker Lock(&LiveMutex);
        ShuttingDown = true;
        for (THTTPThread *Thread : std::as_const(Live))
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

void THTTPThread::run()
{
    Fetch();
    if (IsShuttingDown())
        return;
    // The worker waits here until the completion has run on the user-interface thread.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { DoDone(); }, Qt::BlockingQueuedConnection);
}

void THTTPThread::Fetch()
{
    QString Missing;
    const TFetchFunction Get = LoadFetch(&Missing);
    if (!Get) {
        FError = Missing;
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
    if (!FOnDone || IsShuttingDown())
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
