// The archive through the main window: a typed document archived and reopened by its
// number, the number field passed through without typing, a damaged record, and the
// export month items of the menu.
#include "document/archive.h"
#include "document/document.h"
#include "workspace/frmarticlerow.h"
#include "workspace/frmdocument.h"

#include "foundation/options.h"
#include "foundation/textfile.h"
#include "support/golden.h"
#include "support/recordingsavedialog.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/typing.h"
#include "support/testlocale.h"
#include "support/controls.h"

#include <QApplication>
#include <QTest>

#include <optional>

namespace {

using namespace typing;

// A window on screen with archiving on, so the number field can take and lose the focus.
void prepare(TfrmDocument &w)
{
    // The option and the action's tick are set separately, because setChecked on the action does
    // not run its handler. The window must also be active, or focus changes and the number
    // handling on focus loss would not happen.
    OptionFlags.SaveToTXTFile = true;
    control<QAction>(&w, "miSaveToTXT")->setChecked(true);
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// The user clicks into the number field, optionally types a number, and tabs out.
void passNumberField(TfrmDocument &w, const QString &typed = QString())
{
    // The field takes the focus as if clicked. A null `typed` means passing through without
    // typing, as opposed to typing an empty string.
    control<LineEdit>(&w, "edtDocNumber")->setFocus(Qt::MouseFocusReason);
    QVERIFY(control<LineEdit>(&w, "edtDocNumber")->hasFocus());
    if (!typed.isNull())
        type(control<LineEdit>(&w, "edtDocNumber"), typed);
    // Tab takes the focus out of the field, which is when the entered number is acted on; the next
    // check proves the focus really left.
    QTest::keyClick(control<LineEdit>(&w, "edtDocNumber"), Qt::Key_Tab);
    QVERIFY(!control<LineEdit>(&w, "edtDocNumber")->hasFocus());
}

// Credit note 42: a client, a reason, three rows with units, a discount and "1,5".
void fillCreditNote(TfrmDocument &w)
{
    // The kind is chosen first, so the credit-note fields such as the reason exist before they are
    // filled.
    choose(control<QComboBox>(&w, "cbDocKind"), btCredit);
    control<QComboBox>(&w, "cbDDSPercent")->setCurrentIndex(2); // 9 %
    type(control<LineEdit>(&w, "edtDocNumber"), QStringLiteral("42"));
    type(control<LineEdit>(&w, "edtDate"), QStringLiteral("03.02.2026"));
    type(control<LineEdit>(&w, "edtEventDate"), QStringLiteral("01.02.2026"));
    type(control<LineEdit>(&w, "edtPlace"), U("Пловдив"));
    type(control<MemoEdit>(&w, "memPaymentNote"), U("Доставка до склад"));
    type(control<LineEdit>(&w, "edtAttachedDoc"), QStringLiteral("40"));
    type(control<LineEdit>(&w, "edtAttachedDocDate"), QStringLiteral("15.01.2026"));
    type(control<MemoEdit>(&w, "memReason"), U("Върната стока"));
    type(control<MemoEdit>(&w, "memNullValue"), U("без основание"));
    type(control<LineEdit>(&w, "edtClientEIK"), QStringLiteral("831826092"));
    type(control<LineEdit>(&w, "edtClientDDS"), QStringLiteral("BG831826092"));
    type(control<LineEdit>(&w, "edtClientName"), U("Клиент ООД"));
    type(control<MemoEdit>(&w, "memClientAddress"), U("ул. Родопи 5"));
    type(control<LineEdit>(&w, "edtClientFace"), U("Иван Петров"));
    type(control<LineEdit>(&w, "edtReceiver"), U("Мария Петрова"));
    // The loop below reads three row frames, so two rows are added to the window's first one.
    w.AddRows(2);
    const QStringList names{U("Услуга по поддръжка"), U("Кабел, 5 м"), QStringLiteral("Consulting")};
    const QStringList quantities{QStringLiteral("2"), QStringLiteral("1,5"), QStringLiteral("3")};
    const QStringList prices{QStringLiteral("120"), QStringLiteral("7,35"), QStringLiteral("45,5")};
    const QStringList discounts{QString(), QStringLiteral("10"), QStringLiteral("2,5")};
    for (int i = 0; i < 3; ++i) {
        TfrmArticleRowBrisol *row = rowFrames(&w).at(i);
        type(row->memName, names[i]);
        type(row->edtQuantity, quantities[i]);
        // The measure index is 5 + 7 × i, which gives 5, 12 and 19 for the three rows.
        choose(row->cbMeasures, 5 + 7 * i);
        type(row->edtPrice, prices[i]);
        type(row->edtDiscount, discounts[i]);
    }
    choose(control<QComboBox>(&w, "cbPaymentMethod"), pmBankTransfer);
    choose(control<QComboBox>(&w, "cbPaymentUntil"), ptOneWeek);
    type(control<LineEdit>(&w, "edtIBAN"), QStringLiteral("BG80BNBG96611020345678"));
    type(control<LineEdit>(&w, "edtBank"), U("Българска народна банка"));
    type(control<LineEdit>(&w, "edtBIC"), QStringLiteral("BNBGBGSX"));
}

} // namespace

class TestReopen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBulgarianLocale(); }
    // Each test gets a fresh folder in init, and cleanup destroys it, so no test sees another
    // test's archive or index files.
    void init() { m_folder.emplace(); }
    void cleanup() { m_folder.reset(); }

    void archivedDocumentComesBackByItsNumber();
    void passingThroughTheNumberChangesNothing();
    void unknownNumberStartsANewDocument();
    void recordTheIndexMisplacedIsReopenedWhereItIs();
    void damagedRecordIsReportedAndChangesNothing();
    void archiveWriteFailureIsReported();
    void exportMonthItemWritesTheChosenFile();

