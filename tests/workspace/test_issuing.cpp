/*
 * Drives document issuing in two ways: pure numbering and validation helpers are checked row by
 * row from data tables, and the document window is driven through its buttons and menu actions.
 * Each test gets a fresh temporary data folder seeded with a minimal settings file whose counter
 * stands at 0000000041, plus a recording message sink and a recording report output, all created
 * by init before the window. Assertions read the files back from disk: the settings counter, the
 * client list, the month archive, the number index and the note of an interrupted issue. Together
 * they show that a document is committed only after its output went out, and that a refused,
 * cancelled or failed attempt leaves every file as it was. Several tests destroy and rebuild the
 * window to replay what the program does at start.
 */
#include "document/issuejournal.h"
#include "document/issuing.h"
#include "workspace/frmarticlerow.h"
#include "workspace/frmdocument.h"

#include "foundation/clientlist.h"
#include "foundation/connectionsettings.h"
#include "foundation/options.h"
#include "foundation/textfile.h"
#include "printing/docprint.h"
#include "printing/printcommands.h"
#include "printing/report/report.h"
#include "support/recordingsavedialog.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "support/typing.h"
#include "support/controls.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QtTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>

namespace {

// Records what would have been previewed, printed or saved.
class RecordingOutput : public ReportOutput {
public:
    // Registers itself as the report output for the whole process and unregisters on destruction,
    // so it must outlive the window; cleanup resets the window before it for that reason.
    RecordingOutput() { setReportOutput(this); }
    ~RecordingOutput() override { setReportOutput(nullptr); }
    // Keeps only the prepared page count per call, so previews.size() is the number of previews
    // and each entry is that preview's page count; a preview has no failure result.
    void preview(report::Report &rep, const report::PdfSettings *) override { previews << rep.prepared.pages.size(); }
    bool print(report::Report &rep, QString *error) override
    {
        // A preset error is returned before anything is recorded, so a failing print leaves prints
        // unchanged and the caller sees the error text.
        if (!printError.isEmpty()) {
            *error = printError;
            return false;
        }
        prints << rep.prepared.pages.size();
        return true;
    }
    // Logs the proposed file name so tests can check the name the window suggests, then returns
    // the preset answer, which the window then uses or treats as a cancel.
    QString askPdfFileName(const QString &proposed, const QString &) override
    {
        asked << proposed;
        return answer;
    }
    // Counts shown printer dialogs; returning false plays the user closing the dialog without
    // choosing.
    bool choosePrinter() override
    {
        ++printerDialogs;
        return printerChosen;
    }
    // One entry per successful call, holding that report's page count.
    QList<int> previews, prints;
    // Proposed PDF file names in the order they were asked for.
    QStringList asked;
    QString answer; // empty: the user cancels
    // Number of printer dialogs shown; tests add it to asked.size() to count dialogs of either
    // kind.
    int printerDialogs = 0;
    // Left true except where a test plays a cancelled printer dialog.
    bool printerChosen = true;
    QString printError; // set: the printer fails with this error
};

// Reads settings.json from disk on every call rather than from memory, so it shows what was
// actually written; a missing file, unparsable JSON or absent key gives an empty string through
// QJsonValue's defaults.
QString settingValue(const TempDataFolder &folder, const QString &key)
{
    // QJsonDocument::fromJson returns a null document on bad input, whose object() is empty.
    const QJsonDocument doc = QJsonDocument::fromJson(folder.read(QStringLiteral("settings.json")));
    return doc.object().value(QStringLiteral("settings")).toObject().value(key).toString();
}

} // namespace

// Slots with a matching _data slot run once per added row, fetching that row's columns with QFETCH
// or comparing them by name with QTEST.
class TestIssuing : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all test functions; many rows compare Bulgarian messages and
    // locale-formatted numbers.
    void initTestCase() { pinBulgarianLocale(); }
    void init();
    void cleanup();

    void validationRules_data();
    void validationRules();
    void wholeNumbersAndNextNumber_data();
    void wholeNumbersAndNextNumber();
    void freeNumberAfterAnotherCopy_data();
    void freeNumberAfterAnotherCopy();
    void numberAgainstTheCounter_data();
    void numberAgainstTheCounter();
    void numberToOffer_data();
    void numberToOffer();
    void nextFreeNumber_data();
    void nextFreeNumber();
    void failedRuleFocusesItsField();
    void issuedNumberIsStoredAndTheNextOffered();
    void cancelledDocumentCommitsNothing();
    void counterOffKeepsTheOfferedNumber();
    void failedCounterWriteStopsThePrint_data();
    void failedCounterWriteStopsThePrint();
    void numberTakenByAnotherCopyMovesOn();
    void unsettledIssueJournalIsToldAndStopsIssuing_data();
    void unsettledIssueJournalIsToldAndStopsIssuing();
    void damagedIssueJournalIsToldAndStopsIssuing_data();
    void damagedIssueJournalIsToldAndStopsIssuing();
    void printedNumberWhoseCounterIsRefusedStaysUsed();
    void cancelledDialogCommitsNothing_data();
    void cancelledDialogCommitsNothing();
    void failedOutputCommitsNothing_data();
    void failedOutputCommitsNothing();
    void typedIssuedNumberIsAskedAbout_data();
    void typedIssuedNumberIsAskedAbout();
    void kindChangeNeverOffersAnIssuedNumber();
    void noSupplierNoDocument_data();
    void noSupplierNoDocument();
    void newDocumentNeedsAClientName();
    void pdfThroughTheRealSaveDialog();
    void foreignLetterEarlyCostsOnlyItself();
    void clientWithoutIdentifierIsStoredOnce();

private:
    // Writes into whichever window m_window holds, so tests that rebuild the window call it
    // afterwards; the values satisfy the client checks with the default options.
    void fillClient();
    // Clicks `b` again with a PDF path that can be written: invoice 42 of March 2025 is
    // issued, printed (`direct`) or written, counted and indexed.
    void issuedOnTheNextTry(QPushButton *b, bool direct);
    // The kind shown in the box is taken as the user's choice.
    void chooseShownKind()
    {
        // Emitting activated plays a user's pick: setCurrentIndex alone emits only
        // currentIndexChanged, so a handler bound to activated would not run.
        QComboBox *kind = control<QComboBox>(m_window.get(), "cbDocKind");
        emit kind->activated(kind->currentIndex());
    }
    // Optional so that init can emplace a brand-new folder for each test and cleanup can drop it,
    // giving every test an untouched copy of the fixture.
    std::optional<TempDataFolder> m_folder;
    std::unique_ptr<RecordingMessageSink> m_sink;
    std::unique_ptr<RecordingOutput> m_output;
    // Held by pointer so tests can destroy and rebuild the window to replay start-up against files
    // they changed.
    std::unique_ptr<TfrmDocument> m_window;
};

// The order matters: the settings file must exist before the window reads it in its constructor,
// and the sink and output must be installed first so start-up messages and reports are captured.
void TestIssuing::init()
{
    m_folder.emplace();
    // The copied fixture holds the counter 0000000041, from which the window offers 42.
    QVERIFY(m_folder->copyFixture(QStringLiteral("settings/minimal.json"), QStringLiteral("settings.json")));
    m_sink = std::make_unique<RecordingMessageSink>();
    m_output = std::make_unique<RecordingOutput>();
    CreateDocReport();
    m_window = std::make_unique<TfrmDocument>();
    m_window->show();
    // Mouse clicks sent before the window is exposed may not reach its widgets.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Clears start-up messages so each test sees only what its own actions produce; tests that
    // check start-up rebuild the window.
    m_sink->messages.clear();
}

// Teardown runs in reverse order of init: the window may still report through the output and sink
// while it is destroyed, and the folder goes last.
void TestIssuing::cleanup()
{
    m_window.reset();
    m_output.reset();
    m_sink.reset();
    m_folder.reset();
}

void TestIssuing::fillClient()
{
    control<LineEdit>(m_window.get(), "edtClientEIK")->setText(QStringLiteral("175074752"));
    control<LineEdit>(m_window.get(), "edtClientName")->setText(QStringLiteral("Бета ООД"));
    control<MemoEdit>(m_window.get(), "memClientAddress")->setText(QStringLiteral("София"));
    // The window starts with one row; a name and a price make it a billable row.
    rowFrames(m_window.get()).at(0)->memName->setPlainText(QStringLiteral("Услуга"));
    rowFrames(m_window.get()).at(0)->edtPrice->setText(QStringLiteral("10"));
}

