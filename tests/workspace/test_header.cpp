// The document header of the main window, driven through its real controls: what each
// document kind shows, payment method and term, bank accounts, the month calendar and
// the digit-only number fields.
#include "workspace/frmdocument.h"

#include "foundation/options.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "support/controls.h"

#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// Tests whether a child with this object name exists and is not hidden. It uses isHidden rather
// than isVisible, because isHidden reads only the widget's own hide flag. That lets tests that
// never show the window still see which fields the window has hidden.
bool shown(const TfrmDocument &w, const char *name)
{
    const QWidget *c = w.findChild<QWidget *>(QString::fromLatin1(name));
    return c && !c->isHidden();
}

// Reads the caption of a button or a label found by object name. For any other object, or a
// missing one, it returns a "<no name>" marker instead of dereferencing null, so a failed QCOMPARE
// names the control that was not found.
QString text(const TfrmDocument &w, const char *name)
{
    const QObject *c = w.findChild<QObject *>(QString::fromLatin1(name));
    if (auto *b = qobject_cast<const QAbstractButton *>(c))
        return b->text();
    if (auto *l = qobject_cast<const QLabel *>(c))
        return l->text();
    return QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// The user picks a line of a drop-down list.
void choose(QComboBox *combo, int index)
{
    // setCurrentIndex alone raises currentIndexChanged but not activated, which Qt emits only for
    // user picks. So activated is raised by hand to reach whatever reacts to a real choice.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Builds a QString from a UTF-8 literal; every Cyrillic expected text in the tables goes through
// it.
QString U(const char *s) { return QString::fromUtf8(s); }

} // namespace

// Each private slot is a Qt Test case, and each matching _data slot supplies its rows. Every case
// builds its own TempDataFolder, RecordingMessageSink and window, so no window state carries from
// one case to the next.
class TestHeader : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every case, so that captions and dd.MM.yyyy dates come out as the expected
    // texts below.
    void initTestCase() { pinBulgarianLocale(); }

    void kindShowsItsFields_data();
    void kindShowsItsFields();
    void kindChangeOffersItsNumber();
    void paymentMethodShowsBankOrFiscal_data();
    void paymentMethodShowsBankOrFiscal();
    void accountsPickerOffersEveryAccount();
    void paymentTermGivesDueDate_data();
    void paymentTermGivesDueDate();
    void calendarOpensClosesAndMoves();
    void calendarShowsCaptionAndPicksToday_data();
    void calendarShowsCaptionAndPicksToday();
    void numberFieldsTakeDigitsOnly_data();
    void numberFieldsTakeDigitsOnly();
    void englishBankDetailsForEnglishDocuments();
    void termTextIsLimitedAndEnterMovesOn();
};

