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
    void programDataFilesAreRefused_data();
    void programDataFilesAreRefused();
    void linesOfOneRecord_data();
    void linesOfOneRecord();

private:
    std::optional<TempDataFolder> m_folder;
};

void TestSalesExport::monthOfItem_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("source");
    QTest::addRow("January of last year in December") << 13 << QDate(2025, 12, 15) << "2024-01.txt";
    QTest::addRow("December of last year") << 24 << QDate(2025, 1, 1) << "2024-12.txt";
    QTest::addRow("January of this year") << 1 << QDate(2025, 12, 15) << "2025-01.txt";
    QTest::addRow("October of this year") << 10 << QDate(2025, 3, 1) << "2025-10.txt";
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
    dialog.answer = elsewhere.filePath(QStringLiteral("export.xlsx"));

    QCOMPARE(ExportSalesOfMonth(13, QDate(2025, 12, 15), DataFiles.DataFolder), SalesExportOutcome::Written);
    QCOMPARE(dialog.proposed, QStringList{DataFiles.DataFolder + QStringLiteral("sales-2024-01.txt")});
    QCOMPARE(dialog.lastSelectedFilter, QStringLiteral("Text Documents (*.txt)"));
    QVERIFY(dialog.lastFilters.contains(QStringLiteral("Microsoft Excel (*.xlsx)")));
    QFile written(dialog.answer);
    QVERIFY(written.open(QIODevice::ReadOnly));
    COMPARE_GOLDEN(written.readAll(), QStringLiteral("archive/sales-2024-01.expected"));
    QCOMPARE(sink.messages, QStringList{QStringLiteral("Експортът завърши!")});
}

void TestSalesExport::cancelWritesNothing()
{
    QVERIFY(m_folder->copyFixture(QStringLiteral("archive/2024-01.txt")));
    RecordingMessageSink sink;
    RecordingSaveDialog dialog; // no answer: cancelled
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
    QVERIFY(writeTextFile(m_folder->filePath(QStringLiteral("doc_numbers.txt")),
                          {QStringLiteral("7^2024-02"), QStringLiteral("8^2024-01")}));
    RecordingMessageSink sink;
    RecordingSaveDialog dialog;
    QTemporaryDir elsewhere;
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
    QCOMPARE(exported(13), (QStringList{QStringLiteral("06.01.2024|8"), QStringLiteral("07.01.2024|9")}));
    QCOMPARE(exported(14), QStringList{QStringLiteral("03.02.2024|7")});
}

void TestSalesExport::programDataFilesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reachedBy"); // "name", "symbolic link" or "hard link" from another folder
    for (const char *name : {"settings.json", "zentavor.cnf", "my_clients.txt", "brisol.dat", "catalog.cnf",
                             "doc_numbers.txt", "2024-01.txt"})
        QTest::addRow("%s", name) << name << "name";
    QTest::addRow("a month archive not written yet") << "2031-12.txt" << "name";
    QTest::addRow("settings.json through a symbolic link") << "settings.json" << "symbolic link";
    QTest::addRow("the month's archive through a hard link") << "2024-01.txt" << "hard link";
}

void TestSalesExport::programDataFilesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, reachedBy);
    QVERIFY(m_folder->copyFixture(QStringLiteral("archive/2024-01.txt")));
    for (const char *file : {"settings.json", "zentavor.cnf", "my_clients.txt", "brisol.dat", "catalog.cnf",
                             "doc_numbers.txt"})
        QVERIFY(m_folder->write(QLatin1String(file), "kept\r\n"));
    const QByteArray before = m_folder->read(name);
    RecordingMessageSink sink;
    RecordingSaveDialog dialog;
    QTemporaryDir elsewhere;
    dialog.answer = m_folder->filePath(name);
    if (reachedBy == QLatin1String("symbolic link")) {
        dialog.answer = elsewhere.filePath(QStringLiteral("export.txt"));
        QVERIFY(QFile::link(m_folder->filePath(name), dialog.answer));
    } else if (reachedBy == QLatin1String("hard link")) {
        dialog.answer = elsewhere.filePath(QStringLiteral("export.txt"));
        QCOMPARE(::link(QFile::encodeName(m_folder->filePath(name)).constData(),
                        QFile::encodeName(dialog.answer).constData()),
                 0);
    }

    QCOMPARE(ExportSalesOfMonth(13, QDate(2025, 12, 15), DataFiles.DataFolder), SalesExportOutcome::Refused);
    QCOMPARE(sink.messages.size(), 1);
    QVERIFY2(sink.messages.first().contains(QStringLiteral("файл с данни на програмата")),
             qPrintable(sink.messages.first()));
    QCOMPARE(m_folder->read(name), before);
    QCOMPARE(QFileInfo::exists(m_folder->filePath(name)), !before.isEmpty());
}

void TestSalesExport::linesOfOneRecord_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("lines");
    QTest::addRow("cash invoice: the sales line only")
        << QStringLiteral("0^7^01.02.2024^^^^^^^0^20^^^3,00^18,00^0^^^^^1^2^Име^Адрес^Лице^^0^")
        << QStringList{QStringLiteral("2|01.02.2024|7|Ф-ра|18,00|16|Име|Лице| |Адрес|2|1| |Издадена фактура| |3,00")};
    QTest::addRow("debit note by bank transfer: a cash-in payment line")
        << QStringLiteral("2^8^01.02.2024^^^^^^^0^9^^^0,90^10,90^1^^^^^1^^Име^^^^0^")
        << QStringList{QStringLiteral("2|01.02.2024|8|ДИ|10,90|20|Име|| |||1| |Издадена фактура| |0,90"),
                       QStringLiteral("10|01.02.2024|8|ПКО|10,90|8|Име|| |||1| |Издадена фактура| |-1")};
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
