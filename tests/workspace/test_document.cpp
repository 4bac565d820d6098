// The open document as a value: a window filled through its controls gives a Document,
// and a fresh window given that Document gives it back unchanged, with the same totals.
#include "document/document.h"
#include "workspace/frmarticlerow.h"
#include "workspace/frmdocument.h"

#include "foundation/options.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/typing.h"
#include "support/testlocale.h"
#include "support/controls.h"

#include <QTest>

#include <memory>
#include <optional>

namespace {

using namespace typing;

// Gives the sum, VAT and grand-total captions exactly as the labels show them, so they can be
// compared with Document::totals().
TotalsCaptions shownTotals(const TfrmDocument &w)
{
    return {control<QLabel>(&w, "lblSumValue")->text(), control<QLabel>(&w, "lblDDSValue")->text(), control<QLabel>(&w, "lblAllValue")->text()};
}

// What a person reads in a row, for messages that say which field differs.
QString describe(const Document &d)
{
    QStringList parts{QString::number(d.kind), d.number, d.date, d.client.eik, d.client.name, d.vatRate,
                      QString::number(d.vatCorrectionCents), QString::number(d.printCurrency), d.fixing,
                      d.paymentUntil, d.iban, d.bic};
    // Each row is bracketed and '|'-separated, so a failure message shows which field of which row
    // differs.
    for (const DocumentRow &r : d.rows)
        parts << QStringLiteral("[%1|%2|%3|%4|%5|%6]").arg(r.name, r.quantity, QString::number(r.measureID),
                                                         r.price, r.discount, r.lineTotal);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestDocument : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBulgarianLocale(); }

    void roundTrip_data();
    void roundTrip();
    void documentWithoutRowsShowsOneBlankRow();
    void printCurrencyOfADocumentConvertsNoPrice();
};

void TestDocument::roundTrip_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("printCurrency"); // index in the currency list, 0 = lev
    QTest::addColumn<bool>("pricesWithVAT");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("tradeDocument");
    QTest::addColumn<int>("vatIndex");      // line of the VAT box
    QTest::addColumn<int>("corrections");   // clicks on "+0,01" (negative: "-0,01")

    static const char *const kinds[DocKindCount] = {"invoice",  "credit note", "debit note", "proforma",
                                                    "receipt",  "protocol",    "offer",      "order",
                                                    "bill",     "warehouse receipt"};
    // Ten kinds times two languages give twenty rows, each named like "invoice, English".
    for (int kind = 0; kind < DocKindCount; ++kind) {
        for (bool english : {false, true}) {
            // Every kind in both languages; the other choices vary along the table so that
            // each of them is seen on and off.
            const int currency = (kind % 3 == 1) ? 1 : (kind % 3 == 2 ? 5 : 0);
            // Example: kind 3 in Bulgarian gives (3+0) % 4 = 3, so prices include VAT; kind 2 in
            // English gives (2+1) % 4 = 3 as well.
            const bool withVAT = (kind + int(english)) % 4 == 3;
            const bool cancelled = kind % 2 == 1;
            const bool trade = (kind + int(english)) % 3 == 0;
            const int vatIndex = kind == 4 ? 3 /* 0 % */ : (kind % 2 == 0 ? 0 : 2);
            const int corrections = kind == 0 ? 2 : (kind == 5 ? -1 : 0);
            QTest::addRow("%s, %s", kinds[kind], english ? "English" : "Bulgarian")
                << kind << english << currency << withVAT << cancelled << trade << vatIndex << corrections;
        }
    }
}

