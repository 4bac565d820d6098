/*
 * Tests the storno dialog TfrmStorno and ShowStornoDialog. setStornoDialogDriver replaces the
 * modal run with a lambda that fills the form, clicks a button and returns the dialog's result
 * code, and cleanup clears it after each test. RecordingMessageSink captures the messages the form
 * would show, so tests can check that exactly one message, or none, appeared. The tests cover
 * captions in both languages, the order of the validation checks, how confirmed values are copied
 * into StornoData, closing without confirming, and the date picker.
 */
#include "fiscal/frmstorno.h"
#include "support/recordingsink.h"
#include "support/testlocale.h"
#include "foundation/controls.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>

namespace {

// Values that pass every check; tests change single fields. Reason 1 is the first real reason
// because index 0 is the prompt item, and the receipt number keeps leading zeros that the
// confirmed data drops.
struct Entries {
    int reason = 1;
    QString unp = QStringLiteral("DT123456-0001-0000042");
    QString fm = QStringLiteral("02123456");
    QString receipt = QStringLiteral("0000123");
    QString date = QStringLiteral("01.12.2026");
    QString time = QStringLiteral("143005");
};

// Only fills the fields; showing the form and clicking are left to each driver.
void fill(TfrmStorno &form, const Entries &e)
{
    form.cbReason->setCurrentIndex(e.reason);
    form.edtUNP->setText(e.unp);
    form.edtFMNumber->setText(e.fm);
    form.edtReceiptNum->setText(e.receipt);
    form.edtReceiptDate->setText(e.date);
    form.edtReceiptTime->setText(e.time);
}

} // namespace

class TestStorno : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBulgarianLocale(); }
    // Clearing the driver stops a later test from calling a lambda whose captured locals, such as
    // those in validationOrder, no longer exist.
    void cleanup() { setStornoDialogDriver({}); }

    void captions_data();
    void captions();
    void validationOrder_data();
    void validationOrder();
    void confirmedEntriesComeBack();
    void closingKeepsTheCallersValues();
    void calendarFillsTheDate();
};

void TestStorno::captions_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");
    // The order matches the shown list in captions: title, the three reason items, the six labels,
    // then the two buttons.
    QTest::addRow("Bulgarian") << int(slBG)
                               << QStringList{"СТОРНО", "Изберете причина", "Връщане/рекламация", "Операторска грешка",
                                              "Причина за сторниране:", "УНП на продажба:", "Номер на фиск. памет:",
                                              "Номер на фискален бон:", "Дата на фискален бон:", "Време на бон (ччммсс):",
                                              "Потвърждаване", "Затвори"};
    QTest::addRow("English") << int(slEN)
                             << QStringList{"REVERSAL RECEIPT", "Select reason", "Return/claim", "Operator error",
                                            "Reason of Reversal Receipt:", "Unique Sale Number:", "Fiscal memory Number:",
                                            "Receipt Number:", "Receipt Date:", "Receipt Time(hhmmss):", "Confirm", "Close"};
}

