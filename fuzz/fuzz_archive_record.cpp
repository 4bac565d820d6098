// The monthly archive: the number index and a month file, looked up by kind and number,
// and the record read back into a document. The first byte chooses which file the rest
// is: 0 the month file (with an index that points at it), any other value the index
// (with a month file that holds one record).
#include "fuzzsupport.h"

#include "document/archive.h"
#include "document/document.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = fuzz::inputBytes(data + 1, size - 1);
    const QByteArray index = data[0] == 0 ? QByteArray("0000000001^2024-03\r\n") : rest;
    const QByteArray month = data[0] == 0 ? rest : QByteArray("0^0000000001^01.03.2024^\r\n");
    if (!fuzz::putInputFile(DataFiles.DataFolder + QStringLiteral("doc_numbers.txt"), index)
        || !fuzz::putInputFile(ArchiveMonthFile(DataFiles.DataFolder, QStringLiteral("2024-03")), month))
        return 0;
    for (int kind = 0; kind < 3; ++kind) {
        const ArchiveLookup found = FindArchivedDocument(kind, QStringLiteral("0000000001"), DataFiles.DataFolder);
        if (found.status == ArchiveLookup::Found) {
            Document doc;
            QString error;
            DocumentFromArchiveFields(found.fields, doc, 100, &error);
        }
    }
    return 0;
}