// One row per rule; an empty message with an empty focus means the document passes all rules.
void TestIssuing::validationRules_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("checkClient");
    QTest::addColumn<bool>("checkNumber");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("eik");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("attached");
    QTest::addColumn<QString>("attachedDate");
    // Expected failure text, compared exactly.
    QTest::addColumn<QString>("message"); // empty: issued
    // Object name of the widget the failure should focus, empty when the document passes.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("number");

    const QString eik = QStringLiteral("121212129");
    // kind 0 is an invoice, 1 a credit note, 2 a debit note and 3 a proforma, as the row names
    // bear out.
    QTest::addRow("all filled") << int(slBG) << true << true << 0 << "175074752" << "Бета" << "София" << "" << ""
                                << "" << "" << "42";
    // With the client check on, an empty identifier fails in Bulgarian even though checkNumber is
    // false.
    QTest::addRow("no identifier") << int(slBG) << true << false << 0 << "" << "Бета" << "София" << "" << ""
                                   << "Не е въведен ЕИК на клиент!" << "edtClientEIK" << "42";
    // In English the identifier is not checked at all: "12" passes with checkNumber true.
    QTest::addRow("English skips the identifier") << int(slEN) << true << true << 0 << "12" << "Beta" << "Sofia"
                                                  << "" << "" << "" << "" << "42";
    QTest::addRow("no name") << int(slBG) << true << false << 0 << "1" << "" << "София" << "" << ""
                             << "Не е въведено име на клиент!" << "edtClientName" << "42";
    // Here an empty identifier gives no message, so the English row reaches the name rule.
    QTest::addRow("no name, English") << int(slEN) << true << false << 0 << "" << "" << "Sofia" << "" << ""
                                      << "Please fill Client Name!" << "edtClientName" << "42";
    // A single space counts as filled, so the name rule checks emptiness, not trimmed text.
    QTest::addRow("blank name is a name") << int(slBG) << true << false << 0 << "1" << " " << "София" << "" << ""
                                          << "" << "" << "42";
    QTest::addRow("no address") << int(slBG) << true << false << 0 << "1" << "Бета" << "" << "" << ""
                                << "Не е въведен данъчен адрес!" << "memClientAddress" << "42";
    // With both client checks off, client fields may all be empty.
    QTest::addRow("checks off") << int(slBG) << false << false << 0 << "" << "" << "" << "" << "" << "" << "" << "42";
    // Credit and debit notes need the number and date of the invoice they refer to, whatever the
    // client options are.
    QTest::addRow("credit note without invoice") << int(slBG) << false << false << 1 << "" << "" << "" << ""
                                                 << "" << "Не е въведен номер на документ!" << "edtAttachedDoc" << "42";
    QTest::addRow("debit note without date") << int(slEN) << false << false << 2 << "" << "" << "" << "42" << ""
                                             << "Please fill Invoice Date!" << "edtAttachedDocDate" << "42";
    QTest::addRow("credit note complete") << int(slBG) << false << false << 1 << "" << "" << "" << "42"
                                          << "01.03.2025" << "" << "" << "42";
    // A proforma needs no referenced invoice.
    QTest::addRow("proforma needs no invoice") << int(slBG) << false << false << 3 << "" << "" << "" << "" << ""
                                               << "" << "" << "42";
    // An empty document number fails for an invoice and focuses the number field.
    QTest::addRow("invoice without a number") << int(slBG) << false << false << 0 << "" << "" << "" << "" << ""
                                              << "Не е въведен номер на документа!" << "edtDocNumber" << "";
    QTest::addRow("debit note without a number") << int(slEN) << false << false << 2 << "" << "" << "" << "42"
                                                 << "01.03.2025" << "Please fill Document No!" << "edtDocNumber" << "";
    // When both the client name and the number are missing, the client failure is the one
    // reported.
    QTest::addRow("client first, then the number") << int(slBG) << true << false << 0 << "1" << "" << "София"
                                                   << "" << "" << "Не е въведено име на клиент!" << "edtClientName"
                                                   << "";
    // A blank is taken as a number, so this rule tests emptiness too.
    QTest::addRow("a blank is a number") << int(slBG) << false << false << 0 << "" << "" << "" << "" << "" << ""
                                         << "" << " ";
    // A proforma may have no number at all.
    QTest::addRow("proforma without a number") << int(slBG) << false << false << 3 << "" << "" << "" << "" << ""
                                               << "" << "" << "";
    Q_UNUSED(eik);
}

// Builds a Document directly with no window, so the rules are checked apart from any widget state.
void TestIssuing::validationRules()
{
    QFETCH(int, language);
    QFETCH(bool, checkClient);
    QFETCH(bool, checkNumber);
    QFETCH(int, kind);
    QFETCH(QString, eik);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, attached);
    QFETCH(QString, attachedDate);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, number);
    Document doc;
    doc.kind = TBrisolType(kind);
    doc.number = number;
    doc.client.eik = eik;
    doc.client.name = name;
    doc.client.address = address;
    doc.attachedDoc = attached;
    doc.attachedDocDate = attachedDate;
    // The result is empty when every rule passes; otherwise it carries the first failing rule's
    // message and focus target.
    const auto failure = ValidateDocumentRules(doc, TSystemLanguage(language), checkClient, checkNumber);
    QCOMPARE(failure ? failure->message : QString(), message);
    QCOMPARE(failure ? failure->focus : QString(), focus);
}

// The next number drops leading zeros: 0000000041 gives 42.
void TestIssuing::wholeNumbersAndNextNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("next");
    QTest::addRow("plain") << "41" << true << "42";
    QTest::addRow("leading zeros") << "0000000041" << true << "42";
    QTest::addRow("empty") << "" << false << "";
    QTest::addRow("decimal") << "4,5" << false << "";
    QTest::addRow("letters") << "12a" << false << "";
    // The largest qint64 is a whole number but has no next one, since adding one would overflow.
    QTest::addRow("largest") << "9223372036854775807" << true << "";
    // One above the qint64 maximum is not accepted as a whole number.
    QTest::addRow("too large") << "9223372036854775808" << false << "";
}

void TestIssuing::wholeNumbersAndNextNumber()
{
    QFETCH(QString, number);
    QFETCH(bool, whole);
    QFETCH(QString, next);
    QCOMPARE(IsWholeNumber(number), whole);
    QCOMPARE(NextDocumentNumber(number).value_or(QString()), next);
}

// The shown number is compared with the counter another copy may have written; taken tells whether
// it had to move.
void TestIssuing::freeNumberAfterAnotherCopy_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored"); // "-" for none
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("taken");
    // Shown 42 against stored 41: still free, kept.
    QTest::addRow("counter behind") << "42" << "41" << "42" << false;
    QTest::addRow("no counter yet") << "1" << "-" << "1" << false;
    QTest::addRow("other copy issued it") << "42" << "42" << "43" << true;
    // Stored 45 is past the shown 42, so the number moves to 45 + 1 = 46.
    QTest::addRow("other copy went past") << "42" << "45" << "46" << true;
    // A stored value that is no number is ignored and the shown number kept.
    QTest::addRow("stored is no number") << "42" << "x" << "42" << false;
    // A number typed above the counter is kept as typed.
    QTest::addRow("typed far ahead") << "100" << "42" << "100" << false;
}

// The "-" marker maps to an empty optional, meaning no counter has been stored yet.
void TestIssuing::freeNumberAfterAnotherCopy()
{
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QFETCH(QString, chosen);
    QFETCH(bool, taken);
    bool wasTaken = false;
    QCOMPARE(FreeDocumentNumber(shown, stored == "-" ? std::nullopt : std::optional<QString>(stored), &wasTaken),
             chosen);
    QCOMPARE(wasTaken, taken);
}

// The seen column tells apart a number this copy issued itself from one another copy issued in the
// meantime.
void TestIssuing::numberAgainstTheCounter_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored"); // "-" for none
    QTest::addColumn<QString>("seen");   // the counter as this copy last read or wrote it
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("next");
    QTest::addRow("above the counter") << "42" << "41" << "41" << int(NumberCheck::Free) << "";
    QTest::addRow("no counter stored") << "1" << "-" << "" << int(NumberCheck::Free) << "";
    // Stored 43 passed this copy's last known 41, so 42 went to another copy; next is 43 + 1 = 44.
    QTest::addRow("another copy issued it") << "42" << "43" << "41" << int(NumberCheck::TakenByAnotherCopy) << "44";
    // This copy saw no counter, yet one now stands at 1: another copy issued it.
    QTest::addRow("another copy wrote the first counter") << "1" << "1" << "" << int(NumberCheck::TakenByAnotherCopy)
                                                          << "2";
    // Shown equals the counter this copy itself wrote, so the number is already issued rather than
    // taken.
    QTest::addRow("the last issued typed again") << "41" << "41" << "41" << int(NumberCheck::AlreadyIssued) << "42";
    // The comparison is numeric: 10 is not above the seen 0000000041, so it counts as issued.
    QTest::addRow("an old number typed") << "10" << "41" << "0000000041" << int(NumberCheck::AlreadyIssued) << "42";
    // An old number stays AlreadyIssued, but the next offer comes from the stored counter: 45 + 1
    // = 46.
    QTest::addRow("old number while another copy moved on") << "10" << "45" << "41"
                                                            << int(NumberCheck::AlreadyIssued) << "46";
    // Above the stored counter is free whatever was seen.
    QTest::addRow("typed far ahead") << "100" << "41" << "41" << int(NumberCheck::Free) << "";
}

// stored and seen go in as fetched; the status and the next number are compared to the row by
// column name.
void TestIssuing::numberAgainstTheCounter()
{
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QFETCH(QString, seen);
    const NumberCheck check =
        CheckDocumentNumber(shown, stored == "-" ? std::nullopt : std::optional<QString>(stored), seen);
    QTEST(int(check.status), "status");
    QTEST(check.next, "next");
}

