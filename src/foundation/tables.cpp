/*
 * Holds built-in reference tables as function-local statics, each built on its first call and
 * handed out by const reference, so every caller shares one copy. Lookups by index go through
 * QStringList::value, which returns an empty string outside the list. Banks are matched by the
 * bank code inside an IBAN, and unit names are cut out of one bar-delimited string. VAT rates are
 * split from VATRatesText into the global VATRates, which the combo-box helpers then format.
 */
#include "foundation/tables.h"
#include "foundation/options.h"

#include <QComboBox>
#include <iterator>

const QStringList &CurrencyCodes()
{
    // The position in this list is the stored currency number, so inserting an entry anywhere but
    // the end would shift the meaning of every saved index.
    static const QStringList codes = {
        QStringLiteral("BGN"), QStringLiteral("EUR"), QStringLiteral("USD"),
        QStringLiteral("GBP"), QStringLiteral("AUD"), QStringLiteral("CAD"),
        QStringLiteral("NZD"), QStringLiteral("NOK"), QStringLiteral("RON"),
        QStringLiteral("RUB"), QStringLiteral("TRY"), QStringLiteral("CHF"),
        QStringLiteral("ZAR"), QStringLiteral("JPY"), QStringLiteral("PLN"),
        QStringLiteral("SGD"), QStringLiteral("INR"), QStringLiteral("HUF")};
    return codes;
}

const QStringList &CurrencySymbols()
{
    // The list is a copy of the codes with only index 0 replaced, so BGN shows its Cyrillic
    // abbreviation and every other currency shows its code.
    static const QStringList symbols = [] {
        QStringList s = CurrencyCodes();
        s[0] = QStringLiteral("лв.");
        return s;
    }();
    return symbols;
}

const QStringList &CurrencyNames()
{
    return CurrencySymbols();
}

// For example, CurrencyCodeAt(1) gives "EUR", while -1 or 18 gives an empty string.
QString CurrencyCodeAt(int Index) { return CurrencyCodes().value(Index); }
QString CurrencySymbolAt(int Index) { return CurrencySymbols().value(Index); }