void TestHeader::kindShowsItsFields_data()
{
    // kind is the index picked in cbDocKind, and it also becomes the document kind checked in the
    // test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("originalCopyPDF");
    // Group names are joined by spaces in the order of the groups table in the test: ref, event,
    // reason, payment, bank.
    QTest::addColumn<QString>("shownFields"); // the header fields shown, in a fixed order
    QTest::addColumn<QString>("print");
    QTest::addColumn<bool>("printCopy");
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<bool>("pdfCopy");
    // An empty refCaption skips the label check, since those kinds hide the reference group.
    QTest::addColumn<QString>("refCaption");

    // Without settings the payment method is cash: no bank fields but for a proforma,
    // which takes bank transfer.
    const QString all = "ref event reason payment";
    // Kinds 0 to 2 split printing and PDF into original and copy buttons; the two notes also show
    // the reason group. Kinds 4 to 9 show no group and only plain Print and PDF buttons.
    QTest::addRow("invoice") << 0 << false << false << "ref event payment" << U(" Оригинал") << true
                             << U("Оригинал") << true << U("Към пр. №");
    QTest::addRow("credit note") << 1 << false << false << all << U(" Оригинал") << true << U("Оригинал")
                                 << true << U("Към ф. №");
    QTest::addRow("debit note") << 2 << false << false << all << U(" Оригинал") << true << U("Оригинал")
                                << true << U("Към ф. №");
    QTest::addRow("proforma") << 3 << false << false << "event payment bank" << U(" Печат") << false
                              << U("PDF файл") << false << "";
    QTest::addRow("goods receipt") << 4 << false << false << "" << U(" Печат") << false << U("PDF файл")
                                   << false << "";
    QTest::addRow("protocol") << 5 << false << false << "" << U(" Печат") << false << U("PDF файл") << false
                              << "";
    QTest::addRow("offer") << 6 << false << false << "" << U(" Печат") << false << U("PDF файл") << false << "";
    QTest::addRow("order") << 7 << false << false << "" << U(" Печат") << false << U("PDF файл") << false << "";
    QTest::addRow("bill") << 8 << false << false << "" << U(" Печат") << false << U("PDF файл") << false << "";
    QTest::addRow("warehouse receipt") << 9 << false << false << "" << U(" Печат") << false << U("PDF файл")
                                       << false << "";
    // With PrintOriginalCopyPDF set, the PDF button goes back to its plain caption and its copy
    // button is hidden, while printing keeps its original and copy pair.
    QTest::addRow("invoice, original and copy in one PDF")
        << 0 << false << true << "ref event payment" << U(" Оригинал") << true << U("PDF файл") << false
        << U("Към пр. №");
    QTest::addRow("invoice in English") << 0 << true << false << "ref event payment" << " Original" << true
                                        << "Original" << true << "Prof. Ref.";
    QTest::addRow("credit note in English") << 1 << true << true << all << " Original" << true << "PDF file"
                                            << false << "Inv. Ref.";
    QTest::addRow("order in English") << 7 << true << false << "" << " Print" << false << "PDF file" << false
                                      << "";
}

void TestHeader::kindShowsItsFields()
{
    QFETCH(int, kind);
    QFETCH(bool, english);
    QFETCH(bool, originalCopyPDF);
    QFETCH(QString, shownFields);
    QFETCH(QString, print);
    QFETCH(bool, printCopy);
    QFETCH(QString, pdf);
    QFETCH(bool, pdfCopy);
    QFETCH(QString, refCaption);

    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    if (english)
        control<QAction>(&w, "miLanguageEN")->trigger();
    // A global flag, set before the kind change so that the PDF buttons are laid out with it.
    OptionFlags.PrintOriginalCopyPDF = originalCopyPDF;
    // Start from another kind so that nothing is left as the start-up set it.
    choose(control<QComboBox>(&w, "cbDocKind"), kind == 0 ? 3 : 0);
    choose(control<QComboBox>(&w, "cbDocKind"), kind);

    // The combo index and the document kind are expected to match one for one.
    QCOMPARE(int(w.document().kind), kind);
    // Each group is shown or hidden as a whole.
    const std::pair<const char *, QList<const char *>> groups[] = {
        {"ref", {"lblProInvoice", "edtAttachedDoc", "lblProInvoiceFrom", "edtAttachedDocDate", "imgProInvDate"}},
        {"event", {"edtEventDate", "lblEventDate", "imgEventDate"}},
        {"reason", {"lblReason", "memReason"}},
        {"payment", {"lblPaymentMethod", "cbPaymentMethod", "lblPayUntil", "cbPaymentUntil", "imgPayUntil"}},
        {"bank", {"lblBankAccount", "edtIBAN", "lblBank", "edtBank", "lblBIC", "edtBIC"}}};
    QStringList fields;
    for (const auto &[group, names] : groups) {
        int count = 0;
        for (const char *name : names)
            count += shown(w, name);
        // A group must be wholly shown or wholly hidden. For example, 3 of 5 payment controls
        // shown fails with the group name as the message.
        QVERIFY2(count == 0 || count == names.size(), group);
        // Only fully shown groups are listed. An invoice gives "ref event payment".
        if (count)
            fields << group;
    }
    QCOMPARE(fields.join(' '), shownFields);

    QVERIFY(shown(w, "btnPrint"));
    QCOMPARE(text(w, "btnPrint"), print);
    QCOMPARE(shown(w, "btnPrintCopy"), printCopy);
    QVERIFY(shown(w, "btnPDF"));
    QCOMPARE(text(w, "btnPDF"), pdf);
    QCOMPARE(shown(w, "btnPDFCopy"), pdfCopy);
    // The copy button's caption and tooltip are checked only when the row expects that button.
    if (printCopy) {
        QCOMPARE(text(w, "btnPrintCopy"), english ? QString(" Copy") : U(" Копие"));
        QCOMPARE(control<QPushButton>(&w, "btnPrintCopy")->toolTip(), english ? QString("Print Copy") : U("Печат на копие"));
    }
    if (!refCaption.isEmpty())
        QCOMPARE(text(w, "lblProInvoice"), refCaption);
    // No kind change may raise a message through the sink.
    QVERIFY(sink.messages.isEmpty());
}