// Decides what a window offers after the counter may have moved since the number was first
// offered.
void TestIssuing::numberToOffer_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("lastIssued");
    QTest::addColumn<QString>("offer");
    QTest::addRow("not issued yet") << "43" << "42" << "43";
    // Offered 42 was issued since: 42 + 1 = 43.
    QTest::addRow("issued since it was offered") << "42" << "42" << "43";
    // An offer behind the counter moves past it; the zero-padded 0000000042 reads as 42.
    QTest::addRow("behind the counter") << "40" << "0000000042" << "43";
    // With nothing issued the offer stands.
    QTest::addRow("nothing issued") << "1" << "" << "1";
    // An empty offer stays empty.
    QTest::addRow("no number offered") << "" << "42" << "";
}

void TestIssuing::numberToOffer()
{
    QFETCH(QString, offered);
    QFETCH(QString, lastIssued);
    QTEST(NumberToOffer(offered, lastIssued), "offer");
}

// Numbers already in the index are skipped as well as those up to the counter.
void TestIssuing::nextFreeNumber_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("archived"); // the numbers of the index, blank-separated
    QTest::addColumn<QString>("next");
    QTest::addRow("behind the counter") << "40" << "0000000042" << "" << "43";
    // 42 is above the counter 41 but held by the index, so 43 is offered.
    QTest::addRow("held by the index above the counter") << "42" << "41" << "42" << "43";
    // 42, 43 and 44 are held, 45 is not; the held 46 beyond it does not matter.
    QTest::addRow("the next ones held too") << "42" << "41" << "42 43 44 46" << "45";
    QTest::addRow("no counter stored") << "7" << "" << "7" << "8";
    // With no whole number shown, the search starts after the counter: 42 is held, so 43.
    QTest::addRow("no whole number shown") << "" << "41" << "42" << "43";
}

void TestIssuing::nextFreeNumber()
{
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QFETCH(QString, archived);
    // SkipEmptyParts makes an empty column an empty list rather than a list with one empty string.
    QTEST(NextFreeNumber(shown, stored, archived.split(QLatin1Char(' '), Qt::SkipEmptyParts)), "next");
}

// An identifier without a name fails on the name: one message, the focus on the name field, no
// preview.
void TestIssuing::failedRuleFocusesItsField()
{
    // OptionFlags is process-wide, so this setting applies to everything the window does in this
    // test.
    OptionFlags.CheckClient = true;
    OptionFlags.CheckClientNumber = false;
    control<LineEdit>(m_window.get(), "edtClientEIK")->setText(QStringLiteral("123"));
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnPrint"), Qt::LeftButton);
    QCOMPARE(m_sink->messages, QStringList{QStringLiteral("Не е въведено име на клиент!")});
    QCOMPARE(QApplication::focusWidget(), control<LineEdit>(m_window.get(), "edtClientName"));
    QVERIFY(m_output->previews.isEmpty());
    // The new-document button stays off while nothing has been issued.
    QVERIFY(!control<QPushButton>(m_window.get(), "btnNewDocument")->isEnabled());
}

void TestIssuing::issuedNumberIsStoredAndTheNextOffered()
{
    // The fixture's counter stands at 41: the window offers 42.
    QCOMPARE(control<LineEdit>(m_window.get(), "edtDocNumber")->text(), QStringLiteral("42"));
    // Filled after the number check, so the offer comes from the counter alone.
    fillClient();
    // Without direct printing the print button previews.
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnPrint"), Qt::LeftButton);
    QCOMPARE(m_sink->messages, QStringList());
    QCOMPARE(m_output->previews.size(), 1);
    // The counter is stored as the plain issued number, without the fixture's leading zeros.
    QCOMPARE(settingValue(*m_folder, QStringLiteral("last_number")), QStringLiteral("42"));
    // Issuing adds the client to the list, identifier first and fields separated by "^".
    QVERIFY(m_folder->read(QStringLiteral("my_clients.txt")).startsWith("175074752^"));
    QVERIFY(control<QPushButton>(m_window.get(), "btnNewDocument")->isEnabled());
    // A new document clears the client, keeps one empty row and offers the number after the one
    // issued.
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnNewDocument"), Qt::LeftButton);
    QCOMPARE(control<LineEdit>(m_window.get(), "edtDocNumber")->text(), QStringLiteral("43"));
    QCOMPARE(control<LineEdit>(m_window.get(), "edtClientName")->text(), QString());
    QCOMPARE(rowFrames(m_window.get()).size(), 1);
    // The button goes off again until the new document is issued.
    QVERIFY(!control<QPushButton>(m_window.get(), "btnNewDocument")->isEnabled());
}

// The miAnul action, once checked, turns the counter off and still previews, but commits neither
// the number nor the client.
void TestIssuing::cancelledDocumentCommitsNothing()
{
    fillClient();
    control<QAction>(m_window.get(), "miAnul")->trigger();
    QVERIFY(control<QAction>(m_window.get(), "miAnul")->isChecked());
    QVERIFY(!control<QAction>(m_window.get(), "miAutoInc")->isChecked());
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnPrint"), Qt::LeftButton);
    QCOMPARE(m_output->previews.size(), 1);
    // The stored text is untouched, leading zeros included.
    QCOMPARE(settingValue(*m_folder, QStringLiteral("last_number")), QStringLiteral("0000000041"));
    QVERIFY(m_folder->read(QStringLiteral("my_clients.txt")).isEmpty());
    // The new document offers 42 again and sets both actions back.
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnNewDocument"), Qt::LeftButton);
    QCOMPARE(control<LineEdit>(m_window.get(), "edtDocNumber")->text(), QStringLiteral("42"));
    QVERIFY(control<QAction>(m_window.get(), "miAutoInc")->isChecked());
    QVERIFY(!control<QAction>(m_window.get(), "miAnul")->isChecked());
}

// With the counter off, a typed number is printed without moving the counter, yet the client is
// still saved, unlike the miAnul case.
void TestIssuing::counterOffKeepsTheOfferedNumber()
{
    fillClient();
    control<QAction>(m_window.get(), "miAutoInc")->trigger();
    QVERIFY(!control<QAction>(m_window.get(), "miAutoInc")->isChecked());
    control<LineEdit>(m_window.get(), "edtDocNumber")->setText(QStringLiteral("100"));
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnPrint"), Qt::LeftButton);
    QCOMPARE(settingValue(*m_folder, QStringLiteral("last_number")), QStringLiteral("0000000041"));
    QVERIFY(!m_folder->read(QStringLiteral("my_clients.txt")).isEmpty());
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnNewDocument"), Qt::LeftButton);
    // The next document offers the counter's next number, not 101, and the counter is on again.
    QCOMPARE(control<LineEdit>(m_window.get(), "edtDocNumber")->text(), QStringLiteral("42"));
    QVERIFY(control<QAction>(m_window.get(), "miAutoInc")->isChecked());
}

void TestIssuing::failedCounterWriteStopsThePrint_data()
{
    // The message names the cause the settings writer met, as the settings menus do, in
    // the interface language.
    QTest::addColumn<QString>("cause");
    // The interface language, taken into SystemOptions before the click.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message");
    // Both damage rows share this text: damage found at start and damage found at write give the
    // same message.
    const QString damaged = QStringLiteral("Грешка при запис на номер. Файлът с настройки е повреден.");
    QTest::addRow("settings.json damaged at start, read up to a late key") << "damaged at start" << int(slBG) << damaged;
    QTest::addRow("settings.json damaged while the program runs") << "damaged while running" << int(slBG) << damaged;
    QTest::addRow("settings.json damaged, English")
        << "damaged while running" << int(slEN) << QStringLiteral("The number could not be saved. The settings file is damaged.");
    QTest::addRow("the folder refuses the write")
        << "full disk" << int(slBG)
        << QStringLiteral("Грешка при запис на номер. Моля, проверете папката на софтуера дали има забрана за запис.");
    QTest::addRow("the folder refuses the write, English")
        << "full disk" << int(slEN)
        << QStringLiteral("The number could not be saved. Please check whether the program folder can be written to.");
    // The folder is fine: another copy keeps the settings locked for the whole wait.
    QTest::addRow("another copy keeps the settings locked")
        << "locked" << int(slBG)
        << QStringLiteral("Грешка при запис на номер. Друго копие на програмата работи с настройките в момента. "
                          "Моля, опитайте отново след малко.");
    QTest::addRow("another copy keeps the settings locked, English")
        << "locked" << int(slEN)
        << QStringLiteral("The number could not be saved. Another copy of the program is working with the settings "
                          "at the moment. Please try again in a moment.");
}

