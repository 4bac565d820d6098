// The data folder as others leave it. Two copies of the program on one folder: the second
// copy is a real second process, this test program started again with the role variable
// set, issuing as the window does after a committed number (the client stored, the
// document archived). A copy killed in the middle of an issue. And a pipe where a data
// file should be.
#include "foundation/clientlist.h"
#include "foundation/formatting.h"
#include "foundation/inifile.h"
#include "foundation/settingswriter.h"
#include "foundation/options.h"
#include "foundation/tables.h"
#include "foundation/textfile.h"
#include "document/archive.h"
#include "document/catalogue.h"
#include "document/issueview.h"
#include "document/numbering.h"
#include "document/salesexport.h"
#include "document/companyregister.h"
#include "document/settingsloader.h"

#include "support/archiveroad.h"
#include "support/recordingsavedialog.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <optional>

#include <sys/stat.h>

namespace {

constexpr char RoleVariable[] = "ZENTAVOR_TEST_COPY";       // "<first number> <count>"
constexpr char FolderVariable[] = "ZENTAVOR_TEST_COPY_FOLDER";
constexpr char GoFile[] = "go";                             // both copies start when it appears
constexpr char KilledVariable[] = "ZENTAVOR_TEST_KILLED_ISSUE"; // "<issue> <write to stop before>"
constexpr char PausedFile[] = "paused";                     // the killed copy stopped at its write

Document invoice(int number)
{
    Document d;
    d.kind = btInvoice;
    d.number = QString::number(number);
    d.date = QStringLiteral("05.03.2024");
    d.vatRate = QStringLiteral("20");
    d.client.eik = QString::number(100000000 + number);
    d.client.name = QStringLiteral("Клиент %1").arg(number);
    DocumentRow row;
    row.name = QStringLiteral("Услуга");
    row.quantity = QStringLiteral("1");
    row.measureID = 690;
    row.price = QStringLiteral("10,00");
    row.discount = QStringLiteral("0");
    row.lineTotal = QStringLiteral("10,00");
    d.rows << row;
    return d;
}

void setUpCopy(const QString &folder)
{
    pinBulgarianLocale();
    SetDataFolder(folder);
    BuildZeroTexts();
    LoadVATRates();
}

// The second copy: issues `count` documents from `first` on, storing each client and
// archiving each invoice. Exit code 0 when every step reported success.
int runCopy()
{
    const QStringList role = qEnvironmentVariable(RoleVariable).split(QLatin1Char(' '));
    const int first = role.value(0).toInt();
    const int count = role.value(1).toInt();
    setUpCopy(qEnvironmentVariable(FolderVariable));
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(DataFiles.DataFolder + QLatin1String(GoFile))) {
        if (waited.elapsed() > 20000)
            return 10;
        QThread::msleep(2);
    }
    if (!LoadClients())
        return 11;
    for (int number = first; number < first + count; ++number) {
        const Document doc = invoice(number);
        QString error;
        if (!SaveClient(doc.client.eik, doc.client.vat, doc.client.name, doc.client.address, doc.client.face,
                        doc.client.receiver, &error)) {
            qWarning("client %d: %s", number, qPrintable(error));
            return 12;
        }
        const ArchiveResult archived = ArchiveDocument(doc, DataFiles.DataFolder);
        if (!archived.ok || !archived.written) {
            qWarning("archive %d: %s", number, qPrintable(archived.error));
            return 13;
        }
    }
    return 0;
}

QStringList fileLines(const QString &path)
{
    TextFile f;
    return readTextFile(path, f) ? f.lines : QStringList();
}

// What the file of an issue to "b.pdf" holds: the client and the line total it went out with.
QString fileText(const Document &doc) { return doc.client.name + QLatin1Char(' ') + doc.rows.value(0).lineTotal; }

// Issues `doc` as the window's PDF command does: the file is written beside "b.pdf" first,
// then the record and the counter are stored, and the file put in place last.
// With `saveClient`, the client is saved with the issue, as the window saves it.
bool issueToFile(TNumbering &numbering, const Document &doc, bool saveClient = false)
{
    StagedFile file(DataFiles.DataFolder + QStringLiteral("b.pdf"));
    TNumbering::IssueRequest request;
    request.doc = doc;
    request.archive = true;
    request.folder = DataFiles.DataFolder;
    request.saveClient = saveClient;
    request.deliver = [&](const Document &numbered, QString *error) {
        return file.write(fileText(numbered).toUtf8(), error);
    };
    request.withdraw = [&] { file.discard(); };
    request.finish = [&](QString *error) { return file.commit(error); };
    request.deliveredFile = [&] { return DeliveredFile{file.path(), file.digest()}; };
    return numbering.issue(request).issued();
}

// Issues `doc` straight to a printer: the pages go out (nothing of the folder is written
// for them) once the number is settled, then the record and the counter are stored.
bool issueToPaper(TNumbering &numbering, const Document &doc)
{
    TNumbering::IssueRequest request;
    request.doc = doc;
    request.archive = true;
    request.folder = DataFiles.DataFolder;
    request.deliver = [](const Document &, QString *) { return true; };
    return numbering.issue(request).issued();
}

void setLineTotal(Document &doc, const QString &total)
{
    doc.rows[0].price = total;
    doc.rows[0].lineTotal = total;
}

