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
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <cstring>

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

QByteArray THttpResponse::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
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
    if (!UserAgent.isEmpty())
        req.setHeader(QNetworkRequest::UserAgentHeader, UserAgent);
    if (!Accept.isEmpty())
        req.setRawHeader("Accept", Accept);
    for (const auto &h : DefaultHeaders)
        req.setRawHeader(h.first, h.second);
    for (const auto &h : headers)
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
    // The body is taken as it comes, so a limit holds before the answer is all in memory.
    QByteArray received;
    const qint64 limit = MaxReplySize;
    const auto stopTooLarge = [&] {
        if (result.tooLarge)
            return;
        result.tooLarge = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > limit)
            stopTooLarge();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (result.tooLarge)
            return;
        received += reply->read(limit + 1 - received.size());
        if (received.size() > limit)
            stopTooLarge();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        deadline.start(TimeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    deadline.stop();
    if (!result.tooLarge) {
        received += reply->read(limit + 1 - received.size());
        if (received.size() > limit || reply->bytesAvailable() > 0)
            result.tooLarge = true;
    }

    const QNetworkReply::NetworkError failure = reply->error();
    if (!result.tooLarge
        && (failure == QNetworkReply::OperationCanceledError || failure == QNetworkReply::TimeoutError))
        result.timedOut = true;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (result.tooLarge) {
        result.error = QStringLiteral("the answer is larger than %1 bytes").arg(limit);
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

// An HTTP/1.1 answer read as its bytes come: the status line and headers, then the body
// by its Content-Length, in chunks, or up to the end of the connection.
class AnswerReader {
public:
    AnswerReader(bool bodyless, qint64 limit) : m_bodyless(bodyless), m_limit(limit) {}

    enum State { Head, Body, Done, Broken, TooLarge };
    State state() const { return m_state; }
    int status() const { return m_status; }
    const THttpHeaders &headers() const { return m_headers; }
    const QByteArray &body() const { return m_body; }
    bool headRead() const { return m_status != 0; }

    void add(const QByteArray &bytes)
    {
        m_pending += bytes;
        advance();
    }
    // The peer closed the connection: an answer without a length ends here.
    void closed()
    {
        advance();
        if (m_state == Body && m_untilClose)
            m_state = Done;
    }

private:
    void advance()
    {
        while (m_state == Head || m_state == Body) {
            if (m_state == Head) {
                const qsizetype end = m_pending.indexOf("\r\n\r\n");
                if (end < 0) {
                    if (m_pending.size() > 65536)
                        m_state = Broken;
                    return;
                }
                const QByteArray head = m_pending.left(end);
                m_pending.remove(0, end + 4);
                if (!readHead(head))
                    return;
            } else if (!readBody()) {
                return;
            }
        }
    }

    bool readHead(const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
        bool ok = false;
        const int status = statusLine.value(1).toInt(&ok);
        if (!statusLine.value(0).startsWith("HTTP/1.") || !ok || status < 100 || status > 999) {
            m_state = Broken;
            return false;
        }
        if (status < 200) // an interim answer ("100 Continue"): the real one follows
            return true;
        m_status = status;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                m_headers << qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }
        const QByteArray length = header("Content-Length");
        if (m_bodyless || status == 204 || status == 304) {
            m_state = Done;
        } else if (header("Transfer-Encoding").toLower().contains("chunked")) {
            m_chunked = true;
            m_state = Body;
        } else if (!length.isEmpty()) {
            m_remaining = length.toLongLong(&ok);
            if (!ok || m_remaining < 0) {
                m_state = Broken;
                return false;
            }
            if (m_remaining > m_limit) {
                m_state = TooLarge;
                return false;
            }
            m_state = Body;
        } else {
            m_untilClose = true;
            m_state = Body;
        }
        return true;
    }

    QByteArray header(const QByteArray &name) const
    {
        for (const auto &h : m_headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return QByteArray();
    }

    bool take(qsizetype count)
    {
        m_body += m_pending.left(count);
        m_pending.remove(0, count);
        if (m_body.size() > m_limit) {
            m_state = TooLarge;
            return false;
        }
        return true;
    }

    // False when more bytes are needed (or reading ended).
    bool readBody()
    {
        if (m_untilClose) {
            take(m_pending.size());
            return false;
        }
        if (!m_chunked) {
            const qsizetype count = qMin<qint64>(m_remaining, m_pending.size());
            if (!take(count))
                return false;
            m_remaining -= count;
            if (m_remaining == 0)
                m_state = Done;
            return false;
        }
        for (;;) {
            if (m_remaining > 0) {
                const qsizetype count = qMin<qint64>(m_remaining, m_pending.size());
                if (!take(count))
                    return false;
                m_remaining -= count;
                if (m_remaining > 0)
                    return false;
                m_afterChunk = true;
            }
            if (m_afterChunk) {
                if (m_pending.size() < 2)
                    return false;
                m_pending.remove(0, 2); // the chunk's CR LF
                m_afterChunk = false;
            }
            const qsizetype eol = m_pending.indexOf("\r\n");
            if (eol < 0) {
                if (m_pending.size() > 4096) // no chunk-size line is that long
                    m_state = Broken;
                return false;
            }
            QByteArray size = m_pending.left(eol);
            if (const qsizetype ext = size.indexOf(';'); ext >= 0)
                size.truncate(ext);
            bool ok = false;
            const qint64 chunk = size.trimmed().toLongLong(&ok, 16);
            if (!ok || chunk < 0) {
                m_state = Broken;
                return false;
            }
            if (chunk == 0) {
                // The last chunk; the trailer ends with an empty line.
                const QByteArray trailer = m_pending.mid(eol + 2);
                if (!trailer.startsWith("\r\n") && !trailer.contains("\r\n\r\n")) {
                    if (trailer.size() > 65536)
                        m_state = Broken;
                    return false;
                }
                m_state = Done;
                return false;
            }
            m_pending.remove(0, eol + 2);
            m_remaining = chunk;
        }
    }

    const bool m_bodyless;
    const qint64 m_limit;
    State m_state = Head;
    int m_status = 0;
    THttpHeaders m_headers;
    QByteArray m_pending;
    QByteArray m_body;
    qint64 m_remaining = 0;
    bool m_chunked = false;
    bool m_afterChunk = false;
    bool m_untilClose = false;
};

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

    // The request as it goes out. Later headers of one name replace earlier ones, as
    // QNetworkRequest does; a line break in a header would start a header of its own.
    THttpHeaders fields;
    const auto set = [&fields](const QByteArray &name, const QByteArray &value) {
        for (auto &f : fields)
            if (f.first.compare(name, Qt::CaseInsensitive) == 0) {
                f.second = value;
                return;
            }
        fields << qMakePair(name, value);
    };
    QByteArray authority = target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveUserInfo | QUrl::RemovePath
                                            | QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (authority.startsWith('/'))
        authority.remove(0, 1);
    set("Host", authority);
    if (!UserAgent.isEmpty())
        set("User-Agent", UserAgent.toUtf8());
    if (!Accept.isEmpty())
        set("Accept", Accept);
    for (const auto &h : DefaultHeaders)
        set(h.first, h.second);
    for (const auto &h : headers)
        set(h.first, h.second);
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
    if (!body.isEmpty() || method == "POST" || method == "PUT")
        set("Content-Length", QByteArray::number(body.size()));
    set("Connection", "close");

    QByteArray path = target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (path.isEmpty() || path.startsWith('?'))
        path.prepend('/');
    if (hasLineBreak(method) || method.contains(' ') || hasLineBreak(path) || path.contains(' ')) {
        result.error = QStringLiteral("invalid request");
        return result;
    }
    QByteArray request = method + ' ' + path + " HTTP/1.1\r\n";
    for (const auto &f : fields) {
        if (f.first.isEmpty() || hasLineBreak(f.first) || f.first.contains(':') || hasLineBreak(f.second)) {
            result.error = QStringLiteral("invalid header: ") + QString::fromLatin1(f.first);
            return result;
        }
        request += f.first + ": " + f.second + "\r\n";
    }
    request += "\r\n";
    request += body;

    std::unique_ptr<QTcpSocket> socket;
    QSslSocket *ssl = nullptr;
    if (tls) {
        if (!QSslSocket::supportsSsl()) {
            result.error = QStringLiteral("TLS is not available");
            return result;
        }
        ssl = new QSslSocket;
        socket.reset(ssl);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setProtocol(QSsl::TlsV1_2OrLater);
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
        ssl->setSslConfiguration(config);
    } else {
        socket = std::make_unique<QTcpSocket>();
    }
    socket->setProxy(QNetworkProxy::NoProxy);

    AnswerReader reader(method == "HEAD", MaxReplySize);
    bool written = false; // the request went (at least in part) to the peer
    bool ended = false; // the loop's quit may come before the loop runs
    QEventLoop loop;
    const auto end = [&] {
        ended = true;
        loop.quit();
    };
    QTimer deadline;
    deadline.setSingleShot(true);
    const auto sendRequest = [&] {
        written = true;
        socket->write(request);
    };
    const auto readSome = [&] {
        reader.add(socket->readAll());
        if (reader.state() != AnswerReader::Head && reader.state() != AnswerReader::Body)
            end();
    };
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        result.timedOut = true;
        end();
    });
    if (ssl)
        QObject::connect(ssl, &QSslSocket::encrypted, &loop, sendRequest);
    else
        QObject::connect(socket.get(), &QAbstractSocket::connected, &loop, sendRequest);
    QObject::connect(socket.get(), &QIODevice::readyRead, &loop, readSome);
    QObject::connect(socket.get(), &QAbstractSocket::disconnected, &loop, end);
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError) { end(); });

    const quint16 port = quint16(target.port(tls ? 443 : 80));
    if (ssl)
        ssl->connectToHostEncrypted(target.host(), port);
    else
        socket->connectToHost(target.host(), port);
    deadline.start(TimeoutMs);
    if (!ended)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    if (!result.timedOut) {
        reader.add(socket->readAll());
        if (socket->state() != QAbstractSocket::ConnectedState)
            reader.closed();
    }
    const QString socketError = socket->errorString();
    socket->abort();

    switch (reader.state()) {
    case AnswerReader::TooLarge:
        result.tooLarge = true;
        result.timedOut = false;
        result.error = QStringLiteral("the answer is larger than %1 bytes").arg(MaxReplySize);
        return result;
    case AnswerReader::Broken:
        result.timedOut = false;
        result.cutOff = true;
        result.error = QStringLiteral("the answer is no HTTP answer");
        return result;
    default:
        break;
    }
    if (reader.headRead()) {
        result.status = reader.status();
        result.headers = reader.headers();
        result.body = reader.body();
        for (const auto &h : result.headers)
            if (h.first.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
                jar.setCookiesFromUrl(QNetworkCookie::parseCookies(h.second), target);
        m_cookies = jar.allCookies();
    }
    if (reader.state() == AnswerReader::Done) {
        result.timedOut = false;
        return result;
    }
    if (result.timedOut) {
        result.status = 0;
        result.error = QStringLiteral("timeout");
        return result;
    }
    // The connection ended before a whole answer. Only a request that never went out is
    // certainly not carried out.
    result.cutOff = written;
    if (reader.headRead())
        result.error = QStringLiteral("the answer was cut off after %1 bytes").arg(result.body.size());
    else if (written)
        result.error = QStringLiteral("the connection closed before an answer: ") + socketError;
    else
        result.error = socketError.isEmpty() ? QStringLiteral("no connection") : socketError;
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