// Every cause sets its trap and then makes the same click; the same checks follow: exactly the
// row's message, no preview, no client saved, settings byte for byte as before.
void TestIssuing::failedCounterWriteStopsThePrint()
{
    QFETCH(QString, cause);
    QFETCH(int, language);
    QFETCH(QString, message);
    // The bytes as the fixture left them, edited only for the damaged-at-start row.
    const QByteArray stored = m_folder->read(QStringLiteral("settings.json"));
    if (cause == QLatin1String("damaged at start")) {
        // The company and the counter are read; the reading stops at the bad key after them.
        QByteArray bytes = stored;
        // A key the reader rejects is appended after the counter; the window is rebuilt so the
        // damage is met while reading at construction.
        bytes.replace("\"last_number\": \"0000000041\"", "\"last_number\": \"0000000041\", \"barcode_type\": \"x\"");
        QVERIFY(m_folder->write(QStringLiteral("settings.json"), bytes));
        m_window.reset();
        m_window = std::make_unique<TfrmDocument>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The warning panel is shown at start and names the damaged settings file.
        QVERIFY(control<QFrame>(m_window.get(), "pnlWarning")->isVisible());
        QCOMPARE(control<ClickableLabel>(m_window.get(), "Label1")->text(), QStringLiteral("Файлът с настройки е повреден."));
        // The counter came before the bad key, so the window still offers 42.
        QCOMPARE(control<LineEdit>(m_window.get(), "edtDocNumber")->text(), QStringLiteral("42"));
    } else if (cause == QLatin1String("damaged while running")) {
        // Written after the window has read its settings, so the damage is met only when the
        // counter is written.
        QVERIFY(m_folder->write(QStringLiteral("settings.json"), "{ damaged"));
    }
    SystemOptions.SystemLanguage = TSystemLanguage(language);
    // The guard puts the language back even when a failed check returns early from this function.
    const auto restoreLanguage = qScopeGuard([] { SystemOptions.SystemLanguage = slBG; });
    // Another copy in the middle of a write (the lock file names a process that runs).
    QLockFile otherCopy(m_folder->filePath(QStringLiteral("settings.json.lock")));
    // tryLock(0) takes the lock at once or fails; the QLockFile destructor releases it when the
    // function ends.
    if (cause == QLatin1String("locked"))
        QVERIFY(otherCopy.tryLock(0));
    // Taken after every trap is set, so the later comparison covers only what the click wrote.
    const QByteArray before = m_folder->read(QStringLiteral("settings.json"));
    m_sink->messages.clear();
    fillClient();
    {
        // A full disk: every file write of the process stops after a few bytes.
        rlimit old{};
        // The old limits are saved so they can be put back right after the click.
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        if (cause == QLatin1String("full disk")) {
            // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending
            // the process.
            std::signal(SIGXFSZ, SIG_IGN);
            // 16 bytes lets no file write of the process finish.
            small.rlim_cur = 16;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        QTest::mouseClick(control<QPushButton>(m_window.get(), "btnPrint"), Qt::LeftButton);
        // Restored right after the click so the test's own reads and writes that follow are not
        // limited.
        setrlimit(RLIMIT_FSIZE, &old);
    }
    QCOMPARE(m_sink->messages, QStringList{message});
    QVERIFY(m_output->previews.isEmpty());
    QVERIFY(m_folder->read(QStringLiteral("my_clients.txt")).isEmpty());
    QCOMPARE(m_folder->read(QStringLiteral("settings.json")), before);
    // The button ends up on after the failed issue, as this check requires.
    QVERIFY(control<QPushButton>(m_window.get(), "btnNewDocument")->isEnabled());
}

void TestIssuing::unsettledIssueJournalIsToldAndStopsIssuing_data()
{
    // damaged writes an unparsable note; printed writes a readable note whose issue cannot be
    // settled.
    QTest::addColumn<QString>("journal");
    QTest::addColumn<QString>("told");   // how the message at start and at the issue begins
    // Compared with QTEST by column name in the test body.
    QTest::addColumn<QString>("number"); // the number the start shows
    // A damaged note leaves the counter as stored, so 42 is offered.
    QTest::addRow("damaged") << "damaged" << "Бележката за прекъснато издаване е повредена" << "42";
    // Printed invoice 42 whose counter was not stored, then the lock file cannot be made
    // (here a directory stands in its place): no other copy is issuing, the user is told
    // what to do, and the series goes on after the printed number.
    QTest::addRow("printed, the lock cannot be made")
        << "printed" << "Издаването на документ № 42 беше прекъснато и не може да бъде довършено или отменено сега"
        << "43";
}

// The note of an interrupted issue that cannot be read or settled: the start tells the user,
// and no document is issued over it (its number might be on paper).
void TestIssuing::unsettledIssueJournalIsToldAndStopsIssuing()
{
    // journal selects how the note is made; told is the expected start of the message.
    QFETCH(QString, journal);
    QFETCH(QString, told);
    if (journal == QLatin1String("damaged")) {
        // Not valid JSON, so the note cannot be read.
        QVERIFY(m_folder->write(QStringLiteral("doc_issue.journal"), "{ damaged"));
    } else {
        IssueJournal printed;
        printed.id = QStringLiteral("printed");
        printed.number = QStringLiteral("42");
        printed.counterKey = QStringLiteral("last_number");
        // The note's before value is the counter as it stands in the file.
        printed.counterBefore = settingValue(*m_folder, QStringLiteral("last_number"));
        printed.counterAfter = QStringLiteral("42");
        // Paper delivery marks the number as possibly printed already.
        printed.delivery = IssueJournal::Delivery::Paper;
        QVERIFY(WriteIssueJournal(DataFiles.DataFolder, printed, nullptr));
        // A directory at the lock's path makes creating the lock file fail.
        QVERIFY(QDir().mkdir(m_folder->filePath(QStringLiteral("doc_issue.journal.lock"))));
    }
    // The settings as they stand before the restart, to show that neither the start nor the print
    // writes them.
    const QByteArray settings = m_folder->read(QStringLiteral("settings.json"));
    m_window.reset();
    m_sink->messages.clear();
    m_window = std::make_unique<TfrmDocument>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The start reports the note exactly once.
    QCOMPARE(m_sink->messages.size(), 1);
    const QString atStart = m_sink->messages.first();
    QVERIFY2(atStart.startsWith(told), qPrintable(atStart));
    // The message must not name another copy, since no other copy holds the lock here.
    QVERIFY2(!atStart.contains(QStringLiteral("друго копие")), qPrintable(atStart));
    QTEST(control<LineEdit>(m_window.get(), "edtDocNumber")->text(), "number");

    m_sink->messages.clear();
    fillClient();
    // Issuing is refused with the same message as at start.
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnPrint"), Qt::LeftButton);
    QCOMPARE(m_sink->messages, QStringList{atStart});
    QVERIFY(m_output->previews.isEmpty());
    QCOMPARE(m_folder->read(QStringLiteral("settings.json")), settings);
    QVERIFY(m_folder->read(QStringLiteral("my_clients.txt")).isEmpty());
    // No index file comes into being.
    QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("doc_numbers.txt"))));
}

// Notes of an interrupted issue: one that cannot be read, and ones that name what no issue
// writes (another setting than the counter of the document's kind, another file than the
// archive's months and index). Each is damaged: the start tells the user, nothing it names
// is written, and no document is issued over it (its number might be on paper). A note
// that names only an issue's own files is settled as usual, as the last rows show.
void TestIssuing::damagedIssueJournalIsToldAndStopsIssuing_data()
{
    // Raw bytes written as the note.
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QString>("named"); // the file the note names, which must stay as it was
    // false only for the row whose note is settled at start.
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("why"); // what the message names
    // A printed issue is finished from its note: the counter and the files get its "after".
    const auto note = [](const char *counter, const QByteArray &archive) {
        return QByteArray(R"({"id":"x","kind":0,"number":"42","counter":)") + counter
            + R"(,"delivery":"paper","archive":[)" + archive + "]}";
    };
    // Builds one archive entry; a null before becomes JSON null, meaning the file did not exist,
    // and both contents are base64.
    const auto file = [](const char *name, const QByteArray &before, const QByteArray &after) {
        return QByteArray(R"({"name":")") + name + R"(","before":)"
            + (before.isNull() ? QByteArray("null") : '"' + before.toBase64() + '"') + R"(,"after":")"
            + after.toBase64() + R"("})";
    };
    // Moves the counter from the fixture's 0000000041 to 42.
    const char *counter42 = R"({"key":"last_number","before":"0000000041","after":"42"})";
    // An empty key and nulls, so the counter is not in play and only the archive entries are.
    const char *noCounter = R"({"key":"","before":null,"after":null})";
    // A month file that did not exist before, holding one line.
    const QByteArray month = file("2024-03.txt", QByteArray(), "0^42^\r\n");
    // settings.json is named only to check that it stays as it was.
    QTest::addRow("unreadable") << QByteArray("{ damaged") << "settings.json" << true << "doc_issue.journal";
    // A key that is a setting, but not the counter of the document's kind.
    QTest::addRow("the counter key vies_url")
        << note(R"({"key":"vies_url","before":null,"after":"https://example.invalid/"})", "") << "settings.json"
        << true << "\"vies_url\"";
    // The counter of another kind is refused as well.
    QTest::addRow("the counter key of another kind")
        << note(R"({"key":"last_number_receipt","before":"7","after":"8"})", "") << "settings.json" << true
        << "\"last_number_receipt\"";
    // The after value must be a whole number, and the message gives that reason.
    QTest::addRow("a counter that is no number")
        << note(R"({"key":"last_number","before":"41","after":"x\"; rm"})", "") << "settings.json" << true
        << "не е цяло число";
    // "before" is filled in by the test with the file's bytes as they are.
    for (const char *name : {"settings.json", "../settings.json", "my_clients.txt", "2024-13.txt", "2024-03.txt.bak",
                             "doc_issue.journal", "sub/2024-03.txt"})
        QTest::addRow("an archive file named %s", name)
            << note(noCounter, file(name, "BEFORE", "{ \"settings\": {} }")) << QString::fromLatin1(name) << true
            << QStringLiteral("\"%1\"").arg(QLatin1String(name));
    // One foreign entry beside valid ones makes the whole note damaged.
    QTest::addRow("a month and the counter beside settings.json")
        << note(counter42, month + "," + file("settings.json", "BEFORE", "{}")) << "settings.json" << true
        << "\"settings.json\"";
    // A month and the index only: a valid note, settled at start, with nothing to protect.
    QTest::addRow("only the issue's own files")
        << note(counter42, month + "," + file("doc_numbers.txt", QByteArray(), "42^2024-03\r\n")) << "" << false
        << "";
}

