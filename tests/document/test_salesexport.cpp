/*
 * Tests the monthly sales export. ExportSalesOfMonth turns a month tag and today's date into an
 * archive file "YYYY-MM.txt" in the data folder, asks a save dialog for a target, writes lines for
 * each record and reports through a message sink, returning an outcome. RecordingSaveDialog and
 * RecordingMessageSink capture what the export proposes and says. Each test gets a fresh
 * TempDataFolder in init, dropped in cleanup, whose contents the export reads through
 * DataFiles.DataFolder. Further cases fix how a month's lines split into records, how damaged ones
 * are reported, and how doc_numbers.txt settles copies so the export counts what
 * FindArchivedDocument reopens.
 */
#include "document/archive.h"
#include "document/salesexport.h"
#include "foundation/textfile.h"
#include "foundation/options.h"

#include "support/golden.h"
#include "support/recordingsavedialog.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"

#include <QDir>
#include <QTest>

#include <unistd.h>

#include <optional>

class TestSalesExport : public QObject {
    Q_OBJECT
private slots:
    // The expected texts are Bulgarian and use comma decimals, so the locale is pinned once for
    // all tests.
    void initTestCase() { pinBulgarianLocale(); }
    void init() { m_folder.emplace(); }
    void cleanup() { m_folder.reset(); }

    void monthOfItem_data();
    void monthOfItem();
    void monthMatchesItsGoldenFile();
    void cancelWritesNothing();
    void noArchiveForTheMonth();
    void failedWriteSaysSo();
    void documentCountsOnlyInTheMonthTheIndexNames();
    void monthIsReadAsReopeningReadsIt_data();
    void monthIsReadAsReopeningReadsIt();
    void programDataFilesAreRefused_data();
    void programDataFilesAreRefused();
    void linesOfOneRecord_data();
    void linesOfOneRecord();

private:
    // Held in an optional so init and cleanup can build and destroy one folder per test; every
    // test uses it through init.
    std::optional<TempDataFolder> m_folder;
};

void TestSalesExport::monthOfItem_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("source");
    // Tags 13 to 24 name the months of the year before today's, and 1 to 12 those of today's year:
    // 13 in December 2025 is January 2024.
    QTest::addRow("January of last year in December") << 13 << QDate(2025, 12, 15) << "2024-01.txt";
    QTest::addRow("December of last year") << 24 << QDate(2025, 1, 1) << "2024-12.txt";
    QTest::addRow("January of this year") << 1 << QDate(2025, 12, 15) << "2025-01.txt";
    QTest::addRow("October of this year") << 10 << QDate(2025, 3, 1) << "2025-10.txt";
    // 0x100 + 13 is 269; only its low byte, 13, is used, giving January of the previous year.
    QTest::addRow("only the low byte of the tag") << (0x100 + 13) << QDate(2025, 6, 1) << "2024-01.txt";
}

void TestSalesExport::monthOfItem()
{
    QFETCH(int, tag);
    QFETCH(QDate, today);
    QFETCH(QString, source);
    QCOMPARE(SalesExportSourceName(SalesExportMonthOfTag(tag, today)), source);
}

void TestSalesExport::monthMatchesItsGoldenFile()
{
    QVERIFY(m_folder->copyFixture(QStringLiteral("archive/2024-01.txt")));
    RecordingMessageSink sink;
    RecordingSaveDialog dialog;
    QTemporaryDir elsewhere;
    // The answer lies in another temporary folder, so the written file cannot mix with the data
    // folder's files.
    dialog.answer = elsewhere.filePath(QStringLiteral("export.xlsx"));

    QCOMPARE(ExportSalesOfMonth(13, QDate(2025, 12, 15), DataFiles.DataFolder), SalesExportOutcome::Written);
    // The dialog is offered a name in the data folder built from the source month. Text is the
    // preselected filter, though an Excel filter is also offered; the written content, compared to
    // the golden file, is text even under the .xlsx name.
    QCOMPARE(dialog.proposed, QStringList{DataFiles.DataFolder + QStringLiteral("sales-2024-01.txt")});
    QCOMPARE(dialog.lastSelectedFilter, QStringLiteral("Text Documents (*.txt)"));
    QVERIFY(dialog.lastFilters.contains(QStringLiteral("Microsoft Excel (*.xlsx)")));
    QFile written(dialog.answer);
    QVERIFY(written.open(QIODevice::ReadOnly));
    COMPARE_GOLDEN(written.readAll(), QStringLiteral("archive/sales-2024-01.expected"));
    // Success is reported with exactly one message.
    QCOMPARE(sink.messages, QStringList{QStringLiteral("Експортът завърши!")});
}