void TestHeader::kindChangeOffersItsNumber()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    // Index 0 holds the invoice series and index 6 the offer series. The debit note below showing
    // "41" proves it draws on index 0.
    w.numbering().LastNumbers[0] = "41";
    w.numbering().LastNumbers[6] = "7";
    // The button is enabled by hand, so the check that follows shows the kind change itself
    // disables it.
    control<QPushButton>(&w, "btnNewDocument")->setEnabled(true);

    choose(control<QComboBox>(&w, "cbDocKind"), btDebit); // the invoice kinds share one series
    QCOMPARE(control<LineEdit>(&w, "edtDocNumber")->text(), QString("41"));
    QVERIFY(!control<QPushButton>(&w, "btnNewDocument")->isEnabled());
    choose(control<QComboBox>(&w, "cbDocKind"), btOffer);
    QCOMPARE(control<LineEdit>(&w, "edtDocNumber")->text(), QString("7"));
    choose(control<QComboBox>(&w, "cbDocKind"), btProinvoice);
    // Switching to a proforma sets the payment method to bank transfer (index 1), as the
    // kindShowsItsFields rows expect.
    QCOMPARE(control<QComboBox>(&w, "cbPaymentMethod")->currentIndex(), 1);
    QVERIFY(sink.messages.isEmpty());
}

void TestHeader::paymentMethodShowsBankOrFiscal_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("method");
    // bank is expected only for method 1. fiscal is expected for methods 0, 2 and 6, and for
    // neither with method 8.
    QTest::addColumn<bool>("bank");
    QTest::addColumn<bool>("fiscal");

    QTest::addRow("invoice, cash") << 0 << 0 << false << true;
    QTest::addRow("invoice, bank transfer") << 0 << 1 << true << false;
    QTest::addRow("invoice, card") << 0 << 2 << false << true;
    QTest::addRow("invoice, cash on delivery") << 0 << 6 << false << true;
    QTest::addRow("invoice, PayPal") << 0 << 8 << false << false;
    QTest::addRow("proforma, cash") << 3 << 0 << false << true;
}

void TestHeader::paymentMethodShowsBankOrFiscal()
{
    QFETCH(int, kind);
    QFETCH(int, method);
    QFETCH(bool, bank);
    QFETCH(bool, fiscal);

    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    // The kind goes first, because a kind change can reset the payment method, as a proforma does.
    choose(control<QComboBox>(&w, "cbDocKind"), kind);
    choose(control<QComboBox>(&w, "cbPaymentMethod"), method);
    for (const char *name : {"lblBankAccount", "edtIBAN", "lblBank", "edtBank", "lblBIC", "edtBIC"})
        QVERIFY2(shown(w, name) == bank, name);
    QVERIFY(!shown(w, "imgSelect")); // no accounts without settings
    QCOMPARE(shown(w, "btnFDevice"), fiscal);
    // A submenu is shown or hidden through its menuAction, so that is what is checked for the
    // fiscal-device menu.
    QCOMPARE(control<QMenu>(&w, "miFDevices")->menuAction()->isVisible(), fiscal);
}

