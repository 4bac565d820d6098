/*
 * Writes a whole invoice into the template loaded in a TDocPrint: header, client, company and
 * payment memos are set by name, and the totals are computed up front. It sets the master band's
 * row count on the global DocReport and installs a beforePrint hook that fills each row's objects
 * from the row index alone. The hook uses the same price and quantity formulas as the totals, so
 * the sums match the rows. The hook holds a reference to the TDocPrint and advances its row
 * counters, so that object must outlive the report's printing.
 */
#pragma once
// A filled invoice for the report layer's tests and benchmark: it writes into the
// template the way a document fill does and fills the rows through the row hook.
#include "printing/docprint.h"
#include <QLocale>

namespace fixture {

// Formats with two decimals in the default QLocale, so the decimal separator follows whatever
// locale the test has set.
inline QString money(double v)
{
    return QLocale().toString(v, 'f', 2);
}

// Zero-based rows 3, 10, 17 and so on get the long text; the number shown is i + 1, so row 3 reads
// as item 4.
inline QString rowName(int i)
{
    // Every seventh row is long enough to wrap onto a second line.
    return i % 7 == 3 ? QStringLiteral("Услуга по поддръжка на счетоводен софтуер, абонамент за месец %1, с включени актуализации").arg(i + 1)
                      : QStringLiteral("Артикул %1").arg(i + 1);
}

// Fills the loaded template with a Bulgarian or English invoice of `rows` rows; barcodes
// are given to every row but each fifth (those print none).
inline void fillInvoice(TDocPrint &p, int rows, bool english = false)
{
    // Memos missing from the template are skipped silently by set and show.
    auto set = [&](const char *name, const QString &text) {
        if (auto *m = p.FindMemo(QLatin1String(name)))
            m->text = text;
    };
    auto show = [&](const char *name) {
        if (auto *m = p.FindMemo(QLatin1String(name)))
            m->visible = true;
    };
    set("memInvoiceType", english ? QStringLiteral("INVOICE") : QStringLiteral("ФАКТУРА - ОРИГИНАЛ"));
    set("memInvoiceNumber", QStringLiteral("0000000123"));
    p.AppendMemoText(QStringLiteral("memInvoiceDate"), english ? QStringLiteral(" 05.03.2026") : QStringLiteral(" 05.03.2026 г."));
    set("memPlace", english ? QStringLiteral("Sofia") : QStringLiteral("гр. София"));
    p.AppendMemoText(QStringLiteral("memClientName"), QStringLiteral(" Бета Консулт ООД"));
    p.AppendMemoText(QStringLiteral("memClientAddress"), QStringLiteral(" гр. Пловдив, бул. Марица 12"));
    p.AppendMemoText(QStringLiteral("memClientEIK"), QStringLiteral(" 123456789"));
    p.AppendMemoText(QStringLiteral("memClientDDS"), QStringLiteral(" BG123456789"));
    p.AppendMemoText(QStringLiteral("memClientFace"), QStringLiteral(" Иван Петров"));
    // Unlike set and show, this dereferences the lookup directly, so the template must contain
    // memClientPhone and memCompanyPhone.
    p.FindMemo(QStringLiteral("memClientPhone"))->visible = false;
    p.AppendMemoText(QStringLiteral("memCompanyName"), QStringLiteral(" Алфа Търговия ЕООД"));
    p.AppendMemoText(QStringLiteral("memCompanyAddress"), QStringLiteral(" гр. София, ул. Витоша 1"));
    p.AppendMemoText(QStringLiteral("memCompanyEIK"), QStringLiteral(" 987654321"));
    p.AppendMemoText(QStringLiteral("memCompanyDDS"), QStringLiteral(" BG987654321"));
    p.AppendMemoText(QStringLiteral("memCompanyFace"), QStringLiteral(" Мария Георгиева"));
    p.FindMemo(QStringLiteral("memCompanyPhone"))->visible = false;
    p.AppendMemoText(QStringLiteral("memEventDate"), QStringLiteral(" 05.03.2026 г."));
    // Sums price × quantity over the hook's rows: with 4 rows, 2.5×1 + 5×2 + 7.5×3 + 10×4 = 75,
    // giving VAT 15 and a total of 90.
    double total = 0;
    for (int i = 0; i < rows; ++i)
        total += (i + 1) * 2.5 * (i % 4 + 1);
    const QString cur = english ? QStringLiteral(" BGN") : QStringLiteral(" лв.");
    set("memSum", money(total) + cur);
    set("memDDS", money(total * 0.2) + cur);
    set("memAll", money(total * 1.2) + cur);
    set("memPaymentMethod", english ? QStringLiteral("BANK TRANSFER") : QStringLiteral("ПО БАНКОВ ПЪТ"));
    p.AppendMemoText(QStringLiteral("memBank"), QStringLiteral(" Банка ДСК"));
    p.AppendMemoText(QStringLiteral("memIBAN"), QStringLiteral(" BG80 STSA 9300 0012 3456 78"));
    p.AppendMemoText(QStringLiteral("memBIC"), QStringLiteral(" STSABGSF"));
    show("memBank");
    show("memIBAN");
    show("memBIC");
    if (auto *reason = p.FindMemo(QStringLiteral("memReason"))) {
        // As a reason file prints: justified, italic, ending with a line break.
        reason->hAlign = report::HAlign::Justify;
        reason->font.italic = true;
        reason->text = QStringLiteral("Плащането се извършва по посочената банкова сметка в срок от десет работни дни "
                                      "след датата на издаване на документа.\r\nБлагодарим Ви!\r\n");
        reason->visible = true;
    }
    set("memReceiver", QStringLiteral("Иван Петров"));
    set("memCreator", QStringLiteral("Мария Георгиева"));
    // Makes the master band repeat once per row; DocReport must already exist and hold a band of
    // this name.
    DocReport->findBand(QStringLiteral("bndMaster"))->rowCount = rows;
    DocReport->beforePrint = [&p, cur](report::ReportObject *o, int row) {
        // For example, row 2 gives quantity 3, price 7.5 and a row sum of 22.5.
        const double qty = row % 4 + 1;
        const double price = (row + 1) * 2.5;
        // Handled before the text cast below, and the hook returns early for it.
        if (o->name == QLatin1String("bcView")) {
            auto *b = static_cast<report::ReportBarcode *>(o);
            // Rows 4, 9, 14 and so on hide their barcode; the value is 38000 followed by row + 1
            // padded to five digits, so row 11 gives 3800000012.
            b->visible = row % 5 != 4;
            b->value = QStringLiteral("38000%1").arg(row + 1, 5, 10, QLatin1Char('0'));
            return;
        }
        // Any other non-text object keeps what the template gave it.
        auto *t = dynamic_cast<report::ReportText *>(o);
        if (!t)
            return;
        if (o->name == QLatin1String("memAName"))
            t->text = rowName(row);
        else if (o->name == QLatin1String("memAQuantity"))
            t->text = money(qty);
        else if (o->name == QLatin1String("memAMeasure"))
            t->text = row % 3 ? QStringLiteral("бр.") : QStringLiteral("м<sup>2</sup>");
        else if (o->name == QLatin1String("memAPrice"))
            t->text = money(price) + cur;
        else if (o->name == QLatin1String("memASum"))
            t->text = money(price * qty) + cur;
        else if (o->name == QLatin1String("memLine")) {
            // The line number comes from the TDocPrint's own counter, so it continues from the
            // value held before printing and advances once per memLine printed.
            t->text = QString::number(p.FRowCounter++);
            ++p.FRowIndex;
        }
    };
}

} // namespace fixture
