#include "document/archive.h"
#include "document/numbering.h"
#include "document/salesexport.h"
#include "foundation/options.h"
#include "foundation/settingswriter.h"
#include "foundation/tables.h"
#include "foundation/textfile.h"

#include "support/archiveroad.h"
#include "support/golden.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <ctime>
#include <limits>

#include <optional>

namespace {

DocumentRow row(const QString &name, const QString &quantity, int measureID, const QString &price,
                const QString &discount, const QString &lineTotal)
{
    DocumentRow r;
    r.name = name;
    r.quantity = quantity;
    r.measureID = measureID;
    r.price = price;
    r.discount = discount;
    r.lineTotal = lineTotal;
    return r;
}

// Invoice 42 of the 5th of March 2024: two rows, bank transfer, every field filled.
Document invoice42()
{
    Document d;
    d.kind = btInvoice;
    d.number = QStringLiteral("42");
    d.date = QStringLiteral("05.03.2024");
    d.eventDate = QStringLiteral("04.03.2024");
    d.place = QStringLiteral("София");
    d.paymentNote = QStringLiteral("Платено по сметка");
    d.vatRate = QStringLiteral("20");
    d.paymentMethod = pmBankTransfer;
    d.paymentUntil = QStringLiteral("12.03.2024");
    d.iban = QStringLiteral("BG80BNBG96611020345678");
    d.bank = QStringLiteral("БНБ");
    d.bic = QStringLiteral("BNBGBGSD");
    d.client.eik = QStringLiteral("123456789");
    d.client.vat = QStringLiteral("BG123456789");
    d.client.name = QStringLiteral("Тест ООД");
    d.client.address = QStringLiteral("гр. София, ул. Шипка 1");
    d.client.face = QStringLiteral("Иван Иванов");
    d.client.receiver = QStringLiteral("Петър Петров");
    d.rows << row(QStringLiteral("Консултация"), QStringLiteral("1,5"), 690, QStringLiteral("100,00"),
                  QStringLiteral("0"), QStringLiteral("150,00"))
           << row(QStringLiteral("Кабел"), QStringLiteral("2"), 70, QStringLiteral("10,50"),
                  QStringLiteral("10"), QStringLiteral("18,90"));
    return d;
}

QStringList fileLines(const QString &path)
{
    TextFile f;
    return readTextFile(path, f) ? f.lines : QStringList();
}

QStringList listing(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}


// Lets `allowed` more file writes through and refuses every later one, as a power cut
// right after the last of them leaves the folder: nothing after it reaches the disk.
class WriteStop {
public:
    explicit WriteStop(int allowed)
        : m_previous(setFileWriteGate([this](const QString &) { return m_allowed-- > 0; })), m_allowed(allowed)
    {
    }
    ~WriteStop() { setFileWriteGate(m_previous); }
    WriteStop(const WriteStop &) = delete;
    WriteStop &operator=(const WriteStop &) = delete;

private:
    FileWriteGate m_previous;
    int m_allowed;
};

// One start of the program on the data folder, issuing as the window does with archiving
// and the automatic counter on.
struct Start {
    TNumbering numbering = startNumbering();

    std::optional<Document> reopen(const QString &number) { return reopenInvoice(numbering, number); }
    // The number a new document shows.
    QString newDocument()
    {
        numbering.issued = IssuedDocument();
        return numbering.offerForNewDocument(0, numbering.LastNumbers[0], true);
    }
    QString issue(const Document &doc) { return issueInvoice(numbering, doc); }
};

// Every record in the month files, counted or not, as counted() gives them (with
// `version`, the client's name after a blank).
QStringList recordsInFiles(bool version = false)
{
    QStringList out;
    const QStringList names = QDir(DataFiles.DataFolder)
                                  .entryList({QStringLiteral("[0-9][0-9][0-9][0-9]-[0-9][0-9].txt")}, QDir::Files,
                                             QDir::Name);
    for (const QString &name : names)
        for (const QString &line : fileLines(DataFiles.DataFolder + name))
            out << name.chopped(4) + QLatin1Char(':') + line.section(QLatin1Char('^'), 1, 1)
                    + (version ? QLatin1Char(' ') + line.section(QLatin1Char('^'), 22, 22) : QString());
    return out;
}

Document sale(const QString &number, const QString &date, const QString &client)
{
    Document d;
    d.kind = btInvoice;
    d.number = number;
    d.date = date;
    d.vatRate = QStringLiteral("20");
    d.client.name = client;
    d.rows << row(QStringLiteral("Услуга"), QStringLiteral("1"), 690, QStringLiteral("10,00"), QStringLiteral("0"),
                  QStringLiteral("10,00"));
    return d;
}

} // namespace

class TestArchive : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBulgarianLocale(); }
    void init()
    {
        m_folder.emplace();
        BuildZeroTexts();
        LoadVATRates();
    }
    void cleanup() { m_folder.reset(); }

    void issuedTwiceLeavesOneRecordAndOneIndexLine();
    void invoiceAndCreditNoteShareTheIndexLine();
    void recordHoldsSixValuesPerRow_data();
    void recordHoldsSixValuesPerRow();
    void separatorsAndLineBreaksCannotBreakTheRecord();
    void notArchived_data();
    void notArchived();
    void unsafeDateOrIndexNamesNoFile_data();
    void unsafeDateOrIndexNamesNoFile();
    void fileKeepsItsEncoding();
    void reissueKnowsItsRecordAsTheFileHoldsIt_data();
    void reissueKnowsItsRecordAsTheFileHoldsIt();
    void documentMovedToAnotherMonthLeavesTheOldOne();
    void sameNumberOfAnotherDocumentStays();
    void ownDocumentLeavesWhereTheIndexSaysItIs();
    void anotherDocumentsNumberIsRefused();
    void writeFailureSaysSoAndKeepsTheIndex();
    void readBackGivesTheDocument();
    void unitPositionDoesNotDependOnTheInterfaceLanguage();
    void vatRateIsFoundByItsText_data();
    void vatRateIsFoundByItsText();
    void vatCorrectionComesBackWhenTheAmountsShowIt_data();
    void vatCorrectionComesBackWhenTheAmountsShowIt();
    void lookupOnlyFindsTheSelectedKind();
    void damagedRecordChangesNothing_data();
    void damagedRecordChangesNothing();
    void recordSpreadOverLinesByAnOlderWriterIsJoined();
    void longContinuationReadsAsFastAsPlainLines();
    void issueStoppedAfterEachWrite_data();
    void issueStoppedAfterEachWrite();
    void failedWriteThenIssuedAgainInTheSameWindow_data();
    void failedWriteThenIssuedAgainInTheSameWindow();
    void stateAnOlderWriterLeftReadsOnce_data();
    void stateAnOlderWriterLeftReadsOnce();
    void olderArchiveKeepsEveryRecord_data();
    void olderArchiveKeepsEveryRecord();

private:
    QString path(const QString &name) const { return m_folder->filePath(name); }
    std::optional<TempDataFolder> m_folder;
};

void TestArchive::issuedTwiceLeavesOneRecordAndOneIndexLine()
{
    const Document doc = invoice42();
    QVERIFY(ArchiveDocument(doc, DataFiles.DataFolder).written);
    const ArchiveResult again = ArchiveDocument(doc, DataFiles.DataFolder);
    QVERIFY2(again.ok, qPrintable(again.error));
    QVERIFY(again.written);
    // A new file: Windows-1251, no mark, CR LF, the quantity "1,5" as "1.5".
    COMPARE_GOLDEN(m_folder->read(QStringLiteral("2024-03.txt")), QStringLiteral("archive/invoice42-2024-03.expected"));
    COMPARE_GOLDEN(m_folder->read(QStringLiteral("doc_numbers.txt")), QStringLiteral("archive/invoice42-doc_numbers.expected"));
}

