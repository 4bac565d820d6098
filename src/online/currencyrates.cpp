#include "online/currencyrates.h"

#include "foundation/jsondoc.h"
#include "online/onlinesettings.h"

#include <QRegularExpression>

#include <algorithm>

QString CurrencyRatesRequestURL()
{
    return CurrencyRatesURL() + QStringLiteral("?currency=all&key=") + CurrencyRatesKey();
}

namespace {

// The plain decimal number `rate` ("123" or "1.95583") in at most maxLength characters:
// as it is when it fits, else its fraction rounded half up to the room left after the
// whole part. Nothing when the whole part alone is too long, or when a rate that is not
// zero would round to zero.
std::optional<QString> fittedRate(const QString &rate, int maxLength)
{
    if (maxLength <= 0 || rate.size() <= maxLength)
        return rate;
    const qsizetype point = rate.indexOf(QLatin1Char('.'));
    if (point < 0 || point > maxLength)
        return std::nullopt; // a whole part the field cannot hold
    // Decimals that fit after the whole part and the point; none leaves the whole part.
    const qsizetype decimals = std::max<qsizetype>(0, maxLength - point - 1);
    QString digits = rate.left(point) + rate.mid(point + 1, decimals);
    if (rate.at(point + 1 + decimals) >= QLatin1Char('5')) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits.at(i) == QLatin1Char('9'); --i)
            digits[i] = QLatin1Char('0');
        if (i >= 0)
            digits[i] = QChar(digits.at(i).unicode() + 1);
        else
            digits.prepend(QLatin1Char('1'));
    }
    const qsizetype whole = digits.size() - decimals;
    QString fitted = digits.left(whole);
    if (decimals > 0)
        fitted += QLatin1Char('.') + digits.mid(whole);
    // A carry into a new whole digit (9.999999999 to 10.00000000) leaves only zeros
    // after the point: one fewer says the same.
    if (fitted.size() > maxLength && decimals > 0)
        fitted.chop(decimals == 1 ? 2 : 1);
    if (fitted.size() > maxLength)
        return std::nullopt; // rounded up past the field
    const auto isZero = [](const QString &number) {
        return std::all_of(number.cbegin(), number.cend(),
                           [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('.'); });
    };
    if (isZero(fitted) && !isZero(rate))
        return std::nullopt;
    return fitted;
}

} // namespace

std::optional<QString> RateFromReply(const QString &reply, const QString &isoCode, QChar decimalPoint, int maxLength)
{
    if (isoCode.isEmpty())
        return std::nullopt;
    const QString code = isoCode.toLower();
    // Only the first member of that code is built: whatever else the reply brings is read
    // and checked but costs nothing.
    const std::optional<JsonValue> parsed =
        JsonValue::parseMembers(reply.toUtf8(), [&code](qsizetype, const QString &name) { return name == code; });
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    const JsonValue *value = parsed->find(code);
    if (!value || (!value->isString() && !value->isNumber()))
        return std::nullopt;
    const QString rate = value->text().trimmed();
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    if (!decimal.match(rate).hasMatch())
        return std::nullopt;
    std::optional<QString> shown = fittedRate(rate, maxLength);
    if (shown)
        shown->replace(QLatin1Char('.'), decimalPoint);
    return shown;
}
