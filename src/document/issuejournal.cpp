/*
 * Records one document issue under way as a JSON journal in the data folder, and settles it after
 * an interruption by either finishing it or taking it back. WriteIssueJournal stores the counter
 * values, the archive file contents before and after, the delivery, the placed file's digest and
 * the client. readJournal parses them back, and IssueJournalNamesOnlyItsFiles rejects any journal
 * naming other files or settings. SettleIssueJournal decides through IssueWentOut whether the
 * issue counts, then writes archive files, counter and client to match. It removes the journal
 * only after every step succeeded, so a failure leaves it for the next try. SettleLeftoverIssue
 * and UnsettledForLockRefused deal with the journal's own lock.
 */
#include "document/issuejournal.h"

#include "document/issuing.h"
#include "document/settingskeys.h"
#include "foundation/clientlist.h"
#include "foundation/filelock.h"
#include "foundation/jsondoc.h"
#include "foundation/options.h"
#include "foundation/settingswriter.h"
#include "foundation/textfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// An absent value is written as JSON null, which textOf and bytesOf read back as nullopt, keeping
// "no value" apart from an empty one.
JsonValue text(const std::optional<QString> &value) { return value ? JsonValue::string(*value) : JsonValue::null(); }
JsonValue bytes(const std::optional<QByteArray> &value)
{
    // Bytes are stored as Base64 text because JSON strings hold text.
    return value ? JsonValue::string(QString::fromLatin1(value->toBase64())) : JsonValue::null();
}
// A member of `o`; a null value when there is none.
const JsonValue &member(const JsonValue &o, const char *name)
{
    // A static default value gives member a reference to return when the name is missing, so
    // callers need no null checks.
    static const JsonValue none;
    const JsonValue *found = o.find(QLatin1String(name));
    return found ? *found : none;
}
std::optional<QString> textOf(const JsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.text()) : std::nullopt;
}
std::optional<QByteArray> bytesOf(const JsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return QByteArray::fromBase64(value.text().toLatin1());
}

const char *deliveryName(IssueJournal::Delivery delivery)
{
    switch (delivery) {
    case IssueJournal::Delivery::Paper:
        return "paper";
    case IssueJournal::Delivery::File:
        return "file";
    case IssueJournal::Delivery::None:
        break;
    }
    // Delivery::None, and any value outside the enum, ends up as "none".
    return "none";
}

enum class Read { None, Read, Damaged };

Read readJournal(const QString &folder, IssueJournal &journal, QString *error)
{
    const QString path = IssueJournalPath(folder);
    if (!QFileInfo::exists(path))
        return Read::None;
    QFile file(path);
    QString why;
    if (!openRegularFile(file, &why)) {
        *error = why;
        return Read::Damaged;
    }
    QString parseError;
    const std::optional<JsonValue> document = JsonValue::parse(file.readAll(), &parseError);
    // The journal counts as damaged only when it cannot be parsed, is not an object or lacks a
    // string "number"; the other members are read without such checks.
    if (!document || !document->isObject() || !member(*document, "number").isString()) {
        *error = !document ? parseError : QStringLiteral("no number");
        return Read::Damaged;
    }
    const JsonValue &o = *document;
    // Reset so no field of an earlier value survives into the parsed journal.
    journal = IssueJournal{};
    journal.id = member(o, "id").text();
    journal.kind = member(o, "kind").text().toInt();
    journal.number = member(o, "number").text();
    const JsonValue &counter = member(o, "counter");
    journal.counterKey = member(counter, "key").text();
    journal.counterBefore = textOf(member(counter, "before"));
    journal.counterAfter = textOf(member(counter, "after"));
    const QString delivery = member(o, "delivery").text();
    // Any delivery text other than "paper" or "file" reads as None.
    journal.delivery = delivery == QLatin1String("paper") ? IssueJournal::Delivery::Paper
        : delivery == QLatin1String("file")               ? IssueJournal::Delivery::File
                                                          : IssueJournal::Delivery::None;
    const JsonValue &placed = member(o, "file");
    journal.filePath = member(placed, "path").text();
    // The hex digest is turned back into raw bytes so fileInPlace can compare it with the hash
    // result directly.
    journal.fileDigest = QByteArray::fromHex(member(placed, "sha256").text().toLatin1());
    for (const JsonValue &change : member(o, "archive").elements()) {
        const QString name = member(change, "name").text();
        // A missing or null "before" stays nullopt, while a missing or null "after" becomes empty
        // bytes.
        journal.archive.append(ArchiveFileChange{name, bytesOf(member(change, "before")),
                                                 bytesOf(member(change, "after")).value_or(QByteArray())});
    }
    if (member(o, "client").isArray()) {
        QStringList client;
        for (const JsonValue &value : member(o, "client").elements())
            client << value.text();
        // A shorter array is padded to six fields, the count that SaveClient and ClientLine take
        // in settleClient.
        while (client.size() < 6)
            client << QString();
        journal.client = client;
    }
    // client_before counts as known whenever the member is present, even as null; null then leaves
    // clientBefore without text.
    if (const JsonValue *before = o.find(QStringLiteral("client_before"))) {
        journal.clientBeforeKnown = true;
        journal.clientBefore = textOf(*before);
    }
    // Even a well-formed journal is damaged when it names files or settings that no issue writes,
    // so settling never writes them.
    if (!IssueJournalNamesOnlyItsFiles(journal, error))
        return Read::Damaged;
    return Read::Read;
}

