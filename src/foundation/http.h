#pragma once
// The program's one HTTP client, URL encoding and the internet-state test.
//
// Every request goes through libcurl (HTTP/1.1, no proxy), on a connection of its own
// that is closed after the answer, so a connection is never reused and curl never sends
// a request again. Every answer is bounded while it is read, in one place: its head, its
// body (chunked or not, and as decoded from gzip or deflate) and its trailer stop at their
// limits, whatever the peer sends and however fast. A body is held in memory or, for a
// download (getInto), handed on piece by piece as it comes, so that only a piece at a
// time is in memory whatever the limit. HTTPS is verified with TLS 1.2 or
// later against the certificates Qt trusts (the system's store, or a list set on Qt's
// default SSL configuration). Cookies are kept by the client; Accept-Language follows
// the system's locale, and a client without a user agent sends "Mozilla/5.0".
//
// A call blocks the calling thread until the answer, an error or the timeout (TimeoutMs
// for the whole call, redirects included). The transfer runs on a thread of its own while
// the calling thread handles its events (not user input), so on the main thread the
// window keeps painting but takes no clicks meanwhile, and a peer served by the calling
// thread's event loop gets its turn. Any thread may call; one client serves one request
// at a time (a second thread waits, and a call made from within the wait, by a timer on
// the same thread, goes through).
#include "foundation/options.h"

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

class QIODevice;
class TProgressWatch;

using THttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Takes the body of a success answer piece by piece as it is read (decoded from gzip or
// deflate), in order; false stops the transfer, and the answer fails with writeFailed.
using THttpBodySink = std::function<bool(const char *data, qint64 size)>;

// What the caller says of its request. Both go out on one fresh connection and once; a
// connection lost after the request went out gives cutOff, never a second request.
enum class THttpDelivery {
    // A question, which may be asked again: a redirect (301, 302, 303, 307, 308) is
    // followed, to at most MaxRedirects further addresses and never from HTTPS to plain
    // HTTP, sending the request again there (after a 303, or a 301 or 302 of a POST, as a
    // GET without a body).
    MayResend,
    // A request that changes something on the peer (a fiscal receipt, cash put into a
    // till): it reaches one address at most once; a redirect is the answer as it came.
    AtMostOnce
};

// The most redirects a MayResend request follows.
inline constexpr int MaxRedirects = 50;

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
    // Content-Length or a chunked body without its last chunk, the connection lost after
    // the status line, closed by the peer before any answer, or the call stopped (its
    // thread told to quit) after the request went out. A request that changes something
    // on the peer may have been carried out.
    bool cutOff = false;
    // The answer's body is larger than the client's MaxReplySize, or its head (trailer
    // included) larger than MaxReplyHeadSize; reading stopped there.
    bool tooLarge = false;
    // The sink of a streamed answer (getInto) refused a piece of the body, such as a file
    // that could not be written; reading stopped there.
    bool writeFailed = false;
    // The client's watch (the user) stopped the call.
    bool stopped = false;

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
    // An answer whose body announces or brings more bytes than this (decoded) fails
    // while it is read, before it is all in memory, whatever its framing (length, chunks,
    // until the connection closes) and its delivery.
    qint64 MaxReplySize = DefaultMaxReplySize;
    // Extra headers sent with every request of this client.
    THttpHeaders DefaultHeaders;
    // A connection not made within StallTimeoutMs, and a transfer that brings fewer than
    // StallMinBytes (of its head and body as they come) in any StallTimeoutMs, give up as
    // timed out: a peer gone silent, or one that drips its answer, is let go long before
    // TimeoutMs. 0 leaves TimeoutMs alone to bound the call; a download, which TimeoutMs
    // allows minutes, sets it (THttpDownloadLimits).
    int StallTimeoutMs = 0;
    qint64 StallMinBytes = 1;
    // Told how the body comes and asked whether to stop (not owned); nullptr: none. While
    // a watch is set, the wait of a call takes user input too, for the watch's own window,
    // which is modal, so nothing else of the program can be used meanwhile.
    TProgressWatch *Watch = nullptr;

    THttpResponse get(const QString &url, const THttpHeaders &headers = {});
    // A GET whose body, when the answer is a success, goes to `sink` as it is read instead
    // of into the response, so the memory the call takes stays the same whatever the
    // answer brings (a download). The body is bounded by MaxReplySize like any other; the
    // body of an answer that is no success (an error page, a redirect) is read within the
    // same bound and dropped. When the answer then fails (cut off, too large, timed out,
    // refused by the sink) the sink has had part of a body: the caller throws it away.
    THttpResponse getInto(const QString &url, const THttpBodySink &sink, const THttpHeaders &headers = {});
    // The same, written to `device` (a file open for writing); a short write stops the
    // transfer with writeFailed.
    THttpResponse getInto(const QString &url, QIODevice &device, const THttpHeaders &headers = {});
    THttpResponse post(const QString &url, const QByteArray &body, const QByteArray &contentType,
                       const THttpHeaders &headers = {}, THttpDelivery delivery = THttpDelivery::MayResend);
    // application/x-www-form-urlencoded, every name and value percent-encoded (UTF-8).
    THttpResponse postForm(const QString &url, const QList<QPair<QString, QString>> &fields,
                           const THttpHeaders &headers = {}, THttpDelivery delivery = THttpDelivery::MayResend);
    THttpResponse postJson(const QString &url, const QByteArray &json,
                           const THttpHeaders &headers = {}, THttpDelivery delivery = THttpDelivery::MayResend);
    // The method as given (HEAD reads no body); see THttpDelivery for what each delivery
    // allows.
    THttpResponse send(const QByteArray &method, const QString &url, const QByteArray &body,
                       const THttpHeaders &headers, THttpDelivery delivery = THttpDelivery::MayResend);

    // Cookies kept between requests of this client.
    QList<QNetworkCookie> cookies() const;
    void clearCookies();

private:
    // The headers of a request: the user agent and Accept (when set), the default headers,
    // then `headers`; a later header replaces an earlier one of the same name.
    THttpHeaders requestHeaders(const THttpHeaders &headers) const;
    // send(), the body of a success answer given to `sink` when there is one.
    THttpResponse request(const QByteArray &method, const QString &url, const QByteArray &body,
                          const THttpHeaders &headers, THttpDelivery delivery, const THttpBodySink *sink);
    // One request to one address, its answer read within the bounds and timeoutMs.
    THttpResponse exchange(const QByteArray &method, const QUrl &target, const QByteArray &body,
                           const THttpHeaders &headers, int timeoutMs, const THttpBodySink *sink);

    // Recursive: a timer firing while a call waits may call the same client.
    mutable QRecursiveMutex m_mutex;
    QList<QNetworkCookie> m_cookies;
};

