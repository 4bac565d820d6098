#pragma once
// The monthly archive of issued invoices, credit and debit notes, and its number index.
//
// One text file per month in the data folder ("2024-03.txt"), one record per document:
// its values in a fixed order, each followed by "^". The index "doc_numbers.txt" holds
// one line "number^YYYY-MM" per document number (the three invoice kinds share one
// number series). The sales export reads the same month files. No widgets here: the
// window hands a Document in and gets one back.
#include "document/document.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

inline constexpr char DocNumbersFileName[] = "doc_numbers.txt";

// The kinds that are archived: invoice, credit note, debit note.
bool IsArchivedKind(TBrisolType kind);

// "YYYY-MM" of a document date typed as dd.mm.yyyy (a real calendar date); empty for
// anything else, so that no typed text ever names a file.
QString ArchiveMonthOfDate(const QString &dateText);
// True for a month key "YYYY-MM" with a month 01 to 12.
bool IsArchiveMonth(const QString &month);
// The month file of a month key in `folder` (which ends with a separator).
QString ArchiveMonthFile(const QString &folder, const QString &month);

// The values of a document's record, in the record's order (27 + 6 per row). Values
// are cleaned of the record separator and line breaks, which the format cannot carry;
// quantities are written with "." as decimal point; a row's unit is written as its
// position in the Bulgarian unit list, whatever the interface language.
QStringList ArchiveRecordFields(const Document &doc);
// The record line: every value followed by "^".
QString ArchiveRecordLine(const Document &doc);
// The beginning that identifies the record of a document: kind^number^.
QString ArchiveRecordKey(int kind, const QString &number);

// The result of archiving one document.
struct ArchiveResult {
    bool ok = true;       // false: something could not be written; `error` says what
    bool written = false; // a record was written (false for kinds and dates not archived)
    QString error;        // a message for the user, in the interface language
    // Refused before anything was written: the document's record that counts now is none
    // of those the write was allowed to replace (another copy issued it again).
    bool changed = false;
    QString record; // the record written, as its month file gives it back
};

// The message that refuses a document of an archived kind whose date the archive cannot
// file (no real dd.mm.yyyy date: it names the month file); nullopt for a date it can
// file and for kinds that are not archived. Asked before a number is committed, so a
// refused document uses none.
std::optional<QString> ArchiveDateMessage(const Document &doc);

// The numbers the index holds, read under the archive's lock once an issue that stopped
// midway is settled (issuejournal.h); empty when there is no
// index (or it cannot be read: archiving meets the same trouble and reports it).
QStringList ArchivedNumbers(const QString &folder);

// Whose record an archive write may replace.
enum class ArchiveOwner {
    Any,     // whatever record has the document's kind and number (the archive as such)
    Own,     // the window issued, archived or reopened this very document
    Another, // the window never did: a number the index holds belongs to someone else
};

// Appends or replaces the record of `doc` in its month file and points the index at
// that month. `ownMonth` is the month whose file held this very document's record when
// the window last wrote or reopened it, or empty. The writer removes only the earlier
// record of the very document written again: its kind and number, from `ownMonth` and,
// with `owner` Own, from the month the index names for its number now (another copy may
// have moved it since). Every other record stays, whatever month and year it is in and
// whether or not an index line names it: another kind under the number, a copy an older
// writer left behind, a record of an older archive without index lines.
// With `owner` Another, a number the index already holds, or whose kind and number the
// document's month holds already, is refused with a message: the record there is another
// document's. Kinds other than the three invoice kinds are
// not archived and are not an error; a date ArchiveDateMessage refuses is an error.
// The writes come in an order that leaves the archive readable wherever they stop (a
// power cut, a full disk): the document's new month, the index, then the old month.
// Files keep the encoding they were read in; new files are Windows-1251 without a
// byte-order mark.
// `mayReplace`, with `owner` Own: the records of this document the write may replace
// (what the window reopened or wrote, or what the user agreed to replace). When the record
// that counts now (ArchivedRecordNow) is another one, nothing is written: `changed`.
ArchiveResult ArchiveDocument(const Document &doc, const QString &folder, const QString &ownMonth = QString(),
                              ArchiveOwner owner = ArchiveOwner::Any,
                              const std::optional<QStringList> &mayReplace = std::nullopt);

// The record of `kind` and `number` that counts as the document now, as reopening finds
// it (FindArchivedDocument: its lines joined by "\n"); null when there is none or the
// archive cannot be read (an issue meets the same trouble and reports it).
QString ArchivedRecordNow(int kind, const QString &number, const QString &folder);
// The message of an issue refused because another copy issued the document again after
// the user was asked, or without the user being asked.
QString ArchiveRecordChangedMessage(const QString &number);

