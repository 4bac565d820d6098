/*
 * Checks the JSON receipt body that BuildFiscalReceipt makes from a Document, a device description
 * and FiscalReceiptOptions, together with the helpers for numbers, text chunks, VAT rates and
 * reversal times. The small builders in the anonymous namespace make invoices, devices, options
 * and reversal data. Table tests compare whole bodies byte for byte, and other tests check only
 * the parts that matter. The randomized test feeds each built body to rungByServer in both
 * sub-total modes, and the same document to BuildReceiptCommands, then requires each result to
 * ring exactly the document's cent total. Every test depends on the locale that initTestCase pins
 * first.
 */
#include "fiscal/commandfile.h"
#include "fiscal/fiscalreceipt.h"
#include "document/totals.h"
#include "foundation/formatting.h"
#include "support/fiscalrings.h"
#include "support/testlocale.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

// QTest data columns and QFETCH can hold only registered metatypes, so both types must be declared
// here before any _data function adds a column of them.
Q_DECLARE_METATYPE(Document)
Q_DECLARE_METATYPE(FiscalReceiptOptions)

namespace {

// Every field is plain text, as a person types it in the window. The builder must parse it, which
// is why the bad-row tests can feed it letters or an empty price.
DocumentRow row(const QString &name, const QString &quantity, const QString &price, const QString &discount,
                const QString &lineTotal)
{
    DocumentRow r;
    r.name = name;
    r.quantity = quantity;
    r.price = price;
    r.discount = discount;
    r.lineTotal = lineTotal;
    return r;
}

// Makes an invoice at 20 % VAT, paid with payment method 0, which the tests expect to come out as
// "cash". pricesWithVAT decides whether the builder adds VAT to the unit prices (false) or sends
// them as typed (true).
Document sale(QList<DocumentRow> rows, bool pricesWithVAT = false)
{
    Document d;
    d.kind = btInvoice;
    d.number = QStringLiteral("42");
    d.date = QStringLiteral("13.12.2026");
    d.vatRate = QStringLiteral("20");
    d.pricesWithVAT = pricesWithVAT;
    d.paymentMethod = 0;
    d.language = slBG;
    d.rows = std::move(rows);
    return d;
}

// The two length limits drive the long-name cases. A 60-character name is split into two comments
// of 30, and a name of exactly 40 characters gets no comment.
TFUDeviceObject device()
{
    TFUDeviceObject dev;
    dev.SerialNumber = QStringLiteral("DT123456");
    dev.FMNumber = QStringLiteral("02123456");
    dev.ItemTextMaxLength = 40;
    dev.CommentTextMaxLength = 30;
    return dev;
}

// printInvoice switches on invoice-payment mode, which the tests show applies only to btInvoice
// documents. printLongNames lets a name longer than the item limit be repeated in comments.
FiscalReceiptOptions options(bool printInvoice, bool printLongNames)
{
    FiscalReceiptOptions o;
    o.printInvoice = printInvoice;
    o.printLongNames = printLongNames;
    return o;
}

// Three rows of 999,999 × 0,005 at 20 %: 5,00 each, 18,00 with VAT. A unit price of
// two decimals (0,01 for 0,006) rings each row at 10,00.
Document tinyPrices()
{
    // The arguments are price, discount in percent and quantity, in that order, as the random test
    // also uses them. Here 0.005 × 999.999 = 4.999995 gives the caption of 5,00.
    const QString five = LineTotalCaption(0.005, 0, 999.999);
    return sale({row(QStringLiteral("Screw A"), QStringLiteral("999,999"), QStringLiteral("0,005"), {}, five),
                 row(QStringLiteral("Screw B"), QStringLiteral("999,999"), QStringLiteral("0,005"), {}, five),
                 row(QStringLiteral("Screw C"), QStringLiteral("999,999"), QStringLiteral("0,005"), {}, five)});
}

// Reason 1 is expected to come out as "refund" and reason 2 as "operator-error". receiptNumber is
// an integer here but is sent as a JSON string.
StornoData reversedSale()
{
    StornoData storno;
    storno.reason = 1;
    storno.receiptNumber = 123;
    storno.uniqueSaleNumber = QStringLiteral("DT123456-0001-0000007");
    storno.date = QDate(2026, 12, 1);
    storno.time = QStringLiteral("14:30:05");
    storno.fmNumber = QStringLiteral("02123456");
    return storno;
}

// A figure as a person types it: `decimals` digits after the comma.
QString typed(qint64 units, int decimals)
{
    // Divides by 10^decimals, rounds to that many digits and swaps the point for a comma. For
    // example typed(1235, 3) gives "1,235" and typed(25, 1) gives "2,5".
    QString text = RoundedDecimalText(double(units) / std::pow(10.0, decimals), decimals);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// Each data-driven slot is paired with a _data slot that QTest runs first to fill the rows QFETCH
// reads.
class TestFiscalReceipt : public QObject {
    Q_OBJECT
private slots:
    // Pinning the locale keeps comma decimals, the grouping in totals such as "43,17" and the
    // texts of the Bulgarian messages the same on every machine.
    void initTestCase() { pinBulgarianLocale(); }

    void receiptBody_data();
    void receiptBody();
    void reversalBody();
    void invoicePaymentModeAppliesToInvoicesOnly();
    void badRowsStopWithAMessage_data();
    void badRowsStopWithAMessage();
    void zeroQuantityWithDiscount();
    void correctionOnASaleThatCanCarryIt();
    void randomSalesRingTheirTotal_data();
    void randomSalesRingTheirTotal();
    void quantitiesAsTheDeviceCountsThem_data();
    void quantitiesAsTheDeviceCountsThem();

    void saleAndInvoiceNumbers_data();
    void saleAndInvoiceNumbers();
    void jsonNumbers_data();
    void jsonNumbers();
    void chunks_data();
    void chunks();
    void vatMultiplierAndTaxGroup();
    void reversalDateTime_data();
    void reversalDateTime();
};

void TestFiscalReceipt::receiptBody_data()
{
    QTest::addColumn<Document>("doc");
    QTest::addColumn<FiscalReceiptOptions>("opts");
    QTest::addColumn<QByteArray>("expected");

    // 1,50 × 1,2 = 1,80 and 2,00 × 1,2 = 2,40, so each row is 3,60 with VAT and the payment is
    // 7,20.
    const QList<DocumentRow> two = {row(QStringLiteral("Хляб"), QStringLiteral("2"), QStringLiteral("1,50"), {}, QStringLiteral("3,00")),
                                    row(QStringLiteral("Мляко"), QStringLiteral("1,5"), QStringLiteral("2,00"), {}, QStringLiteral("3,00"))};
    QTest::addRow("two rows, net prices: VAT added to the unit prices")
        << sale(two) << options(false, false)
        << QByteArray(R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[)"
                      R"({"text":"\u0425\u043B\u044F\u0431","quantity":2,"taxGroup":2,"unitPrice":1.80},)"
                      R"({"text":"\u041C\u043B\u044F\u043A\u043E","quantity":1.5,"taxGroup":2,"unitPrice":2.40}],)"
                      R"("payments":[{"amount":7.20,"paymentType":"cash"}]})");

    // The quote in the name must be sent as \" and the slash as \/. With prices that include VAT,
    // the unit prices 10,00 and 5,00 pass through unchanged.
    Document gross = sale({row(QStringLiteral("Tea \"green\"/1"), QStringLiteral("1"), QStringLiteral("10,00"), {}, QStringLiteral("10,00")),
                           row(QStringLiteral("Coffee"), QStringLiteral("2"), QStringLiteral("5,00"), {}, QStringLiteral("10,00"))},
                          true);
    // Payment method 2 is expected to come out as "card", and 6 (at 152) as "coupons".
    gross.paymentMethod = 2;
    QTest::addRow("two rows, prices with VAT, card, escapes")
        << gross << options(false, false)
        << QByteArray(R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[)"
                      R"({"text":"Tea \"green\"\/1","quantity":1,"taxGroup":2,"unitPrice":10.00},)"
                      R"({"text":"Coffee","quantity":2,"taxGroup":2,"unitPrice":5.00}],)"
                      R"("payments":[{"amount":20.00,"paymentType":"card"}]})");

