/*
 * Listens on a free port the system picks and answers each complete block of request headers by
 * the Mode and Response set at that moment. Bytes gather per connection until a blank line ends
 * the headers; the block then goes to Requests, and Respond() answers, stays silent, floods or
 * drops the connection. Tests set Mode and Response before the client sends, and read Requests or
 * Header() afterwards.
 */
#pragma once

// A small HTTP server on 127.0.0.1 for the update check's tests: it records
// each request and answers as the test tells it.
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace rendolia::test {

class TTestHttpServer final : public QTcpServer {
public:
    enum class TMode { Answer, Silent, Endless, Hangup };

    TMode Mode = TMode::Answer;
    QByteArray Response = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    QList<QByteArray> Requests; // each request's line and headers

    TTestHttpServer() { listen(QHostAddress::LocalHost); }

    QString Url(const QString &Path = QStringLiteral("/download/update.php")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(Path);
    }

    static QByteArray Reply(const QByteArray &Body, const QByteArray &ContentType = "text/html",
                            const QByteArray &Status = "200 OK")
    {
        return "HTTP/1.1 " + Status + "\r\nContent-Type: " + ContentType
               + "\r\nContent-Length: " + QByteArray::number(Body.size()) + "\r\nConnection: close\r\n\r\n" + Body;
    }

    // A request line or header of the last request, without its line break.
    QByteArray Header(const QByteArray &Name) const
    {
        if (Requests.isEmpty())
            return {};
        for (const QByteArray &Line : Requests.last().split('\n'))
            if (Line.toLower().startsWith(Name.toLower() + ':'))
                return Line.mid(Name.size() + 1).trimmed();
        return {};
    }

protected:
    void incomingConnection(qintptr Handle) override
    {
        auto *Socket = new QTcpSocket(this);
        Socket->setSocketDescriptor(Handle);
        auto *Received = new QByteArray;
        connect(Socket, &QTcpSocket::disconnected, Socket, [Socket, Received] {
            delete Received;
            Socket->deleteLater();
        });
        connect(Socket, &QTcpSocket::readyRead, Socket, [this, Socket, Received] {
            Received->append(Socket->readAll());
            if (!Received->contains("\r\n\r\n") || Received->isEmpty())
                return;
            Requests << Received->left(Received->indexOf("\r\n\r\n"));
            // Emptied before Respond(), since abort() there can emit disconnected at once and its
            // handler deletes Received; nothing may touch the buffer after that call.
            Received->clear();
            Respond(Socket);
        });
    }

private:
    void Respond(QTcpSocket *Socket)
    {
        switch (Mode) {
        case TMode::Answer:
            Socket->write(Response);
            // Closes only after the pending bytes of Response have been written.
            Socket->disconnectFromHost();
            break;
        case TMode::Silent:
            break;
        case TMode::Hangup:
            Socket->abort();
            break;
        case TMode::Endless: {
            Socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n");
            auto *Pump = new QTimer(Socket);
            connect(Pump, &QTimer::timeout, Socket, [Socket] {
                // Each tick adds 64 KiB only while less than 1 MiB is unsent, so a slow reader
                // cannot make the buffer grow without end.
                if (Socket->bytesToWrite() < 1024 * 1024)
                    Socket->write(QByteArray(64 * 1024, 'a'));
            });
            Pump->start(1);
            break;
        }
        }
    }
};

} // namespace rendolia::test