void TestIssuing::damagedIssueJournalIsToldAndStopsIssuing()
{
    QFETCH(QByteArray, journal);
    QFETCH(QString, named);
    QFETCH(bool, damaged);
    // The subfolder and its month file exist, so that row has a real file to protect.
    QVERIFY(QDir().mkpath(m_folder->filePath(QStringLiteral("sub"))));
    // The client list gets content of its own so that any write over it would show.
    QVERIFY(m_folder->write(QStringLiteral("my_clients.txt"), "111^ ^Стар^^^\r\n"));
    QVERIFY(m_folder->write(QStringLiteral("sub/2024-03.txt"), "0^1^\r\n"));
    // The note's "before" of a named file is that file as it is, so that a reader that
    // took the note for an issue's would write over it.
    if (!named.isEmpty() && QFileInfo::exists(m_folder->filePath(named)))
        journal.replace(QByteArray("BEFORE").toBase64(), m_folder->read(named).toBase64());
    QVERIFY(m_folder->write(QStringLiteral("doc_issue.journal"), journal));
    const QByteArray settings = m_folder->read(QStringLiteral("settings.json"));
    const QByteArray clients = m_folder->read(QStringLiteral("my_clients.txt"));
    const QByteArray namedBefore = named.isEmpty() ? QByteArray() : m_folder->read(named);
    // Hidden files are listed too and the list is sorted, so any file made or removed changes the
    // comparison.
    const QStringList filesBefore = QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    m_window.reset();
    m_sink->messages.clear();
    m_window = std::make_unique<TfrmDocument>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QString told = QStringLiteral("Бележката за прекъснато издаване е повредена");
    // The valid note is applied at start: month and index get the note's after bytes, the counter
    // becomes 42 and the note is removed.
    if (!damaged) {
        // Settled as a printed issue: its month, its index line and its counter stored.
        QCOMPARE(m_sink->messages, QStringList());
        QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("doc_issue.journal"))));
        QCOMPARE(m_folder->read(QStringLiteral("2024-03.txt")), QByteArray("0^42^\r\n"));
        QCOMPARE(m_folder->read(QStringLiteral("doc_numbers.txt")), QByteArray("42^2024-03\r\n"));
        QCOMPARE(settingValue(*m_folder, QStringLiteral("last_number")), QStringLiteral("42"));
        // The window then offers the number after the settled one.
        QCOMPARE(control<LineEdit>(m_window.get(), "edtDocNumber")->text(), QStringLiteral("43"));
        return;
    }
    QCOMPARE(m_sink->messages.size(), 1);
    QVERIFY2(m_sink->messages.first().startsWith(told), qPrintable(m_sink->messages.first()));
    QFETCH(QString, why);
    // The message must also name the specific cause from the row.
    QVERIFY2(m_sink->messages.first().contains(why), qPrintable(m_sink->messages.first()));

    m_sink->messages.clear();
    fillClient();
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnPrint"), Qt::LeftButton);
    // The print is refused with the same damaged-note message.
    QCOMPARE(m_sink->messages.size(), 1);
    QVERIFY2(m_sink->messages.first().startsWith(told), qPrintable(m_sink->messages.first()));
    QVERIFY(m_output->previews.isEmpty());
    // Nothing the note names is written: the settings, the client list, the named file,
    // and no month or index comes into being; the note stays for the user to see to.
    QCOMPARE(m_folder->read(QStringLiteral("settings.json")), settings);
    QCOMPARE(m_folder->read(QStringLiteral("my_clients.txt")), clients);
    if (!named.isEmpty())
        QCOMPARE(m_folder->read(named), namedBefore);
    // No file is made or removed in the folder.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), filesBefore);
    // The note stays byte for byte for the user to deal with.
    QCOMPARE(m_folder->read(QStringLiteral("doc_issue.journal")), journal);
}

// Straight to the printer, the pages go out and then the counter cannot be stored: the
// number is used all the same. The issue journal keeps it until it is stored: here by the
// next new document (another copy's next issue stores it the same way), which offers 43.
void TestIssuing::printedNumberWhoseCounterIsRefusedStaysUsed()
{
    // Archiving on, so the index is written once issues go through.
    OptionFlags.SaveToTXTFile = true;
    // Direct printing sends the pages to the printer instead of a preview.
    control<QAction>(m_window.get(), "miDirectPrint")->setChecked(true);
    fillClient();
    // The gate refuses writes to settings.json only, so the pages and the other files go through
    // while the counter cannot be stored; it is cleared right after the click.
    setFileWriteGate([](const QString &path) { return QFileInfo(path).fileName() != QLatin1String("settings.json"); });
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnPrint"), Qt::LeftButton);
    setFileWriteGate({});
    // The pages went out before the counter write failed.
    QCOMPARE(m_output->prints.size(), 1);
    QCOMPARE(m_sink->messages.size(), 1);
    QVERIFY2(m_sink->messages.first().startsWith(QStringLiteral("Грешка при запис на номер")),
             qPrintable(m_sink->messages.first()));
    QCOMPARE(settingValue(*m_folder, QStringLiteral("last_number")), QStringLiteral("0000000041"));
    // The note stays behind, holding the printed number.
    QVERIFY(QFileInfo::exists(m_folder->filePath(QStringLiteral("doc_issue.journal"))));

    m_sink->messages.clear();
    // Starting a new document settles the note: counter 42 stored and the note removed.
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnNewDocument"), Qt::LeftButton);
    QCOMPARE(control<LineEdit>(m_window.get(), "edtDocNumber")->text(), QStringLiteral("43"));
    QCOMPARE(settingValue(*m_folder, QStringLiteral("last_number")), QStringLiteral("42"));
    QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("doc_issue.journal"))));
    fillClient();
    // The second issue goes through as usual and moves the counter to 43.
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnPrint"), Qt::LeftButton);
    QCOMPARE(m_sink->messages, QStringList());
    QCOMPARE(m_output->prints.size(), 2);
    QCOMPARE(settingValue(*m_folder, QStringLiteral("last_number")), QStringLiteral("43"));
    // The index pairs each number with the month of the document date, here the date the window
    // filled in, compared with today's month.
    const QString month = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    QCOMPARE(m_folder->read(QStringLiteral("doc_numbers.txt")),
             ("42^" + month + "\r\n43^" + month + "\r\n").toLatin1());
}

// The counter moves to 43 on disk while the window shows 42; the print moves the number on and
// still issues.
void TestIssuing::numberTakenByAnotherCopyMovesOn()
{
    fillClient();
    // Another copy issued 42 and 43 while this window offered 42.
    QByteArray bytes = m_folder->read(QStringLiteral("settings.json"));
    // Edits the file directly, as another copy writing its counter would.
    bytes.replace("\"last_number\": \"0000000041\"", "\"last_number\": \"43\"");
    QVERIFY(m_folder->write(QStringLiteral("settings.json"), bytes));
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnPrint"), Qt::LeftButton);
    // 43 + 1 = 44 replaces the shown number before printing.
    QCOMPARE(control<LineEdit>(m_window.get(), "edtDocNumber")->text(), QStringLiteral("44"));
    QCOMPARE(m_sink->messages.size(), 1);
    // One message tells the user of the new number.
    QVERIFY(m_sink->messages.first().contains(QStringLiteral("44")));
    QCOMPARE(settingValue(*m_folder, QStringLiteral("last_number")), QStringLiteral("44"));
    QCOMPARE(m_output->previews.size(), 1);
}

// Used after a refused or cancelled first try: the same button now gets a writable path and, where
// set, a chosen printer.
void TestIssuing::issuedOnTheNextTry(QPushButton *b, bool direct)
{
    // On the PDF route the save dialog returns this path; on the print route the answer is not
    // asked for.
    m_output->answer = m_folder->filePath(QStringLiteral("invoice.pdf"));
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(m_sink->messages, QStringList());
    QCOMPARE(settingValue(*m_folder, QStringLiteral("last_number")), QStringLiteral("42"));
    // The index line carries the month of the date the caller typed.
    QCOMPARE(m_folder->read(QStringLiteral("doc_numbers.txt")), QByteArray("42^2025-03\r\n"));
    if (direct)
        QCOMPARE(m_output->prints.size(), 1);
    else
        QVERIFY(m_folder->read(QStringLiteral("invoice.pdf")).startsWith("%PDF"));
}