    // A 10 % discount on 10,00 makes a unit price of 9,00, so 3 × 9,00 = 27,00. A comment line
    // records the original price, the percent and the result.
    Document discount = sale({row(QStringLiteral("Milk"), QStringLiteral("3"), QStringLiteral("10,00"), QStringLiteral("10"), QStringLiteral("27,00"))},
                             true);
    discount.paymentMethod = 6;
    // addRow takes a printf-style format, so the percent sign has to be doubled.
    QTest::addRow("10 %% discount: discounted unit price and a comment")
        << discount << options(false, false)
        << QByteArray(R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[)"
                      R"({"text":"Milk","quantity":3,"taxGroup":2,"unitPrice":9.00},)"
                      R"({"type":"comment","text":"10.00 -10% TO = 9.00"}],)"
                      R"("payments":[{"amount":27.00,"paymentType":"coupons"}]})");

    // Thirty A's and thirty B's make the split into two 30-character comments easy to see in the
    // expected bytes.
    const QString sixty = QStringLiteral("A").repeated(30) + QStringLiteral("B").repeated(30);
    // A 2,5 % discount on 5,00 gives 4,875, which rounds to a unit price of 4,88. The 9 % rate
    // maps to tax group 4.
    Document longName = sale({row(sixty, QStringLiteral("1"), QStringLiteral("5,00"), QStringLiteral("2,5"), QStringLiteral("4,88"))}, true);
    longName.vatRate = QStringLiteral("9");
    // The order is the item, then the name comments, then the discount comment.
    QTest::addRow("60-character name: two comments of 30, then the discount")
        << longName << options(false, true)
        << (QByteArray(R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[{"text":")") + sixty.toLatin1()
            + QByteArray(R"(","quantity":1,"taxGroup":4,"unitPrice":4.88},)"
                         R"({"type":"comment","text":")") + QByteArray(30, 'A') + QByteArray(R"("},)"
                         R"({"type":"comment","text":")") + QByteArray(30, 'B') + QByteArray(R"("},)"
                         R"({"type":"comment","text":"5.00 -2.5% TO = 4.88"}],)"
                         R"("payments":[{"amount":4.88,"paymentType":"cash"}]})"));

    // Forty characters equals ItemTextMaxLength, so the name fits and no comment follows it.
    const QString forty = QStringLiteral("C").repeated(40);
    QTest::addRow("name of exactly the item length: no comments")
        << sale({row(forty, QStringLiteral("1"), QStringLiteral("1,00"), {}, QStringLiteral("1,00"))}, true) << options(false, true)
        << (QByteArray(R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[{"text":")") + forty.toLatin1()
            + QByteArray(R"(","quantity":1,"taxGroup":2,"unitPrice":1.00}],"payments":[{"amount":1.00,"paymentType":"cash"}]})"));

    QTest::addRow("long names off: no comments")
        << sale({row(sixty, QStringLiteral("1"), QStringLiteral("1,00"), {}, QStringLiteral("1,00"))}, true) << options(false, false)
        << (QByteArray(R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[{"text":")") + sixty.toLatin1()
            + QByteArray(R"(","quantity":1,"taxGroup":2,"unitPrice":1.00}],"payments":[{"amount":1.00,"paymentType":"cash"}]})"));

