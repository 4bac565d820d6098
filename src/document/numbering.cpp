#include "document/numbering.h"

#include "document/issueview.h"
#include "document/settingskeys.h"
#include "foundation/clientlist.h"
#include "foundation/filelock.h"
#include "foundation/options.h"
#include "foundation/settingswriter.h"
#include "foundation/texthelpers.h"

#include <QUuid>

CounterWrite DecideCounterWrite(const QString &shown, const std::optional<QString> &stored, const QString &seen,
                                bool again)
{
    CounterWrite decision{std::nullopt, shown, shown, NumberCheck::Free};
    if (again) {
        // A document issued again keeps its number, and the counter never goes back; the
        // next new document continues after the last issued number.
        qint64 mine = 0, theirs = 0;
        if (stored && ParseWholeNumber(*stored, theirs) && ParseWholeNumber(shown, mine) && theirs >= mine)
            decision.slotNumber = *stored;
        else
            decision.write = shown;
        return decision;
    }
    const NumberCheck check = CheckDocumentNumber(shown, stored, seen);
    decision.status = check.status;
    if (check.status != NumberCheck::Free)
        decision.number = decision.slotNumber = check.next;
    decision.write = decision.number;
    return decision;
}

TNumbering::TNumbering() { reset(); }

void TNumbering::reset()
{
    LastNumbers.fill(QStringLiteral("1"));
    m_lastIssued.fill(QString());
}

void TNumbering::readCounter(int slot, const QString &next, const QString &lastIssued)
{
    LastNumbers[size_t(slot)] = next;
    m_lastIssued[size_t(slot)] = lastIssued;
}

QString TNumbering::offer(int slot)
{
    QString &number = LastNumbers[size_t(slot)];
    number = NumberToOffer(number, m_lastIssued[size_t(slot)]);
    return number;
}

bool TNumbering::readStored(const QString &key, std::optional<QString> &stored)
{
    // An issue under way in another copy, or one that cannot be settled now, counts as every
    // reader takes it (issueview.h): the counter it stored is not read before it is settled.
    const QString folder = DataFiles.DataFolder;
    for (int attempt = 0; attempt < IssueReadAttempts; ++attempt) {
        const IssueReadView view = ViewIssueForReading(folder);
        const SettingsWriteStatus status =
            UpdateSetting(settingSectionName(SettingSection::Settings), key, [&](const std::optional<QString> &now) {
                stored = now;
                return std::optional<QString>();
            });
        if (status != SettingsWriteStatus::Declined)
            return false;
        if (!view.current(folder))
            continue;
        stored = view.counter(key, stored);
        return true;
    }
    return false;
}

QString TNumbering::offerForNewDocument(int slot, const QString &shown, bool advance)
{
    QString number = shown;
    const QString key = CounterKey(slot);
    if (advance && !key.isEmpty()) {
        // The slot holds the number this window offered or tried to issue last, which
        // need not be the last one issued (after a start, a reopened document, a failed
        // write): the series continues after what is stored. A number on paper whose
        // counter could not be stored yet is stored first (the issue journal holds it); while
        // it cannot be, the series continues after it all the same, as the counter is read.
        std::optional<QString> stored;
        if (readStored(key, stored) && stored && IsWholeNumber(*stored))
            m_lastIssued[size_t(slot)] = *stored;
        if (const auto next = NextDocumentNumber(m_lastIssued[size_t(slot)]))
            number = *next;
        LastNumbers[size_t(slot)] = number;
        return number;
    }
    if (advance) {
        if (const auto next = NextDocumentNumber(number)) {
            number = *next;
            LastNumbers[size_t(slot)] = number;
        }
    }
    // The slot may still hold a number issued since (the counter was switched off
    // before): the series never offers it twice.
    const QString offered = NumberToOffer(number, m_lastIssued[size_t(slot)]);
    if (offered != number) {
        number = offered;
        LastNumbers[size_t(slot)] = number;
    }
    return number;
}

