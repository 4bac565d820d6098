/*
 * Unit tests for the free-standing text and utility helpers: Cyrillic-to-Latin transliteration,
 * payment-term translation, IBAN grouping, truncation that keeps characters whole, splitting at a
 * character, code normalisation, PNG resource loading, shell launching, desktop folder lookup, INI
 * reading and popup calendar placement. Data-driven cases use Qt Test's _data functions, whose
 * rows feed the matching test slot through QFETCH. A RecordingLauncher observes shell requests by
 * capturing the calls made while it exists. The calendar test builds a real widget form, so popup
 * positions are checked in the form's coordinates.
 */
#include "foundation/inifile.h"
#include "foundation/options.h"
#include "foundation/texthelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include "support/recordinglauncher.h"
#include <QtTest>
#include <stdexcept>

class TestTextHelpers : public QObject {
    Q_OBJECT
private slots:
    void transliterates_data();
    void transliterates();
    void paymentTermsInEnglish_data();
    void paymentTermsInEnglish();
    void formatsIBAN_data();
    void formatsIBAN();
    void cutsAtACharacter();
    void lengthCutKeepsCharactersWhole_data();
    void lengthCutKeepsCharactersWhole();
    void normalizesCodes();
    void loadsEveryProgramImage_data();
    void loadsEveryProgramImage();
    void missingImageThrows();
    void shellRequestsGoThroughTheLauncher();
    void desktopFolderHasNoTrailingSeparator();
    void readsIniValues();
    void popupCalendarPlacement();
};

void TestTextHelpers::transliterates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("latin");
    // The table is asymmetric for Ц: upper case gives one letter and lower case gives two, so both
    // rows are needed. Ъ becomes a and Ь becomes Y. Digits and punctuation pass through, and
    // letters with no entry (ё, Ё, э, ы) come back as they are.
    QTest::addRow("city") << "Пловдив" << "Plovdiv";
    QTest::addRow("upper-case Ц is C") << "Цена" << "Cena";
    QTest::addRow("lower-case ц is ts") << "цех" << "tseh";
    QTest::addRow("щ") << "щит" << "shtit";
    QTest::addRow("upper multi-letter") << "ЖЧШЩЮЯ" << "ZhChShShtYuYa";
    QTest::addRow("ъ and ь") << "ъгъл, Ьо" << "agal, Yo";
    QTest::addRow("mixed keeps the rest") << "ул. Иван Вазов 12-A, ап.3" << "ul. Ivan Vazov 12-A, ap.3";
    QTest::addRow("letters outside the table") << "ёЁэы" << "ёЁэы";
    QTest::addRow("empty") << "" << "";
}

void TestTextHelpers::transliterates()
{
    QFETCH(QString, text);
    QFETCH(QString, latin);
    QCOMPARE(TransliterateToLatin(text), latin);
}

void TestTextHelpers::paymentTermsInEnglish_data()
{
    QTest::addColumn<QString>("bg");
    QTest::addColumn<QString>("en");
    // Only the listed term strings are translated, and they must match exactly: "10 дни" has no
    // entry, and a capital first letter breaks the match, so both come back unchanged.
    QTest::addRow("1 day") << "1 ден" << "1 day";
    QTest::addRow("2 days") << "2 дни" << "2 days";
    QTest::addRow("3 days") << "3 дни" << "3 days";
    QTest::addRow("1 week") << "1 седмица" << "1 week";
    QTest::addRow("2 weeks") << "2 седмици" << "2 weeks";
    QTest::addRow("1 month") << "1 месец" << "1 month";
    QTest::addRow("other text unchanged") << "10 дни" << "10 дни";
    QTest::addRow("case matters") << "1 Ден" << "1 Ден";
}

void TestTextHelpers::paymentTermsInEnglish()
{
    QFETCH(QString, bg);
    QFETCH(QString, en);
    QCOMPARE(PaymentTermToEnglish(bg), en);
}

void TestTextHelpers::formatsIBAN_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Grouping in fours happens only at exactly 22 characters: that input splits into five groups
    // of four plus a final "78". One character fewer or more returns the text untouched.
    QTest::addRow("22 characters") << "BG80BNBG96611020345678" << "BG80 BNBG 9661 1020 3456 78";
    QTest::addRow("21 characters") << "BG80BNBG9661102034567" << "BG80BNBG9661102034567";
    QTest::addRow("23 characters") << "BG80BNBG966110203456789" << "BG80BNBG966110203456789";
    QTest::addRow("empty") << "" << "";
}

