// prepare(): pages, page breaks, the row hook, growing objects and appended reports.
#include "printing/docprint.h"
#include "printing/report/barcode.h"
#include "printing/report/templateio.h"
#include "reportfixture.h"
#include "support/recordingsink.h"
#include "support/testlocale.h"
#include <QtTest>

using report::PreparedItem;
using report::PreparedReport;

namespace {

// One word per band instance, pages separated by "|": T title, H header, row numbers,
// F footer, S summary. "T H 1 2|H 3 F S" reads as a reader turns the pages.
QString signature(const PreparedReport &r)
{
    // Consecutive items of the same band and row give one word. Items of other bands give none,
    // and row items print their 1-based number.
    QStringList pages;
    for (const auto &page : r.pages) {
        QStringList words;
        QString lastBand;
        // Starts at -2 because items outside any row carry -1, so the first item of a page never
        // counts as a repeat.
        int lastRow = -2;
        for (const PreparedItem &it : page.items) {
            if (it.band == lastBand && it.row == lastRow)
                continue;
            lastBand = it.band;
            lastRow = it.row;
            // Row is tested before band, so any item inside a row prints as a number whatever band
            // it belongs to.
            if (it.row >= 0)
                words << QString::number(it.row + 1);
            else if (it.band == QLatin1String("bndTitle"))
                words << QStringLiteral("T");
            else if (it.band == QLatin1String("Header1"))
                words << QStringLiteral("H");
            else if (it.band == QLatin1String("bndFooter"))
                words << QStringLiteral("F");
            else if (it.band == QLatin1String("bndSummary"))
                words << QStringLiteral("S");
        }
        pages << words.join(QLatin1Char(' '));
    }
    return pages.join(QLatin1Char('|'));
}

// Returns the first item on the page with this name and row, or null when there is none. The
// default row of -1 picks items outside the rows.
const PreparedItem *item(const report::PreparedPage &page, const QString &name, int row = -1)
{
    for (const auto &it : page.items)
        if (it.name == name && it.row == row)
            return &it;
    return nullptr;
}

} // namespace

// Template tests on the shared DocReport, plus one small template, m_small, that is cleared and
// reloaded for each page-break case.
class TestReportLayout : public QObject {
    Q_OBJECT

    report::Report m_small;