TNumbering::Look TNumbering::look(int kindIndex, const QString &shown)
{
    Look result;
    const QString key = CounterKey(kindIndex);
    if (key.isEmpty() || !IsWholeNumber(shown))
        return result;
    std::optional<QString> stored;
    if (!readStored(key, stored))
        return result;
    const size_t slot = size_t(counterSlot(TBrisolType(kindIndex)));
    result.check = CheckDocumentNumber(shown, stored, m_lastIssued[slot]);
    result.stored = stored.value_or(QString());
    if (stored)
        m_lastIssued[slot] = *stored;
    return result;
}

TNumbering::Commit TNumbering::commitIssued(int kindIndex, const QString &shown, bool again,
                                            const std::function<bool(const QString &)> &beforeWrite)
{
    Commit result;
    result.number = shown;
    const QString key = CounterKey(kindIndex);
    if (key.isEmpty() || !IsWholeNumber(shown))
        return result;
    // Another copy of the program may have issued this number meanwhile: the stored
    // counter is read and written under the settings lock, and a number taken since
    // this copy last looked is replaced by the next free one before anything prints.
    const size_t slot = size_t(counterSlot(TBrisolType(kindIndex)));
    CounterWrite decision{std::nullopt, shown, shown, NumberCheck::Free};
    const SettingsWriteStatus status = UpdateSetting(
        settingSectionName(SettingSection::Settings), key, [&](const std::optional<QString> &stored) {
            decision = DecideCounterWrite(shown, stored, m_lastIssued[slot], again);
            m_counterInCommit = stored;
            m_counterWriteInCommit = decision.write;
            const bool refused = beforeWrite && !beforeWrite(decision.number);
            if (refused) {
                result.refused = true;
                return std::optional<QString>();
            }
            return decision.write;
        });
    if (result.refused) {
        result.written = false;
        return result;
    }
    LastNumbers[slot] = decision.slotNumber;
    result.number = decision.number;
    result.status = decision.number == shown                                 ? Commit::Committed
        : decision.status == NumberCheck::TakenByAnotherCopy ? Commit::TakenByAnotherCopy
                                                             : Commit::AlreadyIssued;
    result.written = status == SettingsWriteStatus::Written || status == SettingsWriteStatus::Declined;
    result.counterWrite = status;
    if (result.written) {
        m_lastIssued[slot] = LastNumbers[slot];
        // Another document than the one remembered has no record of its own yet (the
        // archive written before the counter already remembered this one with its month).
        if (!issued.is(kindIndex, result.number))
            issued = IssuedDocument{kindIndex, result.number, QString(), false, {}};
    }
    return result;
}

ArchiveResult TNumbering::archive(const Document &doc, const QString &folder, const QString &replacing)
{
    const int kindIndex = int(doc.kind);
    const bool own = issued.is(kindIndex, doc.number);
    const std::optional<QStringList> mayReplace = replaceable(doc, replacing);
    const ArchiveResult result = ArchiveDocument(doc, folder, own ? issued.month : QString(),
                                                 own ? ArchiveOwner::Own : ArchiveOwner::Another, mayReplace);
    if (result.written) {
        const QString month = own && !result.ok ? issued.month : ArchiveMonthOfDate(doc.date);
        // A write that stopped halfway may have left the earlier record the one that counts.
        QStringList records{result.record};
        if (!result.ok && mayReplace)
            records += *mayReplace;
        issued = IssuedDocument{kindIndex, doc.number, month, own && issued.reopened, records};
    }
    return result;
}

SettledIssue TNumbering::settleLeftoverIssue(const QString &folder, bool *counterRead)
{
    const IssueReadView view = ViewIssueForReading(folder);
    if (counterRead)
        *counterRead = false;
    const auto readSlot = [&](const QString &key, const std::optional<QString> &counter) {
        for (int slot = 0; slot < DocKindCount; ++slot) {
            if (key.isEmpty() || CounterKey(slot) != key || !counter)
                continue;
            if (const auto next = NextDocumentNumber(*counter)) {
                readCounter(slot, *next, *counter);
                if (counterRead)
                    *counterRead = true;
            }
            break;
        }
    };
    const SettledIssue &settled = view.settled;
    if (settled.status == SettledIssue::Finished || settled.status == SettledIssue::Undone) {
        readSlot(settled.counterKey, settled.counter);
    } else if (view.status == IssueReadView::Open && !view.counterKey().isEmpty()) {
        // The start read the counter as stored: one that an issue under way stored, or one
        // that a leftover issue will store, is taken as every reader takes it.
        std::optional<QString> stored;
        if (readStored(view.counterKey(), stored) && stored && IsWholeNumber(*stored))
            readSlot(view.counterKey(), stored);
    }
    return settled;
}