    // In invoice mode the rows are replaced by one sale of the document total, 7,20, followed by a
    // comment that carries the ten-digit document number.
    QTest::addRow("invoice-payment mode: one sale of the total and the invoice comment")
        << sale(two) << options(true, false)
        << QByteArray(R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[)"
                      R"({"text":"\u041F\u043B\u0430\u0449\u0430\u043D\u0435 \u043F\u043E \u0444\u0430\u043A\u0442\u0443\u0440\u0430","quantity":1,"taxGroup":2,"unitPrice":7.20},)"
                      R"({"type":"comment","text":"N:0000000042 \u043E\u0442 \u0434\u0430\u0442\u0430: 13.12.2026 \u0433."}],)"
                      R"("payments":[{"amount":7.20,"paymentType":"cash"}]})");

    // 0,004 × 1,2 = 0,0048 rounds to 0,00 at two decimals. The row is then sold as one unit at its
    // total with VAT, 0,048 rounded to 0,05, and a comment gives the quantity and the
    // three-decimal price 0,005. Adding the Bolt at 1,20 gives 1,25.
    QTest::addRow("a unit price that rounds to 0: one unit at the row total, its quantity in a comment")
        << sale({row(QStringLiteral("Screw"), QStringLiteral("10"), QStringLiteral("0,004"), {}, QStringLiteral("0,04")),
                 row(QStringLiteral("Bolt"), QStringLiteral("1"), QStringLiteral("1,00"), {}, QStringLiteral("1,00"))})
        << options(false, false)
        << QByteArray(R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[)"
                      R"({"text":"Screw","quantity":1,"taxGroup":2,"unitPrice":0.05},{"type":"comment","text":"10 x 0.005"},)"
                      R"({"text":"Bolt","quantity":1,"taxGroup":2,"unitPrice":1.20}],)"
                      R"("payments":[{"amount":1.25,"paymentType":"cash"}]})");
    // The rows are expected the same with and without sub-total amounts. Each row is one unit at
    // 6,00, because 999,999 × 0,01 would ring about 10,00.
    const QByteArray tinyItems = R"({"text":"Screw A","quantity":1,"taxGroup":2,"unitPrice":6.00},{"type":"comment","text":"999.999 x 0.006"},)"
                                 R"({"text":"Screw B","quantity":1,"taxGroup":2,"unitPrice":6.00},{"type":"comment","text":"999.999 x 0.006"},)"
                                 R"({"text":"Screw C","quantity":1,"taxGroup":2,"unitPrice":6.00},{"type":"comment","text":"999.999 x 0.006"}])";
    QTest::addRow("18,00 of unit prices that cannot carry their rows: each row at its total, no sub-total amounts")
        << tinyPrices() << options(false, false)
        << (R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[)" + tinyItems
            + R"(,"payments":[{"amount":18.00,"paymentType":"cash"}]})");
    // With subTotalAmountModifiers set, the builder may correct the sum with an amount on the
    // sub-total instead of changing a sale.
    FiscalReceiptOptions subTotal = options(false, false);
    subTotal.features.subTotalAmountModifiers = true;
    QTest::addRow("18,00 of unit prices that cannot carry their rows: each row at its total, sub-total amounts")
        << tinyPrices() << subTotal
        << (R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[)" + tinyItems
            + R"(,"payments":[{"amount":18.00,"paymentType":"cash"}]})");
    // A row priced 0 becomes two comments, its name and "quantity x price", and is never rung as a
    // sale.
    QTest::addRow("a free row: comments, no sale")
        << sale({row(QStringLiteral("Gift"), QStringLiteral("2"), QStringLiteral("0"), {}, QStringLiteral("0,00")),
                 row(QStringLiteral("Bolt"), QStringLiteral("1"), QStringLiteral("1,00"), {}, QStringLiteral("1,00"))})
        << options(false, false)
        << QByteArray(R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[)"
                      R"({"type":"comment","text":"Gift"},{"type":"comment","text":"2 x 0.00"},)"
                      R"({"text":"Bolt","quantity":1,"taxGroup":2,"unitPrice":1.20}],)"
                      R"("payments":[{"amount":1.20,"paymentType":"cash"}]})");