void TestDocument::roundTrip()
{
    QFETCH(int, kind);
    QFETCH(bool, english);
    QFETCH(int, printCurrency);
    QFETCH(bool, pricesWithVAT);
    QFETCH(bool, cancelled);
    QFETCH(bool, tradeDocument);
    QFETCH(int, vatIndex);
    QFETCH(int, corrections);

    // Declared outside the block so that they outlive the window and its temporary folder.
    Document typed;
    TotalsCaptions typedTotals;
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        TfrmDocument w;
        if (english)
            control<QAction>(&w, "miLanguageEN")->trigger();
        if (pricesWithVAT)
            control<QAction>(&w, "miPricesWithVAT")->trigger();
        choose(control<QComboBox>(&w, "cbDocKind"), kind);
        choose(control<QComboBox>(&w, "cbPrintCurrency"), printCurrency);
        // The rate depends on the currency, for example "1,95" for currency 5; a lev document
        // types none.
        if (printCurrency != 0)
            type(control<LineEdit>(&w, "edtFixing"), QStringLiteral("1,9%1").arg(printCurrency));
        control<QComboBox>(&w, "cbDDSPercent")->setCurrentIndex(vatIndex);
        if (cancelled)
            control<QAction>(&w, "miAnul")->trigger();
        if (tradeDocument)
            control<QAction>(&w, "miTradeDocument")->trigger();

        // Example: kind 0 gives "1042" and kind 9 gives "10042", so each kind's number differs.
        type(control<LineEdit>(&w, "edtDocNumber"), QStringLiteral("%1042").arg(kind + 1));
        type(control<LineEdit>(&w, "edtDate"), QStringLiteral("03.02.2026"));
        type(control<LineEdit>(&w, "edtEventDate"), QStringLiteral("01.02.2026"));
        type(control<LineEdit>(&w, "edtPlace"), U("Пловдив"));
        type(control<MemoEdit>(&w, "memPaymentNote"), U("Доставка до склад"));
        type(control<LineEdit>(&w, "edtAttachedDoc"), QStringLiteral("77"));
        type(control<LineEdit>(&w, "edtAttachedDocDate"), QStringLiteral("15.01.2026"));
        type(control<MemoEdit>(&w, "memReason"), U("Върната стока"));

        type(control<LineEdit>(&w, "edtClientEIK"), QStringLiteral("831826092"));
        // Ticked after the identifier is typed; the client's VAT number is then expected to be
        // "BG" followed by that identifier.
        QTest::mouseClick(control<QCheckBox>(&w, "cbFillDDS"), Qt::LeftButton);
        type(control<LineEdit>(&w, "edtClientName"), U("Клиент ООД"));
        type(control<MemoEdit>(&w, "memClientAddress"), U("ул. Родопи 5"));
        type(control<LineEdit>(&w, "edtClientFace"), U("Иван Петров"));
        type(control<LineEdit>(&w, "edtReceiver"), U("Мария Петрова"));

        // Three rows: units, discount, a long name and an empty quantity among them.
        w.AddRows(2);
        const QStringList names{U("Услуга по поддръжка"), U("Кабел, 5 м"), QStringLiteral("Consulting")};
        const QStringList quantities{QStringLiteral("2"), QStringLiteral("1,5"), QStringLiteral("3")};
        const QStringList prices{QStringLiteral("120"), QStringLiteral("7,35"), QStringLiteral("45,5")};
        const QStringList discounts{QString(), QStringLiteral("10"), QStringLiteral("2,5")};
        for (int i = 0; i < 3; ++i) {
            TfrmArticleRowBrisol *row = rowFrames(&w).at(i);
            type(row->memName, names[i]);
            type(row->edtQuantity, quantities[i]);
            // Varies the unit by row and kind, for example kind 2, row 1 gives index 5 modulo the
            // number of units.
            choose(row->cbMeasures, (i * 3 + kind) % row->cbMeasures->count());
            type(row->edtPrice, prices[i]);
            type(row->edtDiscount, discounts[i]);
        }
        for (int i = 0; i < corrections; ++i)
            control<QAction>(&w, "miCorrectPriceUp")->trigger();
        for (int i = 0; i < -corrections; ++i)
            control<QAction>(&w, "miCorrectPriceDown")->trigger();

        // The payment choices are set only when this kind shows them.
        if (control<QComboBox>(&w, "cbPaymentMethod")->isVisibleTo(&w)) {
            choose(control<QComboBox>(&w, "cbPaymentMethod"), 1); // bank transfer
            choose(control<QComboBox>(&w, "cbPaymentUntil"), 5);  // one week: the due date
        }
        type(control<LineEdit>(&w, "edtIBAN"), QStringLiteral("BG80BNBG96611020345678"));
        type(control<LineEdit>(&w, "edtBank"), U("Българска народна банка"));
        type(control<LineEdit>(&w, "edtBIC"), QStringLiteral("BNBGBGSX"));

        typed = w.document();
        typedTotals = shownTotals(w);
        // The document's own totals must match the captions the window computed.
        QCOMPARE(typed.totals(), typedTotals);
    }

    // What the window gave is what was typed.
    QCOMPARE(int(typed.kind), kind);
    QCOMPARE(typed.language, english ? slEN : slBG);
    QCOMPARE(typed.cancelled, cancelled);
    QCOMPARE(typed.tradeDocument, tradeDocument);
    QCOMPARE(typed.pricesWithVAT, pricesWithVAT);
    QCOMPARE(typed.printCurrency, printCurrency);
    QCOMPARE(typed.vatCorrectionCents, vatIndex == 3 ? 0 : corrections); // no VAT, nothing to correct
    QCOMPARE(typed.client.vat, QStringLiteral("BG831826092"));
    QCOMPARE(typed.rows.size(), 3);
    QCOMPARE(typed.rows[1].quantity, QStringLiteral("1,5"));
    QCOMPARE(typed.rows[1].discount, QStringLiteral("10"));
    QVERIFY(typed.rows[2].measureID != 0);

    // A fresh start in the default language, given the document.
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument fresh;
    fresh.setDocument(typed);
    const Document shown = fresh.document();
    // Compares the whole Document; on failure both sides are printed with describe.
    QVERIFY2(shown == typed, qPrintable(QStringLiteral("\n given: %1\n shown: %2").arg(describe(typed), describe(shown))));
    QCOMPARE(shownTotals(fresh), typedTotals);
    // Loading an English document switches the system language to English.
    QCOMPARE(SystemOptions.SystemLanguage, english ? slEN : slBG);
    QVERIFY(sink.messages.isEmpty());
}