// The copy that is killed: issues invoice 42 and stops for good before its n-th file write,
// telling the test so. "new": a new invoice of 10.12.2024; "paper": the same printed
// straight to the printer; "client": the same to the file "b.pdf" for a client typed in
// ("Алфа ООД"), saved with the issue; "redated": reopened from December and re-dated
// 30.11.2024; "reissue" and "reissue-redated": reopened, its price doubled and issued
// again to the file "b.pdf", in December or re-dated; "second": so issued again to "b.pdf"
// once, then once more with the price tripled, the writes counted from that second issue on.
int runKilledIssue()
{
    const QStringList role = qEnvironmentVariable(KilledVariable).split(QLatin1Char(' '));
    const QString issue = role.value(0);
    setUpCopy(qEnvironmentVariable(FolderVariable));
    TNumbering numbering = startNumbering();
    Document doc = invoice(42);
    doc.date = QStringLiteral("10.12.2024");
    const bool toFile = issue.startsWith(QLatin1String("reissue")) || issue == QLatin1String("second");
    if (issue == QLatin1String("redated") || toFile) {
        const auto reopened = reopenInvoice(numbering, QStringLiteral("42"));
        if (!reopened)
            return 20;
        doc = *reopened;
        if (issue.endsWith(QLatin1String("redated")))
            doc.date = QStringLiteral("30.11.2024");
    }
    doc.client.name = issue == QLatin1String("client") ? QStringLiteral("Алфа ООД") : QStringLiteral("нов");
    if (toFile)
        setLineTotal(doc, QStringLiteral("20,00"));
    if (issue == QLatin1String("second")) {
        if (!issueToFile(numbering, doc))
            return 22;
        doc.client.name = QStringLiteral("по-нов");
        setLineTotal(doc, QStringLiteral("30,00"));
    }
    int writes = 0;
    const int stopAt = role.value(1).toInt();
    setFileWriteGate([&](const QString &) {
        if (++writes == stopAt) {
            QFile paused(DataFiles.DataFolder + QLatin1String(PausedFile));
            if (paused.open(QIODevice::WriteOnly))
                paused.close();
            for (;;)
                QThread::sleep(1);
        }
        return true;
    });
    if (toFile)
        issueToFile(numbering, doc);
    else if (issue == QLatin1String("client"))
        issueToFile(numbering, doc, true);
    else if (issue == QLatin1String("paper"))
        issueToPaper(numbering, doc);
    else
        issueInvoice(numbering, doc);
    return 21; // not stopped
}

// What this copy's readers take now, each as the window reads it.
struct Readers {
    QString december; // the December export: "number client" per sales line; "-": no data
    QString counted;  // what the export counts, month by month, with the clients
    QString numbers;  // the numbers the index holds, as the numbers offered are checked
    QString reopened; // invoice 42 as reopening finds it, "month client"; "-": not found
    QString counter;  // the invoice counter as the numbers are read; "-": none
    QString offered;  // the number a new document is offered ("": not read, see below)
    QStringList messages; // what the export told
};

// `offer`: the offer for a new document is read too (it waits for the settings lock).
Readers readNow(bool offer)
{
    Readers now;
    {
        QTemporaryDir elsewhere;
        RecordingSaveDialog dialog;
        dialog.answer = elsewhere.filePath(QStringLiteral("sales.txt"));
        RecordingMessageSink sink;
        const SalesExportOutcome outcome =
            ExportSalesOfMonth(12, QDate(2024, 12, 31), DataFiles.DataFolder, nullptr);
        QStringList lines;
        for (const QString &line : fileLines(dialog.answer))
            lines << line.section(QLatin1Char('|'), 2, 2) + QLatin1Char(' ') + line.section(QLatin1Char('|'), 6, 6);
        now.december = outcome == SalesExportOutcome::Written ? lines.join(QLatin1Char('|'))
            : outcome == SalesExportOutcome::NoData            ? QStringLiteral("-")
                                                               : QStringLiteral("failed");
        now.messages = sink.messages;
    }
    now.counted = counted(true).join(QLatin1Char(' '));
    now.numbers = ArchivedNumbers(DataFiles.DataFolder).join(QLatin1Char(' '));
    TNumbering look;
    const auto reopened = reopenInvoice(look, QStringLiteral("42"));
    now.reopened = reopened ? look.issued.month + QLatin1Char(' ') + reopened->client.name : QStringLiteral("-");
    const IniFile ini(DataFiles.ConfigFileName);
    const std::optional<QString> stored = ini.contains(QStringLiteral("settings"), QStringLiteral("last_number"))
        ? std::optional<QString>(ini.readString(QStringLiteral("settings"), QStringLiteral("last_number"), QString()))
        : std::nullopt;
    now.counter =
        ViewIssueForReading(DataFiles.DataFolder).counter(QStringLiteral("last_number"), stored).value_or(QStringLiteral("-"));
    if (offer) {
        TNumbering numbering;
        numbering.readCounter(0, QStringLiteral("1"), QString());
        now.offered = numbering.offerForNewDocument(0, QStringLiteral("1"), true);
    }
    return now;
}

// The settings lock is free now (the frozen copy does not hold it for its commit).
bool settingsLockFree()
{
    QLockFile probe(DataFiles.ConfigFileName + QStringLiteral(".lock"));
    if (!probe.tryLock(0))
        return false;
    probe.unlock();
    return true;
}

// The index as "month:number", in the order of counted().
QStringList indexed()
{
    QStringList out;
    for (const QString &line : fileLines(DataFiles.DataFolder + QLatin1String(DocNumbersFileName)))
        out << line.section(QLatin1Char('^'), 1) + QLatin1Char(':') + line.section(QLatin1Char('^'), 0, 0);
    out.sort();
    return out;
}

} // namespace

