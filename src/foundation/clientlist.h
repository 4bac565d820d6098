#pragma once
// The user's own client list, my_clients.txt: one client per line, six fields joined by
// "^" (EIK, VAT number, name, address, responsible person, receiver). The lines live in
// `ClientList.Clients` while the program runs; the file is rewritten whole, sorted,
// whenever a client is stored.
#include "foundation/textfile.h"
#include <QString>
#include <QStringList>
#include <optional>

// The client list while the program runs.
struct TClientList {
    // The lines of the file, in the file's order.
    QStringList Clients;
    // Encoding the client file was found in at start; saving writes it back the same way.
    // Without a file it is the 8-bit code page.
    TextEncoding ClientsFileEncoding = TextEncoding::Windows1251;
};
extern TClientList ClientList;

// Loads `ClientList.Clients` from `DataFiles.ClientsFileName` and remembers the file's encoding. A missing file
// leaves `ClientList.Clients` empty and is not an error; an unreadable one returns false (*error says
// why) and leaves `ClientList.Clients` empty.
bool LoadClients(QString *error = nullptr);

// Index of the first line of List containing Text anywhere (case-sensitive), or -1.
// An empty Text matches no line. Used for lookups while the user types.
int FindClientIndex(const QStringList &List, const QString &Text);

// Stores a client in `DataFiles.ClientsFileName` and `ClientList.Clients`. Other copies of the program may store
// clients in the same file: under the lock beside it ("my_clients.txt.lock") the file is
// read as it is now, the client put into it and the whole list written back, and
// `ClientList.Clients` becomes what was written. The line to replace is the one whose identifier field equals EIK exactly (for a client
// without identifier: the one without identifier and with the same name); otherwise the
// line is appended. An empty VAT number is stored as one blank; "^" and line breaks inside
// a field become blanks so the record stays on one line. The list is kept sorted.
// A failed write returns false (*error says why); the change stays in `ClientList.Clients` and reaches
// the file with the next successful save. Without a file the list is written from `ClientList.Clients`. A file that existed at start but could not be
// read is never overwritten.
// `replaced`, when given, receives the line of the same client the file held before this
// write (nullopt: none), once the file is written.
[[nodiscard]] bool SaveClient(const QString &EIK, const QString &VAT, const QString &Name,
                              const QString &Address, const QString &Face,
                              const QString &Receiver, QString *error = nullptr,
                              std::optional<QString> *replaced = nullptr);

// The line SaveClient stores for these fields.
QString ClientLine(const QString &EIK, const QString &VAT, const QString &Name, const QString &Address,
                   const QString &Face, const QString &Receiver);
// The line of the client of `line` (same identifier, or without one the same name) as
// the file holds it now, read under the list's lock; nullopt in `stored` when there is
// none. False when the file cannot be read (*error says why).
bool StoredClientLine(const QString &line, std::optional<QString> &stored, QString *error = nullptr);
// Takes back a save of `line` that replaced `before` (nullopt: it added the client):
// under the list's lock, only when the file still holds the client as `line` left it, its
// line becomes `before` again, or is removed. A client the file no longer holds as `line`
// (never stored, or stored again since) is left alone. The list in memory follows, and a
// save of `line` still waiting for the file is dropped. False when the file cannot be read
// or written (*error says why); the file is then as it was.
bool TakeBackClient(const QString &line, const std::optional<QString> &before, QString *error = nullptr);

// Clears List and fills it with the pieces of Text between Delimiter, empty pieces
// included (an empty Text gives one empty piece).
void SplitToStrings(QChar Delimiter, const QString &Text, QStringList &List);

// Appends one-blank pieces until List holds Count pieces; readers of client lines and
// register records pad this way so that a missing field reads as " ".
void PadFields(QStringList &List, int Count);

// Sorts client lines the way the file keeps them: the user locale's case-insensitive order.
void SortClientLines(QStringList &List);
