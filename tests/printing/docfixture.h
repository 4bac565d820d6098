/*
 * Builds fixed test data. row() fills a DocumentRow and derives its line total from the parsed
 * price, discount and quantity. invoice() returns a complete two-row invoice built with row().
 * setCompany() writes the issuer's fields into the global SystemOptions, where they stay for every
 * later test in the same process until overwritten.
 */
#pragma once
// A document and a company as the fill's tests and the rendering checks use them.
#include "foundation/options.h"
#include "printing/docprint.h"
#include "document/document.h"

namespace docfixture {

inline DocumentRow row(const QString &name, const QString &quantity, const QString &price,
                       const QString &discount = QString(), int measureID = 70, const QString &barcode = QString())
{
    DocumentRow r;
    r.name = name;
    r.quantity = quantity;
    r.price = price;
    r.discount = discount;
    r.measureID = measureID;
    r.barcode = barcode;
    // Runs last because priceValue, discountValue and quantityValue parse the strings assigned
    // above.
    r.lineTotal = LineTotalCaption(r.priceValue(), r.discountValue(), r.quantityValue());
    return r;
}

// Invoice 123 of 05.03.2026 for "Бета Консулт ООД" with two rows at 20 % VAT:
// 2 × 12,50 and 1 × 100,00 (net 125,00, VAT 25,00, total 150,00).
inline Document invoice()
{
    Document d;
    d.kind = btInvoice;
    d.number = QStringLiteral("123");
    d.date = QStringLiteral("05.03.2026");
    d.eventDate = QStringLiteral("05.03.2026");
    d.place = QStringLiteral("гр. София");
    d.client.eik = QStringLiteral("123456789");
    d.client.vat = QStringLiteral("BG123456789");
    d.client.name = QStringLiteral("Бета Консулт ООД");
    d.client.address = QStringLiteral("гр. Пловдив, бул. Марица 12");
    d.client.face = QStringLiteral("Иван Петров");
    d.client.receiver = QStringLiteral("Иван Петров");
    // The second row passes an empty discount only to reach the measureID argument.
    d.rows << row(QStringLiteral("Настолна лампа"), QStringLiteral("2"), QStringLiteral("12,50"))
           << row(QStringLiteral("Монтаж на осветление"), QStringLiteral("1"), QStringLiteral("100,00"), QString(), 690);
    // The VAT rate is a percentage held as a string, not a fraction.
    d.vatRate = QStringLiteral("20");
    d.paymentMethod = 1;
    d.bank = QStringLiteral("Банка ДСК");
    d.iban = QStringLiteral("BG80STSA93000012345678");
    d.bic = QStringLiteral("STSABGSF");
    d.paymentUntil = QStringLiteral("05.04.2026");
    d.language = slBG;
    return d;
}

// The issuing company of the tests.
inline void setCompany()
{
    // These are process-wide globals rather than Document fields, so the values outlive the test
    // that calls this.
    SystemOptions.CompanyNumber = QStringLiteral("987654321");
    SystemOptions.CompanyVATNumber = QStringLiteral("BG987654321");
    SystemOptions.CompanyName = QStringLiteral("Алфа Търговия ЕООД");
    SystemOptions.CompanyAddress = QStringLiteral("гр. София, ул. Витоша 1");
    SystemOptions.CompanyFace = QStringLiteral("Мария Георгиева");
    SystemOptions.CompanyCreator = QStringLiteral("Мария Георгиева");
    SystemOptions.TradeDocumentText = QStringLiteral("Стоката е предадена от склада.");
}

} // namespace docfixture
