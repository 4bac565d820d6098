/*
 * A scripted HTTP server over a QTcpServer on the loopback. Each accepted socket gets a byte
 * buffer in m_buffers. onReadyRead gathers bytes until the head and the announced body are in,
 * parses them into a FakeHttpRequest, records it, emits requestReceived and hands it to answer.
 * answer picks a response and writes it, either at once or after delayMs, and may follow it with a
 * stream fed as the peer reads or on a timer. m_streamed is reset by each streaming answer and
 * read back through streamedBytes.
 */
#include "fakehttpserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {
// The words after the code in the status line; a code not listed goes out as "Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Returns the value of the first pair whose percent-decoded key equals `name`, from an "a=1&b=2"
// string. A key without "=" and a missing key both give an empty string. Example with plusIsBlank:
// "x=%41+b&x=2" for "x" gives "A b".
QString itemOf(const QByteArray &encoded, const QString &name, bool plusIsBlank)
{
    QByteArray q = encoded;
    // Replaced before decoding, so a form's literal plus, sent as "%2B", survives as "+".
    if (plusIsBlank)
        q.replace('+', ' ');
    for (const QByteArray &pair : q.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArray key = eq < 0 ? pair : pair.left(eq);
        if (QUrl::fromPercentEncoding(key) == name)
            return eq < 0 ? QString() : QUrl::fromPercentEncoding(pair.mid(eq + 1));
    }
    return QString();
}
} // namespace

QByteArray FakeHttpRequest::header(const QByteArray &name) const
{
    // Only the first header of that name in request order is found; later repeats are not
    // reachable here.
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

QString FakeHttpRequest::queryItem(const QString &name) const
{
    return itemOf(query, name, false);
}

QString FakeHttpRequest::formField(const QString &name) const
{
    return itemOf(body, name, true);
}

FakeHttpResponse FakeHttpResponse::text(const QByteArray &body, int status)
{
    FakeHttpResponse r;
    r.status = status;
    r.body = body;
    return r;
}

FakeHttpResponse FakeHttpResponse::json(const QByteArray &body, int status)
{
    FakeHttpResponse r = text(body, status);
    r.contentType = "application/json; charset=utf-8";
    return r;
}

FakeHttpResponse FakeHttpResponse::withStatus(int status, const QByteArray &body)
{
    return text(body, status);
}

FakeHttpServer::FakeHttpServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    // Port 0 lets the system choose a free port; port() reads it back from the server.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
}

FakeHttpServer::~FakeHttpServer() = default;

quint16 FakeHttpServer::port() const { return m_server->serverPort(); }

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QString FakeHttpServer::url(const QString &pathAndQuery) const
{
    return baseUrl() + pathAndQuery;
}

void FakeHttpServer::on(const QByteArray &method, const QString &path,
                        const FakeHttpResponse &response)
{
    // The key is built exactly as answer builds it: upper-cased method, a blank, then the decoded
    // path without the query. Calling on() again for the same pair replaces the earlier answer.
    m_routes.insert(method.toUpper() + ' ' + path.toUtf8(), response);
}

void FakeHttpServer::enqueue(const FakeHttpResponse &response) { m_queue << response; }

FakeHttpRequest FakeHttpServer::lastRequest() const
{
    return m_requests.isEmpty() ? FakeHttpRequest() : m_requests.last();
}