void TestIssuing::cancelledDialogCommitsNothing_data()
{
    QTest::addColumn<QString>("button");
    // With direct, the printer dialog is shown before printing.
    QTest::addColumn<bool>("direct"); // straight to the printer, the printer dialog first
    QTest::addRow("PDF save dialog") << "btnPDF" << false;
    QTest::addRow("printer dialog") << "btnPrint" << true;
}

void TestIssuing::cancelledDialogCommitsNothing()
{
    QFETCH(QString, button);
    QFETCH(bool, direct);
    // Archiving on, so a missing index shows that nothing was archived.
    OptionFlags.SaveToTXTFile = true;
    control<QAction>(m_window.get(), "miDirectPrint")->setChecked(direct);
    control<QAction>(m_window.get(), "miPrintSettingsBeforePrint")->setChecked(direct);
    // The printer route is cancelled here; on the PDF route the empty answer cancels.
    m_output->printerChosen = false;
    fillClient();
    control<LineEdit>(m_window.get(), "edtDate")->setText(QStringLiteral("15.03.2025"));
    // Looked up by the row's object name.
    auto *b = m_window->findChild<QPushButton *>(button);
    QVERIFY(b);

    // Cancelled: the counter, the client list and the archive stay as they were.
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(m_sink->messages, QStringList());
    // Exactly one dialog of either kind was shown.
    QCOMPARE(m_output->asked.size() + m_output->printerDialogs, 1);
    if (!direct)
        QCOMPARE(QFileInfo(m_output->asked.first()).fileName(),
                 QStringLiteral("invoice-0000000042-15.03.2025-175074752-original.pdf"));
    QCOMPARE(settingValue(*m_folder, QStringLiteral("last_number")), QStringLiteral("0000000041"));
    QVERIFY(m_folder->read(QStringLiteral("my_clients.txt")).isEmpty());
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("doc_numbers.txt"))));
    QVERIFY(m_output->prints.isEmpty());
    QVERIFY(!control<QPushButton>(m_window.get(), "btnNewDocument")->isEnabled());

    // Issued on the second try, with the number the cancelled one would have had.
    m_output->printerChosen = true;
    issuedOnTheNextTry(b, direct);
    // A failed check inside the helper returns only from the helper, so this stops the test there.
    if (QTest::currentTestFailed())
        return;
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnNewDocument"), Qt::LeftButton);
    // The next document follows the number issued on the second try.
    QCOMPARE(control<LineEdit>(m_window.get(), "edtDocNumber")->text(), QStringLiteral("43"));
}

void TestIssuing::failedOutputCommitsNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("direct"); // straight to the printer
    QTest::addColumn<QString>("message");
    // The parent folder does not exist, so the PDF write fails.
    QTest::addRow("PDF into a missing folder") << "btnPDF" << false << "Файлът не беше записан";
    // The printer's error text is added to the message.
    QTest::addRow("printer failure") << "btnPrint" << true << "Документът не беше отпечатан: no paper";
}

void TestIssuing::failedOutputCommitsNothing()
{
    QFETCH(QString, button);
    QFETCH(bool, direct);
    // Archiving on, so missing index and month files show that nothing was archived.
    OptionFlags.SaveToTXTFile = true;
    control<QAction>(m_window.get(), "miDirectPrint")->setChecked(direct);
    // Both failure causes are set for every row; only the one on the row's route is reached.
    m_output->printError = QStringLiteral("no paper");
    m_output->answer = m_folder->filePath(QStringLiteral("missing/invoice.pdf"));
    fillClient();
    control<LineEdit>(m_window.get(), "edtDate")->setText(QStringLiteral("15.03.2025"));
    auto *b = m_window->findChild<QPushButton *>(button);
    QVERIFY(b);

    // The document did not go out: the counter, the client list and the archive stay as
    // they were, and the next try, or the next document, has the same number.
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(m_sink->messages.size(), 1);
    QFETCH(QString, message);
    QVERIFY2(m_sink->messages.first().startsWith(message), qPrintable(m_sink->messages.first()));
    QCOMPARE(settingValue(*m_folder, QStringLiteral("last_number")), QStringLiteral("0000000041"));
    QVERIFY(m_folder->read(QStringLiteral("my_clients.txt")).isEmpty());
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("doc_numbers.txt"))));
    // No month file for the typed date either.
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("2025-03.txt"))));

    m_sink->messages.clear();
    // The printer now succeeds; the PDF route gets a writable path inside the helper.
    m_output->printError.clear();
    issuedOnTheNextTry(b, direct);
}

void TestIssuing::typedIssuedNumberIsAskedAbout_data()
{
    // The reply given to the question about an already issued number.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("number"); // after the answer
    QTest::addColumn<QString>("counter");
    QTest::addColumn<int>("previews");
    // Yes moves to the next free number, 42, which is issued and stored.
    QTest::addRow("next free number") << mrYes << "42" << "42" << 1;
    // No stops the issue: the typed 41 stays and the counter keeps its zero-padded text.
    QTest::addRow("stop") << mrNo << "41" << "0000000041" << 0;
}

void TestIssuing::typedIssuedNumberIsAskedAbout()
{
    QFETCH(int, answer);
    fillClient();
    // 41 is the last issued number: typing it over the offered 42 is no other copy's doing.
    control<LineEdit>(m_window.get(), "edtDocNumber")->setText(QStringLiteral("41"));
    // The sink hands out these replies to questions in order.
    m_sink->answers = {answer};
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnPrint"), Qt::LeftButton);
    // Exactly one question, naming the typed 41 and offering 42.
    QCOMPARE(m_sink->questions.size(), 1);
    QVERIFY2(m_sink->questions.first().startsWith(QStringLiteral("Номер 41 вече е издаден")),
             qPrintable(m_sink->questions.first()));
    QVERIFY(m_sink->questions.first().contains(QStringLiteral("42")));
    QCOMPARE(m_sink->messages, QStringList());
    QTEST(control<LineEdit>(m_window.get(), "edtDocNumber")->text(), "number");
    QTEST(settingValue(*m_folder, QStringLiteral("last_number")), "counter");
    QTEST(int(m_output->previews.size()), "previews");
    // The client is saved only when the document was issued.
    QCOMPARE(m_folder->read(QStringLiteral("my_clients.txt")).isEmpty(), answer == mrNo);

    // With the counter off the typed number stands: an old document printed again.
    control<QAction>(m_window.get(), "miAutoInc")->trigger();
    control<LineEdit>(m_window.get(), "edtDocNumber")->setText(QStringLiteral("17"));
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnPrint"), Qt::LeftButton);
    // No further question is asked for a typed number while the counter is off.
    QCOMPARE(m_sink->questions.size(), 1);
    QCOMPARE(control<LineEdit>(m_window.get(), "edtDocNumber")->text(), QStringLiteral("17"));
    QTEST(settingValue(*m_folder, QStringLiteral("last_number")), "counter");
    // This print adds one preview to those before it.
    QCOMPARE(m_output->previews.size(), answer == mrNo ? 1 : 2);
}

void TestIssuing::kindChangeNeverOffersAnIssuedNumber()
{
    fillClient();
    // Issues invoice 42 first.
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnPrint"), Qt::LeftButton);
    QCOMPARE(settingValue(*m_folder, QStringLiteral("last_number")), QStringLiteral("42"));

    // The invoice issued, the kind changed without a new document: the series goes on.
    for (const int kind : {int(btCredit), int(btDebit), int(btInvoice)}) {
        control<QComboBox>(m_window.get(), "cbDocKind")->setCurrentIndex(kind);
        chooseShownKind();
        QCOMPARE(control<LineEdit>(m_window.get(), "edtDocNumber")->text(), QStringLiteral("43"));
    }
    control<QComboBox>(m_window.get(), "cbDocKind")->setCurrentIndex(btProinvoice);
    chooseShownKind();
    // The proforma offers 1: its number does not follow the invoice series.
    QCOMPARE(control<LineEdit>(m_window.get(), "edtDocNumber")->text(), QStringLiteral("1"));

    // The credit note issued, then printed again: the same number, no question.
    control<QComboBox>(m_window.get(), "cbDocKind")->setCurrentIndex(btCredit);
    chooseShownKind();
    control<LineEdit>(m_window.get(), "edtAttachedDoc")->setText(QStringLiteral("42"));
    control<LineEdit>(m_window.get(), "edtAttachedDocDate")->setText(QStringLiteral("01.03.2025"));
    // The first print issues credit note 43, the second prints the same number again without a
    // question.
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnPrint"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnPrint"), Qt::LeftButton);
    QCOMPARE(m_sink->questions, QStringList());
    QCOMPARE(m_sink->messages, QStringList());
    QCOMPARE(control<LineEdit>(m_window.get(), "edtDocNumber")->text(), QStringLiteral("43"));
    QCOMPARE(settingValue(*m_folder, QStringLiteral("last_number")), QStringLiteral("43"));
    // The invoice and the credit note's two prints make three previews.
    QCOMPARE(m_output->previews.size(), 3);

    // Back to an invoice: neither 42 nor 43 again.
    control<QComboBox>(m_window.get(), "cbDocKind")->setCurrentIndex(btInvoice);
    chooseShownKind();
    // Past both issued numbers, 42 and 43.
    QCOMPARE(control<LineEdit>(m_window.get(), "edtDocNumber")->text(), QStringLiteral("44"));
}