private:
    std::optional<TempDataFolder> m_folder;
};

// The first window is closed inside its own scope after archiving, so the document is reopened in
// a new window purely from the files. The client name typed first must be replaced by the archived
// one.
void TestReopen::archivedDocumentComesBackByItsNumber()
{
    RecordingMessageSink sink;
    Document typed;
    {
        TfrmDocument w;
        prepare(w);
        fillCreditNote(w);
        QVERIFY(w.ArchiveDocument());
        typed = w.document();
    }
    // The archived record holds the typed "1,5" quantity written as 1.5.
    QVERIFY(m_folder->read(QStringLiteral("2026-02.txt")).contains("^1.5^"));

    TfrmDocument w;
    prepare(w);
    choose(control<QComboBox>(&w, "cbDocKind"), btCredit);
    type(control<LineEdit>(&w, "edtClientName"), U("друг клиент"));
    passNumberField(w, QStringLiteral("42"));

    Document expected = typed;
    // The payment term is not kept, only its due date, so the expected document drops the term and
    // the due-date text is compared on its own below.
    expected.paymentTerm = ptNone; // the term's due date is what the record keeps
    const Document shown = w.document();
    QCOMPARE(shown.rows, expected.rows);
    QCOMPARE(shown.client, expected.client);
    QCOMPARE(shown, expected);
    QCOMPARE(control<QComboBox>(&w, "cbPaymentUntil")->currentText(), typed.paymentUntil);
    QCOMPARE(control<QLabel>(&w, "lblAllValue")->text(), typed.totals().total);
    QVERIFY(control<QPushButton>(&w, "btnNewDocument")->isEnabled());
    QCOMPARE(sink.messages, QStringList());

    // Only the kind shown is reopened: as an invoice, 42 is unknown. The change of kind
    // made the reopened note a new document, which keeps what it holds.
    bool started = false;
    // The hook records whether the window started a new document that keeps the number.
    w.StartNewDocumentKeepingNumber = [&started] { started = true; };
    choose(control<QComboBox>(&w, "cbDocKind"), btInvoice);
    passNumberField(w, QStringLiteral("42"));
    QVERIFY(!started);
    QCOMPARE(control<LineEdit>(&w, "edtClientName")->text(), expected.client.name);
    QCOMPARE(control<LineEdit>(&w, "edtDocNumber")->text(), QStringLiteral("42"));
}