void TestHeader::accountsPickerOffersEveryAccount()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    QVERIFY(folder.copyFixture("settings/minimal.json", "settings.json"));
    QByteArray settings = folder.read("settings.json");
    // The English account in the fixture is rewritten to differ from the local one, giving the
    // picker two distinct entries. Each replace matches exact text; if the fixture text differs,
    // nothing changes and the later checks fail.
    settings.replace("\"iban_english\": \"BG80BNBG96611020345678\"", "\"iban_english\": \"BG18RZBB91550123456789\"");
    settings.replace("\"bank_english\": \"BNB\"", "\"bank_english\": \"Raiffeisen\"");
    settings.replace("\"bic_english\": \"BNBGBGSD\"", "\"bic_english\": \"RZBBBGSF\"");
    QVERIFY(folder.write("settings.json", settings));
    // The window is built only after settings.json is written, so it starts with these settings.
    TfrmDocument w;
    QCOMPARE(control<QComboBox>(&w, "cbPaymentMethod")->currentIndex(), 1); // bank transfer from the settings
    QVERIFY(shown(w, "imgSelect"));
    QCOMPARE(control<LineEdit>(&w, "edtIBAN")->text(), QString("BG80BNBG96611020345678"));

    // aboutToShow is raised by hand to have the menu filled without popping it up.
    emit control<QMenu>(&w, "pmAccounts")->aboutToShow();
    QList<QAction *> items = control<QMenu>(&w, "pmAccounts")->actions();
    // One entry per account. The first is checked because it matches the IBAN now in edtIBAN.
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->text(), U("BG80BNBG96611020345678 (БНБ)"));
    QVERIFY(items[0]->isChecked());
    QVERIFY(!items[1]->isChecked());

    // Picking the second entry must fill IBAN, bank and BIC together and move the check mark to
    // that entry.
    items[1]->trigger();
    QCOMPARE(control<LineEdit>(&w, "edtIBAN")->text(), QString("BG18RZBB91550123456789"));
    QCOMPARE(control<LineEdit>(&w, "edtBank")->text(), QString("Raiffeisen"));
    QCOMPARE(control<LineEdit>(&w, "edtBIC")->text(), QString("RZBBBGSF"));
    QVERIFY(!items[0]->isChecked());
    QVERIFY(items[1]->isChecked());

    // The menu is built once and kept.
    emit control<QMenu>(&w, "pmAccounts")->aboutToShow();
    // Two entries again, not four: a second aboutToShow must not append the accounts once more.
    QCOMPARE(control<QMenu>(&w, "pmAccounts")->actions().size(), 2);

    // A document without a payment block has no bank fields and no picker.
    choose(control<QComboBox>(&w, "cbDocKind"), btReceipt);
    QVERIFY(!shown(w, "imgSelect"));
    QVERIFY(!shown(w, "edtIBAN"));
}

void TestHeader::paymentTermGivesDueDate_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("term");
    QTest::addColumn<QString>("expected");

    // term indexes the 11 entries of cbPaymentUntil. 1 month from 31.01.2025 clamps to 28.02
    // because 2025 is not a leap year. 45 days from 14.03 is 17 days to 31.03 plus 28, giving
    // 28.04.
    QTest::addRow("1 day") << "14.03.2025" << 2 << "15.03.2025";
    QTest::addRow("1 week") << "14.03.2025" << 5 << "21.03.2025";
    QTest::addRow("1 month from 31.01") << "31.01.2025" << 7 << "28.02.2025";
    QTest::addRow("45 days") << "14.03.2025" << 8 << "28.04.2025";
    QTest::addRow("3 months") << "14.03.2025" << 10 << "14.06.2025";
    // Entries 0 and 1 are not durations, so their words stay as the combo text.
    QTest::addRow("already paid keeps its words") << "14.03.2025" << 1 << U("вече платено");
    QTest::addRow("none keeps its words") << "14.03.2025" << 0 << U("без срок");
    // With an empty issue date, or one that does not parse (day 32), no due date can be worked
    // out, and the entry's own words are kept.
    QTest::addRow("no issue date") << "" << 2 << U("1 ден");
    QTest::addRow("issue date not a date") << "32.01.2025" << 2 << U("1 ден");
}

