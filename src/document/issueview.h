#pragma once
// What the readers of the archive and of the counters take for an issue under way. While a
// journal is open (issuejournal.h), the writes of its issue are nobody's record yet: the
// copy at work may still take them back, and a leftover journal that cannot be settled now
// (a folder that refuses writes) is settled later. Every reader — the sales export,
// reopening, the numbers checked and offered — therefore takes the files the journal names
// as they will be once it is settled: while another copy is at work, as they were before its
// issue began; a leftover one, as its settling will leave them (paper that may be out, or a
// file in place: the issue finished; anything else: as before it began). Never the
// half-done state. Every other file reads as it is.
#include "document/issuejournal.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

class IssueReadView {
public:
    enum Status {
        Clear,   // no journal is open (a leftover one was settled just now): files as they are
        Open,    // a journal is open: what it names reads as below
        Damaged, // the journal cannot be read: nothing may be read past it (`error`)
    };
    Status status = Clear;
    SettledIssue settled; // what settling a leftover journal did (Failed: it cannot be now)
    bool live = false;    // Open: another copy is issuing now
    bool finished = false; // Open: read as the issue finished, else as before it began
    QString error;        // Damaged: a message for the user

    // The bytes a reader takes for the archive file `name` ("2024-12.txt", the index):
    // nullptr when it reads the file as it is; else the bytes (nullopt: no such file).
    const std::optional<QByteArray> *archiveFile(const QString &name) const;
    // The archive files the journal names.
    QList<QString> archiveFiles() const { return m_files.keys(); }
    // The counter the open issue stores, if any (its settings key).
    const QString &counterKey() const { return m_counterKey; }
    // The counter `key` as a reader takes it, from what is stored now (nullopt: nothing).
    std::optional<QString> counter(const QString &key, const std::optional<QString> &stored) const;
    // Whether the journal is still the one this view was taken from (or there is still
    // none): then what was read with the view is one state. A reader that finds it changed
    // reads again.
    bool current(const QString &folder) const;

private:
    friend IssueReadView ViewIssueForReading(const QString &folder);
    QHash<QString, std::optional<QByteArray>> m_files;
    QString m_counterKey;
    std::optional<QString> m_counterBefore, m_counterAfter;
    std::optional<QString> m_journalId; // nullopt: no journal was open
};

// Settles a leftover journal when it can (without waiting for another copy), and tells how
// the readers take what an open one names.
IssueReadView ViewIssueForReading(const QString &folder);

// How many times a reader reads again when an issue begins or ends while it reads; after
// that it tells ArchiveBusyMessage.
constexpr int IssueReadAttempts = 5;
// The archive cannot be read now: another copy keeps changing it while it is read.
QString ArchiveBusyMessage();
