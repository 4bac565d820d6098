// Reading settings.json and zentavor.cnf into the options, and writing values back.
#include "document/settingsloader.h"

#include "foundation/jsondoc.h"
#include "document/numbering.h"
#include "foundation/options.h"
#include "foundation/settingswriter.h"
#include "foundation/textfile.h"
#include "foundation/texthelpers.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "workspace/frmarticlerow.h"
#include "workspace/frmdocument.h"
#include "workspace/menutables.h"
#include "document/settingskeys.h"
#include "online/onlinesettings.h"

#include <QFile>
#include "printing/docprint.h"
#include "printing/printcommands.h"
#include "printing/report/report.h"
#include "support/othersettingscopy.h"
#include "support/recordinglauncher.h"
#include "support/controls.h"
#include <QFileInfo>
#include <QMenu>
#include <QtTest>
#include <sys/resource.h>
#include <csignal>

namespace {

QByteArray fixture(const QString &name)
{
    // The folder comes from a build-time macro, and adjacent string literals join it with
    // "/settings/" before QStringLiteral wraps them. A file that cannot be opened gives an empty
    // array, which then fails the caller's comparisons or, in minimalWith, the assertion that the
    // pair is present.
    QFile f(QStringLiteral(ZENTAVOR_TEST_DATA "/settings/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The minimal document with one "key": value pair of a section replaced (or removed
// when `replacement` is empty).
QByteArray minimalWith(const QByteArray &pair, const QByteArray &replacement)
{
    // Each call rereads minimal.json from disk, so every test edits a fresh copy and earlier edits
    // never leak into it.
    QByteArray doc = fixture(QStringLiteral("minimal.json"));
    // Only the first occurrence of the pair is touched. The pair must occur in the fixture, and
    // Q_ASSERT checks this only in builds where assertions are on.
    const int at = doc.indexOf(pair);
    Q_ASSERT(at >= 0);
    if (replacement.isEmpty()) {
        // Remove the pair and the separator before it.
        int start = at;
        // Walks back from the pair over blanks and newlines until the character before is a comma
        // or an opening brace. Example: in {"a": "1", "b": "2"}, removing "b": "2" stops just
        // after the comma.
        while (start > 0 && doc[start - 1] != ',' && doc[start - 1] != '{')
            --start;
        // Stepping onto the comma removes the separator too, so the example above becomes {"a":
        // "1"}. After an opening brace nothing more is taken.
        if (doc[start - 1] == ',')
            --start;
        doc.remove(start, at + pair.size() - start);
    } else {
        // The replacement may hold several pairs, as settingsSection and lastNumbers use it, so
        // one pair can become many in place.
        doc.replace(at, pair.size(), replacement);
    }
    return doc;
}

QByteArray settingsSection(const QByteArray &extra)
{
    // Inserts the extra pairs right after the doc_type pair, so they land beside it in its
    // section. Any key that the fixture already holds now appears twice, with the fixture's own
    // pair first.
    return minimalWith("\"doc_type\": \"0\"", "\"doc_type\": \"0\", " + extra);
}

QString storedSetting(const TempDataFolder &folder, const QString &section, const QString &key)
{
    // Reads the file from disk, not the document held in memory, so callers see only what a write
    // actually stored.
    const std::optional<JsonValue> doc = JsonValue::parse(folder.read(QStringLiteral("settings.json")));
    const JsonValue *s = doc ? doc->find(section) : nullptr;
    const JsonValue *v = s ? s->find(key) : nullptr;
    // A document that does not parse, or a missing section or key, all give the same "<missing>"
    // text. A comparison against a value can therefore fail but never crash.
    return v ? v->text() : QStringLiteral("<missing>");
}

// Counts the previews of issued documents; nothing is shown.
class PreviewCount : public ReportOutput {
public:
    PreviewCount() { setReportOutput(this); }
    ~PreviewCount() override { setReportOutput(nullptr); }
    void preview(report::Report &, const report::PdfSettings *) override { ++previews; }
    bool print(report::Report &, QString *) override { return true; }
    QString askPdfFileName(const QString &, const QString &) override { return QString(); }
    int previews = 0;
};
} // namespace

// Qt Test runs the private slots in declaration order. init runs before each test function and
// initTestCase once before all of them.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // The expected texts use a comma as the decimal separator ("1,95583", "0,00"), and the
    // Bulgarian strings match the locale set here once for every test.
    void initTestCase() { pinBulgarianLocale(); }
    void init()
    {
        // Each test starts with fresh counters, no held JSON document and no server address, so a
        // value checked afterwards can only come from that test's own read.
        numbering.reset();
        // damagedDocumentsFail and missingRequiredKeyKeepsWhatWasRead check that a failed read
        // leaves this empty, so it must be empty beforehand.
        SettingsStore.SettingsJSON.reset();
        FiscalConnection.ServerAddress.clear();
    }

    void minimalDocumentAddsMissingKeysAndWritesExactBytes();
    void rewrittenKeyMovesToTheEndAndDuplicatesGo();
    void cyrillicValueRoundTrips();
    void byteOrderMarksSelectTheEncoding_data();
    void byteOrderMarksSelectTheEncoding();
    void damagedDocumentsFail_data();
    void damagedDocumentsFail();
    void missingRequiredKeyKeepsWhatWasRead();
    void lastNumbers_data();
    void lastNumbers();
    void valuesOutsideTheirRangeKeepTheStartValue();
    void valueKinds();
    void numbersKeepTheirJsonTextThroughAWrite_data();
    void numbersKeepTheirJsonTextThroughAWrite();
    void accountsAndFiscalAddress();
    void firstOfTwoDuplicateKeysCounts();
    void failedSaveKeepsTheOldFile();
    void damagedSettingsFileBlocksWrites_data();
    void damagedSettingsFileBlocksWrites();
    void noDocumentWritesTheLegacyFile();
    void failedReloadWritesNothing();

    void legacyFileRules();
    void legacyEmptyFileGivesDefaults();
    void legacyBadLastNumberFails();

    void windowCaptionAndWarnings();
    void reloadingKeepsOneSetOfAccounts();

    void aKeyAddedToTheTableIsReadAndWritten();
    void valuesWithoutMeaningTakeTheDefault_data();
    void valuesWithoutMeaningTakeTheDefault();
    void windowStartsWithDefaultsForValuesWithoutMeaning();
    void writersTakeTheirKeysFromTheTable();
    void windowShowsTheReadersWarning();
    void onlineAddressesAreReadFromBothFiles();
    void refusedChoiceIsNotSavedByALaterWrite_data();
    void refusedChoiceIsNotSavedByALaterWrite();

private:
    // The counters the readers fill, as a window's would be.
    TNumbering numbering;
};

void TestSettings::minimalDocumentAddsMissingKeysAndWritesExactBytes()
{
    // The reader completes missing keys in memory only. The byte comparison after the read proves
    // it wrote nothing, and the first write then stores the whole completed document.
    TempDataFolder folder;
    RecordingMessageSink sink;
    const QByteArray original = fixture(QStringLiteral("minimal.json"));
    QVERIFY(folder.write(QStringLiteral("settings.json"), original));
    TWindowSettings w;
    QString failure;
    QVERIFY2(ReadSettingsDocument(DataFiles.SettingsFileName, w, numbering, &failure), qPrintable(failure));
    QCOMPARE(SystemOptions.CompanyName, QStringLiteral("Тест ООД"));
    QCOMPARE(w.docNumber, QStringLiteral("42"));
    QCOMPARE(FiscalConnection.ServerAddress, QStringLiteral("http://localhost:8001/"));
    QCOMPARE(OptionFlags.BarcodeType, 5);
    // Nothing reaches the disk until the first write.
    QCOMPARE(folder.read(QStringLiteral("settings.json")), original);

    // Set by hand because the reader is called directly here. windowCaptionAndWarnings shows that
    // the window ends up with this flag set after a good read.
    SettingsStore.SettingsAreJSON = true;
    QVERIFY(WriteSetting(QStringLiteral("settings"), QStringLiteral("print_copies"), QStringLiteral("3")));
    // The expected fixture fixes the exact output: compact pairs, the written key's position and
    // the line ending. Any change to the writer's formatting shows up here.
    QCOMPARE(folder.read(QStringLiteral("settings.json")), fixture(QStringLiteral("minimal-after-write.expected")));
}

void TestSettings::rewrittenKeyMovesToTheEndAndDuplicatesGo()
{
    TempDataFolder folder;
    // The document is parsed and installed in memory without any file, so the write produces the
    // whole file from it. print_copies occurs twice, first as a number and then as a string.
    SettingsStore.SettingsJSON = std::make_unique<JsonValue>(
        *JsonValue::parse(QByteArray(R"({"company":{},"settings":{"a":"1","print_copies":1,"b":"2","print_copies":"7"},"fiscal_device":{}})")));
    SettingsStore.SettingsAreJSON = true;
    // The second identical write checks that rewriting an existing key still leaves one pair. The
    // expected bytes show both old pairs gone and a single string pair appended last in its
    // section, followed by CRLF.
    QVERIFY(WriteSetting(QStringLiteral("settings"), QStringLiteral("print_copies"), QStringLiteral("3")));
    QVERIFY(WriteSetting(QStringLiteral("settings"), QStringLiteral("print_copies"), QStringLiteral("3")));
    QCOMPARE(folder.read(QStringLiteral("settings.json")),
             QByteArray(R"({"company":{},"settings":{"a":"1","b":"2","print_copies":"3"},"fiscal_device":{}})" "\r\n"));
    // A section the document lacks is not created.
    QVERIFY(!WriteSetting(QStringLiteral("other"), QStringLiteral("x"), QStringLiteral("1")));
}

void TestSettings::cyrillicValueRoundTrips()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    QVERIFY(folder.write(QStringLiteral("settings.json"), fixture(QStringLiteral("minimal.json"))));
    TWindowSettings w;
    QVERIFY(ReadSettingsDocument(DataFiles.SettingsFileName, w, numbering));
    SettingsStore.SettingsAreJSON = true;
    // The value mixes Cyrillic, the numero sign, a slash, a quote, a tab and a Latin accented
    // letter, so every escaping rule of the writer is hit.
    const QString value = QStringLiteral("Оферта № 5 / \"бърза\"\té");
    QVERIFY(WriteSetting(QStringLiteral("settings"), QStringLiteral("tdocument_text"), value));
    const QByteArray bytes = folder.read(QStringLiteral("settings.json"));
    QVERIFY(bytes.contains(R"("tdocument_text":"\u041E\u0444\u0435\u0440\u0442\u0430 \u2116 5 \/ \"\u0431\u044A\u0440\u0437\u0430\"\t\u00E9")"));
    TWindowSettings again;
    QVERIFY(ReadSettingsDocument(DataFiles.SettingsFileName, again, numbering));
    // The reread value must equal the original character for character, which proves the reader
    // undoes each escape.
    QCOMPARE(SystemOptions.TradeDocumentText, value);
}

void TestSettings::byteOrderMarksSelectTheEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The fixture is UTF-8 on disk. It is decoded once and re-encoded for each row, so all rows
    // carry the same content.
    const QString text = QString::fromUtf8(fixture(QStringLiteral("minimal.json")));
    QTest::addRow("UTF-8 with mark") << encodeText(text, TextEncoding::Utf8Bom);
    QTest::addRow("UTF-16 LE") << encodeText(text, TextEncoding::Utf16LE);
    QTest::addRow("UTF-16 BE") << encodeText(text, TextEncoding::Utf16BE);
    // This row has no byte order mark. The reader must still decode it as Windows-1251 for the
    // Cyrillic comparisons to hold.
    QTest::addRow("Windows-1251, no mark") << encodeText(text, TextEncoding::Windows1251);
}

void TestSettings::byteOrderMarksSelectTheEncoding()
{
    QFETCH(QByteArray, bytes);
    TempDataFolder folder;
    RecordingMessageSink sink;
    QVERIFY(folder.write(QStringLiteral("settings.json"), bytes));
    TWindowSettings w;
    QString failure;
    QVERIFY2(ReadSettingsDocument(DataFiles.SettingsFileName, w, numbering, &failure), qPrintable(failure));
    // Both checked fields hold Cyrillic text, so a wrong decoding fails here even when the JSON
    // structure parses.
    QCOMPARE(SystemOptions.CompanyName, QStringLiteral("Тест ООД"));
    QCOMPARE(SystemOptions.CompanyBANK, QStringLiteral("БНБ"));
}

void TestSettings::damagedDocumentsFail_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each row must make the read fail: nothing usable, a top-level value that is not an object,
    // bad syntax, a cut-off or trailing text, no settings section, or nesting two million arrays
    // deep.
    QTest::addRow("empty file") << QByteArray();
    QTest::addRow("blanks only") << QByteArray(" \r\n\t ");
    QTest::addRow("array") << QByteArray("[{\"company\":{}}]");
    QTest::addRow("string") << QByteArray("\"settings\"");
    QTest::addRow("number") << QByteArray("42");
    QTest::addRow("syntax error") << QByteArray("{\"company\": {\"number\": \"1\",}}");
    // Cutting at byte 300 assumes the fixture is longer than that, so the object is left unclosed.
    QTest::addRow("cut short") << fixture(QStringLiteral("minimal.json")).left(300);
    QTest::addRow("text after the object") << fixture(QStringLiteral("minimal.json")) + "x";
    QTest::addRow("no settings section") << QByteArray(R"({"company":{"number":"1"}})");
    QTest::addRow("arrays two million deep under company")
        << QByteArray(R"({"company":)") + QByteArray(2'000'000, '[') + QByteArray(2'000'000, ']') + "}";
}