const QList<TBanksMap> &Banks()
{
    // IDs are not contiguous, with gaps such as 6, 8 and 9. BankByIBAN returns pointers into this
    // static list, and they stay valid for the rest of the run.
    static const QList<TBanksMap> banks = {
        {1, QStringLiteral("\"Алианц Банк България\" АД"), QStringLiteral("Allianz Bank Bulgaria"), QStringLiteral("BUINBGSF"), QStringLiteral("BUIN")},
        {2, QStringLiteral("\"Банка ДСК\" ЕАД"), QStringLiteral("DSK Bank Bulgaria"), QStringLiteral("STSABGSF"), QStringLiteral("STSA")},
        {3, QStringLiteral("\"Банка Пиреос България\" АД"), QStringLiteral("Piraeus Bank Bulgaria"), QStringLiteral("PIRBBGSF"), QStringLiteral("PIRB")},
        {4, QStringLiteral("\"Българо-американска кредитна банка\" АД"), QStringLiteral("Bulgarian American Credit Bank"), QStringLiteral("BGUSBGSF"), QStringLiteral("BGUS")},
        {5, QStringLiteral("\"Българска банка за развитие\" АД"), QStringLiteral("Bulgarian Development Bank"), QStringLiteral("NASBBGSF"), QStringLiteral("NASB")},
        {7, QStringLiteral("\"Интернешънъл Асет Банк\" АД"), QStringLiteral("International Asset Bank"), QStringLiteral("IABGBGSF"), QStringLiteral("IABG")},
        {10, QStringLiteral("\"Обединена българска банка\" АД"), QStringLiteral("United Bulgarian Bank"), QStringLiteral("UBBSBGSF"), QStringLiteral("UBBS")},
        {11, QStringLiteral("\"Общинска банка\" АД, гр. София"), QStringLiteral("Municipal Bank - Sofia"), QStringLiteral("SOMBBGSF"), QStringLiteral("SOMB")},
        {12, QStringLiteral("\"ПроКредит Банк (България)\" АД"), QStringLiteral("ProCredit Bank - Bulgaria"), QStringLiteral("PRCBBGSF"), QStringLiteral("PRCB")},
        {13, QStringLiteral("\"Първа инвестиционна банка\" АД"), QStringLiteral("First Investment Bank"), QStringLiteral("FINVBGSF"), QStringLiteral("FINV")},
        {14, QStringLiteral("\"Кей Би Си Банк България\" ЕАД"), QStringLiteral("KBC Bank Bulgaria"), QStringLiteral("RZBBBGSF"), QStringLiteral("RZBB")},
        {17, QStringLiteral("\"Инвестбанк\" АД"), QStringLiteral("Investbank - Bulgaria"), QStringLiteral("IORTBGSF"), QStringLiteral("IORT")},
        {19, QStringLiteral("\"Токуда Банк\" АД"), QStringLiteral("Tokuda Bank"), QStringLiteral("CREXBGSF"), QStringLiteral("CREX")},
        {20, QStringLiteral("\"Търговска банка Д\" АД"), QStringLiteral("D Commerce Bank - Bulgaria"), QStringLiteral("DEMIBGSF"), QStringLiteral("DEMI")},
        {21, QStringLiteral("УниКредит Булбанк АД"), QStringLiteral("UniCredit Bulbank"), QStringLiteral("UNCRBGSF"), QStringLiteral("UNCR")},
        {22, QStringLiteral("\"Централна кооперативна банка\" АД"), QStringLiteral("Central Cooperative Bank"), QStringLiteral("CECBBGSF"), QStringLiteral("CECB")},
        {23, QStringLiteral("\"Юробанк България\" АД"), QStringLiteral("Eurobank Bulgaria"), QStringLiteral("BPBIBGSF"), QStringLiteral("BPBI")},
        {24, QStringLiteral("\"Тексим Банк\" АД"), QStringLiteral("Teximbank - Bulgaria"), QStringLiteral("TEXIBGSF"), QStringLiteral("TEXI")},
        {26, QStringLiteral("\"БНП Париба Пърсънъл Файненс С.А. - клон БЪЛГАРИЯ\""), QStringLiteral("BNP Paribas Personal Finance Bulgaria EAD"), QStringLiteral("BPEFBGS1"), QStringLiteral("BPEF")},
        {27, QStringLiteral("\"БНП Париба С. А. - клон София\""), QStringLiteral("BNP Paribas S.A. - Sofia Branch"), QStringLiteral("BNPABGSF"), QStringLiteral("BNPA")},
        {28, QStringLiteral("\"ИНГ Банк Н. В. - клон София\""), QStringLiteral("ING Bank N.V. – Sofia Branch"), QStringLiteral("INGBBGSF"), QStringLiteral("INGB")},
        {29, QStringLiteral("\"Ситибанк Европа АД - клон България\""), QStringLiteral("Citibank Europe - Bulgaria Branch"), QStringLiteral("CITIBGSF"), QStringLiteral("CITI")},
        {30, QStringLiteral("\"Те-Дже Зираат Банкасъ - клон София\""), QStringLiteral("T.C. Ziraat Bankasi - Sofia Branch"), QStringLiteral("TCZB9350"), QStringLiteral("TCZB")},
        {31, QStringLiteral("\"Българска Народна Банка\""), QStringLiteral("Bulgarian National Bank"), QStringLiteral("BNBGBGSD"), QStringLiteral("BNBG")},
        {32, QStringLiteral("Ти Би Ай Банк EАД"), QStringLiteral("TBI Bank EAD"), QStringLiteral("TBIBBGSF"), QStringLiteral("TBIB")},
    };
    return banks;
}

const TBanksMap *BankByIBAN(const QString &IBAN)
{
    // Takes the characters at positions 5 to 8. For example, "BG80BNBG96611020345678" gives
    // "BNBG". An IBAN shorter than 8 characters gives a shorter code and so returns null. The
    // comparison is case-sensitive, so a lower-case IBAN matches no bank.
    const QString code = IBAN.mid(4, 4);
    if (code.size() != 4)
        return nullptr;
    for (const TBanksMap &b : Banks())
        if (b.IBAN == code)
            return &b;
    return nullptr;
}

const QString &MeasuresTextEN()
{
    // Every ID and every name is enclosed by bars, including a leading and a trailing bar, which
    // is what lets MeasureNameEN search for "|ID|".
    static const QString text = QStringLiteral(
        "|10|acre|30|liquid U.S.gallon|40|a|50|barrel|70|pcs|75|sheaf|82|GB|90|year|110|g|130|day"
        "|150|da|160|EB|164|ZB|170|imperial gallon|190|inch|200|YB|210|carat|230|km<sup>2</sup>"
        "|250|m<sup>2</sup>|260|KB|270|kWh|290|kg|310|km|313|set|315|box|320|m<sup>3</sup>"
        "|325|course|327|lin.m.|329|sheet|330|l|331|BGN/MVarh|332|BGN/MWh|334|shift|336|MB"
        "|337|MVarh|338|MWh|340|month|350|m|370|mg|390|µm|410|mile|430|min|450|mL|470|mm|490|mg"
        "|495|moto hour|497|night|498|overnight|500|package|505|PB|506|m<sup>3</sup> (stacked)"
        "|508|m<sup>3</sup> (cubic yard)|510|cg|530|cl|550|cm|560|week|570|s|572|pack|575|page"
        "|580|TB|590|t|592|t/km|595|bag|610|oz|630|lb|650|foot|670|hl|680|kl|690|h|700|pair"
        "|705|mhrs|710|yard|");
    return text;
}

