#include "document/issueview.h"

#include "document/issuing.h"
#include "foundation/options.h"
#include "foundation/textfile.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The bytes of `path` now; nullopt when there is no such file. False when it cannot be read.
bool bytesNow(const QString &path, std::optional<QByteArray> &bytes)
{
    bytes.reset();
    if (!QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (!openRegularFile(file))
        return false;
    bytes = file.readAll();
    return true;
}

} // namespace

const std::optional<QByteArray> *IssueReadView::archiveFile(const QString &name) const
{
    if (status != Open)
        return nullptr;
    const auto it = m_files.constFind(name);
    return it == m_files.constEnd() ? nullptr : &*it;
}

std::optional<QString> IssueReadView::counter(const QString &key, const std::optional<QString> &stored) const
{
    if (status != Open || key.isEmpty() || key != m_counterKey || !m_counterAfter)
        return stored;
    if (finished) {
        // The settling stores the number as used, and never sets a counter back.
        qint64 now = 0, mine = 0;
        if (stored && ParseWholeNumber(*stored, now) && ParseWholeNumber(*m_counterAfter, mine) && now >= mine)
            return stored;
        return m_counterAfter;
    }
    // Taken back, the counter the issue stored goes back to what it was.
    return stored == m_counterAfter ? m_counterBefore : stored;
}

bool IssueReadView::current(const QString &folder) const
{
    QString damage;
    const std::optional<IssueJournal> journal = ReadIssueJournal(folder, &damage);
    if (!journal)
        return !m_journalId && damage.isEmpty();
    return m_journalId && *m_journalId == journal->id;
}

IssueReadView ViewIssueForReading(const QString &folder)
{
    IssueReadView view;
    view.settled = SettleLeftoverIssue(folder);
    if (view.settled.status == SettledIssue::Finished || view.settled.status == SettledIssue::Undone)
        return view;
    QString damage;
    const std::optional<IssueJournal> journal = ReadIssueJournal(folder, &damage);
    if (!journal) {
        if (!damage.isEmpty()) {
            view.status = IssueReadView::Damaged;
            view.error = damage;
        }
        return view;
    }
    view.status = IssueReadView::Open;
    view.m_journalId = journal->id;
    // Not settled with a journal there: another copy is issuing now (its issue may still be
    // taken back), or the journal cannot be settled now and is read as it will be.
    view.live = view.settled.status != SettledIssue::Failed;
    view.finished = !view.live && IssueWentOut(*journal);
    for (const ArchiveFileChange &change : journal->archive) {
        const std::optional<QByteArray> target = view.finished ? std::optional<QByteArray>(change.after) : change.before;
        const std::optional<QByteArray> other = view.finished ? change.before : std::optional<QByteArray>(change.after);
        // A file that holds neither was changed by someone else since: the settling leaves it
        // alone, and so does the reader.
        std::optional<QByteArray> now;
        if (bytesNow(folder + change.name, now) && (now == target || now == other))
            view.m_files.insert(change.name, target);
    }
    view.m_counterKey = journal->counterKey;
    view.m_counterBefore = journal->counterBefore;
    view.m_counterAfter = journal->counterAfter;
    return view;
}

QString ArchiveBusyMessage()
{
    return InterfaceText("Архивът не може да бъде прочетен в момента: друго копие на програмата издава документи. "
                         "Моля, опитайте отново след малко.",
                         "The archive cannot be read right now: another copy of the program is issuing documents. "
                         "Please try again in a moment.");
}
