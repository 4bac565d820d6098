#include "printing/report/printqueue.h"

#include "foundation/options.h"

#include <QFile>
#include <QUrl>

#include <cups/cups.h>

namespace report {

namespace {

QString quoted(const QString &name) { return QStringLiteral("„%1“").arg(name); }

QString missingQueueText(const QString &name)
{
    if (name.isEmpty())
        return InterfaceText("Няма настроен принтер.", "No printer is set up.");
    return InterfaceText("Принтерът %1 не е намерен.", "The printer %1 was not found.")
        .arg(quoted(name));
}

QString silentServerText()
{
    return InterfaceText("Сървърът за печат не отговаря.", "The print server does not answer.");
}

QString unreachableServerText()
{
    return InterfaceText("Няма връзка със сървъра за печат.", "The print server cannot be reached.");
}

// One connection to the print server (the one the CUPS settings name) for one call, with
// every wait on it bounded. A wait that runs out ends the call that waited.
class PrintServer {
public:
    PrintServer()
    {
        m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, PrintServerConnectMs,
                              nullptr);
        if (m_http)
            httpSetTimeout(m_http, PrintServerAnswerMs / 1000.0, &PrintServer::stopWaiting, this);
    }
    ~PrintServer()
    {
        if (m_http)
            httpClose(m_http);
    }
    PrintServer(const PrintServer &) = delete;
    PrintServer &operator=(const PrintServer &) = delete;

    http_t *http() const { return m_http; }
    // Why the last call on this connection failed for want of the server: it could not
    // be reached, or it stopped answering; empty when the server did answer.
    QString failure() const
    {
        if (!m_http)
            return unreachableServerText();
        if (m_timedOut)
            return silentServerText();
        const int error = httpError(m_http);
        if (error != 0 || cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
            return unreachableServerText();
        return QString();
    }

private:
    static int stopWaiting(http_t *, void *self)
    {
        static_cast<PrintServer *>(self)->m_timedOut = true;
        return 0; // no further wait
    }
    http_t *m_http = nullptr;
    bool m_timedOut = false;
};

// A queue as the print server describes it.
struct Queue {
    QByteArray name; // as the server names it; empty when it knows none
    bool accepting = true;
};

// The resource of a queue on the server ("/printers/<name>" serves classes too) and its URI.
QByteArray queueResource(const QByteArray &name)
{
    return "/printers/" + QUrl::toPercentEncoding(QString::fromUtf8(name));
}
QByteArray queueUri(const QByteArray &name) { return "ipp://localhost" + queueResource(name); }

// The queue of that name (the default one for an empty name) on `server`, asked for on
// that connection only: libcups' own look-ups (cupsGetNamedDest, cupsCreateJob) fall back
// to the default connection, whose waits are unbounded.
Queue findQueue(const PrintServer &server, const QString &name)
{
    Queue queue;
    if (!server.http())
        return queue;
    QByteArray wanted = name.toUtf8();
    if (wanted.isEmpty()) {
        // The user's choice (LPDEST, PRINTER), else the server's default.
        const char *def = cupsGetDefault2(server.http());
        if (!def)
            return queue;
        wanted = def;
    }
    // An instance ("queue/instance") prints on its queue.
    if (const qsizetype slash = wanted.indexOf('/'); slash > 0)
        wanted.truncate(slash);
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queueUri(wanted).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char *const attributes[] = {"printer-name", "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, attributes);
    ipp_t *answer = cupsDoRequest(server.http(), request, "/");
    if (!answer)
        return queue;
    if (ippGetStatusCode(answer) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        ipp_attribute_t *named = ippFindAttribute(answer, "printer-name", IPP_TAG_NAME);
        queue.name = named ? QByteArray(ippGetString(named, 0, nullptr)) : wanted;
        if (ipp_attribute_t *accepting = ippFindAttribute(answer, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
            queue.accepting = ippGetBoolean(accepting, 0);
    }
    ippDelete(answer);
    return queue;
}

// Why no queue was found: the server did not answer, else there is none of that name.
QString noQueueText(const PrintServer &server, const QString &name)
{
    const QString why = server.failure();
    return why.isEmpty() ? missingQueueText(name) : why;
}

} // namespace

bool printServerAnswers(QString *error)
{
    const PrintServer server;
    if (server.http()) {
        // Any answer to a question every server knows will do, "no default" included.
        if (ipp_t *answer = cupsDoRequest(server.http(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/")) {
            ippDelete(answer);
            return true;
        }
    }
    if (error) {
        const QString why = server.failure();
        *error = why.isEmpty() ? unreachableServerText() : why;
    }
    return false;
}

QString findPrintQueue(const QString &name, QString *error)
{
    const PrintServer server;
    const Queue queue = findQueue(server, name);
    if (queue.name.isEmpty()) {
        if (error)
            *error = noQueueText(server, name);
        return QString();
    }
    const QString shown = QString::fromUtf8(queue.name);
    if (!queue.accepting) {
        if (error)
            *error = InterfaceText("Принтерът %1 не приема задания.", "The printer %1 does not accept jobs.")
                         .arg(quoted(shown));
        return QString();
    }
    return shown;
}

QString printQueueRefusal(const QString &name)
{
    QString error;
    return findPrintQueue(name, &error).isEmpty() ? error : QString();
}

int submitPrintJob(const QString &name, const QString &pdfPath, const QString &title,
                   const QList<QPair<QByteArray, QByteArray>> &options, QString *error)
{
    const PrintServer server;
    const Queue queue = findQueue(server, name);
    if (queue.name.isEmpty()) {
        if (error)
            *error = noQueueText(server, name);
        return 0;
    }
    cups_option_t *cupsOptions = nullptr;
    int count = 0;
    for (const auto &[key, value] : options)
        count = cupsAddOption(key.constData(), value.constData(), count, &cupsOptions);
    ipp_t *request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queueUri(queue.name).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.toUtf8().constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
    cupsEncodeOptions2(request, count, cupsOptions, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request, count, cupsOptions, IPP_TAG_JOB);
    cupsFreeOptions(count, cupsOptions);
    ipp_t *answer = cupsDoFileRequest(server.http(), request, queueResource(queue.name).constData(),
                                      QFile::encodeName(pdfPath).constData());
    int job = 0;
    if (answer && ippGetStatusCode(answer) <= IPP_STATUS_OK_EVENTS_COMPLETE)
        if (ipp_attribute_t *id = ippFindAttribute(answer, "job-id", IPP_TAG_INTEGER))
            job = ippGetInteger(id, 0);
    ippDelete(answer);
    if (job <= 0 && error) {
        const QString why = server.failure();
        if (!why.isEmpty())
            *error = why;
        else
            *error = InterfaceText("Сървърът за печат не прие заданието за принтера %1: %2",
                                   "The print server did not accept the job for the printer %1: %2")
                         .arg(quoted(QString::fromUtf8(queue.name)), QString::fromUtf8(cupsLastErrorString()));
    }
    return job > 0 ? job : 0;
}

} // namespace report
