#pragma once
// The document's arithmetic, kept apart from the widgets: line totals, net/VAT/total in
// both price modes, the zero-VAT note and the print-currency factor. The window reads
// its captions, hands them here and writes the returned captions back. Every amount is
// rounded and formatted by the foundation's formatters, so the figures a person reads
// are the figures that are added up.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The numeric value of a VAT rate text as `VATRates` holds it ("20", "2.1"): always
// written with "." whatever the locale. nullopt for a text that is no rate.
std::optional<double> VatRateValue(const QString &rateText);
// A rate text of exactly "0" marks a document without VAT.
bool IsZeroVatRate(const QString &rateText);

// The unrounded total of one row: the discounted unit price times the quantity; a
// quantity of 0 gives the discounted unit price.
double LineTotal(double price, double discount, double quantity);
// The line-total caption of a row, in the row-total digits.
QString LineTotalCaption(double price, double discount, double quantity);

// The sum of the line-total captions as displayed; a caption that is not a number adds
// nothing.
double SumLineTotals(const QStringList &lineCaptions);

// The three amount captions under the rows.
struct TotalsCaptions {
    QString net;
    QString vat;
    QString total;
    bool operator==(const TotalsCaptions &) const = default;
};

// Net prices: the net is given, VAT is added. With recalcVat false the VAT caption in
// `current` is kept (a manual correction) and only the total follows.
TotalsCaptions TotalsFromNet(const QString &netCaption, const QString &rateText,
                             bool recalcVat, const QString &currentVatCaption = QString());
// Gross prices: the total is given, net and VAT are taken out of it so that
// net + VAT is exactly the total.
TotalsCaptions TotalsFromGross(const QString &grossCaption, const QString &rateText);
// The captions for a set of line totals, in either price mode.
TotalsCaptions ComputeTotals(const QStringList &lineCaptions, const QString &rateText,
                             bool pricesWithVAT);
// The manual one-cent correction of the VAT (delta +0.01 or -0.01): the VAT caption moves
// by delta and the total becomes net + VAT. A document without VAT has nothing to
// correct and comes back unchanged.
TotalsCaptions CorrectVat(const TotalsCaptions &current, const QString &rateText, double delta);
// The captions for a set of line totals with `correctionCents` manual corrections of the
// VAT (negative: down) made one cent at a time, as the menu makes them.
TotalsCaptions CorrectedTotals(const QStringList &lineCaptions, const QString &rateText, bool pricesWithVAT,
                               int correctionCents);

// The basis for not charging VAT: the configured text, or the statutory default.
QString NullVatReason(const QString &configuredText);
// The note as the memo shows it: at most 200 characters, a longer text cut to 197 and "...".
QString NullVatNoteText(const QString &reason);

// The factor that converts the row prices when the print currency changes from
// `oldIndex` to `newIndex`; fixings hold the lev value of one unit per currency index.
// Prices are in the old currency and become prices in the new one, going through the
// lev. Unchanged index: factor 1. A rate that is empty, zero or not a number gives no
// factor and `error` says why (nothing must be converted then).
std::optional<double> PrintCurrencyFactor(int newIndex, int oldIndex,
                                          const std::array<QString, 18> &fixings,
                                          QString *error = nullptr);
// An exchange-rate text as typed or stored ("1.95583" or "1,95583"); nullopt when the
// text is empty, not a number, or not above zero.
std::optional<double> ParseFixing(const QString &text);