void TestArchive::invoiceAndCreditNoteShareTheIndexLine()
{
    Document doc = invoice42();
    QVERIFY(ArchiveDocument(doc, DataFiles.DataFolder).written);
    doc.kind = btCredit;
    doc.reason = QStringLiteral("Върнати стоки");
    QVERIFY(ArchiveDocument(doc, DataFiles.DataFolder).written);
    QVERIFY(ArchiveDocument(doc, DataFiles.DataFolder).written);

    const QStringList month = fileLines(path(QStringLiteral("2024-03.txt")));
    QCOMPARE(month.size(), 2);
    QVERIFY(month.at(0).startsWith(QStringLiteral("0^42^")));
    QVERIFY(month.at(1).startsWith(QStringLiteral("1^42^")));
    QCOMPARE(fileLines(path(QStringLiteral("doc_numbers.txt"))), QStringList{QStringLiteral("42^2024-03")});
}

void TestArchive::recordHoldsSixValuesPerRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addRow("no rows") << 0;
    QTest::addRow("one row") << 1;
    QTest::addRow("a hundred rows") << 100;
}

void TestArchive::recordHoldsSixValuesPerRow()
{
    QFETCH(int, rows);
    Document doc = invoice42();
    doc.rows.clear();
    for (int i = 0; i < rows; ++i)
        doc.rows << row(QStringLiteral("ред %1").arg(i), QStringLiteral("1"), 70, QStringLiteral("1,00"),
                        QStringLiteral("0"), QStringLiteral("1,00"));
    QCOMPARE(ArchiveRecordFields(doc).size(), 27 + 6 * rows);
    const QStringList split = ArchiveRecordLine(doc).split(QLatin1Char('^'));
    QCOMPARE(split.size(), 27 + 6 * rows + 1);
    QCOMPARE(split.last(), QString());
    QCOMPARE(split.at(26), QString::number(rows));
}

void TestArchive::separatorsAndLineBreaksCannotBreakTheRecord()
{
    Document doc = invoice42();
    doc.client.name = QStringLiteral("Алфа^Бета ООД");
    doc.client.address = QStringLiteral("  ул. Шипка 1\r\nгр. София\n");
    doc.rows[0].name = QStringLiteral("Ред\nвтори^ред");
    doc.reason = QStringLiteral("\tпричина\r");
    QVERIFY(ArchiveDocument(doc, DataFiles.DataFolder).written);

    const QStringList month = fileLines(path(QStringLiteral("2024-03.txt")));
    QCOMPARE(month.size(), 1);
    const QStringList fields = month.first().split(QLatin1Char('^'));
    QCOMPARE(fields.size(), 27 + 6 * 2 + 1);
    QCOMPARE(fields.at(6), QStringLiteral("причина"));
    QCOMPARE(fields.at(22), QStringLiteral("Алфа Бета ООД"));
    QCOMPARE(fields.at(23), QStringLiteral("ул. Шипка 1 гр. София"));
    QCOMPARE(fields.at(27), QStringLiteral("Ред втори ред"));
}

void TestArchive::notArchived_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("date");
    QTest::addRow("pro-forma invoice") << int(btProinvoice) << "05.03.2024";
    QTest::addRow("order") << int(btOrder) << "05.03.2024";
}

void TestArchive::notArchived()
{
    QFETCH(int, kind);
    QFETCH(QString, date);
    Document doc = invoice42();
    doc.kind = TBrisolType(kind);
    doc.date = date;
    const ArchiveResult result = ArchiveDocument(doc, DataFiles.DataFolder);
    QVERIFY(result.ok);
    QVERIFY(!result.written);
    QVERIFY(result.error.isEmpty());
    QCOMPARE(listing(m_folder->path()), QStringList());
}

void TestArchive::unsafeDateOrIndexNamesNoFile_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QByteArray>("index");
    QTest::addRow("date climbing out") << "../x/../.." << QByteArray();
    QTest::addRow("date with slashes") << "05/03/2024" << QByteArray();
    QTest::addRow("absolute path in the date") << "/tmp/a.txt" << QByteArray();
    QTest::addRow("no calendar date") << "31.02.2024" << QByteArray();
    QTest::addRow("short date") << "5.3.2024" << QByteArray();
    QTest::addRow("empty date") << "" << QByteArray();
    QTest::addRow("index line climbing out") << "05.03.2024" << QByteArray("42^../x\r\n");
}