void TestSalesExport::cancelWritesNothing()
{
    QVERIFY(m_folder->copyFixture(QStringLiteral("archive/2024-01.txt")));
    RecordingMessageSink sink;
    RecordingSaveDialog dialog; // no answer: cancelled
    // With the dialog unanswered, the export returns Cancelled after proposing one name, and it
    // creates no file and shows no message.
    QCOMPARE(ExportSalesOfMonth(13, QDate(2025, 12, 15), DataFiles.DataFolder), SalesExportOutcome::Cancelled);
    QCOMPARE(dialog.proposed.size(), 1);
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), QStringList{QStringLiteral("2024-01.txt")});
    QCOMPARE(sink.messages, QStringList());
}

void TestSalesExport::noArchiveForTheMonth()
{
    QVERIFY(m_folder->copyFixture(QStringLiteral("archive/2024-01.txt")));
    RecordingMessageSink sink;
    RecordingSaveDialog dialog;
    dialog.answer = m_folder->filePath(QStringLiteral("out.txt"));
    // Tag 2 in December 2025 is February 2025, for which no archive exists. The export stops
    // before the dialog is shown, so no name is proposed and nothing is written.
    QCOMPARE(ExportSalesOfMonth(2, QDate(2025, 12, 15), DataFiles.DataFolder), SalesExportOutcome::NoData);
    QCOMPARE(sink.messages, QStringList{QStringLiteral("Няма данни за този месец.")});
    QCOMPARE(dialog.proposed, QStringList());
    QVERIFY(!QFile::exists(dialog.answer));
}

void TestSalesExport::failedWriteSaysSo()
{
    QVERIFY(m_folder->copyFixture(QStringLiteral("archive/2024-01.txt")));
    RecordingMessageSink sink;
    RecordingSaveDialog dialog;
    // The target's folder does not exist, so writing fails; the one message names the file, and
    // the completion message is not given.
    dialog.answer = m_folder->filePath(QStringLiteral("no-such-folder/sales.txt"));
    QCOMPARE(ExportSalesOfMonth(13, QDate(2025, 12, 15), DataFiles.DataFolder), SalesExportOutcome::Failed);
    QCOMPARE(sink.messages.size(), 1);
    QVERIFY2(sink.messages.first().contains(QStringLiteral("sales.txt")), qPrintable(sink.messages.first()));
    QVERIFY(!sink.messages.contains(QStringLiteral("Експортът завърши!")));
}

// Invoice 7 moved from January to February by a writer that left its January copy behind;
// 8 stays in January; 9 has no index line (an issue stopped before it): each is sold once.
void TestSalesExport::documentCountsOnlyInTheMonthTheIndexNames()
{
    // Builds an invoice line through ArchiveRecordLine, so the archive holds lines in the form the
    // program itself writes.
    const auto record = [](int number, const char *date) {
        Document d;
        d.kind = btInvoice;
        d.number = QString::number(number);
        d.date = QString::fromLatin1(date);
        d.vatRate = QStringLiteral("20");
        d.client.name = QStringLiteral("Клиент");
        return ArchiveRecordLine(d);
    };
    QVERIFY(writeTextFile(m_folder->filePath(QStringLiteral("2024-01.txt")),
                          {record(7, "05.01.2024"), record(8, "06.01.2024"), record(9, "07.01.2024")}));
    QVERIFY(writeTextFile(m_folder->filePath(QStringLiteral("2024-02.txt")), {record(7, "03.02.2024")}));
    // doc_numbers.txt holds "number^YYYY-MM" lines; 9 has none, so it counts in the only month
    // that holds it.
    QVERIFY(writeTextFile(m_folder->filePath(QStringLiteral("doc_numbers.txt")),
                          {QStringLiteral("7^2024-02"), QStringLiteral("8^2024-01")}));
    RecordingMessageSink sink;
    RecordingSaveDialog dialog;
    QTemporaryDir elsewhere;
    // Exports one tag to its own file and returns the "date|number" columns of each line, or an
    // empty list when the outcome is not Written.
    const auto exported = [&](int tag) {
        dialog.answer = elsewhere.filePath(QStringLiteral("sales-%1.txt").arg(tag));
        if (ExportSalesOfMonth(tag, QDate(2025, 12, 15), DataFiles.DataFolder) != SalesExportOutcome::Written)
            return QStringList();
        TextFile file;
        QStringList numbers;
        if (readTextFile(dialog.answer, file))
            for (const QString &line : std::as_const(file.lines))
                numbers << line.section(QLatin1Char('|'), 1, 2);
        return numbers;
    };
    // Tag 13 is January 2024: 7 is left out there because the index names February, where tag 14
    // finds it.
    QCOMPARE(exported(13), (QStringList{QStringLiteral("06.01.2024|8"), QStringLiteral("07.01.2024|9")}));
    QCOMPARE(exported(14), QStringList{QStringLiteral("03.02.2024|7")});
}

