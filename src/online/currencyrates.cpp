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
    const std::optional<JsonValue> parsed = JsonValue::parse(reply);
    if (!parsed || !parsed->isObject() || isoCode.isEmpty())
        return std::nullopt;
    const QString code = isoCode.toLower();
    for (const JsonMember &member : parsed->members()) {
        if (member.name != code)
            continue;
        if (!member.value.isString() && !member.value.isNumber())
            return std::nullopt;
        const QString rate = member.value.text().trimmed();
        static const QRegularExpression decimal(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
        if (!decimal.match(rate).hasMatch())
            return std::nullopt;
        QString shown = rate;
        shown.replace(QLatin1Char('.'), decimalPoint);
        return shown;
    }
    return std::nullopt;
}