void TestArchive::unsafeDateOrIndexNamesNoFile()
{
    QFETCH(QString, date);
    QFETCH(QByteArray, index);
    // The data folder lies one level down, so a climbing name would land beside it.
    QTemporaryDir outer;
    const QString data = outer.filePath(QStringLiteral("data/"));
    QVERIFY(QDir().mkpath(data));
    const QByteArray outside = ArchiveRecordLine(invoice42()).toUtf8() + "\r\n";
    if (!index.isEmpty()) {
        QFile f(data + QStringLiteral("doc_numbers.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(index);
        // What the index line would reach: a record it must not find nor change.
        QFile x(outer.filePath(QStringLiteral("x.txt")));
        QVERIFY(x.open(QIODevice::WriteOnly));
        x.write(outside);
    }
    QCOMPARE(FindArchivedDocument(btInvoice, QStringLiteral("42"), data).status, ArchiveLookup::NotFound);
    Document doc = invoice42();
    doc.date = date;
    const ArchiveResult result = ArchiveDocument(doc, data);
    if (index.isEmpty()) {
        QCOMPARE(listing(outer.path()), QStringList{QStringLiteral("data")});
        QVERIFY(!result.ok);
        QVERIFY(result.error.contains(date));
        QCOMPARE(listing(data), QStringList());
    } else {
        // The good date is archived; the bad index line names nothing and is replaced.
        QVERIFY(result.written);
        QCOMPARE(listing(outer.path()), (QStringList{QStringLiteral("data"), QStringLiteral("x.txt")}));
        QFile x(outer.filePath(QStringLiteral("x.txt")));
        QVERIFY(x.open(QIODevice::ReadOnly));
        QCOMPARE(x.readAll(), outside);
        QCOMPARE(listing(data), (QStringList{QStringLiteral("2024-03.txt"), QStringLiteral("doc_numbers.txt")}));
        QCOMPARE(fileLines(data + QStringLiteral("doc_numbers.txt")), QStringList{QStringLiteral("42^2024-03")});
    }
}

void TestArchive::fileKeepsItsEncoding()
{
    // An archive someone saved as UTF-8 with a mark keeps both.
    const QByteArray older = "\xEF\xBB\xBF" "0^41^01.03.2024^" + QStringLiteral("Пловдив").toUtf8() + "^\r\n";
    QVERIFY(m_folder->write(QStringLiteral("2024-03.txt"), older));
    QVERIFY(ArchiveDocument(invoice42(), DataFiles.DataFolder).written);
    const QByteArray bytes = m_folder->read(QStringLiteral("2024-03.txt"));
    QVERIFY(bytes.startsWith(older));
    QVERIFY(bytes.contains(QStringLiteral("Тест ООД").toUtf8()));
    QVERIFY(bytes.endsWith("^\r\n"));
    // The index was new: the 8-bit code page, no mark.
    QCOMPARE(m_folder->read(QStringLiteral("doc_numbers.txt")), QByteArray("42^2024-03\r\n"));
}

void TestArchive::reissueKnowsItsRecordAsTheFileHoldsIt_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addRow("Windows-1251, letters it lacks become \"?\"") << int(TextEncoding::Windows1251);
    QTest::addRow("UTF-8 with a mark") << int(TextEncoding::Utf8Bom);
}

// A document issued again replaces, without a question, the record this window wrote or
// reopened: as the month file gives it back, also where the code page changed letters.
void TestArchive::reissueKnowsItsRecordAsTheFileHoldsIt()
{
    QFETCH(int, encoding);
    QVERIFY(m_folder->write(QStringLiteral("zentavor.cnf"), "[settings]\r\nlast_number=41\r\n"));
    const Document first = sale(QStringLiteral("41"), QStringLiteral("01.03.2024"), QStringLiteral("Първи"));
    QVERIFY(writeTextFile(path(QStringLiteral("2024-03.txt")), {ArchiveRecordLine(first)}, TextEncoding(encoding)));
    QVERIFY(writeTextFile(path(QStringLiteral("2024-04.txt")), {}, TextEncoding(encoding)));
    QVERIFY(writeTextFile(path(QStringLiteral("doc_numbers.txt")), {QStringLiteral("41^2024-03")}));

    Start window;
    Document doc = sale(QStringLiteral("42"), QStringLiteral("05.03.2024"), QStringLiteral("Ωmega 😀 ООД"));
    QCOMPARE(window.issue(doc), QStringLiteral("42"));
    doc.rows[0].price = doc.rows[0].lineTotal = QStringLiteral("20,00");
    QCOMPARE(window.issue(doc), QStringLiteral("42"));
    Start other;
    auto reopened = other.reopen(QStringLiteral("42"));
    QVERIFY(reopened);
    reopened->date = QStringLiteral("06.04.2024");
    QCOMPARE(other.issue(*reopened), QStringLiteral("42"));
    QCOMPARE(other.issue(*reopened), QStringLiteral("42"));

    QCOMPARE(recordsInFiles(true), (QStringList{QStringLiteral("2024-03:41 Първи"),
                                                encoding == int(TextEncoding::Windows1251)
                                                    ? QStringLiteral("2024-04:42 ?mega ? ООД")
                                                    : QStringLiteral("2024-04:42 Ωmega 😀 ООД")}));
    QCOMPARE(fileLines(path(QStringLiteral("doc_numbers.txt"))),
             (QStringList{QStringLiteral("41^2024-03"), QStringLiteral("42^2024-04")}));
    QCOMPARE(storedCounter(), QStringLiteral("42"));
    // The first window's record is gone since: issued again, it is refused unasked.
    QCOMPARE(window.issue(doc), QString());
    QCOMPARE(fileLines(path(QStringLiteral("doc_numbers.txt"))),
             (QStringList{QStringLiteral("41^2024-03"), QStringLiteral("42^2024-04")}));
}

void TestArchive::documentMovedToAnotherMonthLeavesTheOldOne()
{
    Document other = invoice42();
    other.number = QStringLiteral("41");
    QVERIFY(ArchiveDocument(other, DataFiles.DataFolder).written);
    Document doc = invoice42();
    QVERIFY(ArchiveDocument(doc, DataFiles.DataFolder).written);
    doc.date = QStringLiteral("02.04.2024");
    QVERIFY(ArchiveDocument(doc, DataFiles.DataFolder, QStringLiteral("2024-03")).written);

    const QStringList march = fileLines(path(QStringLiteral("2024-03.txt")));
    QCOMPARE(march.size(), 1);
    QVERIFY(march.first().startsWith(QStringLiteral("0^41^")));
    const QStringList april = fileLines(path(QStringLiteral("2024-04.txt")));
    QCOMPARE(april.size(), 1);
    QVERIFY(april.first().startsWith(QStringLiteral("0^42^02.04.2024^")));
    QCOMPARE(fileLines(path(QStringLiteral("doc_numbers.txt"))),
             (QStringList{QStringLiteral("41^2024-03"), QStringLiteral("42^2024-04")}));
}

void TestArchive::sameNumberOfAnotherDocumentStays()
{
    // Invoice 42 of March 2024, then another document numbered 42 in May 2025 (a new
    // series, a number typed with the counter off): not known to be the same document.
    QVERIFY(ArchiveDocument(invoice42(), DataFiles.DataFolder).written);
    const QByteArray march = m_folder->read(QStringLiteral("2024-03.txt"));
    Document later = invoice42();
    later.date = QStringLiteral("06.05.2025");
    later.client.name = QStringLiteral("Друг клиент");
    QVERIFY(ArchiveDocument(later, DataFiles.DataFolder).written);
    QCOMPARE(m_folder->read(QStringLiteral("2024-03.txt")), march);
    QCOMPARE(fileLines(path(QStringLiteral("2025-05.txt"))).size(), 1);
    QCOMPARE(fileLines(path(QStringLiteral("doc_numbers.txt"))), QStringList{QStringLiteral("42^2025-05")});

    // Named as the document's own month, a month holding no such record changes nothing.
    later.date = QStringLiteral("07.06.2025");
    QVERIFY(ArchiveDocument(later, DataFiles.DataFolder, QStringLiteral("2024-01")).written);
    QCOMPARE(m_folder->read(QStringLiteral("2024-03.txt")), march);
    QVERIFY(!QFile::exists(path(QStringLiteral("2024-01.txt"))));

    // Reopened and issued again, the later one leaves only its own earlier record: a
    // record of its kind and number in another month within the year (perhaps a copy an
    // earlier move left behind, perhaps not) stays, and so does the earlier series' document.
    QVERIFY(writeTextFile(path(QStringLiteral("2025-02.txt")), {ArchiveRecordLine(later)}));
    QVERIFY(ArchiveDocument(later, DataFiles.DataFolder, QStringLiteral("2025-06"), ArchiveOwner::Own).written);
    QCOMPARE(fileLines(path(QStringLiteral("2025-02.txt"))), QStringList{ArchiveRecordLine(later)});
    QCOMPARE(m_folder->read(QStringLiteral("2024-03.txt")), march);
    QCOMPARE(fileLines(path(QStringLiteral("doc_numbers.txt"))), QStringList{QStringLiteral("42^2025-06")});
}

void TestArchive::ownDocumentLeavesWhereTheIndexSaysItIs()
{
    // Invoice 42 of March; another copy reopened it and moved it to February.
    QVERIFY(ArchiveDocument(invoice42(), DataFiles.DataFolder).written);
    Document moved = invoice42();
    moved.date = QStringLiteral("02.02.2024");
    QVERIFY(ArchiveDocument(moved, DataFiles.DataFolder, QStringLiteral("2024-03"), ArchiveOwner::Own).written);
    QCOMPARE(fileLines(path(QStringLiteral("2024-03.txt"))), QStringList());
    QCOMPARE(fileLines(path(QStringLiteral("doc_numbers.txt"))), QStringList{QStringLiteral("42^2024-02")});

    // This window still knows it in March and issues it there again: it leaves February.
    QVERIFY(ArchiveDocument(invoice42(), DataFiles.DataFolder, QStringLiteral("2024-03"), ArchiveOwner::Own).written);
    QCOMPARE(fileLines(path(QStringLiteral("2024-02.txt"))), QStringList());
    QCOMPARE(fileLines(path(QStringLiteral("2024-03.txt"))), QStringList{ArchiveRecordLine(invoice42())});
    QCOMPARE(fileLines(path(QStringLiteral("doc_numbers.txt"))), QStringList{QStringLiteral("42^2024-03")});
}

void TestArchive::anotherDocumentsNumberIsRefused()
{
    QVERIFY(ArchiveDocument(invoice42(), DataFiles.DataFolder).written);
    QCOMPARE(ArchivedNumbers(DataFiles.DataFolder), QStringList{QStringLiteral("42")});

    // Another document under the same number is refused: the record of 42 stays.
    Document another = invoice42();
    another.client.name = QStringLiteral("Друг клиент");
    const QByteArray march = m_folder->read(QStringLiteral("2024-03.txt"));
    const ArchiveResult refused = ArchiveDocument(another, DataFiles.DataFolder, QString(), ArchiveOwner::Another);
    QVERIFY(!refused.ok);
    QVERIFY(!refused.written);
    QVERIFY2(refused.error.contains(QStringLiteral("42")), qPrintable(refused.error));
    QCOMPARE(m_folder->read(QStringLiteral("2024-03.txt")), march);
    another.number = QStringLiteral("43");
    QVERIFY(ArchiveDocument(another, DataFiles.DataFolder, QString(), ArchiveOwner::Another).written);
    QCOMPARE(ArchivedNumbers(DataFiles.DataFolder), (QStringList{QStringLiteral("42"), QStringLiteral("43")}));
}

void TestArchive::writeFailureSaysSoAndKeepsTheIndex()
{
    // A folder where the month file should be: the month file cannot be written.
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("2024-03.txt")));
    QVERIFY(m_folder->write(QStringLiteral("doc_numbers.txt"), "7^2024-02\r\n"));
    const ArchiveResult result = ArchiveDocument(invoice42(), DataFiles.DataFolder);
    QVERIFY(!result.ok);
    QVERIFY(!result.written);
    QVERIFY2(result.error.contains(QStringLiteral("2024-03.txt")), qPrintable(result.error));
    QCOMPARE(m_folder->read(QStringLiteral("doc_numbers.txt")), QByteArray("7^2024-02\r\n"));
}