class TestDataFolder : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_folder.emplace();
        setUpCopy(m_folder->path());
    }
    void cleanup() { m_folder.reset(); }

    void copiesIssuingTogetherKeepEveryClientRecordAndIndexLine();
    void clientStoredByAnotherCopyStaysAndIsSeen();
    void copyKilledWhileIssuingLeavesEachNumberOnce_data();
    void copyKilledWhileIssuingLeavesEachNumberOnce();
    void journalThatCannotBeSettledIsReadAsItWillBe_data();
    void journalThatCannotBeSettledIsReadAsItWillBe();
    void pipeInPlaceOfADataFileIsNotRead_data();
    void pipeInPlaceOfADataFileIsNotRead();
    void settlingRefusedAtEachWrite_data();
    void settlingRefusedAtEachWrite();

private:
    // Starts the copy that is killed (runKilledIssue) and kills it before its `stopAt`-th
    // write; false when it did not stop there.
    bool killIssueAt(const QString &issue, int stopAt);
    std::unique_ptr<QProcess> startCopy(int first, int count);
    // The folder as a killed issue finds it (invoice 41 of November; for an issue of 42
    // again, invoice 42 of December too, and the counter at it), then a copy started to
    // issue `issue` that freezes before its write `stopAt`. True once it is frozen; false
    // when it ended on its own (it never came to that write).
    bool freezeIssueAt(QProcess &copy, const QString &issue, int stopAt);
    // Starts `copy` as the copy that issues `issue` and stops before its write `stopAt`;
    // false when it did not start.
    bool startIssueCopy(QProcess &copy, const QString &issue, int stopAt);
    // Waits (up to 30 s) for the started copy to pause before its write; false when it
    // ended without coming to it.
    bool pausedAtItsWrite(const QProcess &copy) const;
    static bool finished(QProcess &copy);
    std::optional<TempDataFolder> m_folder;
};

std::unique_ptr<QProcess> TestDataFolder::startCopy(int first, int count)
{
    auto copy = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(RoleVariable), QStringLiteral("%1 %2").arg(first).arg(count));
    env.insert(QLatin1String(FolderVariable), m_folder->path());
    copy->setProcessEnvironment(env);
    copy->setProcessChannelMode(QProcess::ForwardedChannels);
    copy->start(QCoreApplication::applicationFilePath(), {});
    return copy;
}

bool TestDataFolder::freezeIssueAt(QProcess &copy, const QString &issue, int stopAt)
{
    const bool fresh = issue == QLatin1String("new") || issue == QLatin1String("paper")
        || issue == QLatin1String("client");
    [&] {
        QVERIFY(m_folder->write(QStringLiteral("zentavor.cnf"),
                                fresh ? "[settings]\r\nlast_number=41\r\n" : "[settings]\r\nlast_number=42\r\n"));
        Document first = invoice(41);
        first.date = QStringLiteral("20.11.2024");
        QVERIFY(ArchiveDocument(first, DataFiles.DataFolder).written);
        if (!fresh) {
            Document old = invoice(42);
            old.date = QStringLiteral("10.12.2024");
            QVERIFY(ArchiveDocument(old, DataFiles.DataFolder).written);
        }
        QVERIFY(startIssueCopy(copy, issue, stopAt));
    }();
    if (QTest::currentTestFailed())
        return false;
    return pausedAtItsWrite(copy);
}

bool TestDataFolder::startIssueCopy(QProcess &copy, const QString &issue, int stopAt)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(KilledVariable), QStringLiteral("%1 %2").arg(issue).arg(stopAt));
    env.insert(QLatin1String(FolderVariable), m_folder->path());
    copy.setProcessEnvironment(env);
    copy.setProcessChannelMode(QProcess::ForwardedChannels);
    copy.start(QCoreApplication::applicationFilePath(), {});
    return copy.waitForStarted();
}

bool TestDataFolder::pausedAtItsWrite(const QProcess &copy) const
{
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(m_folder->filePath(QLatin1String(PausedFile))) && copy.state() == QProcess::Running
           && waited.elapsed() < 30000)
        QThread::msleep(5);
    return QFileInfo::exists(m_folder->filePath(QLatin1String(PausedFile)));
}

bool TestDataFolder::finished(QProcess &copy)
{
    return copy.waitForFinished(60000) && copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0;
}

void TestDataFolder::copiesIssuingTogetherKeepEveryClientRecordAndIndexLine()
{
    // A month that already holds 300 invoices and their clients: each change reads and
    // writes a file of some size, which is when two unlocked copies overwrite each other.
    QStringList month, index, clients;
    for (int number = 1; number <= 300; ++number) {
        const Document doc = invoice(number);
        month << ArchiveRecordLine(doc);
        index << doc.number + QStringLiteral("^2024-03");
        clients << doc.client.eik + QStringLiteral("^ ^") + doc.client.name + QStringLiteral("^^^");
    }
    QVERIFY(writeTextFile(DataFiles.DataFolder + QStringLiteral("2024-03.txt"), month));
    QVERIFY(writeTextFile(DataFiles.DataFolder + QLatin1String(DocNumbersFileName), index));
    QVERIFY(writeTextFile(DataFiles.ClientsFileName, clients));

    const int each = 30;
    auto a = startCopy(1001, each);
    auto b = startCopy(2001, each);
    QVERIFY(a->waitForStarted() && b->waitForStarted());
    QVERIFY(m_folder->write(QLatin1String(GoFile), ""));
    QVERIFY(finished(*a));
    QVERIFY(finished(*b));

    for (int start : {1001, 2001})
        for (int number = start; number < start + each; ++number) {
            const Document doc = invoice(number);
            month << ArchiveRecordLine(doc);
            index << doc.number + QStringLiteral("^2024-03");
            clients << doc.client.eik + QStringLiteral("^ ^") + doc.client.name + QStringLiteral("^^^");
        }
    QStringList monthNow = fileLines(DataFiles.DataFolder + QStringLiteral("2024-03.txt"));
    QStringList indexNow = fileLines(DataFiles.DataFolder + QLatin1String(DocNumbersFileName));
    QCOMPARE(monthNow.size(), 360);
    QCOMPARE(indexNow.size(), 360);
    monthNow.sort();
    month.sort();
    QCOMPARE(monthNow, month);
    indexNow.sort();
    index.sort();
    QCOMPARE(indexNow, index);
    SortClientLines(clients);
    QCOMPARE(fileLines(DataFiles.ClientsFileName), clients);
}