void TestReopen::passingThroughTheNumberChangesNothing()
{
    RecordingMessageSink sink;
    // An index holding only number 7 makes this a folder with archiving data, so a do-nothing
    // result is not just the absence of an index.
    QVERIFY(m_folder->write(QStringLiteral("doc_numbers.txt"), "7^2026-01\r\n"));
    int started = 0;
    TfrmDocument w;
    w.StartNewDocumentKeepingNumber = [&started] { ++started; };
    prepare(w);
    type(control<LineEdit>(&w, "edtClientName"), U("Клиент ООД"));
    type(rowFrames(&w).at(0)->memName, U("Услуга"));
    const Document before = w.document();
    // Passing through twice without typing must neither start a new document nor change what was
    // typed.
    passNumberField(w);
    passNumberField(w);
    QCOMPARE(started, 0);
    QCOMPARE(w.document(), before);
}

void TestReopen::unknownNumberStartsANewDocument()
{
    RecordingMessageSink sink;
    Document archived;
    archived.kind = btInvoice;
    archived.number = QStringLiteral("7");
    archived.date = QStringLiteral("12.01.2026");
    archived.vatRate = QStringLiteral("20");
    archived.client.name = U("Архивен клиент");
    DocumentRow row;
    row.name = U("Стока");
    row.quantity = QStringLiteral("1");
    row.price = QStringLiteral("10");
    row.lineTotal = QStringLiteral("10,00");
    archived.rows << row;
    // The free function archives directly, without a window, so number 7 exists in the archive
    // before the window is built.
    QVERIFY(::ArchiveDocument(archived, DataFiles.DataFolder).written);
    QStringList numbers;
    TfrmDocument w;
    // The hook reads the number field at the moment it fires, so the recorded text shows which
    // number the new document keeps.
    w.StartNewDocumentKeepingNumber = [&numbers, &w] { numbers << control<LineEdit>(&w, "edtDocNumber")->text(); };
    prepare(w);

    // A document being filled in keeps the client and rows typed and takes the number.
    type(control<LineEdit>(&w, "edtClientName"), U("Клиент ООД"));
    type(rowFrames(&w).at(0)->memName, U("Услуга"));
    Document typed = w.document();
    // The number 8 is unknown, but the document being filled is not a reopened one, so the typed
    // client and row stay and only the number changes.
    passNumberField(w, QStringLiteral("8"));
    QCOMPARE(numbers, QStringList());
    typed.number = QStringLiteral("8");
    QCOMPARE(w.document(), typed);

    // After a reopened document an unknown number starts a new one that keeps it.
    passNumberField(w, QStringLiteral("7"));
    QCOMPARE(control<LineEdit>(&w, "edtClientName")->text(), U("Архивен клиент"));
    // After a reopened document, the unknown 8 calls the hook exactly once, with 8 in the field.
    passNumberField(w, QStringLiteral("8"));
    QCOMPARE(numbers, QStringList{QStringLiteral("8")});

    // Archiving off, or no index: the field is left alone.
    control<QAction>(&w, "miSaveToTXT")->setChecked(false);
    // With archiving off, the number 9 is not looked up at all.
    passNumberField(w, QStringLiteral("9"));
    control<QAction>(&w, "miSaveToTXT")->setChecked(true);
    QVERIFY(QFile::remove(m_folder->filePath(QStringLiteral("doc_numbers.txt"))));
    // With the index file removed, the number 10 is not looked up either; the hook count stays at
    // one.
    passNumberField(w, QStringLiteral("10"));
    QCOMPARE(numbers, QStringList{QStringLiteral("8")});
    QCOMPARE(sink.messages, QStringList());
}

