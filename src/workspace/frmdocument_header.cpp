// The document header of the main window: what each document kind shows, payment
// method and term, the company's bank accounts, the pop-up month calendar of the date
// fields, the digit-only number fields and the download of the print currency's rate.
#include "workspace/frmdocument.h"
#include "document/settingskeys.h"
#include "workspace/frmdocument_controls.h"

#include "foundation/settingswriter.h"
#include "foundation/tables.h"
#include "online/currencyrates.h"
#include "foundation/hourglass.h"

#include "foundation/formatting.h"
#include "foundation/http.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/texthelpers.h"
#include "document/dockinds.h"
#include "document/issuing.h"
#include "document/numbering.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Lets through what a digit-only field accepts: digits, editing and navigation keys
// (Tab included) and the clipboard and undo shortcuts. Returns true when the key is swallowed.
bool refuseNonDigit(const QKeyEvent *key)
{
    const QString text = key->text();
    if (text.isEmpty() || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false; // navigation, Delete and shortcuts
    QChar c = text.at(0);
    if (!c.isPrint())
        return false; // Backspace, Delete, Tab and Esc keep their usual meaning
    FilterDigitKey(c);
    return c.isNull();
}

} // namespace

// The few events of header fields that have no signal of their own.
class HeaderEvents : public QObject {
public:
    explicit HeaderEvents(TfrmDocument *owner) : QObject(owner), m_owner(owner) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        TfrmDocument *w = m_owner;
        if (event->type() == QEvent::MouseButtonDblClick) {
            // Double-clicking a date field opens the calendar below it.
            if (watched == w->ui->edtDate)
                w->showCalendar(w->ui->edtDate, w->ui->edtDate, true, true);
            else if (watched == w->ui->edtEventDate)
                w->showCalendar(w->ui->edtEventDate, w->ui->edtEventDate, true, false);
            else if (watched == w->ui->edtAttachedDocDate)
                w->showCalendar(w->ui->edtAttachedDocDate, w->ui->edtAttachedDocDate, true, true);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == w->ui->edtAttachedDoc || watched == w->ui->edtDocNumber) {
            if (isEnter(key))
                return w->edtKeyPress(static_cast<QWidget *>(watched), key);
            return refuseNonDigit(key);
        }
        if (watched == w->ui->cbPaymentUntil || watched == w->ui->cbPaymentUntil->lineEdit()) {
            if (isEnter(key) && !w->ui->cbPaymentUntil->view()->isVisible())
                return w->edtKeyPress(w->ui->cbPaymentUntil, key);
        }
        return false;
    }

private:
    TfrmDocument *m_owner;
};


void TfrmDocument::Initialize(TBrisolType ADocType)
{
    FDocType = ADocType;
    const THeaderLayout h = headerLayout(ADocType, SystemOptions.SystemLanguage, OptionFlags.PrintOriginalCopyPDF);
    ShowKindButtons();
    for (QWidget *c : {static_cast<QWidget *>(ui->lblProInvoice), static_cast<QWidget *>(ui->edtAttachedDoc),
                       static_cast<QWidget *>(ui->lblProInvoiceFrom), static_cast<QWidget *>(ui->edtAttachedDocDate),
                       static_cast<QWidget *>(ui->imgProInvDate)})
        c->setVisible(h.attachedDocVisible);
    for (QWidget *c : {static_cast<QWidget *>(ui->edtEventDate), static_cast<QWidget *>(ui->lblEventDate),
                       static_cast<QWidget *>(ui->imgEventDate)})
        c->setVisible(h.eventDateVisible);
    ui->lblReason->setVisible(h.reasonVisible);
    ui->memReason->setVisible(h.reasonVisible);

    const int method = h.defaultPaymentMethod >= 0 ? h.defaultPaymentMethod : SystemOptions.PaymentMethod;
    ui->cbPaymentMethod->setCurrentIndex(method >= 0 && method < ui->cbPaymentMethod->count() ? method : -1);
    for (QWidget *c : {static_cast<QWidget *>(ui->lblPaymentMethod), static_cast<QWidget *>(ui->cbPaymentMethod),
                       static_cast<QWidget *>(ui->lblPayUntil), static_cast<QWidget *>(ui->cbPaymentUntil),
                       static_cast<QWidget *>(ui->imgPayUntil)})
        c->setVisible(h.paymentVisible);
    // The bank fields and the fiscal-receipt button follow the payment method just
    // chosen, so a proforma switched to bank transfer offers no fiscal receipt.
    UpdatePaymentControls();

    ui->imgDocRowAdd->show();
    ui->memPaymentNote->show();
    UpdateNullValueNote();
}