void TestSettings::damagedDocumentsFail()
{
    QFETCH(QByteArray, bytes);
    TempDataFolder folder;
    RecordingMessageSink sink;
    QVERIFY(folder.write(QStringLiteral("settings.json"), bytes));
    TWindowSettings w;
    // A failed read must not install any document. Otherwise later writes would save a half-read
    // or rejected document over the file.
    QVERIFY(!ReadSettingsDocument(DataFiles.SettingsFileName, w, numbering));
    QVERIFY(!SettingsStore.SettingsJSON);
}

void TestSettings::missingRequiredKeyKeepsWhatWasRead()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    // Removes company.place. The read then reports that key by its dotted section.key name.
    QVERIFY(folder.write(QStringLiteral("settings.json"), minimalWith("\"place\": \"София\"", "")));
    TWindowSettings w;
    QString failure;
    QVERIFY(!ReadSettingsDocument(DataFiles.SettingsFileName, w, numbering, &failure));
    QVERIFY(failure.contains(QStringLiteral("company.place")));
    // Keys are read in table order and the read stops at the first missing required key. Fields
    // before it keep the file's values, and fields after it keep what they held, here empty.
    QCOMPARE(SystemOptions.CompanyFace, QStringLiteral("Иван Петров")); // read before the gap
    QCOMPARE(SystemOptions.CompanyNameEN, QString());                   // after it: not reached
    QVERIFY(!SettingsStore.SettingsJSON);
}

void TestSettings::lastNumbers_data()
{
    // An empty pair means the last_number pair is removed rather than replaced. The other columns
    // give the read result, the text expected in slot 0 and the count of window warnings.
    QTest::addColumn<QByteArray>("pair");   // replaces "last_number": "0000000041"
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("next");
    QTest::addColumn<int>("warnings");
    QTest::addRow("missing") << QByteArray() << true << "1" << 0;
    QTest::addRow("leading zeros") << QByteArray("\"last_number\": \"000123\"") << true << "124" << 0;
    // Ten nines still read, and the next number becomes "10000000000" with one warning about more
    // than ten digits. Twenty nines go beyond 64 bits and make the read fail.
    QTest::addRow("ten nines") << QByteArray("\"last_number\": \"9999999999\"") << true << "10000000000" << 1;
    QTest::addRow("as a JSON number") << QByteArray("\"last_number\": 77") << true << "78" << 0;
    // A letter, an empty text or an overflowing value makes the read fail, and slot 0 keeps its
    // start value "1".
    QTest::addRow("with a letter") << QByteArray("\"last_number\": \"12a\"") << false << "1" << 0;
    QTest::addRow("empty") << QByteArray("\"last_number\": \"\"") << false << "1" << 0;
    QTest::addRow("beyond 64 bits") << QByteArray("\"last_number\": \"99999999999999999999\"") << false << "1" << 0;
}

void TestSettings::lastNumbers()
{
    QFETCH(QByteArray, pair);
    QFETCH(bool, ok);
    QFETCH(QString, next);
    QFETCH(int, warnings);
    TempDataFolder folder;
    RecordingMessageSink sink;
    // A missing last_number is not a failure: the series simply starts at "1". Leading zeros are
    // dropped, so "000123" gives "124".
    const QByteArray doc = pair.isEmpty() ? minimalWith("\"last_number\": \"0000000041\"", "")
                                          : minimalWith("\"last_number\": \"0000000041\"", pair);
    QVERIFY(folder.write(QStringLiteral("settings.json"), doc));
    TWindowSettings w;
    QCOMPARE(ReadSettingsDocument(DataFiles.SettingsFileName, w, numbering), ok);
    QCOMPARE(numbering.LastNumbers[0], next);
    // Slot 3 is not fed by last_number, so it must stay "1" in every row.
    QCOMPARE(numbering.LastNumbers[3], QStringLiteral("1"));
    // The reading reports the warning; the window shows it.
    QVERIFY(sink.messages.isEmpty());
    // The reader collects warnings in the window settings and does not show them.
    // windowShowsTheReadersWarning checks that the window later passes the same text to the sink.
    QCOMPARE(w.warnings.size(), warnings);
    if (warnings)
        QCOMPARE(w.warnings.first(), QStringLiteral("Внимание! Номерът на документа е с повече от 10 цифри!"));
}