// An older writer moved invoice 42 from February to January and stopped before its index
// line: the index names February, which holds no record of it. Typing 42 reopens the
// January record and puts the index right; archived again, it stays one record there.
void TestReopen::recordTheIndexMisplacedIsReopenedWhereItIs()
{
    RecordingMessageSink sink;
    Document moved;
    moved.kind = btInvoice;
    moved.number = QStringLiteral("42");
    moved.date = QStringLiteral("20.01.2026");
    moved.vatRate = QStringLiteral("20");
    moved.client.name = U("Преместен клиент");
    Document other = moved;
    other.number = QStringLiteral("41");
    other.date = QStringLiteral("02.02.2026");
    other.client.name = U("Друг клиент");
    // The moved record goes into January and a different record into February, while the index
    // points both numbers at February.
    QVERIFY(writeTextFile(m_folder->filePath(QStringLiteral("2026-01.txt")), {ArchiveRecordLine(moved)}));
    QVERIFY(writeTextFile(m_folder->filePath(QStringLiteral("2026-02.txt")), {ArchiveRecordLine(other)}));
    QVERIFY(m_folder->write(QStringLiteral("doc_numbers.txt"), "41^2026-02\r\n42^2026-02\r\n"));
    bool started = false;
    TfrmDocument w;
    w.StartNewDocumentKeepingNumber = [&started] { started = true; };
    prepare(w);
    control<QPushButton>(&w, "btnNewDocument")->setEnabled(true); // after an issued document
    passNumberField(w, QStringLiteral("42"));
    QVERIFY(!started);
    QCOMPARE(control<LineEdit>(&w, "edtClientName")->text(), moved.client.name);
    QCOMPARE(control<LineEdit>(&w, "edtDate")->text(), moved.date);
    // Only the line for 42 changes, to the month the record was found in; the line for 41 stays as
    // written.
    QCOMPARE(m_folder->read(QStringLiteral("doc_numbers.txt")), QByteArray("41^2026-02\r\n42^2026-01\r\n"));

    QVERIFY(w.ArchiveDocument());
    TextFile january, february;
    QVERIFY(readTextFile(m_folder->filePath(QStringLiteral("2026-01.txt")), january));
    QVERIFY(readTextFile(m_folder->filePath(QStringLiteral("2026-02.txt")), february));
    QCOMPARE(january.lines.size(), 1);
    // A single January line that starts with the reopened record's fields shows the record was
    // replaced in place, not appended a second time.
    QVERIFY(january.lines.first().startsWith(QStringLiteral("0^42^20.01.2026^")));
    QCOMPARE(february.lines, QStringList{ArchiveRecordLine(other)});
    QCOMPARE(m_folder->read(QStringLiteral("doc_numbers.txt")), QByteArray("41^2026-02\r\n42^2026-01\r\n"));
    QCOMPARE(sink.messages, QStringList());
}

void TestReopen::damagedRecordIsReportedAndChangesNothing()
{
    RecordingMessageSink sink;
    // A record whose content the reader rejects; the message must quote the 101 from it.
    QString record = U("0^5^03.02.2026^^^^^^^0^20^^^^^0^^^^^^^Клиент^^^^101^");
    QVERIFY(m_folder->write(QStringLiteral("2026-02.txt"), record.toUtf8() + "\r\n"));
    QVERIFY(m_folder->write(QStringLiteral("doc_numbers.txt"), "5^2026-02\r\n"));
    TfrmDocument w;
    prepare(w);
    type(control<LineEdit>(&w, "edtClientName"), U("Моят клиент"));
    const Document before = w.document();
    passNumberField(w, QStringLiteral("5"));
    QCOMPARE(sink.messages.size(), 1);
    QVERIFY2(sink.messages.first().contains(QStringLiteral("101")), qPrintable(sink.messages.first()));
    // Only the number field takes the typed 5; every other part of the document matches what it
    // held before.
    Document after = w.document();
    QCOMPARE(after.number, QStringLiteral("5"));
    after.number = before.number;
    QCOMPARE(after, before);
}

