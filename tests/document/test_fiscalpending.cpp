/*
 * Checks the pending fiscal-receipt notes kept as fiscal_pending.json in a data folder.
 * NotePendingReceipt adds or replaces a note, FindPendingReceipt looks one up by kind and number,
 * and ClearPendingReceipt removes it, deleting the file once no note is left. Each test gets a
 * fresh TempDataFolder, so no notes carry over between tests. A file that cannot be read makes
 * every lookup succeed until the next note rewrites it. A write refused through setFileWriteGate
 * is reported in an error string and leaves the stored file untouched.
 */
#include "document/dockinds.h"
#include "document/fiscalpending.h"
#include "foundation/textfile.h"

#include "support/tempdatafolder.h"
#include "support/testlocale.h"

#include <QtTest>

class TestFiscalPending : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBulgarianLocale(); }
    void aNoteNamesItsDocument();
    void notesOfSeveralDocuments();
    void aDamagedFileAsksForEveryDocument_data();
    void aDamagedFileAsksForEveryDocument();
    void aNoteThatCannotBeWrittenIsSaid();
};

namespace {

// Builds the note the tests store and expect back: reversal is set only for credit notes, and the
// fixed sent time lets the written file be compared byte for byte.
PendingReceipt note(int kind, const QString &number, PendingReceipt::Outcome outcome = PendingReceipt::Outcome::Unknown)
{
    PendingReceipt n;
    n.kind = kind;
    n.number = number;
    n.reversal = kind == btCredit;
    n.outcome = outcome;
    n.sent = QStringLiteral("14.12.2026 10:15:02");
    return n;
}

} // namespace

// The note of invoice 42 stands for number 42 of its series (credit and debit notes share
// the invoices' counter), not for 42 of another kind or another number.
void TestFiscalPending::aNoteNamesItsDocument()
{
    TempDataFolder folder;
    const QString dir = folder.path();
    // With no file in the folder, no document is pending.
    QVERIFY(!FindPendingReceipt(dir, btInvoice, QStringLiteral("42")));
    QVERIFY(NotePendingReceipt(dir, note(btInvoice, QStringLiteral("42"))));
    // Every field is written as a JSON string, with the kind and the reversal flag as digits.
    QCOMPARE(folder.read(QStringLiteral("fiscal_pending.json")),
             QByteArray(R"({"receipts":[{"kind":"0","number":"42","reversal":"0","outcome":"unknown",)"
                        R"("sent":"14.12.2026 10:15:02"}]})"));
    QVERIFY(FindPendingReceipt(dir, btInvoice, QStringLiteral("42")) == note(btInvoice, QStringLiteral("42")));
    // Credit notes share the invoices' counter, so the invoice's note answers for credit 42. A
    // bill 42 belongs to another series and is not found.
    QVERIFY(FindPendingReceipt(dir, btCredit, QStringLiteral("42")));
    QVERIFY(!FindPendingReceipt(dir, btBill, QStringLiteral("42")));
    // Numbers match as written: "0042" is not "42".
    QVERIFY(!FindPendingReceipt(dir, btInvoice, QStringLiteral("0042")));
    QVERIFY(!FindPendingReceipt(dir, btInvoice, QStringLiteral("43")));

    // Sent again: one note, the last one.
    QVERIFY(NotePendingReceipt(dir, note(btInvoice, QStringLiteral("42"), PendingReceipt::Outcome::Printed)));
    // The second note replaced the first instead of being added beside it.
    QCOMPARE(FindPendingReceipt(dir, btInvoice, QStringLiteral("42"))->outcome, PendingReceipt::Outcome::Printed);

    // A debit note clears the invoice's note through the shared series. The emptied list removes
    // the file, and clearing when nothing is noted still reports success.
    QVERIFY(ClearPendingReceipt(dir, btDebit, QStringLiteral("42")));
    QVERIFY(!FindPendingReceipt(dir, btInvoice, QStringLiteral("42")));
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("fiscal_pending.json"))));
    QVERIFY(ClearPendingReceipt(dir, btInvoice, QStringLiteral("42"))); // nothing to clear
}

