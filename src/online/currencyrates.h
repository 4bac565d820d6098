#pragma once
// The currency-rate service of the maker: one GET that answers with a JSON object whose
// members map a lower-case currency code to its rate in leva, written as a text with "."
// as the decimal point ({"eur":"1.95583","usd":"1.80"}).
#include <QChar>
#include <QString>
#include <optional>

// The address of the request for every rate. It carries the access key: never log it.
QString CurrencyRatesRequestURL();

// The rate of the currency with the ISO code isoCode from a reply, its "." replaced by
// decimalPoint, for a field of at most maxLength characters. Members are looked at in
// order and the first whose name is the code in lower case decides. A rate with more
// decimals than the field has room for is rounded (half up) to those it has: the same rate
// as near as the field can hold it. Nothing (nullopt) when the reply is not a JSON
// object, has no member for the code, or that member holds no rate that fits: no plain
// decimal number (as a text or as a JSON number), a whole part longer than the field, or a
// rate that would round to nothing. A rate is never cut into another number.
std::optional<QString> RateFromReply(const QString &reply, const QString &isoCode, QChar decimalPoint,
                                     int maxLength);
