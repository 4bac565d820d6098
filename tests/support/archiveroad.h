#pragma once
// The invoice series on a data folder without a window: a start reads the counter, typing
// a number reopens it from the archive, and an issue runs the window's own road
// (TNumbering::issue) with archiving and the automatic counter on.
#include "document/archive.h"
#include "document/numbering.h"
#include "document/salesexport.h"
#include "foundation/options.h"
#include "foundation/settingswriter.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <optional>

// The invoice counter as stored now, read under the settings lock; `absent` when there is
// none.
inline QString storedCounter(const QString &absent = QString())
{
    std::optional<QString> stored;
    UpdateSetting(QStringLiteral("settings"), QStringLiteral("last_number"), [&](const std::optional<QString> &now) {
        stored = now;
        return std::optional<QString>();
    });
    return stored.value_or(absent);
}

// A start of the program: the invoice counter read from the settings.
inline TNumbering startNumbering()
{
    TNumbering numbering;
    const QString stored = storedCounter();
    if (const auto next = NextDocumentNumber(stored))
        numbering.readCounter(0, *next, stored);
    return numbering;
}

// Typing `number` and leaving the field: the invoice the archive finds, remembered as
// reopened, or nothing.
inline std::optional<Document> reopenInvoice(TNumbering &numbering, const QString &number)
{
    const ArchiveLookup found = FindArchivedDocument(btInvoice, number, DataFiles.DataFolder);
    Document doc;
    if (found.status != ArchiveLookup::Found || !DocumentFromArchiveFields(found.fields, doc, 100, nullptr))
        return std::nullopt;
    doc.number = number;
    numbering.issued = IssuedDocument{btInvoice, number, found.month, true, {found.record}};
    return doc;
}

// Issues `doc` as the window does: a new document whose number the index holds is asked
// about, the user answers "Да", and it goes out with the next free one. The number it
// went out with; empty when nothing was issued.
inline QString issueInvoice(TNumbering &numbering, Document doc)
{
    if (!numbering.issued.is(btInvoice, doc.number)) {
        const QStringList archived = ArchivedNumbers(DataFiles.DataFolder);
        if (archived.contains(doc.number))
            doc.number = NextFreeNumber(doc.number, storedCounter(), archived);
    }
    TNumbering::IssueRequest request;
    request.doc = doc;
    request.archive = true;
    request.folder = DataFiles.DataFolder;
    const TNumbering::Issue issued = numbering.issue(request);
    return issued.issued() ? issued.number : QString();
}

// What the sales export counts, month by month in file order: "2024-12:42" per record;
// with `version`, the client's name after a blank.
inline QStringList counted(bool version = false)
{
    // An issue a stop left behind is settled before the months are listed, as the export
    // of a month settles it before reading (it may write a month that is not there yet).
    SettleLeftoverIssue(DataFiles.DataFolder);
    QStringList out;
    const QStringList names = QDir(DataFiles.DataFolder)
                                  .entryList({QStringLiteral("[0-9][0-9][0-9][0-9]-[0-9][0-9].txt")}, QDir::Files,
                                             QDir::Name);
    for (const QString &name : names) {
        const ArchiveMonthRead month = ReadArchiveMonth(DataFiles.DataFolder, name.chopped(4));
        for (const QString &record : SalesExportRecordsOfMonth(month))
            out << name.chopped(4) + QLatin1Char(':') + record.section(QLatin1Char('^'), 1, 1)
                    + (version ? QLatin1Char(' ') + record.section(QLatin1Char('^'), 22, 22) : QString());
    }
    return out;
}