TNumbering::Issue TNumbering::issue(const IssueRequest &request)
{
    Issue result;
    const Document &doc = request.doc;
    result.number = doc.number;
    const QString folder = request.folder.isEmpty() ? DataFiles.DataFolder : request.folder;
    // Last: the file goes in place once everything about it is stored.
    const auto finish = [&] {
        if (!result.delivered || !request.finish || !request.deliver)
            return;
        if (!request.finish(&result.error)) {
            result.delivered = false;
            result.status = Issue::NotPutInPlace;
        }
    };
    // A cancelled document goes out and stores nothing.
    if (doc.cancelled) {
        if (request.deliver && !request.deliver(doc, &result.error)) {
            result.status = Issue::NotDelivered;
            return result;
        }
        result.delivered = true;
        finish();
        return result;
    }

    // One issue at a time on a data folder, and a leftover one settled first: its number
    // may be on paper, and its records are no document until it is settled.
    QString why;
    DataFileLock issueLock(IssueJournalPath(folder));
    // Another copy that is issuing is waited for; a lock that cannot be made is told at once.
    if (!issueLock.acquire(&why, 0) && (!issueLock.heldByAnother() || !issueLock.acquire(&why))) {
        if (!issueLock.heldByAnother()) {
            // No lock file can be made (a full disk, a folder that refuses writes): an issue
            // left behind cannot be settled either, and the user is told which and what to do.
            if (const SettledIssue leftover = UnsettledForLockRefused(folder); leftover.status == SettledIssue::Failed) {
                result.status = Issue::NotDelivered;
                result.error = leftover.error;
                return result;
            }
            // Neither can the counter be stored, and the user is told so.
            result.status = Issue::CounterNotWritten;
            result.counterWrite = SettingsWriteStatus::NotWritten;
            result.error = why;
            return result;
        }
        result.status = Issue::NotDelivered;
        result.error = InterfaceText("Документът не беше издаден: друго копие на програмата издава документ в момента (%1).",
                                     "The document was not issued: another copy of the program is issuing a document "
                                     "right now (%1).")
                           .arg(why);
        return result;
    }
    if (const SettledIssue leftover = SettleIssueJournal(folder); leftover.status == SettledIssue::Failed) {
        result.status = Issue::NotDelivered;
        result.error = leftover.error;
        return result;
    }

    const int kindIndex = int(doc.kind);
    const IssuedDocument before = issued;
    const QString key = CounterKey(kindIndex);
    const bool counting = request.counter && !key.isEmpty() && IsWholeNumber(doc.number);
    const QString lastIssuedBefore = counting ? m_lastIssued[size_t(counterSlot(TBrisolType(kindIndex)))] : QString();
    const IssueJournal::Delivery delivery = !request.deliver ? IssueJournal::Delivery::None
        : request.withdraw                                  ? IssueJournal::Delivery::File
                                                            : IssueJournal::Delivery::Paper;
    const bool paper = delivery == IssueJournal::Delivery::Paper;
    IssueJournal journal;
    bool journaled = false;
    QList<ArchiveFileChange> archived; // the archive files written
    const auto withdraw = [&] {
        if (result.delivered && request.withdraw)
            request.withdraw();
        result.delivered = false;
    };
    // Takes back what the issue stored and drops its journal; what cannot be taken back now
    // the journal keeps, and the next issue or start takes it back.
    // `archiveLocked`: the caller holds the archive's lock already.
    const auto takeBack = [&](bool archiveLocked) {
        QString ignored;
        if (!archived.isEmpty()) {
            DataFileLock lock(ArchiveIndexPath(folder));
            if (!archiveLocked && !lock.acquire(&ignored))
                return;
            if (!WriteArchiveFiles(folder, archived, true, &ignored))
                return;
        }
        archived.clear();
        if (journaled && RemoveIssueJournal(folder, &ignored))
            journaled = false;
    };

    const auto deliverAndArchive = [&](const QString &number, const std::optional<QString> &counterBefore,
                                       const std::optional<QString> &counterAfter) {
        Document numbered = doc;
        numbered.number = number;
        result.number = number;
        DataFileLock archiveLock(ArchiveIndexPath(folder));
        std::optional<ArchivePlan> plan;
        if (request.archive && IsArchivedKind(doc.kind)) {
            if (!archiveLock.acquire(&why)) {
                result.status = Issue::ArchiveRefused;
                result.error = ArchiveWriteError(ArchiveIndexPath(folder), why);
                return false;
            }
            const bool own = issued.is(kindIndex, number);
            // Nothing goes out over a version of the document the user was not asked about:
            // the plan refuses it under the archive's lock, before the pages or the file.
            plan = PlanArchiveDocument(numbered, folder, own ? issued.month : QString(),
                                       own ? ArchiveOwner::Own : ArchiveOwner::Another,
                                       replaceable(numbered, request.replacing));
            if (!plan->result.ok) {
                result.status = plan->result.changed ? Issue::RecordChanged : Issue::ArchiveRefused;
                result.error = plan->result.error;
                return false;
            }
        }
        journal.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        journal.kind = kindIndex;
        journal.number = number;
        if (counting) {
            journal.counterKey = key;
            journal.counterBefore = counterBefore;
            journal.counterAfter = counterAfter;
        }
        journal.delivery = delivery;
        if (plan)
            journal.archive = plan->files;
        if (request.saveClient && IsWholeNumber(number))
            noteClient(journal, doc.client);
        const bool stores = !journal.archive.isEmpty() || journal.counterAfter || journal.client;
        const auto note = [&] {
            if (!stores || WriteIssueJournal(folder, journal, &result.error)) {
                journaled = stores;
                return true;
            }
            result.status = Issue::NotDelivered;
            return false;
        };
        // Paper is noted before the pages go out: once sent, they may be out whatever
        // follows, and their number stays used. A file is noted once it is made, with its
        // fingerprint; until it is in place nothing of it is out.
        if (delivery != IssueJournal::Delivery::File && !note())
            return false;
        if (request.deliver && !request.deliver(numbered, &result.error)) {
            result.status = Issue::NotDelivered;
            takeBack(true);
            return false;
        }
        result.delivered = true;
        if (delivery == IssueJournal::Delivery::File) {
            if (request.deliveredFile) {
                const DeliveredFile file = request.deliveredFile();
                journal.filePath = file.path;
                journal.fileDigest = file.digest;
            }
            if (!note()) {
                withdraw();
                return false;
            }
        }
        if (plan) {
            QString error;
            const bool written = WriteArchiveFiles(folder, plan->files, false, &error);
            archived = plan->files;
            if (!written) {
                result.error = error;
                if (paper) {
                    // The pages carry the number: it is stored as used, so the next document
                    // never prints it again; the record is not, as the user is told.
                    takeBack(true);
                    journal.archive.clear();
                    if (journal.counterAfter && !journaled)
                        journaled = WriteIssueJournal(folder, journal, &why);
                    result.status = Issue::NotArchived;
                    return true;
                }
                withdraw();
                takeBack(true);
                result.status = Issue::ArchiveRefused;
                return false;
            }
            if (plan->result.written) {
                const bool own = issued.is(kindIndex, number);
                issued = IssuedDocument{kindIndex, number, ArchiveMonthOfDate(doc.date), own && issued.reopened,
                                        QStringList{plan->result.record}};
            }
        }
        return true;
    };

    if (counting) {
        const Commit commit = commitIssued(kindIndex, doc.number, issued.is(kindIndex, doc.number),
                                           [&](const QString &number) {
                                               return deliverAndArchive(number, m_counterInCommit,
                                                                        m_counterWriteInCommit);
                                           });
        if (commit.refused) {
            issued = before;
            return result;
        }
        result.commit = commit.status;
        result.number = commit.number;
        if (!commit.written) {
            result.status = Issue::CounterNotWritten;
            result.counterWrite = commit.counterWrite;
            if (paper && result.delivered)
                return result; // the journal keeps the number for the next issue to store
            withdraw();
            takeBack(false);
            issued = before;
            return result;
        }
    } else if (!deliverAndArchive(doc.number, std::nullopt, std::nullopt)) {
        issued = before;
        return result;
    }

    if (request.saveClient && IsWholeNumber(result.number)) {
        const DocumentClient &c = doc.client;
        std::optional<QString> replaced;
        if (!SaveClient(c.eik, c.vat, c.name, c.address, c.face, c.receiver, &result.clientError, &replaced)) {
            if (result.clientError.isEmpty())
                result.clientError = QStringLiteral("?");
        } else if (journaled && journal.client && (!journal.clientBeforeKnown || journal.clientBefore != replaced)) {
            // Another copy stored this client since the journal noted it: taken back, the
            // issue puts back what the list held just before it.
            journal.clientBeforeKnown = true;
            journal.clientBefore = replaced;
            WriteIssueJournal(folder, journal, nullptr);
        }
    }
    finish();
    if (result.status == Issue::NotPutInPlace) {
        // The file could not be put in place: nothing of the document went out, and the
        // issue is taken back as a stop at this point is, so the user is told it was not issued.
        if (journaled)
            takeBackUnplaced(result, folder);
        if (result.status == Issue::NotPutInPlace) {
            if (request.withdraw)
                request.withdraw();
            issued = before;
            if (counting)
                m_lastIssued[size_t(counterSlot(TBrisolType(kindIndex)))] = lastIssuedBefore;
        }
        return result;
    }
    if (journaled && !RemoveIssueJournal(folder, &why) && delivery == IssueJournal::Delivery::None) {
        // Nothing went out yet, and the journal left behind would take the issue back at
        // the next start: it is taken back now, and the user told it was not issued.
        SettleIssueJournal(folder);
        issued = before;
        result.delivered = false;
        result.status = Issue::NotDelivered;
        result.error = why;
    }
    return result;
}