// The bounds of a download in time: the whole of it, and the least it must bring in every
// stall period (THttpClient::StallTimeoutMs and StallMinBytes). A program or a register
// takes minutes on a slow line, but a server that sends nothing, or a byte now and then,
// is let go after one stall period.
struct THttpDownloadLimits {
    int TimeoutMs = 5 * 60 * 1000;
    int StallTimeoutMs = 30 * 1000;
    qint64 StallMinBytes = 16 * 1024;
};

// Puts a download's limits, its size limit and a watch on a client for as long as it
// lives, and gives the client its own back afterwards.
class THttpDownloadScope {
public:
    THttpDownloadScope(THttpClient &client, const THttpDownloadLimits &limits, qint64 maxSize,
                       TProgressWatch *watch);
    ~THttpDownloadScope();
    THttpDownloadScope(const THttpDownloadScope &) = delete;
    THttpDownloadScope &operator=(const THttpDownloadScope &) = delete;

private:
    THttpClient &m_client;
    int m_timeoutMs, m_stallTimeoutMs;
    qint64 m_stallMinBytes, m_maxReplySize;
    TProgressWatch *m_watch;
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

// Why a request failed, as one sentence in `language` for the user: the answer did not
// come in time, was too large, was cut off or could not be written, the server redirected
// it without end or could not be reached, redirected a request that goes out at most once
// (which is not followed), or it answered with a status that is no success.
// Empty for a success. Every message about a failed request names its cause through this.
QString HttpFailureText(const THttpResponse &response, TSystemLanguage language);
