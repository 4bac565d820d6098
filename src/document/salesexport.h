#pragma once
// The monthly sales export for the accounting program (Microinvest Delta Pro): every
// archived invoice, credit and debit note of a month becomes a "|"-separated sales line,
// and a document paid with payment method 1 a second, payment line. The file is
// Windows-1251 with CR LF after every line. No widgets here: the save dialog and the
// messages go through their seams.
#include <QDate>
#include <QString>
#include <QStringList>

class QWidget;

// The month a month item stands for: tags 1 to 12 are this year's months, 13 to 24 last
// year's (only the low byte of the tag counts).
struct SalesExportMonth {
    int year = 0;
    int month = 0;
};
SalesExportMonth SalesExportMonthOfTag(int tag, const QDate &today);
// "2024-01.txt": the archive file of that month, without its folder.
QString SalesExportSourceName(const SalesExportMonth &month);

// The archive's records as the export reads them: split as reopening splits them
// (ArchiveRecordLineCount: a line that begins another record is never joined to the one
// before), the lines of a record an older writer spread over several joined by a blank.
// What is no whole record (IsWholeArchiveRecord) is left out: an empty line silently,
// anything else noted in `damaged` as its line in the file, with its number where one
// can be read ("ред 5 (№ 66)").
QStringList SalesExportRecords(const QStringList &archiveLines, QStringList *damaged = nullptr);
struct ArchiveMonthRead;
// The records of a month the export counts: those of SalesExportRecords that count as
// documents (CountsAsDocument).
QStringList SalesExportRecordsOfMonth(const ArchiveMonthRead &month, QStringList *damaged = nullptr);
// The export lines of one archive line (one sales line, and a payment line for payment
// method 1), and of a whole list of them.
QStringList SalesExportLinesOfRecord(const QString &record);
QStringList SalesExportLines(const QStringList &records);

// The filters of the save dialog and the one selected at first.
QString SalesExportFilters();
QString SalesExportSelectedFilter();

enum class SalesExportOutcome {
    NoData,    // no archive for that month: "Няма данни за този месец."
    Cancelled, // the save dialog was cancelled: nothing written, nothing shown
    Refused,   // the target is one of the program's own data files: a message, nothing written
    Written,   // "Експортът завърши!"
    Failed     // the file or the archive could not be read or written; a message says why
};

// Converts `lines`, asks for the target through the save dialog (proposing `fileName`)
// and writes it. True when a file was written. A failure shows a message. A target that
// is one of the program's data files in DataFolder (settings, legacy configuration,
// client list, register, catalogue, a month archive, the index) is refused.
bool ExportToAccounting(const QStringList &lines, const QString &fileName,
                        SalesExportOutcome *outcome = nullptr, QWidget *dialogParent = nullptr);
// The whole command of a month item: finds the month's archive in `folder`, reads it and
// exports it to the file the user picks ("sales-2024-01.txt" proposed). Damaged lines of
// the month are named in a message before the save dialog opens: they are left out.
SalesExportOutcome ExportSalesOfMonth(int tag, const QDate &today, const QString &folder,
                                      QWidget *dialogParent = nullptr);
