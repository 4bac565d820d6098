#include "foundation/http.h"
#include "foundation/progresswatch.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QIODevice>
#include <QLocale>
#include <QMutexLocker>
#include <QNetworkCookieJar>
#include <QNetworkInterface>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <curl/curl.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

class CookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::allCookies;
    using QNetworkCookieJar::setAllCookies;
};

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Percent-encodes the UTF-8 bytes of text that are not unreserved and not in `keep`;
// escapes already present are kept.
QString percentEncode(const QString &text, const char *keep)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        const auto u = static_cast<unsigned char>(c);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
            || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        const bool escape = c == '%' && i + 2 < bytes.size() && isHex(bytes.at(i + 1))
            && isHex(bytes.at(i + 2));
        if (unreserved || escape || (u < 0x80 && c != '\0' && std::strchr(keep, c))) {
            out += c;
        } else {
            out += '%';
            out += hexDigits[u >> 4];
            out += hexDigits[u & 0xF];
        }
    }
    return QString::fromLatin1(out);
}

std::function<bool()> g_internetProbe;

QMutex g_endpointMutex;
QHash<QString, QString> g_endpoints;

} // namespace

namespace {

// The header `name` (case-insensitive); nullptr when absent.
const QPair<QByteArray, QByteArray> *findHeader(const THttpHeaders &headers, const QByteArray &name)
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return &h;
    return nullptr;
}

// Sets the header `name`, replacing one of that name (case-insensitive) where it stands.
void setHeader(THttpHeaders &headers, const QByteArray &name, const QByteArray &value)
{
    for (auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    headers << qMakePair(name, value);
}

// The one bound on what an answer brings, for every framing and delivery: the transfer
// hands it every piece of the answer as curl takes it (every line of the head and of a
// trailer, every piece of the body, decoded) before the piece is kept or passed to a
// sink, and stops at the first piece it refuses, so what is read, held or written never
// passes the bound by more than one piece. The head (status lines of
// interim answers too, header fields, the trailer after a chunked body) may hold
// MaxReplyHeadSize bytes, the body, announced or brought, the client's limit.
class AnswerBound {
public:
    explicit AnswerBound(qint64 bodyLimit) : m_bodyLimit(bodyLimit) {}

    bool head(qint64 bytes) { return keep((m_head += bytes) <= MaxReplyHeadSize); }
    bool announced(qint64 length) { return keep(length <= m_bodyLimit); }
    bool body(qint64 bytes) { return keep((m_body += bytes) <= m_bodyLimit); }
    bool exceeded() const { return m_exceeded; }
    qint64 bodyBytes() const { return m_body; }
    QString error() const
    {
        return m_head > MaxReplyHeadSize ? QStringLiteral("the head of the answer is larger than %1 bytes").arg(MaxReplyHeadSize)
                                         : QStringLiteral("the answer is larger than %1 bytes").arg(m_bodyLimit);
    }

private:
    bool keep(bool within)
    {
        m_exceeded = m_exceeded || !within;
        return !m_exceeded;
    }
    qint64 m_bodyLimit;
    qint64 m_head = 0;
    qint64 m_body = 0;
    bool m_exceeded = false;
};

} // namespace

QByteArray THttpResponse::header(const QByteArray &name) const
{
    const auto *h = findHeader(headers, name);
    return h ? h->second : QByteArray();
}

