/*
 * Checks how documents and device commands are turned into the text lines of a fiscal-device
 * command file and how those files are named and written. Documents are built with row, sale and
 * opts helpers, turned into lines by BuildReceiptCommands or FiscalLines, and then either written
 * to a temporary folder and compared byte for byte with golden files or compared with expected
 * line lists. Other cases cover the sale and text lines that make the receipt ring the document's
 * total, conversion into the device currency, refusals with a message, removing field separators
 * and line breaks from text, and file paths. A RecordingMessageSink catches messages the code
 * shows, so a test can require none or exactly one.
 */
#include "fiscal/commandfile.h"
#include "fiscal/fdeviceutils.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"

#include <QtTest>

// Lets Document and CommandFileOptions be data-table columns.
Q_DECLARE_METATYPE(Document)
Q_DECLARE_METATYPE(CommandFileOptions)

namespace {

// Fills a row with captions as a user would type them, with comma decimals.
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

// Each sale is invoice 42 at 20 %; the number also ends up in the unique sale number, as in
// "...-0000042".
Document sale(QList<DocumentRow> rows)
{
    Document d;
    d.kind = btInvoice;
    d.number = QStringLiteral("42");
    d.date = QStringLiteral("13.12.2026");
    d.vatRate = QStringLiteral("20");
    d.rows = std::move(rows);
    return d;
}

// The serial number is the prefix of the unique sale number when that option is on.
CommandFileOptions opts(bool usn = false, bool longNames = false)
{
    CommandFileOptions o;
    o.serialNumber = QStringLiteral("DT123456");
    o.uniqueSaleNumber = usn;
    o.printLongNames = longNames;
    return o;
}

QByteArray golden(const QString &name)
{
    // A missing golden file gives a marker text that real output never equals, so the test fails
    // and prints it.
    QFile f(QStringLiteral(ZENTAVOR_TEST_DATA "/fiscal/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing golden file");
}

QByteArray visible(QByteArray bytes)
{
    // Works on its own copy and marks each CR and LF so a failure message shows line endings that
    // would otherwise be invisible.
    return bytes.replace("\r", "<CR>").replace("\n", "<LF>\n");
}

// Writing for real and reading the bytes back means the golden comparison covers the file's
// encoding and line endings as well as the text.
QByteArray written(const TempDataFolder &folder, const QStringList &lines)
{
    const QString path = folder.filePath(QStringLiteral("out.inp"));
    if (!WriteCommandFile(path, lines))
        return QByteArray("not written");
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestCommandFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBulgarianLocale(); }

    void goldenFiles_data();
    void goldenFiles();
    void reversalWithUniqueSaleNumber();
    void invoicePaymentMode();
    void amountsInTheDeviceCurrency();
    void linesRingTheTotal_data();
    void linesRingTheTotal();
    void emptyNameWritesNothing();
    void fieldTextCannotAddLinesOrFields();
    void fileNames_data();
    void fileNames();
    void unwritableFolderSaysSo();
};

void TestCommandFile::goldenFiles_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("file");

    // 1,5 × 2,00 = 3,00, less 5 %, gives the 2,85 row total.
    const Document two = sale({row(QStringLiteral("Хляб"), QStringLiteral("2"), QStringLiteral("1,50"), {}, QStringLiteral("3,00")),
                               row(QStringLiteral("Мляко"), QStringLiteral("1,5"), QStringLiteral("2,00"), QStringLiteral("5"),
                                   QStringLiteral("2,85"))});
    QTest::addRow("two rows, 5 %% discount") << BuildReceiptCommands(two, opts()).lines << "receipt_discount.inp";
    QTest::addRow("unique sale number") << BuildReceiptCommands(two, opts(true)).lines << "receipt_usn.inp";

    // The letter the code page lacks comes first: it alone becomes "?".
    const Document foreign = sale({row(QStringLiteral("Café"), QStringLiteral("2"), QStringLiteral("1,50"), {}, QStringLiteral("3,00")),
                                   row(QStringLiteral("Вода минерална"), QStringLiteral("1"), QStringLiteral("2,00"), {},
                                       QStringLiteral("2,00"))});
    QTest::addRow("foreign letter before Cyrillic rows") << BuildReceiptCommands(foreign, opts()).lines
                                                         << "foreign_letter_first.inp";

