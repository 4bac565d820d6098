#pragma once
// The print server's side of a print: whether a queue takes jobs, and handing it a job.
// A page counts as printed only once the server took its job and gave it a number; the
// painter ending without an error says nothing about that.
//
// Every call talks to the server on a connection of its own, and every wait on it is
// bounded: PrintServerConnectMs for the connection, PrintServerAnswerMs for each answer
// (and each write the server does not take). A server that takes the connection and then
// says nothing (stopped, hung) fails the call in some seconds, where the print server's
// own defaults would wait a minute at every step.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace report {

constexpr int PrintServerConnectMs = 10000;
constexpr int PrintServerAnswerMs = 10000;

// Whether the print server answers at all; false with *error saying why, as the user is
// told. Asked before Qt's printer support (its printer dialog, its printers), which waits
// for the server without bound.
bool printServerAnswers(QString *error);

// The queue `name` (empty: the default one) as the print server names it, when it exists
// and accepts jobs; else empty, and *error says why, as the user is told in the interface
// language (the server does not answer, there is no such queue, it takes no jobs).
QString findPrintQueue(const QString &name, QString *error);

// Empty when the queue `name` (empty: the default one) exists and accepts jobs; else why
// not, as the user is told.
QString printQueueRefusal(const QString &name);

// Hands the PDF file at `pdfPath` to the queue `name` (empty: the default one) as a job
// titled `title`, with the print options given. The job's number (above 0) when the server
// took it; 0 with *error set when it did not.
int submitPrintJob(const QString &name, const QString &pdfPath, const QString &title,
                   const QList<QPair<QByteArray, QByteArray>> &options, QString *error);

} // namespace report