void TestDocument::documentWithoutRowsShowsOneBlankRow()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    // Extra rows are added first to show that loading a document with no rows brings the window
    // back to a single blank row.
    w.AddRows(3);
    Document d;
    d.vatRate = QStringLiteral("20");
    d.number = QStringLiteral("5");
    w.setDocument(d);
    QCOMPARE(rowFrames(&w).size(), 1);
    QVERIFY(w.document().rows.first().isBlank());
    QCOMPARE(shownTotals(w), (TotalsCaptions{U("0,00"), U("0,00"), U("0,00")}));
    QCOMPARE(control<LineEdit>(&w, "edtDocNumber")->text(), QStringLiteral("5"));
}

// Loads a document in a foreign print currency: the price stays 10 and is not converted by the
// rate. The row sum is 2 × 10 = 20,00, and 20,00 plus 20 % VAT gives 24,00.
void TestDocument::printCurrencyOfADocumentConvertsNoPrice()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    Document d;
    d.vatRate = QStringLiteral("20");
    d.printCurrency = 1;
    d.fixing = QStringLiteral("1,95583");
    DocumentRow row;
    row.name = QStringLiteral("Widget");
    row.quantity = QStringLiteral("2");
    row.price = QStringLiteral("10");
    d.rows << row;
    w.setDocument(d);
    QCOMPARE(rowFrames(&w).at(0)->edtPrice->text(), QStringLiteral("10"));
    QCOMPARE(rowFrames(&w).at(0)->lblSum->text(), U("20,00"));
    QCOMPARE(control<QLabel>(&w, "lblAllValue")->text(), U("24,00"));
    // Print currency 1 labels the grand total in EUR.
    QCOMPARE(control<QLabel>(&w, "lblAllValueCurrency")->text(), QStringLiteral("EUR"));
    QCOMPARE(control<LineEdit>(&w, "edtFixing")->text(), QStringLiteral("1,95583"));
    QVERIFY(!control<LineEdit>(&w, "edtFixing")->isHidden());
    QCOMPARE(w.document().totals(), shownTotals(w));
    QVERIFY(sink.messages.isEmpty());
}

QTEST_MAIN(TestDocument)
#include "test_document.moc"