void TestSettings::valuesOutsideTheirRangeKeepTheStartValue()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    // Every value here is outside its allowed set: doc_type 8, input_on_focus 7, payment_method 9,
    // vat_percent 4 and system_language 2.
    QByteArray doc = minimalWith("\"doc_type\": \"0\"", "\"doc_type\": \"8\", \"input_on_focus\": \"7\"");
    doc.replace("\"payment_method\": \"1\"", "\"payment_method\": \"9\"");
    doc.replace("\"vat_percent\": \"0\"", "\"vat_percent\": \"4\"");
    doc.replace("\"system_language\": \"1\"", "\"system_language\": \"2\"");
    QVERIFY(folder.write(QStringLiteral("settings.json"), doc));
    // Start values first, then InputOnFocus moved off its start value. The expected 0 afterwards
    // shows the start value, not the value held just before the read.
    SystemOptions.setStartValues();
    SystemOptions.InputOnFocus = 1;
    TWindowSettings w;
    // The window's own field is preset. The expected btProtocol shows that a rejected doc_type
    // leaves that field as it was.
    w.docType = btProtocol;
    QVERIFY(ReadSettingsDocument(DataFiles.SettingsFileName, w, numbering));
    QCOMPARE(w.docType, btProtocol);
    QCOMPARE(SystemOptions.PaymentMethod, 0);
    QCOMPARE(SystemOptions.VATPercent, 0);
    QCOMPARE(SystemOptions.SystemLanguage, slBG);
    QCOMPARE(SystemOptions.InputOnFocus, 0);
    // The file is not corrected.
    QCOMPARE(folder.read(QStringLiteral("settings.json")), doc);
}

void TestSettings::valueKinds()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    // Covers each kind of JSON value the reader may meet: a bare number, a boolean, strings that
    // are not exactly "1", a second doc_type, decimal numbers, null and a hexadecimal text.
    QByteArray doc = settingsSection("\"print_copies\": 3, \"prices_with_vat\": true, \"print_barcodes\": \"01\", "
                                     "\"new_row_enter\": \"1\", \"doc_type\": \"5\", \"fixing_1\": 1.95583, "
                                     "\"fixing_2\": 3.0, \"row2_text\": null, \"barcode_type\": \"0x0F\"");
    QVERIFY(folder.write(QStringLiteral("settings.json"), doc));
    TWindowSettings w;
    QString failure;
    QVERIFY2(ReadSettingsDocument(DataFiles.SettingsFileName, w, numbering, &failure), qPrintable(failure));
    QCOMPARE(w.printCopies, 3);
    // A JSON true does not switch the option on; neither does the text "01". Only the text "1", as
    // in new_row_enter, sets the flag and its menu tick.
    QVERIFY(!OptionFlags.PricesWithVAT);
    QVERIFY(!w.ticks.value(QStringLiteral("miPricesWithVAT")));
    QVERIFY(!OptionFlags.PrintBarcodes);
    QVERIFY(OptionFlags.NewRowEnter);
    QVERIFY(w.ticks.value(QStringLiteral("miNewRowEnter")));
    // settingsSection puts the extra doc_type "5" after the fixture's "0". The first pair wins,
    // and "0" reads as btInvoice.
    QCOMPARE(w.docType, btInvoice); // the first doc_type counts
    // A JSON number is kept as text in local form: 1.95583 becomes "1,95583" and 3.0 becomes "3".
    // A null becomes the text "null" rather than empty.
    QCOMPARE(SystemOptions.Fixings[1], QStringLiteral("1,95583"));
    QCOMPARE(SystemOptions.Fixings[2], QStringLiteral("3"));
    QCOMPARE(SystemOptions.Fixings[0], QString());
    QCOMPARE(SystemOptions.Row2Text, QStringLiteral("null"));
    // The text "0x0F" is taken as hexadecimal, giving 15.
    QCOMPARE(OptionFlags.BarcodeType, 15);

    // A fractional digit count, whether a JSON number or a text with a comma, makes the whole read
    // fail rather than being rounded.
    for (const QByteArray &digits : {QByteArray("\"price_digits\": 2.5"), QByteArray("\"price_digits\": \"2,5\"")}) {
        QVERIFY(folder.write(QStringLiteral("settings.json"), minimalWith("\"price_digits\": 2", digits)));
        TWindowSettings bad;
        QVERIFY2(!ReadSettingsDocument(DataFiles.SettingsFileName, bad, numbering), digits.constData());
    }
}

void TestSettings::numbersKeepTheirJsonTextThroughAWrite_data()
{
    QTest::addColumn<QByteArray>("locale"); // the C library's, as the application object sets it
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QString>("shown"); // the rate as the reading takes it
    // The C library locale decides whether standard number conversion expects a comma or a point.
    // Running each number under both locales shows that the reading and the rewrite do not depend
    // on it.
    for (const QByteArray &locale : {QByteArray("bg_BG.UTF-8"), QByteArray("C.UTF-8")}) {
        QTest::addRow("fraction, %s", locale.constData()) << locale << QByteArray("1.95583") << "1,95583";
        QTest::addRow("whole with fraction, %s", locale.constData()) << locale << QByteArray("3.0") << "3";
        // An exponent form is read as the value 0.001 and shown in local form as "0,001", yet the
        // file must keep the text "1e-3".
        QTest::addRow("exponent, %s", locale.constData()) << locale << QByteArray("1e-3") << "0,001";
        QTest::addRow("negative, %s", locale.constData()) << locale << QByteArray("-0.5") << "-0,5";
    }
}

// A ready-made file may hold a rate as a JSON number. Writing any other key keeps the
// number as the file wrote it, and the file still reads.
void TestSettings::numbersKeepTheirJsonTextThroughAWrite()
{
    QFETCH(QByteArray, locale);
    QFETCH(QByteArray, number);
    QFETCH(QString, shown);
    // The scope sets the C library locale for this function and puts it back when it ends.
    const CLocaleScope scope(locale);
    // A missing locale fails the test rather than skipping it, so a run on such a system cannot
    // pass without this check.
    QVERIFY2(scope.ok(), "the system lacks the locale " + locale);
    TempDataFolder folder;
    RecordingMessageSink sink;
    QVERIFY(folder.write(QStringLiteral("settings.json"), settingsSection("\"fixing_1\": " + number)));
    TWindowSettings w;
    QString failure;
    QVERIFY2(ReadSettingsDocument(DataFiles.SettingsFileName, w, numbering, &failure), qPrintable(failure));
    QCOMPARE(SystemOptions.Fixings[1], shown);
    SettingsStore.SettingsAreJSON = true;
    // print_barcodes moves to the end of its section on writing. That leaves fixing_1 followed by
    // another pair, which is why the check looks for a trailing comma.
    QVERIFY(WriteSetting(QStringLiteral("settings"), QStringLiteral("print_barcodes"), QStringLiteral("1")));
    const QByteArray written = folder.read(QStringLiteral("settings.json"));
    // The compact writer puts no space after the colon, and the number text must match what the
    // file held byte for byte.
    QVERIFY2(written.contains("\"fixing_1\":" + number + ","), written.constData());
    QVERIFY(JsonValue::parse(written));
    TWindowSettings again;
    // The second read proves the rewritten file still parses and gives the same shown rate, and
    // that the written flag took effect.
    QVERIFY2(ReadSettingsDocument(DataFiles.SettingsFileName, again, numbering, &failure), qPrintable(failure));
    QCOMPARE(SystemOptions.Fixings[1], shown);
    QVERIFY(OptionFlags.PrintBarcodes);
    QCOMPARE(sink.messages, QStringList());
}