// The file the issue put in place is there, with the bytes it wrote.
bool fileInPlace(const IssueJournal &journal)
{
    // Without a path or digest there is nothing to compare, so the file counts as not in place.
    if (journal.filePath.isEmpty() || journal.fileDigest.isEmpty())
        return false;
    QFile file(journal.filePath);
    if (!openRegularFile(file))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read failure while hashing also counts as not in place.
    if (!hash.addData(&file))
        return false;
    return hash.result() == journal.fileDigest;
}

QString damagedJournalError(const QString &folder, const QString &why)
{
    return InterfaceText("Бележката за прекъснато издаване е повредена (%1: %2).",
                         "The note of an interrupted issue is damaged (%1: %2).")
        .arg(QDir::toNativeSeparators(IssueJournalPath(folder)), why);
}

// Stores the client of a finished issue, or takes back the one a taken-back issue saved.
// False with the reason in *why: the journal stays for the next try.
bool settleClient(const IssueJournal &journal, bool finish, QString *why)
{
    // Called only when journal.client holds a value.
    const QStringList &c = *journal.client;
    QString error;
    if (finish) {
        // Finishing stores the six client fields; taking back passes the client's line and what
        // the list held before to TakeBackClient.
        if (SaveClient(c.value(0), c.value(1), c.value(2), c.value(3), c.value(4), c.value(5), &error))
            return true;
    } else {
        // A journal that does not say what the list held before leaves the client.
        if (!journal.clientBeforeKnown
            || TakeBackClient(ClientLine(c.value(0), c.value(1), c.value(2), c.value(3), c.value(4), c.value(5)),
                              journal.clientBefore, &error))
            return true;
    }
    *why = InterfaceText("клиентът \"%1\" не може да бъде %2 %3 (%4). Моля, проверете папката на софтуера дали "
                         "има забрана за запис.",
                         "the client \"%1\" could not be %2 %3 (%4). Please check whether the program folder can "
                         "be written to.")
               .arg(c.value(2),
                    finish ? InterfaceText("записан в", "stored in") : InterfaceText("премахнат от", "taken out of"),
                    QDir::toNativeSeparators(DataFiles.ClientsFileName), error);
    return false;
}

QString settleError(const IssueJournal &journal, const QString &why)
{
    return InterfaceText("Издаването на документ № %1 беше прекъснато и не може да бъде довършено или отменено: %2",
                         "The issue of document No. %1 was interrupted and can be neither finished nor taken back: %2")
        .arg(journal.number, why);
}

} // namespace