bool FakeHttpServer::waitForRequests(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The event loop runs in slices of up to 20 ms, so socket signals reach onReadyRead while
    // waiting. The count includes earlier requests, so pass the total wanted.
    while (requestCount() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return requestCount() >= count;
}

void FakeHttpServer::reset()
{
    m_requests.clear();
    m_queue.clear();
    m_routes.clear();
    handler = nullptr;
    // The default goes back to 404 too, so a setDefault does not outlive a reset; open sockets and
    // their buffers are kept.
    m_default = FakeHttpResponse::withStatus(404, "Not Found");
}

void FakeHttpServer::close() { m_server->close(); }

void FakeHttpServer::onNewConnection()
{
    // One newConnection signal can stand for several connections, so all pending ones are taken
    // here. deleteLater lets a handler still running on the socket finish first.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::onReadyRead(QTcpSocket *socket)
{
    // A socket whose disconnect already removed its buffer is ignored.
    if (!m_buffers.contains(socket))
        return;
    QByteArray &buf = m_buffers[socket];
    buf += socket->readAll();
    // Partial reads only accumulate until the blank line that ends the head has arrived.
    const qsizetype headerEnd = buf.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    FakeHttpRequest req;
    // Lines are split on "\n" and trimmed, so both "\r\n" and a bare "\n" end a line. A line with
    // no colon, or one starting with a colon, is skipped.
    const QList<QByteArray> lines = buf.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    req.method = requestLine.value(0);
    req.target = requestLine.value(1);
    // Without a Content-Length header the body counts as empty.
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        req.headers << qMakePair(name, value);
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // Example: the head ends at offset 100, so the body starts at 104; with Content-Length 10 the
    // request waits until buf holds 114 bytes.
    if (buf.size() - (headerEnd + 4) < contentLength)
        return; // body not complete yet
    req.body = buf.mid(headerEnd + 4, contentLength);
    // Clearing lets a later read on the same socket start a new request; bytes past the announced
    // body go with it.
    buf.clear();

    const qsizetype q = req.target.indexOf('?');
    req.rawPath = q < 0 ? req.target : req.target.left(q);
    req.query = q < 0 ? QByteArray() : req.target.mid(q + 1);
    // Routes match on the decoded path; rawPath keeps the form that was sent.
    req.path = QUrl::fromPercentEncoding(req.rawPath);

    // The request is recorded before any answer is chosen. It therefore counts at once, even when
    // the answer waits or drops the connection.
    m_requests << req;
    emit requestReceived(req);
    answer(socket, req);
}

void FakeHttpServer::answer(QTcpSocket *socket, const FakeHttpRequest &request)
{
    FakeHttpResponse r;
    const QByteArray key = request.method.toUpper() + ' ' + request.path.toUtf8();
    // Each request uses up at most one queued answer; routes, the handler and the default are
    // consulted only when the queue is empty.
    if (!m_queue.isEmpty())
        r = m_queue.takeFirst();
    else if (m_routes.contains(key))
        r = m_routes.value(key);
    else if (handler)
        r = handler(request);
    else
        r = m_default;

    // The socket may be deleted before a delayed send or a later stream piece runs. The QPointer
    // then turns null, and every step checks it first. r is captured by value, so later changes to
    // the script do not touch this answer.
    QPointer<QTcpSocket> guard(socket);
    auto send = [this, guard, r] {
        if (!guard)
            return;
        if (r.dropConnection) {
            // abort resets the connection without writing anything, so the client gets no response
            // at all.
            guard->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status)
            + "\r\n";
        if (!r.contentType.isEmpty())
            out += "Content-Type: " + r.contentType + "\r\n";
        for (const auto &h : r.headers)
            out += h.first + ": " + h.second + "\r\n";
        // Example: a 10-byte body with announcedLength 20 announces 20 bytes, so the client waits
        // for 10 that never come. With streamInHead, both the length and the blank line are left
        // out, so the stream bytes continue the head.
        if (r.announcedLength != -2 && !r.streamInHead)
            out += "Content-Length: " + QByteArray::number(r.announcedLength >= 0 ? r.announcedLength : r.body.size())
                + "\r\n";
        if (!r.streamInHead)
            out += "Connection: close\r\n\r\n" + r.body;
        guard->write(out);
        if (!r.stream) {
            // disconnectFromHost closes only after the pending bytes are written; holdOpen leaves
            // the socket connected and silent.
            if (!r.holdOpen)
                guard->disconnectFromHost();
            return;
        }
        // The count is both the offset passed to stream() and what streamedBytes reports
        // afterwards.
        m_streamed = 0;
        if (r.streamIntervalMs > 0) {
            // The timer is parented to the socket, so it is deleted with the socket. It stops
            // without closing once the peer has gone.
            auto *drip = new QTimer(guard.data());
            connect(drip, &QTimer::timeout, this, [this, guard, r, drip] {
                if (!guard || guard->state() != QAbstractSocket::ConnectedState) {
                    drip->stop();
                    return;
                }
                // Once StreamCap (256 MiB) bytes have gone out, stream() is no longer called and
                // the answer ends as if it had returned nothing.
                const QByteArray piece = m_streamed < FakeHttpResponse::StreamCap ? r.stream(m_streamed) : QByteArray();
                if (piece.isEmpty()) {
                    drip->stop();
                    guard->disconnectFromHost();
                    return;
                }
                m_streamed += guard->write(piece);
            });
            drip->start(r.streamIntervalMs);
            return;
        }
        // Keep about a buffer's worth queued: the bytes that went out follow what the
        // peer read, not what the test could make.
        m_streamed = 0;
        const auto more = [this, guard, r] {
            if (!guard || guard->state() != QAbstractSocket::ConnectedState)
                return;
            // The stream pauses at 64 KiB waiting in the socket. bytesWritten calls this again as
            // the peer drains it, so a peer that stops reading stalls the stream there.
            while (guard->bytesToWrite() < 64 * 1024) {
                const QByteArray piece = m_streamed < FakeHttpResponse::StreamCap ? r.stream(m_streamed) : QByteArray();
                if (piece.isEmpty()) {
                    guard->disconnectFromHost();
                    return;
                }
                m_streamed += guard->write(piece);
            }
        };
        connect(guard.data(), &QTcpSocket::bytesWritten, this, more);
        // The first call starts the flow; all later ones come from bytesWritten.
        more();
    };
    // With this as the context object, a pending delayed send is dropped if the server is
    // destroyed first.
    if (r.delayMs > 0)
        QTimer::singleShot(r.delayMs, this, send);
    else
        send();
}
