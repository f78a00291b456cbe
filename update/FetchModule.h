#pragma once

// What the fetch module (rendolia_fetch.so, Qt Network) and the program agree
// on: one function that makes one HTTP GET on the calling thread and returns
// when it is over. Qt Network and its libraries are loaded with the module at
// the first update check, never at start-up.
#include <QByteArray>
#include <QString>

namespace rendolia {

struct TFetchRequest {
    QString Url;
    QString Cookie;            // sent as it stands, when not empty
    QByteArray UserAgent;
    int TransferTimeoutMs = 0; // no byte for this long: failure
    int TotalTimeoutMs = 0;    // the whole request at most
    qint64 MaxBodyBytes = 0;   // a larger answer is a failure
};

struct TFetchAnswer {
    bool Interrupted = false; // the calling thread was asked to stop: nothing else is set
    QString Failure;          // the transfer failed: why
    int Status = 0;           // else the server's answer
    QString Reason;
    QByteArray ContentType;
    QByteArray Body;
};

// Returns when the answer is complete, a limit was hit or the calling QThread
// is asked to stop (requestInterruption() and quit()).
using TFetchFunction = void (*)(const TFetchRequest &Request, TFetchAnswer &Answer);
inline constexpr char FetchSymbol[] = "rendolia_fetch";

} // namespace rendolia