bool IssueJournalNamesOnlyItsFiles(const IssueJournal &journal, QString *why)
{
    // The one place that writes whatever a journal names: a journal that names any other
    // file or setting is no issue's, and nothing of it is written.
    static const QRegularExpression monthFile(QStringLiteral("^(\\d{4}-\\d{2})\\.txt$"));
    // Each archive change must name the document numbers file or a month file of four digits, a
    // dash, two digits and ".txt" whose month IsArchiveMonth accepts.
    for (const ArchiveFileChange &change : journal.archive) {
        const QRegularExpressionMatch month = monthFile.match(change.name);
        if (change.name == QLatin1String(DocNumbersFileName) || (month.hasMatch() && IsArchiveMonth(month.captured(1))))
            continue;
        if (why)
            *why = InterfaceText("тя назовава файла \"%1\", който издаването на документ не записва",
                                 "it names the file \"%1\", which no issue of a document writes")
                       .arg(change.name);
        return false;
    }
    // An empty key means the journal touches no counter, and its counter values go unchecked.
    if (!journal.counterKey.isEmpty()) {
        if (journal.counterKey != CounterKey(journal.kind)) {
            if (why)
                *why = InterfaceText("тя назовава настройката \"%1\", която не е броячът на документа",
                                     "it names the setting \"%1\", which is not the counter of the document")
                           .arg(journal.counterKey);
            return false;
        }
        // An issue stores only a whole number as its counter.
        if (journal.counterAfter && !IsWholeNumber(*journal.counterAfter)) {
            if (why)
                *why = InterfaceText("броячът \"%1\" в нея не е цяло число", "its counter \"%1\" is no whole number")
                           .arg(*journal.counterAfter);
            return false;
        }
    }
    return true;
}

QString IssueJournalPath(const QString &folder)
{
    // Joined by plain concatenation, so the folder must already end with a separator.
    return folder + QLatin1String(IssueJournalFileName);
}

bool WriteIssueJournal(const QString &folder, const IssueJournal &journal, QString *error)
{
    JsonValue o = JsonValue::object();
    o.append(QStringLiteral("id"), JsonValue::string(journal.id));
    o.append(QStringLiteral("kind"), JsonValue::number(QString::number(journal.kind)));
    o.append(QStringLiteral("number"), JsonValue::string(journal.number));
    JsonValue counter = JsonValue::object();
    counter.append(QStringLiteral("key"), JsonValue::string(journal.counterKey));
    counter.append(QStringLiteral("before"), text(journal.counterBefore));
    counter.append(QStringLiteral("after"), text(journal.counterAfter));
    o.append(QStringLiteral("counter"), std::move(counter));
    o.append(QStringLiteral("delivery"), JsonValue::string(QLatin1String(deliveryName(journal.delivery))));
    // The file member is written only for a file delivery; for other deliveries readJournal leaves
    // path and digest empty, and fileInPlace treats those as not in place.
    if (journal.delivery == IssueJournal::Delivery::File) {
        JsonValue placed = JsonValue::object();
        placed.append(QStringLiteral("path"), JsonValue::string(journal.filePath));
        placed.append(QStringLiteral("sha256"), JsonValue::string(QString::fromLatin1(journal.fileDigest.toHex())));
        o.append(QStringLiteral("file"), std::move(placed));
    }
    JsonValue archive = JsonValue::array();
    for (const ArchiveFileChange &change : journal.archive) {
        JsonValue c = JsonValue::object();
        c.append(QStringLiteral("name"), JsonValue::string(change.name));
        c.append(QStringLiteral("before"), bytes(change.before));
        c.append(QStringLiteral("after"), bytes(change.after));
        archive.append(std::move(c));
    }
    o.append(QStringLiteral("archive"), std::move(archive));
    // client_before is written only with a client and only when known, because on reading its
    // presence alone marks it known.
    if (journal.client) {
        JsonValue client = JsonValue::array();
        for (const QString &field : *journal.client)
            client.append(JsonValue::string(field));
        o.append(QStringLiteral("client"), std::move(client));
        if (journal.clientBeforeKnown)
            o.append(QStringLiteral("client_before"), text(journal.clientBefore));
    }
    const QString path = IssueJournalPath(folder);
    QString why;
    if (writeFileAtomically(path, o.toJson(), &why))
        return true;
    // On failure the caller must not issue the document, as the message tells the user.
    if (error)
        *error = InterfaceText("Документът не беше издаден: бележката за издаването не може да бъде записана (%1: %2). "
                               "Моля, проверете папката на софтуера дали има забрана за запис.",
                               "The document was not issued: the note of the issue could not be written (%1: %2). "
                               "Please check whether the program folder can be written to.")
                     .arg(QDir::toNativeSeparators(path), why);
    return false;
}