void TestStorno::captions()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    TfrmStorno form;
    form.setLanguage(TSystemLanguage(language));
    // The label numbers do not follow the visual order: Label3 is the reason caption, Label4 the
    // UNP, Label1 the fiscal memory number, Label2 the receipt number, Label5 the date and Label6
    // the time.
    const QStringList shown{form.windowTitle(), form.cbReason->itemText(0), form.cbReason->itemText(1),
                            form.cbReason->itemText(2), form.Label3->text(), form.Label4->text(), form.Label1->text(),
                            form.Label2->text(), form.Label5->text(), form.Label6->text(), form.btnPayment->text(),
                            form.btnClose->text()};
    QCOMPARE(shown, texts);
    // A new form selects the prompt item, fills today's date as dd.MM.yyyy, and keeps the calendar
    // hidden until the picture is clicked.
    QCOMPARE(form.cbReason->currentIndex(), 0);
    QCOMPARE(form.edtReceiptDate->text(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    QVERIFY(form.findChild<QWidget *>(QStringLiteral("imgEventDate")));
    QVERIFY(form.mcDocument->isHidden());
}

void TestStorno::validationOrder_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("message");

    // One failing input, the widget that should get the focus, and the message in each language.
    struct Check {
        const char *field, *value, *focus, *bg, *en;
    };
    // A non-digit receipt number and an 11-digit one, larger than an int can hold, both expect the
    // same message; 31.02 is a date that does not exist.
    const Check checks[] = {
        {"reason", "0", "cbReason", "Моля, посочете причина!", "Please, select reason!"},
        {"unp", "", "edtUNP", "Моля, въведете УНП на продажбата, която сторнирате!", "Please, insert unique sale number!"},
        {"fm", "", "edtFMNumber", "Моля, въведете номер на фискална памет!", "Please, insert fiscal memory number!"},
        {"receipt", "12a", "edtReceiptNum", "Моля, въведете номер на фискална бележка!", "Please, insert receipt number!"},
        {"receipt", "99999999999", "edtReceiptNum", "Моля, въведете номер на фискална бележка!", "Please, insert receipt number!"},
        {"date", "31.02.2026", "edtReceiptDate", "Моля, изберете валидна дата на оригинална бележка от календара!",
         "Please, insert valid date!"},
    };
    // Every check is added once per language, giving twelve rows named like "bg receipt=12a".
    for (int language : {int(slBG), int(slEN)})
        for (const Check &c : checks)
            QTest::addRow("%s %s=%s", language == slBG ? "bg" : "en", c.field, c.value)
                << language << c.field << c.value << c.focus << QString::fromUtf8(language == slBG ? c.bg : c.en);
}

void TestStorno::validationOrder()
{
    QFETCH(int, language);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, focus);
    QFETCH(QString, message);

    RecordingMessageSink sink;
    // Every check after the failing one fails too: only the first may speak.
    Entries e;
    const QStringList order{"reason", "unp", "fm", "receipt", "date"};
    const int at = order.indexOf(field);
    // Fields before the one under test stay valid and fields after it are made invalid: for "fm"
    // (at 2) the UNP is kept, and fm is cleared and then set to the row's value. The receipt and
    // date become "x", so a second message would show up in the sink.
    if (at < 1) e.unp.clear();
    if (at < 2) e.fm.clear();
    if (at < 3) e.receipt = QStringLiteral("x");
    if (at < 4) e.date = QStringLiteral("x");
    if (field == QLatin1String("reason")) e.reason = value.toInt();
    if (field == QLatin1String("unp")) e.unp = value;
    if (field == QLatin1String("fm")) e.fm = value;
    if (field == QLatin1String("receipt")) e.receipt = value;
    if (field == QLatin1String("date")) e.date = value;

    bool dialogStayedOpen = false;
    QString focused;
    // Activating the window lets focusWidget report where validation put the focus; reject then
    // ends the dialog so result() reads Rejected.
    setStornoDialogDriver([&](TfrmStorno &form) {
        fill(form, e);
        form.show();
        QApplication::setActiveWindow(&form);
        QTest::mouseClick(form.btnPayment, Qt::LeftButton);
        dialogStayedOpen = form.isVisible();
        focused = form.focusWidget() ? form.focusWidget()->objectName() : QString();
        form.reject();
        return form.result();
    });
    StornoData data;
    // The preset checks that a dialog that was never confirmed leaves the caller's data untouched.
    data.uniqueSaleNumber = QStringLiteral("preset");
    QVERIFY(!ShowStornoDialog(TSystemLanguage(language), data));
    QVERIFY(dialogStayedOpen);
    QCOMPARE(focused, focus);
    QCOMPARE(sink.messages, QStringList{message});
    QCOMPARE(data.uniqueSaleNumber, QStringLiteral("preset"));
}

