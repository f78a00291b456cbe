// The fetch module: Qt Network, loaded at the first update check.
#include "FetchModule.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <memory>

extern "C" Q_DECL_EXPORT void rendolia_fetch(const rendolia::TFetchRequest &Request, rendolia::TFetchAnswer &Answer)
{
    QNetworkAccessManager Client;
    Client.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest Get{QUrl(Request.Url)};
    Get.setHeader(QNetworkRequest::UserAgentHeader, Request.UserAgent);
    Get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    Get.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    Get.setTransferTimeout(Request.TransferTimeoutMs);
    if (!Request.Cookie.isEmpty())
        Get.setRawHeader("Cookie", Request.Cookie.toUtf8());

    const std::unique_ptr<QNetworkReply> Reply(Client.get(Get));
    QEventLoop Loop;
    QObject::connect(Reply.get(), &QNetworkReply::finished, &Loop, &QEventLoop::quit);
    QObject::connect(Reply.get(), &QNetworkReply::downloadProgress, &Loop, [&](qint64 Received, qint64) {
        if (Received > Request.MaxBodyBytes && Answer.Failure.isEmpty()) {
            Answer.Failure = QStringLiteral("The answer is larger than %1 bytes").arg(Request.MaxBodyBytes);
            Reply->abort();
        }
    });
    QTimer Deadline;
    Deadline.setSingleShot(true);
    QObject::connect(&Deadline, &QTimer::timeout, &Loop, [&] {
        Answer.Failure = QStringLiteral("The request took longer than %1 seconds").arg(Request.TotalTimeoutMs / 1000);
        Reply->abort();
    });
    Deadline.start(Request.TotalTimeoutMs);
    // The thread's quit() ends this loop as well.
    if (!Reply->isFinished())
        Loop.exec();
    if (QThread::currentThread()->isInterruptionRequested()) {
        Reply->abort();
        Answer = {};
        Answer.Interrupted = true;
        return;
    }
    if (Answer.Failure.isEmpty() && Reply->error() != QNetworkReply::NoError)
        Answer.Failure = Reply->errorString();
    Answer.Status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    Answer.Reason = Reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    Answer.ContentType = Reply->rawHeader("Content-Type");
    if (Answer.Failure.isEmpty())
        Answer.Body = Reply->readAll();
}