void TestDataFolder::clientStoredByAnotherCopyStaysAndIsSeen()
{
    QVERIFY(m_folder->write(QStringLiteral("my_clients.txt"), "100000001^ ^Първи^^^\r\n"));
    QVERIFY(LoadClients());

    // The other copy starts after this one read the list and stores a client of its own.
    QVERIFY(m_folder->write(QLatin1String(GoFile), ""));
    auto other = startCopy(7, 1);
    QVERIFY(finished(*other));

    QVERIFY(SaveClient(QStringLiteral("100000009"), QString(), QStringLiteral("Девети"), QString(), QString(),
                       QString()));
    const QStringList expected{"100000001^ ^Първи^^^", "100000007^ ^Клиент 7^^^", "100000009^ ^Девети^^^"};
    QCOMPARE(fileLines(DataFiles.ClientsFileName), expected);
    QCOMPARE(ClientList.Clients, expected); // the list in memory is what was written
}

void TestDataFolder::copyKilledWhileIssuingLeavesEachNumberOnce_data()
{
    QTest::addColumn<QString>("issue");
    QTest::addColumn<int>("stopAt"); // the write the copy is killed before
    QTest::addColumn<QString>("atStart"); // what the export counts at the next start
    QTest::addColumn<QString>("after");   // and after the next start issued 42 again (or the next number) in January
    QTest::addColumn<QString>("file");    // what "b.pdf" holds at the next start ("-": no such file)
    // Nothing went out of a new invoice issued without a file (a preview comes after it):
    // stopped before its journal is removed, it is taken back whole.
    const QString none = QStringLiteral("2024-11:41"), jan42 = QStringLiteral("2024-11:41 2025-01:42");
    QTest::addRow("new invoice, before its month") << "new" << 2 << none << jan42 << "-";
    QTest::addRow("new invoice, before its index line") << "new" << 3 << none << jan42 << "-";
    QTest::addRow("new invoice, before its counter") << "new" << 4 << none << jan42 << "-";
    QTest::addRow("new invoice, before its journal is removed") << "new" << 5 << none << jan42 << "-";
    // Printed straight to the printer: the journal is written before the pages go out, so
    // a cut after that (here after the month file) is finished at the next start, and the
    // next invoice never prints 42 again nor replaces its record.
    const QString printed = QStringLiteral("2024-11:41 2024-12:42"), jan43 = printed + QStringLiteral(" 2025-01:43");
    QTest::addRow("printed, before its month") << "paper" << 2 << printed << jan43 << "-";
    QTest::addRow("printed, after its month") << "paper" << 3 << printed << jan43 << "-";
    QTest::addRow("printed, before its counter") << "paper" << 4 << printed << jan43 << "-";
    QTest::addRow("printed, before its journal is removed") << "paper" << 5 << printed << jan43 << "-";
    // To a file with a new client: the client is saved with the issue, before the file is
    // put in place; the document counts exactly when its file is in place.
    QTest::addRow("new client, before the counter") << "client" << 5 << none << jan42 << "-";
    QTest::addRow("new client, before the client") << "client" << 6 << none << jan42 << "-";
    QTest::addRow("new client, before the file is in place") << "client" << 7 << none << jan42 << "-";
    QTest::addRow("new client, after the file is in place") << "client" << 8 << printed << jan43
                                                           << "Алфа ООД 10,00";
    QTest::addRow("new client, whole") << "client" << 99 << printed << jan43 << "Алфа ООД 10,00";
    QTest::addRow("re-dated, before the index line") << "redated" << 3 << "2024-11:41 2024-12:42"
                                                     << "2024-11:41 2025-01:42" << "-";
    QTest::addRow("re-dated, before the old month") << "redated" << 4 << "2024-11:41 2024-12:42"
                                                    << "2024-11:41 2025-01:42" << "-";
    // Issued again to a file: the file is written beside its place, noted in the journal
    // with its fingerprint, then the month (the counter already holds 42), and put in place
    // last. A cut before the file is in place takes the issue back (the record is the one
    // before); a cut after it finishes it: the file is never ahead of its record, nor behind.
    const QString dec = QStringLiteral("2024-11:41 2024-12:42"), nov = QStringLiteral("2024-11:41 2024-11:42");
    const QString jan = QStringLiteral("2024-11:41 2025-01:42");
    QTest::addRow("issued again to a file, before the file") << "reissue" << 1 << dec << jan << "-";
    QTest::addRow("issued again to a file, before the journal") << "reissue" << 2 << dec << jan << "-";
    QTest::addRow("issued again to a file, before the month") << "reissue" << 3 << dec << jan << "-";
    QTest::addRow("issued again to a file, before it is in place") << "reissue" << 4 << dec << jan << "-";
    QTest::addRow("issued again to a file, after it is in place") << "reissue" << 5 << dec << jan << "нов 20,00";
    QTest::addRow("re-dated to a file, before the file") << "reissue-redated" << 1 << dec << jan << "-";
    QTest::addRow("re-dated to a file, before the new month") << "reissue-redated" << 3 << dec << jan << "-";
    QTest::addRow("re-dated to a file, before the index line") << "reissue-redated" << 4 << dec << jan << "-";
    QTest::addRow("re-dated to a file, before the old month") << "reissue-redated" << 5 << dec << jan << "-";
    QTest::addRow("re-dated to a file, before it is in place") << "reissue-redated" << 6 << dec << jan << "-";
    QTest::addRow("re-dated to a file, after it is in place") << "reissue-redated" << 7 << nov << jan
                                                               << "нов 20,00";
    QTest::addRow("a second time to the file, before the file") << "second" << 1 << dec << jan << "нов 20,00";
    QTest::addRow("a second time to the file, before the month") << "second" << 3 << dec << jan << "нов 20,00";
    QTest::addRow("a second time to the file, before it is in place") << "second" << 4 << dec << jan
                                                                     << "нов 20,00";
    QTest::addRow("a second time to the file, after it is in place") << "second" << 5 << dec << jan
                                                                    << "по-нов 30,00";
}