void TestStorno::confirmedEntriesComeBack()
{
    RecordingMessageSink sink;
    setStornoDialogDriver([](TfrmStorno &form) {
        // The presets are in place; the time may be anything.
        if (form.edtUNP->text() != QLatin1String("DT1-0001-") || form.edtFMNumber->text() != QLatin1String("0200"))
            return int(QDialog::Rejected);
        Entries e;
        e.reason = 2;
        // A time that is not in hhmmss form still passes and comes back as typed.
        e.time = QStringLiteral("noon");
        fill(form, e);
        form.show();
        QTest::mouseClick(form.btnPayment, Qt::LeftButton);
        return form.result();
    });
    StornoData data;
    data.uniqueSaleNumber = QStringLiteral("DT1-0001-");
    data.fmNumber = QStringLiteral("0200");
    QVERIFY(ShowStornoDialog(slBG, data));
    QVERIFY(sink.messages.isEmpty());
    QCOMPARE(data.reason, 2);
    // The receipt field's leading zeros are dropped, and the date is read as day.month.year.
    QCOMPARE(data.receiptNumber, 123);
    QCOMPARE(data.uniqueSaleNumber, QStringLiteral("DT123456-0001-0000042"));
    QCOMPARE(data.fmNumber, QStringLiteral("02123456"));
    QCOMPARE(data.date, QDate(2026, 12, 1));
    QCOMPARE(data.time, QStringLiteral("noon"));
}

void TestStorno::closingKeepsTheCallersValues()
{
    RecordingMessageSink sink;
    // Escape and the close button must both dismiss the dialog without confirming it and without
    // showing a message.
    for (const char *how : {"esc", "close"}) {
        setStornoDialogDriver([how](TfrmStorno &form) {
            form.cbReason->setCurrentIndex(1);
            form.edtUNP->setText(QStringLiteral("half"));
            form.show();
            if (qstrcmp(how, "esc") == 0)
                QTest::keyClick(form.edtUNP, Qt::Key_Escape);
            else
                QTest::mouseClick(form.btnClose, Qt::LeftButton);
            return form.isVisible() ? -1 : form.result();
        });
        StornoData data;
        data.fmNumber = QStringLiteral("keep");
        QVERIFY(!ShowStornoDialog(slEN, data));
        // The values edited in the form (reason 1, the UNP) do not reach data, and reason keeps
        // its default of 0.
        QCOMPARE(data.fmNumber, QStringLiteral("keep"));
        QCOMPARE(data.reason, 0);
    }
    QVERIFY(sink.messages.isEmpty());
}

void TestStorno::calendarFillsTheDate()
{
    TfrmStorno form;
    form.show();
    form.edtReceiptDate->setText(QStringLiteral("05.03.2026"));
    // The calendar opens on the date in the field, with weeks starting on Monday.
    QTest::mouseClick(form.imgEventDate, Qt::LeftButton);
    QVERIFY(form.mcDocument->isVisible());
    QCOMPARE(form.mcDocument->selectedDate(), QDate(2026, 3, 5));
    QCOMPARE(form.mcDocument->firstDayOfWeek(), Qt::Monday);
    // Emitting clicked acts as picking a day: the field gets it as dd.MM.yyyy and the calendar
    // closes.
    emit form.mcDocument->clicked(QDate(2026, 3, 9));
    QCOMPARE(form.edtReceiptDate->text(), QStringLiteral("09.03.2026"));
    QVERIFY(form.mcDocument->isHidden());
    // A second click on the picture closes an open calendar.
    QTest::mouseClick(form.imgEventDate, Qt::LeftButton);
    QVERIFY(form.mcDocument->isVisible());
    QTest::mouseClick(form.imgEventDate, Qt::LeftButton);
    QVERIFY(form.mcDocument->isHidden());
}

QTEST_MAIN(TestStorno)
#include "test_storno.moc"