    const Document longName = sale({row(QStringLiteral("Шоколад с лешници и бадеми, кутия 100 гр"), QStringLiteral("1"),
                                        QStringLiteral("2,50"), {}, QStringLiteral("2,50"))});
    // opts(false, true) turns on long names, so the 40-character name can be printed.
    QTest::addRow("40-character name") << BuildReceiptCommands(longName, opts(false, true)).lines << "receipt_long_name.inp";

    // 1,5 × 12,5 = 18,75, less 10 %, gives 16,875, shown as 16,88.
    Document credit = sale({row(QStringLiteral("Торта"), QStringLiteral("1,5"), QStringLiteral("12,5"), QStringLiteral("10"),
                                QStringLiteral("16,88"))});
    credit.kind = btCredit;
    StornoData storno;
    storno.reason = 1;
    storno.receiptNumber = 123;
    storno.uniqueSaleNumber = QStringLiteral("DT123456-0001-0000007"); // dropped: unique sale numbers are off
    storno.date = QDate(2026, 12, 1);
    storno.time = QStringLiteral("14:30:05");
    storno.fmNumber = QStringLiteral("02123456");
    // Reversal data is passed only for credit documents.
    QTest::addRow("reversal") << BuildReceiptCommands(credit, opts(false, true), &storno).lines << "reversal.inp";

    // 999,999 × 0,005 three times at 20 %: 18,00, and each row rings its 6,00.
    const QString five = QStringLiteral("5,00");
    const DocumentRow screw = row(QStringLiteral("Винт"), QStringLiteral("999,999"), QStringLiteral("0,005"), {}, five);
    Document tiny = sale({screw, screw, screw});
    QTest::addRow("18,00 of unit prices that cannot carry their rows") << BuildReceiptCommands(tiny, opts()).lines
                                                                       << "receipt_tiny_prices.inp";
    // The same rows as a credit reuse the reversal data from above.
    tiny.kind = btCredit;
    QTest::addRow("the reversal of that 18,00") << BuildReceiptCommands(tiny, opts(), &storno).lines
                                                << "reversal_tiny_prices.inp";

    // Single command lines are built straight from FiscalLines, with no document.
    QTest::addRow("cash out of 20") << QStringList{FiscalLines::cashLine(false, QStringLiteral("20"))} << "cash_out_20.inp";
    QTest::addRow("X report") << QStringList{FiscalLines::dailyReportLine(false)} << "xreport.inp";
    QTest::addRow("Z report") << QStringList{FiscalLines::dailyReportLine(true)} << "zreport.inp";

    // The name carries field separators, CR LF and a whole Z command; the golden file shows it
    // kept inside one field.
    const Document injected = sale({row(QStringLiteral("Торта;1.00;1;1;2;0;0;\r\nZ,1,______,_,__;1;"), QStringLiteral("1"),
                                        QStringLiteral("2"), {}, QStringLiteral("2,00"))});
    QTest::addRow("a name with ; and a line break adds no line") << BuildReceiptCommands(injected, opts()).lines
                                                                 << "injection.inp";
}

void TestCommandFile::goldenFiles()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, file);
    TempDataFolder folder;
    RecordingMessageSink sink;
    // The sink is set up before writing, so any message shown while writing is caught.
    const QByteArray actual = written(folder, lines);
    const QByteArray expected = golden(file);
    if (actual != expected)
        QFAIL(qPrintable(QStringLiteral("\nexpected:\n%1\nactual:\n%2").arg(QString::fromLatin1(visible(expected)),
                                                                              QString::fromLatin1(visible(actual)))));
    // A successful write shows no message.
    QVERIFY(sink.messages.isEmpty());
}

void TestCommandFile::reversalWithUniqueSaleNumber()
{
    StornoData storno;
    storno.reason = 2;
    storno.receiptNumber = 7;
    storno.uniqueSaleNumber = QStringLiteral("DT123456-0001-0000007");
    storno.date = QDate(2026, 1, 5);
    storno.time = QStringLiteral("0930");
    // The semicolon in the number comes out as a comma so it cannot open a new field.
    storno.fmNumber = QStringLiteral("02;1");
    // The expected line puts the date and the "0930" time together in one field with no separator.
    QCOMPARE(FiscalLines::openReversal(true, storno),
             QStringLiteral("46,1,______,_,__;1;1;1;DT123456-0001-0000007;;0;7;0501260930;02,1;;"));
}