void TfrmDocument::ShowKindButtons()
{
    const THeaderLayout h = headerLayout(FDocType, SystemOptions.SystemLanguage, OptionFlags.PrintOriginalCopyPDF);
    ui->btnPrint->setText(h.printCaption);
    ui->btnPrint->setVisible(true);
    ui->btnPrintCopy->setText(h.printCopyCaption);
    ui->btnPrintCopy->setToolTip(h.printCopyHint);
    ui->btnPrintCopy->setVisible(h.printCopyVisible);
    ui->btnPDF->setText(h.pdfCaption);
    ui->btnPDF->setVisible(true);
    ui->btnPDFCopy->setText(h.pdfCopyCaption);
    ui->btnPDFCopy->setVisible(h.pdfCopyVisible);
    if (h.attachedDocVisible)
        ui->lblProInvoice->setText(h.attachedDocCaption);
}

void TfrmDocument::UpdatePaymentControls()
{
    const int method = ui->cbPaymentMethod->currentIndex();
    const bool bank = bankFieldsVisible(FDocType, method);
    for (QWidget *c : {static_cast<QWidget *>(ui->lblBankAccount), static_cast<QWidget *>(ui->edtIBAN),
                       static_cast<QWidget *>(ui->lblBank), static_cast<QWidget *>(ui->edtBank),
                       static_cast<QWidget *>(ui->lblBIC), static_cast<QWidget *>(ui->edtBIC)})
        c->setVisible(bank);
    ui->imgSelect->setVisible(bank && FAccounts.count() > 1);
    const bool fiscal = fiscalReceiptVisible(method);
    ui->btnFDevice->setVisible(fiscal);
    ui->miFDevices->menuAction()->setVisible(fiscal);
}

void TfrmDocument::ShowBankDetails()
{
    const TCompanyBankDetails details = companyBankDetails(SystemOptions);
    ui->edtIBAN->setText(details.iban);
    ui->edtBank->setText(details.bank);
    ui->edtBIC->setText(details.bic);
    if (!details.place.isEmpty())
        ui->edtPlace->setText(details.place);
}

void TfrmDocument::pmAccountsPopup()
{
    if (!ui->pmAccounts->actions().isEmpty())
        return;
    for (int i = 0; i < FAccounts.count(); ++i) {
        auto *account = FAccounts.objectAs<TAccountObject>(i);
        auto *item = ui->pmAccounts->addAction(FAccounts.line(i));
        item->setObjectName(QStringLiteral("miAccount%1").arg(i));
        item->setData(i);
        item->setCheckable(true);
        item->setChecked(account && account->IBAN == ui->edtIBAN->text());
        connect(item, &QAction::triggered, this, [this, item] { SelectBankAccount(item); });
    }
}

void TfrmDocument::imgSelectClick()
{
    pmAccountsPopup();
    ui->pmAccounts->popup(ui->imgSelect->mapToGlobal(QPoint(ui->imgSelect->width(), 0)));
}