namespace {

// A whole record without rows: amount payable `total`, paid in cash.
QString record(int kind, const char *number, const char *date, const char *client, const char *total)
{
    // 27 values joined by "^" with a trailing "^". Value 15 is the payment method, 0 here. Value
    // 26 is the count of rows that follow, so 0 means the record is complete on its line.
    QStringList f(27);
    f[0] = QString::number(kind);
    f[1] = QString::fromUtf8(number);
    f[2] = f[3] = QString::fromLatin1(date);
    f[4] = QStringLiteral("София");
    f[9] = QStringLiteral("0");
    f[10] = QStringLiteral("20");
    f[12] = QStringLiteral("100,00");
    f[13] = QStringLiteral("20,00");
    f[14] = QString::fromLatin1(total);
    f[15] = QStringLiteral("0");
    f[20] = QStringLiteral("123456789");
    f[22] = QString::fromUtf8(client);
    f[26] = QStringLiteral("0");
    return f.join(QLatin1Char('^')) + QLatin1Char('^');
}

// "2026-06 <line>": a line of that month's file.
QString in(const char *month, const QString &line)
{
    // in("2026-06", l) gives "2026-06 l"; the test splits it back after the first seven
    // characters.
    return QString::fromLatin1(month) + QLatin1Char(' ') + line;
}

QString leftOut(const char *file, const char *lines)
{
    // The damage message the export gives for one file, with the lines as the expected text lists
    // them, e.g. "ред 1 (№ 66)".
    return QStringLiteral("Файлът \"%1\" съдържа повредени записи, които не са включени в експорта: %2.")
        .arg(QString::fromLatin1(file), QString::fromUtf8(lines));
}

} // namespace

