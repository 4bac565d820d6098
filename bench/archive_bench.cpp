// Reopening invoice 42 from a 600 KB month file, and reading that month as the sales
// export does. `archive_bench --prepare <folder> [--plain]` writes the month and its
// index: by default the invoice's memo spreads over tens of thousands of lines, as an
// older writer left it; with --plain every record is one line. `archive_bench <folder>`
// then reopens the invoice and reads the month, printing the time of each.
#include "foundation/formatting.h"
#include "foundation/options.h"
#include "foundation/tables.h"
#include "foundation/textfile.h"
#include "document/archive.h"
#include "document/salesexport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr qsizetype MonthSize = 600 * 1024;

const QString Head = QStringLiteral("0^42^05.03.2024^05.03.2024^София^^");
const QString Tail = QStringLiteral("^^^0^20^^10,00^2,00^12,00^0^^^^^123456789^^Тест ООД^София^^^1^Услуга^1^39^10,00^0^"
                                    "10,00^");

int prepare(const QString &folder, bool plain)
{
    QDir().mkpath(folder);
    QStringList lines;
    qsizetype size = 0;
    const qsizetype others = plain ? MonthSize : MonthSize / 10;
    for (int n = 1000; size < others; ++n) {
        lines << QStringLiteral("0^%1^05.03.2024^^^^").arg(n) + QString(120, QLatin1Char('x')) + Tail;
        size += lines.last().size() + 2;
    }
    if (plain) {
        lines << Head + QStringLiteral("бележка") + Tail;
    } else {
        lines << Head + QStringLiteral("бележка");
        for (; size < MonthSize; size += 18)
            lines << QStringLiteral("ред от бележката");
        lines.last() += Tail;
    }
    const bool ok = writeTextFile(folder + QStringLiteral("/2024-03.txt"), lines)
        && writeTextFile(folder + QStringLiteral("/doc_numbers.txt"), {QStringLiteral("42^2024-03")});
    std::printf("%s: %lld lines\n", ok ? "written" : "not written", qint64(lines.size()));
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--prepare"))
        return prepare(args.at(2), args.contains(QStringLiteral("--plain")));
    if (args.size() != 2) {
        std::fprintf(stderr, "archive_bench --prepare <folder> [--plain] | archive_bench <folder>\n");
        return 2;
    }
    SetDataFolder(args.at(1));
    BuildZeroTexts();
    LoadVATRates();

    QElapsedTimer clock;
    clock.start();
    const ArchiveLookup found = FindArchivedDocument(btInvoice, QStringLiteral("42"), DataFiles.DataFolder);
    Document doc;
    if (found.status != ArchiveLookup::Found || !DocumentFromArchiveFields(found.fields, doc, 100, nullptr)) {
        std::fprintf(stderr, "invoice 42 not found\n");
        return 1;
    }
    const qint64 reopened = clock.restart();
    TextFile month;
    readTextFile(DataFiles.DataFolder + QStringLiteral("2024-03.txt"), month);
    const QStringList records = SalesExportRecords(month.lines);
    std::fprintf(stderr, "reopened in %lld ms; the month read for the export in %lld ms (%lld records)\n",
                 reopened, clock.elapsed(), qint64(records.size()));
    return 0;
}