void TfrmDocument::SelectBankAccount(QAction *Sender)
{
    for (QAction *item : ui->pmAccounts->actions())
        item->setChecked(false);
    Sender->setChecked(true);
    if (auto *account = FAccounts.objectAs<TAccountObject>(Sender->data().toInt())) {
        ui->edtIBAN->setText(account->IBAN);
        ui->edtBank->setText(account->Bank);
        ui->edtBIC->setText(account->BIC);
    }
}

void TfrmDocument::cbDocKindChange()
{
    const int k = ui->cbDocKind->currentIndex();
    if (k < 0 || k >= DocKindCount)
        return;
    ui->btnNewDocument->setEnabled(false);
    ui->lblReason->setVisible(k == btCredit || k == btDebit);
    ui->memReason->setVisible(k == btCredit || k == btDebit);
    // The series may have issued the slot's number since it was offered (an invoice
    // issued, then the kind changed to a credit note): the next free one is offered.
    const int slot = counterSlot(TBrisolType(k));
    if (slot < DocKindCount)
        ui->edtDocNumber->setText(Numbering.offer(slot));
    Initialize(TBrisolType(k));
    // The two-currency print modes fix the currency of every document (prices convert
    // as with any change of the currency).
    const int currency = DocumentCurrency();
    if ((SystemOptions.PrintMode == 1 || SystemOptions.PrintMode == 2) && currency != ui->cbPrintCurrency->currentIndex()
        && currency < ui->cbPrintCurrency->count()) {
        FOldCurrencyIndex = ui->cbPrintCurrency->currentIndex();
        ui->cbPrintCurrency->setCurrentIndex(currency);
    }
}

void TfrmDocument::cbPaymentMethodChange()
{
    UpdatePaymentControls();
}

void TfrmDocument::cbPaymentUntilCloseUp(int index)
{
    const QString due = paymentTermText(ui->edtDate->text(), index);
    if (!due.isEmpty())
        ui->cbPaymentUntil->setEditText(due);
}

void TfrmDocument::showCalendar(QWidget *field, QWidget *anchor, bool below, bool centered)
{
    QString text;
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        text = edit->text();
    else if (auto *combo = qobject_cast<QComboBox *>(field))
        text = combo->currentText();
    const bool wasOpenHere = FCalendarCaller == field && ui->mcDocument->isVisible();
    const QDate date = ShowPopupNear(ui->mcDocument, anchor, field, FCalendarCaller, text, below, centered);
    if (!wasOpenHere)
        ui->mcDocument->setSelectedDate(date);
}

void TfrmDocument::mcDocumentNumberClick(const QDate &date)
{
    const QString text = date.toString(QStringLiteral("dd.MM.yyyy"));
    if (auto *edit = qobject_cast<QLineEdit *>(FCalendarCaller))
        edit->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(FCalendarCaller))
        combo->setEditText(text);
    ui->mcDocument->hide();
}

void TfrmDocument::edtAttachedDocChange(LineEdit *Sender)
{
    if (IsAllDigits(Sender->text()))
        return;
    Sender->clear();
    ShowSysMessage(QString::fromUtf8(
        "Опитвате се да поставите текст, в който има други символи освен цифри!"));
}

void TfrmDocument::miTradeDocumentClick()
{
    // The item is checkable, so the click itself turns its tick over; the issue
    // commands read it.
}