void TestSettings::accountsAndFiscalAddress()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    // An empty iban and a set iban_english leave only the English-side account.
    QByteArray doc = minimalWith("\"iban\": \"BG80BNBG96611020345678\"", "\"iban\": \"\"");
    doc.replace("\"iban_english\": \"BG80BNBG96611020345678\"", "\"iban_english\": \"BG18RZBB91550123456789\"");
    // Relies on the fixture ending with a closed section, a newline and the closing brace. It puts
    // a fiscal_device section last, with a port as a JSON number and a key the reader does not
    // use.
    doc.replace("\n  }\n}", "\n  },\n  \"fiscal_device\": {\"server\": \"10.0.0.5\", \"port\": 4444, \"money_in\": \"5\"}\n}");
    QVERIFY(folder.write(QStringLiteral("settings.json"), doc));
    TWindowSettings w;
    QString failure;
    QVERIFY2(ReadSettingsDocument(DataFiles.SettingsFileName, w, numbering, &failure), qPrintable(failure));
    // The English account is shown with its bank in parentheses and no space. The legacy and
    // Bulgarian forms elsewhere put a space before the parenthesis.
    QCOMPARE(w.accounts.lines(), QStringList{QStringLiteral("BG18RZBB91550123456789(BNB)")});
    const auto *account = w.accounts.objectAs<TAccountObject>(0);
    QVERIFY(account);
    QCOMPARE(account->BIC, QStringLiteral("BNBGBGSD"));
    QCOMPARE(FiscalConnection.ServerAddress, QStringLiteral("http://10.0.0.5:4444/"));
    // Pairs nobody reads stay, the missing ones are appended after them.
    const JsonValue *fiscal = SettingsStore.SettingsJSON->find(QStringLiteral("fiscal_device"));
    QStringList names;
    // Member order in the held document shows how completion works: the file's own pairs stay in
    // place, money_in included, and each missing key is appended after them.
    for (const JsonMember &m : fiscal->members())
        names << m.name;
    QCOMPARE(names, QStringList({"server", "port", "money_in", "library_id", "print_invoice", "print_long_names",
                                 "unique_sale_number"}));
}

void TestSettings::firstOfTwoDuplicateKeysCounts()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    // Two name pairs are placed where the fixture's single one was. The expected value shows that
    // the first one counts.
    QVERIFY(folder.write(QStringLiteral("settings.json"),
                         minimalWith("\"name\": \"Тест ООД\",", "\"name\": \"Първо ООД\", \"name\": \"Второ ООД\",")));
    TWindowSettings w;
    QVERIFY(ReadSettingsDocument(DataFiles.SettingsFileName, w, numbering));
    QCOMPARE(SystemOptions.CompanyName, QStringLiteral("Първо ООД"));
    // A write leaves exactly one pair of that name.
    SettingsStore.SettingsAreJSON = true;
    QVERIFY(WriteSetting(QStringLiteral("company"), QStringLiteral("name"), QStringLiteral("Трето ООД")));
    const QByteArray bytes = folder.read(QStringLiteral("settings.json"));
    // The counted text includes the colon and no space, which matches the compact form of a
    // written file. One hit means the write dropped both duplicates and appended one pair.
    QCOMPARE(bytes.count("\"name\":"), 1);
}

void TestSettings::failedSaveKeepsTheOldFile()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    const QByteArray original = fixture(QStringLiteral("minimal.json"));
    QVERIFY(folder.write(QStringLiteral("settings.json"), original));
    TWindowSettings w;
    QVERIFY(ReadSettingsDocument(DataFiles.SettingsFileName, w, numbering));
    SettingsStore.SettingsAreJSON = true;

    // A disk that takes no more than a few bytes per file: the save fails midway.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // 64 bytes is far below the size of the settings document, so the save fails partway through
    // writing.
    small.rlim_cur = 64;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // A value whose caller tells no one (the last cash amount) is kept for the next write.
    const bool written = WriteSetting(QStringLiteral("settings"), QStringLiteral("last_number"), QStringLiteral("42"),
                                      nullptr, SettingRetry::WithNextWrite);
    // Restored before any check. A failing QVERIFY returns from the function, and the small limit
    // would then stay in force for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(!written);
    // The old file is byte-identical after the failed save. The folder listing also shows that no
    // partial or extra file was left beside it.
    QCOMPARE(folder.read(QStringLiteral("settings.json")), original);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("settings.json")});

    // The value stayed in memory and goes out with the next successful write.
    QVERIFY(WriteSetting(QStringLiteral("settings"), QStringLiteral("direct_print"), QStringLiteral("1")));
    const QByteArray bytes = folder.read(QStringLiteral("settings.json"));
    QVERIFY(bytes.contains("\"last_number\":\"42\""));
    QVERIFY(bytes.endsWith("\"direct_print\":\"1\"},\"fiscal_device\":{\"library_id\":\"1\",\"server\":\"localhost\","
                           "\"port\":\"8001\",\"print_invoice\":\"0\",\"print_long_names\":\"0\",\"unique_sale_number\":\"0\"}}\r\n"));
}

void TestSettings::damagedSettingsFileBlocksWrites_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Both rows fail to read: one stops after the first key, the other nests too deep. Either way
    // the window's start must refuse all writes.
    QTest::addRow("cut short") << QByteArray("{\"company\":");
    QTest::addRow("arrays two million deep under company")
        << QByteArray(R"({"company":)") + QByteArray(2'000'000, '[') + QByteArray(2'000'000, ']') + "}";
}

void TestSettings::damagedSettingsFileBlocksWrites()
{
    QFETCH(QByteArray, bytes);
    TempDataFolder folder;
    RecordingMessageSink sink;
    QVERIFY(folder.write(QStringLiteral("settings.json"), bytes));
    // Building the window reads the settings. The panel and label show the damage before any user
    // action.
    TfrmDocument window;
    QVERIFY(control<QFrame>(&window, "pnlWarning")->isVisibleTo(&window));
    QCOMPARE(control<ClickableLabel>(&window, "Label1")->text(), QStringLiteral("Файлът с настройки е повреден."));
    QVERIFY(!SettingsStore.SettingsAreJSON);
    // Preset to Written, so the Damaged result proves that the call itself set the status.
    SettingsWriteStatus status = SettingsWriteStatus::Written;
    QVERIFY(!WriteSetting(QStringLiteral("settings"), QStringLiteral("last_number"), QStringLiteral("5"), &status));
    QCOMPARE(status, SettingsWriteStatus::Damaged);
    // A menu switch says what is wrong: the file, not the folder.
    sink.messages.clear();
    // Triggering a menu switch writes its key. The message names the damaged file rather than a
    // folder that refuses writing.
    window.findChild<QAction *>(QStringLiteral("miDirectPrint"))->trigger();
    QCOMPARE(sink.messages, QStringList{QStringLiteral("Настройката не беше записана. Файлът с настройки е повреден.")});
    // A refused write does not fall back to creating the legacy file, and the damaged bytes stay
    // untouched for a hand repair.
    QVERIFY(!QFile::exists(DataFiles.ConfigFileName));
    QCOMPARE(folder.read(QStringLiteral("settings.json")), bytes);
}

void TestSettings::noDocumentWritesTheLegacyFile()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    // With no settings.json the window runs without a JSON document. The following write therefore
    // goes to the legacy file and never creates settings.json.
    TfrmDocument window;
    QVERIFY(WriteSetting(QStringLiteral("settings"), QStringLiteral("print_copies"), QStringLiteral("3")));
    QVERIFY(!QFile::exists(DataFiles.SettingsFileName));
    // The write that creates the file brings the start values the file's defaults would
    // not give back; later writes add only their own key.
    QCOMPARE(folder.read(QStringLiteral("zentavor.cnf")),
             QByteArray("[settings]\r\nmeasure_id=0\r\nnew_row_enter=1\r\nprint_copies=3\r\n"
                        "[fiscal_device]\r\nserial_number=1\r\n"));
    QVERIFY(WriteSetting(QStringLiteral("settings"), QStringLiteral("direct_print"), QStringLiteral("1")));
    // The second write appends only its own line at the end of its section, before the next
    // section header.
    QCOMPARE(folder.read(QStringLiteral("zentavor.cnf")),
             QByteArray("[settings]\r\nmeasure_id=0\r\nnew_row_enter=1\r\nprint_copies=3\r\ndirect_print=1\r\n"
                        "[fiscal_device]\r\nserial_number=1\r\n"));
}

void TestSettings::failedReloadWritesNothing()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    RecordingLauncher launcher;
    // The window starts from a good document, so the JSON flag is set before the file is damaged.
    QVERIFY(folder.copyFixture(QStringLiteral("settings/minimal.json"), QStringLiteral("settings.json")));
    TfrmDocument window;
    QVERIFY(SettingsStore.SettingsAreJSON);
    // The file is damaged while the program runs; the user clicks "reload".
    QVERIFY(folder.write(QStringLiteral("settings.json"), "{\"company\""));
    // Label1Click reloads the settings. A failed reload must show the damage and, as the launcher
    // record shows, open the configuration page once.
    window.Label1Click();
    QVERIFY(control<QFrame>(&window, "pnlWarning")->isVisibleTo(&window));
    QCOMPARE(control<ClickableLabel>(&window, "Label1")->text(), QStringLiteral("Файлът с настройки е повреден."));
    QCOMPARE(launcher.urls, QStringList{ConfigurationPageURL()});
    // Once the reload has failed, writes stop even though a good document was held before. Neither
    // the damaged file nor a new legacy file is written.
    QVERIFY(!WriteSetting(QStringLiteral("settings"), QStringLiteral("last_number"), QStringLiteral("43")));
    QCOMPARE(folder.read(QStringLiteral("settings.json")), QByteArray("{\"company\""));
    QVERIFY(!QFile::exists(DataFiles.ConfigFileName));
}

