#include "document/issuejournal.h"

#include "document/issuing.h"
#include "document/settingskeys.h"
#include "foundation/clientlist.h"
#include "foundation/filelock.h"
#include "foundation/options.h"
#include "foundation/settingswriter.h"
#include "foundation/textfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonValue text(const std::optional<QString> &value) { return value ? QJsonValue(*value) : QJsonValue(); }
QJsonValue bytes(const std::optional<QByteArray> &value)
{
    return value ? QJsonValue(QString::fromLatin1(value->toBase64())) : QJsonValue();
}
std::optional<QString> textOf(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}
std::optional<QByteArray> bytesOf(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return QByteArray::fromBase64(value.toString().toLatin1());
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
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parsed);
    const QJsonObject o = document.object();
    if (parsed.error != QJsonParseError::NoError || !o.value(QLatin1String("number")).isString()) {
        *error = parsed.error != QJsonParseError::NoError ? parsed.errorString() : QStringLiteral("no number");
        return Read::Damaged;
    }
    journal = IssueJournal{};
    journal.id = o.value(QLatin1String("id")).toString();
    journal.kind = o.value(QLatin1String("kind")).toInt();
    journal.number = o.value(QLatin1String("number")).toString();
    const QJsonObject counter = o.value(QLatin1String("counter")).toObject();
    journal.counterKey = counter.value(QLatin1String("key")).toString();
    journal.counterBefore = textOf(counter.value(QLatin1String("before")));
    journal.counterAfter = textOf(counter.value(QLatin1String("after")));
    const QString delivery = o.value(QLatin1String("delivery")).toString();
    journal.delivery = delivery == QLatin1String("paper") ? IssueJournal::Delivery::Paper
        : delivery == QLatin1String("file")               ? IssueJournal::Delivery::File
                                                          : IssueJournal::Delivery::None;
    const QJsonObject placed = o.value(QLatin1String("file")).toObject();
    journal.filePath = placed.value(QLatin1String("path")).toString();
    journal.fileDigest = QByteArray::fromHex(placed.value(QLatin1String("sha256")).toString().toLatin1());
    for (const QJsonValue &value : o.value(QLatin1String("archive")).toArray()) {
        const QJsonObject change = value.toObject();
        const QString name = change.value(QLatin1String("name")).toString();
        // Only the archive's own files, in the folder itself: the journal names no other.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
            || name.startsWith(QLatin1Char('.'))) {
            *error = QStringLiteral("a file outside the archive");
            return Read::Damaged;
        }
        journal.archive.append(ArchiveFileChange{name, bytesOf(change.value(QLatin1String("before"))),
                                                 bytesOf(change.value(QLatin1String("after"))).value_or(QByteArray())});
    }
    if (o.value(QLatin1String("client")).isArray()) {
        QStringList client;
        for (const QJsonValue &value : o.value(QLatin1String("client")).toArray())
            client << value.toString();
        while (client.size() < 6)
            client << QString();
        journal.client = client;
    }
    return Read::Read;
}

// The file the issue put in place is there, with the bytes it wrote.
bool fileInPlace(const IssueJournal &journal)
{
    if (journal.filePath.isEmpty() || journal.fileDigest.isEmpty())
        return false;
    QFile file(journal.filePath);
    if (!openRegularFile(file))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return false;
    return hash.result() == journal.fileDigest;
}

QString settleError(const IssueJournal &journal, const QString &why)
{
    return InterfaceText("Издаването на документ № %1 беше прекъснато и не може да бъде довършено или отменено: %2",
                         "The issue of document No. %1 was interrupted and can be neither finished nor taken back: %2")
        .arg(journal.number, why);
}

} // namespace

QString IssueJournalPath(const QString &folder)
{
    return folder + QLatin1String(IssueJournalFileName);
}

