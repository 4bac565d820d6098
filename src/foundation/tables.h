#pragma once
// Built-in reference data: currencies, Bulgarian banks, English unit names, VAT rates,
// weekday names and the Cyrillic-to-Latin transliteration. The tables are built on
// first use; read them with value(i) (or the *At helpers) so an index outside a table
// gives an empty text instead of a crash.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QComboBox;

// 18 currencies, indexed by SystemOptions.Currency and the currency menu's Tag.
const QStringList &CurrencyCodes();   // "BGN", "EUR", …
const QStringList &CurrencySymbols(); // "лв.", "EUR", …
const QStringList &CurrencyNames();   // the same texts as CurrencySymbols
QString CurrencyCodeAt(int Index);
QString CurrencySymbolAt(int Index);

struct TBanksMap {
    int ID = 0;
    QString Name;       // Bulgarian name, quotes included
    QString NameSecond; // English name
    QString BIC;
    QString IBAN;       // the bank code at positions 5 to 8 of a Bulgarian IBAN
};
// The 25 Bulgarian banks.
const QList<TBanksMap> &Banks();
// The bank whose code stands at positions 5 to 8 of the IBAN; null when none.
const TBanksMap *BankByIBAN(const QString &IBAN);

// "|ID|name|ID|name|…|": the English names of the units of measure.
const QString &MeasuresTextEN();
// English name of a unit ID ("pcs" for 70); empty when unknown.
QString MeasureNameEN(int ID);

// The built-in VAT rates, "." as decimal point, in the order of the VAT combo box.
inline constexpr char VATRatesText[] =
    "20,19,9,0,2.1,3,4.8,5,5.5,6,7,8,9.5,10,12,13,13.5,14,17,18,21,22,23,24,25,25.5,27";
// Fills the global VATRates (replacing its content).
void LoadVATRates();
// The company's default VAT rate is kept as a code (SystemOptions.VATPercent): 0 is 20 %,
// 1 is 9 %, 2 is 0 % and 3 is 19 %. The rate of a code in percent; nullopt for any other.
std::optional<int> VATCodePercent(int Code);
// The items of a VAT combo box: each rate followed by "%", one blank in front of a
// one-character rate (" 9%").
QStringList VATItemTexts();
// Clears the combo's items and adds VATItemTexts().
void FillVATItems(QComboBox *Combo);

// Weekday names from Sunday (index 0) to Saturday.
const QStringList &WeekDaysBG();
const QStringList &WeekDaysEN();
// Name of a weekday numbered 1 (Sunday) to 7 (Saturday); empty outside that range.
QString WeekDayNameBG(int DayNumber);
QString WeekDayNameEN(int DayNumber);

// The 30 Bulgarian letters in lower then upper case, and their Latin spellings.
const QStringList &TranslitCyrillic();
const QStringList &TranslitLatin();