// Wiring of the header, called once before the window is first set up.
void TfrmDocument::connectHeader(TfrmDocument *w)
{
    auto *events = new HeaderEvents(w);
    for (QWidget *c : {static_cast<QWidget *>(w->ui->edtDate), static_cast<QWidget *>(w->ui->edtEventDate),
                       static_cast<QWidget *>(w->ui->edtAttachedDocDate), static_cast<QWidget *>(w->ui->edtAttachedDoc),
                       static_cast<QWidget *>(w->ui->edtDocNumber), static_cast<QWidget *>(w->ui->cbPaymentUntil)})
        c->installEventFilter(events);
    if (QLineEdit *term = w->ui->cbPaymentUntil->lineEdit())
        term->installEventFilter(events);

    QObject::connect(w->ui->cbDocKind, &QComboBox::activated, w, [w] { w->cbDocKindChange(); });
    QObject::connect(w->ui->cbPaymentMethod, &QComboBox::activated, w, [w] { w->cbPaymentMethodChange(); });
    QObject::connect(w->ui->cbPaymentUntil, &QComboBox::activated, w, [w](int i) { w->cbPaymentUntilCloseUp(i); });
    QObject::connect(w->ui->pmAccounts, &QMenu::aboutToShow, w, [w] { w->pmAccountsPopup(); });
    QObject::connect(w->ui->imgSelect, &ImageButton::clicked, w, [w] { w->imgSelectClick(); });
    QObject::connect(w->ui->imgDate, &ImageButton::clicked, w, [w] { w->showCalendar(w->ui->edtDate, w->ui->imgDate, true, false); });
    QObject::connect(w->ui->imgEventDate, &ImageButton::clicked, w,
                     [w] { w->showCalendar(w->ui->edtEventDate, w->ui->imgEventDate, true, false); });
    QObject::connect(w->ui->imgProInvDate, &ImageButton::clicked, w,
                     [w] { w->showCalendar(w->ui->edtAttachedDocDate, w->ui->imgProInvDate, true, false); });
    QObject::connect(w->ui->imgPayUntil, &ImageButton::clicked, w,
                     [w] { w->showCalendar(w->ui->cbPaymentUntil, w->ui->imgPayUntil, false, true); });
    QObject::connect(w->ui->mcDocument, &QCalendarWidget::clicked, w, [w](QDate d) { w->mcDocumentNumberClick(d); });
    QObject::connect(w->ui->mcDocument, &QCalendarWidget::activated, w, [w](QDate d) { w->mcDocumentNumberClick(d); });
    for (LineEdit *number : {w->ui->edtAttachedDoc, w->ui->edtDocNumber})
        QObject::connect(number, &QLineEdit::textChanged, w, [w, number] { w->edtAttachedDocChange(number); });
    QObject::connect(w->ui->miTradeDocument, &QAction::triggered, w, [w] { w->miTradeDocumentClick(); });
    QObject::connect(w->ui->imgFixing, &ImageButton::clicked, w, [w] { w->imgFixingClick(); });
    w->ui->imgFixing->setToolTip(QStringLiteral("Автоматично зареждане на фиксинг спрямо лв."));
}

void TfrmDocument::imgFixingClick()
{
    if (HourglassShown())
        return;
    // Hidden until the print currency changes again or the interface turns Bulgarian.
    ui->imgFixing->hide();
    QString reply;
    {
        const THourglass hourglass;
        reply = HTTPGet(ratesHttpClient(), CurrencyRatesRequestURL());
    }
    if (reply.isEmpty()) {
        ShowSysMessage(QStringLiteral("В момента няма връзка със сървъра. Моля, опитайте по-късно."));
        return;
    }
    const int index = ui->cbPrintCurrency->currentIndex();
    if (index < 0 || index >= CurrencyCount)
        return;
    // Matched by the ISO code: the box shows the Bulgarian names in the Bulgarian interface.
    // A rate enters the edit under the limit typing has, or not at all.
    const std::optional<QString> rate =
        RateFromReply(reply, CurrencyCodeAt(index), QLocale().decimalPoint().at(0), ui->edtFixing->maxLength());
    if (!rate)
        return;
    ui->edtFixing->setText(*rate);
    SystemOptions.Fixings[size_t(index)] = ui->edtFixing->text();
    // Told as the settings menus tell it: a damaged settings file is named as such.
    SettingsWriteStatus status = SettingsWriteStatus::Written;
    if (!WriteSettingOf(&SystemOptions.Fixings[size_t(index)], ui->edtFixing->text(), &status))
        ShowSettingNotSaved(status);
}