void TestSettings::legacyFileRules()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    // The text mixes upper-case section and key names, blanks around "=", double and single
    // quotes, a hex value, a non-numeric digit count, a $-prefixed number and a rows_in_document
    // placed under [settings].
    const QString text = QStringLiteral(
        "[COMPANY]\r\n"
        "Name = \"Тест ООД\"\r\n"
        "address='гр. София'\r\n"
        "payment_method=0x2\r\n"
        "iban=BG80BNBG96611020345678\r\nbank=БНБ\r\nbic=BNBGBGSD\r\n"
        "[settings]\r\n"
        "rows_in_document=5\r\n"
        "doc_type=2\r\n"
        "price_digits=0x3\r\n"
        "quantity_digits=three\r\n"
        "measure_id=$10\r\n"
        "last_number=0041\r\n"
        "last_number_offer=9\r\n"
        "company_register_global=0\r\n"
        "new_row_enter=1\r\n"
        "[fiscal_device]\r\n"
        "server=192.168.0.2\r\n");
    // Stored as UTF-16 LE, so the reader must detect that encoding, and the later write must keep
    // it.
    QVERIFY(folder.write(QStringLiteral("zentavor.cnf"), encodeText(text, TextEncoding::Utf16LE)));
    TWindowSettings w;
    QString failure;
    QVERIFY2(ReadLegacyDocument(DataFiles.ConfigFileName, w, numbering, &failure), qPrintable(failure));
    QCOMPARE(SystemOptions.CompanyName, QStringLiteral("Тест ООД"));
    QCOMPARE(SystemOptions.CompanyAddress, QStringLiteral("гр. София"));
    QCOMPARE(SystemOptions.PaymentMethod, 2);
    // rows_in_document under [settings] is ignored, and the count keeps 1. The legacy file keeps
    // this key under [company] only.
    QCOMPARE(SystemOptions.RowsInDocument, 1); // only read from [company]
    // price_digits "0x3" reads as 3 and sets both the print decimals and the currency decimals.
    // quantity_digits "three" does not fail the read and gives 2.
    QCOMPARE(SystemOptions.PriceDecimalsForPrint, 3);
    QCOMPARE(AppFormatSettings.CurrencyDecimals, 3);
    QCOMPARE(SystemOptions.QuantityDecimals, 2);
    // "$10" is taken as hexadecimal, giving 16.
    QCOMPARE(SystemOptions.MeasureID, 16);
    QCOMPARE(w.docType, btDebit);
    // last_number 0041 gives 42. last_number_offer 9 gives 10 in slot 6, and slot 3 stays at its
    // start.
    QCOMPARE(w.docNumber, QStringLiteral("42")); // kinds 0 to 2 share slot 0
    QCOMPARE(numbering.LastNumbers[6], QStringLiteral("10"));
    QCOMPARE(numbering.LastNumbers[3], QStringLiteral("1"));
    QVERIFY(!OptionFlags.CompanyRegisterGlobal);
    // company_register_global=0 ticks the local register item and clears the global one.
    QVERIFY(w.ticks.value(QStringLiteral("miCompanyRegisterLocal")));
    QVERIFY(!w.ticks.value(QStringLiteral("miCompanyRegisterGlobal")));
    QVERIFY(OptionFlags.NewRowEnter);
    QCOMPARE(w.accounts.lines(), QStringList{QStringLiteral("BG80BNBG96611020345678 (БНБ)")});
    // Without a port key the address uses 8001.
    QCOMPARE(FiscalConnection.ServerAddress, QStringLiteral("http://192.168.0.2:8001/"));
    QVERIFY(sink.messages.isEmpty());

    // A write goes into the same file, which stays UTF-16.
    QVERIFY(WriteSetting(QStringLiteral("settings"), QStringLiteral("last_number"), QStringLiteral("42")));
    TextFile back;
    QVERIFY(readTextFile(DataFiles.ConfigFileName, back));
    QCOMPARE(back.encoding, TextEncoding::Utf16LE);
    QVERIFY(back.lines.contains(QStringLiteral("last_number=42")));
    QVERIFY(!back.lines.contains(QStringLiteral("last_number=0041")));
}

void TestSettings::legacyEmptyFileGivesDefaults()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    QVERIFY(folder.write(QStringLiteral("zentavor.cnf"), QByteArray()));
    // Both options are set away from their defaults first, so the expected 70 and Bulgarian prove
    // that an empty file resets them rather than keeping them.
    SystemOptions.MeasureID = 0;
    SystemOptions.SystemLanguage = slEN;
    TWindowSettings w;
    QVERIFY(ReadLegacyDocument(DataFiles.ConfigFileName, w, numbering));
    QCOMPARE(SystemOptions.MeasureID, 70);
    QCOMPARE(SystemOptions.SystemLanguage, slBG);
    QCOMPARE(SystemOptions.CurrencyRowTotalDecimals, 2);
    QVERIFY(OptionFlags.CompanyRegisterGlobal && OptionFlags.CheckClient && OptionFlags.CheckClientNumber);
    QVERIFY(!OptionFlags.PricesWithVAT);
    // Every series starts at "1" when no last_number key exists.
    for (const QString &n : numbering.LastNumbers)
        QCOMPARE(n, QStringLiteral("1"));
    QCOMPARE(FiscalConnection.ServerAddress, QStringLiteral("http://localhost:8001/"));
    QVERIFY(w.accounts.isEmpty());
    QVERIFY(sink.messages.isEmpty());
}

void TestSettings::legacyBadLastNumberFails()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    RecordingLauncher launcher;
    // An empty last_number makes the legacy read fail, just as an empty value does in
    // settings.json.
    const QByteArray damaged = "[company]\r\nname=Firma\r\n[settings]\r\nlast_number=\r\n";
    QVERIFY(folder.write(QStringLiteral("zentavor.cnf"), damaged));
    TfrmDocument window;
    QVERIFY(control<QFrame>(&window, "pnlWarning")->isVisibleTo(&window));
    QCOMPARE(control<ClickableLabel>(&window, "Label1")->text(), QStringLiteral("Файлът с настройки е повреден."));
    // The company name, read before the failing key, stays set.
    QCOMPARE(SystemOptions.CompanyName, QStringLiteral("Firma"));
    // Like a damaged settings.json it takes no writes.
    SettingsWriteStatus status = SettingsWriteStatus::Written;
    QVERIFY(!WriteSetting(QStringLiteral("settings"), QStringLiteral("last_number"), QStringLiteral("5"), &status));
    QCOMPARE(status, SettingsWriteStatus::Damaged);
    QCOMPARE(folder.read(QStringLiteral("zentavor.cnf")), damaged);
    // Mended by hand and reloaded: writes go in again.
    const QByteArray mended = "[company]\r\nname=Firma\r\n[settings]\r\nlast_number=4\r\n";
    QVERIFY(folder.write(QStringLiteral("zentavor.cnf"), mended));
    window.Label1Click();
    QVERIFY(!control<QFrame>(&window, "pnlWarning")->isVisibleTo(&window));
    QVERIFY(WriteSetting(QStringLiteral("settings"), QStringLiteral("last_number"), QStringLiteral("5")));
    // The write rewrites only the last_number line. Section order, other lines and CRLF endings
    // stay as they were.
    QCOMPARE(folder.read(QStringLiteral("zentavor.cnf")), QByteArray("[company]\r\nname=Firma\r\n[settings]\r\nlast_number=5\r\n"));
}