void TestIssuing::noSupplierNoDocument_data()
{
    // The configuration the program starts with, the command, and the file the message
    // sends the user to: the one the program reads (settings.json where there is none).
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("named");
    // With no settings file the offer starts at 1, and the message names settings.json.
    QTest::addRow("first start without settings") << "none" << "btnPDF" << "settings.json";
    QTest::addRow("no company number") << "settings.json" << "btnPrint" << "settings.json";
    // A legacy file alone is read for the counter, and the message names it.
    QTest::addRow("legacy file only, no company name") << "zentavor.cnf" << "btnPrint" << "zentavor.cnf";
}

void TestIssuing::noSupplierNoDocument()
{
    QFETCH(QString, configuration);
    QFETCH(QString, button);
    QFETCH(QString, named);
    // An empty company name and a counter of 41, so the window offers 42.
    const QByteArray legacy = "[company]\r\nnumber=123456789\r\nname=\r\n[settings]\r\nlast_number=41\r\n";
    // The settings file is removed and the window rebuilt, without showing it, so it reads only
    // what is left.
    if (configuration != QLatin1String("settings.json")) {
        m_window.reset();
        QVERIFY(QFile::remove(m_folder->filePath(QStringLiteral("settings.json"))));
        if (configuration == QLatin1String("zentavor.cnf"))
            QVERIFY(m_folder->write(QStringLiteral("zentavor.cnf"), legacy));
        m_window = std::make_unique<TfrmDocument>();
        QCOMPARE(control<LineEdit>(m_window.get(), "edtDocNumber")->text(),
                 configuration == QLatin1String("none") ? QStringLiteral("1") : QStringLiteral("42"));
    } else {
        // Clears the company number in memory only; the file stays as it was.
        SystemOptions.CompanyNumber.clear();
    }
    m_sink->messages.clear();
    fillClient();
    m_output->answer = m_folder->filePath(QStringLiteral("invoice.pdf"));
    // The row selects the PDF or the print button.
    QTest::mouseClick(m_window->findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(m_sink->messages.size(), 1);
    // The message ends by naming the file the program reads.
    QVERIFY2(m_sink->messages.first().endsWith(QStringLiteral("във файла с настройки (%1).").arg(named)),
             qPrintable(m_sink->messages.first()));
    // The check runs before any save dialog could be shown.
    QVERIFY(m_output->asked.isEmpty());
    QVERIFY(m_output->previews.isEmpty());
    QVERIFY(m_folder->read(QStringLiteral("my_clients.txt")).isEmpty());
    // Nothing written: no settings file made, none changed.
    QCOMPARE(QFile::exists(m_folder->filePath(QStringLiteral("settings.json"))), configuration == QLatin1String("settings.json"));
    if (configuration == QLatin1String("settings.json"))
        QCOMPARE(settingValue(*m_folder, QStringLiteral("last_number")), QStringLiteral("0000000041"));
    if (configuration == QLatin1String("zentavor.cnf"))
        QCOMPARE(m_folder->read(QStringLiteral("zentavor.cnf")), legacy);
    QVERIFY(!control<QPushButton>(m_window.get(), "btnNewDocument")->isEnabled());
}

// With the client check on and no client name, asking for a new document keeps the typed number
// and the enabled button.
void TestIssuing::newDocumentNeedsAClientName()
{
    OptionFlags.CheckClient = true;
    // Enabled by hand, since no issue has taken place.
    control<QPushButton>(m_window.get(), "btnNewDocument")->setEnabled(true);
    control<LineEdit>(m_window.get(), "edtDocNumber")->setText(QStringLiteral("77"));
    // The click handler is called directly rather than through a mouse click.
    m_window->btnNewDocumentClick(control<QPushButton>(m_window.get(), "btnNewDocument"));
    QCOMPARE(control<LineEdit>(m_window.get(), "edtDocNumber")->text(), QStringLiteral("77"));
    QVERIFY(control<QPushButton>(m_window.get(), "btnNewDocument")->isEnabled());
}

// Resetting the output unregisters the recording one, so here the save dialog shown is a real
// QFileDialog and the PDF is really written.
void TestIssuing::pdfThroughTheRealSaveDialog()
{
    // As a user would: a client and two rows, the PDF button, the save dialog answered.
    m_output.reset();
    fillClient();
    // Adds a second row through the window's own handler.
    m_window->imgDocRowAddClick();
    rowFrames(m_window.get()).at(1)->memName->setPlainText(QStringLiteral("Монтаж"));
    // Typed key by key so the edit's input handling runs as for a user.
    QTest::keyClicks(rowFrames(m_window.get()).at(1)->edtPrice, QStringLiteral("5"));
    const QString path = m_folder->filePath(QStringLiteral("saved.pdf"));
    bool answered = false;
    // Queued before the click: the save dialog's modal loop blocks the click, and this timer fires
    // inside that loop.
    QTimer::singleShot(0, this, [&] {
        // The lambda takes itself as a parameter so it can requeue itself, polling the top-level
        // widgets every 20 ms until the dialog is visible.
        const auto answer = [&](auto &self) -> void {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible()) {
                    QCOMPARE(dialog->windowTitle(), QStringLiteral("Запис в PDF"));
                    QVERIFY(dialog->selectedFiles().value(0).endsWith(QLatin1String("-original.pdf")));
                    dialog->selectFile(path);
                    // accept is called through QDialog, where it is public; virtual dispatch still
                    // runs the file dialog's own accept, which takes the selected file.
                    static_cast<QDialog *>(dialog)->accept();
                    answered = true;
                    return;
                }
            }
            QTimer::singleShot(20, this, [&] { self(self); });
        };
        answer(answer);
    });
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnPDF"), Qt::LeftButton);
    // The flag is set only after the dialog was found and answered.
    QVERIFY(answered);
    // More than 1000 bytes shows that a PDF with content was written.
    QVERIFY(QFileInfo(path).size() > 1000);
    QCOMPARE(m_sink->messages, QStringList());
    QTest::mouseClick(control<QPushButton>(m_window.get(), "btnNewDocument"), Qt::LeftButton);
    // The PDF counts as issuing, so the next document offers 43.
    QCOMPARE(control<LineEdit>(m_window.get(), "edtDocNumber")->text(), QStringLiteral("43"));
}

