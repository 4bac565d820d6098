/*
 * Builds the reversal dialog at fixed pixel positions, switches its captions between Bulgarian and
 * English, and runs it through ShowStornoDialog, which presets two fields, runs the dialog by
 * exec() or by the installed driver, and copies the entries into StornoData only on acceptance.
 * Every accepting close passes through done(), which runs FormCloseQuery and keeps the dialog open
 * when a check fails. The date field can also be filled from a hidden calendar: imgEventDateClick
 * shows it, and mcDocumentNumberClick writes the picked day into the control held in
 * FCalendarCaller and hides it again.
 */
#include "fiscal/frmstorno.h"

#include "foundation/formatting.h"
#include "foundation/messages.h"
#include "foundation/texthelpers.h"
#include "foundation/controls.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// One driver for every dialog this file shows; it is read on each ShowStornoDialog call, so a test
// installs it before showing and clears it afterwards.
std::function<int(TfrmStorno &)> g_driver;

// Names and positions a child in one step and returns it, so each member is created, placed and
// assigned in one statement; the object names let findChild look the widgets up.
template <typename W>
W *place(W *widget, const char *name, int x, int y, int w, int h)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

} // namespace

TfrmStorno::TfrmStorno(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStorno"));
    setFixedSize(430, 300);
    setModal(true);

    Label3 = place(new QLabel(this), "Label3", 15, 20, 190, 24);
    cbReason = place(new QComboBox(this), "cbReason", 210, 20, 200, 24);
    Label4 = place(new QLabel(this), "Label4", 15, 55, 190, 24);
    edtUNP = place(new LineEdit(this), "edtUNP", 210, 55, 200, 24);
    Label1 = place(new QLabel(this), "Label1", 15, 90, 190, 24);
    edtFMNumber = place(new LineEdit(this), "edtFMNumber", 210, 90, 200, 24);
    Label2 = place(new QLabel(this), "Label2", 15, 125, 190, 24);
    edtReceiptNum = place(new LineEdit(this), "edtReceiptNum", 210, 125, 200, 24);
    Label5 = place(new QLabel(this), "Label5", 15, 160, 190, 24);
    edtReceiptDate = place(new LineEdit(this), "edtReceiptDate", 210, 160, 170, 24);
    imgEventDate = place(new ImageButton(this), "imgEventDate", 386, 160, 24, 24);
    Label6 = place(new QLabel(this), "Label6", 15, 195, 190, 24);
    edtReceiptTime = place(new LineEdit(this), "edtReceiptTime", 210, 195, 200, 24);
    btnPayment = place(new QPushButton(this), "btnPayment", 150, 250, 130, 30);
    btnClose = place(new QPushButton(this), "btnClose", 290, 250, 120, 30);
    // Created last among its siblings, so Qt stacks it above the fields it pops up over; it stays
    // hidden until the calendar image is clicked.
    mcDocument = place(new QCalendarWidget(this), "mcDocument", 0, 0, 260, 200);
    mcDocument->setFirstDayOfWeek(Qt::Monday);
    mcDocument->hide();

    for (LineEdit *edit : {edtUNP, edtFMNumber, edtReceiptNum, edtReceiptDate, edtReceiptTime})
        edit->setMaxLength(80);
    // The Tab chain runs down the form in screen order and ends on the two buttons.
    setTabOrder(cbReason, edtUNP);
    setTabOrder(edtUNP, edtFMNumber);
    setTabOrder(edtFMNumber, edtReceiptNum);
    setTabOrder(edtReceiptNum, edtReceiptDate);
    setTabOrder(edtReceiptDate, edtReceiptTime);
    setTabOrder(edtReceiptTime, btnPayment);
    setTabOrder(btnPayment, btnClose);

    imgEventDate->setCursor(Qt::PointingHandCursor);
    imgEventDate->setPixmap(PngResource(QStringLiteral("M_CALENDAR")));
    // Today's date is the preset, in the same dd.MM.yyyy form the calendar writes back.
    edtReceiptDate->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));

    // As the default button it takes Enter, so Enter also goes through accept(), done() and the
    // checks.
    btnPayment->setDefault(true);
    connect(btnPayment, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Picking a reason moves the user on to the first text field.
    connect(cbReason, &QComboBox::activated, this, [this] { edtUNP->setFocus(); });
    connect(imgEventDate, &ImageButton::clicked, this, &TfrmStorno::imgEventDateClick);
    connect(mcDocument, &QCalendarWidget::clicked, this, &TfrmStorno::mcDocumentNumberClick);

    // Captions exist even when a caller never sets a language; ShowStornoDialog sets it again.
    setLanguage(slBG);
    cbReason->setFocus();
}

