/*
 * Holds the issuing rules that need no window: the order of a document's checks, the parsing of
 * numbers and the counter arithmetic built on it, the settings key of each kind's counter, the
 * supplier message and the print language. ParseWholeNumber guards every number function, so a
 * text that fails it is passed through rather than counted. The functions that weigh a shown
 * number against the stored counter all step forward through NextDocumentNumber, which refuses the
 * largest value, so none of them can overflow.
 */
#include "document/issuing.h"

#include "document/settingskeys.h"
#include "foundation/identifiers.h"

#include <limits>

std::optional<ValidationFailure> ValidateDocumentRules(const Document &doc, TSystemLanguage language,
                                                       bool checkClient, bool checkClientNumber)
{
    const bool bg = language == slBG;
    const auto fail = [bg](const char *bgText, const char *enText, const char *focus) {
        return ValidationFailure{QString::fromUtf8(bg ? bgText : enText), QString::fromLatin1(focus)};
    };
    // Each check returns at once, so the first failure picks both the message and the focused
    // control. This one runs only with the Bulgarian interface, so its English text is never
    // shown.
    if (bg && checkClient && doc.client.eik.isEmpty())
        return fail("Не е въведен ЕИК на клиент!", "", "edtClientEIK");
    // The identifier passes when it is a valid EIK or a valid EGN; when both fail, a ten-character
    // entry shows the EGN check's message and any other length the EIK one.
    if (bg && checkClientNumber) {
        QString eikMessage, egnMessage;
        const bool eik = CheckEIK(doc.client.eik, eikMessage);
        const bool egn = CheckEGN(doc.client.eik, egnMessage);
        if (!eik && !egn)
            return ValidationFailure{doc.client.eik.size() == 10 ? egnMessage : eikMessage,
                                     QStringLiteral("edtClientEIK")};
    }
    if (checkClient && doc.client.name.isEmpty())
        return fail("Не е въведено име на клиент!", "Please fill Client Name!", "edtClientName");
    if (checkClient && doc.client.address.isEmpty())
        return fail("Не е въведен данъчен адрес!", "Please fill Address!", "memClientAddress");
    if (doc.kind == btCredit || doc.kind == btDebit) {
        if (doc.attachedDoc.isEmpty())
            return fail("Не е въведен номер на документ!", "Please fill Invoice No!", "edtAttachedDoc");
        if (doc.attachedDocDate.isEmpty())
            return fail("Не е въведена дата на документ!", "Please fill Invoice Date!", "edtAttachedDocDate");
    }
    // The invoice series is numbered without gaps or repeats: an unnumbered invoice, credit
    // or debit note would go out as № 0000000000 and its record would replace the last
    // unnumbered one.
    if (doc.kind <= btDebit && doc.number.isEmpty())
        return fail("Не е въведен номер на документа!", "Please fill Document No!", "edtDocNumber");
    return std::nullopt;
}

bool ParseWholeNumber(const QString &text, qint64 &value)
{
    if (text.isEmpty())
        return false;
    int i = 0;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+'))
        i = 1;
    if (i == text.size())
        return false;
    for (int j = i; j < text.size(); ++j)
        if (text[j] < QLatin1Char('0') || text[j] > QLatin1Char('9'))
            return false;
    bool ok = false;
    // The loop has let through only a sign and ASCII digits, so ok can still fail only on
    // overflow, as with 9223372036854775808; 007 reads as 7.
    value = text.toLongLong(&ok, 10);
    return ok;
}

bool IsWholeNumber(const QString &text)
{
    qint64 value = 0;
    return ParseWholeNumber(text, value);
}

QString CounterKey(int kindIndex)
{
    // Kinds outside btInvoice..btOrder get an empty key, and so does a slot that no LastNumber
    // setting names.
    if (kindIndex < btInvoice || kindIndex > btOrder)
        return QString();
    // Invoices, credit and debit notes share the first counter.
    const int slot = kindIndex <= btDebit ? 0 : kindIndex;
    for (const SettingKey &k : settingKeys())
        if (k.type == SettingType::LastNumber && k.counterSlot == slot)
            return k.key;
    return QString();
}