void TestHeader::paymentTermGivesDueDate()
{
    QFETCH(QString, date);
    QFETCH(int, term);
    QFETCH(QString, expected);

    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    QCOMPARE(control<QComboBox>(&w, "cbPaymentUntil")->count(), 11);
    // The issue date is set before the term is picked, because the due date is computed from it at
    // pick time.
    control<LineEdit>(&w, "edtDate")->setText(date);
    choose(control<QComboBox>(&w, "cbPaymentUntil"), term);
    QCOMPARE(control<QComboBox>(&w, "cbPaymentUntil")->currentText(), expected);
}

void TestHeader::calendarOpensClosesAndMoves()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    // isVisible needs a shown, exposed window, so the calendar checks wait for exposure first.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    control<LineEdit>(&w, "edtDate")->setText("05.03.2025");

    // The first click opens the calendar on the field's date. The second click on the same button
    // closes it again.
    QTest::mouseClick(control<ImageButton>(&w, "imgDate"), Qt::LeftButton);
    QVERIFY(control<QCalendarWidget>(&w, "mcDocument")->isVisible());
    QCOMPARE(control<QCalendarWidget>(&w, "mcDocument")->selectedDate(), QDate(2025, 3, 5));
    QVERIFY(control<QCalendarWidget>(&w, "mcDocument")->y() >= control<LineEdit>(&w, "edtDate")->y() + control<LineEdit>(&w, "edtDate")->height()); // below the field
    QTest::mouseClick(control<ImageButton>(&w, "imgDate"), Qt::LeftButton);
    QVERIFY(!control<QCalendarWidget>(&w, "mcDocument")->isVisible());

    // With the calendar open for the document date, the event button moves it to the event date
    // instead of closing it. Text that does not parse gives today's date.
    QTest::mouseClick(control<ImageButton>(&w, "imgDate"), Qt::LeftButton);
    control<LineEdit>(&w, "edtEventDate")->setText("no date");
    QTest::mouseClick(control<ImageButton>(&w, "imgEventDate"), Qt::LeftButton); // moves to the event date
    QVERIFY(control<QCalendarWidget>(&w, "mcDocument")->isVisible());
    QCOMPARE(control<QCalendarWidget>(&w, "mcDocument")->selectedDate(), QDate::currentDate());
    // A clicked date is written as dd.MM.yyyy only into the field the calendar now serves, and the
    // calendar closes.
    emit control<QCalendarWidget>(&w, "mcDocument")->clicked(QDate(2025, 4, 9));
    QCOMPARE(control<LineEdit>(&w, "edtEventDate")->text(), QString("09.04.2025"));
    QCOMPARE(control<LineEdit>(&w, "edtDate")->text(), QString("05.03.2025"));
    QVERIFY(!control<QCalendarWidget>(&w, "mcDocument")->isVisible());

    // Double-clicking a date field opens it too; the term field takes a date above it.
    QTest::mouseDClick(control<LineEdit>(&w, "edtAttachedDocDate"), Qt::LeftButton);
    QVERIFY(control<QCalendarWidget>(&w, "mcDocument")->isVisible());
    // It serves that field: a date goes into it.
    emit control<QCalendarWidget>(&w, "mcDocument")->clicked(QDate(2025, 4, 10));
    QCOMPARE(control<LineEdit>(&w, "edtAttachedDocDate")->text(), QString("10.04.2025"));
    // The calendar is reopened by double click and then moved to the term field. It must sit
    // wholly above the combo, with its bottom at or over the combo's top.
    QTest::mouseDClick(control<LineEdit>(&w, "edtAttachedDocDate"), Qt::LeftButton);
    QVERIFY(control<QCalendarWidget>(&w, "mcDocument")->isVisible());
    QTest::mouseClick(control<ImageButton>(&w, "imgPayUntil"), Qt::LeftButton);
    QVERIFY(control<QCalendarWidget>(&w, "mcDocument")->y() + control<QCalendarWidget>(&w, "mcDocument")->height() <= control<QComboBox>(&w, "cbPaymentUntil")->y());
    emit control<QCalendarWidget>(&w, "mcDocument")->clicked(QDate(2025, 5, 1));
    // The picked date replaces the term's text as dd.MM.yyyy.
    QCOMPARE(control<QComboBox>(&w, "cbPaymentUntil")->currentText(), QString("01.05.2025"));
}