void TestTextHelpers::formatsIBAN()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(FormatIBAN(text), expected);
}

void TestTextHelpers::lengthCutKeepsCharactersWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("kept");
    // The emoji is one character made of two UTF-16 units, so "1234567" plus the emoji is 9 units
    // long. A length of 8 would split the pair, so the whole emoji is dropped and 7 units remain;
    // with 9 it fits. With the emoji first and a length of 1, nothing fits. With a length of 3,
    // the emoji (2 units) and Ж (1 unit) are kept. A length past the end returns the whole text,
    // and 0 returns an empty string.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::addRow("cut inside an emoji drops it whole") << QStringLiteral("1234567") + emoji << 8 << "1234567";
    QTest::addRow("room for the whole emoji") << QStringLiteral("1234567") + emoji << 9 << QStringLiteral("1234567") + emoji;
    QTest::addRow("emoji first, room for one unit") << emoji + QStringLiteral("Ж") << 1 << "";
    QTest::addRow("cut after the emoji") << emoji + QStringLiteral("Жх") << 3 << emoji + QStringLiteral("Ж");
    QTest::addRow("plain letters") << "Бета" << 2 << "Бе";
    QTest::addRow("longer than the text") << "Бета" << 10 << "Бета";
    QTest::addRow("nothing") << "Бета" << 0 << "";
}

void TestTextHelpers::lengthCutKeepsCharactersWhole()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QString, kept);
    QCOMPARE(LeftWhole(text, length), kept);
}

void TestTextHelpers::cutsAtACharacter()
{
    // Both helpers change the string in place and split at the first occurrence, dropping the
    // separator itself. When the character is absent, neither helper changes the text.
    QString before = QStringLiteral("Банка|Bank");
    QString after = before;
    KeepBeforeChar(before, QLatin1Char('|'));
    KeepAfterChar(after, QLatin1Char('|'));
    QCOMPARE(before, QStringLiteral("Банка"));
    QCOMPARE(after, QStringLiteral("Bank"));

    QString first = QStringLiteral("a|b|c");
    KeepAfterChar(first, QLatin1Char('|'));
    QCOMPARE(first, QStringLiteral("b|c")); // the first "|" counts

    QString plain = QStringLiteral("Банка");
    KeepBeforeChar(plain, QLatin1Char('|'));
    KeepAfterChar(plain, QLatin1Char('|'));
    QCOMPARE(plain, QStringLiteral("Банка"));
}

void TestTextHelpers::normalizesCodes()
{
    // Upper-cases the input and drops spaces, tabs and hyphens, so a hand-typed IBAN with mixed
    // separators becomes the compact 22-character form. An empty input gives an empty result.
    QCOMPARE(NormalizeCode(QStringLiteral("bg80 bnbg-9661 1020 3456 78")),
             QStringLiteral("BG80BNBG96611020345678"));
    QCOMPARE(NormalizeCode(QStringLiteral("bg\t123-456 789")), QStringLiteral("BG123456789"));
    QCOMPARE(NormalizeCode(QString()), QString());
}

void TestTextHelpers::loadsEveryProgramImage_data()
{
    QTest::addColumn<QString>("name");
    // One row per image the program loads, each row named after its image so a failure points
    // straight at it.
    for (const char *n : {"ICO_DOWNLOAD", "DOC_ROWS_MAXIMIZE", "DOC_ROW_ADD", "M_CALENDAR",
                          "DOC_ROWS_HEADER", "TICK_RED", "TICK_GREEN", "ICO_SEARCH", "ICO_CLEAR",
                          "ICO_ADD", "ICO_SELECT", "DOC_ROW_REMOVE"})
        QTest::addRow("%s", n) << QString::fromLatin1(n);
}

void TestTextHelpers::loadsEveryProgramImage()
{
    QFETCH(QString, name);
    QPixmap pm;
    // Every image is expected at 16 by 16 pixels whatever width and height are passed, as the 99,
    // 99 arguments show.
    LoadPngResource(pm, name, 99, 99); // the size arguments are not used
    QCOMPARE(pm.size(), QSize(16, 16));
}

void TestTextHelpers::missingImageThrows()
{
    QPixmap pm;
    // An unknown name must raise std::runtime_error and leave the target pixmap untouched, here
    // still null.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, LoadPngResource(pm, QStringLiteral("NO_SUCH_IMAGE")));
    QVERIFY(pm.isNull());
}