void TestSettings::windowCaptionAndWarnings()
{
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        QVERIFY(folder.write(QStringLiteral("settings.json"), fixture(QStringLiteral("minimal.json"))));
        TfrmDocument window;
        QVERIFY(!control<QFrame>(&window, "pnlWarning")->isVisibleTo(&window));
        QVERIFY(SettingsStore.SettingsAreJSON);
        // The company name from the file becomes both the window title and the application's
        // display name.
        QCOMPARE(window.windowTitle(), QStringLiteral("Тест ООД"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Тест ООД"));
        // last_number "0000000041" in the fixture gives the next number 42 in the field.
        QCOMPARE(control<LineEdit>(&window, "edtDocNumber")->text(), QStringLiteral("42"));
        QCOMPARE(SystemOptions.CountryCode, QStringLiteral("BG")); // no country_code in the file
    }
    {
        // The kind read from the file is the open document's, with its series' next number.
        TempDataFolder folder;
        RecordingMessageSink sink;
        QVERIFY(folder.write(QStringLiteral("settings.json"),
                             minimalWith("\"doc_type\": \"0\"", "\"doc_type\": \"1\"")));
        TfrmDocument window;
        // doc_type 1 opens a credit note, with the combo on index 1. Its number is also 42,
        // because it uses the same series slot as kind 0.
        QCOMPARE(window.document().kind, btCredit);
        QCOMPARE(control<QComboBox>(&window, "cbDocKind")->currentIndex(), 1);
        QCOMPARE(control<LineEdit>(&window, "edtDocNumber")->text(), QStringLiteral("42"));
    }
    {
        // An English interface read before the failing key gives the English warning.
        TempDataFolder folder;
        RecordingMessageSink sink;
        // The language key comes before last_number in reading order. An English setting read
        // before the failure already selects the English warning text.
        QByteArray doc = minimalWith("\"system_language\": \"1\"", "\"system_language\": \"0\"");
        doc.replace("\"last_number\": \"0000000041\"", "\"last_number\": \"12a\"");
        QVERIFY(folder.write(QStringLiteral("settings.json"), doc));
        TfrmDocument window;
        QCOMPARE(control<ClickableLabel>(&window, "Label1")->text(), QStringLiteral("Corrupted settings file."));
        QCOMPARE(SystemOptions.SystemLanguage, slEN);
    }
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        // No file at all gives a different label from a damaged one.
        TfrmDocument window;
        QCOMPARE(control<ClickableLabel>(&window, "Label1")->text(), QStringLiteral("Липсва файл с настройки."));
    }
}

void TestSettings::reloadingKeepsOneSetOfAccounts()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    QVERIFY(folder.write(QStringLiteral("settings.json"), fixture(QStringLiteral("minimal.json"))));
    TfrmDocument window;
    // Two reloads before the account menu is first opened. A reload that added accounts again
    // would show four entries instead of two.
    window.Label1Click();
    window.Label1Click();
    // The account menu is filled from the accounts the first time it opens.
    QMenu *accounts = control<QMenu>(&window, "pmAccounts");
    emit accounts->aboutToShow();
    QStringList shown;
    for (const QAction *account : accounts->actions())
        shown << account->text();
    // The one fixture account is offered twice: with the Bulgarian bank name and a space, and with
    // the English bank name and no space.
    QCOMPARE(shown, QStringList({QStringLiteral("BG80BNBG96611020345678 (БНБ)"),
                                 QStringLiteral("BG80BNBG96611020345678(BNB)")}));
    // The next numbers come from the file again, not increased twice.
    QCOMPARE(window.numbering().LastNumbers[0], QStringLiteral("42"));

    // Accounts changed in the file while the program runs: after the reload the menu
    // offers the new accounts, and the one chosen is the one its caption names.
    const QByteArray changed = fixture(QStringLiteral("minimal.json")).replace("BG80BNBG96611020345678", "BG18RZBB91550123456789");
    QVERIFY(folder.write(QStringLiteral("settings.json"), changed));
    window.Label1Click();
    emit accounts->aboutToShow();
    // The menu is rebuilt from the reloaded accounts: still two entries, now with the new IBAN.
    QCOMPARE(accounts->actions().size(), 2);
    QAction *first = accounts->actions().first();
    QCOMPARE(first->text(), QStringLiteral("BG18RZBB91550123456789 (БНБ)"));
    first->trigger();
    QCOMPARE(control<LineEdit>(&window, "edtIBAN")->text(), QStringLiteral("BG18RZBB91550123456789"));
    // Choosing an entry fills the IBAN field and checks that entry.
    QVERIFY(first->isChecked());
}

void TestSettings::aKeyAddedToTheTableIsReadAndWritten()
{
    // Static, so the pointers stored as targets stay valid for every read and write below,
    // including the legacy reads at the end.
    static int extraCount = 0;
    static QString extraNote;
    // A copy of the program's table with two keys added. Passing the copy to the readers shows
    // that a new table entry is enough for it to be read and written.
    QList<SettingKey> keys = settingKeys();
    SettingKey count;
    count.section = SettingSection::Settings;
    count.key = QStringLiteral("extra_count");
    count.type = SettingType::Integer;
    count.defaultValue = QStringLiteral("4");
    // Added means a missing key is put into the document with its default "4". The range 0 to 9
    // makes 12 fall back to that default.
    count.json = JsonPresence::Added;
    count.target = &extraCount;
    count.minimum = 0;
    count.maximum = 9;
    SettingKey note;
    note.section = SettingSection::Company;
    note.key = QStringLiteral("extra_note");
    note.type = SettingType::Text;
    // The Default presence with no default value leaves the text empty when the key is absent.
    note.json = JsonPresence::Default;
    note.target = &extraNote;
    keys << count << note;

    TempDataFolder folder;
    RecordingMessageSink sink;
    // The settings document: a missing key is completed with its default.
    QVERIFY(folder.write(QStringLiteral("settings.json"), fixture(QStringLiteral("minimal.json"))));
    TWindowSettings w;
    QString failure;
    QVERIFY2(ReadSettingsDocument(DataFiles.SettingsFileName, w, numbering, &failure, keys), qPrintable(failure));
    QCOMPARE(extraCount, 4);
    QCOMPARE(extraNote, QString());
    SettingsStore.SettingsAreJSON = true;
    // WriteSettingKey writes through the table entry, and the value is stored as the string "7".
    QVERIFY(WriteSettingKey(count, QStringLiteral("7")));
    QVERIFY(folder.read(QStringLiteral("settings.json")).contains("\"extra_count\":\"7\""));
    TWindowSettings again;
    QVERIFY(ReadSettingsDocument(DataFiles.SettingsFileName, again, numbering, &failure, keys));
    QCOMPARE(extraCount, 7);
    // Out of its range it takes the default, like the program's own keys.
    QVERIFY(folder.write(QStringLiteral("settings.json"),
                         settingsSection("\"extra_count\": \"12\"").replace("\"number\"", "\"extra_note\": \"x\", \"number\"")));
    TWindowSettings third;
    QVERIFY(ReadSettingsDocument(DataFiles.SettingsFileName, third, numbering, &failure, keys));
    QCOMPARE(extraCount, 4);
    QCOMPARE(extraNote, QStringLiteral("x"));

    // The legacy file.
    SettingsStore.SettingsJSON.reset();
    SettingsStore.SettingsAreJSON = false;
    QFile::remove(DataFiles.SettingsFileName);
    QVERIFY(folder.write(QStringLiteral("zentavor.cnf"),
                         "[company]\r\nextra_note=legacy\r\n[settings]\r\nextra_count=3\r\n"));
    TWindowSettings legacy;
    // The legacy reader gets the same extended table, so both extra keys are read from their
    // sections.
    QVERIFY(ReadLegacyDocument(DataFiles.ConfigFileName, legacy, numbering, &failure, keys));
    QCOMPARE(extraCount, 3);
    QCOMPARE(extraNote, QStringLiteral("legacy"));
    QVERIFY(WriteSettingKey(count, QStringLiteral("5")));
    QVERIFY(folder.read(QStringLiteral("zentavor.cnf")).contains("extra_count=5"));
    QVERIFY(ReadLegacyDocument(DataFiles.ConfigFileName, legacy, numbering, &failure, keys));
    QCOMPARE(extraCount, 5);
}