void TestArchive::readBackGivesTheDocument()
{
    Document doc = invoice42();
    doc.reason = QStringLiteral("Отстъпка");
    doc.attachedDoc = QStringLiteral("40");
    doc.attachedDocDate = QStringLiteral("01.03.2024");
    doc.nullVatNote = QStringLiteral("чл. 113");
    doc.printCurrency = 1;
    doc.vatRate = QStringLiteral("9");
    doc.paymentTerm = ptOneWeek;
    doc.paymentUntil = QStringLiteral("1 седмица");
    QVERIFY(ArchiveDocument(doc, DataFiles.DataFolder).written);

    const ArchiveLookup found = FindArchivedDocument(btInvoice, QStringLiteral("42"), DataFiles.DataFolder);
    QCOMPARE(found.status, ArchiveLookup::Found);
    Document back;
    back.number = doc.number; // the number is the one typed, not read
    QString error;
    QVERIFY2(DocumentFromArchiveFields(found.fields, back, 100, &error), qPrintable(error));
    QCOMPARE(back.rows.at(0).quantity, QStringLiteral("1,5"));
    QCOMPARE(back.rows.at(0).measure, QStringLiteral("h"));
    back.rows[0].measure.clear();
    back.rows[1].measure.clear();
    QCOMPARE(back, doc);
}

void TestArchive::unitPositionDoesNotDependOnTheInterfaceLanguage()
{
    SystemOptions.SystemLanguage = slEN;
    Document doc = invoice42();
    doc.rows[1].measureID = 290; // kilogram: 13th in the Bulgarian list, elsewhere in the English
    QVERIFY(ArchiveDocument(doc, DataFiles.DataFolder).written);
    const QStringList fields = fileLines(path(QStringLiteral("2024-03.txt"))).first().split(QLatin1Char('^'));
    QCOMPARE(fields.at(29), QStringLiteral("39"));
    QCOMPARE(fields.at(35), QStringLiteral("12"));

    Document back;
    QVERIFY(DocumentFromArchiveFields(fields, back, 100, nullptr));
    QCOMPARE(back.rows.at(0).measureID, 690);
    QCOMPARE(back.rows.at(1).measureID, 290);
    QCOMPARE(back.rows.at(1).measure, QStringLiteral("kg"));
}

void TestArchive::vatRateIsFoundByItsText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("reopened");
    QTest::addRow("5 %%") << "5" << "5";
    QTest::addRow("2.1 %%") << "2.1" << "2.1";
    QTest::addRow("19 %%") << "19" << "19";
    QTest::addRow("0 %%") << "0" << "0";
    QTest::addRow("a rate no longer offered") << "7.5" << "20";
    QTest::addRow("empty") << "" << "20";
}

void TestArchive::vatRateIsFoundByItsText()
{
    QFETCH(QString, stored);
    QFETCH(QString, reopened);
    QStringList fields = ArchiveRecordLine(invoice42()).split(QLatin1Char('^'));
    fields[10] = stored;
    Document doc;
    QVERIFY(DocumentFromArchiveFields(fields, doc, 100, nullptr));
    QCOMPARE(doc.vatRate, reopened);
}

void TestArchive::vatCorrectionComesBackWhenTheAmountsShowIt_data()
{
    // invoice42: net 168,90, VAT 33,78, total 202,68; with VAT in the prices, net 140,75,
    // VAT 28,15, total 168,90.
    QTest::addColumn<int>("archivedCents");
    QTest::addColumn<bool>("issuedWithVat"); // the price mode it was issued in
    QTest::addColumn<bool>("readWithVat");   // the price mode of the window that reopens it
    QTest::addColumn<QString>("vat");        // replaces the archived VAT when not empty
    QTest::addColumn<QString>("total");      // replaces the archived total when not empty
    QTest::addColumn<int>("reopenedCents");
    QTest::addColumn<bool>("reopenedWithVat");
    QTest::addRow("none") << 0 << false << false << "" << "" << 0 << false;
    QTest::addRow("two cents up") << 2 << false << false << "" << "" << 2 << false;
    QTest::addRow("one cent down") << -1 << false << false << "" << "" << -1 << false;
    QTest::addRow("reopened under the other price mode") << 2 << false << true << "" << "" << 2 << false;
    QTest::addRow("issued with VAT, reopened without") << 0 << true << false << "" << "" << 0 << true;
    QTest::addRow("issued with VAT and a correction") << -1 << true << false << "" << "" << -1 << true;
    QTest::addRow("VAT that does not add up to the total") << 0 << false << false << "33,80" << "" << 0 << false;
    QTest::addRow("neither mode, the window's kept") << 0 << false << true << "33,80" << "" << 0 << true;
    QTest::addRow("more than a lev") << 0 << false << false << "35,78" << "204,68" << 0 << false;
    QTest::addRow("VAT that is no number") << 0 << false << false << "x" << "" << 0 << false;
}

void TestArchive::vatCorrectionComesBackWhenTheAmountsShowIt()
{
    QFETCH(int, archivedCents);
    QFETCH(bool, issuedWithVat);
    QFETCH(bool, readWithVat);
    QFETCH(QString, vat);
    QFETCH(QString, total);
    QFETCH(int, reopenedCents);
    Document doc = invoice42();
    doc.pricesWithVAT = issuedWithVat;
    doc.vatCorrectionCents = archivedCents;
    QStringList fields = ArchiveRecordLine(doc).split(QLatin1Char('^'));
    if (!vat.isEmpty())
        fields[13] = vat;
    if (!total.isEmpty())
        fields[14] = total;
    Document back;
    back.pricesWithVAT = readWithVat;
    QVERIFY(DocumentFromArchiveFields(fields, back, 100, nullptr));
    QCOMPARE(back.vatCorrectionCents, reopenedCents);
    QTEST(back.pricesWithVAT, "reopenedWithVat");
    if (vat.isEmpty() && total.isEmpty()) {
        back.number = doc.number; // the number field keeps what was typed
        QCOMPARE(ArchiveRecordLine(back), ArchiveRecordLine(doc)); // issued again, the same record
    }
}