void TestCommandFile::invoicePaymentMode()
{
    // With printInvoice the expected output is one sale line carrying the payment text for the
    // whole document: 3,00 × 1,2 = 3.60 at quantity 1.000. A text line follows with the number
    // padded to ten digits and the date.
    CommandFileOptions o = opts(true);
    o.printInvoice = true;
    const Document doc = sale({row(QStringLiteral("Хляб"), QStringLiteral("2"), QStringLiteral("1,50"), {}, QStringLiteral("3,00"))});
    QCOMPARE(BuildReceiptCommands(doc, o).lines,
             (QStringList{"48,1,______,_,__;1;1;1;0;DT123456-0001-0000042",
                          "S,1,______,_,__;ПЛАЩАНЕ ПО ФАКТУРА;3.60;1.000;1;1;2;0;0;",
                          "P,1,______,_,__;N 0000000042 от 13.12.2026 г.;;;;;", "T,1,______,_,__;"}));
}

// A document shown in EUR goes to a lev device at its rate; without a rate, nothing.
void TestCommandFile::amountsInTheDeviceCurrency()
{
    Document doc = sale({row(QStringLiteral("Tea"), QStringLiteral("2"), QStringLiteral("10"), {}, QStringLiteral("20,00"))});
    // A print currency with a rate sends amounts in lev with VAT: 10 × 1,95583 × 1,2 = 23,47.
    doc.printCurrency = 1;
    doc.fixing = QStringLiteral("1,95583");
    QCOMPARE(BuildReceiptCommands(doc, opts()).lines.value(1), QStringLiteral("S,1,______,_,__;Tea;23.47;2;1;1;2;0;0;"));
    CommandFileOptions o = opts();
    o.printInvoice = true;
    // The invoice line carries the row total: 20 × 1,95583 × 1,2 = 46,94.
    QCOMPARE(BuildReceiptCommands(doc, o).lines.value(1),
             QStringLiteral("S,1,______,_,__;ПЛАЩАНЕ ПО ФАКТУРА;46.94;1.000;1;1;2;0;0;"));
    // Without a rate the build is refused, with a message naming EUR.
    doc.fixing.clear();
    const CommandFileBuild refused = BuildReceiptCommands(doc, opts());
    QVERIFY(!refused.ok);
    QVERIFY2(refused.message.contains(QStringLiteral("Въведете курса на EUR")), qPrintable(refused.message));
}