// A real copy of the program killed (as by a power cut) between two writes of one issue;
// the next start counts every number once, reopens it where the index says and issues on.
void TestDataFolder::copyKilledWhileIssuingLeavesEachNumberOnce()
{
    QFETCH(QString, issue);
    QFETCH(int, stopAt);
    const bool fresh = issue == QLatin1String("new") || issue == QLatin1String("paper")
        || issue == QLatin1String("client");
    const bool redated = !fresh;
    QProcess copy;
    // A cut after the last write is the copy ending on its own right after it.
    const bool cut = freezeIssueAt(copy, issue, stopAt);
    if (QTest::currentTestFailed())
        return;
    if (cut) {
        // Frozen in the middle of its issue, the other copy's writes are nobody's record
        // yet (it may still be taken back): this copy's export, reopening, index and counter
        // read the state before that issue began, and the offer of a new document goes on
        // from it. The offer waits for the settings lock, which the frozen copy holds while
        // it commits: it is read where the lock is free.
        const QString of42 = fresh ? QString()
            : issue == QLatin1String("second") ? QStringLiteral("нов")
                                               : QStringLiteral("Клиент 42");
        const bool offerNow = settingsLockFree();
        const Readers frozen = readNow(offerNow);
        QCOMPARE(frozen.december, fresh ? QStringLiteral("-") : QStringLiteral("42 ") + of42);
        QCOMPARE(frozen.messages, QStringList{fresh ? QStringLiteral("Няма данни за този месец.")
                                                    : QStringLiteral("Експортът завърши!")});
        QCOMPARE(frozen.counted, QStringLiteral("2024-11:41 Клиент 41")
                                     + (fresh ? QString() : QStringLiteral(" 2024-12:42 ") + of42));
        QCOMPARE(frozen.numbers, fresh ? QStringLiteral("41") : QStringLiteral("41 42"));
        QCOMPARE(frozen.reopened, fresh ? QStringLiteral("-") : QStringLiteral("2024-12 ") + of42);
        QCOMPARE(frozen.counter, fresh ? QStringLiteral("41") : QStringLiteral("42"));
        if (offerNow)
            QCOMPARE(frozen.offered, fresh ? QStringLiteral("42") : QStringLiteral("43"));
        // Nothing of the frozen issue was settled by this copy meanwhile.
        QVERIFY(QFileInfo::exists(m_folder->filePath(QLatin1String(IssueJournalFileName)))
                || stopAt <= (issue.startsWith(QLatin1String("reissue")) || issue == QLatin1String("second")
                                      || issue == QLatin1String("client")
                                  ? 2
                                  : 1));
        copy.kill();
        QVERIFY(copy.waitForFinished(10000));
        QCOMPARE(copy.exitStatus(), QProcess::CrashExit);
    } else {
        QVERIFY(copy.waitForFinished(10000));
        QVERIFY2(copy.exitCode() == 21 && stopAt == 99,
                 qPrintable(QStringLiteral("exit code %1").arg(copy.exitCode())));
    }
    QFile::remove(m_folder->filePath(QLatin1String(PausedFile)));

    // The file, when in place, is the document its record holds: never ahead of it. Besides
    // the data files and the locks a killed copy leaves, nothing else is in the folder.
    QTEST(QFileInfo::exists(m_folder->filePath(QStringLiteral("b.pdf")))
              ? QString::fromUtf8(m_folder->read(QStringLiteral("b.pdf")))
              : QStringLiteral("-"),
          "file");
    if (QFileInfo::exists(m_folder->filePath(QStringLiteral("b.pdf")))) {
        TNumbering look;
        const auto archived = reopenInvoice(look, QStringLiteral("42"));
        QVERIFY(archived);
        const QString text = QString::fromUtf8(m_folder->read(QStringLiteral("b.pdf")));
        // Behind its record at most: the file of the issue before, until the new one is in place.
        if (text != fileText(*archived))
            QVERIFY2(issue == QLatin1String("second") && text == QStringLiteral("нов 20,00"), qPrintable(text));
    }
    static const QRegularExpression dataFile(
        QStringLiteral("^(\\d{4}-\\d{2}\\.txt|doc_numbers\\.txt|doc_issue\\.journal|my_clients\\.txt|zentavor\\.cnf|"
                       "b\\.pdf|.*\\.lock)$"));
    for (const QString &name : QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        QVERIFY2(dataFile.match(name).hasMatch(), qPrintable(name));

    // The next start: each number counted once; a number the index holds is counted, and
    // reopened, in the month it names.
    QTEST(counted().join(QLatin1Char(' ')), "atStart");
    QVERIFY(!QFileInfo::exists(m_folder->filePath(QLatin1String(IssueJournalFileName))));
    // A document that counts has its client; one taken back leaves no client of its own.
    if (issue == QLatin1String("client"))
        QCOMPARE(fileLines(DataFiles.ClientsFileName).join(QLatin1Char('|')).contains(QStringLiteral("Алфа ООД")),
                 counted().contains(QStringLiteral("2024-12:42")));
    TNumbering numbering = startNumbering();
    for (const QString &record : indexed()) {
        QVERIFY2(counted().contains(record), qPrintable(record));
        TNumbering look;
        QVERIFY(reopenInvoice(look, record.section(QLatin1Char(':'), 1)));
        QCOMPARE(look.issued.month, record.section(QLatin1Char(':'), 0, 0));
    }

    // 42 issued again in January: reopened when the index holds it, else offered anew.
    Document next = invoice(42);
    if (redated) {
        const auto reopened = reopenInvoice(numbering, QStringLiteral("42"));
        QVERIFY(reopened);
        next = *reopened;
    } else {
        next.number = numbering.offerForNewDocument(0, numbering.LastNumbers[0], true);
    }
    next.date = QStringLiteral("15.01.2025");
    QVERIFY(!issueInvoice(numbering, next).isEmpty());
    QTEST(counted().join(QLatin1Char(' ')), "after");
    QStringList sorted = counted();
    sorted.sort();
    QCOMPARE(indexed(), sorted);
    // Nothing left in the month files that is not counted.
    QStringList records;
    for (const char *month : {"2024-11", "2024-12", "2025-01"})
        for (const QString &line : fileLines(m_folder->filePath(QLatin1String(month) + QStringLiteral(".txt"))))
            records << QLatin1String(month) + QLatin1Char(':') + line.section(QLatin1Char('^'), 1, 1);
    QCOMPARE(records, counted());
}

void TestDataFolder::journalThatCannotBeSettledIsReadAsItWillBe_data()
{
    QTest::addColumn<QString>("issue");
    QTest::addColumn<int>("stopAt"); // the write the copy is killed before
    QTest::addColumn<QString>("lock"); // why the issue lock cannot be made
    QTest::addColumn<QString>("client"); // of 42 once settled; empty: 42 is taken back
    // The lock file cannot be created (here a directory stands in its place), or the one
    // the killed copy left cannot be removed.
    for (const char *lock : {"no lock file", "stale lock"}) {
        QTest::addRow("new invoice cut after its index, %s", lock) << "new" << 4 << lock << "";
        QTest::addRow("printed, cut after its month, %s", lock) << "paper" << 3 << lock << "нов";
        QTest::addRow("to a file, cut once it is in place, %s", lock) << "client" << 8 << lock << "Алфа ООД";
    }
}

// A copy killed in the middle of an issue, then the folder refuses every write and the
// issue lock cannot be made: the journal cannot be settled. The start tells so, with what to
// do; the export, reopening, the index and the counter read it as it will be settled; an
// issue stops with the same words (no other copy runs), and nothing is written. Once the
// folder takes writes again, the next reader settles it as it was read.
void TestDataFolder::journalThatCannotBeSettledIsReadAsItWillBe()
{
    QFETCH(QString, issue);
    QFETCH(int, stopAt);
    QFETCH(QString, lock);
    QFETCH(QString, client);
    const bool counts = !client.isEmpty();
    QProcess copy;
    QVERIFY(freezeIssueAt(copy, issue, stopAt));
    copy.kill();
    QVERIFY(copy.waitForFinished(10000));
    QFile::remove(m_folder->filePath(QLatin1String(PausedFile)));
    QVERIFY(QFileInfo::exists(m_folder->filePath(QLatin1String(IssueJournalFileName))));
    const QString lockPath = m_folder->filePath(QStringLiteral("doc_issue.journal.lock"));
    QVERIFY(QFileInfo::exists(lockPath)); // left by the killed copy
    const bool stale = lock == QLatin1String("stale lock");
    const QString blocked = stale ? lockPath + QStringLiteral(".rmlock") : lockPath;
    if (!stale)
        QVERIFY(QFile::remove(lockPath));
    QVERIFY(QDir().mkdir(blocked));

    const auto files = [&] {
        QMap<QString, QByteArray> out;
        for (const QString &name : QDir(m_folder->path()).entryList(QDir::Files))
            if (!name.endsWith(QLatin1String(".lock")))
                out.insert(name, m_folder->read(name));
        return out;
    };
    const QMap<QString, QByteArray> before = files();
    QStringList attempted;
    setFileWriteGate([&](const QString &path) {
        if (!path.startsWith(DataFiles.DataFolder))
            return true;
        attempted << QFileInfo(path).fileName();
        return false;
    });
    auto openAgain = qScopeGuard([&] {
        setFileWriteGate({});
        QDir().rmdir(blocked);
    });

    const QString told =
        QStringLiteral("Издаването на документ № 42 беше прекъснато и не може да бъде довършено или отменено сега: "
                       "файлът за заключване \"%1\" не може да бъде създаден. Дотогава документът %2 и нов "
                       "документ не може да бъде издаден. Моля, проверете дали в папката на програмата може да се "
                       "записва (права за запис, свободно място на диска) и опитайте отново.")
            .arg(QDir::toNativeSeparators(lockPath),
                 counts ? QStringLiteral("се счита за издаден") : QStringLiteral("не се счита за издаден"));
    TNumbering start = startNumbering();
    bool counterRead = false;
    const SettledIssue settled = start.settleLeftoverIssue(DataFiles.DataFolder, &counterRead);
    QCOMPARE(settled.status, SettledIssue::Failed);
    QCOMPARE(settled.error, told);
    QCOMPARE(start.LastNumbers[0], counts ? QStringLiteral("43") : QStringLiteral("42"));

    const Readers readOnly = readNow(true);
    QCOMPARE(readOnly.december, counts ? QStringLiteral("42 ") + client : QStringLiteral("-"));
    QCOMPARE(readOnly.messages, QStringList{counts ? QStringLiteral("Експортът завърши!")
                                                   : QStringLiteral("Няма данни за този месец.")});
    QCOMPARE(readOnly.counted,
             QStringLiteral("2024-11:41 Клиент 41") + (counts ? QStringLiteral(" 2024-12:42 ") + client : QString()));
    QCOMPARE(readOnly.numbers, counts ? QStringLiteral("41 42") : QStringLiteral("41"));
    QCOMPARE(readOnly.reopened, counts ? QStringLiteral("2024-12 ") + client : QStringLiteral("-"));
    QCOMPARE(readOnly.counter, counts ? QStringLiteral("42") : QStringLiteral("41"));
    QCOMPARE(readOnly.offered, counts ? QStringLiteral("43") : QStringLiteral("42"));

    // Issuing stops with the same words: no other copy is issuing.
    TNumbering::IssueRequest request;
    request.doc = invoice(start.LastNumbers[0].toInt());
    request.doc.date = QStringLiteral("15.12.2024");
    request.archive = true;
    request.folder = DataFiles.DataFolder;
    request.saveClient = true;
    bool printed = false;
    request.deliver = [&](const Document &, QString *) { return printed = true; };
    const TNumbering::Issue refused = start.issue(request);
    QCOMPARE(refused.status, TNumbering::Issue::NotDelivered);
    QCOMPARE(refused.error, told);
    QVERIFY(!printed);
    // Nothing was written, nor tried.
    QCOMPARE(files(), before);
    QCOMPARE(attempted, QStringList());

    // The folder takes writes again: the journal is settled as it was read.
    openAgain.dismiss();
    setFileWriteGate({});
    QVERIFY(QDir().rmdir(blocked));
    const Readers writable = readNow(true);
    QVERIFY(!QFileInfo::exists(m_folder->filePath(QLatin1String(IssueJournalFileName))));
    QCOMPARE(writable.december, readOnly.december);
    QCOMPARE(writable.counted, readOnly.counted);
    QCOMPARE(writable.numbers, readOnly.numbers);
    QCOMPARE(writable.reopened, readOnly.reopened);
    QCOMPARE(writable.counter, readOnly.counter);
    QCOMPARE(storedCounter(), readOnly.counter);
    QCOMPARE(writable.offered, readOnly.offered);
    // The client the issue to a file saved with it stays with its document.
    if (issue == QLatin1String("client"))
        QVERIFY(fileLines(DataFiles.ClientsFileName).join(QLatin1Char('|')).contains(client));
}

void TestDataFolder::pipeInPlaceOfADataFileIsNotRead_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"2024-03.txt", "doc_numbers.txt", "my_clients.txt", "settings.json", "zentavor.cnf",
                             "catalog.cnf", "brisol.dat"})
        QTest::addRow("%s", name) << name;
}

