// The counters' decisions: what a commit stores and which number the document goes out
// with, and the numbers a series offers after the settings were read; and whole issuing
// sequences on a data folder (counter, archive, the road's memory) without a window.
#include "support/archiveroad.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "document/numbering.h"
#include "foundation/formatting.h"
#include "foundation/settingswriter.h"
#include "foundation/tables.h"
#include "foundation/textfile.h"
#include <QtTest>

#include <optional>
#include <utility>

namespace {

Document invoice(const QString &number, const QString &date)
{
    Document d;
    d.kind = btInvoice;
    d.number = number;
    d.date = date;
    d.vatRate = QStringLiteral("20");
    d.client.name = QStringLiteral("Клиент");
    DocumentRow row;
    row.name = QStringLiteral("Услуга");
    row.quantity = QStringLiteral("1");
    row.price = QStringLiteral("10");
    row.lineTotal = QStringLiteral("10,00");
    d.rows << row;
    return d;
}

// One copy of the program on the data folder, as the window walks the issuing road with
// archiving on: the issue itself is the window's, TNumbering::issue.
struct Road {
    TNumbering numbering;
    QString date = QStringLiteral("05.03.2024");
    QString shown; // the number field
    bool cancelled = false; // "Анулиране" ticked
    bool failNext = false;  // the next delivery (the PDF file, the print) fails
    bool paper = false;     // deliveries are paper, which cannot be taken back
    bool stuckNext = false; // the next file cannot be put in place once stored
    QString replacing; // the other copy's record the user agreed to replace at the next issue
    QStringList *delivered = nullptr; // the numbers that went out, in order

    void start()
    {
        numbering = TNumbering();
        cancelled = false;
        const QString stored = storedCounter();
        if (IsWholeNumber(stored))
            numbering.readCounter(0, *NextDocumentNumber(stored), stored);
        shown = numbering.offer(0);
    }
    // Issues what is shown; the number it went out with, or "x" when nothing was issued.
    QString issue(bool counter)
    {
        TNumbering::IssueRequest request;
        request.doc = invoice(shown, date);
        request.doc.cancelled = cancelled;
        request.counter = counter && !cancelled;
        request.archive = true;
        request.folder = DataFiles.DataFolder;
        request.replacing = std::exchange(replacing, QString());
        request.deliver = [this](const Document &numbered, QString *error) {
            if (std::exchange(failNext, false)) {
                *error = QStringLiteral("not written");
                return false;
            }
            *delivered << numbered.number;
            return true;
        };
        if (!paper) {
            request.withdraw = [this] { delivered->removeLast(); };
            request.finish = [this](QString *error) {
                if (!std::exchange(stuckNext, false))
                    return true;
                *error = QStringLiteral("not in place");
                return false;
            };
        }
        const TNumbering::Issue issued = numbering.issue(request);
        if (!issued.issued()) // "u": printed, but its counter could not be stored
            return issued.delivered ? issued.number + QStringLiteral("u") : QStringLiteral("x");
        shown = issued.number;
        return shown + (cancelled ? QStringLiteral("c") : QString());
    }
    void newDocument(bool counterWasOn)
    {
        cancelled = false;
        numbering.issued = IssuedDocument();
        shown = numbering.offerForNewDocument(0, numbering.LastNumbers[0], counterWasOn);
    }
    void reopen(const QString &number)
    {
        const ArchiveLookup found = FindArchivedDocument(btInvoice, number, DataFiles.DataFolder);
        shown = number;
        if (found.status == ArchiveLookup::Found)
            numbering.issued = IssuedDocument{btInvoice, number, found.month, true, {found.record}};
    }
};

} // namespace

