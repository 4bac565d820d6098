#pragma once
// The print server's side of a print: whether a queue takes jobs, and handing it a job.
// A page counts as printed only once the server took its job and gave it a number; the
// painter ending without an error says nothing about that.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace report {

// Empty when the queue `name` (empty: the default one) exists and accepts jobs; else why
// not, as the user is told.
QString printQueueRefusal(const QString &name);

// Hands the PDF file at `pdfPath` to the queue `name` (empty: the default one) as a job
// titled `title`, with the print options given. The job's number (above 0) when the server
// took it; 0 with *error set when it did not.
int submitPrintJob(const QString &name, const QString &pdfPath, const QString &title,
                   const QList<QPair<QByteArray, QByteArray>> &options, QString *error);

} // namespace report
