/*
 * Table-driven Qt tests pass strings to CheckEIK and CheckEGN and check two things: the returned
 * bool and the message written into the out parameter. Each _data function lists the input, the
 * expected result and the expected message, and the matching slot runs once per row. The rows
 * cover valid numbers, wrong check digits, blank handling, and the order of the length, digit and
 * date checks.
 */
#include "foundation/identifiers.h"

#include <QtTest>

namespace {
// Messages are compared character for character, so any change to the wording on the validation
// side must be made here too.
const QString wrongLength = QStringLiteral("Грешен ЕИК");
const QString eikDigits = QStringLiteral("Грешен ЕИК номер! Моля използвайте само цифри!");
const QString eikInvalid = QStringLiteral("Въведеният ЕИК е невалиден!");
const QString eikValid = QStringLiteral("Въведеният ЕИК е валиден!");
const QString egnLength = QStringLiteral("Грешен ЕГН! Моля въведете 10 цифри без интервали!");
const QString egnDigits = QStringLiteral("Грешен ЕГН! Моля използвайте само цифри!");
const QString egnDate = QStringLiteral("Грешен ЕГН! Моля направете проверка!");
const QString egnInvalid = QStringLiteral("Въведеният ЕГН е невалиден!");
const QString egnValid = QStringLiteral("Въведеният ЕГН е валиден!");
} // namespace

class TestIdentifiers : public QObject {
    Q_OBJECT
private slots:
    void checkEIK_data();
    void checkEIK();
    void checkEGN_data();
    void checkEGN();
};

void TestIdentifiers::checkEIK_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");

    // Each wrong-check-digit row changes only the last digit of the valid row above it, so its
    // failure can come only from the check digit.
    QTest::addRow("9 digits") << "291417774" << true << eikValid;
    QTest::addRow("9 digits, wrong check digit") << "291417775" << false << eikInvalid;
    QTest::addRow("first sum 10, second weights") << "756919338" << true << eikValid;
    QTest::addRow("first sum 10, second weights, 0 is wrong") << "756919330" << false << eikInvalid;
    QTest::addRow("both sums 10, check digit 0") << "082041610" << true << eikValid;
    QTest::addRow("both sums 10, other digit") << "082041611" << false << eikInvalid;
    QTest::addRow("nine zeros") << "000000000" << true << eikValid;
    // Spaces are removed before the length check, so "291 417 774" counts as nine digits. A string
    // of blanks only is left empty and fails on length.
    QTest::addRow("blanks inside are ignored") << "291 417 774" << true << eikValid;
    QTest::addRow("blanks around") << "  291417774 " << true << eikValid;
    QTest::addRow("13 digits") << "2914177740012" << true << eikValid;
    QTest::addRow("13 digits, second weights") << "2914177740543" << true << eikValid;
    QTest::addRow("13 digits, wrong last digit") << "2914177740013" << false << eikInvalid;
    // The thirteen-digit form is rejected when its first nine digits fail, so the check covers
    // more than the tail.
    QTest::addRow("13 digits, first nine fail") << "2914177750012" << false << eikInvalid;
    // Tabs are not removed. This string is ten characters long and fails on length, while the next
    // one is nine and fails on digits, which shows that length is checked first.
    QTest::addRow("tab inside is not removed") << "2914\t17774" << false << wrongLength;
    QTest::addRow("tab inside, right length") << "291\t17774" << false << eikDigits;
    QTest::addRow("letters") << "29141777A" << false << eikDigits;
    QTest::addRow("10 digits") << "2914177740" << false << wrongLength;
    QTest::addRow("empty") << "" << false << wrongLength;
    QTest::addRow("blanks only") << "   " << false << wrongLength;
}

void TestIdentifiers::checkEIK()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, message);
    // A non-empty start value proves that a message is written even for valid input.
    QString msg = QStringLiteral("untouched");
    QCOMPARE(CheckEIK(text, msg), valid);
    QCOMPARE(msg, message);
}

void TestIdentifiers::checkEGN_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");

    // Going by the row names, months 41 and 42 stand for January and February of a 2000s year,
    // while month 23 must fail on the date.
    QTest::addRow("born 1975") << "7503169269" << true << egnValid;
    QTest::addRow("blanks inside") << "750 316 9269" << true << egnValid;
    QTest::addRow("wrong check digit") << "7503169260" << false << egnInvalid;
    QTest::addRow("remainder 10 gives 0") << "8501020010" << true << egnValid;
    QTest::addRow("month 41 is January 2004") << "0441011235" << true << egnValid;
    QTest::addRow("month 42, 29th in a leap 20yy") << "0442291233" << true << egnValid;
    QTest::addRow("month 42, 29th in 2075") << "7542291230" << false << egnDate;
    // Year 00 with month 02 passes on the 29th only if the year is leap, as 2000 is; the 2001 and
    // 2075 rows fail.
    QTest::addRow("29 February 1900 read as 2000") << "0002291230" << true << egnValid;
    QTest::addRow("29 February 2001") << "0102291233" << false << egnDate;
    QTest::addRow("month 13") << "0113011231" << false << egnDate;
    QTest::addRow("month 23 (before 1900)") << "8523011238" << false << egnDate;
    QTest::addRow("day 32") << "8501321234" << false << egnDate;
    QTest::addRow("day 00") << "8501001234" << false << egnDate;
    QTest::addRow("nine digits") << "750316926" << false << egnLength;
    QTest::addRow("empty") << "" << false << egnLength;
    QTest::addRow("letter") << "75031692A9" << false << egnDigits;
}

void TestIdentifiers::checkEGN()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, message);
    // This starts empty. Every row expects a non-empty message, so a passing row still proves the
    // message was set.
    QString msg;
    QCOMPARE(CheckEGN(text, msg), valid);
    QCOMPARE(msg, message);
}

QTEST_GUILESS_MAIN(TestIdentifiers)
#include "test_identifiers.moc"