std::optional<QString> NextDocumentNumber(const QString &issued)
{
    qint64 value = 0;
    // The largest qint64 has no successor and yields nullopt instead of wrapping; 0042 gives 43.
    if (!ParseWholeNumber(issued, value) || value == std::numeric_limits<qint64>::max())
        return std::nullopt;
    return QString::number(value + 1);
}

QString FreeDocumentNumber(const QString &shown, const std::optional<QString> &stored, bool *taken)
{
    if (taken)
        *taken = false;
    qint64 mine = 0, theirs = 0;
    // With shown 105, stored 100 leaves 105; stored 107 gives 108 and sets *taken.
    if (!ParseWholeNumber(shown, mine) || !stored || !ParseWholeNumber(*stored, theirs) || theirs < mine)
        return shown;
    const auto next = NextDocumentNumber(QString::number(theirs));
    if (!next)
        return shown;
    if (taken)
        *taken = true;
    return *next;
}

NumberCheck CheckDocumentNumber(const QString &shown, const std::optional<QString> &stored, const QString &seen)
{
    NumberCheck check;
    bool taken = false;
    // Without a stored counter nothing can be taken, and the number is Free.
    const QString next = stored ? FreeDocumentNumber(shown, stored, &taken) : shown;
    if (!taken)
        return check;
    check.next = next;
    qint64 mine = 0, known = 0, now = 0;
    ParseWholeNumber(shown, mine);
    ParseWholeNumber(*stored, now);
    // With shown 105, stored 106 and next 107: seen 104 means the counter moved and 105 was above
    // it, so TakenByAnotherCopy; seen 106 means nothing moved, so AlreadyIssued; seen 104 with
    // shown 103 is AlreadyIssued too.
    const bool moved = !ParseWholeNumber(seen, known) || known != now;
    // Free when this copy last looked: another copy took it since.
    check.status = moved && (!ParseWholeNumber(seen, known) || mine > known) ? NumberCheck::TakenByAnotherCopy
                                                                             : NumberCheck::AlreadyIssued;
    return check;
}

QString NextFreeNumber(const QString &shown, const QString &stored, const QStringList &archived)
{
    qint64 base = 0, value = 0;
    if (ParseWholeNumber(shown, value))
        base = value;
    // base is the shown number, raised to the stored one when larger; if neither parses it stays 0
    // and the result is 1.
    if (ParseWholeNumber(stored, value) && value > base)
        base = value;
    QString next = NextDocumentNumber(QString::number(base)).value_or(shown);
    // Shown 105, stored 107 and an index holding 108 give 109; the loop stops at the largest
    // number instead of overflowing.
    while (archived.contains(next)) {
        const auto after = NextDocumentNumber(next);
        if (!after)
            break;
        next = *after;
    }
    return next;
}

QString NumberToOffer(const QString &offered, const QString &lastIssued)
{
    qint64 mine = 0, issued = 0;
    // Offered 12 after 15 was issued gives 16; offered 20 stays 20.
    if (!ParseWholeNumber(offered, mine) || !ParseWholeNumber(lastIssued, issued) || mine > issued)
        return offered;
    return NextDocumentNumber(lastIssued).value_or(offered);
}

std::optional<QString> MissingSupplierMessage(const QString &companyName, const QString &companyNumber,
                                              TSystemLanguage language, const QString &settingsFile)
{
    // trimmed makes a name or number of spaces only count as missing.
    if (!companyName.trimmed().isEmpty() && !companyNumber.trimmed().isEmpty())
        return std::nullopt;
    return language == slBG
        ? QStringLiteral("В настройките липсват името или ЕИК на фирмата Ви и документът не може да бъде "
                         "издаден без доставчик. Моля, попълнете данните на фирмата във файла с настройки "
                         "(%1).")
              .arg(settingsFile)
        : QStringLiteral("The settings hold no name or number of your company, and the document cannot be "
                         "issued without a supplier. Please fill in the company data in the settings file "
                         "(%1).")
              .arg(settingsFile);
}

TPrintLanguage IssueLanguage(int printCurrencyIndex, int printMode)
{
    // Both conditions are needed: currency index 0 prints in the primary language in every mode.
    return printCurrencyIndex != 0 && printMode == 3 ? plEN : plPrimary;
}