// The device rings each sale line as its quantity times its price and a discount line in
// percent of the sale before it; the per-unit rounding is made good with these lines, so
// the receipt rings the document's total, and no sale goes out at 0.
void TestCommandFile::linesRingTheTotal_data()
{
    QTest::addColumn<Document>("doc");
    QTest::addColumn<QStringList>("lines"); // between the opening and the closing line
    // Same document as sale, with its own VAT rate.
    const auto sales = [](const QString &rate, QList<DocumentRow> rows) {
        Document d = sale(std::move(rows));
        d.vatRate = rate;
        return d;
    };
    // S starts a sale line and P a text line in the expected lists.
    const QString S = QStringLiteral("S,1,______,_,__;");
    const QString P = QStringLiteral("P,1,______,_,__;");

    // At 9 %, 1,15 gives 1,25 × 7 = 8,75; the vint's 0,004 gives 0 per unit, so it rings its 0,04
    // row total, with a text saying its quantity and price. The total 13,09 × 1,09 = 14,27 leaves
    // 5,48 for the box.
    QTest::addRow("a row of quantity 0 counts as one, a price that rounds to 0 goes at its row total")
        << sales(QStringLiteral("9"), {row(QStringLiteral("Хляб"), QStringLiteral("7"), QStringLiteral("1,15"), {}, QStringLiteral("8,05")),
                                       row(QStringLiteral("Кутия"), QStringLiteral("0"), QStringLiteral("5"), {}, QStringLiteral("5,00")),
                                       row(QStringLiteral("Винт"), QStringLiteral("10"), QStringLiteral("0,004"), {}, QStringLiteral("0,04"))})
        << QStringList{S + "Хляб;1.25;7;1;1;4;0;0;", S + "Кутия;5.48;1;1;1;4;0;0;", S + "Винт;0.04;1;1;1;4;0;0;",
                       P + "10 x 0.004;;;;;"};
    // 12,345 × 1,2 = 14,81, and × 3 = 44,43; the total 39,05 × 1,2 = 45,66 leaves 1,23 for B.
    QTest::addRow("the row of quantity 1 carries the rounding")
        << sales(QStringLiteral("20"), {row(QStringLiteral("A"), QStringLiteral("3"), QStringLiteral("12,345"), {}, QStringLiteral("37,04")),
                                        row(QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("1,01"), {}, QStringLiteral("1,01"))})
        << QStringList{S + "A;14.81;3;1;1;2;0;0;", S + "B;1.23;1;1;1;2;0;0;"};
    // 7 × 1,25 = 8,75 while 8,05 × 1,09 = 8,77, so a rounding sale of 0,02 is added.
    QTest::addRow("a positive difference and no row of quantity 1: one more sale line")
        << sales(QStringLiteral("9"), {row(QStringLiteral("A"), QStringLiteral("7"), QStringLiteral("1,15"), {}, QStringLiteral("8,05"))})
        << QStringList{S + "A;1.25;7;1;1;4;0;0;", S + "Закръгляне;0.02;1;1;1;4;0;0;"};
    // 3 × 1,19 = 3,57 is more than 2,97 × 1,2 = 3,56, so the row rings 3,56 once and a text tells
    // its quantity and price.
    QTest::addRow("a negative difference and no row of quantity 1: the row at its total")
        << sales(QStringLiteral("20"), {row(QStringLiteral("A"), QStringLiteral("3"), QStringLiteral("0,99"), {}, QStringLiteral("2,97"))})
        << QStringList{S + "A;3.56;1;1;1;2;0;0;", P + "3 x 1.19;;;;;"};
    // 6,58 × 1,2 = 7,90; the text keeps the -5% so the receipt shows how the row was priced.
    QTest::addRow("a discounted row at its total says its discount")
        << sales(QStringLiteral("20"), {row(QStringLiteral("A"), QStringLiteral("7"), QStringLiteral("0,99"), QStringLiteral("5"), QStringLiteral("6,58"))})
        << QStringList{S + "A;7.90;1;1;1;2;0;0;", P + "7 x 1.19 -5%;;;;;"};
    // 1,2345 is rounded to 1.235, and 12,00 × 1,235 = 14,82; the total 13,35 × 1,2 = 16,02 leaves
    // 1,20 for B.
    QTest::addRow("a quantity of 4 digits goes with the device's 3")
        << sales(QStringLiteral("20"), {row(QStringLiteral("A"), QStringLiteral("1,2345"), QStringLiteral("10"), {}, QStringLiteral("12,35")),
                                        row(QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("1"), {}, QStringLiteral("1,00"))})
        << QStringList{S + "A;12.00;1.235;1;1;2;0;0;", S + "B;1.20;1;1;1;2;0;0;"};
    // A price of 0 gives two text lines, with the name and "2 x 0.00", and no sale line.
    QTest::addRow("a free row is a text, not a sale")
        << sales(QStringLiteral("20"), {row(QStringLiteral("Подарък"), QStringLiteral("2"), QStringLiteral("0"), {}, QStringLiteral("0,00")),
                                        row(QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("1"), {}, QStringLiteral("1,00"))})
        << QStringList{P + "Подарък;;;;;", P + "2 x 0.00;;;;;", S + "B;1.20;1;1;1;2;0;0;"};
    const QString five = QStringLiteral("5,00"); // 999,999 × 0,005
    // 0,005 × 1,2 = 0,006 per unit, so each row rings its 5,00 × 1,2 = 6,00 once; the three add up
    // to the 18,00 total.
    QTest::addRow("18,00 of unit prices that cannot carry their rows: each row at its total")
        << sales(QStringLiteral("20"), {row(QStringLiteral("A"), QStringLiteral("999,999"), QStringLiteral("0,005"), {}, five),
                                        row(QStringLiteral("B"), QStringLiteral("999,999"), QStringLiteral("0,005"), {}, five),
                                        row(QStringLiteral("C"), QStringLiteral("999,999"), QStringLiteral("0,005"), {}, five)})
        << QStringList{S + "A;6.00;1;1;1;2;0;0;", P + "999.999 x 0.006;;;;;", S + "B;6.00;1;1;1;2;0;0;",
                       P + "999.999 x 0.006;;;;;", S + "C;6.00;1;1;1;2;0;0;", P + "999.999 x 0.006;;;;;"};
    // 0,1249 × 1,2 = 0,15, and × 1000 = 150,00 against a row of 149,88; missing by 0,12, less than
    // the 0,15 unit, the row keeps its quantity and B takes 151,08 − 150,00 = 1,08.
    QTest::addRow("a unit price that misses its row by less than a unit keeps its quantity")
        << sales(QStringLiteral("20"), {row(QStringLiteral("A"), QStringLiteral("1000"), QStringLiteral("0,1249"), {}, QStringLiteral("124,90")),
                                        row(QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("1"), {}, QStringLiteral("1,00"))})
        << QStringList{S + "A;0.15;1000;1;1;2;0;0;", S + "B;1.08;1;1;1;2;0;0;"};
    // 0,0124 × 1,2 = 0,01, and × 1000 = 10,00 against 14,88; that miss is a unit or more, so the
    // row rings 14,88 with a text carrying the four-digit unit price.
    QTest::addRow("a row that misses by a unit or more goes at its total, however it misses")
        << sales(QStringLiteral("20"), {row(QStringLiteral("A"), QStringLiteral("1000"), QStringLiteral("0,0124"), {}, QStringLiteral("12,40")),
                                        row(QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("1"), {}, QStringLiteral("1,00"))})
        << QStringList{S + "A;14.88;1;1;1;2;0;0;", P + "1000 x 0.0149;;;;;", S + "B;1.20;1;1;1;2;0;0;"};
    // 20 × 0,03 without VAT: each row rings 0,04, the total 0,72; no one row can take off 0,08.
    QTest::addRow("a difference no one sale can take: the lines come down to one level")
        << sales(QStringLiteral("20"), QList<DocumentRow>(20, row(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("0,03"), {},
                                                                  QStringLiteral("0,03"))))
        << (QStringList(8, S + "A;0.03;1;1;1;2;0;0;") + QStringList(12, S + "A;0.04;1;1;1;2;0;0;"));
    // A and B ring 1,20 each and C −1,80, but the total is only 0,50 × 1,2 = 0,60, so A and B ring
    // 0,30 each and C is shown only in texts.
    QTest::addRow("a return the other rows carry together")
        << sales(QStringLiteral("20"), {row(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"), {}, QStringLiteral("1,00")),
                                        row(QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("1"), {}, QStringLiteral("1,00")),
                                        row(QStringLiteral("C"), QStringLiteral("1"), QStringLiteral("-1,5"), {}, QStringLiteral("-1,50"))})
        << QStringList{S + "A;0.30;1;1;1;2;0;0;", S + "B;0.30;1;1;1;2;0;0;", P + "C;;;;;", P + "1 x -1.80;;;;;"};
    // No sale rings less than a cent: of more rows than cents the last ones are told in
    // texts and the rest ring the total.
    QTest::addRow("a return that leaves fewer cents than rows: the last row in texts")
        << sales(QStringLiteral("20"), {row(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("0,01"), {}, QStringLiteral("0,01")),
                                        row(QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("0,01"), {}, QStringLiteral("0,01")),
                                        row(QStringLiteral("C"), QStringLiteral("1"), QStringLiteral("-0,01"), {}, QStringLiteral("-0,01"))})
        << QStringList{S + "A;0.01;1;1;1;2;0;0;", P + "B;;;;;", P + "1 x 0.01;;;;;", P + "C;;;;;", P + "1 x -0.01;;;;;"};
    // At 0 %, 3 × 0,005 = 0,015 rounds to 0,02, so two rows ring 0,01 and the third is shown in
    // texts.
    QTest::addRow("three screws of 0,005 at 0 %%: two sales ring 0,02")
        << sales(QStringLiteral("0"), QList<DocumentRow>(3, row(QStringLiteral("Винт"), QStringLiteral("1"), QStringLiteral("0,005"), {},
                                                                 QStringLiteral("0,005"))))
        << QStringList{S + "Винт;0.01;1;1;1;1;0;0;", S + "Винт;0.01;1;1;1;1;0;0;", P + "Винт;;;;;", P + "1 x 0.005;;;;;"};
    // 2 × 0,004 = 0,008 rounds to 0,01; neither row can ring a cent, so both become texts and one
    // rounding sale rings 0,01.
    QTest::addRow("rows that ring nothing: one sale of the total")
        << sales(QStringLiteral("0"), QList<DocumentRow>(2, row(QStringLiteral("Винт"), QStringLiteral("1"), QStringLiteral("0,004"), {},
                                                                 QStringLiteral("0,004"))))
        << QStringList{P + "Винт;;;;;", P + "1 x 0.004;;;;;", P + "Винт;;;;;", P + "1 x 0.004;;;;;",
                       S + "Закръгляне;0.01;1;1;1;1;0;0;"};
}

void TestCommandFile::linesRingTheTotal()
{
    QFETCH(Document, doc);
    QFETCH(QStringList, lines);
    const CommandFileBuild built = BuildReceiptCommands(doc, opts());
    QVERIFY2(built.ok, qPrintable(built.message));
    // mid drops the first and last lines, which open and close the receipt, leaving only the lines
    // in the table.
    QCOMPARE(built.lines.mid(1, built.lines.size() - 2), lines);
}

void TestCommandFile::emptyNameWritesNothing()
{
    // An empty name refuses the whole build; row gives the 0-based index of the failing row so the
    // window can point to it.
    const Document doc = sale({row(QString(), QStringLiteral("1"), QStringLiteral("1"), {}, QStringLiteral("1,00"))});
    const CommandFileBuild built = BuildReceiptCommands(doc, opts());
    QVERIFY(!built.ok);
    QCOMPARE(built.row, 0);
    // The message is compared in full, so any change in its wording shows up here.
    QCOMPARE(built.message, QStringLiteral("Моля, въведете име на стока!"));
}

void TestCommandFile::fieldTextCannotAddLinesOrFields()
{
    // Semicolons become commas; CR and LF each become a space, as do tab and U+2028, so text can
    // never start a field or a line.
    QCOMPARE(CommandFieldText(QStringLiteral("a;b\r\nc\td\u2028e")), QStringLiteral("a,b  c d e"));
    // Text lines clean their text the same way before placing it in the command.
    QCOMPARE(FiscalLines::textLine(QStringLiteral("x\n;y")), QStringLiteral("P,1,______,_,__;x ,y;;;;;"));
}

void TestCommandFile::fileNames_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("file");
    QTest::addRow("digits, data folder") << "" << "42" << "<data>/42.inp";
    // Any number that is not all digits gives fiscal.inp, so the number can never pick a folder.
    QTest::addRow("path in the number") << "" << "../../etc/x" << "<data>/fiscal.inp";
    QTest::addRow("letters") << "" << "42a" << "<data>/fiscal.inp";
    QTest::addRow("empty") << "" << "" << "<data>/fiscal.inp";
    // A folder setting replaces the data folder, and leading zeros in the number are kept.
    QTest::addRow("folder setting") << "/srv/fp" << "0000042" << "/srv/fp/0000042.inp";
}

void TestCommandFile::fileNames()
{
    QFETCH(QString, folder);
    QFETCH(QString, number);
    QFETCH(QString, file);
    TempDataFolder data;
    // The folder setting is global, so it is cleared again after the compare.
    FiscalConnection.CommandFolder = folder;
    QString expected = file;
    expected.replace(QStringLiteral("<data>/"), DataFiles.DataFolder);
    QCOMPARE(CommandFilePath(number), expected);
    FiscalConnection.CommandFolder.clear();
}

void TestCommandFile::unwritableFolderSaysSo()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    // A folder that does not exist makes the write fail.
    QVERIFY(!WriteCommandFile(folder.filePath(QStringLiteral("no/such/folder/42.inp")), {FiscalLines::dailyReportLine(true)}));
    // Exactly one message is shown, and it starts with the text saying the command file could not
    // be written.
    QCOMPARE(sink.messages.size(), 1);
    QVERIFY(sink.messages.first().startsWith(QStringLiteral("Командният файл за фискалното устройство не може да бъде записан")));
}

QTEST_MAIN(TestCommandFile)
#include "test_commandfile.moc"