QString MeasureNameEN(int ID)
{
    const QString &text = MeasuresTextEN();
    // Because the key carries both bars, ID 10 cannot match inside "|110|" or "|310|".
    const QString key = QLatin1Char('|') + QString::number(ID) + QLatin1Char('|');
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return QString();
    const qsizetype start = at + key.size();
    const qsizetype end = text.indexOf(QLatin1Char('|'), start);
    // The name runs from just after the key up to the next bar. For example, ID 70 gives "pcs",
    // and an ID that is absent gives an empty string.
    return end < 0 ? QString() : text.mid(start, end - start);
}

void LoadVATRates()
{
    // Splitting on commas gives 27 rate strings with "." as the decimal point. VATItemTexts and
    // FillVATItems read this global, so combos show the built-in rates only after this has run.
    VATRates = QString::fromLatin1(VATRatesText).split(QLatin1Char(','));
}

std::optional<int> VATCodePercent(int Code)
{
    // The array index is the code, in an order that differs from VATRatesText. Code 1 gives 9,
    // while 4 or -1 gives nullopt.
    static constexpr int percents[] = {20, 9, 0, 19};
    if (Code < 0 || Code >= int(std::size(percents)))
        return std::nullopt;
    return percents[Code];
}

QStringList VATItemTexts()
{
    QStringList items;
    items.reserve(VATRates.size());
    for (const QString &rate : std::as_const(VATRates))
        items << (rate.size() == 1 ? QStringLiteral(" ") : QString()) + rate + QLatin1Char('%');
    return items;
}

void FillVATItems(QComboBox *Combo)
{
    if (!Combo)
        return;
    // Clearing first keeps repeated calls from duplicating the items.
    Combo->clear();
    Combo->addItems(VATItemTexts());
}

const QStringList &WeekDaysBG()
{
    static const QStringList days = {
        QStringLiteral("неделя"), QStringLiteral("понеделник"), QStringLiteral("вторник"),
        QStringLiteral("сряда"),  QStringLiteral("четвъртък"),  QStringLiteral("петък"),
        QStringLiteral("събота")};
    return days;
}

const QStringList &WeekDaysEN()
{
    static const QStringList days = {
        QStringLiteral("sunday"),   QStringLiteral("monday"), QStringLiteral("tuesday"),
        QStringLiteral("wednesday"), QStringLiteral("thursday"), QStringLiteral("friday"),
        QStringLiteral("saturday")};
    return days;
}

// Day numbers 1 to 7 are shifted to indexes 0 to 6, so 0 or 8 gives an empty string.
QString WeekDayNameBG(int DayNumber) { return WeekDaysBG().value(DayNumber - 1); }
QString WeekDayNameEN(int DayNumber) { return WeekDaysEN().value(DayNumber - 1); }

const QStringList &TranslitCyrillic()
{
    static const QStringList letters = [] {
        // The result holds 30 lower-case letters followed by the same 30 in upper case, so index i
        // and index i+30 are the same letter.
        const QString lower = QStringLiteral("абвгдежзийклмнопрстуфхцчшщъьюя");
        QStringList l;
        for (QChar c : lower)
            l << QString(c);
        for (QChar c : lower)
            l << QString(c.toUpper());
        return l;
    }();
    return letters;
}

const QStringList &TranslitLatin()
{
    // The list runs parallel to TranslitCyrillic, index by index, with 60 entries. For example,
    // index 6 ("ж") spells "zh" and index 36 ("Ж") spells "Zh". Entries must stay in the same
    // order as the Cyrillic letters.
    static const QStringList latin = {
        // lower case
        "a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o",
        "p", "r", "s", "t", "u", "f", "h", "ts", "ch", "sh", "sht", "a", "y", "yu", "ya",
        // upper case (Ц gives "C")
        "A", "B", "V", "G", "D", "E", "Zh", "Z", "I", "Y", "K", "L", "M", "N", "O",
        "P", "R", "S", "T", "U", "F", "H", "C", "Ch", "Sh", "Sht", "A", "Y", "Yu", "Ya"};
    return latin;
}