void TestArchive::lookupOnlyFindsTheSelectedKind()
{
    QVERIFY(ArchiveDocument(invoice42(), DataFiles.DataFolder).written);
    QCOMPARE(FindArchivedDocument(btInvoice, QStringLiteral("42"), DataFiles.DataFolder).status, ArchiveLookup::Found);
    QCOMPARE(FindArchivedDocument(btCredit, QStringLiteral("42"), DataFiles.DataFolder).status, ArchiveLookup::NotFound);
    QCOMPARE(FindArchivedDocument(btProinvoice, QStringLiteral("42"), DataFiles.DataFolder).status, ArchiveLookup::NotFound);
    QCOMPARE(FindArchivedDocument(btInvoice, QStringLiteral("4"), DataFiles.DataFolder).status, ArchiveLookup::NotFound);
    QCOMPARE(FindArchivedDocument(btInvoice, QString(), DataFiles.DataFolder).status, ArchiveLookup::NotFound);
    QVERIFY(QFile::remove(path(QStringLiteral("2024-03.txt"))));
    QCOMPARE(FindArchivedDocument(btInvoice, QStringLiteral("42"), DataFiles.DataFolder).status, ArchiveLookup::NotFound);
}

void TestArchive::damagedRecordChangesNothing_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addRow("row count no number") << 26 << "две";
    QTest::addRow("more rows than the window holds") << 26 << "101";
    QTest::addRow("more rows than the record holds") << 26 << "3";
    QTest::addRow("kind no number") << 0 << "x";
    QTest::addRow("print currency out of range") << 9 << "18";
    QTest::addRow("payment method no number") << 15 << "";
    QTest::addRow("unit no number") << 29 << "бр.";
}

void TestArchive::damagedRecordChangesNothing()
{
    QFETCH(int, field);
    QFETCH(QString, value);
    QStringList fields = ArchiveRecordLine(invoice42()).split(QLatin1Char('^'));
    fields[field] = value;
    Document doc;
    doc.client.name = QStringLiteral("непроменен");
    const Document before = doc;
    QString error;
    QVERIFY(!DocumentFromArchiveFields(fields, doc, 100, &error));
    QVERIFY(error.contains(QStringLiteral("42")));
    QCOMPARE(doc, before);
}

void TestArchive::recordSpreadOverLinesByAnOlderWriterIsJoined()
{
    // A line break in the address and one in a row name, written as they were typed,
    // between two whole records.
    const QString record = QStringLiteral(
        "0^42^05.03.2024^05.03.2024^София^^^^^0^20^^10,00^2,00^12,00^0^^^^^123456789^^Тест ООД^"
        "ул. Шипка 1\r\nгр. София^^^1^Услуга\r\nза март^1^39^10,00^0^10,00^");
    const QByteArray bytes = encodeText(QStringLiteral("0^41^01.03.2024^^^^^^^0^20^^^^^0^^^^^^^^^^^0^\r\n")
                                            + record + QStringLiteral("\r\n")
                                            + QStringLiteral("0^43^06.03.2024^^^^^^^0^20^^^^^0^^^^^^^^^^^0^\r\n"),
                                        TextEncoding::Windows1251);
    QVERIFY(m_folder->write(QStringLiteral("2024-03.txt"), bytes));
    QVERIFY(m_folder->write(QStringLiteral("doc_numbers.txt"), "41^2024-03\r\n42^2024-03\r\n43^2024-03\r\n"));

    const ArchiveLookup found = FindArchivedDocument(btInvoice, QStringLiteral("42"), DataFiles.DataFolder);
    QCOMPARE(found.status, ArchiveLookup::Found);
    Document doc;
    QVERIFY(DocumentFromArchiveFields(found.fields, doc, 100, nullptr));
    QCOMPARE(doc.client.address, QStringLiteral("ул. Шипка 1\nгр. София"));
    QCOMPARE(doc.rows.size(), 1);
    QCOMPARE(doc.rows.at(0).name, QStringLiteral("Услуга\nза март"));
    QCOMPARE(doc.rows.at(0).lineTotal, QStringLiteral("10,00"));

    // Issuing it again replaces all its lines with one.
    QVERIFY(ArchiveDocument(invoice42(), DataFiles.DataFolder).written);
    const QStringList lines = fileLines(path(QStringLiteral("2024-03.txt")));
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("0^41^")));
    QCOMPARE(lines.at(1), ArchiveRecordLine(invoice42()));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("0^43^")));
}

// A month of 600 KB whose last record an older writer spread over some 27,000 lines (a
// long memo) against one of the same size in whole lines: reopening that record and
// reading the month for the export take about as long, not many times longer.
// Processor time of this thread: other test programs running beside this one do not count.
static qint64 threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void TestArchive::longContinuationReadsAsFastAsPlainLines()
{
    const QString head = QStringLiteral("0^42^05.03.2024^05.03.2024^София^^");
    const QString tail = QStringLiteral("^^^0^20^^10,00^2,00^12,00^0^^^^^123456789^^Тест ООД^"
                                        "София^^^1^Услуга^1^39^10,00^0^10,00^");
    const qsizetype size = 600 * 1024;
    QStringList plain, continued;
    for (int n = 1000; plain.join(QStringLiteral("\r\n")).size() < size - 20000; n += 100) {
        QStringList block;
        for (int i = 0; i < 100; ++i)
            block << QStringLiteral("0^%1^05.03.2024^^^^").arg(n + i) + QString(120, QLatin1Char('x')) + tail;
        plain << block;
    }
    continued = plain.mid(0, plain.size() / 10);
    plain << head + QStringLiteral("бележка") + tail;
    QStringList memo{head + QStringLiteral("бележка")};
    for (qsizetype written = continued.join(QStringLiteral("\r\n")).size(); written < size; written += 20)
        memo << QStringLiteral("ред от бележката");
    memo.last() += tail;
    continued << memo;

    const auto timeOf = [this](const QStringList &lines, int expectedLines) {
        writeTextFile(path(QStringLiteral("2024-03.txt")), lines);
        writeTextFile(path(QStringLiteral("doc_numbers.txt")), {QStringLiteral("42^2024-03")});
        qint64 best = std::numeric_limits<qint64>::max();
        for (int run = 0; run < 3; ++run) {
            const qint64 start = threadCpuMs();
            const ArchiveLookup found = FindArchivedDocument(btInvoice, QStringLiteral("42"), DataFiles.DataFolder);
            const int at = int(lines.size()) - expectedLines;
            const int count = ArchiveRecordLineCount(lines, at);
            best = std::min(best, threadCpuMs() - start);
            if (found.status != ArchiveLookup::Found || count != expectedLines)
                return qint64(-1);
            Document doc;
            if (!DocumentFromArchiveFields(found.fields, doc, 100, nullptr) || doc.rows.size() != 1)
                return qint64(-1);
        }
        return best;
    };
    const qint64 plainMs = timeOf(plain, 1);
    const qint64 continuedMs = timeOf(continued, int(memo.size()));
    qInfo("600 KB month: whole lines %lld ms, a record over %lld lines %lld ms", plainMs, qint64(memo.size()),
          continuedMs);
    QVERIFY(plainMs >= 0);
    QVERIFY(continuedMs >= 0);
    // Joining that rescans the whole text for every line took seconds here; the margin is
    // wide enough for a sanitizer build, whose instrumented loops run many times slower.
    QVERIFY2(continuedMs <= 10 * plainMs + 1000, qPrintable(QStringLiteral("%1 ms").arg(continuedMs)));
}