// Opening a pipe for reading waits for a writer that never comes: each reader must turn
// it away as a file it cannot read, at once.
void TestDataFolder::pipeInPlaceOfADataFileIsNotRead()
{
    QFETCH(QString, name);
    QVERIFY(m_folder->write(QStringLiteral("doc_numbers.txt"), "42^2024-03\r\n"));
    QFile::remove(m_folder->filePath(name));
    QCOMPARE(::mkfifo(QFile::encodeName(m_folder->filePath(name)).constData(), 0600), 0);

    TWindowSettings window;
    TNumbering numbering;
    QString failure;
    if (name == QLatin1String("2024-03.txt") || name == QLatin1String("doc_numbers.txt")) {
        const ArchiveLookup lookup = FindArchivedDocument(btInvoice, QStringLiteral("42"), DataFiles.DataFolder);
        QCOMPARE(lookup.status, ArchiveLookup::Damaged);
        QVERIFY2(lookup.error.contains(name), qPrintable(lookup.error));
        const ArchiveResult archived = ArchiveDocument(invoice(42), DataFiles.DataFolder);
        QVERIFY(!archived.ok);
        QVERIFY2(archived.error.contains(name), qPrintable(archived.error));
    } else if (name == QLatin1String("my_clients.txt")) {
        QVERIFY(!LoadClients());
        QVERIFY(!SaveClient(QStringLiteral("121212121"), QString(), QStringLiteral("Фирма"), QString(), QString(),
                            QString()));
    } else if (name == QLatin1String("settings.json")) {
        QVERIFY(!ReadSettingsDocument(DataFiles.SettingsFileName, window, numbering, &failure));
    } else if (name == QLatin1String("zentavor.cnf")) {
        QVERIFY(!ReadLegacyDocument(DataFiles.ConfigFileName, window, numbering, &failure));
    } else if (name == QLatin1String("catalog.cnf")) {
        Catalogue catalogue;
        QVERIFY(!catalogue.load(m_folder->filePath(name), QByteArray("key")));
    } else {
        CompanyRegister companies;
        QVERIFY(!companies.load(m_folder->filePath(name)));
    }
    QVERIFY(QFileInfo(m_folder->filePath(name)).exists()); // left where it was
}