void TestHeader::calendarShowsCaptionAndPicksToday_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("today");
    QTest::addRow("Bulgarian") << false << "Календар" << "Днешна дата";
    // The English caption is expected in capitals.
    QTest::addRow("English") << true << "CALENDAR" << "Select today";
}

void TestHeader::calendarShowsCaptionAndPicksToday()
{
    QFETCH(bool, english);
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    if (english)
        control<QAction>(&w, "miLanguageEN")->trigger();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    control<LineEdit>(&w, "edtEventDate")->setText("05.03.2025");
    QTest::mouseClick(control<ImageButton>(&w, "imgEventDate"), Qt::LeftButton);
    QVERIFY(control<QCalendarWidget>(&w, "mcDocument")->isVisible());

    // The caption and Today button are looked up by name as children of the calendar itself.
    auto *caption = control<QCalendarWidget>(&w, "mcDocument")->findChild<QLabel *>("lblCalendarCaption");
    auto *today = control<QCalendarWidget>(&w, "mcDocument")->findChild<QPushButton *>("btnToday");
    QVERIFY(caption && today);
    QTEST(caption->text(), "caption");
    QTEST(today->text(), "today");
    // Both are shown inside the pop-up, clear of the month.
    auto *month = control<QCalendarWidget>(&w, "mcDocument")->findChild<QTableView *>();
    QVERIFY(month);
    for (QWidget *part : {static_cast<QWidget *>(caption), static_cast<QWidget *>(today)}) {
        QVERIFY(part->isVisible());
        // Each part's rectangle, mapped into calendar coordinates, must fit inside the calendar
        // and must not overlap the month grid.
        QVERIFY(control<QCalendarWidget>(&w, "mcDocument")->rect().contains(QRect(part->mapTo(control<QCalendarWidget>(&w, "mcDocument"), QPoint()), part->size())));
        QVERIFY(!QRect(month->mapTo(control<QCalendarWidget>(&w, "mcDocument"), QPoint()), month->size())
                     .intersects(QRect(part->mapTo(control<QCalendarWidget>(&w, "mcDocument"), QPoint()), part->size())));
    }

    // Today writes the current date in dd.MM.yyyy form and closes the calendar.
    QTest::mouseClick(today, Qt::LeftButton);
    QCOMPARE(control<LineEdit>(&w, "edtEventDate")->text(), QDate::currentDate().toString("dd.MM.yyyy"));
    QVERIFY(!control<QCalendarWidget>(&w, "mcDocument")->isVisible());
}

void TestHeader::numberFieldsTakeDigitsOnly_data()
{
    QTest::addColumn<QString>("field");
    QTest::addRow("document number") << "edtDocNumber";
    QTest::addRow("referred document") << "edtAttachedDoc";
}