bool RemoveIssueJournal(const QString &folder, QString *error)
{
    const QString path = IssueJournalPath(folder);
    QString why;
    if (removeFileAtomically(path, &why))
        return true;
    if (error)
        *error = InterfaceText("Бележката за издаването не може да бъде изтрита (%1: %2).",
                               "The note of the issue could not be removed (%1: %2).")
                     .arg(QDir::toNativeSeparators(path), why);
    return false;
}

SettledIssue SettleIssueJournal(const QString &folder)
{
    SettledIssue settled;
    IssueJournal journal;
    QString why;
    // SettleLeftoverIssue calls this while holding the journal's lock; the archive lock is taken
    // here.
    const Read read = readJournal(folder, journal, &why);
    // No journal: an empty SettledIssue with its default status.
    if (read == Read::None)
        return settled;
    // A damaged journal is reported but not removed, so it stays until it can be read.
    if (read == Read::Damaged) {
        settled.status = SettledIssue::Failed;
        settled.error = damagedJournalError(folder, why);
        return settled;
    }
    settled.kind = journal.kind;
    settled.number = journal.number;
    settled.counterKey = journal.counterKey;
    // Pages that may have gone out carry their number, and a file in place has its record:
    // such an issue is finished. Otherwise nothing went out, and nothing of it may count.
    const bool finish = IssueWentOut(journal);
    settled.used = finish;
    // Every failure returns before the journal is removed, so it stays on disk for the next try.
    const auto failed = [&](const QString &error) {
        settled.status = SettledIssue::Failed;
        settled.error = settleError(journal, error);
        return settled;
    };

    // Archive files are written under the archive index lock; the third argument is true when the
    // issue is taken back.
    if (!journal.archive.isEmpty()) {
        DataFileLock lock(ArchiveIndexPath(folder));
        if (!lock.acquire(&why))
            return failed(why);
        if (!WriteArchiveFiles(folder, journal.archive, !finish, &why))
            return failed(why);
    }
    // A counter is settled only when the journal holds both a key and a value after the issue.
    if (!journal.counterKey.isEmpty() && journal.counterAfter) {
        const QString after = *journal.counterAfter;
        const std::optional<QString> before = journal.counterBefore;
        std::optional<QString> wanted;
        const SettingsWriteStatus status = UpdateSetting(
            settingSectionName(SettingSection::Settings), journal.counterKey, [&](const std::optional<QString> &stored) {
                settled.counter = stored;
                std::optional<QString> value;
                if (finish) {
                    // The counter never goes back: stored at or past the number, it stays.
                    qint64 now = 0, mine = 0;
                    // Example: stored "57", after "56": 57 >= 56, so the counter stays. Stored
                    // "55", missing or not a whole number: it is set to "56".
                    if (!(stored && ParseWholeNumber(*stored, now) && ParseWholeNumber(after, mine) && now >= mine))
                        value = after;
                } else if (stored == after && before) {
                    value = before;
                }
                wanted = value;
                return value;
            });
        // Only a written value replaces the one read in the report; otherwise settled.counter
        // keeps what was stored.
        if (status == SettingsWriteStatus::Written)
            settled.counter = wanted;
        // A number that cannot be stored as used, or set back, holds the journal back for
        // the next try: a counter left ahead would skip a number of the series.
        if (status != SettingsWriteStatus::Written && status != SettingsWriteStatus::Declined)
            return failed(SettingNotSavedReason(status, SystemOptions.SystemLanguage));
    }
    // The client comes after archive and counter; a failure here keeps the journal, so a later try
    // starts again from the archive.
    if (journal.client && !settleClient(journal, finish, &why))
        return failed(why);
    if (!RemoveIssueJournal(folder, &why))
        return failed(why);
    // Reached only when every step succeeded and the journal is gone.
    settled.status = finish ? SettledIssue::Finished : SettledIssue::Undone;
    return settled;
}