void TestSettings::valuesWithoutMeaningTakeTheDefault_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected"); // the option afterwards

    // Rows show range edges: 6 and 8 digits are used as stored, while INT_MAX and -1 fall back to
    // 2. Rows 100, copies 255 and currency 17 are accepted, while 101, 256 and 18 fall back.
    QTest::addRow("row total digits, largest int") << QByteArray("row_total_digits") << QByteArray("2147483647") << 2;
    QTest::addRow("row total digits, negative") << QByteArray("row_total_digits") << QByteArray("-1") << 2;
    QTest::addRow("row total digits, 6") << QByteArray("row_total_digits") << QByteArray("6") << 6;
    // Digit counts and the copy count beyond what the menus offer are used as stored.
    QTest::addRow("row total digits, 8") << QByteArray("row_total_digits") << QByteArray("8") << 8;
    QTest::addRow("quantity digits, 7") << QByteArray("quantity_digits") << QByteArray("7") << 7;
    // 256 quantity digits gives the default 2, while 0 digits is accepted as stored.
    QTest::addRow("quantity digits, 256") << QByteArray("quantity_digits") << QByteArray("256") << 2;
    QTest::addRow("quantity digits, 0") << QByteArray("quantity_digits") << QByteArray("0") << 0;
    QTest::addRow("price digits, 9") << QByteArray("price_digits") << QByteArray("9") << 9;
    // 258 price digits gives 2, the value named in the row title.
    QTest::addRow("price digits, 258 (cut to 2)") << QByteArray("price_digits") << QByteArray("258") << 2;
    QTest::addRow("rows in document, 101") << QByteArray("rows_in_document") << QByteArray("101") << 1;
    QTest::addRow("rows in document, 0") << QByteArray("rows_in_document") << QByteArray("0") << 1;
    QTest::addRow("rows in document, 100") << QByteArray("rows_in_document") << QByteArray("100") << 100;
    QTest::addRow("print copies, 6") << QByteArray("print_copies") << QByteArray("6") << 6;
    QTest::addRow("print copies, 255") << QByteArray("print_copies") << QByteArray("255") << 255;
    QTest::addRow("print copies, 256") << QByteArray("print_copies") << QByteArray("256") << 1;
    QTest::addRow("print copies, 0") << QByteArray("print_copies") << QByteArray("0") << 1;
    // barcode_type 25 gives 5, and print_mode 4 gives 0.
    QTest::addRow("barcode type, 25") << QByteArray("barcode_type") << QByteArray("25") << 5;
    QTest::addRow("print mode, 4") << QByteArray("print_mode") << QByteArray("4") << 0;
    QTest::addRow("currency, 18") << QByteArray("currency") << QByteArray("18") << 0;
    QTest::addRow("currency, -1") << QByteArray("currency") << QByteArray("-1") << 0;
    QTest::addRow("currency, 17") << QByteArray("currency") << QByteArray("17") << 17;
}

void TestSettings::valuesWithoutMeaningTakeTheDefault()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    // Maps each key to the option it sets. The -12345 result for an unknown key makes the
    // comparison fail instead of passing by chance.
    auto option = [&key](const TWindowSettings &w) {
        if (key == "row_total_digits") return SystemOptions.CurrencyRowTotalDecimals;
        if (key == "quantity_digits") return SystemOptions.QuantityDecimals;
        if (key == "price_digits") return AppFormatSettings.CurrencyDecimals;
        if (key == "rows_in_document") return SystemOptions.RowsInDocument;
        if (key == "print_copies") return w.printCopies;
        if (key == "barcode_type") return OptionFlags.BarcodeType;
        if (key == "print_mode") return SystemOptions.PrintMode;
        if (key == "currency") return SystemOptions.Currency;
        return -12345;
    };

    // The settings document: the pair replaces the minimal document's own, or is added.
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        QByteArray doc = fixture(QStringLiteral("minimal.json"));
        const QByteArray pair = "\"" + key + "\": \"" + value + "\"";
        // Matches the key's existing pair as either a quoted text or bare digits, so the pair can
        // be replaced whichever form the fixture uses.
        const QRegularExpression own("\"" + QString::fromLatin1(key) + "\": (\"[^\"]*\"|[0-9]+)");
        const QRegularExpressionMatch m = own.match(QString::fromUtf8(doc));
        // The match runs on a QString, so its start and length count characters. The byte array is
        // converted there and back because Cyrillic text before the key takes several bytes per
        // character in UTF-8.
        doc = m.hasMatch() ? QString::fromUtf8(doc).replace(m.capturedStart(), m.capturedLength(), QString::fromLatin1(pair)).toUtf8()
                           : settingsSection(pair);
        QVERIFY(folder.write(QStringLiteral("settings.json"), doc));
        TWindowSettings w;
        QString failure;
        QVERIFY2(ReadSettingsDocument(DataFiles.SettingsFileName, w, numbering, &failure), qPrintable(failure));
        QCOMPARE(option(w), expected);
        // price_digits must also set the print decimals to the same value.
        if (key == "price_digits")
            QCOMPARE(SystemOptions.PriceDecimalsForPrint, expected);
    }
    // The legacy file (which keeps the row count under [company]).
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        // The legacy reader takes rows_in_document only from [company] (see legacyFileRules), so
        // that key is written there.
        const QByteArray section = key == "rows_in_document" ? "company" : "settings";
        QVERIFY(folder.write(QStringLiteral("zentavor.cnf"), "[" + section + "]\r\n" + key + "=" + value + "\r\n"));
        TWindowSettings w;
        QVERIFY(ReadLegacyDocument(DataFiles.ConfigFileName, w, numbering));
        QCOMPARE(option(w), expected);
    }
}

void TestSettings::windowStartsWithDefaultsForValuesWithoutMeaning()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    // row_total_digits INT_MAX and currency 25 are both outside their ranges. The window must
    // start on defaults without a warning panel or message.
    QByteArray doc = settingsSection("\"row_total_digits\": \"2147483647\"");
    doc.replace("\"currency\": \"0\"", "\"currency\": \"25\"");
    QVERIFY(folder.write(QStringLiteral("settings.json"), doc));
    TfrmDocument w;
    QVERIFY(control<QFrame>(&w, "pnlWarning")->isHidden());
    QCOMPARE(SystemOptions.CurrencyRowTotalDecimals, 2);
    // The first row's sum shows two decimals, the default for row totals.
    QCOMPARE(rowFrames(&w).first()->lblSum->text(), QStringLiteral("0,00"));
    // At the very first start the print currency is the lev.
    QCOMPARE(control<QComboBox>(&w, "cbPrintCurrency")->currentIndex(), 0);
    QCOMPARE(control<QLabel>(&w, "lblAllValueCurrency")->text(), QStringLiteral("лв."));
    QVERIFY(sink.messages.isEmpty());
}

void TestSettings::writersTakeTheirKeysFromTheTable()
{
    // Every key a menu or field writes is a key the readers know.
    QStringList written;
    // Gathers every key written by a menu switch, each menu group, the language and fixing_17.
    // Each must be non-empty and found under the Settings section, or the key is named in the
    // failure.
    for (const TMenuSwitch &s : menuSwitches())
        written << s.key;
    for (MenuGroup g : allMenuGroups())
        written << menuValueGroup(g).key;
    written << settingKeyName(&SystemOptions.SystemLanguage) << settingKeyName(&SystemOptions.Fixings[17]);
    for (const QString &key : written)
        QVERIFY2(!key.isEmpty() && findSettingKey(SettingSection::Settings, key), qPrintable(key));
    QCOMPARE(menuValueGroup(MenuGroup::FormatTotals).key, QStringLiteral("row_total_digits"));
    // settingKeyName maps a field's address to its key: the 18th fixing entry is "fixing_17".
    QCOMPARE(settingKeyName(&SystemOptions.Fixings[17]), QStringLiteral("fixing_17"));
}

void TestSettings::windowShowsTheReadersWarning()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    QVERIFY(folder.write(QStringLiteral("settings.json"),
                         minimalWith("\"last_number\": \"0000000041\"", "\"last_number\": \"9999999999\"")));
    TfrmDocument w;
    // Unlike a direct read (lastNumbers), building the window passes the reader's warning to the
    // sink.
    QCOMPARE(sink.messages, QStringList{QStringLiteral("Внимание! Номерът на документа е с повече от 10 цифри!")});
    QCOMPARE(control<LineEdit>(&w, "edtDocNumber")->text(), QStringLiteral("10000000000"));
}

void TestSettings::onlineAddressesAreReadFromBothFiles()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    // Reset before and after, so neither value leaks into other tests.
    OnlineEndpoints = TOnlineEndpoints();
    QVERIFY(folder.write(QStringLiteral("settings.json"),
                         settingsSection("\"vies_url\": \"https://vies.test/\"")));
    TWindowSettings w;
    QVERIFY(ReadSettingsDocument(DataFiles.SettingsFileName, w, numbering));
    QCOMPARE(OnlineEndpoints.ViesURL, QStringLiteral("https://vies.test/"));
    QCOMPARE(OnlineEndpoints.CurrencyRatesKey, QString());
    // Absent keys are not added to the document.
    QVERIFY(!SettingsStore.SettingsJSON->find(QStringLiteral("settings"))->find(QStringLiteral("currency_rates_key")));

    // No JSON document is needed for this part: ReadLegacyDocument is given the legacy file
    // directly.
    QVERIFY(folder.write(QStringLiteral("zentavor.cnf"), "[settings]\r\ncurrency_rates_key=abc\r\n"));
    TWindowSettings legacy;
    QVERIFY(ReadLegacyDocument(DataFiles.ConfigFileName, legacy, numbering));
    QCOMPARE(OnlineEndpoints.CurrencyRatesKey, QStringLiteral("abc"));
    // The legacy read empties ViesURL, which was set by the JSON read above, so each read starts
    // from empty endpoints.
    QCOMPARE(OnlineEndpoints.ViesURL, QString()); // absent: the built-in address
    OnlineEndpoints = TOnlineEndpoints();
}

