// Download benchmark: the memory the company-register download and the program update
// take when the answer never ends, or is a small deflate stream that unpacks past the
// limit, each at its real limit, against a peer on 127.0.0.1 in a thread of its own.
//
//   download_bench [--held]
//
// For each case it prints the time, the bytes the peer sent and how much the resident
// memory of the process grew at its peak (VmHWM against VmRSS before). With --held it
// also reads the same answers into memory through the client's plain GET with the same
// limits, which is how the downloads used to read them (that needs about twice the
// register's limit of free memory).
#include "foundation/connectionsettings.h"
#include "foundation/http.h"
#include "foundation/messages.h"
#include "online/registerdownload.h"
#include "online/selfupdate.h"
#include "support/fakehttpserver.h"
#include "support/hugeanswers.h"
#include "support/peakmemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {

// A peer whose every answer is a body without end (no length, never closed), written
// as fast as the client reads it; the test server stops its streams at a quarter GiB.
class EndlessPeer : public QTcpServer {
public:
    EndlessPeer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nConnection: close\r\n\r\n");
                    const auto more = [this, socket] {
                        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 64 * 1024)
                            sent += socket->write(m_block);
                    };
                    connect(socket, &QTcpSocket::bytesWritten, socket, more);
                    more();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    std::atomic<qint64> sent = 0;

private:
    QByteArray m_block = QByteArray(64 * 1024, 'P');
};

FakeHttpResponse bomb(qint64 unpacked)
{
    FakeHttpResponse r = FakeHttpResponse::withStatus(200);
    r.contentType = "application/zip";
    hugeanswers::makeDeflateBomb(r, unpacked);
    return r;
}

class CountingSink final : public MessageSink {
public:
    void showMessage(const QString &text) override { last = text; }
    int confirm(const QString &) override { return mrNo; }
    QString last;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool held = app.arguments().contains(QStringLiteral("--held"));
    CountingSink sink;
    setMessageSink(&sink);
    setInternetProbe([] { return true; });
    QTemporaryDir folder;
    const QString data = folder.path() + QLatin1Char('/');
    OnlineEndpoints.UpdatePublicKey = QString::fromLatin1(QByteArray(32, 'k').toBase64());

    // The peer streams from a thread of its own, as a server on the network would.
    FakeHttpServer server;
    QThread peer;
    server.moveToThread(&peer);
    peer.start();
    const auto serve = [&](const FakeHttpResponse &answer) {
        QMetaObject::invokeMethod(&server, [&server, answer] {
            server.reset();
            server.setDefault(answer);
        }, Qt::BlockingQueuedConnection);
    };
    EndlessPeer endless;
    QThread endlessThread;
    endless.moveToThread(&endlessThread);
    endlessThread.start();
    const QString endlessURL = QStringLiteral("http://127.0.0.1:%1/endless").arg(endless.serverPort());

    const qint64 registerUnpacked = MaxCompanyRegisterSize + (qint64(256) << 20);
    const qint64 programUnpacked = MaxNewVersionSize + (qint64(256) << 20);
    const FakeHttpResponse registerBomb = bomb(registerUnpacked);
    const FakeHttpResponse programBomb = bomb(programUnpacked);
    std::printf("Limits: register %lld MiB, program %lld MiB; the bombs are %lld KB and %lld KB\n\n",
                MaxCompanyRegisterSize >> 20, MaxNewVersionSize >> 20, qint64(registerBomb.body.size()) / 1000,
                qint64(programBomb.body.size()) / 1000);
    std::printf("%-46s %9s %12s %14s\n", "case", "ms", "peer sent MB", "peak growth MB");

    // The answer: nullptr for the endless peer, else the test server's.
    const auto run = [&](const char *name, const FakeHttpResponse *answer, const std::function<void()> &work) {
        const QString url = answer ? server.url(QStringLiteral("/download")) : endlessURL;
        setEndpointURL(QStringLiteral("register"), url);
        setEndpointURL(QStringLiteral("update"), url);
        if (answer)
            serve(*answer);
        endless.sent = 0;
        QElapsedTimer clock;
        clock.start();
        const qint64 growth = peakmemory::peakGrowth(work);
        std::printf("%-46s %9lld %12.1f %14.1f\n", name, clock.elapsed(),
                    answer ? answer->body.size() / 1e6 : endless.sent / 1e6, growth / 1048576.0);
        std::fflush(stdout);
    };
    const auto registerDownload = [&] {
        THttpClient client;
        DownloadCompanyRegister(client, data);
    };
    const auto programDownload = [&] { DownloadNewVersion(data + QStringLiteral("zentavor")); };
    run("register, without end", nullptr, registerDownload);
    run("register, deflate bomb", &registerBomb, registerDownload);
    run("update, without end", nullptr, programDownload);
    run("update, deflate bomb", &programBomb, programDownload);

    if (held) {
        const auto heldGet = [&](qint64 limit) {
            return [&, limit] {
                THttpClient client;
                client.MaxReplySize = limit;
                client.TimeoutMs = 5 * 60 * 1000;
                client.get(EndpointURL(QStringLiteral("register"), QString()));
            };
        };
        run("held in memory: register, without end", nullptr, heldGet(MaxCompanyRegisterSize));
        run("held in memory: register, deflate bomb", &registerBomb, heldGet(MaxCompanyRegisterSize));
        run("held in memory: update, without end", nullptr, heldGet(MaxNewVersionSize));
        run("held in memory: update, deflate bomb", &programBomb, heldGet(MaxNewVersionSize));
    }

    QMetaObject::invokeMethod(&server, [&] { server.moveToThread(app.thread()); }, Qt::BlockingQueuedConnection);
    peer.quit();
    peer.wait();
    QMetaObject::invokeMethod(&endless, [&] {
        endless.close();
        endless.moveToThread(app.thread());
    }, Qt::BlockingQueuedConnection);
    endlessThread.quit();
    endlessThread.wait();
    setMessageSink(nullptr);
    return 0;
}