    // Each sale rings at least a cent: two sales of a cent and a return of one ring 0,01
    // as one sale, the other rows told in comments.
    const DocumentRow cent = row(QStringLiteral("Bag"), QStringLiteral("1"), QStringLiteral("0,01"), {}, QStringLiteral("0,01"));
    // The net total is 0,01 + 0,01 − 0,01 = 0,01. With VAT that is 0,012, rounded to 0,01, so only
    // the first Bag is a sale. The second Bag and the return appear only as comments.
    QTest::addRow("a return that leaves fewer cents than rows, no sub-total amounts")
        << sale({cent, cent, row(QStringLiteral("Return"), QStringLiteral("1"), QStringLiteral("-0,01"), {}, QStringLiteral("-0,01"))})
        << options(false, false)
        << QByteArray(R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[)"
                      R"({"text":"Bag","quantity":1,"taxGroup":2,"unitPrice":0.01},)"
                      R"({"type":"comment","text":"Bag"},{"type":"comment","text":"1 x 0.01"},)"
                      R"({"type":"comment","text":"Return"},{"type":"comment","text":"1 x -0.01"}],)"
                      R"("payments":[{"amount":0.01,"paymentType":"cash"}]})");
    // Three rows of 0,005 at 0 %: each rings 0,01, the total is 0,02.
    const DocumentRow screw = row(QStringLiteral("Screw"), QStringLiteral("1"), QStringLiteral("0,005"), {}, QStringLiteral("0,005"));
    // 3 × 0,005 = 0,015 gives a document total of 0,02, but three sales of 0,01 would ring 0,03.
    Document screws = sale({screw, screw, screw}, true);
    screws.vatRate = QStringLiteral("0");
    // Without sub-total amounts the extra cent can go nowhere, so the third row is told in
    // comments.
    QTest::addRow("more rows than cents, no sub-total amounts: the last row in comments")
        << screws << options(false, false)
        << QByteArray(R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[)"
                      R"({"text":"Screw","quantity":1,"taxGroup":1,"unitPrice":0.01},)"
                      R"({"text":"Screw","quantity":1,"taxGroup":1,"unitPrice":0.01},)"
                      R"({"type":"comment","text":"Screw"},{"type":"comment","text":"1 x 0.005"}],)"
                      R"("payments":[{"amount":0.02,"paymentType":"cash"}]})");
    // Here all three rows ring 0,01, and a discount-amount of 0,01 after the items brings 0,03
    // down to 0,02.
    QTest::addRow("more rows than cents, sub-total amounts: a discount on the sub-total")
        << screws << subTotal
        << QByteArray(R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[)"
                      R"({"text":"Screw","quantity":1,"taxGroup":1,"unitPrice":0.01},)"
                      R"({"text":"Screw","quantity":1,"taxGroup":1,"unitPrice":0.01},)"
                      R"({"text":"Screw","quantity":1,"taxGroup":1,"unitPrice":0.01},)"
                      R"({"type":"discount-amount","amount":0.01}],)"
                      R"("payments":[{"amount":0.02,"paymentType":"cash"}]})");
    // Rows of 0,004 ring nothing each; their 0,01 is one sale of its own, also where the
    // device takes amounts on the sub-total: such an amount needs a sale to stand on.
    const DocumentRow bit = row(QStringLiteral("Bit"), QStringLiteral("1"), QStringLiteral("0,004"), {}, QStringLiteral("0,004"));
    // 3 × 0,004 = 0,012 gives a total of 0,01. Each row alone rounds to 0,00.
    Document bits = sale({bit, bit, bit}, true);
    bits.vatRate = QStringLiteral("0");
    // The closing sale has a fixed caption, tax group 1 for the 0 % rate, and the whole 0,01.
    const QByteArray bitsBody = R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[)"
                                R"({"type":"comment","text":"Bit"},{"type":"comment","text":"1 x 0.004"},)"
                                R"({"type":"comment","text":"Bit"},{"type":"comment","text":"1 x 0.004"},)"
                                R"({"type":"comment","text":"Bit"},{"type":"comment","text":"1 x 0.004"},)"
                                R"({"text":"\u0417\u0430\u043A\u0440\u044A\u0433\u043B\u044F\u043D\u0435","quantity":1,"taxGroup":1,"unitPrice":0.01}],)"
                                R"("payments":[{"amount":0.01,"paymentType":"cash"}]})";
    // Both modes expect the same bytes, because a sub-total amount needs a sale to stand on and
    // these rows make none.
    QTest::addRow("rows that ring nothing, no sub-total amounts: one sale of the total") << bits << options(false, false) << bitsBody;
    QTest::addRow("rows that ring nothing, sub-total amounts: one sale of the total") << bits << subTotal << bitsBody;

    // The quantity ",5" must be read as 0,5, so 0,5 × 4 = 2,00.
    Document odd = sale({row(QStringLiteral("X"), QStringLiteral(",5"), QStringLiteral("4"), {}, QStringLiteral("2,00"))}, true);
    odd.vatRate = QStringLiteral("0");
    QTest::addRow("a quantity typed as ,5 is still a JSON number; other rates are group 1")
        << odd << options(false, false)
        << QByteArray(R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[)"
                      R"({"text":"X","quantity":0.5,"taxGroup":1,"unitPrice":4.00}],)"
                      R"("payments":[{"amount":2.00,"paymentType":"cash"}]})");
}

// Reads the three columns of the current row that receiptBody_data added.
void TestFiscalReceipt::receiptBody()
{
    QFETCH(Document, doc);
    QFETCH(FiscalReceiptOptions, opts);
    QFETCH(QByteArray, expected);
    // No storno is given, so this builds a sale receipt.
    const FiscalReceiptBuild built = BuildFiscalReceipt(doc, device(), opts);
    QVERIFY2(built.ok, qPrintable(built.message));
    // toJson must give exactly these bytes, including key order and number formatting such as 7.20
    // kept with two decimals.
    QCOMPARE(built.body.toJson(), expected);
    // Also checks that the bytes parse as JSON, which the byte comparison alone does not prove.
    QVERIFY(JsonValue::parse(built.body.toJson()).has_value());
}