// One issue stopped after each of its writes (as a power cut or a full disk stops it),
// then the next start: what the export counts and what reopening finds at once, and after
// the next issues, one in the month of the stopped document and one in another. Nothing
// went out (no file, no paper), so an issue that stopped before its journal was removed is
// taken back whole: the next start finds every file as it was before it.
//   new      invoice 42 of 10.12.2024, the counter at 41 (writes: journal, December,
//            index, counter, journal removed)
//   again    invoice 42 of December reopened and issued again with another client
//            (writes: journal, December, journal removed; the index and the counter hold)
//   redated  invoice 42 of December reopened, re-dated 30.11.2024 and issued (writes:
//            journal, November, index, December without it, journal removed)
// Afterwards: 42 is issued once more (reopened, or the next number offered) dated in the
// same month or in another one, then a new document in the other of the two.
void TestArchive::issueStoppedAfterEachWrite_data()
{
    QTest::addColumn<QString>("issue");
    QTest::addColumn<int>("stop");       // the writes that went through
    QTest::addColumn<QString>("next");   // "same" or "other" month for the next issue
    QTest::addColumn<QString>("counted"); // 42 as the export counts it at the next start
    QTest::addColumn<QString>("reopened"); // the month reopening finds 42 in, its client
    QTest::addColumn<QString>("after");   // what the export counts in the end

    const QString old = QStringLiteral("стар"), fresh = QStringLiteral("нов");
    const auto at = [](const char *month, const QString &client) {
        return QString::fromLatin1(month) + QLatin1Char(' ') + client;
    };
    const QString newSame = QStringLiteral("2024-11:41 2024-12:42 2025-01:43");
    const QString newOther = QStringLiteral("2024-11:41 2024-12:43 2025-01:42");
    const QString doneSame = QStringLiteral("2024-11:41 2024-12:42 2024-12:43 2025-01:44");
    const QString doneOther = QStringLiteral("2024-11:41 2024-12:42 2024-12:44 2025-01:43");
    const char *writes[] = {"nothing", "the journal", "the month", "the index", "the counter"};
    for (const char *next : {"same", "other"}) {
        const bool same = QByteArray(next) == "same";
        for (int stop = 0; stop <= 4; ++stop)
            QTest::addRow("new, stopped after %s, %s", writes[stop], next)
                << "new" << stop << next << "" << "" << (same ? newSame : newOther);
        QTest::addRow("new, whole, %s", next)
            << "new" << 5 << next << at("2024-12", fresh) << at("2024-12", fresh) << (same ? doneSame : doneOther);

        const QString againAfter = same ? QStringLiteral("2024-11:41 2024-12:42 2025-01:43")
                                        : QStringLiteral("2024-11:41 2024-11:42 2024-12:43");
        for (int stop = 0; stop <= 2; ++stop)
            QTest::addRow("again, stopped after %s, %s", writes[stop], next)
                << "again" << stop << next << at("2024-12", old) << at("2024-12", old) << againAfter;
        QTest::addRow("again, whole, %s", next)
            << "again" << 3 << next << at("2024-12", fresh) << at("2024-12", fresh) << againAfter;

        const QString movedAfter = same ? QStringLiteral("2024-11:41 2024-11:42 2025-01:43")
                                        : QStringLiteral("2024-11:41 2024-12:43 2025-01:42");
        const char *moves[] = {"nothing", "the journal", "the new month", "the index", "the old month"};
        for (int stop = 0; stop <= 4; ++stop)
            QTest::addRow("redated, stopped after %s, %s", moves[stop], next)
                << "redated" << stop << next << at("2024-12", old) << at("2024-12", old) << movedAfter;
        QTest::addRow("redated, whole, %s", next)
            << "redated" << 5 << next << at("2024-11", fresh) << at("2024-11", fresh) << movedAfter;
    }
}

void TestArchive::issueStoppedAfterEachWrite()
{
    QFETCH(QString, issue);
    QFETCH(int, stop);
    QFETCH(QString, next);
    const bool isNew = issue == QLatin1String("new");
    const bool same = next == QLatin1String("same");
    QVERIFY(m_folder->write(QStringLiteral("zentavor.cnf"),
                            isNew ? "[settings]\r\nlast_number=41\r\n" : "[settings]\r\nlast_number=42\r\n"));
    QVERIFY(ArchiveDocument(sale(QStringLiteral("41"), QStringLiteral("20.11.2024"), QStringLiteral("първи")),
                            DataFiles.DataFolder)
                .written);
    if (!isNew)
        QVERIFY(ArchiveDocument(sale(QStringLiteral("42"), QStringLiteral("10.12.2024"), QStringLiteral("стар")),
                                DataFiles.DataFolder)
                    .written);

    {
        Start first;
        Document doc = sale(QStringLiteral("42"), QStringLiteral("10.12.2024"), QStringLiteral("нов"));
        if (!isNew) {
            const auto reopened = first.reopen(QStringLiteral("42"));
            QVERIFY(reopened);
            doc = *reopened;
            doc.client.name = QStringLiteral("нов");
            if (issue == QLatin1String("redated"))
                doc.date = QStringLiteral("30.11.2024");
        }
        WriteStop cut(stop);
        first.issue(doc);
    }

    // The next start: 42 counted once or not at all, where reopening finds it.
    QStringList of42 = counted(true).filter(QRegularExpression(QStringLiteral(":42 ")));
    QTEST(of42.join(QLatin1Char('|')).replace(QLatin1String(":42"), QString()), "counted");
    Start second;
    const auto reopened = second.reopen(QStringLiteral("42"));
    const ArchiveLookup lookup = FindArchivedDocument(btInvoice, QStringLiteral("42"), DataFiles.DataFolder);
    QTEST(reopened ? lookup.month + QLatin1Char(' ') + reopened->client.name : QString(), "reopened");

    // 42 once more, in the same month as the stopped issue or in another.
    if (isNew) {
        const QString number = second.newDocument();
        QVERIFY(!second.issue(sale(number, same ? QStringLiteral("15.12.2024") : QStringLiteral("15.01.2025"),
                                   QStringLiteral("следващ")))
                     .isEmpty());
    } else {
        QVERIFY(reopened);
        Document doc = *reopened;
        doc.client.name = QStringLiteral("последен");
        if (issue == QLatin1String("again"))
            doc.date = same ? QStringLiteral("12.12.2024") : QStringLiteral("30.11.2024");
        else
            doc.date = same ? QStringLiteral("30.11.2024") : QStringLiteral("15.01.2025");
        QCOMPARE(second.issue(doc), QStringLiteral("42"));
    }
    const QString number = second.newDocument();
    QVERIFY(!second.issue(sale(number, same ? QStringLiteral("16.01.2025") : QStringLiteral("16.12.2024"),
                               QStringLiteral("друг")))
                 .isEmpty());

    // Each number counted once, where the index files it; no record left that is not.
    const QStringList after = counted();
    QTEST(after.join(QLatin1Char(' ')), "after");
    QCOMPARE(recordsInFiles(), after);
    QStringList index = fileLines(path(QStringLiteral("doc_numbers.txt")));
    QStringList filed;
    for (const QString &record : after)
        filed << record.section(QLatin1Char(':'), 1) + QLatin1Char('^') + record.section(QLatin1Char(':'), 0, 0);
    index.sort();
    filed.sort();
    QCOMPARE(index, filed);
    int highest = 0;
    for (const QString &record : after)
        highest = std::max(highest, record.section(QLatin1Char(':'), 1).toInt());
    QCOMPARE(storedCounter(), QString::number(highest));
}

