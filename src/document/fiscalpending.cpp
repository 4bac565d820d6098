/*
 * Keeps the notes of sent fiscal receipts in one JSON file per data folder, and stores, clears and
 * finds a note by its document. Storing and clearing go through changeNotes, which takes the file
 * lock, reads the whole list with readNotes, applies the caller's change and writes the list back
 * with writeNotes only when something changed. Finding reads without the lock. A document is
 * matched by number and counter series through sameDocument, so a note of one kind in a shared
 * series also answers for the others. A file that cannot be read counts as empty when changing and
 * as an unknown outcome when finding.
 */
#include "document/fiscalpending.h"

#include "document/dockinds.h"
#include "foundation/filelock.h"
#include "foundation/jsondoc.h"
#include "foundation/options.h"
#include "foundation/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <functional>

namespace {

// None: no file; Read: every note parsed; Damaged: the file exists but could not be opened or
// holds no valid list.
enum class Read { None, Read, Damaged };

const char *outcomeName(PendingReceipt::Outcome outcome)
{
    // Any outcome other than Printed is written as "unknown", which readNotes reads back as
    // Unknown.
    return outcome == PendingReceipt::Outcome::Printed ? "printed" : "unknown";
}

QString memberText(const JsonValue &o, const char *name)
{
    const JsonValue *v = o.find(QLatin1String(name));
    // A missing member yields an empty string, which the checks on kind and number then reject.
    return v ? v->text() : QString();
}

Read readNotes(const QString &folder, QList<PendingReceipt> &notes, QString *error)
{
    // Cleared first so the caller never keeps notes from an earlier read, even when the result is
    // Damaged.
    notes.clear();
    const QString path = FiscalPendingPath(folder);
    if (!QFileInfo::exists(path))
        return Read::None;
    QFile file(path);
    QString why;
    if (!openRegularFile(file, &why)) {
        if (error)
            *error = why;
        return Read::Damaged;
    }
    QString parseError;
    const std::optional<JsonValue> document = JsonValue::parse(file.readAll(), &parseError);
    // A root that is not an object, or that lacks an array named "receipts", counts as damaged.
    const JsonValue *receipts = document && document->isObject() ? document->find(QStringLiteral("receipts")) : nullptr;
    if (!receipts || !receipts->isArray()) {
        if (error)
            *error = !document ? parseError : QStringLiteral("no list of receipts");
        return Read::Damaged;
    }
    for (const JsonValue &element : receipts->elements()) {
        bool kindOk = false;
        PendingReceipt note;
        note.kind = memberText(element, "kind").toInt(&kindOk);
        note.number = memberText(element, "number");
        // One bad element damages the whole file instead of being skipped: kind must be a whole
        // number from 0 to btTradeDocument and number must not be empty.
        if (!element.isObject() || !kindOk || note.kind < 0 || note.kind > btTradeDocument || note.number.isEmpty()) {
            if (error)
                *error = QStringLiteral("a note without its document");
            return Read::Damaged;
        }
        // Only the exact text "1" marks a reversal and only "printed" marks a printed outcome;
        // anything else reads as no reversal and Unknown.
        note.reversal = memberText(element, "reversal") == QLatin1String("1");
        note.outcome = memberText(element, "outcome") == QLatin1String("printed") ? PendingReceipt::Outcome::Printed
                                                                                 : PendingReceipt::Outcome::Unknown;
        note.sent = memberText(element, "sent");
        notes << note;
    }
    return Read::Read;
}

bool sameDocument(const PendingReceipt &note, int kind, const QString &number)
{
    // Kinds from 0 to DocKindCount - 1 compare by their counter slot, so kinds sharing a counter
    // series match; kinds outside that range compare as raw numbers.
    const auto slot = [](int k) { return k >= 0 && k < DocKindCount ? counterSlot(TBrisolType(k)) : k; };
    return note.number == number && slot(note.kind) == slot(kind);
}

bool writeNotes(const QString &folder, const QList<PendingReceipt> &notes, QString *why)
{
    const QString path = FiscalPendingPath(folder);
    // An empty list removes the file instead of writing it, so no file means no notes.
    if (notes.isEmpty())
        return removeFileAtomically(path, why);
    JsonValue list = JsonValue::array();
    for (const PendingReceipt &note : notes) {
        JsonValue o = JsonValue::object();
        o.append(QStringLiteral("kind"), JsonValue::string(QString::number(note.kind)));
        o.append(QStringLiteral("number"), JsonValue::string(note.number));
        o.append(QStringLiteral("reversal"), JsonValue::string(note.reversal ? QStringLiteral("1") : QStringLiteral("0")));
        o.append(QStringLiteral("outcome"), JsonValue::string(QLatin1String(outcomeName(note.outcome))));
        o.append(QStringLiteral("sent"), JsonValue::string(note.sent));
        list.append(std::move(o));
    }
    JsonValue root = JsonValue::object();
    root.append(QStringLiteral("receipts"), std::move(list));
    return writeFileAtomically(path, root.toJson(), why);
}

// Reads the notes under the lock, lets `change` change them and writes them back.
bool changeNotes(const QString &folder, const std::function<void(QList<PendingReceipt> &)> &change, QString *why)
{
    // The lock is held until the function returns, so read, change and write form one step against
    // other copies of the program.
    DataFileLock lock(FiscalPendingPath(folder));
    if (!lock.acquire(why))
        return false;
    QList<PendingReceipt> notes;
    // A damaged file holds no note that can be named: it is replaced by what is noted now.
    const Read read = readNotes(folder, notes, nullptr);
    if (read == Read::Damaged)
        notes.clear();
    // Kept to skip the write when the change left the list as it was.
    const QList<PendingReceipt> before = notes;
    change(notes);
    // No write is needed when nothing changed, nor when there was no file and nothing was added; a
    // damaged file with an empty result still reaches writeNotes, which then removes it.
    if (read == Read::Read && notes == before)
        return true;
    if (read == Read::None && notes.isEmpty())
        return true;
    return writeNotes(folder, notes, why);
}

} // namespace