// The export reads the records of a month as reopening reads them: split where a line
// begins another record, a line that is no whole record left out (and named, unless it
// is empty), and of one kind and number the record reopening takes counted, no copy of it
// within a year. Every month touched is exported: "month" and the first five values of
// each line.
void TestSalesExport::monthIsReadAsReopeningReadsIt_data()
{
    QTest::addColumn<QStringList>("archive");   // "YYYY-MM line" in file order
    QTest::addColumn<QStringList>("index");
    QTest::addColumn<QStringList>("exported");  // "YYYY-MM 2|date|number|type|payable"
    QTest::addColumn<QStringList>("messages");  // before "Експортът завърши!" of each month
    QTest::addColumn<QStringList>("reopened");  // "number kind: month", "damaged" or "none"

    const QString cutOff = QStringLiteral("0^66^06.06.2026^06.06.2026^София^бележка ");
    QTest::addRow("a record cut off in a value ending with a blank, then the next")
        << QStringList{in("2026-06", cutOff), in("2026-06", record(0, "65", "06.06.2026", "Алфа ООД", "120,00"))}
        << QStringList{"65^2026-06", "66^2026-06"}
        << QStringList{"2026-06 2|06.06.2026|65|Ф-ра|120,00"}
        << QStringList{leftOut("2026-06.txt", "ред 1 (№ 66)")}
        << QStringList{"65 0: 2026-06", "66 0: damaged"};
    QTest::addRow("a cut-off record, an empty line, then the next")
        << QStringList{in("2026-06", record(0, "64", "05.06.2026", "Бета ООД", "60,00")), in("2026-06", cutOff),
                       in("2026-06", ""), in("2026-06", record(0, "65", "06.06.2026", "Алфа ООД", "120,00"))}
        << QStringList{"64^2026-06", "65^2026-06", "66^2026-06"}
        << QStringList{"2026-06 2|05.06.2026|64|Ф-ра|60,00", "2026-06 2|06.06.2026|65|Ф-ра|120,00"}
        << QStringList{leftOut("2026-06.txt", "ред 2 (№ 66)")}
        << QStringList{"64 0: 2026-06", "65 0: 2026-06", "66 0: damaged"};
    // Empty and blank-only lines give no message; kinds 1 and 2 are exported as КИ and ДИ with
    // their amounts as recorded, the credit note negative.
    QTest::addRow("empty lines first, between records and last")
        << QStringList{in("2026-06", ""), in("2026-06", record(1, "3", "01.06.2026", "Алфа ООД", "-12,00")),
                       in("2026-06", ""), in("2026-06", ""),
                       in("2026-06", record(2, "4", "02.06.2026", "Бета ООД", "12,00")), in("2026-06", "  ")}
        << QStringList{"3^2026-06", "4^2026-06"}
        << QStringList{"2026-06 2|01.06.2026|3|КИ|-12,00", "2026-06 2|02.06.2026|4|ДИ|12,00"}
        << QStringList() << QStringList{"3 1: 2026-06", "4 2: 2026-06"};
    // Putting 5 over the leading 0 gives a kind the archive does not hold.
    QString unknownKind = record(0, "4", "02.06.2026", "Бета ООД", "12,00");
    unknownKind[0] = QLatin1Char('5');
    // Value 26 becomes a word that is no count; in tooFew it promises one row the line lacks.
    QStringList noCount = record(0, "5", "02.06.2026", "Бета ООД", "12,00").split(QLatin1Char('^'));
    noCount[26] = QStringLiteral("две");
    QStringList tooFew = record(0, "6", "03.06.2026", "Бета ООД", "12,00").split(QLatin1Char('^'));
    tooFew[26] = QStringLiteral("1"); // one row that is not there
    QTest::addRow("damaged lines: no record, a kind not archived, no number, a row count, too few values")
        << QStringList{in("2026-06", "повредено"), in("2026-06", record(0, "3", "01.06.2026", "Алфа ООД", "6,00")),
                       in("2026-06", unknownKind), in("2026-06", record(0, "", "02.06.2026", "Гама ООД", "8,00")),
                       in("2026-06", noCount.join(QLatin1Char('^'))), in("2026-06", tooFew.join(QLatin1Char('^'))),
                       in("2026-06", record(0, "7", "04.06.2026", "Алфа ООД", "7,00"))}
        << QStringList{"3^2026-06", "5^2026-06", "6^2026-06", "7^2026-06"}
        << QStringList{"2026-06 2|01.06.2026|3|Ф-ра|6,00", "2026-06 2|04.06.2026|7|Ф-ра|7,00"}
        << QStringList{leftOut("2026-06.txt", "ред 1, ред 3 (№ 4), ред 4, ред 5 (№ 5), ред 6 (№ 6)")}
        << QStringList{"3 0: 2026-06", "5 0: damaged", "6 0: damaged", "7 0: 2026-06"};
    // Invoice 42 re-dated from February to March by a writer that left the February copy,
    // then credit note 42 in April: the index names April.
    QTest::addRow("a re-dated copy beside a credit note of its number")
        << QStringList{in("2025-02", record(0, "42", "10.02.2025", "Копие", "120,00")),
                       in("2025-03", record(0, "42", "10.03.2025", "Фактура", "120,00")),
                       in("2025-04", record(1, "42", "10.04.2025", "Известие", "-120,00"))}
        << QStringList{"42^2025-04"}
        << QStringList{"2025-03 2|10.03.2025|42|Ф-ра|120,00", "2025-04 2|10.04.2025|42|КИ|-120,00"}
        << QStringList() << QStringList{"42 0: 2025-03", "42 1: 2025-04", "42 2: none"};
    // A year between the two invoices 42 keeps both in the export, and reopening kind 0 takes the
    // 2025 one.
    QTest::addRow("the same kind and number a year back is another year's document")
        << QStringList{in("2024-03", record(0, "42", "10.03.2024", "Стара", "60,00")),
                       in("2025-03", record(0, "42", "10.03.2025", "Фактура", "120,00")),
                       in("2025-04", record(1, "42", "10.04.2025", "Известие", "-120,00"))}
        << QStringList{"42^2025-04"}
        << QStringList{"2024-03 2|10.03.2024|42|Ф-ра|60,00", "2025-03 2|10.03.2025|42|Ф-ра|120,00",
                       "2025-04 2|10.04.2025|42|КИ|-120,00"}
        << QStringList() << QStringList{"42 0: 2025-03", "42 1: 2025-04"};
    // The index names the invoice's month, so it settles nothing between the two credit notes; the
    // later one, May, is counted and reopened, and April's is not.
    QTest::addRow("credit notes of one number in two months, the index at the invoice")
        << QStringList{in("2025-03", record(0, "42", "10.03.2025", "Фактура", "120,00")),
                       in("2025-04", record(1, "42", "10.04.2025", "Копие", "-120,00")),
                       in("2025-05", record(1, "42", "10.05.2025", "Известие", "-120,00"))}
        << QStringList{"42^2025-03"}
        << QStringList{"2025-03 2|10.03.2025|42|Ф-ра|120,00", "2025-05 2|10.05.2025|42|КИ|-120,00"}
        << QStringList() << QStringList{"42 0: 2025-03", "42 1: 2025-05"};
}

