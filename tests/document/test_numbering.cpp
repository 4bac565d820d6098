// The counters' decisions: what a commit stores and which number the document goes out
// with, and the numbers a series offers after the settings were read.
#include "support/testlocale.h"
#include "document/numbering.h"
#include <QtTest>

class TestNumbering : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBulgarianLocale(); }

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
};

QTEST_GUILESS_MAIN(TestNumbering)
#include "test_numbering.moc"