class TestNumbering : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBulgarianLocale(); }
    void init()
    {
        m_folder.emplace();
        BuildZeroTexts();
        LoadVATRates();
        QVERIFY(m_folder->write(QStringLiteral("zentavor.cnf"), "[settings]\r\nlast_number=41\r\n"));
    }
    void cleanup() { m_folder.reset(); }

    void counterWrite_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored"); // "-": the settings hold no counter
        QTest::addColumn<QString>("seen");   // the counter as this copy last read or wrote it
        QTest::addColumn<bool>("again");     // a document this window issued or reopened
        QTest::addColumn<QString>("write");  // "-": the stored counter is kept
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<int>("status");

        const int free = NumberCheck::Free, taken = NumberCheck::TakenByAnotherCopy,
                  issued = NumberCheck::AlreadyIssued;
        QTest::addRow("next number") << "42" << "41" << "41" << false << "42" << "42" << "42" << free;
        QTest::addRow("first number") << "1" << "-" << "" << false << "1" << "1" << "1" << free;
        QTest::addRow("another copy took it") << "42" << "42" << "41" << false << "43" << "43" << "43" << taken;
        QTest::addRow("already issued here") << "41" << "41" << "41" << false << "42" << "42" << "42" << issued;
        QTest::addRow("issued again, counter ahead") << "30" << "41" << "41" << true << "-" << "30" << "41" << free;
        QTest::addRow("issued again, the last one") << "41" << "41" << "41" << true << "-" << "41" << "41" << free;
        QTest::addRow("issued again, counter behind") << "45" << "41" << "41" << true << "45" << "45" << "45" << free;
        QTest::addRow("issued again, no counter") << "7" << "-" << "" << true << "7" << "7" << "7" << free;
    }
    void counterWrite()
    {
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        QFETCH(QString, seen);
        QFETCH(bool, again);
        const CounterWrite decision = DecideCounterWrite(
            shown, stored == "-" ? std::nullopt : std::optional<QString>(stored), seen, again);
        QTEST(decision.write.value_or(QStringLiteral("-")), "write");
        QTEST(decision.number, "number");
        QTEST(decision.slotNumber, "slot");
        QTEST(int(decision.status), "status");
    }

    // Read from the settings, then a kind change and two new documents, the counter off
    // for the first: the series never offers a number it has issued.
    void offersAfterReading()
    {
        TNumbering numbering;
        numbering.readCounter(0, QStringLiteral("42"), QStringLiteral("41"));
        QCOMPARE(numbering.offer(0), QStringLiteral("42"));
        numbering.LastNumbers[0] = QStringLiteral("40"); // an older number shown again
        QCOMPARE(numbering.offer(0), QStringLiteral("42"));
        QCOMPARE(numbering.offerForNewDocument(0, QStringLiteral("39"), false), QStringLiteral("42"));
        // With the counter on, the number after the last issued one: 42 was only offered.
        QCOMPARE(numbering.offerForNewDocument(0, QStringLiteral("44"), true), QStringLiteral("42"));
        QCOMPARE(numbering.LastNumbers[0], QStringLiteral("42"));
        // A kind without a stored counter goes one up from what it showed.
        QCOMPARE(numbering.offerForNewDocument(8, QStringLiteral("5"), true), QStringLiteral("6"));
        QCOMPARE(numbering.LastNumbers[6], QStringLiteral("1"));
        numbering.reset();
        QCOMPARE(numbering.lastIssued(0), QString());
        QCOMPARE(numbering.LastNumbers[0], QStringLiteral("1"));
    }

    // Whole sequences of one copy (and a second one, its steps marked "B:") on a folder
    // whose counter holds 41: the numbers the documents went out with ("x": nothing
    // issued), the number offered at the end, the counter and the archive.
    //   issue / off   issue with the automatic counter on / off
    //   new / newoff  a new document after the counter was on / off
    //   open N, date D, restart, blockmonth (this March's file cannot be written)
    //   anul          tick "Анулиране" (the counter goes off): the next issue is cancelled
    //   fail          the next delivery (the print, the PDF file) fails
    //   yes           the document was issued again by the other copy: the user is asked
    //                 (as the window asks before the issue) and agrees to replace it
    //   paper         deliveries of this copy are paper, which cannot be taken back
    //   refuse month|counter|both  the next issue cannot write this March's file, the
    //                 counter, or either
    //   stuck         the next file cannot be put in place once stored
    // A cancelled document went out as "42c". What went out was delivered exactly once.
    void sequences_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("went");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("records"); // month:number, in file order

        QTest::addRow("issue, new, issue") << "issue; new; issue; new" << "42 43" << "44" << "43"
                                           << "42^2024-03 43^2024-03" << "2024-03:42 2024-03:43";
        QTest::addRow("reopen, then new") << "issue; new; open 42; new" << "42" << "43" << "42" << "42^2024-03"
                                          << "2024-03:42";
        QTest::addRow("restart, reopen, then new") << "issue; restart; open 42; new" << "42" << "43" << "42"
                                                   << "42^2024-03" << "2024-03:42";
        QTest::addRow("a month that cannot be written") << "blockmonth; issue; new" << "x" << "42" << "41" << ""
                                                        << "";
        QTest::addRow("counter off, then on") << "off; newoff; issue" << "42 x" << "42" << "41" << "42^2024-03"
                                              << "2024-03:42";
        QTest::addRow("re-dated, counter off") << "off; date 02.04.2024; off" << "42 42" << "42" << "41"
                                               << "42^2024-04" << "2024-04:42";
        QTest::addRow("re-dated, counter on") << "issue; date 02.04.2024; issue; new" << "42 42" << "43" << "42"
                                              << "42^2024-04" << "2024-04:42";
        // The other copy issued the document again since this one issued or reopened it:
        // only a version the user was asked about is replaced, and nothing goes out before.
        QTest::addRow("another copy moves it back, not asked") << "issue; B:restart; B:open 42; B:date 02.02.2024; B:issue; issue"
                                                    << "42 42 x" << "42" << "42" << "42^2024-02" << "2024-02:42";
        QTest::addRow("another copy moves it back, asked and replaced")
            << "issue; B:restart; B:open 42; B:date 02.02.2024; B:issue; yes; issue; new" << "42 42 42" << "43" << "42"
            << "42^2024-03" << "2024-03:42";
        QTest::addRow("another copy moves it back, on paper, not asked")
            << "paper; issue; B:restart; B:open 42; B:date 02.02.2024; B:issue; issue" << "42 42 x" << "42" << "42"
            << "42^2024-02" << "2024-02:42";
        QTest::addRow("asked, then the other copy issues it once more")
            << "issue; B:restart; B:open 42; B:date 02.02.2024; B:issue; yes; B:date 03.01.2024; B:issue; issue"
            << "42 42 42 x" << "42" << "42" << "42^2024-01" << "2024-01:42";
        QTest::addRow("reopened here, moved there, asked and replaced")
            << "issue; new; B:restart; open 42; B:open 42; B:date 02.02.2024; B:issue; date 02.04.2024; yes; issue; new"
            << "42 42 42" << "43" << "42" << "42^2024-04" << "2024-04:42";
        QTest::addRow("reopened here, moved there, not asked")
            << "issue; new; B:restart; open 42; B:open 42; B:date 02.02.2024; B:issue; date 02.04.2024; issue"
            << "42 42 x" << "42" << "42" << "42^2024-02" << "2024-02:42";
        // Unchanged since this copy issued it: nothing to ask about.
        QTest::addRow("another copy only reopens it") << "issue; B:restart; B:open 42; issue; new" << "42 42" << "43"
                                                      << "42" << "42^2024-03" << "2024-03:42";
        QTest::addRow("another copy issues it unchanged") << "issue; B:restart; B:open 42; B:issue; issue; new"
                                                          << "42 42 42" << "43" << "42" << "42^2024-03" << "2024-03:42";
        QTest::addRow("cancelled, then new") << "anul; issue; newoff; issue; new" << "42c 42" << "43" << "42"
                                             << "42^2024-03" << "2024-03:42";
        QTest::addRow("cancelled, restart, then issued") << "anul; issue; restart; issue" << "42c 42" << "42" << "42"
                                                         << "42^2024-03" << "2024-03:42";
        QTest::addRow("cancelled, counter off") << "anul; off; newoff; off" << "42c 42" << "42" << "41"
                                                << "42^2024-03" << "2024-03:42";
        QTest::addRow("a reopened document reprinted cancelled")
            << "issue; new; open 42; anul; date 02.04.2024; issue; new" << "42 42c" << "43" << "42" << "42^2024-03"
            << "2024-03:42";
        QTest::addRow("a delivery that fails, then one that goes out") << "fail; issue; issue; new" << "x 42" << "43"
                                                                       << "42" << "42^2024-03" << "2024-03:42";
        QTest::addRow("a delivery that fails, counter off") << "fail; off; off" << "x 42" << "42" << "41"
                                                            << "42^2024-03" << "2024-03:42";
        QTest::addRow("a delivery that fails after another copy took the number")
            << "issue; new; B:restart; B:issue; fail; issue; issue; new" << "42 43 x 44" << "45" << "44"
            << "42^2024-03 43^2024-03 44^2024-03" << "2024-03:42 2024-03:43 2024-03:44";
        // Paper that went out keeps its number: a refused month write still stores the
        // counter, a refused counter write still keeps it from this copy's next offer.
        QTest::addRow("paper, a refused month write, then new")
            << "paper; refuse month; issue; new; issue; new" << "42 43" << "44" << "43" << "43^2024-03"
            << "2024-03:43";
        QTest::addRow("paper, a refused counter write, then new")
            << "paper; refuse counter; issue; new; issue" << "42u 43" << "43" << "43" << "42^2024-03 43^2024-03"
            << "2024-03:42 2024-03:43";
        // A failed issue leaves the month files, the index and the counter as they were:
        // a refused counter write takes back the record it had written, and a re-issue into
        // another month whose old month cannot be replaced leaves the index and both months.
        QTest::addRow("a refused counter write leaves the archive as it was")
            << "refuse counter; issue" << "x" << "42" << "41" << "" << "";
        QTest::addRow("a refused counter write, then issued") << "refuse counter; issue; issue; new" << "x 42"
                                                              << "43" << "42" << "42^2024-03" << "2024-03:42";
        QTest::addRow("a re-dated re-issue whose old month is refused")
            << "issue; date 02.02.2024; refuse month; issue" << "42 x" << "42" << "42" << "42^2024-03"
            << "2024-03:42";
        // Paper out whose counter could not be stored: the other copy's next issue stores it
        // and goes on after it, and this copy's next new document does not offer it either.
        QTest::addRow("paper whose counter was refused, then another copy")
            << "paper; refuse counter; issue; B:restart; B:issue; new" << "42u 43" << "44" << "43"
            << "42^2024-03 43^2024-03" << "2024-03:42 2024-03:43";
        QTest::addRow("paper whose counter was refused, archiving's month refused too, then another copy")
            << "paper; refuse both; issue; B:restart; B:issue; new" << "42u 43" << "44" << "43" << "43^2024-03"
            << "2024-03:43";
        // Stored, then the file could not be put in place: the issue is taken back as a stop
        // at that point is, and the next try, or the next document, has its number.
        QTest::addRow("a file that cannot be put in place, then new") << "stuck; issue; new" << "x" << "42" << "41"
                                                                      << "" << "";
        QTest::addRow("a file that cannot be put in place, then issued") << "stuck; issue; issue; new" << "x 42"
                                                                         << "43" << "42" << "42^2024-03"
                                                                         << "2024-03:42";
        QTest::addRow("a file issued again that cannot be put in place")
            << "issue; date 02.04.2024; stuck; issue; new" << "42 x" << "43" << "42" << "42^2024-03" << "2024-03:42";
        QTest::addRow("another copy takes the offered number") << "issue; new; B:restart; B:issue; issue; new"
                                                               << "42 43 44" << "45" << "44"
                                                               << "42^2024-03 43^2024-03 44^2024-03"
                                                               << "2024-03:42 2024-03:43 2024-03:44";
    }
    void sequences()
    {
        QFETCH(QString, steps);
        QStringList delivered;
        Road a, b;
        a.delivered = b.delivered = &delivered;
        a.start();
        QStringList went;
        QString refused; // the file the next issue may not write
        for (const QString &step : steps.split(QStringLiteral("; "))) {
            Road &road = step.startsWith(QLatin1String("B:")) ? b : a;
            const QString s = step.startsWith(QLatin1String("B:")) ? step.mid(2) : step;
            const QString arg = s.section(QLatin1Char(' '), 1);
            if (s == QLatin1String("issue") || s == QLatin1String("off")) {
                if (!refused.isEmpty())
                    setFileWriteGate([&](const QString &path) {
                        const QString name = QFileInfo(path).fileName();
                        const bool month = name == QLatin1String("2024-03.txt");
                        const bool counter = name == QLatin1String("zentavor.cnf");
                        return !(refused == QLatin1String("both") ? month || counter
                                 : refused == QLatin1String("month") ? month
                                                                     : counter);
                    });
                went << road.issue(s == QLatin1String("issue"));
                setFileWriteGate({});
                refused.clear();
            }
            else if (s == QLatin1String("stuck"))
                road.stuckNext = true;
            else if (s == QLatin1String("paper"))
                road.paper = true;
            else if (s.startsWith(QLatin1String("refuse ")))
                refused = arg;
            else if (s == QLatin1String("new") || s == QLatin1String("newoff"))
                road.newDocument(s == QLatin1String("new"));
            else if (s.startsWith(QLatin1String("open ")))
                road.reopen(arg);
            else if (s.startsWith(QLatin1String("date ")))
                road.date = arg;
            else if (s == QLatin1String("restart"))
                road.start();
            else if (s == QLatin1String("anul"))
                road.cancelled = true;
            else if (s == QLatin1String("fail"))
                road.failNext = true;
            else if (s == QLatin1String("yes")) {
                road.replacing = road.numbering.changedRecord(invoice(road.shown, road.date), DataFiles.DataFolder);
                QVERIFY2(!road.replacing.isNull(), "nothing to ask about");
            }
            else if (s == QLatin1String("blockmonth"))
                QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("2024-03.txt")));
            else
                QFAIL(qPrintable(step));
        }
        QTEST(went.join(QLatin1Char(' ')), "went");
        QCOMPARE(delivered.join(QLatin1Char(' ')),
                 went.filter(QRegularExpression(QStringLiteral("^\\d+[cu]?$")))
                     .join(QLatin1Char(' '))
                     .remove(QLatin1Char('c'))
                     .remove(QLatin1Char('u')));
        QTEST(a.shown, "offered");
        QTEST(storedCounter(QStringLiteral("-")), "counter");
        TextFile index;
        if (QFile::exists(m_folder->filePath(QStringLiteral("doc_numbers.txt"))))
            QVERIFY(readTextFile(m_folder->filePath(QStringLiteral("doc_numbers.txt")), index));
        QTEST(index.lines.join(QLatin1Char(' ')), "index");
        QStringList records;
        const QStringList months = QDir(m_folder->path())
                                       .entryList({QStringLiteral("[0-9][0-9][0-9][0-9]-[0-9][0-9].txt")},
                                                  QDir::Files, QDir::Name);
        for (const QString &file : months) {
            TextFile month;
            QVERIFY(readTextFile(m_folder->filePath(file), month));
            for (const QString &line : std::as_const(month.lines))
                records << file.chopped(4) + QLatin1Char(':') + line.section(QLatin1Char('^'), 1, 1);
        }
        QTEST(records.join(QLatin1Char(' ')), "records");
    }

private:
    std::optional<TempDataFolder> m_folder;
};

QTEST_GUILESS_MAIN(TestNumbering)
#include "test_numbering.moc"