// A re-dated invoice whose issue meets a full disk after some of its writes (its journal
// written first), then is issued again from the same window once there is room: the
// refused issue left it where it was, and the next puts one record in its new month, even
// when the move spans more than a year.
void TestArchive::failedWriteThenIssuedAgainInTheSameWindow_data()
{
    QTest::addColumn<int>("stop");
    QTest::addColumn<QString>("date");
    QTest::addRow("new month refused") << 1 << "30.11.2024";
    QTest::addRow("index refused") << 2 << "30.11.2024";
    QTest::addRow("old month refused") << 3 << "30.11.2024";
    QTest::addRow("old month refused, a year and more back") << 3 << "30.11.2023";
}

void TestArchive::failedWriteThenIssuedAgainInTheSameWindow()
{
    QFETCH(int, stop);
    QFETCH(QString, date);
    QVERIFY(m_folder->write(QStringLiteral("zentavor.cnf"), "[settings]\r\nlast_number=42\r\n"));
    QVERIFY(ArchiveDocument(sale(QStringLiteral("42"), QStringLiteral("10.12.2024"), QStringLiteral("стар")),
                            DataFiles.DataFolder)
                .written);
    Start window;
    auto doc = window.reopen(QStringLiteral("42"));
    QVERIFY(doc);
    doc->date = date;
    {
        WriteStop full(stop);
        QCOMPARE(window.issue(*doc), QString());
    }
    // Refused, the document stays where it was: the index and both months as before.
    QCOMPARE(counted(), QStringList{QStringLiteral("2024-12:42")});
    QCOMPARE(recordsInFiles(), QStringList{QStringLiteral("2024-12:42")});
    QCOMPARE(fileLines(path(QStringLiteral("doc_numbers.txt"))), QStringList{QStringLiteral("42^2024-12")});
    QCOMPARE(window.issue(*doc), QStringLiteral("42"));
    const QString month = ArchiveMonthOfDate(date);
    QCOMPARE(recordsInFiles(), QStringList{month + QStringLiteral(":42")});
    QCOMPARE(fileLines(path(QStringLiteral("doc_numbers.txt"))), QStringList{QStringLiteral("42^") + month});
    QCOMPARE(storedCounter(), QStringLiteral("42"));
}

// Older archives: one an older writer left behind when it stopped between its writes (or
// that it always left: a re-dated document stayed in its old month), and ones that hold
// two documents of one number (an invoice and a credit note, or a year apart). Every
// reader counts each document once and the copy a move left behind not at all; reopening
// finds the invoice that counts, and where the index named a month without it, the index
// is put right; issued again (unchanged or re-dated) it leaves only its own earlier record
// and such copies, and every other document stays.
void TestArchive::stateAnOlderWriterLeftReadsOnce_data()
{
    QTest::addColumn<QString>("months");   // the records of 42 by month, "month:client[:kind]"
    QTest::addColumn<QString>("index");    // the month the index names for 42
    QTest::addColumn<QString>("counted");  // what the export counts, "month client" by month
    QTest::addColumn<QString>("reopened"); // the month reopening finds invoice 42 in
    QTest::addColumn<QString>("indexed");  // the month the index names after reopening
    QTest::addColumn<QString>("reissue");  // "": none, "same": unchanged, else the new date
    QTest::addColumn<QString>("after");    // what the export counts in the end
    QTest::addColumn<QString>("files");    // the records in the files in the end
    QTest::addRow("both months, the index at the new one")
        << "2024-11:нов 2024-12:стар" << "2024-11" << "2024-11 нов" << "2024-11" << "2024-11" << "" << "2024-11 нов"
        << "2024-11 нов|2024-12 стар";
    QTest::addRow("both months, the index at the old one")
        << "2024-11:нов 2024-12:стар" << "2024-12" << "2024-12 стар" << "2024-12" << "2024-12" << "" << "2024-12 стар"
        << "2024-11 нов|2024-12 стар";
    QTest::addRow("the new month only, the index at the old one")
        << "2024-11:нов" << "2024-12" << "2024-11 нов" << "2024-11" << "2024-11" << "" << "2024-11 нов"
        << "2024-11 нов";
    QTest::addRow("the index at a month without a file")
        << "2024-10:стар 2024-11:нов" << "2024-09" << "2024-11 нов" << "2024-11" << "2024-11" << "" << "2024-11 нов"
        << "2024-10 стар|2024-11 нов";
    // The writer never removes a record it merely takes for a copy: only the document's
    // own earlier record leaves its month.
    QTest::addRow("a copy eleven months back, issued again")
        << "2024-03:стар 2025-02:нов" << "2025-02" << "2025-02 нов" << "2025-02" << "2025-02" << "same"
        << "2025-02 нов" << "2024-03 стар|2025-02 нов";
    // Invoice 42 in March, credit note 42 in April, the index at April.
    QTest::addRow("an invoice and a credit note of one number")
        << "2024-03:Фактура 2024-04:Известие:1" << "2024-04" << "2024-03 Фактура|2024-04 Известие" << "2024-03"
        << "2024-04" << "" << "2024-03 Фактура|2024-04 Известие" << "2024-03 Фактура|2024-04 Известие";
    QTest::addRow("an invoice and a credit note of one number, the invoice issued again")
        << "2024-03:Фактура 2024-04:Известие:1" << "2024-04" << "2024-03 Фактура|2024-04 Известие" << "2024-03"
        << "2024-04" << "same" << "2024-03 Фактура|2024-04 Известие" << "2024-03 Фактура|2024-04 Известие";
    QTest::addRow("an invoice and a credit note of one number, the invoice re-dated")
        << "2024-03:Фактура 2024-04:Известие:1" << "2024-04" << "2024-03 Фактура|2024-04 Известие" << "2024-03"
        << "2024-04" << "10.05.2024" << "2024-04 Известие|2024-05 Фактура" << "2024-04 Известие|2024-05 Фактура";
    // Invoice 42 re-dated from February to March by a writer that left the February copy,
    // then credit note 42 in April, the index at April: the invoice is March's, once.
    const QString redated = QStringLiteral("2024-02:Копие 2024-03:Фактура 2024-04:Известие:1");
    const QString allThree = QStringLiteral("2024-02 Копие|2024-03 Фактура|2024-04 Известие");
    QTest::addRow("a re-dated copy beside a credit note of its number")
        << redated << "2024-04" << "2024-03 Фактура|2024-04 Известие" << "2024-03" << "2024-04" << ""
        << "2024-03 Фактура|2024-04 Известие" << allThree;
    QTest::addRow("a re-dated copy beside a credit note of its number, the invoice issued again")
        << redated << "2024-04" << "2024-03 Фактура|2024-04 Известие" << "2024-03" << "2024-04" << "same"
        << "2024-03 Фактура|2024-04 Известие" << allThree;
    QTest::addRow("a re-dated copy beside a credit note of its number, the invoice re-dated")
        << redated << "2024-04" << "2024-03 Фактура|2024-04 Известие" << "2024-03" << "2024-04" << "10.05.2024"
        << "2024-04 Известие|2024-05 Фактура" << "2024-02 Копие|2024-04 Известие|2024-05 Фактура";
    // Invoice 42 of Стара ООД last year, invoice 42 of another client this year.
    const QString apart = QStringLiteral("2024-03 Стара ООД|2025-03 Нова ООД");
    QTest::addRow("one number a year apart")
        << "2024-03:Стара ООД 2025-03:Нова ООД" << "2025-03" << apart << "2025-03" << "2025-03" << "" << apart
        << apart;
    QTest::addRow("one number a year apart, the newer issued again")
        << "2024-03:Стара ООД 2025-03:Нова ООД" << "2025-03" << apart << "2025-03" << "2025-03" << "same" << apart
        << apart;
    QTest::addRow("one number a year apart, the newer re-dated into the next month")
        << "2024-03:Стара ООД 2025-03:Нова ООД" << "2025-03" << apart << "2025-03" << "2025-03" << "10.04.2025"
        << "2024-03 Стара ООД|2025-04 Нова ООД" << "2024-03 Стара ООД|2025-04 Нова ООД";
}