void TestHeader::numberFieldsTakeDigitsOnly()
{
    QFETCH(QString, field);
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    // Looks up a QLineEdit by name, so the same test runs for both number fields.
    auto *edit = w.findChild<QLineEdit *>(field);
    QVERIFY(edit);
    edit->clear();
    edit->setFocus();
    // Each keystroke is filtered on its own. The letter, the dash and the space are dropped
    // without a message, leaving "123".
    QTest::keyClicks(edit, "12a-3 ");
    QCOMPARE(edit->text(), QString("123"));
    QVERIFY(sink.messages.isEmpty());

    // Pasted text is checked as a whole.
    QApplication::clipboard()->setText("45b6");
    edit->selectAll();
    // The whole selection is replaced by the paste. The pasted text holds a letter, so none of it
    // goes in, and the selected digits are gone too.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString());
    // Exactly one message is expected, raised by the rejected paste.
    QCOMPARE(sink.messages, QStringList{U("Опитвате се да поставите текст, в който има други символи освен цифри!")});
}

void TestHeader::englishBankDetailsForEnglishDocuments()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    // The options are set after the window is built; the print mode actions below fill the fields
    // from them.
    SystemOptions.CompanyIBAN = "BG80BNBG96611020345678";
    SystemOptions.CompanyBANK = U("БНБ");
    SystemOptions.CompanyBIC = "BNBGBGSD";
    SystemOptions.DocumentPlace = U("София");
    SystemOptions.CompanyIBANEN = "BG18RZBB91550123456789";
    SystemOptions.CompanyBANKEN = "";
    SystemOptions.DocumentPlaceEN = "Sofia";

    // Print mode 3 takes the English IBAN and place. The English bank name is empty, so the
    // Bulgarian one fills in.
    control<QAction>(&w, "miPrintMode3")->trigger();
    QCOMPARE(control<LineEdit>(&w, "edtIBAN")->text(), QString("BG18RZBB91550123456789"));
    QCOMPARE(control<LineEdit>(&w, "edtBank")->text(), U("БНБ")); // no English bank: the Bulgarian one
    QCOMPARE(control<LineEdit>(&w, "edtPlace")->text(), QString("Sofia"));

    // Print mode 0 brings back every local value, the BIC included.
    control<QAction>(&w, "miPrintMode0")->trigger();
    QCOMPARE(control<LineEdit>(&w, "edtIBAN")->text(), QString("BG80BNBG96611020345678"));
    QCOMPARE(control<LineEdit>(&w, "edtBank")->text(), U("БНБ"));
    QCOMPARE(control<LineEdit>(&w, "edtBIC")->text(), QString("BNBGBGSD"));
    QCOMPARE(control<LineEdit>(&w, "edtPlace")->text(), U("София"));
}

void TestHeader::termTextIsLimitedAndEnterMovesOn()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Focus checks need the window to be active, because hasFocus stays false in an inactive
    // window.
    w.activateWindow();

    // The term combo is editable, so the test types into its inner line edit.
    QLineEdit *term = control<QComboBox>(&w, "cbPaymentUntil")->lineEdit();
    term->setFocus();
    term->clear();
    // Forty characters are typed but only 31 are kept. Backspace then leaves 30.
    QTest::keyClicks(term, QString(40, QLatin1Char('x')));
    QCOMPARE(term->text().size(), 31);
    QTest::keyClick(term, Qt::Key_Backspace);
    QCOMPARE(term->text().size(), 30);
    // Return moves focus off the term field rather than leaving it there.
    QTest::keyClick(term, Qt::Key_Return);
    QVERIFY(!control<QComboBox>(&w, "cbPaymentUntil")->hasFocus());

    control<LineEdit>(&w, "edtDocNumber")->setFocus();
    // Return in the number field also moves focus on.
    QTest::keyClick(control<LineEdit>(&w, "edtDocNumber"), Qt::Key_Return);
    QVERIFY(!control<LineEdit>(&w, "edtDocNumber")->hasFocus());
}

// Creates the application object and runs every private slot of TestHeader in order.
QTEST_MAIN(TestHeader)
#include "test_header.moc"