void TestSalesExport::monthIsReadAsReopeningReadsIt()
{
    QFETCH(QStringList, archive);
    QFETCH(QStringList, index);
    QMap<QString, QStringList> files;
    // Entries are grouped by their month prefix into one file per month, keeping their given
    // order.
    for (const QString &entry : std::as_const(archive))
        files[entry.left(7)] << entry.mid(8);
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QVERIFY(writeTextFile(m_folder->filePath(it.key() + QStringLiteral(".txt")), it.value()));
    QVERIFY(writeTextFile(m_folder->filePath(QStringLiteral("doc_numbers.txt")), index));

    RecordingMessageSink sink;
    RecordingSaveDialog dialog;
    QTemporaryDir elsewhere;
    QStringList exported;
    // QMap keys are sorted, so months are exported in time order and the exported list follows it.
    for (const QString &month : files.keys()) {
        dialog.answer = elsewhere.filePath(month);
        // Today is the last day of the month's own year, so the month number used as a tag names
        // that same year.
        const QDate today(month.left(4).toInt(), 12, 31);
        QCOMPARE(ExportSalesOfMonth(month.mid(5).toInt(), today, DataFiles.DataFolder), SalesExportOutcome::Written);
        // The completion message is taken off, leaving only damage messages for the messages
        // column.
        QCOMPARE(sink.messages.takeLast(), QStringLiteral("Експортът завърши!"));
        TextFile file;
        QVERIFY(readTextFile(dialog.answer, file));
        for (const QString &line : std::as_const(file.lines))
            exported << month + QLatin1Char(' ') + line.section(QLatin1Char('|'), 0, 4);
    }
    QTEST(exported, "exported");
    QTEST(sink.messages, "messages");

    // Reopening takes the same records: the one the export counts, none that it leaves out.
    QFETCH(QStringList, reopened);
    for (const QString &expected : std::as_const(reopened)) {
        const QString number = expected.section(QLatin1Char(' '), 0, 0);
        // chopped(1) drops the colon from entries such as "0:".
        const int kind = expected.section(QLatin1Char(' '), 1, 1).chopped(1).toInt();
        const ArchiveLookup found = FindArchivedDocument(kind, number, DataFiles.DataFolder);
        Document doc;
        // A document that is found but cannot be turned into a Document reads as damaged; one not
        // found at all reads as none.
        const QString month = found.status != ArchiveLookup::Found ? QStringLiteral("none")
            : DocumentFromArchiveFields(found.fields, doc, 100, nullptr) ? found.month
                                                                        : QStringLiteral("damaged");
        QCOMPARE(number + QLatin1Char(' ') + QString::number(kind) + QStringLiteral(": ") + month, expected);
    }
}

void TestSalesExport::programDataFilesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reachedBy"); // "name", "symbolic link" or "hard link" from another folder
    // Each program data file by name, plus the month archive that is being exported.
    for (const char *name : {"settings.json", "zentavor.cnf", "my_clients.txt", "brisol.dat", "catalog.cnf",
                             "doc_numbers.txt", "2024-01.txt"})
        QTest::addRow("%s", name) << name << "name";
    // A month archive not yet on disk is still refused by its name, and the test checks that it is
    // not created.
    QTest::addRow("a month archive not written yet") << "2031-12.txt" << "name";
    QTest::addRow("settings.json through a symbolic link") << "settings.json" << "symbolic link";
    QTest::addRow("the month's archive through a hard link") << "2024-01.txt" << "hard link";
}

