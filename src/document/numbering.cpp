#include "document/numbering.h"

#include "document/settingskeys.h"
#include "foundation/settingswriter.h"
#include "foundation/texthelpers.h"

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
    m_printedUnstored.fill(QString());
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
    const SettingsWriteStatus status =
        UpdateSetting(settingSectionName(SettingSection::Settings), key, [&](const std::optional<QString> &now) {
            stored = now;
            return std::optional<QString>();
        });
    return status == SettingsWriteStatus::Declined;
}

QString TNumbering::offerForNewDocument(int slot, const QString &shown, bool advance)
{
    QString number = shown;
    const QString key = CounterKey(slot);
    if (advance && !key.isEmpty()) {
        // The slot holds the number this window offered or tried to issue last, which
        // need not be the last one issued (after a start, a reopened document, a failed
        // write): the series continues after what is stored.
        std::optional<QString> stored;
        if (readStored(key, stored) && stored && IsWholeNumber(*stored))
            m_lastIssued[size_t(slot)] = *stored;
        raiseToPrinted(size_t(slot));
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
            m_inCommit = true;
            m_counterInCommit = stored;
            const bool refused = beforeWrite && !beforeWrite(decision.number);
            m_inCommit = false;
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
    std::optional<QStringList> mayReplace;
    if (own && !issued.records.isEmpty()) {
        mayReplace = issued.records;
        if (!replacing.isNull())
            mayReplace->append(replacing);
    }
    // Inside a commit the settings lock is held already; outside one the counter is read
    // before the archive's lock is taken, in the order a commit takes the two.
    std::optional<QString> counter;
    if (m_inCommit)
        counter = m_counterInCommit;
    else if (!IsArchivedKind(doc.kind) || !readStored(CounterKey(kindIndex), counter))
        counter.reset();
    const ArchiveResult result = ArchiveDocument(doc, folder, own ? issued.month : QString(),
                                                 own ? ArchiveOwner::Own : ArchiveOwner::Another, counter,
                                                 mayReplace);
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

TNumbering::Issue TNumbering::issue(const IssueRequest &request)
{
    Issue result;
    const Document &doc = request.doc;
    result.number = doc.number;
    const bool archiving = request.archive && !doc.cancelled;
    // Paper: what went out stays out.
    const bool forGood = request.deliver && !request.withdraw;
    const auto deliverAndArchive = [&](const QString &number) {
        Document numbered = doc;
        numbered.number = number;
        result.number = number;
        // Nothing goes out over a version of the document the user was not asked about.
        if (archiving) {
            const QString now = changedRecord(numbered, request.folder);
            if (!now.isNull() && now != request.replacing) {
                result.status = Issue::RecordChanged;
                result.error = ArchiveRecordChangedMessage(number);
                return false;
            }
        }
        if (request.deliver && !request.deliver(numbered, &result.error)) {
            result.status = Issue::NotDelivered;
            return false;
        }
        result.delivered = true;
        if (archiving) {
            const ArchiveResult archived = archive(numbered, request.folder, request.replacing);
            if (!archived.ok) {
                result.error = archived.error;
                if (forGood) {
                    // The pages carry the number: it is stored as used, so the next
                    // document never prints it again.
                    result.status = Issue::NotArchived;
                    return true;
                }
                if (request.withdraw && request.deliver)
                    request.withdraw();
                result.delivered = false;
                result.status = archived.changed ? Issue::RecordChanged : Issue::ArchiveRefused;
                return false;
            }
        }
        return true;
    };
    // Last: the file goes in place once everything about it is stored.
    const auto finish = [&] {
        if (!result.delivered || !request.finish || !request.deliver)
            return;
        if (!request.finish(&result.error)) {
            result.delivered = false;
            result.status = Issue::NotPutInPlace;
        }
    };
    const int kindIndex = int(doc.kind);
    if (doc.cancelled || !request.counter) {
        if (deliverAndArchive(doc.number))
            finish();
        return result;
    }
    bool tried = false;
    const Commit commit = commitIssued(kindIndex, doc.number, issued.is(kindIndex, doc.number),
                                       [&](const QString &number) {
                                           tried = true;
                                           return deliverAndArchive(number);
                                       });
    if (commit.refused)
        return result;
    result.commit = commit.status;
    if (commit.status == Commit::NoCounter) {
        // No counter to settle the number: it goes out as shown.
        if (deliverAndArchive(doc.number))
            finish();
        return result;
    }
    result.number = commit.number;
    if (!commit.written) {
        result.status = Issue::CounterNotWritten;
        result.counterWrite = commit.counterWrite;
        result.delivered = tried && result.delivered;
        if (result.delivered && request.withdraw) {
            // A file not yet in place is taken back with the issue.
            request.withdraw();
            result.delivered = false;
        } else if (result.delivered && forGood) {
            const size_t slot = size_t(counterSlot(TBrisolType(kindIndex)));
            m_printedUnstored[slot] = commit.number;
            raiseToPrinted(slot);
        }
        return result;
    }
    finish();
    return result;
}

QString TNumbering::changedRecord(const Document &doc, const QString &folder) const
{
    const int kindIndex = int(doc.kind);
    if (!issued.is(kindIndex, doc.number) || issued.records.isEmpty() || !IsArchivedKind(doc.kind))
        return QString();
    const QString now = ArchivedRecordNow(kindIndex, CleanRecordField(doc.number), folder);
    return issued.records.contains(now) ? QString() : now;
}

void TNumbering::raiseToPrinted(size_t slot)
{
    qint64 printed = 0, known = 0;
    if (!ParseWholeNumber(m_printedUnstored[slot], printed))
        return;
    if (!ParseWholeNumber(m_lastIssued[slot], known) || known < printed)
        m_lastIssued[slot] = m_printedUnstored[slot];
}
