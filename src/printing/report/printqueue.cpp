#include "printing/report/printqueue.h"

#include <QFile>

#include <cups/cups.h>

namespace report {

namespace {

// The destination of that name (the default one for an empty name); nullptr when the
// server knows none. Freed with cupsFreeDests(1, dest).
cups_dest_t *findDest(const QString &name)
{
    const QByteArray bytes = name.toLocal8Bit();
    return cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.isEmpty() ? nullptr : bytes.constData(), nullptr);
}

QString quoted(const QString &name) { return QStringLiteral("„%1“").arg(name); }

QString missingQueueText(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("Няма настроен принтер.")
                          : QStringLiteral("Принтерът %1 не е намерен.").arg(quoted(name));
}

} // namespace

QString printQueueRefusal(const QString &name)
{
    cups_dest_t *dest = findDest(name);
    if (!dest)
        return missingQueueText(name);
    const char *accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const QString shown = QString::fromLocal8Bit(dest->name);
    cupsFreeDests(1, dest);
    if (accepting && qstrcmp(accepting, "false") == 0)
        return QStringLiteral("Принтерът %1 не приема задания.").arg(quoted(shown));
    return QString();
}

int submitPrintJob(const QString &name, const QString &pdfPath, const QString &title,
                   const QList<QPair<QByteArray, QByteArray>> &options, QString *error)
{
    cups_dest_t *dest = findDest(name);
    if (!dest) {
        if (error)
            *error = missingQueueText(name);
        return 0;
    }
    const QByteArray queue = dest->name;
    cupsFreeDests(1, dest);
    cups_option_t *cupsOptions = nullptr;
    int count = 0;
    for (const auto &[key, value] : options)
        count = cupsAddOption(key.constData(), value.constData(), count, &cupsOptions);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), QFile::encodeName(pdfPath).constData(),
                                   title.toUtf8().constData(), count, cupsOptions);
    cupsFreeOptions(count, cupsOptions);
    if (job <= 0 && error)
        *error = QStringLiteral("Сървърът за печат не прие заданието за принтера %1: %2")
                     .arg(quoted(QString::fromLocal8Bit(queue)), QString::fromUtf8(cupsLastErrorString()));
    return job > 0 ? job : 0;
}

} // namespace report