void TestTextHelpers::shellRequestsGoThroughTheLauncher()
{
    // The RecordingLauncher on the stack captures requests made while it exists, so nothing is
    // really opened or started. A started program is recorded as program and arguments joined by
    // "|", and the arguments string arrives verbatim, embedded quotes included.
    RecordingLauncher launcher;
    OpenURL(QStringLiteral("https://example.com/help"));
    RunCommand(QStringLiteral("/usr/bin/updater"), QStringLiteral("--quiet \"a b\""));
    QCOMPARE(launcher.urls, QStringList{QStringLiteral("https://example.com/help")});
    QCOMPARE(launcher.started, QStringList{QStringLiteral("/usr/bin/updater|--quiet \"a b\"")});
}

void TestTextHelpers::desktopFolderHasNoTrailingSeparator()
{
    const QString folder = GetDesktopFolder();
    QVERIFY(!folder.isEmpty());
    // The root folder "/" is the only path allowed to end in a separator; any other desktop path
    // must come back without one.
    QVERIFY(folder == QLatin1String("/") || !folder.endsWith(QLatin1Char('/')));
}

void TestTextHelpers::readsIniValues()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zentavor.cnf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file is written with CRLF line ends and UTF-8 Cyrillic to check that both are read
    // correctly. A key missing from the section yields the caller's default, "x".
    f.write("[company]\r\nname=Фирма\r\n");
    f.close();
    IniFile ini(path);
    QCOMPARE(ReadIniString(ini, QStringLiteral("company"), QStringLiteral("name"), QStringLiteral("x")),
             QStringLiteral("Фирма"));
    QCOMPARE(ReadIniString(ini, QStringLiteral("company"), QStringLiteral("missing"), QStringLiteral("x")),
             QStringLiteral("x"));
}

void TestTextHelpers::popupCalendarPlacement()
{
    // The popup is a child of the form, so its pos() is in form coordinates. The form is shown so
    // that isVisible can report true.
    QWidget form;
    form.resize(600, 400);
    auto *dateA = new QLineEdit(&form);
    dateA->setGeometry(100, 200, 80, 20);
    auto *dateB = new QLineEdit(&form);
    dateB->setGeometry(300, 50, 80, 20);
    auto *popup = new QLabel(&form);
    popup->resize(200, 150);
    popup->hide();
    form.show();
    // Holds the field the popup is currently attached to. ShowPopupNear reads it and updates it: a
    // repeat request from the same field hides the popup, and a request from another field moves
    // it there.
    QWidget *current = nullptr;

    // Below, right edges aligned with the anchor.
    QDate d = ShowPopupNear(popup, dateA, dateA, current, QStringLiteral("05.03.2024"), true, false);
    // The text is read day first, so "05.03.2024" is 5 March 2024.
    QCOMPARE(d, QDate(2024, 3, 5));
    QVERIFY(popup->isVisible());
    QCOMPARE(current, dateA);
    // Right-aligned below: x is 100 + 80 - 200 = -20, putting the popup's right edge on the
    // field's right edge, and y is 200 + 20 = 220, just under the field.
    QCOMPARE(popup->pos(), QPoint(100 + 80 - 200, 200 + 20));

    // A second request from the same field hides it.
    d = ShowPopupNear(popup, dateA, dateA, current, QStringLiteral("05.03.2024"), true, false);
    QVERIFY(!popup->isVisible());
    // When the popup is hidden this way, the returned date is today rather than the field's date.
    QCOMPARE(d, QDate::currentDate());

    // Another field: moves there; above and centred; a bad date gives today.
    ShowPopupNear(popup, dateA, dateA, current, QString(), true, false);
    d = ShowPopupNear(popup, dateB, dateB, current, QStringLiteral("31.02.2024"), false, true);
    QVERIFY(popup->isVisible());
    QCOMPARE(current, dateB);
    // Above and centred: x is 300 - 100 = 200, half the popup's 200-pixel width left of the
    // field's x. y is 50 - 150 = -100, so the popup's bottom meets the field's top.
    QCOMPARE(popup->pos(), QPoint(300 - 100, 50 - 150));
    // "31.02.2024" is not a real date, so today is returned.
    QCOMPARE(d, QDate::currentDate());
}

QTEST_MAIN(TestTextHelpers)
#include "test_texthelpers.moc"