void TestSettings::refusedChoiceIsNotSavedByALaterWrite_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("menu"); // the submenu whose ticks show the choice
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    // "locked": the other copy holds the lock while this copy writes. "refused": a write gate
    // rejects settings.json during the write, and the other copy runs afterwards.
    QTest::addColumn<QString>("refusal"); // "locked": another copy holds the lock; "refused": the disk refuses
    // The values the other copy stores in turn; the last is what the file holds once it finishes.
    // Each list ends on a value other than this copy's choice, so a later write by this copy would
    // show.
    QTest::addColumn<QStringList>("otherCopyChooses"); // the key's values, in order

    QTest::addRow("quantities to 3 decimals, another copy holds the lock, then chooses 3 and 2")
        << "miFormatQuantities3" << "miFormatQuantities" << "settings" << "quantity_digits" << "locked"
        << QStringList{"3", "2"};
    QTest::addRow("unique sale numbers, another copy holds the lock")
        << "miFDeviceUSN" << "miFDevices" << "fiscal_device" << "unique_sale_number" << "locked"
        << QStringList{"1", "0"};
    QTest::addRow("prices to 4 decimals, the save refused")
        << "miFormatPrices4" << "miFormatPrices" << "settings" << "price_digits" << "refused" << QStringList{"4", "1"};
    QTest::addRow("prices with VAT, the save refused")
        << "miPricesWithVAT" << "miGeneralSettings" << "settings" << "prices_with_vat" << "refused"
        << QStringList{"1", "0"};
    QTest::addRow("direct print, the save refused")
        << "miDirectPrint" << "miPrintSettings" << "settings" << "direct_print" << "refused" << QStringList{"1", "0"};
    QTest::addRow("four copies, the save refused")
        << "miPrintCopies4" << "miPrintCopies" << "settings" << "print_copies" << "refused" << QStringList{"4", "2"};
    QTest::addRow("local company register, the save refused")
        << "miCompanyRegisterLocal" << "miCompanyRegisterSave" << "settings" << "company_register_global" << "refused"
        << QStringList{"0", "1"};
    QTest::addRow("English interface, the save refused")
        << "miLanguageEN" << "miLanguage" << "settings" << "system_language" << "refused" << QStringList{"0", "1"};
}

// A choice the user was told was not saved goes back in the menu and in memory, and no
// later write of this copy stores it: here the issue of an invoice after another copy
// chose the same and then something else.
void TestSettings::refusedChoiceIsNotSavedByALaterWrite()
{
    QFETCH(QString, item);
    QFETCH(QString, menu);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, refusal);
    QFETCH(QStringList, otherCopyChooses);
    TempDataFolder folder;
    RecordingMessageSink sink;
    // Installed before the window, so the preview of the invoice printed later is counted and
    // nothing is shown.
    PreviewCount output;
    CreateDocReport();
    QVERIFY(folder.copyFixture(QStringLiteral("settings/minimal.json"), QStringLiteral("settings.json")));
    TfrmDocument window;
    // Shown and exposed, so the menus and the print button act as they do for a user.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(SettingsStore.SettingsAreJSON);
    // Drops whatever the window's start put in the sink, so later checks see only this test's
    // messages.
    sink.messages.clear();

    // What the window shows of the options, each menu opened as a user opens it.
    const auto shown = [&] {
        QStringList ticks;
        QMenu *m = window.findChild<QMenu *>(menu);
        if (!m)
            return QStringList{QStringLiteral("<no menu %1>").arg(menu)};
        // Emitting aboutToShow fills the menu as opening it would, before its ticks are read.
        emit m->aboutToShow();
        for (const QAction *a : m->actions())
            if (a->isChecked())
                ticks << a->objectName();
        // Any switch whose tick disagrees with its flag is added as an entry. A tick put back
        // without the option, or the reverse, then breaks the comparison.
        for (const TMenuSwitch &sw : menuSwitches())
            if (sw.flag && window.findChild<QAction *>(sw.name)->isChecked() != *sw.flag)
                ticks << sw.name + QStringLiteral(" differs from its option");
        return ticks;
    };
    const QStringList ticksBefore = shown();
    // Kept because price digits and language live outside the menus' ticks and must return to
    // these values too.
    const int priceDigits = AppFormatSettings.CurrencyDecimals;
    const TSystemLanguage language = SystemOptions.SystemLanguage;
    const QString storedBefore = storedSetting(folder, section, key);

    QStringList choices;
    for (const QString &value : otherCopyChooses)
        choices << OtherSettingsCopy::choice(section, key, value);
    OtherSettingsCopy other;
    QAction *choice = window.findChild<QAction *>(item);
    QVERIFY(choice);
    QString told;
    if (refusal == QLatin1String("locked")) {
        // The other copy starts holding the lock (true), so this copy's write meets the lock. That
        // gives the message asking to retry shortly.
        QVERIFY(other.start(DataFiles.SettingsFileName, true, choices));
        choice->trigger();
        told = QStringLiteral("Настройката не беше записана. Друго копие на програмата работи с настройките в момента. "
                              "Моля, опитайте отново след малко.");
    } else {
        // The gate refuses writes only to settings.json and is cleared right after the trigger.
        // The other copy starts afterwards without the lock.
        setFileWriteGate([](const QString &path) { return QFileInfo(path).fileName() != QLatin1String("settings.json"); });
        choice->trigger();
        setFileWriteGate({});
        told = QStringLiteral("Настройката не беше записана. Моля, проверете папката на софтуера дали има забрана за "
                              "запис.");
        QVERIFY(other.start(DataFiles.SettingsFileName, false, choices));
    }
    QCOMPARE(sink.messages, QStringList{told});
    // A refused choice leaves the file as it was before the choice.
    QCOMPARE(storedSetting(folder, section, key), storedBefore);
    // The menu went back, and so did the option in memory it shows.
    QCOMPARE(shown(), ticksBefore);
    QCOMPARE(AppFormatSettings.CurrencyDecimals, priceDigits);
    QCOMPARE(SystemOptions.SystemLanguage, language);
    // finish lets the other copy complete its choices. Its last value is then what the file holds.
    QVERIFY(other.finish());
    QCOMPARE(storedSetting(folder, section, key), otherCopyChooses.last());

    // This copy issues an invoice: the counter's write leaves the other copy's choice.
    sink.messages.clear();
    // Fills a client and one priced row, so the print button issues an invoice without a
    // validation message.
    control<LineEdit>(&window, "edtClientEIK")->setText(QStringLiteral("175074752"));
    control<LineEdit>(&window, "edtClientName")->setText(QStringLiteral("Бета ООД"));
    control<MemoEdit>(&window, "memClientAddress")->setText(QStringLiteral("София"));
    rowFrames(&window).at(0)->memName->setPlainText(QStringLiteral("Услуга"));
    rowFrames(&window).at(0)->edtPrice->setText(QStringLiteral("10"));
    QTest::mouseClick(control<QPushButton>(&window, "btnPrint"), Qt::LeftButton);
    QCOMPARE(sink.messages, QStringList());
    QCOMPARE(output.previews, 1);
    // Issuing writes the counter: last_number goes from 41 to 42. That write must leave the other
    // copy's value for this key, not this copy's refused choice.
    QCOMPARE(storedSetting(folder, QStringLiteral("settings"), QStringLiteral("last_number")), QStringLiteral("42"));
    QCOMPARE(storedSetting(folder, section, key), otherCopyChooses.last());
    QCOMPARE(shown(), ticksBefore);

    // Chosen again now that the file can be written, the choice is stored.
    sink.messages.clear();
    // No refusal is set now. The same choice is saved and differs from the other copy's last
    // value.
    choice->trigger();
    QCOMPARE(sink.messages, QStringList());
    QVERIFY(storedSetting(folder, section, key) != otherCopyChooses.last());
}

int main(int argc, char *argv[])
{
    // When runOtherSettingsCopy returns a value, the process exits with it before any QApplication
    // exists. Only an empty result leads on to the tests.
    if (const std::optional<int> copy = runOtherSettingsCopy(argc, argv))
        return *copy;
    QApplication app(argc, argv);
    // A fixed 96 DPI keeps widget sizes and texts the same on every display the tests run on.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestSettings test;
    // Records this source's path, which Qt Test uses to find test data relative to it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_settings.moc"
