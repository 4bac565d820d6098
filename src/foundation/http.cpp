#include "foundation/http.h"

#include <QEventLoop>
#include <QHash>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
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

// Sets the header `name`, replacing one of that name (case-insensitive) where it stands,
// as QNetworkRequest::setRawHeader does.
void setHeader(THttpHeaders &headers, const QByteArray &name, const QByteArray &value)
{
    for (auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    headers << qMakePair(name, value);
}

// The one bound on what an answer brings, for both transports and every framing: each
// transport hands it every piece of the answer as it takes it and stops reading at the
// first piece it refuses. The head (status lines of interim answers too, header fields,
// the trailer after a chunked body) may hold MaxReplyHeadSize bytes, the body, announced
// or brought, the client's limit. Qt's network access reads a head whole before it hands
// it over (and stops at the last chunk, leaving a trailer unread): there the bound judges
// the head once it came, and the body as it comes.
class AnswerBound {
public:
    explicit AnswerBound(qint64 bodyLimit) : m_bodyLimit(bodyLimit) {}

    bool head(qint64 bytes) { return keep((m_head += bytes) <= MaxReplyHeadSize); }
    bool announced(qint64 length) { return keep(length <= m_bodyLimit); }
    bool body(qint64 bytes) { return keep((m_body += bytes) <= m_bodyLimit); }
    // How much more body may come, and one byte to tell a larger one.
    qint64 bodyRoom() const { return qMax<qint64>(m_bodyLimit - m_body, 0) + 1; }
    bool exceeded() const { return m_exceeded; }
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

THttpResponse THttpClient::send(const QByteArray &method, const QString &url,
                                const QByteArray &body, const THttpHeaders &headers,
                                THttpDelivery delivery)
{
    QMutexLocker lock(&m_mutex);
    THttpResponse result;

    const QUrl target(url);
    if (!target.isValid() || target.scheme().isEmpty() || target.host().isEmpty()) {
        result.error = QStringLiteral("invalid URL: ") + url;
        return result;
    }
    if (delivery == THttpDelivery::AtMostOnce)
        return sendOnce(method, target, body, headers);

    QNetworkAccessManager nam;
    nam.setProxy(QNetworkProxy::NoProxy);
    nam.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    auto *jar = new CookieJar;
    jar->setAllCookies(m_cookies);
    nam.setCookieJar(jar);

    QNetworkRequest req(target);
    if (QSslSocket::supportsSsl()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setProtocol(QSsl::TlsV1_2OrLater);
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        req.setSslConfiguration(ssl);
    }
    for (const auto &h : requestHeaders(headers))
        req.setRawHeader(h.first, h.second);
    req.setTransferTimeout(TimeoutMs);

    QNetworkReply *reply = nullptr;
    if (method == "GET")
        reply = nam.get(req);
    else if (method == "POST")
        reply = nam.post(req, body);
    else if (method == "PUT")
        reply = nam.put(req, body);
    else
        reply = nam.sendCustomRequest(req, method, body);

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        result.timedOut = true;
        reply->abort();
    });
    // The answer is taken as it comes, so the bound holds before it is all in memory.
    // Without a read buffer limit Qt's network thread reads a chunked body on for as long
    // as the peer keeps sending, before the caller sees a byte; with one it hands over
    // what it has once it holds more than the limit, and this side stops the answer.
    QByteArray received;
    AnswerBound bound(MaxReplySize);
    reply->setReadBufferSize(MaxReplySize + 1);
    const auto stopTooLarge = [&] {
        if (result.tooLarge)
            return;
        result.tooLarge = true;
        reply->abort();
    };
    const auto take = [&] {
        const QByteArray piece = reply->isOpen() ? reply->read(bound.bodyRoom()) : QByteArray();
        received += piece;
        return bound.body(piece.size());
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        qint64 head = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray().size() + 15;
        for (const auto &h : reply->rawHeaderPairs())
            head += h.first.size() + h.second.size() + 4;
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!bound.head(head) || (announced.isValid() && !bound.announced(announced.toLongLong())))
            stopTooLarge();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (!result.tooLarge && !take())
            stopTooLarge();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        deadline.start(TimeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    deadline.stop();
    if (!result.tooLarge && (!take() || reply->bytesAvailable() > 0))
        result.tooLarge = true;

    const QNetworkReply::NetworkError failure = reply->error();
    if (!result.tooLarge
        && (failure == QNetworkReply::OperationCanceledError || failure == QNetworkReply::TimeoutError))
        result.timedOut = true;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (result.tooLarge) {
        result.error = bound.exceeded() ? bound.error() : QStringLiteral("the answer is larger than %1 bytes").arg(MaxReplySize);
    } else if (status.isValid() && !result.timedOut) {
        result.status = status.toInt();
        result.headers = reply->rawHeaderPairs();
        // Errors from 200 on stand for the HTTP status itself; those below it, and a
        // broken protocol, mean the connection failed while the answer came.
        const bool broken = (failure != QNetworkReply::NoError && failure < QNetworkReply::ContentAccessDenied)
            || failure == QNetworkReply::ProtocolFailure;
        const QByteArray encoding = result.header("Content-Encoding").trimmed().toLower();
        bool announcedOk = false;
        const qint64 announced = result.header("Content-Length").trimmed().toLongLong(&announcedOk);
        const bool measurable = announcedOk && (encoding.isEmpty() || encoding == "identity")
            && result.status != 204 && result.status != 304 && method != "HEAD";
        if (broken) {
            result.cutOff = true;
            result.error = QStringLiteral("the answer was cut off: ") + reply->errorString();
        } else if (measurable && received.size() < announced) {
            result.cutOff = true;
            result.error = QStringLiteral("the answer was cut off after %1 of %2 bytes").arg(received.size()).arg(announced);
        }
        result.body = received;
    } else {
        result.error = result.timedOut ? QStringLiteral("timeout") : reply->errorString();
        // The peer took the connection and closed it: the request may have reached it.
        result.cutOff = failure == QNetworkReply::RemoteHostClosedError;
        if (result.error.isEmpty())
            result.error = QStringLiteral("no answer");
    }
    m_cookies = jar->allCookies();
    delete reply;
    return result;
}

namespace {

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

// What the transfer thread gathers; the calling thread reads it after the thread ended.
struct Transfer {
    explicit Transfer(qint64 limit) : bound(limit) {}
    AnswerBound bound;
    bool bodyless = false;
    int status = 0;
    THttpHeaders headers;
    QByteArray body;

    // Curl hands over every line of the head here, and after a chunked body every line
    // of its trailer; returning less than it gave stops the transfer.
    static size_t onHeader(char *data, size_t size, size_t count, void *self)
    {
        auto *t = static_cast<Transfer *>(self);
        const size_t bytes = size * count;
        if (!t->bound.head(qint64(bytes)))
            return 0;
        return t->header(QByteArray(data, qsizetype(bytes)));
    }
    static size_t onBody(char *data, size_t size, size_t count, void *self)
    {
        auto *t = static_cast<Transfer *>(self);
        const size_t bytes = size * count;
        if (!t->bound.body(qint64(bytes)))
            return 0;
        t->body.append(data, qsizetype(bytes));
        return bytes;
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

THttpResponse THttpClient::sendOnce(const QByteArray &method, const QUrl &target, const QByteArray &body,
                                    const THttpHeaders &headers)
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
    Transfer transfer(MaxReplySize);
    transfer.bodyless = method == "HEAD";
    char curlError[CURL_ERROR_SIZE] = {};
    const QByteArray caPem = tls ? trustedCertificatesPem() : QByteArray();
    curl_blob caBlob{const_cast<char *>(caPem.constData()), size_t(caPem.size()), CURL_BLOB_COPY};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    // A connection of its own, closed after the answer: curl sends a request again only
    // on a reused connection that turned out dead.
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(qMax(TimeoutMs, 1)));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    if (tls) {
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // Exactly the certificates Qt's connections trust, not curl's own bundle.
        curl_easy_setopt(curl, CURLOPT_CAINFO, static_cast<const char *>(nullptr));
        curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<const char *>(nullptr));
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &caBlob);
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
    // thread's event loop: the transfer runs on a thread of its own while this one keeps
    // handling events (not user input) until it ends.
    std::atomic<bool> finished = false;
    CURLcode code = CURLE_OK;
    QObject wake;
    std::thread worker([&] {
        code = curl_easy_perform(curl);
        finished = true;
        QMetaObject::invokeMethod(&wake, [] {}, Qt::QueuedConnection);
    });
    QEventLoop loop;
    while (!finished)
        loop.processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    worker.join();

    const QString curlText = curlError[0] ? QString::fromUtf8(curlError) : QString::fromUtf8(curl_easy_strerror(code));
    if (transfer.bound.exceeded()) {
        result.tooLarge = true;
        result.error = transfer.bound.error();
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
        result.error = QStringLiteral("the answer was cut off after %1 bytes").arg(result.body.size());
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

THttpClient &THttpClientChoice::client()
{
    if (m_handed)
        return *m_handed;
    if (!m_own)
        m_own = std::make_unique<THttpClient>(QString::fromLatin1(m_userAgent));
    return *m_own;
}
