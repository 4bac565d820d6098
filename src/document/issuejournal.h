#pragma once
// The journal of the issue under way. An issue writes several files (the archive's month
// files and index, the counter, the client list) and sends something out (paper, or a
// file put in place). Before its first store it notes here what it is doing: its kind and
// number, the counter as it was and as it will be, each archive file as it was and as it
// will be, the client it saves, and what goes out (paper, or the file's place and a
// fingerprint of its bytes). After its last store the note is removed. A note left behind
// (a power cut, a copy killed) is settled by whoever comes next under the issue lock,
// before anything reads the archive: an issue whose paper went out, or whose file is in
// place, is finished; one whose file never went out is taken back, leaving every file as
// it was before it began, the client list included. The note is removed only once all it
// names is stored or taken back; what cannot be yet keeps it for the next try. The note is the program's own file; the user's files keep their
// formats.
#include "document/archive.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

inline constexpr char IssueJournalFileName[] = "doc_issue.journal";

// The journal's place in `folder`; its lock ("<journal>.lock") is the issue lock, held for
// a whole issue and while a leftover one is settled.
QString IssueJournalPath(const QString &folder);

struct IssueJournal {
    enum class Delivery {
        None,  // nothing goes out during the issue (a preview comes after it)
        Paper, // pages go to the printer: once sent they may be out, whatever follows
        File,  // a file is put in place last (`filePath`, `fileDigest`)
    };
    QString id;
    int kind = 0;
    QString number;
    QString counterKey;                   // the counter the issue stores; empty: none
    std::optional<QString> counterBefore; // the counter as stored before (nullopt: none)
    std::optional<QString> counterAfter;  // what the issue stores (nullopt: it keeps the stored one)
    Delivery delivery = Delivery::None;
    QString filePath;
    QByteArray fileDigest; // SHA-256 of the file's bytes
    QList<ArchiveFileChange> archive;
    std::optional<QStringList> client; // the six fields of the client saved with the issue
    // The line the client list held for that client before the issue saved it (nullopt:
    // none, the issue adds it), when known: taking the issue back puts it back.
    bool clientBeforeKnown = false;
    std::optional<QString> clientBefore;
};

// The journal names only what an issue writes: the archive's month files and its index,
// by their names in the data folder, and the counter key of its kind. False for anything
// else, with the reason in the interface language in *why.
bool IssueJournalNamesOnlyItsFiles(const IssueJournal &journal, QString *why);

// Written whole, replacing the journal only when complete. False with a message in *error.
bool WriteIssueJournal(const QString &folder, const IssueJournal &journal, QString *error);
// Removes the journal. False with a message in *error.
bool RemoveIssueJournal(const QString &folder, QString *error);

// What settling a leftover issue did.
struct SettledIssue {
    enum Status {
        Nothing,  // no journal (or another copy is issuing now and holds the lock)
        Finished, // paper went out or the file was in place: the issue is stored whole
        Undone,   // nothing went out: every file is as it was before the issue
        Failed,   // the journal could not be settled (`error`); it stays for the next try
    };
    Status status = Nothing;
    int kind = -1;
    QString number;
    bool used = false;      // the number went out (finished, or to be finished)
    QString counterKey;     // the counter the issue stored, when any
    std::optional<QString> counter; // that counter as the settling left it
    QString error;          // Failed: a message for the user, in the interface language
};
// Settles the journal in `folder`, if there is one; the caller holds the issue lock.
SettledIssue SettleIssueJournal(const QString &folder);
// The same, taking the issue lock for it without waiting; nothing is done without a
// journal. Another copy that holds the lock is issuing now: its journal is no leftover, and
// Nothing comes back (issueview.h tells how readers take it meanwhile). A lock that cannot
// be made (a folder that refuses writes) is no other copy: Failed, with a message that
// says so and what the user can do (UnsettledForLockRefused).
SettledIssue SettleLeftoverIssue(const QString &folder);

// The journal in `folder` as the settling reads it. nullopt when there is none (*error
// empty) or when it cannot be read (*error: a message for the user).
std::optional<IssueJournal> ReadIssueJournal(const QString &folder, QString *error);
// Whether settling finishes the issue rather than taking it back: its paper may be out, or
// its file is in place with the bytes the journal notes.
bool IssueWentOut(const IssueJournal &journal);
// A leftover journal whose lock cannot be made: Failed, with the message that names the
// document, tells whether it counts meanwhile and what the user can do.
SettledIssue UnsettledForLockRefused(const QString &folder);