void TestSalesExport::programDataFilesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, reachedBy);
    QVERIFY(m_folder->copyFixture(QStringLiteral("archive/2024-01.txt")));
    // Every data file named above exists with content, so any overwrite would show.
    for (const char *file : {"settings.json", "zentavor.cnf", "my_clients.txt", "brisol.dat", "catalog.cnf",
                             "doc_numbers.txt"})
        QVERIFY(m_folder->write(QLatin1String(file), "kept\r\n"));
    // Empty for 2031-12.txt, which does not exist.
    const QByteArray before = m_folder->read(name);
    RecordingMessageSink sink;
    RecordingSaveDialog dialog;
    QTemporaryDir elsewhere;
    dialog.answer = m_folder->filePath(name);
    if (reachedBy == QLatin1String("symbolic link")) {
        dialog.answer = elsewhere.filePath(QStringLiteral("export.txt"));
        // A link from the other temporary folder gives the target a path outside the data folder;
        // the export must still refuse it.
        QVERIFY(QFile::link(m_folder->filePath(name), dialog.answer));
    } else if (reachedBy == QLatin1String("hard link")) {
        dialog.answer = elsewhere.filePath(QStringLiteral("export.txt"));
        // POSIX link returns 0 on success, giving the same file a second name.
        QCOMPARE(::link(QFile::encodeName(m_folder->filePath(name)).constData(),
                        QFile::encodeName(dialog.answer).constData()),
                 0);
    }

    // Tag 13 is January 2024, whose archive exists, so the refusal, not missing data, decides the
    // outcome.
    QCOMPARE(ExportSalesOfMonth(13, QDate(2025, 12, 15), DataFiles.DataFolder), SalesExportOutcome::Refused);
    QCOMPARE(sink.messages.size(), 1);
    QVERIFY2(sink.messages.first().contains(QStringLiteral("файл с данни на програмата")),
             qPrintable(sink.messages.first()));
    QCOMPARE(m_folder->read(name), before);
    // Files that existed keep existing with their content, and a refused name that was not on disk
    // is not created.
    QCOMPARE(QFileInfo::exists(m_folder->filePath(name)), !before.isEmpty());
}

void TestSalesExport::linesOfOneRecord_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("lines");
    // The sales line takes the payable from value 14 and ends with value 13; between them come
    // values 22, 24, 23, 21 and 20 in that order.
    QTest::addRow("cash invoice: the sales line only")
        << QStringLiteral("0^7^01.02.2024^^^^^^^0^20^^^3,00^18,00^0^^^^^1^2^Име^Адрес^Лице^^0^")
        << QStringList{QStringLiteral("2|01.02.2024|7|Ф-ра|18,00|16|Име|Лице| |Адрес|2|1| |Издадена фактура| |3,00")};
    // Payment method 1 adds a second line of type 10 carrying the payable, ending in -1 where the
    // sales line has value 13.
    QTest::addRow("debit note by bank transfer: a cash-in payment line")
        << QStringLiteral("2^8^01.02.2024^^^^^^^0^9^^^0,90^10,90^1^^^^^1^^Име^^^^0^")
        << QStringList{QStringLiteral("2|01.02.2024|8|ДИ|10,90|20|Име|| |||1| |Издадена фактура| |0,90"),
                       QStringLiteral("10|01.02.2024|8|ПКО|10,90|8|Име|| |||1| |Издадена фактура| |-1")};
    // Only payment method 1 adds the payment line; 10 gives the sales line alone, and absent
    // values stay empty.
    QTest::addRow("payment method 10 is not 1")
        << QStringLiteral("0^9^01.02.2024^^^^^^^0^0^^^0,00^5,00^10^^^^^^^^^^^0^")
        << QStringList{QStringLiteral("2|01.02.2024|9|Ф-ра|5,00|21||| |||| |Издадена фактура| |0,00")};
}

void TestSalesExport::linesOfOneRecord()
{
    QFETCH(QString, record);
    QFETCH(QStringList, lines);
    QCOMPARE(SalesExportLinesOfRecord(record), lines);
}

QTEST_GUILESS_MAIN(TestSalesExport)
#include "test_salesexport.moc"