// A small business with one foreign client: the letters the code page lacks come early in
// every file the window writes, and an emoji pasted into a full field. Each such letter
// becomes one "?", and everything else, the other clients included, reads back after a
// restart as it was typed.
void TestIssuing::foreignLetterEarlyCostsOnlyItself()
{
    // Files are written and compared in Windows-1251, where a letter the code page lacks becomes
    // "?".
    const auto cp = [](const QString &text) { return encodeText(text, TextEncoding::Windows1251); };
    // Fields are separated by "^" and lines end in CRLF.
    const QString beta = QStringLiteral("175074752^BG175074752^Бета ЕООД^гр. София, ул. Витоша 5^Петър Петров^");
    const QString gama = QStringLiteral("200000003^ ^Гама АД^гр. Пловдив^^");
    QVERIFY(m_folder->write(QStringLiteral("my_clients.txt"),
                            cp(QStringLiteral("100000001^ ^Алфа ООД^гр. Варна^^\r\n") + beta + QStringLiteral("\r\n")
                               + gama + QStringLiteral("\r\n"))));
    // The fiscal connection and the archive option are global; the guard puts them back when the
    // test ends.
    const TFiscalConnection fiscal = FiscalConnection;
    const bool archiving = OptionFlags.SaveToTXTFile;
    const auto restore = qScopeGuard([&] {
        FiscalConnection = fiscal;
        OptionFlags.SaveToTXTFile = archiving;
    });
    // Builds, shows and activates a window with archiving on; keyboard input and the paste below
    // need an active window.
    const auto start = [this] {
        m_window = std::make_unique<TfrmDocument>();
        OptionFlags.SaveToTXTFile = true;
        control<QAction>(m_window.get(), "miSaveToTXT")->setChecked(true);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        // A failed check here returns only from the lambda.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    };
    m_window.reset();
    start();
    // Fiscal settings that turn the fiscal-device button on; the command file is read back from
    // the data folder below.
    FiscalConnection.FiscalLibraryID = QStringLiteral("2");
    FiscalConnection.FiscalSerialNumber = QStringLiteral("DT123456");
    FiscalConnection.CommandFolder.clear();

    TfrmDocument *w = m_window.get();
    control<LineEdit>(w, "edtClientEIK")->setText(QStringLiteral("100000001"));
    control<LineEdit>(w, "edtClientName")->setText(QStringLiteral("Алфа ООД"));
    control<MemoEdit>(w, "memClientAddress")->setText(QStringLiteral("гр. Варна"));
    // The contact person field takes 80 characters: the pasted emoji does not fit whole.
    LineEdit *face = control<LineEdit>(w, "edtClientFace");
    // 11 letters and 68 dots make 79 characters, so the two UTF-16 units of the pasted character
    // do not fit.
    face->setText(QStringLiteral("Ivan Petrov") + QString(68, u'.'));
    face->setFocus();
    // Moves the cursor to the end without selecting.
    face->end(false);
    QApplication::clipboard()->setText(QString::fromUtf8("\xF0\x9F\x98\x80"));
    QTest::keyClick(face, Qt::Key_V, Qt::ControlModifier);
    // The field keeps its text unchanged.
    QCOMPARE(face->text(), QStringLiteral("Ivan Petrov") + QString(68, u'.'));
    // This name has a letter the code page lacks.
    control<LineEdit>(w, "edtReceiver")->setText(QStringLiteral("Renée Dupont"));
    // One more row, two in all.
    w->AddRows(1);
    rowFrames(w).at(0)->memName->setPlainText(QStringLiteral("Café"));
    rowFrames(w).at(0)->edtPrice->setText(QStringLiteral("3"));
    rowFrames(w).at(1)->memName->setPlainText(QStringLiteral("Кафе мляно"));
    rowFrames(w).at(1)->edtPrice->setText(QStringLiteral("12"));
    QTest::mouseClick(control<QPushButton>(w, "btnPrint"), Qt::LeftButton);
    QCOMPARE(m_sink->messages, QStringList());
    QCOMPARE(settingValue(*m_folder, QStringLiteral("last_number")), QStringLiteral("42"));
    // The client's line is updated in place at the top, other lines kept in order; the accented
    // letter is stored as "?".
    QCOMPARE(m_folder->read(QStringLiteral("my_clients.txt")),
             cp(QStringLiteral("100000001^ ^Алфа ООД^гр. Варна^Ivan Petrov") + QString(68, u'.')
                + QStringLiteral("^Renée Dupont\r\n") + beta + QStringLiteral("\r\n") + gama + QStringLiteral("\r\n")));
    // Checks the stored bytes directly: the single letter became a single "?".
    QVERIFY(m_folder->read(QStringLiteral("my_clients.txt")).contains("^Ren?e Dupont\r\n"));

    // The receipt of invoice 42 as a command file: "Café" comes before "Кафе мляно".
    QVERIFY(control<QPushButton>(w, "btnFDevice")->isEnabled());
    // Writes the command file for issued invoice 42.
    QTest::mouseClick(control<QPushButton>(w, "btnFDevice"), Qt::LeftButton);
    QCOMPARE(m_sink->messages, QStringList());
    const QByteArray commands = m_folder->read(QStringLiteral("42.inp"));
    // The prices written are the typed 3 and 12 each times 1.2, giving 3.60 and 14.40, with
    // quantity 1.
    QVERIFY2(commands.contains(";Caf?;3.60;1"), (QDir(m_folder->path()).entryList().join(u' ').toUtf8() + " " + commands).constData());
    // The Cyrillic name is kept in the code page, after the row with the lost letter.
    QVERIFY2(commands.contains(";" + cp(QStringLiteral("Кафе мляно")) + ";14.40;1"), commands.constData());

    // A second invoice, to a client of the list, after the one with the foreign letters.
    QTest::mouseClick(control<QPushButton>(w, "btnNewDocument"), Qt::LeftButton);
    control<LineEdit>(w, "edtClientEIK")->setText(QStringLiteral("175074752"));
    control<LineEdit>(w, "edtClientName")->setText(QStringLiteral("Бета ЕООД"));
    control<MemoEdit>(w, "memClientAddress")->setText(QStringLiteral("гр. София, ул. Витоша 5"));
    rowFrames(w).at(0)->memName->setPlainText(QStringLiteral("Вода минерална"));
    rowFrames(w).at(0)->edtPrice->setText(QStringLiteral("1"));
    QTest::mouseClick(control<QPushButton>(w, "btnPrint"), Qt::LeftButton);
    QCOMPARE(m_sink->messages, QStringList());
    QCOMPARE(settingValue(*m_folder, QStringLiteral("last_number")), QStringLiteral("43"));

    // The month's sales export.
    RecordingSaveDialog dialog;
    dialog.answer = m_folder->filePath(QStringLiteral("sales.txt"));
    const int month = QDate::currentDate().month();
    // The yearly export menu has one action per month, so month - 1 picks the current month.
    control<QMenu>(w, "miExportYearNow")->actions().at(month - 1)->trigger();
    QCOMPARE(m_sink->messages, QStringList{QStringLiteral("Експортът завърши!")});
    m_sink->messages.clear();
    const QString sales = decodeText(m_folder->read(QStringLiteral("sales.txt")));
    QVERIFY2(sales.contains(QStringLiteral("Алфа ООД")), qPrintable(sales));
    QVERIFY2(sales.contains(QStringLiteral("Бета ЕООД")), qPrintable(sales));
    // No two "?" in a row: each lost letter costs only itself.
    QVERIFY2(!sales.contains(QStringLiteral("??")), qPrintable(sales));

    // A restart reads every file back: the second save kept the list whole too.
    QStringList saved = ClientList.Clients;
    QCOMPARE(saved.size(), 3);
    QVERIFY2(saved.at(1).startsWith(QStringLiteral("175074752^BG175074752^Бета ЕООД^гр. София, ул. Витоша 5^")),
             qPrintable(saved.at(1)));
    QCOMPARE(saved.at(2), gama);
    // After a restart, the accented letter reads back as "?" from the file.
    saved[0].replace(QStringLiteral("Renée"), QStringLiteral("Ren?e"));
    m_window.reset();
    start();
    w = m_window.get();
    // The list read back at start matches what was saved.
    QCOMPARE(ClientList.Clients, saved);
    LineEdit *number = control<LineEdit>(w, "edtDocNumber");
    // Typing an issued number and leaving the field with Tab reopens that document from the
    // archive.
    for (const QString &n : {QStringLiteral("42"), QStringLiteral("43")}) {
        number->setFocus(Qt::MouseFocusReason);
        // Types key by key, so the number field reacts as to a user.
        typing::type(number, n);
        QTest::keyClick(number, Qt::Key_Tab);
        QCOMPARE(m_sink->messages, QStringList());
        const Document reopened = m_window->document();
        if (n == QLatin1String("42")) {
            QCOMPARE(reopened.client.name, QStringLiteral("Алфа ООД"));
            QCOMPARE(reopened.client.receiver, QStringLiteral("Ren?e Dupont"));
            QCOMPARE(reopened.rows.size(), 2);
            // The lost letter reads back as "?", while the Cyrillic row is whole.
            QCOMPARE(reopened.rows.at(0).name, QStringLiteral("Caf?"));
            QCOMPARE(reopened.rows.at(1).name, QStringLiteral("Кафе мляно"));
        } else {
            QCOMPARE(reopened.client.name, QStringLiteral("Бета ЕООД"));
            QCOMPARE(reopened.rows.size(), 1);
            QCOMPARE(reopened.rows.at(0).name, QStringLiteral("Вода минерална"));
        }
    }
}

// A client without identifier whose name has letters the code page lacks, issued three
// times: the list keeps one line for it, the name as the file holds it.
void TestIssuing::clientWithoutIdentifierIsStoredOnce()
{
    // A private person without a number: neither the client nor an identifier is checked.
    const bool checkClient = OptionFlags.CheckClient;
    const bool checkNumber = OptionFlags.CheckClientNumber;
    const auto restore = qScopeGuard([&] {
        OptionFlags.CheckClient = checkClient;
        OptionFlags.CheckClientNumber = checkNumber;
    });
    // Both checks off, so a client with only a name and an address can be issued.
    OptionFlags.CheckClient = false;
    OptionFlags.CheckClientNumber = false;
    // Three issues take the numbers 42, 43 and 44.
    for (int i = 0; i < 3; ++i) {
        // A new document before the second and third issue, each starting from empty fields.
        if (i > 0)
            QTest::mouseClick(control<QPushButton>(m_window.get(), "btnNewDocument"), Qt::LeftButton);
        control<LineEdit>(m_window.get(), "edtClientName")->setText(QStringLiteral("José Müller"));
        control<MemoEdit>(m_window.get(), "memClientAddress")->setText(QStringLiteral("Madrid"));
        rowFrames(m_window.get()).at(0)->memName->setPlainText(QStringLiteral("Услуга"));
        rowFrames(m_window.get()).at(0)->edtPrice->setText(QStringLiteral("10"));
        QTest::mouseClick(control<QPushButton>(m_window.get(), "btnPrint"), Qt::LeftButton);
        QVERIFY2(m_sink->messages.isEmpty(), qPrintable(m_sink->messages.join(u'\n')));
    }
    QCOMPARE(settingValue(*m_folder, QStringLiteral("last_number")), QStringLiteral("44"));
    // One line, with an empty identifier and a blank second field; the two letters the code page
    // lacks are stored as "?".
    QCOMPARE(m_folder->read(QStringLiteral("my_clients.txt")), QByteArray("^ ^Jos? M?ller^Madrid^^\r\n"));
    // The list in memory also holds the client once.
    QCOMPARE(ClientList.Clients.size(), 1);
}

// QTEST_MAIN creates the application and runs every slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestIssuing)
#include "test_issuing.moc"