QString THttpResponse::text() const
{
    const QByteArray type = header("Content-Type").toLower();
    const qsizetype at = type.indexOf("charset=");
    if (at >= 0) {
        QByteArray charset = type.mid(at + 8).trimmed();
        if (const qsizetype semi = charset.indexOf(';'); semi >= 0)
            charset = charset.left(semi).trimmed();
        charset.replace('"', "");
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

THttpClient::THttpClient(const QString &userAgent) : UserAgent(userAgent) {}

THttpHeaders THttpClient::requestHeaders(const THttpHeaders &headers) const
{
    THttpHeaders all;
    if (!UserAgent.isEmpty())
        setHeader(all, "User-Agent", UserAgent.toUtf8());
    if (!Accept.isEmpty())
        setHeader(all, "Accept", Accept);
    for (const auto &h : DefaultHeaders)
        setHeader(all, h.first, h.second);
    for (const auto &h : headers)
        setHeader(all, h.first, h.second);
    return all;
}

THttpResponse THttpClient::get(const QString &url, const THttpHeaders &headers)
{
    return send("GET", url, QByteArray(), headers);
}

THttpResponse THttpClient::post(const QString &url, const QByteArray &body,
                                const QByteArray &contentType, const THttpHeaders &headers,
                                THttpDelivery delivery)
{
    THttpHeaders all = headers;
    all.prepend({"Content-Type", contentType});
    return send("POST", url, body, all, delivery);
}

THttpResponse THttpClient::postForm(const QString &url,
                                    const QList<QPair<QString, QString>> &fields,
                                    const THttpHeaders &headers, THttpDelivery delivery)
{
    return post(url, EncodeFormFields(fields), "application/x-www-form-urlencoded", headers, delivery);
}

THttpResponse THttpClient::postJson(const QString &url, const QByteArray &json,
                                    const THttpHeaders &headers, THttpDelivery delivery)
{
    return post(url, json, "application/json; charset=utf-8", headers, delivery);
}

namespace {

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The languages the user reads, from the system's locale: "bg-BG,en,*".
QByteArray acceptLanguage()
{
    const QString locale = QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (locale == QLatin1String("C"))
        return "en,*";
    if (locale.startsWith(QLatin1String("en-")))
        return locale.toLatin1() + ",*";
    return locale.toLatin1() + ",en,*";
}

bool hasLineBreak(const QByteArray &text)
{
    return text.contains('\r') || text.contains('\n');
}

void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The certificates Qt's own connections trust, as PEM. Qt on Linux leaves the default
// configuration's list empty and reads the system store when it verifies; a list set or
// added to explicitly (a test's CA) replaces the system store.
QByteArray trustedCertificatesPem()
{
    QList<QSslCertificate> certificates = QSslConfiguration::defaultConfiguration().caCertificates();
    if (certificates.isEmpty())
        certificates = QSslConfiguration::systemCaCertificates();
    QByteArray pem;
    for (const QSslCertificate &certificate : std::as_const(certificates))
        pem += certificate.toPem();
    return pem;
}

// What the transfer thread gathers; the calling thread reads it after the thread ended
// (and, while it runs, only the atomic counts and flags).
struct Transfer {
    Transfer(qint64 limit, int stallMs, qint64 stallMinBytes)
        : bound(limit), stallMs(stallMs), stallMinBytes(stallMinBytes)
    {
        stallWindow.start();
    }
    AnswerBound bound;
    // Set by the calling thread when it stops waiting: the transfer ends at the next call.
    std::atomic<bool> abandoned = false;
    // Set by the calling thread when its watch says stop; ends the transfer alike.
    std::atomic<bool> stopped = false;
    // The stall bound, kept by the transfer thread: fewer than stallMinBytes in a period
    // of stallMs ends the transfer. It counts the head's bytes and the body's, as they come
    // over the connection (curl's count, before any decoding) or as decoded, whichever
    // is more.
    const int stallMs;
    const qint64 stallMinBytes;
    QElapsedTimer stallWindow;
    qint64 headBytes = 0, wireBody = 0, windowStartBytes = 0;
    bool stalled = false;
    // For the watch: the body's bytes so far, and its announced length (0 when none).
    std::atomic<qint64> received = 0, announcedLength = 0;

    bool ended()
    {
        return abandoned || stopped || stalledNow();
    }
    // Whether the period that just ended brought too little; a new one starts otherwise.
    bool stalledNow()
    {
        if (stalled || stallMs <= 0 || stallWindow.elapsed() < stallMs)
            return stalled;
        const qint64 wire = headBytes + qMax<qint64>(wireBody, received);
        if (wire - windowStartBytes < stallMinBytes)
            stalled = true;
        windowStartBytes = wire;
        stallWindow.restart();
        return stalled;
    }
    bool bodyless = false;
    int status = 0;
    THttpHeaders headers;
    // The body, unless a sink takes it: then only a piece at a time is in memory (curl's
    // own buffer), and the body of an answer that is no success is dropped.
    QByteArray body;
    const THttpBodySink *sink = nullptr;
    bool sinkRefused = false;

    // Curl hands over every line of the head here, and after a chunked body every line
    // of its trailer; returning less than it gave stops the transfer.
    static size_t onHeader(char *data, size_t size, size_t count, void *self)
    {
        auto *t = static_cast<Transfer *>(self);
        const size_t bytes = size * count;
        t->headBytes += qint64(bytes);
        if (t->ended() || !t->bound.head(qint64(bytes)))
            return 0;
        return t->header(QByteArray(data, qsizetype(bytes)));
    }
    static size_t onBody(char *data, size_t size, size_t count, void *self)
    {
        auto *t = static_cast<Transfer *>(self);
        const size_t bytes = size * count;
        if (t->ended() || !t->bound.body(qint64(bytes)))
            return 0;
        t->received += qint64(bytes);
        if (!t->sink) {
            t->body.append(data, qsizetype(bytes));
        } else if (t->status >= 200 && t->status < 300 && !(*t->sink)(data, qint64(bytes))) {
            t->sinkRefused = true;
            return 0;
        }
        return bytes;
    }

    // Curl calls this at least once a second while it waits, connecting too; non-zero
    // ends the transfer.
    static int onProgress(void *self, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t)
    {
        auto *t = static_cast<Transfer *>(self);
        t->wireBody = qint64(dlnow);
        return t->ended() ? 1 : 0;
    }

    size_t header(const QByteArray &raw)
    {
        const QByteArray line = raw.trimmed();
        if (raw.startsWith("HTTP/")) {
            // A status line; an interim answer ("100 Continue") is followed by the real one.
            status = line.split(' ').value(1).toInt();
            headers.clear();
        } else if (line.isEmpty()) {
            // The head ends: an announced body larger than the limit is not read.
            bool ok = false;
            const auto *length = findHeader(headers, "Content-Length");
            const qint64 announced = length ? length->second.toLongLong(&ok) : 0;
            if (status >= 200 && !bodyless && status != 204 && status != 304 && ok && !bound.announced(announced))
                return 0;
            announcedLength = ok && announced > 0 ? announced : 0;
        } else if ((raw.startsWith(' ') || raw.startsWith('\t')) && !headers.isEmpty()) {
            headers.last().second += ' ' + line; // a folded line continues its header
        } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            headers << qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }
        return size_t(raw.size());
    }
};

// Results that end a transfer before any byte of the request was written: the name did
// not resolve, the connection was refused or failed, the TLS handshake or the peer's
// certificate failed (the request follows the handshake), or the transfer was never set
// up. Any other failure may come after the request, or part of it, reached the peer: a
// closed connection with no answer (GOT_NOTHING), a failed read or write (RECV_ERROR,
// SEND_ERROR), a body shorter than announced or a chunked body without its last chunk
// (PARTIAL_FILE), an answer that is no HTTP (WEIRD_SERVER_REPLY, and UNSUPPORTED_PROTOCOL,
// which curl gives for an HTTP/0.9 answer once the scheme is known to be http or https).
// Curl never sends the request again on a connection of its own opened for it, so "may
// have reached the peer" means at most once.
bool endsBeforeTheRequest(CURLcode code)
{
    switch (code) {
    case CURLE_FAILED_INIT:
    case CURLE_URL_MALFORMAT:
    case CURLE_NOT_BUILT_IN:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_INTERFACE_FAILED:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_UNKNOWN_OPTION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return true;
    default:
        return false;
    }
}

} // namespace

THttpResponse THttpClient::send(const QByteArray &method, const QString &url,
                                const QByteArray &body, const THttpHeaders &headers,
                                THttpDelivery delivery)
{
    return request(method, url, body, headers, delivery, nullptr);
}

THttpResponse THttpClient::getInto(const QString &url, const THttpBodySink &sink, const THttpHeaders &headers)
{
    return request("GET", url, QByteArray(), headers, THttpDelivery::MayResend, &sink);
}

THttpResponse THttpClient::getInto(const QString &url, QIODevice &device, const THttpHeaders &headers)
{
    return getInto(
        url, [&device](const char *data, qint64 size) { return device.write(data, size) == size; }, headers);
}

THttpResponse THttpClient::request(const QByteArray &method, const QString &url, const QByteArray &body,
                                   const THttpHeaders &headers, THttpDelivery delivery, const THttpBodySink *sink)
{
    QMutexLocker lock(&m_mutex);
    THttpResponse result;

    QUrl target(url);
    if (!target.isValid() || target.scheme().isEmpty() || target.host().isEmpty()) {
        result.error = QStringLiteral("invalid URL: ") + url;
        return result;
    }
    const QDeadlineTimer deadline(qMax(TimeoutMs, 1));
    QByteArray hopMethod = method;
    QByteArray hopBody = body;
    THttpHeaders hopHeaders = headers;
    for (int redirects = 0;; ++redirects) {
        result = exchange(hopMethod, target, hopBody, hopHeaders, int(qMax<qint64>(deadline.remainingTime(), 1)),
                          sink);
        if (delivery == THttpDelivery::AtMostOnce || !result.error.isEmpty() || !isRedirect(result.status))
            return result;
        const QByteArray location = result.header("Location").trimmed();
        if (location.isEmpty())
            return result; // nowhere to go: the answer is what came
        const QUrl next = target.resolved(QUrl::fromEncoded(location));
        const QString scheme = next.scheme().toLower();
        if (!next.isValid() || next.host().isEmpty()
            || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
            result.error = QStringLiteral("redirected to an invalid address: ") + QString::fromLatin1(location);
            return result;
        }
        if (target.scheme().toLower() == QLatin1String("https") && scheme != QLatin1String("https")) {
            result.error = QStringLiteral("redirected from HTTPS to an address without it: ") + next.toString();
            return result;
        }
        if (redirects == MaxRedirects) {
            result.error = QStringLiteral("too many redirects");
            return result;
        }
        if (deadline.hasExpired()) {
            result = THttpResponse();
            result.timedOut = true;
            result.error = QStringLiteral("timeout");
            return result;
        }
        // "See other" is fetched; a form moved (301, 302) is fetched too, as browsers do.
        if ((result.status == 303 && hopMethod != "HEAD")
            || ((result.status == 301 || result.status == 302) && hopMethod == "POST")) {
            hopMethod = "GET";
            hopBody.clear();
            hopHeaders.removeIf([](const QPair<QByteArray, QByteArray> &h) {
                return h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
            });
        }
        target = next;
    }
}

THttpResponse THttpClient::exchange(const QByteArray &method, const QUrl &target, const QByteArray &body,
                                    const THttpHeaders &headers, int timeoutMs, const THttpBodySink *sink)
{
    THttpResponse result;
    const QString scheme = target.scheme().toLower();
    const bool tls = scheme == QLatin1String("https");
    if (!tls && scheme != QLatin1String("http")) {
        result.error = QStringLiteral("unsupported scheme: ") + scheme;
        return result;
    }
    if (method.isEmpty() || hasLineBreak(method) || method.contains(' ')) {
        result.error = QStringLiteral("invalid request");
        return result;
    }

    // The headers as they go out; a line break in a header would start a header of its own.
    THttpHeaders fields = requestHeaders(headers);
    const auto set = [&fields](const QByteArray &name, const QByteArray &value) { setHeader(fields, name, value); };
    if (!findHeader(fields, "Accept"))
        set("Accept", QByteArray()); // none, rather than curl's own
    // What the peers of the program have always been sent when the caller names none.
    if (!findHeader(fields, "User-Agent"))
        set("User-Agent", "Mozilla/5.0");
    if (!findHeader(fields, "Accept-Language"))
        set("Accept-Language", acceptLanguage());
    CookieJar jar;
    jar.setAllCookies(m_cookies);
    QByteArray cookieLine;
    for (const QNetworkCookie &cookie : jar.cookiesForUrl(target)) {
        if (!cookieLine.isEmpty())
            cookieLine += "; ";
        cookieLine += cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    }
    if (!cookieLine.isEmpty())
        set("Cookie", cookieLine);
    const bool withBody = !body.isEmpty() || method == "POST" || method == "PUT";
    // Curl's defaults that the caller did not ask for: a form type for a body, and
    // "Expect: 100-continue", which holds a large body back for an interim answer.
    if (withBody && !findHeader(fields, "Content-Type"))
        set("Content-Type", QByteArray());
    set("Expect", QByteArray());
    set("Connection", "close");

    curl_slist *list = nullptr;
    const auto freeList = qScopeGuard([&list] { curl_slist_free_all(list); });
    for (const auto &f : std::as_const(fields)) {
        if (f.first.isEmpty() || hasLineBreak(f.first) || f.first.contains(':') || hasLineBreak(f.second)
            || f.first.contains('\0') || f.second.contains('\0')) {
            result.error = QStringLiteral("invalid header: ") + QString::fromLatin1(f.first);
            return result;
        }
        // "Name:" tells curl to leave a header out, "Name;" sends it empty.
        const bool drop = f.second.isEmpty()
            && (f.first.compare("Accept", Qt::CaseInsensitive) == 0
                || f.first.compare("Content-Type", Qt::CaseInsensitive) == 0
                || f.first.compare("Expect", Qt::CaseInsensitive) == 0);
        const QByteArray line = f.second.isEmpty() ? f.first + (drop ? ":" : ";") : f.first + ": " + f.second;
        curl_slist *longer = curl_slist_append(list, line.constData());
        if (!longer) {
            result.error = QStringLiteral("out of memory");
            return result;
        }
        list = longer;
    }

    initCurl();
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("the HTTP transfer could not be set up");
        return result;
    }
    const auto cleanup = qScopeGuard([curl] { curl_easy_cleanup(curl); });

    const QByteArray url = target.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    Transfer transfer(MaxReplySize, StallTimeoutMs, StallMinBytes);
    transfer.bodyless = method == "HEAD";
    transfer.sink = sink;
    char curlError[CURL_ERROR_SIZE] = {};
    const QByteArray caPem = tls ? trustedCertificatesPem() : QByteArray();
    curl_blob caBlob{const_cast<char *>(caPem.constData()), size_t(caPem.size()), CURL_BLOB_COPY};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    // A connection of its own, closed after the answer: curl sends a request again only
    // on a reused connection that turned out dead. Redirects are followed by send().
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Every encoding curl can decode is offered; the body is bounded as it is decoded.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(qMax(timeoutMs, 1)));
    if (StallTimeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(qMin(StallTimeoutMs, qMax(timeoutMs, 1))));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (tls) {
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // Exactly the certificates Qt's connections trust, not curl's own bundle; where Qt
        // has no TLS backend to list them, curl's default, the system's store.
        if (!caPem.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_CAINFO, static_cast<const char *>(nullptr));
            curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<const char *>(nullptr));
            curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &caBlob);
        }
    }
    if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        if (method != "GET" && method != "POST")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
        else if (method == "GET" && withBody)
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "GET");
        if (withBody) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        }
    }

    // Curl blocks its thread for the whole transfer, and the peer may be served by this
    // thread's event loop: the transfer runs on a thread of its own while this one runs
    // its event loop (not user input) until it ends. When this thread's loops are told to
    // end (its QThread quits, the program ends), the transfer is abandoned.
    // With a watch, this thread also tells it how the body comes and asks it whether to
    // stop, and takes the user's input for the watch's window.
    std::atomic<bool> finished = false;
    CURLcode code = CURLE_OK;
    QEventLoop loop;
    QTimer tick;
    TProgressWatch *const watch = Watch;
    if (watch) {
        QObject::connect(&tick, &QTimer::timeout, &tick, [&transfer, watch] {
            watch->progress(transfer.received, transfer.announcedLength);
            if (watch->stopped())
                transfer.stopped = true;
        });
        tick.start(100);
    }
    QObject wake; // after the loop: a wake-up still queued when this ends is dropped
    std::thread worker([&] {
        code = curl_easy_perform(curl);
        finished = true;
        QMetaObject::invokeMethod(&wake, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    if (!finished)
        loop.exec(watch ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (!finished)
        transfer.abandoned = true;
    worker.join();
    tick.stop();

    const QString curlText = curlError[0] ? QString::fromUtf8(curlError) : QString::fromUtf8(curl_easy_strerror(code));
    if (transfer.abandoned || transfer.stopped) {
        // What went out of the request: any of it may have reached the peer.
        long sent = 0;
        curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &sent);
        result.cutOff = sent > 0;
        result.stopped = transfer.stopped;
        result.error = QStringLiteral("the request was stopped before its answer came");
        return result;
    }
    if (transfer.stalled) {
        result.timedOut = true;
        result.error = QStringLiteral("the answer stalled: fewer than %1 bytes came in %2 ms")
                           .arg(StallMinBytes)
                           .arg(StallTimeoutMs);
        return result;
    }
    if (transfer.bound.exceeded()) {
        result.tooLarge = true;
        result.error = transfer.bound.error();
        return result;
    }
    if (transfer.sinkRefused) {
        result.writeFailed = true;
        result.status = transfer.status;
        result.error = QStringLiteral("the body could not be written after %1 bytes").arg(transfer.bound.bodyBytes());
        return result;
    }
    if (code == CURLE_OPERATION_TIMEDOUT) {
        result.timedOut = true;
        result.error = QStringLiteral("timeout");
        return result;
    }
    if (code == CURLE_WEIRD_SERVER_REPLY || code == CURLE_UNSUPPORTED_PROTOCOL) {
        result.cutOff = true;
        result.error = QStringLiteral("the answer is no HTTP answer: ") + curlText;
        return result;
    }
    if (transfer.status >= 200) {
        result.status = transfer.status;
        result.headers = transfer.headers;
        result.body = transfer.body;
        for (const auto &h : std::as_const(result.headers))
            if (h.first.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
                jar.setCookiesFromUrl(QNetworkCookie::parseCookies(h.second), target);
        m_cookies = jar.allCookies();
    }
    if (code == CURLE_OK && transfer.status >= 200)
        return result;

    if (endsBeforeTheRequest(code)) {
        result.error = curlText;
        return result;
    }
    result.cutOff = true;
    if (result.status != 0)
        result.error = QStringLiteral("the answer was cut off after %1 bytes").arg(transfer.bound.bodyBytes());
    else
        result.error = QStringLiteral("the connection closed before an answer: ") + curlText;
    return result;
}

QList<QNetworkCookie> THttpClient::cookies() const
{
    QMutexLocker lock(&m_mutex);
    return m_cookies;
}

void THttpClient::clearCookies()
{
    QMutexLocker lock(&m_mutex);
    m_cookies.clear();
}

QByteArray EncodeFormFields(const QList<QPair<QString, QString>> &fields)
{
    QByteArray out;
    for (const auto &[name, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

QString EncodeURL(const QString &URL)
{
    qsizetype pos = 0;
    QString head;
    if (const qsizetype scheme = URL.indexOf(QStringLiteral("://")); scheme >= 0) {
        qsizetype end = scheme + 3;
        while (end < URL.size() && URL.at(end) != QLatin1Char('/')
               && URL.at(end) != QLatin1Char('?') && URL.at(end) != QLatin1Char('#'))
            ++end;
        head = URL.left(end);
        pos = end;
    }
    QString rest = URL.mid(pos);
    QString fragment;
    bool hasFragment = false;
    if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0) {
        fragment = rest.mid(hash + 1);
        rest = rest.left(hash);
        hasFragment = true;
    }
    QString query;
    bool hasQuery = false;
    if (const qsizetype q = rest.indexOf(QLatin1Char('?')); q >= 0) {
        query = rest.mid(q + 1);
        rest = rest.left(q);
        hasQuery = true;
    }
    QString out = head + percentEncode(rest, "!$&'()*+,;=:@/");
    if (hasQuery)
        out += QLatin1Char('?') + percentEncode(query, "!$&'()*+,;=:@/?");
    if (hasFragment)
        out += QLatin1Char('#') + percentEncode(fragment, "!$&'()*+,;=:@/?");
    return out;
}

bool IsInternetConnected()
{
    if (g_internetProbe)
        return g_internetProbe();
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        const auto flags = i.flags();
        if ((flags & QNetworkInterface::IsUp) && (flags & QNetworkInterface::IsRunning)
            && !(flags & QNetworkInterface::IsLoopBack) && !i.addressEntries().isEmpty())
            return true;
    }
    return false;
}

void setInternetProbe(std::function<bool()> probe) { g_internetProbe = std::move(probe); }

QString HTTPGet(THttpClient &client, const QString &URL)
{
    try {
        if (!IsInternetConnected())
            return QString();
        const THttpResponse r = client.get(EncodeURL(URL));
        return r.ok() ? r.text() : QString();
    } catch (...) {
        return QString();
    }
}

QString EndpointURL(const QString &name, const QString &defaultURL)
{
    QMutexLocker lock(&g_endpointMutex);
    return g_endpoints.value(name, defaultURL);
}

void setEndpointURL(const QString &name, const QString &url)
{
    QMutexLocker lock(&g_endpointMutex);
    if (url.isEmpty())
        g_endpoints.remove(name);
    else
        g_endpoints.insert(name, url);
}

void clearEndpointURLs()
{
    QMutexLocker lock(&g_endpointMutex);
    g_endpoints.clear();
}

THttpDownloadScope::THttpDownloadScope(THttpClient &client, const THttpDownloadLimits &limits, qint64 maxSize,
                                       TProgressWatch *watch)
    : m_client(client), m_timeoutMs(client.TimeoutMs), m_stallTimeoutMs(client.StallTimeoutMs),
      m_stallMinBytes(client.StallMinBytes), m_maxReplySize(client.MaxReplySize), m_watch(client.Watch)
{
    client.TimeoutMs = limits.TimeoutMs;
    client.StallTimeoutMs = limits.StallTimeoutMs;
    client.StallMinBytes = limits.StallMinBytes;
    client.MaxReplySize = maxSize;
    client.Watch = watch;
}

THttpDownloadScope::~THttpDownloadScope()
{
    m_client.TimeoutMs = m_timeoutMs;
    m_client.StallTimeoutMs = m_stallTimeoutMs;
    m_client.StallMinBytes = m_stallMinBytes;
    m_client.MaxReplySize = m_maxReplySize;
    m_client.Watch = m_watch;
}

THttpClient &THttpClientChoice::client()
{
    if (m_handed)
        return *m_handed;
    if (!m_own)
        m_own = std::make_unique<THttpClient>(QString::fromLatin1(m_userAgent));
    return *m_own;
}

QString HttpFailureText(const THttpResponse &r, TSystemLanguage language)
{
    if (r.ok())
        return QString();
    const bool bg = language == slBG;
    if (r.stopped)
        return bg ? QStringLiteral("Заявката беше спряна.") : QStringLiteral("The request was stopped.");
    if (r.timedOut)
        return bg ? QStringLiteral("Сървърът не отговори навреме.") : QStringLiteral("The server did not answer in time.");
    if (r.tooLarge)
        return bg ? QStringLiteral("Отговорът на сървъра е твърде голям и не беше прочетен.")
                  : QStringLiteral("The server's answer is too large and was not read.");
    if (r.writeFailed)
        return bg ? QStringLiteral("Полученото от сървъра не можа да бъде записано.")
                  : QStringLiteral("What the server sent could not be written.");
    if (r.cutOff) {
        if (r.status != 0)
            return bg ? QStringLiteral("Отговорът на сървъра е прекъснат.") : QStringLiteral("The server's answer was cut off.");
        return bg ? QStringLiteral("Сървърът прекъсна връзката, без да отговори.")
                  : QStringLiteral("The server closed the connection without answering.");
    }
    if (!r.error.isEmpty()) {
        // A whole answer came, but it sent the request on: too often, or where it may not go.
        if (r.status >= 300 && r.status < 400)
            return bg ? QStringLiteral("Сървърът препраща заявката твърде много пъти или към неподходящ адрес.")
                      : QStringLiteral("The server redirects the request too many times or to an address that "
                                       "cannot be used.");
        return bg ? QStringLiteral("Няма връзка със сървъра. Моля, проверете интернет връзката.")
                  : QStringLiteral("The server cannot be reached. Please check your internet connection.");
    }
    // A redirect of a request that goes out at most once is not followed.
    if (r.status >= 300 && r.status < 400)
        return bg ? QStringLiteral("Сървърът препрати заявката към друг адрес и тя не беше изпратена там.")
                  : QStringLiteral("The server redirected the request to another address; it was not sent there.");
    return (bg ? QStringLiteral("Сървърът отговори с грешка HTTP %1.") : QStringLiteral("The server answered with error HTTP %1."))
        .arg(r.status);
}
