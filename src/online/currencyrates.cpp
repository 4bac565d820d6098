#include "online/currencyrates.h"

#include "foundation/jsondoc.h"
#include "online/onlinesettings.h"

#include <QRegularExpression>

QString CurrencyRatesRequestURL()
{
    return CurrencyRatesURL() + QStringLiteral("?currency=all&key=") + CurrencyRatesKey();
}

std::optional<QString> RateFromReply(const QString &reply, const QString &isoCode, QChar decimalPoint)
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
    QString shown = rate;
    shown.replace(QLatin1Char('.'), decimalPoint);
    return shown;
}
