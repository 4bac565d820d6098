#pragma once
// The program's one HTTP client, URL encoding and the internet-state test.
//
// A call blocks the calling thread until the answer, an error or the timeout: on the
// main thread it runs a local event loop that ignores user input, so the window keeps
// painting but takes no clicks meanwhile. HTTPS is verified against the system's
// certificate store with TLS 1.2 or later. One client serves one request at a time
// (a second thread waits); a call runs in the calling thread, but for the libcurl
// transfer of a request sent at most once, which runs on a thread of its own.
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QRecursiveMutex>
#include <QNetworkCookie>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

using THttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// How a request may travel. Qt's network access sends a request again on a new
// connection when the connection it used closes before the answer; that is harmless for
// a question, but a request that changes something on the peer (a fiscal receipt, cash
// put into a till) could then be carried out twice.
enum class THttpDelivery {
    MayResend,  // through Qt's network access
    AtMostOnce  // through libcurl on a connection of its own, closed after the answer,
                // never sent again
};

// The largest answer a client reads unless told otherwise: room for any JSON or SOAP
// answer of the services the program talks to. Downloads set their own limit.
inline constexpr qint64 DefaultMaxReplySize = qint64(8) << 20;
// The largest head of an answer: all its status lines (interim answers too), its header
// fields and the trailer after a chunked body. A larger one fails as too large.
inline constexpr qint64 MaxReplyHeadSize = qint64(64) << 10;

struct THttpResponse {
    int status = 0;          // HTTP status; 0 when no answer came
    QByteArray body;
    THttpHeaders headers;    // response headers as received
    QString error;           // empty when a whole answer came (whatever its status)
    bool timedOut = false;
    // No whole answer came although the peer took the request: a body shorter than its
    // Content-Length, the connection lost after the status line, or closed by the peer
    // before any answer. A request that changes something on the peer may have been
    // carried out.
    bool cutOff = false;
    // The answer's body is larger than the client's MaxReplySize, or its head (trailer
    // included) larger than MaxReplyHeadSize; reading stopped there.
    bool tooLarge = false;

    // An answer with a 2xx status.
    bool ok() const { return error.isEmpty() && status >= 200 && status < 300; }
    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
    // The body decoded by the charset of Content-Type (UTF-8 when none is given).
    QString text() const;
};

class THttpClient {
public:
    explicit THttpClient(const QString &userAgent = QString());

    QString UserAgent;
    QByteArray Accept = "text/html, */*";
    int TimeoutMs = 30000;
    // An answer whose body announces or brings more bytes than this fails while it is
    // read, before it is all in memory, whatever its framing (length, chunks, until the
    // connection closes) and on both roads.
    qint64 MaxReplySize = DefaultMaxReplySize;
    // Extra headers sent with every request of this client.
    THttpHeaders DefaultHeaders;

    THttpResponse get(const QString &url, const THttpHeaders &headers = {});
    THttpResponse post(const QString &url, const QByteArray &body, const QByteArray &contentType,
                       const THttpHeaders &headers = {}, THttpDelivery delivery = THttpDelivery::MayResend);
    // application/x-www-form-urlencoded, every name and value percent-encoded (UTF-8).
    THttpResponse postForm(const QString &url, const QList<QPair<QString, QString>> &fields,
                           const THttpHeaders &headers = {}, THttpDelivery delivery = THttpDelivery::MayResend);
    THttpResponse postJson(const QString &url, const QByteArray &json,
                           const THttpHeaders &headers = {}, THttpDelivery delivery = THttpDelivery::MayResend);
    // With AtMostOnce the answer is read as it comes, not followed to another address, and
    // a connection lost after the request went out gives cutOff, never a second request.
    THttpResponse send(const QByteArray &method, const QString &url, const QByteArray &body,
                       const THttpHeaders &headers, THttpDelivery delivery = THttpDelivery::MayResend);

    // Cookies kept between requests of this client.
    QList<QNetworkCookie> cookies() const;
    void clearCookies();

private:
    // The headers of a request: the user agent and Accept (when set), the default headers,
    // then `headers`; a later header replaces an earlier one of the same name.
    THttpHeaders requestHeaders(const THttpHeaders &headers) const;
    THttpResponse sendOnce(const QByteArray &method, const QUrl &target, const QByteArray &body,
                           const THttpHeaders &headers);

    // Recursive: a timer firing inside the local event loop may call the same client.
    mutable QRecursiveMutex m_mutex;
    QList<QNetworkCookie> m_cookies;
};

// The client a holder's requests go through: the one the program handed over (not owned),
// else one of the holder's own, made on first use with the holder's user agent.
class THttpClientChoice {
public:
    explicit THttpClientChoice(const char *userAgent) : m_userAgent(userAgent) {}
    void hand(THttpClient *client) { m_handed = client; }
    THttpClient &client();

private:
    const char *m_userAgent;
    THttpClient *m_handed = nullptr;
    std::unique_ptr<THttpClient> m_own;
};

// The form body of postForm: "name=value&…", percent-encoded from UTF-8.
QByteArray EncodeFormFields(const QList<QPair<QString, QString>> &fields);

// The whole URL encoded for sending: scheme, host and port as they are; path, query and
// fragment percent-encoded from UTF-8 (blanks as %20), keeping "/", the query's "&" and
// "=" and escapes already present ("%2F" stays "%2F").
QString EncodeURL(const QString &URL);

// True when the system reports a connection to the network. Tests can replace the probe.
bool IsInternetConnected();
// nullptr puts the system probe back.
void setInternetProbe(std::function<bool()> probe);

// GET of the encoded URL through `client`; the body as text, or the empty text when
// offline, on any failure or on a status that is not a success. Never throws.
QString HTTPGet(THttpClient &client, const QString &URL);

// Addresses of remote services. A caller asks for a named endpoint with its built-in
// default; a setting or a test can point it elsewhere (e.g. at 127.0.0.1).
QString EndpointURL(const QString &name, const QString &defaultURL);
void setEndpointURL(const QString &name, const QString &url); // empty url removes it
void clearEndpointURLs();