SettledIssue SettleLeftoverIssue(const QString &folder)
{
    // The existence check returns early when there is no journal, before any lock is taken.
    if (!QFileInfo::exists(IssueJournalPath(folder)))
        return SettledIssue{};
    // Not waited for: the readers take an issue under way as it was before it began.
    DataFileLock lock(IssueJournalPath(folder));
    if (lock.acquire(nullptr, 0))
        return SettleIssueJournal(folder);
    // Another copy holds the lock and is working on the journal, so this copy reports nothing.
    if (lock.heldByAnother())
        return SettledIssue{};
    // The lock could not be taken for another reason, such as the lock file not being creatable.
    return UnsettledForLockRefused(folder);
}

std::optional<IssueJournal> ReadIssueJournal(const QString &folder, QString *error)
{
    IssueJournal journal;
    QString why;
    switch (readJournal(folder, journal, &why)) {
    case Read::None:
        // No journal gives nullopt with an empty error, so callers tell absence from damage by the
        // error text.
        if (error)
            error->clear();
        return std::nullopt;
    case Read::Damaged:
        if (error)
            *error = damagedJournalError(folder, why);
        return std::nullopt;
    case Read::Read:
        break;
    }
    return journal;
}

bool IssueWentOut(const IssueJournal &journal)
{
    // Paper counts as out once recorded; a file only while it is still at its path with the same
    // SHA-256 digest.
    return journal.delivery == IssueJournal::Delivery::Paper
        || (journal.delivery == IssueJournal::Delivery::File && fileInPlace(journal));
}

SettledIssue UnsettledForLockRefused(const QString &folder)
{
    SettledIssue settled;
    // Failed is set first so every path except the settled-meanwhile one reports failure.
    settled.status = SettledIssue::Failed;
    QString damage;
    const std::optional<IssueJournal> journal = ReadIssueJournal(folder, &damage);
    if (!journal) {
        if (damage.isEmpty())
            return SettledIssue{}; // settled meanwhile by the copy that could
        settled.error = damage;
        return settled;
    }
    settled.kind = journal->kind;
    settled.number = journal->number;
    settled.counterKey = journal->counterKey;
    // Decided the same way as in settling, so the message says whether the document counts as
    // issued.
    settled.used = IssueWentOut(*journal);
    const QString lockFile = QDir::toNativeSeparators(IssueJournalPath(folder) + QStringLiteral(".lock"));
    settled.error =
        InterfaceText("Издаването на документ № %1 беше прекъснато и не може да бъде довършено или отменено сега: "
                      "файлът за заключване \"%2\" не може да бъде създаден. Дотогава документът %3 и нов документ "
                      "не може да бъде издаден. Моля, проверете дали в папката на програмата може да се записва "
                      "(права за запис, свободно място на диска) и опитайте отново.",
                      "The issue of document No. %1 was interrupted and can be neither finished nor taken back now: "
                      "the lock file \"%2\" cannot be created. Until then the document %3 and no new document can "
                      "be issued. Please check that the program's folder can be written to (write permission, free "
                      "disk space) and try again.")
            .arg(journal->number, lockFile,
                 settled.used ? InterfaceText("се счита за издаден", "counts as issued")
                              : InterfaceText("не се счита за издаден", "does not count as issued"));
    return settled;
}