// One archive file as a write changes it: its bytes before (nullopt: there was no file)
// and after.
struct ArchiveFileChange {
    QString name; // the file's name in the data folder
    std::optional<QByteArray> before;
    QByteArray after;
};
// What archiving a document changes, decided before anything is written.
struct ArchivePlan {
    ArchiveResult result;           // ok false: nothing may be written (`error` says why)
    QList<ArchiveFileChange> files; // in the order they are written
};
// The plan of ArchiveDocument (same rules), read while the caller holds the archive's
// lock (a DataFileLock on the index, ArchiveIndexPath). `result.written` tells that a
// record is among the files.
ArchivePlan PlanArchiveDocument(const Document &doc, const QString &folder, const QString &ownMonth,
                                ArchiveOwner owner, const std::optional<QStringList> &mayReplace = std::nullopt);
// The index file of `folder`, whose lock guards the month files and the index.
QString ArchiveIndexPath(const QString &folder);
// The message of a file of the archive (`path`) that cannot be written, and why.
QString ArchiveWriteError(const QString &path, const QString &why);
// Writes the files' `after` in their order, or with `undo` their `before` in reverse
// order (a file that was not there is removed). A file that already holds what it is to
// hold is left alone; one that holds neither its `before` nor its `after` was changed by
// someone else and is not overwritten. False at the first file that fails; *error is a
// message for the user.
bool WriteArchiveFiles(const QString &folder, const QList<ArchiveFileChange> &files, bool undo,
                       QString *error);

// The lines that make up the record starting at `first`: a record that an older writer
// spread over several lines (a line break inside a value) goes on while its values are
// short and the next line does not begin another record. At least 1.
int ArchiveRecordLineCount(const QStringList &lines, int first);
// Whether the text of the lines ArchiveRecordLineCount gives (joined by anything but "^")
// is a whole record: a kind 0 to 2, a number, and every value up to the last row's total
// with the "^" after it, as many rows as its row count says. An empty line, a damaged one
// or a record a stopped write cut off is no document.
bool IsWholeArchiveRecord(const QString &record);

// Looking up an archived document by its kind and number.
struct ArchiveLookup {
    enum Status {
        NotFound, // no index, no index line, no month file or no record of this kind
        Found,
        Damaged   // the record is there but cannot be read; `error` says why
    };
    Status status = NotFound;
    QStringList fields; // the record's values (Found), padded to at least 32
    QString month;      // the month whose file holds the record (Found)
    QString error;
    QString record;     // the record as its month file holds it, lines joined by "\n" (Found)
};
// An issue that stopped midway is settled first (issuejournal.h); when that fails the
// lookup is Damaged with the reason. The record is looked for in the month the index names. When that month holds no record
// of the number (an older writer stopped between its writes), the latest month that
// holds one is taken, and the index is put right under the archive's lock. When the
// month the index names holds the number under other kinds only (an invoice and a
// credit note of one number), the latest month holding a record of `kind` is taken: the
// one that counts as a document (CountsAsDocument).
ArchiveLookup FindArchivedDocument(int kind, const QString &number, const QString &folder);

// What the archive says of one number, as the rule below reads it.
struct ArchiveFiling {
    bool indexed = false;    // the index has a line for the number
    QString month;           // the month holding the record the index names: the month of
                             // its line, or, when that month holds no record of the number
                             // (an older writer stopped between its writes), the latest
                             // month that holds one; empty when none does
    QList<int> kinds;        // the kinds of the number's records in `month`
    QHash<int, QString> kindMonths; // for a kind `month` lacks, the latest month holding a
                                    // record of it (empty when none does); noted for the
                                    // kinds a reader asks about
};

// Whether a record of `kind` in `month` counts as a document: the one rule the sales
// export and reopening go by. An issue that stopped midway is settled from its journal
// before the archive is read (issuejournal.h), so no record is taken for one here.
//  - A record of the same kind and number as the record the index names, in another month
//    less than a year from that one, is the copy a move to that month left behind. Where
//    the month the index names lacks the kind (an invoice, then a credit note of its
//    number), the kind's latest month (kindMonths) stands in for it.
//  - Every other record counts where it is: the same kind a year or more away (another
//    year's series), a number without an index line (older archives may lack them).
bool CountsAsDocument(int kind, const QString &month, const ArchiveFiling &filing);

// One month of the archive as its readers count it (see CountsAsDocument).
struct ArchiveMonthRead {
    enum Status {
        NoFile, // the month has no file
        Read,
        Failed  // the month file or the index cannot be read; `error` says why
    };
    Status status = NoFile;
    QStringList lines;         // the month file's lines
    QSet<QString> notCounted;  // ArchiveRecordKey of the records here that are no documents
    QString error;
};
// The month file of `month` ("YYYY-MM") and the index, read under the archive's lock once
// an issue that stopped midway is settled.
ArchiveMonthRead ReadArchiveMonth(const QString &folder, const QString &month);

// Fills `doc` from a record's values: header, client, payment, bank, VAT rate, print
// currency and rows. What the record does not hold (number, kind, fixing, interface
// language, the ticks) is left as `doc` had it. The price mode becomes the one whose
// totals give back the archived amounts when only the other one does, and a manual VAT
// correction comes back when the archived amounts show it exactly. A damaged record (a count or
// an index that is no number, more rows than `maxRows`) changes nothing and gives false
// with a message in `error`.
bool DocumentFromArchiveFields(const QStringList &fields, Document &doc, int maxRows,
                               QString *error);