// The storno data adds the unique sale number, the receipt number as a string, the date and time,
// the fiscal memory number and a reason before the items.
void TestFiscalReceipt::reversalBody()
{
    Document doc = sale({row(QStringLiteral("Milk"), QStringLiteral("2"), QStringLiteral("1,20"), {}, QStringLiteral("2,40"))}, true);
    // btCredit together with a StornoData pointer is what makes the body a reversal.
    doc.kind = btCredit;
    StornoData storno = reversedSale();
    // Invoice-payment mode does not apply to a credit note: its rows go out.
    FiscalReceiptBuild built = BuildFiscalReceipt(doc, device(), options(true, false), &storno);
    QVERIFY(built.ok);
    QCOMPARE(built.body.toJson(),
             QByteArray(R"({"uniqueSaleNumber":"DT123456-0001-0000007","receiptNumber":"123",)"
                        R"("receiptDateTime":"2026-12-01T14:30:05.000Z","fiscalMemorySerialNumber":"02123456",)"
                        R"("reason":"refund","items":[{"text":"Milk","quantity":2,"taxGroup":2,"unitPrice":1.20}],)"
                        R"("payments":[{"amount":2.40,"paymentType":"cash"}]})"));

    // The reversal of the 18,00 sale rings 18,00 as the sale did.
    Document tiny = tinyPrices();
    // The reversal must ring the same 18,00 as the sale, so its rows are built the same way, as
    // one unit at 6,00 each.
    tiny.kind = btCredit;
    const StornoData reversed = reversedSale();
    built = BuildFiscalReceipt(tiny, device(), options(false, false), &reversed);
    QVERIFY2(built.ok, qPrintable(built.message));
    QVERIFY2(built.body.toJson().contains(R"("reason":"refund","items":[{"text":"Screw A","quantity":1,"taxGroup":2,"unitPrice":6.00},)"
                                          R"({"type":"comment","text":"999.999 x 0.006"},)"),
             built.body.toJson());
    // rungByServer replays the body as a server that refuses sub-total amounts would, and returns
    // the amount it rings in cents.
    const ServerRing ring = rungByServer(built.body.toJson(), SubTotalAmounts::Refused);
    QVERIFY2(ring.ok, ring.text);
    QCOMPARE(ring.rung, 1800);

    // Reason 2 is expected as "operator-error". An empty time falls back to midnight of the
    // reversal date.
    storno.reason = 2;
    storno.time.clear();
    // This reuses doc with printInvoice off. The credit keeps its rows in either mode.
    built = BuildFiscalReceipt(doc, device(), options(false, false), &storno);
    QVERIFY(built.ok);
    const QByteArray json = built.body.toJson();
    QVERIFY(json.contains(R"("receiptDateTime":"2026-12-01T00:00:00.000Z")"));
    QVERIFY(json.contains(R"("reason":"operator-error")"));
}

// A btReceipt with printInvoice on still sends its own rows. Only an invoice is folded into one
// sale.
void TestFiscalReceipt::invoicePaymentModeAppliesToInvoicesOnly()
{
    Document doc = sale({row(QStringLiteral("Milk"), QStringLiteral("1"), QStringLiteral("2,00"), {}, QStringLiteral("2,00"))}, true);
    doc.kind = btReceipt;
    const FiscalReceiptBuild built = BuildFiscalReceipt(doc, device(), options(true, false));
    QVERIFY(built.ok);
    QVERIFY(built.body.toJson().contains(R"("text":"Milk")"));
}

