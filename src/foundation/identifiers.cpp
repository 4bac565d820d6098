#include "foundation/identifiers.h"

#include <QDate>

namespace {

QString withoutBlanks(const QString &text)
{
    QString s = text;
    s.remove(QLatin1Char(' '));
    return s.trimmed();
}

bool isDigitsOnly(const QString &s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool isDigitsOnly(QByteArrayView s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The checks below read ASCII digits in place: the register's lookup runs them on
// every line of a file of a million companies, where making a text of each would cost
// more than reading the file.

// Weighted sum of the digits from `d` on, mod 11.
int weightedMod11(const char *d, std::initializer_list<int> weights)
{
    int sum = 0;
    for (int w : weights)
        sum += (*d++ - '0') * w;
    return sum % 11;
}

int eikCheckDigit(const char *d)
{
    int r = weightedMod11(d, {1, 2, 3, 4, 5, 6, 7, 8});
    if (r == 10) {
        r = weightedMod11(d, {3, 4, 5, 6, 7, 8, 9, 10});
        if (r == 10)
            r = 0;
    }
    return r;
}

// 9 or 13 digits: the ninth checks the first eight, the thirteenth the four before it.
bool eikDigitsValid(const char *d, qsizetype size)
{
    if (eikCheckDigit(d) != d[8] - '0')
        return false;
    if (size == 13) {
        int q = weightedMod11(d + 8, {2, 7, 3, 5});
        if (q == 10) {
            q = weightedMod11(d + 8, {4, 9, 5, 7});
            if (q == 10)
                q = 0;
        }
        if (q != d[12] - '0')
            return false;
    }
    return true;
}

// 10 digits. The birth date must exist; months above 40 mark births from 2000 on. The
// date is checked in the 2000s whatever the century (so 29 February needs a leap 20yy).
bool egnDateValid(const char *d)
{
    const auto two = [d](int i) { return (d[i] - '0') * 10 + (d[i + 1] - '0'); };
    int month = two(2);
    if (month > 40)
        month -= 40;
    return QDate::isValid(2000 + two(0), month, two(4));
}

bool egnCheckDigitValid(const char *d)
{
    int r = weightedMod11(d, {EGNWeights[0], EGNWeights[1], EGNWeights[2], EGNWeights[3], EGNWeights[4],
                              EGNWeights[5], EGNWeights[6], EGNWeights[7], EGNWeights[8]});
    if (r == 10)
        r = 0;
    return r == d[9] - '0';
}

} // namespace

int EIKCheckDigit(const QString &firstEight)
{
    if (firstEight.size() != 8 || !isDigitsOnly(firstEight))
        return -1;
    return eikCheckDigit(firstEight.toLatin1().constData());
}

bool IsValidIdentifier(QByteArrayView digits)
{
    if ((digits.size() != 9 && digits.size() != 10 && digits.size() != 13) || !isDigitsOnly(digits))
        return false;
    return digits.size() == 10 ? egnDateValid(digits.data()) && egnCheckDigitValid(digits.data())
                               : eikDigitsValid(digits.data(), digits.size());
}

bool CheckEIK(const QString &Text, QString &Msg)
{
    const QString s = withoutBlanks(Text);
    if (s.size() != 9 && s.size() != 13) {
        Msg = QStringLiteral("Грешен ЕИК");
        return false;
    }
    if (!isDigitsOnly(s)) {
        Msg = QStringLiteral("Грешен ЕИК номер! Моля използвайте само цифри!");
        return false;
    }
    if (!eikDigitsValid(s.toLatin1().constData(), s.size())) {
        Msg = QStringLiteral("Въведеният ЕИК е невалиден!");
        return false;
    }
    Msg = QStringLiteral("Въведеният ЕИК е валиден!");
    return true;
}

bool CheckEGN(const QString &Text, QString &Msg)
{
    const QString s = withoutBlanks(Text);
    if (s.size() != 10) {
        Msg = QStringLiteral("Грешен ЕГН! Моля въведете 10 цифри без интервали!");
        return false;
    }
    if (!isDigitsOnly(s)) {
        Msg = QStringLiteral("Грешен ЕГН! Моля използвайте само цифри!");
        return false;
    }
    const QByteArray digits = s.toLatin1();
    if (!egnDateValid(digits.constData())) {
        Msg = QStringLiteral("Грешен ЕГН! Моля направете проверка!");
        return false;
    }
    if (!egnCheckDigitValid(digits.constData())) {
        Msg = QStringLiteral("Въведеният ЕГН е невалиден!");
        return false;
    }
    Msg = QStringLiteral("Въведеният ЕГН е валиден!");
    return true;
}
