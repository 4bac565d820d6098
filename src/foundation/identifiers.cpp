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

int digit(const QString &s, int i) { return s.at(i).unicode() - '0'; }

// Weighted sum of digits [from, from + weights.size()) mod 11.
int weightedMod11(const QString &s, int from, std::initializer_list<int> weights)
{
    int sum = 0;
    int i = from;
    for (int w : weights)
        sum += digit(s, i++) * w;
    return sum % 11;
}

} // namespace

int EIKCheckDigit(const QString &firstEight)
{
    if (firstEight.size() != 8 || !isDigitsOnly(firstEight))
        return -1;
    int r = weightedMod11(firstEight, 0, {1, 2, 3, 4, 5, 6, 7, 8});
    if (r == 10) {
        r = weightedMod11(firstEight, 0, {3, 4, 5, 6, 7, 8, 9, 10});
        if (r == 10)
            r = 0;
    }
    return r;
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
    if (EIKCheckDigit(s.left(8)) != digit(s, 8)) {
        Msg = QStringLiteral("Въведеният ЕИК е невалиден!");
        return false;
    }
    if (s.size() == 13) {
        int q = weightedMod11(s, 8, {2, 7, 3, 5});
        if (q == 10) {
            q = weightedMod11(s, 8, {4, 9, 5, 7});
            if (q == 10)
                q = 0;
        }
        if (q != digit(s, 12)) {
            Msg = QStringLiteral("Въведеният ЕИК е невалиден!");
            return false;
        }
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
    // The birth date must exist; months above 40 mark births from 2000 on. The date is
    // checked in the 2000s whatever the century (so 29 February needs a leap 20yy).
    const int year = s.mid(0, 2).toInt();
    int month = s.mid(2, 2).toInt();
    const int day = s.mid(4, 2).toInt();
    if (month > 40)
        month -= 40;
    if (!QDate(2000 + year, month, day).isValid()) {
        Msg = QStringLiteral("Грешен ЕГН! Моля направете проверка!");
        return false;
    }
    int r = weightedMod11(s, 0, {EGNWeights[0], EGNWeights[1], EGNWeights[2], EGNWeights[3],
                                  EGNWeights[4], EGNWeights[5], EGNWeights[6], EGNWeights[7],
                                  EGNWeights[8]});
    if (r == 10)
        r = 0;
    if (r != digit(s, 9)) {
        Msg = QStringLiteral("Въведеният ЕГН е невалиден!");
        return false;
    }
    Msg = QStringLiteral("Въведеният ЕГН е валиден!");
    return true;
}