bool TestDataFolder::killIssueAt(const QString &issue, int stopAt)
{
    QProcess copy;
    if (!startIssueCopy(copy, issue, stopAt))
        return false;
    const bool cut = pausedAtItsWrite(copy);
    copy.kill();
    copy.waitForFinished(10000);
    QFile::remove(m_folder->filePath(QLatin1String(PausedFile)));
    return cut;
}

// An issue a killed copy left behind, and a start whose settling of it meets a disk that
// refuses one of the files it writes. Nothing the journal notes is dropped: the journal
// stays for the next try and the start is told why; the next start that can write settles
// it whole. Taken back (its file never went in place), the issue leaves the month, the
// index, the counter and the client list as they were before it, its new client included;
// finished (its file in place, or its pages out), it stores all of them.
void TestDataFolder::settlingRefusedAtEachWrite_data()
{
    QTest::addColumn<QString>("issue");
    QTest::addColumn<int>("stopAt");
    QTest::addColumn<QString>("refused"); // the file the settling may not write
    QTest::addColumn<QString>("told");    // what the message names
    QTest::addColumn<QString>("counted"); // what the export counts once it is settled
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("clients"); // the names in the client list
    const QString none = QStringLiteral("2024-11:41"), with42 = QStringLiteral("2024-11:41 2024-12:42");
    const QString notWritable = QStringLiteral("забрана за запис");
    // To a file for a new client, cut just before the file goes in place: taken back.
    for (const char *refused : {"2024-12.txt", "doc_numbers.txt", "zentavor.cnf", "my_clients.txt",
                                "doc_issue.journal"}) {
        const QString name = QLatin1String(refused);
        QTest::addRow("taken back, %s refused", refused)
            << "client" << 7 << name << (name == QLatin1String("zentavor.cnf") ? notWritable : name) << none << "41"
            << "";
    }
    // The same cut after the file is in place: finished (the archive and the counter are
    // stored already; the client and the journal are written).
    for (const char *refused : {"my_clients.txt", "doc_issue.journal"})
        QTest::addRow("finished, %s refused", refused)
            << "client" << 8 << QString::fromLatin1(refused) << QString::fromLatin1(refused) << with42 << "42"
            << QStringLiteral("Алфа ООД");
    // Printed, cut after its month: finished (the index, the counter, the journal).
    for (const char *refused : {"doc_numbers.txt", "zentavor.cnf", "doc_issue.journal"}) {
        const QString name = QLatin1String(refused);
        QTest::addRow("printed, %s refused", refused)
            << "paper" << 3 << name << (name == QLatin1String("zentavor.cnf") ? notWritable : name) << with42 << "42"
            << "";
    }
}