// Two copies of the program in one folder: each keeps the other's note.
void TestFiscalPending::notesOfSeveralDocuments()
{
    TempDataFolder folder;
    const QString dir = folder.path();
    QVERIFY(NotePendingReceipt(dir, note(btCredit, QStringLiteral("7"))));
    QVERIFY(NotePendingReceipt(dir, note(btBill, QStringLiteral("42"))));
    QVERIFY(NotePendingReceipt(dir, note(btInvoice, QStringLiteral("42"))));
    QVERIFY(ClearPendingReceipt(dir, btBill, QStringLiteral("42")));
    // The credit note's entry is found through invoice 7 and equals the note that was stored.
    QVERIFY(FindPendingReceipt(dir, btInvoice, QStringLiteral("7")) == note(btCredit, QStringLiteral("7")));
    QVERIFY(FindPendingReceipt(dir, btInvoice, QStringLiteral("42")));
    QVERIFY(!FindPendingReceipt(dir, btBill, QStringLiteral("42")));
}

void TestFiscalPending::aDamagedFileAsksForEveryDocument_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each row is a file the reader must reject: JSON cut short, a wrong key, a note missing its
    // number, and a kind beyond the known kinds. The last row is an empty file.
    QTest::addRow("cut short") << QByteArray(R"({"receipts":[{"kind":"0","num)");
    QTest::addRow("no list") << QByteArray(R"({"receipt":[]})");
    QTest::addRow("a note without its number") << QByteArray(R"({"receipts":[{"kind":"0"}]})");
    QTest::addRow("a kind past the kinds") << QByteArray(R"({"receipts":[{"kind":"99","number":"1"}]})");
    QTest::addRow("empty") << QByteArray();
}

// What cannot be read may name any document: asked once too often rather than a receipt
// twice. The next note replaces it.
void TestFiscalPending::aDamagedFileAsksForEveryDocument()
{
    QFETCH(QByteArray, bytes);
    TempDataFolder folder;
    const QString dir = folder.path();
    QVERIFY(folder.write(QStringLiteral("fiscal_pending.json"), bytes));
    // An offer was never noted, yet the unreadable file makes it pending with an unknown outcome.
    QVERIFY(FindPendingReceipt(dir, btOffer, QStringLiteral("5")));
    QCOMPARE(FindPendingReceipt(dir, btOffer, QStringLiteral("5"))->outcome, PendingReceipt::Outcome::Unknown);
    // Writing a note replaces the damaged file whole, after which only the new note is found.
    QVERIFY(NotePendingReceipt(dir, note(btInvoice, QStringLiteral("42"))));
    QVERIFY(!FindPendingReceipt(dir, btOffer, QStringLiteral("5")));
    QVERIFY(FindPendingReceipt(dir, btInvoice, QStringLiteral("42")));
}

// A note that cannot be stored is said, naming the file, and leaves the old one.
void TestFiscalPending::aNoteThatCannotBeWrittenIsSaid()
{
    TempDataFolder folder;
    const QString dir = folder.path();
    QVERIFY(NotePendingReceipt(dir, note(btInvoice, QStringLiteral("41"))));
    const QByteArray before = folder.read(QStringLiteral("fiscal_pending.json"));
    // Every write is refused from here on. The old gate is put back before any check, because a
    // failing QVERIFY returns from the slot and would otherwise leave writes blocked.
    const FileWriteGate previous = setFileWriteGate([](const QString &) { return false; });
    QString error;
    const bool stored = NotePendingReceipt(dir, note(btInvoice, QStringLiteral("42")), &error);
    setFileWriteGate(previous);
    QVERIFY(!stored);
    // The message starts with a fixed Bulgarian text and, as the next check shows, names the file.
    QVERIFY2(error.startsWith(QStringLiteral("Фискалният бон не беше изпратен: бележката за него не може да бъде "
                                             "записана (")),
             qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("fiscal_pending.json")), qPrintable(error));
    // The refused write left the earlier note's bytes as they were.
    QCOMPARE(folder.read(QStringLiteral("fiscal_pending.json")), before);
}

QTEST_MAIN(TestFiscalPending)
#include "test_fiscalpending.moc"
