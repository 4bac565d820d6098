#pragma once
// The document counters: per series the number a new document is offered, the last
// issued number as this copy of the program knows it, and the commit of an issued
// number under the settings lock. What happened comes back as a value; the window
// only shows it.
#include "document/archive.h"
#include "document/dockinds.h"
#include "document/issuejournal.h"
#include "document/issuing.h"
#include "foundation/settingswriter.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

// What a counter write must do for a number about to be issued, decided from the stored
// counter (`stored`), the counter as this copy last saw it (`seen`) and whether the
// document is one this window has already issued or reopened (`again`).
struct CounterWrite {
    std::optional<QString> write; // the value to store; nullopt keeps the stored one
    QString number;               // the number the document goes out with
    QString slotNumber;           // what the series' slot holds afterwards
    NumberCheck::Status status = NumberCheck::Free;
    bool operator==(const CounterWrite &) const = default;
};
CounterWrite DecideCounterWrite(const QString &shown, const std::optional<QString> &stored, const QString &seen,
                                bool again);

// A file an issue made beside its target.
struct DeliveredFile {
    QString path;
    QByteArray digest; // SHA-256 of its bytes
};

// The document this window issued, archived or reopened last: the open document is
// that one while its kind and number are the same. Issuing it again keeps its number,
// and its earlier record is the one archive record that may move to another month.
struct IssuedDocument {
    int kind = -1;
    QString number;
    QString month; // the archive month of its record ("YYYY-MM"), empty when none is known
    // Reopened from the archive rather than issued in this window: a fiscal receipt may
    // have been printed for it in an earlier run, so a second one is asked about.
    bool reopened = false;
    // Its record as the archive held it when this window reopened or last archived it (two
    // when a write stopped halfway and either may count): issued again, it replaces one of
    // these without a question. Empty when none is known.
    QStringList records;
    bool is(int kindIndex, const QString &shownNumber) const
    {
        return kind == kindIndex && !number.isEmpty() && number == shownNumber;
    }
    bool operator==(const IssuedDocument &) const = default;
};

class TNumbering
{
public:
    TNumbering();

    // Per counter slot (kinds btInvoice .. btWReceipt; invoices, credit and debit notes
    // share slot 0) the number to offer for the next document of that kind; after a
    // commit, the number last issued. "1" until the settings are read.
    std::array<QString, DocKindCount> LastNumbers;

    // Both the offered numbers and the known counters as before any settings were read.
    void reset();
    // The settings reader found `lastIssued` stored for the slot and offers `next`.
    void readCounter(int slot, const QString &next, const QString &lastIssued);
    // The last issued number of the slot as this copy last read or wrote it; empty
    // while none was read.
    const QString &lastIssued(int slot) const { return m_lastIssued[size_t(slot)]; }

    // What this window issued, archived or reopened last (see IssuedDocument). A new
    // document forgets it; reading the settings again does not.
    IssuedDocument issued;

    // The slot's number, moved past a number the series has issued since it was offered.
    QString offer(int slot);
    // The number a new document of the slot shows, starting from `shown` (the slot's
    // number). `advance` (the automatic counter was on): the number after the series'
    // last issued one, as stored now (read under the lock: another copy may have issued
    // since), so a number only offered or whose commit failed is offered again; a kind
    // without a stored counter goes one up from `shown`. Without `advance`: `shown`, but
    // never a number the series has issued.
    QString offerForNewDocument(int slot, const QString &shown, bool advance);

    // How `shown` stands against the counter of kind `kindIndex` stored now, looked at
    // under the lock without writing. Free also when the counter cannot be read: the
    // commit meets the same trouble and reports it.
    struct Look {
        NumberCheck check;
        QString stored; // the counter stored now, empty when none
    };
    Look look(int kindIndex, const QString &shown);

    // Commits `shown` as issued in the series of kind `kindIndex`; the memory takes the
    // issued kind and number (no month yet when it is another document than the one it
    // holds).
    struct Commit {
        enum Status {
            NoCounter,          // the kind has no counter or the number is no whole number
            Committed,          // issued with the number shown
            TakenByAnotherCopy, // renumbered: another copy issued it since this one looked
            AlreadyIssued,      // renumbered: the series had already issued it
        };
        Status status = NoCounter;
        QString number;      // the number the document goes out with
        bool written = true; // false: the counter could not be stored, nothing may print
        // What the counter's write reported: why it was not stored, when it was not.
        SettingsWriteStatus counterWrite = SettingsWriteStatus::Written;
        bool refused = false; // `beforeWrite` refused: nothing was stored, nothing may print
    };
    // `beforeWrite`, when given, runs under the lock once the number is settled and before
    // the counter is stored (the archive record is written there); false from it stores
    // nothing and leaves the slot and the memory as they were.
    Commit commitIssued(int kindIndex, const QString &shown, bool again,
                        const std::function<bool(const QString &number)> &beforeWrite = {});

    // Archives `doc` (its kind and number as it goes out) in `folder`, outside an issue.
    // The document the memory holds leaves its earlier record wherever the index says it
    // is now; any other document may not take a number the index holds. Once the record
    // is written the memory holds this document and its month; while its earlier record
    // could not be removed yet, the memory keeps that month, so issuing it again does.
    // Issued again, it replaces only a record the memory knows, or `replacing` (see
    // IssueRequest); any other is refused (`changed`) and nothing is written.
    ArchiveResult archive(const Document &doc, const QString &folder, const QString &replacing = QString());

    // At start, once the settings are read: an issue that stopped midway is finished or
    // taken back as its journal says, and the series it touched continues from its
    // counter as that leaves it. An issue another copy has under way, or one that cannot be
    // settled now (Failed, with its message), leaves the series where the readers take it
    // (issueview.h). *counterRead: a counter was read again.
    SettledIssue settleLeftoverIssue(const QString &folder, bool *counterRead = nullptr);

