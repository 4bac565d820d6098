#pragma once
// A small HTTP server for tests on 127.0.0.1 (a free port). It records every request and
// answers from a script: one-shot answers in order first, then the answers set for a
// method and path, then a handler, then the default (404).
//
//     FakeHttpServer server;
//     server.on("GET", "/rates", FakeHttpResponse::text("1.95583"));
//     server.enqueue(FakeHttpResponse::status(500));         // the next request only
//     QString url = server.url("/rates?day=1");
//     ... run the code under test ...
//     QCOMPARE(server.lastRequest().query, "day=1");
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>

class QTcpServer;
class QTcpSocket;

struct FakeHttpRequest {
    QByteArray method;
    QByteArray target;                     // as sent: path and query, still encoded
    QString path;                          // decoded path, without the query
    QByteArray rawPath;                    // path as sent (encoded)
    QByteArray query;                      // query as sent (encoded), without "?"
    QList<QPair<QByteArray, QByteArray>> headers; // in order, names as sent
    QByteArray body;

    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
    // A query or form field, decoded (UTF-8, "+" as blank in forms).
    QString queryItem(const QString &name) const;
    QString formField(const QString &name) const;
};

struct FakeHttpResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/plain; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers
    int delayMs = 0;        // wait this long before answering
    bool dropConnection = false; // close the connection without any answer
    // The Content-Length announced, when not the body's size: a larger one makes an
    // answer cut off. -1 announces the body's size; -2 announces none (the body ends
    // when the connection closes).
    qint64 announcedLength = -1;
    // Bytes that follow the body for as long as the peer takes them (an answer without
    // end): called with the bytes it gave so far each time the socket has room, until it
    // gives nothing, the peer closes, or StreamCap bytes went out.
    std::function<QByteArray(qint64 streamed)> stream;
    static constexpr qint64 StreamCap = qint64(256) << 20;
    bool streamInHead = false; // the stream continues the head: no blank line, no body
    // One piece of `stream` every this many ms instead of as fast as the peer reads: a
    // server that drips its answer.
    int streamIntervalMs = 0;
    // After the body (and without a stream), keep the connection open and send nothing
    // more: a server gone silent in the middle of its answer.
    bool holdOpen = false;

    static FakeHttpResponse text(const QByteArray &body, int status = 200);
    static FakeHttpResponse json(const QByteArray &body, int status = 200);
    static FakeHttpResponse withStatus(int status, const QByteArray &body = QByteArray());
};

class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    // baseUrl() + pathAndQuery (which should start with "/").
    QString url(const QString &pathAndQuery) const;

    // The answer to every request with this method and path (path without query).
    void on(const QByteArray &method, const QString &path, const FakeHttpResponse &response);
    // An answer to the next request only (before any route).
    void enqueue(const FakeHttpResponse &response);
    // Called when no one-shot answer and no route matched.
    std::function<FakeHttpResponse(const FakeHttpRequest &)> handler;
    void setDefault(const FakeHttpResponse &response) { m_default = response; }

    // Bytes of `stream` the last streaming answer got into the connection.
    qint64 streamedBytes() const { return m_streamed; }

    const QList<FakeHttpRequest> &requests() const { return m_requests; }
    int requestCount() const { return static_cast<int>(m_requests.size()); }
    FakeHttpRequest lastRequest() const;
    // Processes events until count requests have come in; false on timeout.
    bool waitForRequests(int count, int timeoutMs = 5000);
    // Forgets the recorded requests, answers and routes.
    void reset();

    // Stops listening: later connections are refused.
    void close();

signals:
    void requestReceived(const FakeHttpRequest &request);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const FakeHttpRequest &request);

    QTcpServer *m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<FakeHttpRequest> m_requests;
    QList<FakeHttpResponse> m_queue;
    QHash<QByteArray, FakeHttpResponse> m_routes; // "METHOD path"
    FakeHttpResponse m_default = FakeHttpResponse::withStatus(404, "Not Found");
    qint64 m_streamed = 0;
};