    // Reads bands.xml from the test data, then overrides the master band's row count and keep
    // flags and the page height. Each page-break case thus varies only these four values.
    void loadSmall(int rows, bool keepHeader, bool keepFooter, double pageHeight)
    {
        QFile f(QStringLiteral(ZENTAVOR_TEST_DATA "/printing/bands.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Clearing first keeps objects from a previous load out of this one.
        m_small.clear();
        QString error;
        QVERIFY2(report::readTemplate(m_small, f.readAll(), report::GzipReader(), &error), qPrintable(error));
        auto *m = m_small.findBand(QStringLiteral("bndMaster"));
        m->rowCount = rows;
        m->keepHeader = keepHeader;
        m->keepFooter = keepFooter;
        m_small.page.height = pageHeight;
    }

private slots:
    void initTestCase()
    {
        pinBulgarianLocale();
        CreateDocReport();
    }
    void cleanupTestCase() { FreeDocReport(); }

    void pageBreaks_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("keepHeader");
        QTest::addColumn<bool>("keepFooter");
        QTest::addColumn<double>("pageHeight");
        QTest::addColumn<QString>("pages");
        // Title 20, header 10, rows 20, footer 20, summary 10.
        QTest::addRow("all on one page") << 2 << false << false << 100.0 << "T H 1 2 F S";
        // Worked numbers for this row: 20 + 10 + 3×20 = 90, and a fourth row would reach 110 past
        // 100, so the page breaks. The second page holds 10 + 3×20 + 20 + 10 = 100, which still
        // fits.
        QTest::addRow("header repeated over the rows") << 6 << false << false << 100.0 << "T H 1 2 3|H 4 5 6 F S";
        QTest::addRow("free header left alone at the foot") << 1 << false << false << 35.0 << "T H|H 1|F S";
        // A free header fits at 30 and stays alone at the foot. A tied header must fit with its
        // first row, 10 + 20 on top of 20, which is 50 past 35, so both move on.
        QTest::addRow("tied header goes with the first row") << 1 << true << false << 35.0 << "T|H 1|F S";
        QTest::addRow("free footer opens a page") << 3 << false << false << 100.0 << "T H 1 2 3|F S";
        QTest::addRow("tied footer takes the last row along") << 3 << false << true << 100.0 << "T H 1 2|H 3 F S";
        // Page 3 holds H 4 at 30. Row 5 would fit, but row 5 plus the tied footer reach 70 past
        // 50, so the row goes on with the footer and a repeated header.
        QTest::addRow("tied footer, header repeated for the carried row") << 5 << false << true << 50.0 << "T H 1|H 2 3|H 4|H 5 F|S";
        // Row 2 opens page 3, so carrying it over with the footer would gain nothing. It stays,
        // and the footer moves on alone.
        QTest::addRow("last row opening its page stays there") << 2 << false << true << 45.0 << "T H|H 1|H 2|F S";
        // With zero rows no header is printed, even a tied one.
        QTest::addRow("no rows: no header") << 0 << true << true << 100.0 << "T F S";
        // 20 + 10 + 40 + 20 fills the 90 exactly, so the 10 of the summary starts a new page.
        QTest::addRow("summary on a page of its own") << 2 << false << false << 90.0 << "T H 1 2 F|S";
    }
    void pageBreaks()
    {
        QFETCH(int, rows);
        QFETCH(bool, keepHeader);
        QFETCH(bool, keepFooter);
        QFETCH(double, pageHeight);
        QFETCH(QString, pages);
        loadSmall(rows, keepHeader, keepFooter, pageHeight);
        m_small.prepare();
        QCOMPARE(signature(m_small.prepared), pages);
    }

    void fortyRows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addRow("REP_DOCUMENT_2") << "REP_DOCUMENT_2";
        QTest::addRow("REP_DOCUMENT_2_MULTI") << "REP_DOCUMENT_2_MULTI";
        QTest::addRow("REP_DOCUMENT_BARCODE_2") << "REP_DOCUMENT_BARCODE_2";
        QTest::addRow("REP_DOCUMENT_BARCODE_2_MULTI") << "REP_DOCUMENT_BARCODE_2_MULTI";
        QTest::addRow("REP_DOCUMENT_EN_2") << "REP_DOCUMENT_EN_2";
        QTest::addRow("REP_DOCUMENT_EN_BARCODE_2") << "REP_DOCUMENT_EN_BARCODE_2";
    }
    // Fills each real template with 40 rows and checks the layout rather than a fixed signature:
    // margins, column headers, row numbering and unsplit rows.
    void fortyRows()
    {
        QFETCH(QString, name);
        TDocPrint p;
        QVERIFY(p.LoadTemplate(name));
        fixture::fillInvoice(p, 40, name.contains(QLatin1String("_EN_")));
        DocReport->prepare();
        const PreparedReport &r = DocReport->prepared;
        QVERIFY(r.pages.size() >= 2);
        // After 40 filled rows the fill's row counter stands at 41.
        QCOMPARE(p.FRowCounter, 41);

        int expectedRow = 0;
        for (size_t pg = 0; pg < r.pages.size(); ++pg) {
            const auto &page = r.pages[pg];
            // The 5 is the bottom margin, as the failure message says; 0.01 absorbs rounding.
            const double bottom = page.size.height() - 5 + 0.01;
            double headerBottom = -1, firstRowTop = -1;
            for (const PreparedItem &it : page.items) {
                QVERIFY2(it.box.bottom() <= bottom, qPrintable(QStringLiteral("%1 below the margin on page %2").arg(it.name).arg(pg + 1)));
                // memArticleName marks the column header. Any page with rows must have one, ending
                // no lower than the first row's top.
                if (it.name == QLatin1String("memArticleName"))
                    headerBottom = it.box.bottom();
                if (it.name == QLatin1String("memLine")) {
                    if (firstRowTop < 0)
                        firstRowTop = it.box.top();
                    // Numbers run on over the pages, without gaps or repeats.
                    QCOMPARE(it.text, QString::number(expectedRow + 1));
                    QCOMPARE(it.row, expectedRow);
                    ++expectedRow;
                }
            }
            // Pages without rows, such as one holding only the footer and summary, need no header.
            if (firstRowTop >= 0) {
                QVERIFY2(headerBottom >= 0, qPrintable(QStringLiteral("no column header on page %1").arg(pg + 1)));
                QVERIFY(headerBottom <= firstRowTop + 0.01);
            }
        }
        // The numbering must reach exactly 40, so no row is lost between pages.
        QCOMPARE(expectedRow, 40);
        // No row is split: every item of a row stands on the page of its number.
        for (int row = 0; row < 40; ++row) {
            int pageOfRow = -1;
            for (size_t pg = 0; pg < r.pages.size(); ++pg)
                for (const PreparedItem &it : r.pages[pg].items)
                    if (it.row == row) {
                        if (pageOfRow < 0)
                            pageOfRow = int(pg);
                        QCOMPARE(int(pg), pageOfRow);
                    }
        }
    }