// row is the index of the failing row counted from 0, or −1 when the fault is the total, while the
// messages count rows from 1.
void TestFiscalReceipt::badRowsStopWithAMessage_data()
{
    QTest::addColumn<Document>("doc");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");

    const DocumentRow good = row(QStringLiteral("Milk"), QStringLiteral("1"), QStringLiteral("2,00"), {}, QStringLiteral("2,00"));
    // The good row comes first so that the reported index, 1, shows the builder counts the failing
    // row and does not stop at the first.
    QTest::addRow("empty name, Bulgarian")
        << sale({good, row({}, QStringLiteral("1"), QStringLiteral("1"), {}, QStringLiteral("1,00"))}) << 1
        << QStringLiteral("Моля, въведете име на стока!");
    Document english = sale({row({}, QStringLiteral("1"), QStringLiteral("1"), {}, QStringLiteral("1,00"))});
    english.language = slEN;
    // The document language picks the language of the message.
    QTest::addRow("empty name, English") << english << 0 << QStringLiteral("Please, fill items!");
    QTest::addRow("quantity no number")
        << sale({good, row(QStringLiteral("Tea"), QStringLiteral("abc"), QStringLiteral("1"), {}, QStringLiteral("1,00"))}) << 1
        << QStringLiteral("Ред 2: количеството „abc“ не е число.");
    QTest::addRow("price no number")
        << sale({row(QStringLiteral("Tea"), QStringLiteral("1"), QStringLiteral("1,2,3"), {}, QStringLiteral("1,00"))}) << 0
        << QStringLiteral("Ред 1: цената „1,2,3“ не е число.");
    QTest::addRow("empty price")
        << sale({row(QStringLiteral("Tea"), QStringLiteral("1"), QString(), {}, QStringLiteral("1,00"))}) << 0
        << QStringLiteral("Ред 1: цената „“ не е число.");
    // There is no single row to blame, so row is −1. The net −1 × 1,2 gives the −1,20 in the text.
    QTest::addRow("a total below 0")
        << sale({row(QStringLiteral("Tea"), QStringLiteral("1"), QStringLiteral("-1"), {}, QStringLiteral("-1,00"))}) << -1
        << QStringLiteral("Фискален бон се издава само за сума над нула, а общата сума е -1,20.");
    // The line total is parsed only when the row has a discount, and a bad one stops the build
    // with its own message.
    QTest::addRow("line total no number with a discount")
        << sale({row(QStringLiteral("Tea"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("x"))}) << 0
        << QStringLiteral("Ред 1: сумата „x“ не е число.");
}

// A failed build must set ok to false, name the row and give the message the user sees.
void TestFiscalReceipt::badRowsStopWithAMessage()
{
    QFETCH(Document, doc);
    QFETCH(int, row);
    QFETCH(QString, message);
    const FiscalReceiptBuild built = BuildFiscalReceipt(doc, device(), options(false, false));
    QVERIFY(!built.ok);
    QCOMPARE(built.row, row);
    QCOMPARE(built.message, message);
}

// The window counts a quantity of 0 as one unit at its discounted price; so does the
// receipt, and it says so.
void TestFiscalReceipt::zeroQuantityWithDiscount()
{
    // With a quantity of 0 and a 10 % discount on 10,00, the row rings as one unit at 9,00 and the
    // payment is 9,00.
    const Document doc = sale({row(QStringLiteral("Tea"), QStringLiteral("0"), QStringLiteral("10,00"), QStringLiteral("10"), QStringLiteral("9,00"))}, true);
    const FiscalReceiptBuild built = BuildFiscalReceipt(doc, device(), options(false, false));
    QVERIFY(built.ok);
    QVERIFY2(built.body.toJson().contains(R"({"text":"Tea","quantity":1,"taxGroup":2,"unitPrice":9.00})"), built.body.toJson());
    QVERIFY2(built.body.toJson().contains(R"("payments":[{"amount":9.00,)"), built.body.toJson());
}

// On a device without amounts on the sub-total the difference goes on a sale as its price
// modifier: the largest, of equal ones the last.
void TestFiscalReceipt::correctionOnASaleThatCanCarryIt()
{
    // At 9 %, each Bun is 0,99 × 1,09 = 1,0791, which rounds to 1,08. Forty of them make 43,20,
    // and the Bag adds 0,0109, rounded to 0,01, for 43,21.
    QList<DocumentRow> rows(40, row(QStringLiteral("Bun"), QStringLiteral("1"), QStringLiteral("0,99"), {}, QStringLiteral("0,99")));
    rows << row(QStringLiteral("Bag"), QStringLiteral("1"), QStringLiteral("0,01"), {}, QStringLiteral("0,01"));
    Document doc = sale(rows);
    doc.vatRate = QStringLiteral("9");
    // The document total comes from the net sum instead: 39,61 plus 3,56 of VAT is 43,17, so the
    // receipt must take 0,04 off.
    QCOMPARE(doc.totals().total, QStringLiteral("43,17"));
    const QByteArray body = BuildFiscalReceipt(doc, device(), options(false, false)).body.toJson();
    // The 0,04 goes as a discount-amount on the last Bun, the largest unit price and the last of
    // the equal ones.
    QVERIFY2(body.contains(R"({"text":"Bun","quantity":1,"taxGroup":4,"unitPrice":1.08,"priceModifierValue":0.04,)"
                           R"("priceModifierType":"discount-amount"},{"text":"Bag","quantity":1,"taxGroup":4,"unitPrice":0.01}])"),
             body);
    // Two matches mean one item carries both the value key and the type key, so only one sale is
    // changed.
    QCOMPARE(body.count("priceModifier"), 2);
    FiscalReceiptOptions subTotal = options(false, false);
    subTotal.features.subTotalAmountModifiers = true;
    // When the device asks for a tax group on sub-total modifiers, the 0,04 comes after the items
    // with taxGroup 4, and no item is changed.
    subTotal.features.subTotalModifiersNeedTaxGroup = true;
    const QByteArray withSubTotal = BuildFiscalReceipt(doc, device(), subTotal).body.toJson();
    QVERIFY2(withSubTotal.contains(R"("unitPrice":0.01},{"type":"discount-amount","amount":0.04,"taxGroup":4}])"), withSubTotal);
    QVERIFY(!withSubTotal.contains("priceModifier"));
}

// Documents of every make (tiny and huge prices and quantities, discounts, returns, each
// VAT rate and price mode, receipts and reversals), drawn from a fixed seed: whatever their
// rows, a positive total is what every device rings and is paid, on a server that takes
// amounts on the sub-total, on one that does not, and in a command file.
void TestFiscalReceipt::randomSalesRingTheirTotal_data()
{
    // Each row holds a document and the cent total that every way of ringing it must match.
    QTest::addColumn<Document>("doc");
    QTest::addColumn<qint64>("total"); // in cents
    // A fixed seed makes the same 120 documents on each run, so a failing row name points at a
    // case that can be repeated.
    QRandomGenerator random(48);
    const QString rates[] = {QStringLiteral("20"), QStringLiteral("9"), QStringLiteral("0")};
    int made = 0;
    while (made < 120) {
        QList<DocumentRow> rows;
        // bounded(n) gives 0 to n−1, so each document has 1 to 7 rows.
        const int count = 1 + random.bounded(7);
        for (int i = 0; i < count; ++i) {
            qint64 quantity = 0; // thousandths
            // Quantities in thousandths: whole 1 to 20, 0,001 to 50, 1000 to 99999,999, exactly
            // 999,999, or 0 (a third of the time) and 1.
            switch (random.bounded(5)) {
            case 0: quantity = 1000 * (1 + random.bounded(20)); break;
            case 1: quantity = 1 + random.bounded(50000); break;
            case 2: quantity = 1000000 + random.bounded(99000000); break;
            case 3: quantity = 999999; break;
            default: quantity = random.bounded(3) == 0 ? 0 : 1000; break;
            }
            qint64 price = 0; // thousandths
            // Prices in thousandths: 0,01 to 100,00, 0,001 to 10, 0,001 to 0,009, 0,01 to 1000,00,
            // or 0,005.
            switch (random.bounded(5)) {
            case 0: price = 10 * (1 + random.bounded(10000)); break;
            case 1: price = 1 + random.bounded(10000); break;
            case 2: price = 1 + random.bounded(9); break;
            case 3: price = 10 * (1 + random.bounded(100000)); break;
            default: price = 5; break;
            }
            // About one row in twelve is a return with a negative price.
            if (random.bounded(12) == 0)
                price = -price; // a return
            // One row in four gets a discount of 0,1 % to 60,0 %, kept in tenths and typed with
            // one decimal.
            const qint64 discount = random.bounded(4) == 0 ? 1 + random.bounded(600) : 0; // tenths of a percent
            const QString q = typed(quantity, 3);
            const QString p = typed(price, 3);
            const QString d = discount ? typed(discount, 1) : QString();
            rows << row(QStringLiteral("Item %1").arg(i + 1), q, p, d,
                        LineTotalCaption(double(price) / 1000, double(discount) / 10, double(quantity) / 1000));
        }
        // Prices with and without VAT are equally likely.
        Document doc = sale(rows, random.bounded(2) == 1);
        doc.vatRate = rates[random.bounded(3)];
        if (random.bounded(5) == 0)
            doc.kind = btCredit;
        // The window's total text is the reference each ring is checked against.
        QString total = doc.totals().total;
        total.remove(QLatin1Char(' ')).remove(QChar(0xA0)).replace(QLatin1Char(','), QLatin1Char('.'));
        const qint64 totalCents = qRound64(total.toDouble() * 100);
        // A device rings no receipt of 0 or less; any positive total it rings, however
        // many rows share its cents.
        if (totalCents <= 0)
            continue;
        // made counts only kept documents, so the loop always yields exactly 120 rows.
        ++made;
        QTest::addRow("#%d: %d rows, %s, total %s", made, count, doc.kind == btCredit ? "reversal" : "receipt",
                      qPrintable(doc.totals().total))
            << doc << totalCents;
    }
}

// One document is checked three times: as a body for a server that takes sub-total amounts, as a
// body for one that refuses them, and as a command file.
void TestFiscalReceipt::randomSalesRingTheirTotal()
{
    QFETCH(Document, doc);
    QFETCH(qint64, total);
    const StornoData storno = reversedSale();
    // Only a credit note gets storno data, which makes its body and command lines a reversal.
    const StornoData *reversal = doc.kind == btCredit ? &storno : nullptr;
    // The feature flag and the ring mode of rungByServer are switched together, so each body is
    // replayed by a server that matches the device it was built for.
    for (const bool subTotalAmounts : {true, false}) {
        FiscalReceiptOptions o = options(false, false);
        o.features.subTotalAmountModifiers = subTotalAmounts;
        const FiscalReceiptBuild built = BuildFiscalReceipt(doc, device(), o, reversal);
        QVERIFY2(built.ok, qPrintable(built.message));
        const ServerRing ring =
            rungByServer(built.body.toJson(), subTotalAmounts ? SubTotalAmounts::Takes : SubTotalAmounts::Refused);
        // On failure the message shows both the server's text and the body that made it.
        QVERIFY2(ring.ok && ring.rung == total, ring.text + '\n' + built.body.toJson());
    }
    // The command file path builds from the same document and storno data without the device
    // object, and only the serial number is set.
    CommandFileOptions file;
    file.serialNumber = QStringLiteral("DT123456");
    const CommandFileBuild lines = BuildReceiptCommands(doc, file, reversal);
    QVERIFY2(lines.ok, qPrintable(lines.message));
    QString refusal;
    // rungByCommandFile returns the rung cents and fills refusal when the lines are refused.
    QVERIFY2(rungByCommandFile(lines.lines, &refusal) == total, qPrintable(refusal + QStringLiteral("\n") + lines.lines.join(QLatin1Char('\n'))));
}

// The device keeps three decimals of a quantity (the menu offers up to six) and counts 0
// as one unit, as the window does; the item sends what it counts.
void TestFiscalReceipt::quantitiesAsTheDeviceCountsThem_data()
{
    // typed is the text in the row, sent is FiscalSale::quantityText and counted is
    // FiscalSale::quantity.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<double>("counted");
    QTest::addRow("whole") << "2" << "2" << 2.0;
    QTest::addRow("typed as ,5") << ",5" << "0.5" << 0.5;
    QTest::addRow("three digits") << "1,235" << "1.235" << 1.235;
    // The fourth digit rounds half up: 1,2345 becomes 1,235.
    QTest::addRow("four digits, half up") << "1,2345" << "1.235" << 1.235;
    QTest::addRow("four digits, down") << "1,0004" << "1" << 1.0;
    QTest::addRow("six digits") << "2,123456" << "2.123" << 2.123;
    // Zero is counted and sent as one unit, matching the zero-quantity receipt test.
    QTest::addRow("0 counts as one") << "0" << "1" << 1.0;
    QTest::addRow("0,000 counts as one") << "0,000" << "1" << 1.0;
    // Any positive quantity that rounds to nothing at three digits is sent as the smallest unit,
    // 0,001, and never as 0.
    QTest::addRow("too small for three digits") << "0,0004" << "0.001" << 0.001;
}

// The quantity must not depend on how the discount is carried, so both forms are checked.
void TestFiscalReceipt::quantitiesAsTheDeviceCountsThem()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QFETCH(double, counted);
    // The result is the same for a discount in the unit price and for one given as a percent.
    for (const FiscalDiscountForm form : {FiscalDiscountForm::InUnitPrice, FiscalDiscountForm::Percent}) {
        FiscalSale f;
        QString message;
        double quantity = 0;
        QVERIFY(TryParseNumber(typed, quantity));
        // The line total caption is computed from the parsed quantity so that the row is
        // consistent. A true return means the row was accepted.
        QVERIFY(FiscalSaleOfRow(row(QStringLiteral("Tea"), typed, QStringLiteral("1000,00"), {},
                                    LineTotalCaption(1000, 0, quantity)),
                                0, 1.2, form, slBG, f, message));
        QCOMPARE(f.quantityText, sent);
        QCOMPARE(f.quantity, counted);
    }
}