void TNumbering::noteClient(IssueJournal &journal, const DocumentClient &c)
{
    journal.client = QStringList{c.eik, c.vat, c.name, c.address, c.face, c.receiver};
    // What the list holds for the client now, so that taking the issue back puts it back.
    std::optional<QString> stored;
    journal.clientBeforeKnown = StoredClientLine(ClientLine(c.eik, c.vat, c.name, c.address, c.face, c.receiver),
                                                 stored);
    journal.clientBefore = stored;
}

void TNumbering::takeBackUnplaced(Issue &result, const QString &folder)
{
    // The caller holds the issue lock and the journal is this issue's.
    const SettledIssue settled = SettleIssueJournal(folder);
    if (settled.status == SettledIssue::Finished) {
        // The file is in place after all (its folder could not be synced): it stands.
        result.status = Issue::Issued;
        result.delivered = true;
        result.error.clear();
        return;
    }
    if (settled.status == SettledIssue::Failed)
        result.takeBackError = settled.error;
}

QString TNumbering::changedRecord(const Document &doc, const QString &folder) const
{
    const int kindIndex = int(doc.kind);
    if (!issued.is(kindIndex, doc.number) || issued.records.isEmpty() || !IsArchivedKind(doc.kind))
        return QString();
    const QString now = ArchivedRecordNow(kindIndex, CleanRecordField(doc.number), folder);
    return issued.records.contains(now) ? QString() : now;
}

std::optional<QStringList> TNumbering::replaceable(const Document &doc, const QString &replacing) const
{
    // Only the document the memory holds with a record it knows is checked: a window that
    // never saw its record (an older memory, archiving switched on since) replaces as before.
    if (!issued.is(int(doc.kind), doc.number) || issued.records.isEmpty())
        return std::nullopt;
    QStringList records = issued.records;
    if (!replacing.isNull())
        records.append(replacing);
    return records;
}
