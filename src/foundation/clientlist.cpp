#include "foundation/clientlist.h"
#include "foundation/options.h"
#include "foundation/texthelpers.h"

#include <QCollator>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

TextEncoding ClientsFileEncoding = TextEncoding::Windows1251;

// Set when the file existed but could not be read: saving would replace the user's whole
// list with the few clients of this session.
static QString unreadClientsFile;

bool LoadClients(QString *error)
{
    Clients.clear();
    ClientsFileEncoding = TextEncoding::Windows1251;
    unreadClientsFile.clear();
    if (!QFileInfo::exists(ClientsFileName))
        return true;
    TextFile file;
    if (!readTextFile(ClientsFileName, file, error)) {
        unreadClientsFile = ClientsFileName;
        return false;
    }
    Clients = file.lines;
    ClientsFileEncoding = file.encoding;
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

int FindClientIndexByEIK(const QStringList &List, const QString &EIK)
{
    for (int i = 0; i < List.size(); ++i)
        if (firstField(List.at(i)) == EIK)
            return i;
    return -1;
}

// A client without identifier is known by its name only.
static int findClientWithoutEIK(const QStringList &List, const QString &Name)
{
    QStringList fields;
    for (int i = 0; i < List.size(); ++i) {
        if (!firstField(List.at(i)).isEmpty())
            continue;
        SplitToStrings(QLatin1Char('^'), List.at(i), fields);
        if (fields.size() > 2 && fields.at(2) == Name)
            return i;
    }
    return -1;
}

bool SaveClient(const QString &EIK, const QString &VAT, const QString &Name,
                const QString &Address, const QString &Face, const QString &Receiver,
                QString *error)
{
    const QString eik = CleanRecordField(EIK);
    const QString name = CleanRecordField(Name);
    QString vat = CleanRecordField(VAT);
    if (vat.isEmpty())
        vat = QStringLiteral(" ");
    const QString line = QStringList{eik, vat, name, CleanRecordField(Address), CleanRecordField(Face),
                                     CleanRecordField(Receiver)}
                             .join(QLatin1Char('^'));
    const int i = eik.isEmpty() ? findClientWithoutEIK(Clients, name)
                                : FindClientIndexByEIK(Clients, eik);
    if (i >= 0)
        Clients[i] = line;
    else
        Clients.append(line);
    SortClientLines(Clients);
    if (ClientsFileName == unreadClientsFile && QFileInfo::exists(ClientsFileName)) {
        if (error)
            *error = QStringLiteral("%1 could not be read at start and is left as it is").arg(ClientsFileName);
        return false;
    }
    return writeTextFile(ClientsFileName, Clients, ClientsFileEncoding, error);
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