// sale is the seven-digit number used in the unique sale number, and invoice is the ten-digit
// document number used in the invoice comment.
void TestFiscalReceipt::saleAndInvoiceNumbers_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("sale");
    QTest::addColumn<QString>("invoice");
    QTest::addRow("short") << "42" << "0000042" << "0000000042";
    QTest::addRow("seven") << "1234567" << "1234567" << "0001234567";
    // Longer numbers keep their last seven digits for the sale number but are padded to ten for
    // the invoice number.
    QTest::addRow("nine digits: last seven") << "123456789" << "3456789" << "0123456789";
    // Past ten digits the invoice number is not cut, while the sale number still keeps its last
    // seven.
    QTest::addRow("twelve stays whole") << "123456789012" << "6789012" << "123456789012";
}

void TestFiscalReceipt::saleAndInvoiceNumbers()
{
    QFETCH(QString, number);
    QFETCH(QString, sale);
    QFETCH(QString, invoice);
    QCOMPARE(SevenDigitSaleNumber(number), sale);
    QCOMPARE(DocumentNumber10(number), invoice);
}

// JsonNumberText turns typed text into a JSON number literal and returns false when the text is
// not one number.
void TestFiscalReceipt::jsonNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("json");
    QTest::addRow("comma") << "1,5" << true << "1.5";
    QTest::addRow("trailing zeros kept") << "1,000" << true << "1.000";
    QTest::addRow("leading separator") << ",5" << true << "0.5";
    // A trailing comma adds nothing, and digits after the comma, even zeros, are kept as typed.
    QTest::addRow("trailing separator") << "5," << true << "5";
    QTest::addRow("leading zeros") << "007" << true << "7";
    QTest::addRow("negative") << "-2" << true << "-2";
    // Blanks around the number are trimmed, not refused.
    QTest::addRow("blanks") << " 3 " << true << "3";
    QTest::addRow("letters") << "abc" << false << "";
    QTest::addRow("empty") << "" << false << "";
    // A second separator makes the text invalid, like the price "1,2,3" in the bad-row tests.
    QTest::addRow("two separators") << "1,2,3" << false << "";
}

