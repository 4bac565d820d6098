// Payment terms: the due date each term gives, and the kind rules of the header.
#include "support/testlocale.h"
#include "document/dockinds.h"
#include <QtTest>

// Data-driven checks of the free functions in document/dockinds.h. Each `_data` slot adds one row
// per case, and its slot of the same name fetches the row's columns and compares them.
class TestDocKinds : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any row, so every date text and caption below is parsed and compared under
    // the same locale.
    void initTestCase() { pinBulgarianLocale(); }

    void paymentTermText_data()
    {
        QTest::addColumn<QString>("issued");
        QTest::addColumn<int>("term");
        QTest::addColumn<QString>("expected"); // empty: the field keeps its text

        QTest::addRow("none") << "15.03.2025" << int(ptNone) << "";
        QTest::addRow("already paid") << "15.03.2025" << int(ptAlreadyPaid) << "";
        QTest::addRow("1 day") << "15.03.2025" << int(ptOneDay) << "16.03.2025";
        QTest::addRow("2 days") << "15.03.2025" << int(ptTwoDays) << "17.03.2025";
        // Three days from 30.04 cross the month end: 01.05, 02.05, 03.05.
        QTest::addRow("3 days over month end") << "30.04.2025" << int(ptThreeDays) << "03.05.2025";
        QTest::addRow("1 week") << "15.03.2025" << int(ptOneWeek) << "22.03.2025";
        QTest::addRow("2 weeks") << "15.03.2025" << int(ptTwoWeeks) << "29.03.2025";
        QTest::addRow("1 month") << "15.03.2025" << int(ptOneMonth) << "15.04.2025";
        // Day 31 does not exist in February, so a month later clamps to the month's last day:
        // 28.02 in 2025, 29.02 in the leap year 2024 on the next row.
        QTest::addRow("1 month from 31.01") << "31.01.2025" << int(ptOneMonth) << "28.02.2025";
        QTest::addRow("1 month from 31.01 leap year") << "31.01.2024" << int(ptOneMonth) << "29.02.2024";
        // 16 days take 15.03 to 31.03, and the remaining 29 land on 29.04.
        QTest::addRow("45 days") << "15.03.2025" << int(ptFortyFiveDays) << "29.04.2025";
        // Two months from 31.12.2024 also clamp, to 28.02.2025.
        QTest::addRow("2 months from 31.12") << "31.12.2024" << int(ptTwoMonths) << "28.02.2025";
        QTest::addRow("3 months") << "30.11.2024" << int(ptThreeMonths) << "28.02.2025";
        // A one-digit day and month with a two-digit year are accepted, and the result is written
        // back as dd.MM.yyyy.
        QTest::addRow("short date text") << "5.3.25" << int(ptOneWeek) << "12.03.2025";
        QTest::addRow("empty date") << "" << int(ptOneWeek) << "";
        // Text in date form that names no real day gives an empty result, the same as an empty or
        // non-date field.
        QTest::addRow("not a date") << "31.02.2025" << int(ptOneWeek) << "";
        QTest::addRow("text") << "утре" << int(ptOneDay) << "";
        // An int that none of the terms cover gives an empty result rather than a date.
        QTest::addRow("term out of range") << "15.03.2025" << 11 << "";
    }
    void paymentTermText()
    {
        QFETCH(QString, issued);
        QFETCH(int, term);
        QFETCH(QString, expected);
        // The `::` reaches the free function, which this slot's own name would otherwise hide.
        QCOMPARE(::paymentTermText(issued, term), expected);
    }

    void paymentRules_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("bank");
        QTest::addColumn<bool>("fiscal");

        QTest::addRow("invoice, cash") << int(btInvoice) << pmCash << false << true;
        QTest::addRow("invoice, bank transfer") << int(btInvoice) << pmBankTransfer << true << false;
        QTest::addRow("proforma, bank transfer") << int(btProinvoice) << pmBankTransfer << true << false;
        QTest::addRow("receipt, bank transfer") << int(btReceipt) << pmBankTransfer << false << false;
        // Card and cash on delivery show the fiscal receipt the same as cash does. The last row's
        // method is a bare 8 that shows neither.
        QTest::addRow("credit note, card") << int(btCredit) << pmCard << false << true;
        QTest::addRow("order, cash on delivery") << int(btOrder) << pmCashOnDelivery << false << true;
        QTest::addRow("invoice, PayPal") << int(btInvoice) << 8 << false << false;
    }
    void paymentRules()
    {
        QFETCH(int, kind);
        QFETCH(int, method);
        QFETCH(bool, bank);
        QFETCH(bool, fiscal);
        // The bank fields depend on both the kind and the method, while the fiscal receipt depends
        // on the method alone.
        QCOMPARE(bankFieldsVisible(TBrisolType(kind), method), bank);
        QCOMPARE(fiscalReceiptVisible(method), fiscal);
    }

    // The bill and the warehouse receipt print like every other single-copy kind.
    void billAndWarehouseReceiptHaveOwnButtons()
    {
        for (TBrisolType kind : {btBill, btWReceipt}) {
            const THeaderLayout h = headerLayout(kind, slBG, false);
            // The leading space is part of the expected caption, since QCOMPARE matches the text
            // exactly.
            QCOMPARE(h.printCaption, QString::fromUtf8(" Печат"));
            QCOMPARE(h.pdfCaption, QString::fromUtf8("PDF файл"));
            QVERIFY(!h.printCopyVisible);
            QVERIFY(!h.pdfCopyVisible);
            QVERIFY(!h.paymentVisible);
        }
    }
};

QTEST_MAIN(TestDocKinds)
#include "test_dockinds.moc"
