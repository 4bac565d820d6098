#pragma once
// Printing prepared pages through Qt's printer support and the print server.
#include "printing/report/report.h"

class QPrinter;
class QWidget;

namespace report {

// Prints every page, one page per sheet, without the objects that are not printed on
// paper. A printer that writes a file draws into it. A printer queue gets the pages as
// one job, with the copies, sides and page range chosen for the printer, and the pages
// count as printed only once the print server took that job: false with *error set when
// the queue is missing or takes no jobs, or the server refused the job.
bool printPages(const PreparedReport &pages, QPrinter &printer, QString *error = nullptr);

// Prints every page, as printPages does, on the print server's queue `queue` (empty: the
// default one) as one job titled `title`, `copies` times, with the queue's own settings
// otherwise. No printer of Qt's is made, so every wait on the print server is bounded
// (see printqueue.h).
bool printToQueue(const PreparedReport &pages, const QString &queue, const QString &title, int copies,
                  QString *error = nullptr);

// Prints the report's prepared pages on the template's printer (the default one when
// it names none), after the printer dialog when the report's options ask for it.
// False when the user cancels the dialog (*error left empty) or printing fails; also, at
// once, when the print server does not answer in time.
bool printReport(const Report &rep, QWidget *parent = nullptr, QString *error = nullptr);

// What the user is told of a print that did not go out; empty when there is nothing to
// tell (the user closed the printer dialog).
QString PrintFailureText(const QString &error);

} // namespace report
