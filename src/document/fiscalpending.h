#pragma once
// Fiscal receipts whose outcome the user may not have seen. Before a receipt or a
// reversal of a document goes to the fiscal server, a note naming the document (its kind
// and number) is stored here; the device's verdict, shown to the user in an open window,
// removes it. A note left behind (the program ended or was stopped before the answer, the
// answer gave no verdict, or it came while the window was closing) makes the next
// receipt of that document's number ask first, so a sale is never rung twice unasked.
//
// The file is the program's own, "fiscal_pending.json" in the data folder: one JSON
// object whose member "receipts" is an array of notes, each an object of strings:
//   "kind"     the document kind (0 invoice, 1 credit note, ...)
//   "number"   the document number as shown
//   "reversal" "1" for a reversal receipt, else "0"
//   "outcome"  "unknown" (sent, no verdict seen) or "printed" (the device printed it while
//              the window was closing)
//   "sent"     when it was sent, local time "dd.MM.yyyy hh:mm:ss"
// It is changed under its lock ("fiscal_pending.json.lock"), read, changed and written
// back whole, so copies of the program sharing the folder keep each other's notes; the
// last note removed removes the file.
#include <QString>
#include <optional>

inline constexpr char FiscalPendingFileName[] = "fiscal_pending.json";

QString FiscalPendingPath(const QString &folder);

struct PendingReceipt {
    enum class Outcome { Unknown, Printed };
    int kind = 0;
    QString number;
    bool reversal = false;
    Outcome outcome = Outcome::Unknown;
    QString sent;
    bool operator==(const PendingReceipt &) const = default;
};

// Stores the note of a receipt about to be sent (replacing one of the same document).
// False with a message for the user in *error (interface language) when it could not be
// stored: then nothing may be sent.
bool NotePendingReceipt(const QString &folder, const PendingReceipt &receipt, QString *error = nullptr);
// Removes the note of the document of kind `kind` and number `number`. False with a
// message in *error when it could not be removed.
bool ClearPendingReceipt(const QString &folder, int kind, const QString &number, QString *error = nullptr);
// The note of a document: one of the same counter series (invoices, credit and debit
// notes share one) and number. A file that cannot be read counts as a note of unknown
// outcome for every document: asking once too often is cheaper than a receipt twice.
std::optional<PendingReceipt> FindPendingReceipt(const QString &folder, int kind, const QString &number);