void TestReopen::archiveWriteFailureIsReported()
{
    RecordingMessageSink sink;
    // A directory at the archive file's path makes writing the record fail.
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("2026-02.txt")));
    TfrmDocument w;
    prepare(w);
    fillCreditNote(w);
    QVERIFY(!w.ArchiveDocument());
    QCOMPARE(sink.messages.size(), 1);
    QVERIFY(sink.messages.first().contains(QStringLiteral("2026-02.txt")));
    // The failed record write leaves no index file behind, so the index is written only after the
    // record succeeds.
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("doc_numbers.txt"))));
}

void TestReopen::exportMonthItemWritesTheChosenFile()
{
    // The export items are built around the current year, so the archive file names use it too.
    const int year = QDate::currentDate().year();
    const QString march = QStringLiteral("%1-03.txt").arg(year);
    QVERIFY(m_folder->copyFixture(QStringLiteral("archive/2024-01.txt"), march));
    RecordingMessageSink sink;
    RecordingSaveDialog dialog;
    TfrmDocument w;
    // The two year submenus together offer 24 month items.
    QCOMPARE(control<QMenu>(&w, "miExportYearNow")->actions().size() + control<QMenu>(&w, "miExportYearPrev")->actions().size(), 24);
    QVERIFY(control<QAction>(&w, "MicroinvestPro1")->isChecked());
    QAction *item = control<QAction>(&w, QStringLiteral("N5")); // March of this year
    QVERIFY(item);

    // The dialog has no answer yet, so this trigger is a cancel: it must propose the file name,
    // write no file and show no message.
    item->trigger(); // cancelled
    QCOMPARE(dialog.proposed, QStringList{DataFiles.DataFolder + QStringLiteral("sales-") + march});
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), QStringList{march});
    QCOMPARE(sink.messages, QStringList());

    // With an answer set, the same item writes the export, which must match the golden file byte
    // for byte.
    dialog.answer = m_folder->filePath(QStringLiteral("sales.txt"));
    item->trigger();
    COMPARE_GOLDEN(m_folder->read(QStringLiteral("sales.txt")), QStringLiteral("archive/sales-2024-01.expected"));
    QCOMPARE(sink.messages, QStringList{U("Експортът завърши!")});

    // April: a record a stopped write cut off in a value ending with a blank, then invoice
    // 65. 65 is sold; the cut-off record is named and left out.
    const QString april = QStringLiteral("%1-04.txt").arg(year);
    Document next;
    next.kind = btInvoice;
    next.number = QStringLiteral("65");
    next.date = QStringLiteral("06.04.%1").arg(year);
    next.vatRate = QStringLiteral("20");
    next.client.name = U("Алфа ООД");
    // The first line is the cut-off record, the second a complete record for invoice 65.
    QVERIFY(writeTextFile(m_folder->filePath(april),
                          {U("0^66^%1^%1^София^бележка ").arg(next.date), ArchiveRecordLine(next)}));
    sink.messages.clear();
    dialog.answer = m_folder->filePath(QStringLiteral("sales-april.txt"));
    control<QAction>(&w, QStringLiteral("N7"))->trigger(); // April of this year
    QCOMPARE(sink.messages,
             (QStringList{U("Файлът \"%1\" съдържа повредени записи, които не са включени в експорта: ред 1 (№ 66).")
                              .arg(april),
                          U("Експортът завърши!")}));
    TextFile sales;
    QVERIFY(readTextFile(dialog.answer, sales));
    QCOMPARE(sales.lines.size(), 1);
    // Only the cut-off record is left out: the single sales line's first five '|' fields must
    // match invoice 65.
    QCOMPARE(sales.lines.first().section(QLatin1Char('|'), 0, 4), U("2|%1|65|Ф-ра|0,00").arg(next.date));

    control<QAction>(&w, QStringLiteral("N29"))->trigger(); // March of last year: no archive
    // A month with no archive file gives a message instead of an export.
    QCOMPARE(sink.messages.last(), U("Няма данни за този месец."));
}

QTEST_MAIN(TestReopen)
#include "test_reopen.moc"