void TestDataFolder::settlingRefusedAtEachWrite()
{
    QFETCH(QString, issue);
    QFETCH(int, stopAt);
    QFETCH(QString, refused);
    QVERIFY(m_folder->write(QStringLiteral("zentavor.cnf"), "[settings]\r\nlast_number=41\r\n"));
    Document first = invoice(41);
    first.date = QStringLiteral("20.11.2024");
    QVERIFY(ArchiveDocument(first, DataFiles.DataFolder).written);
    QVERIFY(killIssueAt(issue, stopAt));
    QVERIFY(QFileInfo::exists(m_folder->filePath(QLatin1String(IssueJournalFileName))));
    const QByteArray journal = m_folder->read(QLatin1String(IssueJournalFileName));

    // A start that may not write the file: told, and the journal kept as it was.
    {
        setFileWriteGate([&](const QString &path) { return QFileInfo(path).fileName() != refused; });
        const auto allow = qScopeGuard([] { setFileWriteGate({}); });
        const SettledIssue settled = SettleLeftoverIssue(DataFiles.DataFolder);
        QCOMPARE(settled.status, SettledIssue::Failed);
        QVERIFY2(settled.error.startsWith(QStringLiteral("Издаването на документ № 42 беше прекъснато")),
                 qPrintable(settled.error));
        QFETCH(QString, told);
        QVERIFY2(settled.error.contains(told), qPrintable(settled.error));
        QCOMPARE(m_folder->read(QLatin1String(IssueJournalFileName)), journal);
    }

    // The next start settles it whole: the export, the index, the counter and the client list.
    const SettledIssue settled = SettleLeftoverIssue(DataFiles.DataFolder);
    QVERIFY2(settled.status == SettledIssue::Finished || settled.status == SettledIssue::Undone,
             qPrintable(settled.error));
    QVERIFY(!QFileInfo::exists(m_folder->filePath(QLatin1String(IssueJournalFileName))));
    QTEST(counted().join(QLatin1Char(' ')), "counted");
    QStringList sorted = counted();
    sorted.sort();
    QCOMPARE(indexed(), sorted);
    QTEST(storedCounter(), "counter");
    QStringList clients;
    for (const QString &line : fileLines(DataFiles.ClientsFileName))
        clients << line.section(QLatin1Char('^'), 2, 2);
    QTEST(clients.join(QLatin1Char(',')), "clients");
    if (settled.status == SettledIssue::Undone)
        QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("2024-12.txt"))));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(RoleVariable))
        return runCopy();
    if (qEnvironmentVariableIsSet(KilledVariable))
        return runKilledIssue();
    TestDataFolder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_datafolder.moc"