bool WriteIssueJournal(const QString &folder, const IssueJournal &journal, QString *error)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), journal.id);
    o.insert(QLatin1String("kind"), journal.kind);
    o.insert(QLatin1String("number"), journal.number);
    QJsonObject counter;
    counter.insert(QLatin1String("key"), journal.counterKey);
    counter.insert(QLatin1String("before"), text(journal.counterBefore));
    counter.insert(QLatin1String("after"), text(journal.counterAfter));
    o.insert(QLatin1String("counter"), counter);
    o.insert(QLatin1String("delivery"), QLatin1String(deliveryName(journal.delivery)));
    if (journal.delivery == IssueJournal::Delivery::File) {
        QJsonObject placed;
        placed.insert(QLatin1String("path"), journal.filePath);
        placed.insert(QLatin1String("sha256"), QString::fromLatin1(journal.fileDigest.toHex()));
        o.insert(QLatin1String("file"), placed);
    }
    QJsonArray archive;
    for (const ArchiveFileChange &change : journal.archive) {
        QJsonObject c;
        c.insert(QLatin1String("name"), change.name);
        c.insert(QLatin1String("before"), bytes(change.before));
        c.insert(QLatin1String("after"), bytes(change.after));
        archive.append(c);
    }
    o.insert(QLatin1String("archive"), archive);
    if (journal.client)
        o.insert(QLatin1String("client"), QJsonArray::fromStringList(*journal.client));
    const QString path = IssueJournalPath(folder);
    QString why;
    if (writeFileAtomically(path, QJsonDocument(o).toJson(QJsonDocument::Compact), &why))
        return true;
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
    const Read read = readJournal(folder, journal, &why);
    if (read == Read::None)
        return settled;
    if (read == Read::Damaged) {
        settled.status = SettledIssue::Failed;
        settled.error = InterfaceText("Бележката за прекъснато издаване е повредена (%1: %2).",
                                      "The note of an interrupted issue is damaged (%1: %2).")
                            .arg(QDir::toNativeSeparators(IssueJournalPath(folder)), why);
        return settled;
    }
    settled.kind = journal.kind;
    settled.number = journal.number;
    settled.counterKey = journal.counterKey;
    // Pages that may have gone out carry their number, and a file in place has its record:
    // such an issue is finished. Otherwise nothing went out, and nothing of it may count.
    const bool finish = journal.delivery == IssueJournal::Delivery::Paper
        || (journal.delivery == IssueJournal::Delivery::File && fileInPlace(journal));
    settled.used = finish;
    const auto failed = [&](const QString &error) {
        settled.status = SettledIssue::Failed;
        settled.error = settleError(journal, error);
        return settled;
    };

    if (!journal.archive.isEmpty()) {
        DataFileLock lock(ArchiveIndexPath(folder));
        if (!lock.acquire(&why))
            return failed(why);
        if (!WriteArchiveFiles(folder, journal.archive, !finish, &why))
            return failed(why);
    }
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
                    if (!(stored && ParseWholeNumber(*stored, now) && ParseWholeNumber(after, mine) && now >= mine))
                        value = after;
                } else if (stored == after && before) {
                    value = before;
                }
                wanted = value;
                return value;
            });
        if (status == SettingsWriteStatus::Written)
            settled.counter = wanted;
        // A number that cannot be stored as used holds the journal back; a counter that
        // cannot be set back only skips a number.
        if (finish && status != SettingsWriteStatus::Written && status != SettingsWriteStatus::Declined)
            return failed(SettingNotSavedReason(status, SystemOptions.SystemLanguage));
    }
    if (finish && journal.client) {
        const QStringList &c = *journal.client;
        QString ignored; // kept in the list in memory, and stored with the next client saved
        (void)SaveClient(c.value(0), c.value(1), c.value(2), c.value(3), c.value(4), c.value(5), &ignored);
    }
    if (!RemoveIssueJournal(folder, &why))
        return failed(why);
    settled.status = finish ? SettledIssue::Finished : SettledIssue::Undone;
    return settled;
}

SettledIssue SettleLeftoverIssue(const QString &folder)
{
    if (!QFileInfo::exists(IssueJournalPath(folder)))
        return SettledIssue{};
    DataFileLock lock(IssueJournalPath(folder));
    if (!lock.acquire())
        return SettledIssue{};
    return SettleIssueJournal(folder);
}