    void tiesOnlyInBulgarianTemplates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("tied");
        QTest::addRow("REP_DOCUMENT_2") << "REP_DOCUMENT_2" << true;
        QTest::addRow("REP_DOCUMENT_BARCODE_2_MULTI") << "REP_DOCUMENT_BARCODE_2_MULTI" << true;
        QTest::addRow("REP_DOCUMENT_EN_2") << "REP_DOCUMENT_EN_2" << false;
        QTest::addRow("REP_DOCUMENT_EN_BARCODE_2") << "REP_DOCUMENT_EN_BARCODE_2" << false;
    }
    void tiesOnlyInBulgarianTemplates()
    {
        // Over a run of row counts the footer eventually lands just past the last row's
        // page: a tied template then carries its last row over, a free one does not.
        QFETCH(QString, name);
        QFETCH(bool, tied);
        bool footerAlone = false, rowCarried = false;
        // Over 25 to 70 rows the footer is bound at some count to land just past the last row's
        // page, so both outcomes are reached within the loop.
        for (int rows = 25; rows <= 70; ++rows) {
            TDocPrint p;
            QVERIFY(p.LoadTemplate(name));
            // In this table only the English templates are untied, so !tied selects English
            // filling for them.
            fixture::fillInvoice(p, rows, !tied);
            DocReport->prepare();
            const QString sig = signature(DocReport->prepared);
            const QStringList pages = sig.split(QLatin1Char('|'));
            for (const QString &page : pages) {
                // A page starting with F means the footer opened a page of its own.
                if (page.startsWith(QLatin1Char('F')))
                    footerAlone = true;
                // A page holding only the header, the last row and the footer, with or without the
                // summary, is the carried-over last row.
                if (page == QStringLiteral("H %1 F S").arg(rows) || page == QStringLiteral("H %1 F").arg(rows))
                    rowCarried = true;
                // The column header never closes a page.
                if (tied)
                    QVERIFY2(!page.endsWith(QLatin1Char('H')), qPrintable(sig));
            }
        }
        // An untied template must leave the footer alone at some count, and a tied one must never
        // do so.
        QCOMPARE(footerAlone, !tied);
        if (tied)
            QVERIFY(rowCarried);
    }

    void hookSeesEveryObjectOfEachRowInBandOrder()
    {
        TDocPrint p;
        QVERIFY(p.LoadTemplate(QStringLiteral("REP_DOCUMENT_BARCODE_2")));
        DocReport->findBand(QStringLiteral("bndMaster"))->rowCount = 2;
        QStringList calls;
        // The hook fires once for each object of each row, in the band's object order. Lines are
        // left out of the record, and the expected list pins both the set and the order.
        DocReport->beforePrint = [&calls](report::ReportObject *o, int row) {
            if (o->kind() != report::ObjectKind::Line)
                calls << QStringLiteral("%1:%2").arg(row).arg(o->name);
        };
        DocReport->prepare();
        QCOMPARE(calls.join(QLatin1Char(' ')),
                 QStringLiteral("0:bcView 0:memAMeasure 0:memAPrice 0:memASum 0:memAQuantity 0:memAName 0:memLine "
                                "1:bcView 1:memAMeasure 1:memAPrice 1:memASum 1:memAQuantity 1:memAName 1:memLine"));
    }

    void unitTagsBecomeSuperscript()
    {
        TDocPrint p;
        QVERIFY(p.LoadTemplate(QStringLiteral("REP_DOCUMENT_2")));
        // The superscript tag is consumed: "м<sup>2</sup>" prints as "м2", with one format range
        // covering only the "2" at index 1.
        fixture::fillInvoice(p, 2); // row 1 is in м<sup>2</sup>, row 2 in бр.
        DocReport->prepare();
        const auto units = DocReport->prepared.itemsNamed(QStringLiteral("memAMeasure"));
        QCOMPARE(units[0]->text, QStringLiteral("м2"));
        const auto formats = units[0]->layout->formats();
        QCOMPARE(formats.size(), 1);
        QCOMPARE(formats[0].start, 1);
        QCOMPARE(formats[0].length, 1);
        QCOMPARE(formats[0].format.verticalAlignment(), QTextCharFormat::AlignSuperScript);
        QCOMPARE(units[1]->text, QStringLiteral("бр."));
        QVERIFY(units[1]->layout->formats().isEmpty());
        // Elsewhere a tag is plain text.
        DocReport->beforePrint = nullptr;
        p.FindMemo(QStringLiteral("memPlace"))->text = QStringLiteral("a<sup>b</sup>");
        DocReport->prepare();
        // Outside the unit column the tag reaches the page untouched.
        QCOMPARE(DocReport->prepared.itemsNamed(QStringLiteral("memPlace")).front()->text, QStringLiteral("a<sup>b</sup>"));
    }

    // A final CRLF ends the last line without adding one, while a second one adds an empty line. A
    // bare LF breaks like CRLF, and empty text has no lines at all.
    void lineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addRow("one line") << "A" << 1;
        QTest::addRow("a closing break adds nothing") << "A\r\nB\r\n" << 2;
        QTest::addRow("a second closing break is an empty line") << "A\r\nB\r\n\r\n" << 3;
        QTest::addRow("bare line feeds") << "A\nB" << 2;
        QTest::addRow("empty") << "" << 0;
    }
    void lineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        TDocPrint p;
        QVERIFY(p.LoadTemplate(QStringLiteral("REP_DOCUMENT_2")));
        report::ReportText *reason = p.FindMemo(QStringLiteral("memReason"));
        reason->text = text;
        reason->visible = true;
        DocReport->prepare();
        const PreparedItem *it = DocReport->prepared.itemsNamed(QStringLiteral("memReason")).front();
        QCOMPARE(it->layout->lineCount(), lines);
        // The box grows by whole lines beyond its first.
        if (lines > 1)
            QVERIFY(it->box.height() > 5 + (lines - 1) * 3.5);
    }

    // With no fill and no hook, the engine numbers memLine itself from 1 to the row count, here
    // 60.
    void engineLineCounterWithoutHook()
    {
        TDocPrint p;
        QVERIFY(p.LoadTemplate(QStringLiteral("REP_DOCUMENT_2")));
        DocReport->findBand(QStringLiteral("bndMaster"))->rowCount = 60;
        DocReport->prepare();
        const auto lines = DocReport->prepared.itemsNamed(QStringLiteral("memLine"));
        QCOMPARE(int(lines.size()), 60);
        QCOMPARE(lines.front()->text, QStringLiteral("1"));
        QCOMPARE(lines.back()->text, QStringLiteral("60"));
    }

    // Prepares the same template twice, the second time with a client name long enough to wrap.
    // What lies below the name must move down by exactly the height it gained.
    void growingTextPushesWhatLiesBelow()
    {
        TDocPrint p;
        QVERIFY(p.LoadTemplate(QStringLiteral("REP_DOCUMENT_2")));
        fixture::fillInvoice(p, 1);
        DocReport->prepare();
        const auto &before = DocReport->prepared.pages.front();
        // Only these copied tops from the first run are used once the template is reloaded.
        const double addressTop = item(before, QStringLiteral("memClientAddress"))->box.top();
        const double companyTop = item(before, QStringLiteral("memCompanyAddress"))->box.top();
        const double headerTop = item(before, QStringLiteral("memArticleN"))->box.top();

        QVERIFY(p.LoadTemplate(QStringLiteral("REP_DOCUMENT_2")));
        fixture::fillInvoice(p, 1);
        p.AppendMemoText(QStringLiteral("memClientName"),
                         QStringLiteral(" с много дълго наименование, което не се побира на един ред в полето"));
        DocReport->prepare();
        const auto &after = DocReport->prepared.pages.front();
        const PreparedItem *name = item(after, QStringLiteral("memClientName"));
        QVERIFY(name->box.height() > 5);
        const double grown = name->box.height() - 5;
        // Rounded to hundredths, the address moves by the name's growth beyond its 5 of height.
        // The company address, in another column, does not move.
        QCOMPARE(qRound(item(after, QStringLiteral("memClientAddress"))->box.top() * 100), qRound((addressTop + grown) * 100));
        QCOMPARE(item(after, QStringLiteral("memCompanyAddress"))->box.top(), companyTop);
        // The title band stretched when its objects reached below it.
        QVERIFY(item(after, QStringLiteral("memArticleN"))->box.top() >= headerTop);
    }

    void wrappedRowStretchesItsLines()
    {
        TDocPrint p;
        QVERIFY(p.LoadTemplate(QStringLiteral("REP_DOCUMENT_2")));
        fixture::fillInvoice(p, 5); // row 4 has a name of two lines
        DocReport->prepare();
        const auto &page = DocReport->prepared.pages.front();
        // Row index 3 is the fourth row, whose name takes two lines.
        const PreparedItem *shortName = item(page, QStringLiteral("memAName"), 0);
        const PreparedItem *longName = item(page, QStringLiteral("memAName"), 3);
        QVERIFY(longName->layout->lineCount() == 2);
        QVERIFY(longName->box.height() > shortName->box.height() + 3);
        const PreparedItem *rule = item(page, QStringLiteral("Line8"), 3);
        const PreparedItem *column = item(page, QStringLiteral("Line2"), 3);
        // The rule under the row starts no higher than 0.2 above the name's new bottom. The column
        // line stretches to meet that rule within 0.15, so the grid stays closed around the taller
        // row.
        QVERIFY(rule->box.top() >= longName->box.bottom() - 0.2);
        QVERIFY(qAbs(column->box.bottom() - rule->box.top()) < 0.15);
        // The next row starts under the stretched one.
        QVERIFY(item(page, QStringLiteral("memAName"), 4)->box.top() >= rule->box.top());
    }

    // Each row gives the original's row count, whether the copy is asked to share the last sheet,
    // the expected page count, whether the copy ends up on the first sheet, and the expected
    // leavesRoomForCopy answer.
    void appendedReport_data()
    {
        QTest::addColumn<int>("firstRows");
        QTest::addColumn<bool>("previousPage");
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("copyOnFirstSheet");
        QTest::addColumn<bool>("roomForCopy");
        QTest::addRow("new sheet") << 1 << false << 2 << false << true;
        QTest::addRow("same sheet when it fits") << 1 << true << 1 << true << true;
        QTest::addRow("same sheet asked, no room") << 20 << true << 2 << false << false;
    }
    void appendedReport()
    {
        QFETCH(int, firstRows);
        QFETCH(bool, previousPage);
        QFETCH(int, pages);
        QFETCH(bool, copyOnFirstSheet);
        QFETCH(bool, roomForCopy);
        TDocPrint p;
        QVERIFY(p.LoadTemplate(QStringLiteral("REP_DOCUMENT_2")));
        fixture::fillInvoice(p, firstRows);
        DocReport->prepare();
        // Where the original ends on its last page, later compared with the copy's top.
        const double originalEnd = DocReport->prepared.cursorY;
        QCOMPARE(report::leavesRoomForCopy(*DocReport), roomForCopy);

        TDocPrint copy;
        // The copy loads into the same DocReport. prepare(false) then appends its pages to those
        // already prepared: both titles are found, original first.
        QVERIFY(copy.LoadTemplate(QStringLiteral("REP_DOCUMENT_2")));
        fixture::fillInvoice(copy, 1);
        copy.FindMemo(QStringLiteral("memInvoiceType"))->text = QStringLiteral("ФАКТУРА - КОПИЕ");
        // With 20 rows the original leaves no room, so the copy starts a new sheet even though the
        // same sheet is asked for.
        DocReport->page.printOnPreviousPage = previousPage;
        DocReport->prepare(false);
        const PreparedReport &r = DocReport->prepared;
        QCOMPARE(int(r.pages.size()), pages);
        const auto titles = r.itemsNamed(QStringLiteral("memInvoiceType"));
        QCOMPARE(int(titles.size()), 2);
        QCOMPARE(titles[0]->text, QStringLiteral("ФАКТУРА - ОРИГИНАЛ"));
        QCOMPARE(titles[1]->text, QStringLiteral("ФАКТУРА - КОПИЕ"));
        const bool onFirst = std::any_of(r.pages.front().items.begin(), r.pages.front().items.end(),
                                         [](const PreparedItem &i) { return i.text == QStringLiteral("ФАКТУРА - КОПИЕ"); });
        QCOMPARE(onFirst, copyOnFirstSheet);
        if (copyOnFirstSheet)
            QVERIFY(titles[1]->box.top() >= originalEnd);
    }

    void roomForCopyBound_data()
    {
        QTest::addColumn<double>("end"); // mm below the top margin
        QTest::addColumn<bool>("room");
        QTest::addRow("146.9 mm") << 146.9 << true;
        QTest::addRow("147.0 mm") << 147.0 << false;
    }
    // The bound sits at 147 below the top margin. An end at 146.9 leaves room for the copy, while
    // an end at exactly 147 does not.
    void roomForCopyBound()
    {
        QFETCH(double, end);
        QFETCH(bool, room);
        report::Report r;
        // A default report with only cursorY set, counted from the page's top margin.
        r.prepared.cursorY = r.page.top + end;
        QCOMPARE(report::leavesRoomForCopy(r), room);
    }

    void barcodes_data()
    {
        QTest::addColumn<int>("barType");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("drawn");
        QTest::addRow("Code128") << 5 << "3800000001" << true;
        QTest::addRow("EAN13") << 15 << "5901234123457" << true;
        // Values a symbology cannot encode, a kind past the end of the menu and an empty value
        // must all leave the barcode out.
        QTest::addRow("EAN13 with letters") << 15 << "ABC" << false;
        QTest::addRow("EAN8") << 14 << "9638507" << true;
        QTest::addRow("UPC_A") << 16 << "01234567890" << true;
        QTest::addRow("2_5_interleaved") << 0 << "123456" << true;
        QTest::addRow("Codabar") << 13 << "A12345B" << true;
        QTest::addRow("Code39 with Cyrillic letters") << 3 << "АБВ" << false;
        QTest::addRow("Code39Extended") << 4 << "abc" << true;
        QTest::addRow("EAN128 with application identifiers") << 21 << "(01)09501101530003" << true;
        QTest::addRow("kind outside the menu") << 25 << "123" << false;
        QTest::addRow("empty value") << 5 << "" << false;
    }
    void barcodes()
    {
        QFETCH(int, barType);
        QFETCH(QString, value);
        QFETCH(bool, drawn);
        TDocPrint p;
        QVERIFY(p.LoadTemplate(QStringLiteral("REP_DOCUMENT_BARCODE_2")));
        DocReport->findBand(QStringLiteral("bndMaster"))->rowCount = 2;
        // Only the first row gets the value; the second has a plain Code 128 barcode.
        DocReport->beforePrint = [&](report::ReportObject *o, int row) {
            if (auto *b = dynamic_cast<report::ReportBarcode *>(o)) {
                b->barType = row == 0 ? barType : 5;
                b->value = row == 0 ? value : QStringLiteral("42");
            }
        };
        DocReport->prepare();
        const auto &page = DocReport->prepared.pages.front();
        const PreparedItem *first = item(page, QStringLiteral("bcView"), 0);
        // A barcode that cannot be drawn leaves no item. One that is drawn needs more than three
        // bars.
        QCOMPARE(first != nullptr, drawn);
        if (first)
            QVERIFY(first->bars.size() > 3);
        // The second row is always drawn, so a failed barcode does not stop later rows.
        QVERIFY(item(page, QStringLiteral("bcView"), 1));
    }

    void everyMenuKindHasASymbology()
    {
        // Every index on the menu must map to a positive zint symbology, while -1 and 25 just
        // outside the range map to -1.
        for (int i = 0; i < report::BarcodeKindCount; ++i)
            QVERIFY2(report::zintSymbology(i) > 0, qPrintable(QString::number(i)));
        QCOMPARE(report::zintSymbology(-1), -1);
        QCOMPARE(report::zintSymbology(25), -1);
    }

    void removedObjectNeitherPrintsNorAnswers()
    {
        TDocPrint p;
        QVERIFY(p.LoadTemplate(QStringLiteral("REP_DOCUMENT_2")));
        // The first removal succeeds and a second one finds nothing to remove. The object then no
        // longer prints, while memAll still prints once.
        QVERIFY(DocReport->removeObject(QStringLiteral("Memo9")));
        QVERIFY(!DocReport->removeObject(QStringLiteral("Memo9")));
        QVERIFY(!p.ObjectExists(QStringLiteral("Memo9")));
        DocReport->prepare();
        QVERIFY(DocReport->prepared.itemsNamed(QStringLiteral("Memo9")).empty());
        QCOMPARE(int(DocReport->prepared.itemsNamed(QStringLiteral("memAll")).size()), 1);
    }

    void logoTakesItsPictureWidthPlusTenPixels()
    {
        TDocPrint p;
        QVERIFY(p.LoadTemplate(QStringLiteral("REP_DOCUMENT_2")));
        auto *logo = static_cast<report::ReportPicture *>(DocReport->findObject(QStringLiteral("imgLogo")));
        QImage img(192, 48, QImage::Format_RGB32);
        img.fill(Qt::red);
        img.setDotsPerMeterX(3780); // 96 dpi
        img.setDotsPerMeterY(3780);
        logo->image = img;
        logo->visible = true;
        DocReport->prepare();
        const PreparedItem *it = item(DocReport->prepared.pages.front(), QStringLiteral("imgLogo"));
        QVERIFY(it);
        // 3780 dots per metre is 96 dpi as an image file stores it (96.01).
        QVERIFY2(qAbs(it->box.width() - (192 + 10) * 25.4 / 96) < 0.02, qPrintable(QString::number(it->box.width())));
        QVERIFY2(qAbs(it->box.height() - 48 * 25.4 / 96) < 0.02, qPrintable(QString::number(it->box.height())));
    }
};

QTEST_MAIN(TestReportLayout)
#include "test_reportlayout.moc"