void TestArchive::stateAnOlderWriterLeftReadsOnce()
{
    QFETCH(QString, months);
    QFETCH(QString, index);
    QFETCH(QString, reopened);
    QFETCH(QString, reissue);
    QVERIFY(m_folder->write(QStringLiteral("zentavor.cnf"), "[settings]\r\nlast_number=42\r\n"));
    static const QRegularExpression entryRe(QStringLiteral("(\\d{4}-\\d\\d):([^:]+?)(?::(\\d))?(?= \\d{4}-|$)"));
    for (auto it = entryRe.globalMatch(months); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString month = m.captured(1);
        const QString date = QStringLiteral("05.") + month.mid(5) + QLatin1Char('.') + month.left(4);
        Document doc = sale(QStringLiteral("42"), date, m.captured(2));
        doc.kind = TBrisolType(m.captured(3).toInt());
        const QString path = this->path(month + QStringLiteral(".txt"));
        QVERIFY(writeTextFile(path, fileLines(path) << ArchiveRecordLine(doc)));
    }
    QVERIFY(writeTextFile(path(QStringLiteral("doc_numbers.txt")), {QStringLiteral("42^") + index}));
    const auto countedNow = [] {
        return counted(true).join(QLatin1Char('|')).remove(QStringLiteral(":42"));
    };
    QTEST(countedNow(), "counted");

    Start window;
    const auto doc = window.reopen(QStringLiteral("42"));
    QVERIFY(doc);
    const ArchiveLookup found = FindArchivedDocument(btInvoice, QStringLiteral("42"), DataFiles.DataFolder);
    QCOMPARE(found.month, reopened);
    QVERIFY(months.contains(reopened + QLatin1Char(':') + doc->client.name));
    QTEST(fileLines(path(QStringLiteral("doc_numbers.txt"))).join(QLatin1Char('|')).remove(QStringLiteral("42^")),
          "indexed");
    QTEST(countedNow(), "counted");

    if (!reissue.isEmpty()) {
        Document again = *doc;
        if (reissue != QLatin1String("same"))
            again.date = reissue;
        QCOMPARE(window.issue(again), QStringLiteral("42"));
        QCOMPARE(fileLines(path(QStringLiteral("doc_numbers.txt"))),
                 QStringList{QStringLiteral("42^") + ArchiveMonthOfDate(again.date)});
    }
    QTEST(countedNow(), "after");
    QTEST(recordsInFiles(true).join(QLatin1Char('|')).remove(QStringLiteral(":42")), "files");
    // Nothing else in the folder: no lock, no file half written.
    QStringList expected{QStringLiteral("doc_numbers.txt"), QStringLiteral("zentavor.cnf")};
    for (auto it = entryRe.globalMatch(months); it.hasNext();)
        expected << it.next().captured(1) + QStringLiteral(".txt");
    if (!reissue.isEmpty() && reissue != QLatin1String("same"))
        expected << ArchiveMonthOfDate(reissue) + QStringLiteral(".txt");
    expected.removeDuplicates();
    expected.sort();
    QCOMPARE(listing(m_folder->path()), expected);
    QCOMPARE(storedCounter(), QStringLiteral("42"));
}

// An older archive: records without index lines and a counter set back (or none at
// all). Each record is a document of its own: the export counts every one, and the next
// new document of that number, in another month, deletes none of them.
void TestArchive::olderArchiveKeepsEveryRecord_data()
{
    QTest::addColumn<QString>("counter"); // "-": no settings file
    QTest::addRow("counter set back") << "29";
    QTest::addRow("no counter stored") << "";
    QTest::addRow("no settings") << "-";
}

void TestArchive::olderArchiveKeepsEveryRecord()
{
    QFETCH(QString, counter);
    if (counter != QLatin1String("-"))
        QVERIFY(m_folder->write(QStringLiteral("zentavor.cnf"),
                                counter.isEmpty() ? QByteArray("[settings]\r\n")
                                                  : "[settings]\r\nlast_number=" + counter.toLatin1() + "\r\n"));
    Document credit = sale(QStringLiteral("30"), QStringLiteral("10.04.2024"), QStringLiteral("Април ООД"));
    credit.kind = btCredit;
    QVERIFY(writeTextFile(path(QStringLiteral("2024-03.txt")),
                          {ArchiveRecordLine(sale(QStringLiteral("30"), QStringLiteral("05.03.2024"),
                                                  QStringLiteral("Март ООД")))}));
    QVERIFY(writeTextFile(path(QStringLiteral("2024-04.txt")), {ArchiveRecordLine(credit)}));
    const QStringList before{QStringLiteral("2024-03:30 Март ООД"), QStringLiteral("2024-04:30 Април ООД")};
    QCOMPARE(counted(true), before);

    Start window;
    QCOMPARE(window.issue(sale(QStringLiteral("30"), QStringLiteral("05.06.2025"), QStringLiteral("Юни ООД"))),
             QStringLiteral("30"));
    const QStringList after = before + QStringList{QStringLiteral("2025-06:30 Юни ООД")};
    QCOMPARE(recordsInFiles(true), after);
    QCOMPARE(counted(true), after);
    QCOMPARE(fileLines(path(QStringLiteral("doc_numbers.txt"))), QStringList{QStringLiteral("30^2025-06")});
    QCOMPARE(storedCounter(), QStringLiteral("30"));
    // A new document of the number in a month that holds it without an index line is
    // refused: the record there is another document's, and stays.
    QCOMPARE(window.issue(sale(QStringLiteral("31"), QStringLiteral("06.06.2025"), QStringLiteral("Друг"))),
             QStringLiteral("31"));
    QVERIFY(writeTextFile(path(QStringLiteral("2025-07.txt")),
                          {ArchiveRecordLine(sale(QStringLiteral("32"), QStringLiteral("01.07.2025"),
                                                  QStringLiteral("Стар")))}));
    QCOMPARE(window.issue(sale(QStringLiteral("32"), QStringLiteral("02.07.2025"), QStringLiteral("Нов"))),
             QString());
    QCOMPARE(fileLines(path(QStringLiteral("2025-07.txt"))).size(), 1);
    QVERIFY(fileLines(path(QStringLiteral("2025-07.txt"))).constFirst().contains(QStringLiteral("^Стар^")));
}

QTEST_GUILESS_MAIN(TestArchive)
#include "test_archive.moc"