    // One issue of a document, from its number to its record, under the issue lock and
    // noted in the issue journal (issuejournal.h) before its first store. A leftover issue
    // is settled first. What goes out is made with its settled number, and only then are
    // the archive record, the counter and the client stored, so a document that could not
    // be made uses no number. A file is made beside its target and put in place last, once
    // everything about it is stored: an issue that stores nothing leaves every file as it
    // was, and a file in place is never ahead of its record. Paper cannot wait or be taken
    // back: the journal notes its number before the pages go out, so it stays used for
    // every copy; the counter is stored even when the record is refused, and when the
    // counter cannot be stored the journal stays for the next issue (of any copy) to store.
    struct IssueRequest {
        Document doc;        // as the window shows it: `doc.number` is the number shown
        bool counter = true; // the automatic counter is on
        bool archive = false; // the command archives and archiving is on
        QString folder;      // the data folder of the archive
        // Makes what goes out of `numbered` (the document with the number it goes out
        // with): writes the file beside its target, or prints. It runs once the number is
        // settled, under the counter's lock while the counter counts: it must not wait for
        // the user. False: nothing is stored; `error`, when set, says why. None: nothing
        // goes out here (the caller shows it afterwards).
        std::function<bool(const Document &numbered, QString *error)> deliver;
        // Takes back what `deliver` made when the document is not stored (the file beside
        // its target is removed). None: what `deliver` made cannot be taken back (paper).
        std::function<void()> withdraw;
        // Puts what `deliver` made in place once the record and the counter are stored (the
        // file replaces its target). False: `error` says why; the issue is taken back from
        // its journal, as a stop before the file is in place is (NotPutInPlace).
        std::function<bool(QString *error)> finish;
        // The record another copy stored for this document since this window reopened or
        // issued it (changedRecord), which the user agreed to replace; null when none.
        QString replacing;
        // After `deliver` made a file: its target and the SHA-256 of its bytes, by which a
        // stop after the file is in place is told from one before. None: a stop before the
        // journal is gone takes the issue back.
        std::function<DeliveredFile()> deliveredFile;
        // The client is saved with the issue (not for a cancelled document or a number that
        // is no whole number): once the record and the counter are stored, before the file
        // is put in place.
        bool saveClient = false;
    };
    struct Issue {
        enum Status {
            Issued,
            NotDelivered,      // the print or the file failed: nothing stored
            ArchiveRefused,    // the record could not be written: nothing stored, delivery withdrawn
            NotArchived,       // printed, but the record could not be written: the number is used
            CounterNotWritten, // the counter could not be stored (see `delivered`)
            // The file could not be put in place (`error`): the issue is taken back as a stop
            // before the file is in place is, nothing of it stored; `takeBackError` when part
            // of it could not be taken back yet (its journal takes it back at the next try).
            NotPutInPlace,
            // Another copy issued the document again since this window reopened or issued
            // it, and the user was not asked about that version: nothing stored, nothing
            // went out (`error`).
            RecordChanged,
        };
        Status status = Issued;
        Commit::Status commit = Commit::NoCounter;
        QString number;         // the number the document went out with (or would have)
        bool delivered = false; // `deliver` ran and succeeded (and was not withdrawn)
        QString error;          // why it was not issued, archived or put in place, when known
        // CounterNotWritten: what the counter's write reported (a damaged settings file,
        // a folder that refuses the write).
        SettingsWriteStatus counterWrite = SettingsWriteStatus::Written;
        QString clientError; // the client could not be saved (the issue stands)
        QString takeBackError; // NotPutInPlace: why the issue could not be taken back whole now
        // The number is used: the document went out or is stored.
        bool issued() const { return status == Issued || status == NotArchived; }
    };
    // A cancelled document ("Анулиран") goes out and stores nothing: no counter, no
    // record, and an earlier record of its number stays as it was, so the number is the
    // next document's. Otherwise, with the counter on and a kind that has one, the number
    // is settled under the counter's lock (see commitIssued), the document made and
    // archived there, then the counter stored; without it, made and archived as shown.
    // The memory holds the document once its record or counter is written.
    Issue issue(const IssueRequest &request);

    // The record that counts now for `doc` when it is the document the memory holds and
    // the record is none the memory knows: another copy issued it again since this window
    // reopened or issued it, and replacing it is the user's choice. Null otherwise. Read
    // under the archive's lock only, so the window asks about it holding no lock.
    QString changedRecord(const Document &doc, const QString &folder) const;

private:
    // Notes in `journal` the client the issue saves, with the line the list holds for it now.
    static void noteClient(IssueJournal &journal, const DocumentClient &client);
    // Takes back an issue whose file could not be put in place, from its journal.
    void takeBackUnplaced(Issue &result, const QString &folder);
    // The counter of `key` as stored now, read under the lock; false when it cannot be
    // read (no settings document, a damaged one).
    static bool readStored(const QString &key, std::optional<QString> &stored);
    // The records an archive write of `doc` may replace: the ones the memory knows, and
    // `replacing` (the user agreed); nullopt when nothing is checked (another document, or
    // no record known).
    std::optional<QStringList> replaceable(const Document &doc, const QString &replacing) const;
    std::array<QString, DocKindCount> m_lastIssued;
    // While a commit runs `beforeWrite`: the counter it read under the lock (nullopt when
    // none is stored) and what it is about to store (nullopt: the stored one stays).
    std::optional<QString> m_counterInCommit;
    std::optional<QString> m_counterWriteInCommit;
};
