#include "foundation/clientlist.h"
#include "foundation/filelock.h"
#include "foundation/options.h"
#include "foundation/texthelpers.h"

#include <QCollator>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

TClientList ClientList;

// Set when the file existed but could not be read: saving would replace the user's whole
// list with the few clients of this session.
static QString unreadClientsFile;

bool LoadClients(QString *error)
{
    ClientList.Clients.clear();
    ClientList.ClientsFileEncoding = TextEncoding::Windows1251;
    unreadClientsFile.clear();
    if (!QFileInfo::exists(DataFiles.ClientsFileName))
        return true;
    TextFile file;
    if (!readTextFile(DataFiles.ClientsFileName, file, error)) {
        unreadClientsFile = DataFiles.ClientsFileName;
        return false;
    }
    ClientList.Clients = file.lines;
    ClientList.ClientsFileEncoding = file.encoding;
    return true;
}

int FindClientIndex(const QStringList &List, const QString &Text)
{
    if (Text.isEmpty())
        return -1;
    for (int i = 0; i < List.size(); ++i)
        if (List.at(i).contains(Text, Qt::CaseSensitive))
            return i;
    return -1;
}

static QStringView firstField(const QString &line)
{
    const qsizetype caret = line.indexOf(QLatin1Char('^'));
    return caret < 0 ? QStringView(line) : QStringView(line).left(caret);
}

// Whether two field values are the same once written to a file of `encoding`: a letter
// the code page lacks is stored as "?", so a name typed with it is matched against the
// line as the file holds it, not as it was typed.
static bool sameAsStored(QStringView a, QStringView b, TextEncoding encoding)
{
    return a == b || encodeText(a.toString(), encoding) == encodeText(b.toString(), encoding);
}

// The line of the same client: the one with the same identifier, or for a client
// without identifier, the one without identifier and with the same name.
static int findSameClient(const QStringList &List, const QString &EIK, const QString &Name, TextEncoding encoding)
{
    QStringList fields;
    for (int i = 0; i < List.size(); ++i) {
        const QStringView eik = firstField(List.at(i));
        if (!sameAsStored(eik, EIK, encoding))
            continue;
        if (!EIK.isEmpty())
            return i;
        SplitToStrings(QLatin1Char('^'), List.at(i), fields);
        if (fields.size() > 2 && sameAsStored(fields.at(2), Name, encoding))
            return i;
    }
    return -1;
}

// Puts a client line into List, kept in `encoding`: over the line of the same client,
// else at the end.
static void placeClientLine(QStringList &List, TextEncoding encoding, const QString &eik, const QString &name,
                            const QString &line)
{
    const int i = findSameClient(List, eik, name, encoding);
    if (i >= 0)
        List[i] = line;
    else
        List.append(line);
}

namespace {
// A client stored while the file could not be written: it is put into the file again
// with the next save, which reads the file anew and would otherwise drop it.
struct PendingClient {
    QString eik, name, line;
};
QList<PendingClient> pendingClients;
QString pendingClientsFile;
} // namespace

QString ClientLine(const QString &EIK, const QString &VAT, const QString &Name, const QString &Address,
                   const QString &Face, const QString &Receiver)
{
    QString vat = CleanRecordField(VAT);
    if (vat.isEmpty())
        vat = QStringLiteral(" ");
    return QStringList{CleanRecordField(EIK), vat, CleanRecordField(Name), CleanRecordField(Address),
                       CleanRecordField(Face), CleanRecordField(Receiver)}
        .join(QLatin1Char('^'));
}