void TfrmStorno::setLanguage(TSystemLanguage language)
{
    FSystemLanguage = language;
    const bool bg = language == slBG;
    setWindowTitle(bg ? QStringLiteral("СТОРНО") : QStringLiteral("REVERSAL RECEIPT"));
    Label3->setText(bg ? QStringLiteral("Причина за сторниране:") : QStringLiteral("Reason of Reversal Receipt:"));
    // Rebuilding the items puts the reason back to the prompt at index 0, so a call after the user
    // picked a reason loses the choice.
    cbReason->clear();
    if (bg)
        cbReason->addItems({QStringLiteral("Изберете причина"), QStringLiteral("Връщане/рекламация"),
                            QStringLiteral("Операторска грешка")});
    else
        cbReason->addItems({QStringLiteral("Select reason"), QStringLiteral("Return/claim"), QStringLiteral("Operator error")});
    cbReason->setCurrentIndex(0);
    Label4->setText(bg ? QStringLiteral("УНП на продажба:") : QStringLiteral("Unique Sale Number:"));
    Label1->setText(bg ? QStringLiteral("Номер на фиск. памет:") : QStringLiteral("Fiscal memory Number:"));
    Label2->setText(bg ? QStringLiteral("Номер на фискален бон:") : QStringLiteral("Receipt Number:"));
    Label5->setText(bg ? QStringLiteral("Дата на фискален бон:") : QStringLiteral("Receipt Date:"));
    Label6->setText(bg ? QStringLiteral("Време на бон (ччммсс):") : QStringLiteral("Receipt Time(hhmmss):"));
    btnPayment->setText(bg ? QStringLiteral("Потвърждаване") : QStringLiteral("Confirm"));
    btnClose->setText(bg ? QStringLiteral("Затвори") : QStringLiteral("Close"));
}

bool TfrmStorno::FormCloseQuery()
{
    const bool bg = FSystemLanguage == slBG;
    auto fail = [&](QWidget *control, const char *textBG, const char *textEN) {
        control->setFocus();
        ShowSysMessage(bg ? QString::fromUtf8(textBG) : QString::fromUtf8(textEN));
        return false;
    };
    // Index 0 is the prompt item, and -1 means nothing is selected; both fail.
    if (cbReason->currentIndex() <= 0)
        return fail(cbReason, "Моля, посочете причина!", "Please, select reason!");
    if (edtUNP->text().isEmpty())
        return fail(edtUNP, "Моля, въведете УНП на продажбата, която сторнирате!", "Please, insert unique sale number!");
    if (edtFMNumber->text().isEmpty())
        return fail(edtFMNumber, "Моля, въведете номер на фискална памет!", "Please, insert fiscal memory number!");
    // The number must parse as a base-10 integer once trimmed: " 123 " passes, "12a" fails. The
    // value is dropped here and read again by ShowStornoDialog; the time field gets no check.
    bool ok = false;
    edtReceiptNum->text().trimmed().toInt(&ok, 10);
    if (!ok)
        return fail(edtReceiptNum, "Моля, въведете номер на фискална бележка!", "Please, insert receipt number!");
    QDate date;
    if (!TryParseDate(edtReceiptDate->text(), date))
        return fail(edtReceiptDate, "Моля, изберете валидна дата на оригинална бележка от календара!",
                    "Please, insert valid date!");
    return true;
}

void TfrmStorno::done(int r)
{
    // Only a result other than Rejected is checked, so Esc and Close always get through; the
    // calendar is hidden on every close that goes ahead.
    if (r != QDialog::Rejected && !FormCloseQuery())
        return;
    mcDocument->hide();
    QDialog::done(r);
}

void TfrmStorno::imgEventDateClick()
{
    const QDate date = ShowPopupNear(mcDocument, imgEventDate, edtReceiptDate, FCalendarCaller,
                                     edtReceiptDate->text(), false, false);
    // The position is corrected only when the popup is showing; a negative y is clamped to 0.
    if (mcDocument->isVisible()) {
        // Above the date field, kept inside the dialog.
        if (mcDocument->y() < 0)
            mcDocument->move(mcDocument->x(), 0);
        mcDocument->setSelectedDate(date);
    }
}

void TfrmStorno::mcDocumentNumberClick(const QDate &date)
{
    // The caller may be a line edit or a combo box; for any other control only the hide below
    // happens.
    if (auto *edit = qobject_cast<QLineEdit *>(FCalendarCaller))
        edit->setText(date.toString(QStringLiteral("dd.MM.yyyy")));
    else if (auto *combo = qobject_cast<QComboBox *>(FCalendarCaller))
        combo->setCurrentText(date.toString(QStringLiteral("dd.MM.yyyy")));
    mcDocument->hide();
}

void setStornoDialogDriver(std::function<int(TfrmStorno &)> driver)
{
    g_driver = std::move(driver);
}

bool ShowStornoDialog(TSystemLanguage ALanguage, StornoData &data, QWidget *parent)
{
    TfrmStorno form(parent);
    form.setLanguage(ALanguage);
    form.edtUNP->setText(data.uniqueSaleNumber);
    form.edtFMNumber->setText(data.fmNumber);
    // Only a result of Accepted copies anything back; any other value leaves data untouched.
    const int result = g_driver ? g_driver(form) : form.exec();
    if (result != QDialog::Accepted)
        return false;
    // After the checks this is 1 or 2, the two real reasons.
    data.reason = form.cbReason->currentIndex();
    // Parsed without an ok flag; the check on confirming required it to be a number.
    data.receiptNumber = form.edtReceiptNum->text().trimmed().toInt();
    data.fmNumber = form.edtFMNumber->text();
    data.uniqueSaleNumber = form.edtUNP->text();
    // The parse result is ignored because the date was checked on confirming.
    TryParseDate(form.edtReceiptDate->text(), data.date);
    // The time is copied as typed, unchecked.
    data.time = form.edtReceiptTime->text();
    return true;
}
