#include "HTTPThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QTimer>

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
    QNetworkAccessManager Client;
    Client.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest Request{QUrl(FUrl)};
    Request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(UserAgent));
    Request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    Request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    Request.setTransferTimeout(FTransferTimeoutMs);
    if (!FCookie.isEmpty())
        Request.setRawHeader("Cookie", FCookie.toUtf8());

    QNetworkReply *Reply = Client.get(Request);
    QEventLoop Loop;
    QString Failure;
    connect(Reply, &QNetworkReply::finished, &Loop, &QEventLoop::quit);
    connect(Reply, &QNetworkReply::downloadProgress, &Loop, [&](qint64 Received, qint64) {
        if (Received > MaxBodyBytes && Failure.isEmpty()) {
            Failure = QStringLiteral("The answer is larger than %1 bytes").arg(MaxBodyBytes);
            Reply->abort();
        }
    });
    QTimer Deadline;
    Deadline.setSingleShot(true);
    connect(&Deadline, &QTimer::timeout, &Loop, [&] {
        Failure = QStringLiteral("The request took longer than %1 seconds").arg(FTotalTimeoutMs / 1000);
        Reply->abort();
    });
    Deadline.start(FTotalTimeoutMs);
    if (!Reply->isFinished())
        Loop.exec();
    if (isInterruptionRequested()) {
        Reply->abort();
        return;
    }

    const int Status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!Failure.isEmpty())
        FError = Failure;
    else if (Reply->error() != QNetworkReply::NoError)
        FError = Reply->errorString();
    else if (Status < 200 || Status > 299)
        FError = QStringLiteral("HTTP/1.1 %1 %2")
                     .arg(Status)
                     .arg(Reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    else
        FBody = DecodeBody(Reply->readAll(), Reply->rawHeader("Content-Type"));
    delete Reply;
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