bool SaveClient(const QString &EIK, const QString &VAT, const QString &Name,
                const QString &Address, const QString &Face, const QString &Receiver,
                QString *error, std::optional<QString> *replaced)
{
    const QString eik = CleanRecordField(EIK);
    const QString name = CleanRecordField(Name);
    const QString line = ClientLine(EIK, VAT, Name, Address, Face, Receiver);
    if (pendingClientsFile != DataFiles.ClientsFileName) {
        pendingClients.clear();
        pendingClientsFile = DataFiles.ClientsFileName;
    }
    pendingClients.removeIf([&](const PendingClient &p) {
        return sameAsStored(p.eik, eik, ClientList.ClientsFileEncoding)
            && (!eik.isEmpty() || sameAsStored(p.name, name, ClientList.ClientsFileEncoding));
    });
    pendingClients.append({eik, name, line});

    // Another copy of the program may have stored clients since this one read the file:
    // the file is read again under its lock, changed and written back, and the list in
    // memory becomes what was written.
    const auto keepInMemory = [&] {
        placeClientLine(ClientList.Clients, ClientList.ClientsFileEncoding, eik, name, line);
        SortClientLines(ClientList.Clients);
        return false;
    };
    DataFileLock lock(DataFiles.ClientsFileName);
    if (!lock.acquire(error))
        return keepInMemory();
    if (DataFiles.ClientsFileName == unreadClientsFile && QFileInfo::exists(DataFiles.ClientsFileName)) {
        if (error)
            *error = QStringLiteral("%1 could not be read at start and is left as it is").arg(DataFiles.ClientsFileName);
        return keepInMemory();
    }
    // Without a file the list is written anew from this copy's own.
    TextFile file{ClientList.Clients, ClientList.ClientsFileEncoding};
    if (QFileInfo::exists(DataFiles.ClientsFileName) && !readTextFile(DataFiles.ClientsFileName, file, error))
        return keepInMemory();
    std::optional<QString> before;
    if (const int i = findSameClient(file.lines, eik, name, file.encoding); i >= 0)
        before = file.lines.at(i);
    for (const PendingClient &p : std::as_const(pendingClients))
        placeClientLine(file.lines, file.encoding, p.eik, p.name, p.line);
    SortClientLines(file.lines);
    if (!writeTextFile(DataFiles.ClientsFileName, file.lines, file.encoding, error))
        return keepInMemory();
    pendingClients.clear();
    if (replaced)
        *replaced = before;
    ClientList.Clients = file.lines;
    ClientList.ClientsFileEncoding = file.encoding;
    return true;
}

namespace {
// The identifier and the name of a client line, by which its client is found.
struct ClientKey {
    QString eik, name;
};
ClientKey clientKeyOf(const QString &line)
{
    const QStringList fields = line.split(QLatin1Char('^'));
    return ClientKey{fields.value(0), fields.value(2)};
}
} // namespace

bool StoredClientLine(const QString &line, std::optional<QString> &stored, QString *error)
{
    stored.reset();
    if (!QFileInfo::exists(DataFiles.ClientsFileName))
        return true;
    DataFileLock lock(DataFiles.ClientsFileName);
    if (!lock.acquire(error))
        return false;
    TextFile file;
    if (!readTextFile(DataFiles.ClientsFileName, file, error))
        return false;
    const ClientKey key = clientKeyOf(line);
    if (const int i = findSameClient(file.lines, key.eik, key.name, file.encoding); i >= 0)
        stored = file.lines.at(i);
    return true;
}

bool TakeBackClient(const QString &line, const std::optional<QString> &before, QString *error)
{
    const ClientKey key = clientKeyOf(line);
    // A save of the line still waiting for the file must not bring the client back.
    if (pendingClientsFile == DataFiles.ClientsFileName)
        pendingClients.removeIf([&](const PendingClient &p) { return p.line == line; });
    const auto putBack = [&](QStringList &lines, TextEncoding encoding) {
        const int i = findSameClient(lines, key.eik, key.name, encoding);
        if (i < 0 || encodeText(lines.at(i), encoding) != encodeText(line, encoding))
            return false;
        if (before)
            lines[i] = *before;
        else
            lines.removeAt(i);
        SortClientLines(lines);
        return true;
    };
    if (QFileInfo::exists(DataFiles.ClientsFileName)) {
        DataFileLock lock(DataFiles.ClientsFileName);
        if (!lock.acquire(error))
            return false;
        TextFile file;
        if (!readTextFile(DataFiles.ClientsFileName, file, error))
            return false;
        if (putBack(file.lines, file.encoding)
            && !writeTextFile(DataFiles.ClientsFileName, file.lines, file.encoding, error))
            return false;
    }
    putBack(ClientList.Clients, ClientList.ClientsFileEncoding);
    return true;
}

void SplitToStrings(QChar Delimiter, const QString &Text, QStringList &List)
{
    List = Text.split(Delimiter, Qt::KeepEmptyParts);
}

void PadFields(QStringList &List, int Count)
{
    while (List.size() < Count)
        List.append(QStringLiteral(" "));
}

void SortClientLines(QStringList &List)
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(List.begin(), List.end(), [&collator](const QString &a, const QString &b) {
        return collator.compare(a, b) < 0;
    });
}
