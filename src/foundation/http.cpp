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
                                const QByteArray &contentType, const THttpHeaders &headers)
{
    THttpHeaders all = headers;
    all.prepend({"Content-Type", contentType});
    return send("POST", url, body, all);
}

THttpResponse THttpClient::postForm(const QString &url,
                                    const QList<QPair<QString, QString>> &fields,
                                    const THttpHeaders &headers)
{
    return post(url, EncodeFormFields(fields), "application/x-www-form-urlencoded", headers);
}

THttpResponse THttpClient::postJson(const QString &url, const QByteArray &json,
                                    const THttpHeaders &headers)
{
    return post(url, json, "application/json; charset=utf-8", headers);
}

THttpResponse THttpClient::send(const QByteArray &method, const QString &url,
                                const QByteArray &body, const THttpHeaders &headers)
{
    QMutexLocker lock(&m_mutex);
    THttpResponse result;

    const QUrl target(url);
    if (!target.isValid() || target.scheme().isEmpty() || target.host().isEmpty()) {
        result.error = QStringLiteral("invalid URL: ") + url;
        return result;
    }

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