QString FiscalPendingPath(const QString &folder)
{
    return QDir(folder).filePath(QLatin1String(FiscalPendingFileName));
}

bool NotePendingReceipt(const QString &folder, const PendingReceipt &receipt, QString *error)
{
    QString why;
    const bool stored = changeNotes(
        folder,
        [&](QList<PendingReceipt> &notes) {
            // Any earlier note of the same document is dropped first, so each document holds at
            // most one note after this call.
            notes.removeIf([&](const PendingReceipt &n) { return sameDocument(n, receipt.kind, receipt.number); });
            notes << receipt;
        },
        &why);
    // The message is built only on failure and only when the caller passed a place for it.
    if (!stored && error)
        *error = InterfaceText("Фискалният бон не беше изпратен: бележката за него не може да бъде записана (%1: %2). "
                               "Моля, проверете папката на софтуера дали има забрана за запис.",
                               "The fiscal receipt was not sent: its note could not be written (%1: %2). "
                               "Please check whether the program folder can be written to.")
                     .arg(QDir::toNativeSeparators(FiscalPendingPath(folder)), why);
    return stored;
}

bool ClearPendingReceipt(const QString &folder, int kind, const QString &number, QString *error)
{
    QString why;
    const bool cleared = changeNotes(
        folder,
        [&](QList<PendingReceipt> &notes) {
            // Removing a note that is not there leaves the list unchanged, so nothing is written
            // and the call returns true.
            notes.removeIf([&](const PendingReceipt &n) { return sameDocument(n, kind, number); });
        },
        &why);
    if (!cleared && error)
        *error = InterfaceText("Бележката за фискалния бон не може да бъде изтрита (%1: %2).",
                               "The note of the fiscal receipt could not be removed (%1: %2).")
                     .arg(QDir::toNativeSeparators(FiscalPendingPath(folder)), why);
    return cleared;
}

std::optional<PendingReceipt> FindPendingReceipt(const QString &folder, int kind, const QString &number)
{
    QList<PendingReceipt> notes;
    const Read read = readNotes(folder, notes, nullptr);
    // An unreadable file answers with a note carrying the caller's kind and number and the default
    // outcome Unknown, so the caller asks before sending.
    if (read == Read::Damaged) {
        PendingReceipt unknown;
        unknown.kind = kind;
        unknown.number = number;
        return unknown;
    }
    // The first match is returned; NotePendingReceipt keeps at most one per document.
    for (const PendingReceipt &note : std::as_const(notes))
        if (sameDocument(note, kind, number))
            return note;
    return std::nullopt;
}