void TestFiscalReceipt::jsonNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, json);
    QString out;
    QCOMPARE(JsonNumberText(text, out), ok);
    if (ok)
        QCOMPARE(out, json);
}

// SplitIntoChunks cuts text into pieces of at most len, with the last piece holding what is left.
void TestFiscalReceipt::chunks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("len");
    QTest::addColumn<QStringList>("pieces");
    QTest::addRow("40 by 36") << QString(36, 'a') + QString(4, 'b') << 36 << QStringList{QString(36, 'a'), QString(4, 'b')};
    QTest::addRow("exact") << "abcdef" << 3 << QStringList{"abc", "def"};
    QTest::addRow("empty") << "" << 5 << QStringList{};
    // A length of 0 or less returns the whole text as one piece instead of looping forever.
    QTest::addRow("length 0: whole text, no endless loop") << "abc" << 0 << QStringList{"abc"};
    QTest::addRow("negative length") << "abc" << -3 << QStringList{"abc"};
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // With a length of 3, "ab" ends early rather than cut the emoji, and each emoji then stands
    // alone.
    QTest::addRow("an emoji is never split between two lines")
        << QStringLiteral("ab") + emoji + emoji << 3 << QStringList{"ab", emoji, emoji};
    // Even at a length of 1 the emoji is kept whole, so a piece can be longer than len.
    QTest::addRow("one-character chunks keep an emoji whole") << emoji + QStringLiteral("a") << 1 << QStringList{emoji, "a"};
}

void TestFiscalReceipt::chunks()
{
    QFETCH(QString, text);
    QFETCH(int, len);
    QFETCH(QStringList, pieces);
    QCOMPARE(SplitIntoChunks(text, len), pieces);
}

// The multiplier is 1 + rate/100. Only 20 % (group 2) and 9 % (group 4) have their own groups, and
// every other rate tried, including 0 %, falls to group 1.
void TestFiscalReceipt::vatMultiplierAndTaxGroup()
{
    // Exact QCOMPARE works on these doubles only if each is computed the same way as its literal.
    QCOMPARE(GetVatMultiplier(QStringLiteral("20")), 1.2);
    QCOMPARE(GetVatMultiplier(QStringLiteral("9")), 1.09);
    QCOMPARE(GetVatMultiplier(QStringLiteral("2.1")), 1.021);
    QCOMPARE(FiscalTaxGroup(QStringLiteral("20")), 2);
    QCOMPARE(FiscalTaxGroup(QStringLiteral("9")), 4);
    QCOMPARE(FiscalTaxGroup(QStringLiteral("9.5")), 1);
    QCOMPARE(FiscalTaxGroup(QStringLiteral("19")), 1);
}

// The time is read as hhmmss, hh:mm:ss or hhmm, and seconds default to 0 when missing.
void TestFiscalReceipt::reversalDateTime_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("text");
    QTest::addRow("hhmmss") << "143005" << "2026-03-05T14:30:05.000Z";
    QTest::addRow("with colons") << "14:30:05" << "2026-03-05T14:30:05.000Z";
    QTest::addRow("hhmm") << "1430" << "2026-03-05T14:30:00.000Z";
    QTest::addRow("empty") << "" << "2026-03-05T00:00:00.000Z";
    QTest::addRow("letters") << "noon" << "2026-03-05T00:00:00.000Z";
    // Text that is not a valid time, including 25 hours, falls back to midnight instead of
    // failing.
    QTest::addRow("out of range") << "256161" << "2026-03-05T00:00:00.000Z";
}

// The result is always the date in ISO form with milliseconds and a Z suffix.
void TestFiscalReceipt::reversalDateTime()
{
    QFETCH(QString, time);
    QFETCH(QString, text);
    QCOMPARE(ReversalDateTimeText(QDate(2026, 3, 5), time), text);
}

QTEST_MAIN(TestFiscalReceipt)
#include "test_fiscalreceipt.moc"
