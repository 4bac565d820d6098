// The document header of the main window: what each document kind shows, payment
// method and term, the company's bank accounts, the pop-up month calendar of the date
// fields, the digit-only number fields and the download of the print currency's rate.
#include "workspace/frmdocument.h"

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

// The few events of header fields that have no signal of their own.
class HeaderEvents : public QObject {
public:
    explicit HeaderEvents(TfrmDocument *owner) : QObject(owner), m_owner(owner) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        TfrmDocument *w = m_owner;
        if (event->type() == QEvent::MouseButtonDblClick) {
            // Double-clicking a date field opens the calendar below it.
            if (watched == w->edtDate)
                w->showCalendar(w->edtDate, w->edtDate, true, true);
            else if (watched == w->edtEventDate)
                w->showCalendar(w->edtEventDate, w->edtEventDate, true, false);
            else if (watched == w->edtAttachedDocDate)
                w->showCalendar(w->edtAttachedDocDate, w->edtAttachedDocDate, true, true);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == w->edtAttachedDoc || watched == w->edtDocNumber) {
            if (isEnter(key))
                return w->edtKeyPress(static_cast<QWidget *>(watched), key);
            return refuseNonDigit(key);
        }
        if (watched == w->cbPaymentUntil || watched == w->cbPaymentUntil->lineEdit()) {
            if (isEnter(key) && !w->cbPaymentUntil->view()->isVisible())
                return w->edtKeyPress(w->cbPaymentUntil, key);
        }
        return false;
    }

private:
    TfrmDocument *m_owner;
};

} // namespace

void TfrmDocument::Initialize(TBrisolType ADocType)
{
    FDocType = ADocType;
    const THeaderLayout h = headerLayout(ADocType, SystemOptions.SystemLanguage, PrintOriginalCopyPDF);

    btnPrint->setText(h.printCaption);
    btnPrint->setVisible(true);
    btnPrintCopy->setText(h.printCopyCaption);
    btnPrintCopy->setToolTip(h.printCopyHint);
    btnPrintCopy->setVisible(h.printCopyVisible);
    btnPDF->setText(h.pdfCaption);
    btnPDF->setVisible(true);
    btnPDFCopy->setText(h.pdfCopyCaption);
    btnPDFCopy->setVisible(h.pdfCopyVisible);

    if (h.attachedDocVisible)
        lblProInvoice->setText(h.attachedDocCaption);
    for (QWidget *c : {static_cast<QWidget *>(lblProInvoice), static_cast<QWidget *>(edtAttachedDoc),
                       static_cast<QWidget *>(lblProInvoiceFrom), static_cast<QWidget *>(edtAttachedDocDate),
                       static_cast<QWidget *>(imgProInvDate)})
        c->setVisible(h.attachedDocVisible);
    for (QWidget *c : {static_cast<QWidget *>(edtEventDate), static_cast<QWidget *>(lblEventDate),
                       static_cast<QWidget *>(imgEventDate)})
        c->setVisible(h.eventDateVisible);
    lblReason->setVisible(h.reasonVisible);
    memReason->setVisible(h.reasonVisible);

    const int method = h.defaultPaymentMethod >= 0 ? h.defaultPaymentMethod : SystemOptions.PaymentMethod;
    cbPaymentMethod->setCurrentIndex(method >= 0 && method < cbPaymentMethod->count() ? method : -1);
    for (QWidget *c : {static_cast<QWidget *>(lblPaymentMethod), static_cast<QWidget *>(cbPaymentMethod),
                       static_cast<QWidget *>(lblPayUntil), static_cast<QWidget *>(cbPaymentUntil),
                       static_cast<QWidget *>(imgPayUntil)})
        c->setVisible(h.paymentVisible);
    // The bank fields and the fiscal-receipt button follow the payment method just
    // chosen, so a proforma switched to bank transfer offers no fiscal receipt.
    UpdatePaymentControls();

    imgDocRowAdd->show();
    memPaymentNote->show();
    UpdateNullValueNote();
}

void TfrmDocument::UpdatePaymentControls()
{
    const int method = cbPaymentMethod->currentIndex();
    const bool bank = bankFieldsVisible(FDocType, method);
    for (QWidget *c : {static_cast<QWidget *>(lblBankAccount), static_cast<QWidget *>(edtIBAN),
                       static_cast<QWidget *>(lblBank), static_cast<QWidget *>(edtBank),
                       static_cast<QWidget *>(lblBIC), static_cast<QWidget *>(edtBIC)})
        c->setVisible(bank);
    imgSelect->setVisible(bank && FAccounts.count() > 1);
    const bool fiscal = fiscalReceiptVisible(method);
    btnFDevice->setVisible(fiscal);
    miFDevices->menuAction()->setVisible(fiscal);
}

void TfrmDocument::ShowBankDetails()
{
    const TSystemOptions &o = SystemOptions;
    if (o.PrintMode == 3) {
        if (!o.CompanyIBANEN.isEmpty())
            edtIBAN->setText(o.CompanyIBANEN);
        if (!o.CompanyBANKEN.isEmpty())
            edtBank->setText(o.CompanyBANKEN);
        if (!o.CompanyBICEN.isEmpty())
            edtBIC->setText(o.CompanyBICEN);
        if (!o.DocumentPlaceEN.isEmpty())
            edtPlace->setText(o.DocumentPlaceEN);
    } else {
        edtIBAN->setText(o.CompanyIBAN);
        edtBank->setText(o.CompanyBANK);
        edtBIC->setText(o.CompanyBIC);
        if (!o.DocumentPlace.isEmpty())
            edtPlace->setText(o.DocumentPlace);
    }
}

void TfrmDocument::pmAccountsPopup()
{
    if (!pmAccounts->actions().isEmpty())
        return;
    for (int i = 0; i < FAccounts.count(); ++i) {
        auto *account = FAccounts.objectAs<TAccountObject>(i);
        auto *item = pmAccounts->addAction(FAccounts.line(i));
        item->setObjectName(QStringLiteral("miAccount%1").arg(i));
        item->setData(i);
        item->setCheckable(true);
        item->setChecked(account && account->IBAN == edtIBAN->text());
        connect(item, &QAction::triggered, this, [this, item] { SelectBankAccount(item); });
    }
}

void TfrmDocument::imgSelectClick()
{
    pmAccountsPopup();
    pmAccounts->popup(imgSelect->mapToGlobal(QPoint(imgSelect->width(), 0)));
}

void TfrmDocument::SelectBankAccount(QAction *Sender)
{
    for (QAction *item : pmAccounts->actions())
        item->setChecked(false);
    Sender->setChecked(true);
    if (auto *account = FAccounts.objectAs<TAccountObject>(Sender->data().toInt())) {
        edtIBAN->setText(account->IBAN);
        edtBank->setText(account->Bank);
        edtBIC->setText(account->BIC);
    }
}

void TfrmDocument::cbDocKindChange()
{
    const int k = cbDocKind->currentIndex();
    if (k < 0 || k >= DocKindCount)
        return;
    btnNewDocument->setEnabled(false);
    lblReason->setVisible(k == btCredit || k == btDebit);
    memReason->setVisible(k == btCredit || k == btDebit);
    // The series may have issued the slot's number since it was offered (an invoice
    // issued, then the kind changed to a credit note): the next free one is offered.
    const int slot = counterSlot(TBrisolType(k));
    if (slot < DocKindCount) {
        LastNumbers[size_t(slot)] = NumberToOffer(LastNumbers[size_t(slot)], StoredLastNumbers[size_t(slot)]);
        edtDocNumber->setText(LastNumbers[size_t(slot)]);
    }
    Initialize(TBrisolType(k));
    // The two-currency print modes fix the currency of every document (prices convert
    // as with any change of the currency).
    const int currency = DocumentCurrency();
    if ((SystemOptions.PrintMode == 1 || SystemOptions.PrintMode == 2) && currency != cbPrintCurrency->currentIndex()
        && currency < cbPrintCurrency->count()) {
        FOldCurrencyIndex = cbPrintCurrency->currentIndex();
        cbPrintCurrency->setCurrentIndex(currency);
    }
}

void TfrmDocument::cbPaymentMethodChange()
{
    UpdatePaymentControls();
}

void TfrmDocument::cbPaymentUntilCloseUp(int index)
{
    const QString due = paymentTermText(edtDate->text(), index);
    if (!due.isEmpty())
        cbPaymentUntil->setEditText(due);
}

void TfrmDocument::showCalendar(QWidget *field, QWidget *anchor, bool below, bool centered)
{
    QString text;
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        text = edit->text();
    else if (auto *combo = qobject_cast<QComboBox *>(field))
        text = combo->currentText();
    const bool wasOpenHere = FCalendarCaller == field && mcDocument->isVisible();
    const QDate date = ShowPopupNear(mcDocument, anchor, field, FCalendarCaller, text, below, centered);
    if (!wasOpenHere)
        mcDocument->setSelectedDate(date);
}

void TfrmDocument::mcDocumentNumberClick(const QDate &date)
{
    const QString text = date.toString(QStringLiteral("dd.MM.yyyy"));
    if (auto *edit = qobject_cast<QLineEdit *>(FCalendarCaller))
        edit->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(FCalendarCaller))
        combo->setEditText(text);
    mcDocument->hide();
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
void connectHeader(TfrmDocument *w)
{
    auto *events = new HeaderEvents(w);
    for (QWidget *c : {static_cast<QWidget *>(w->edtDate), static_cast<QWidget *>(w->edtEventDate),
                       static_cast<QWidget *>(w->edtAttachedDocDate), static_cast<QWidget *>(w->edtAttachedDoc),
                       static_cast<QWidget *>(w->edtDocNumber), static_cast<QWidget *>(w->cbPaymentUntil)})
        c->installEventFilter(events);
    if (QLineEdit *term = w->cbPaymentUntil->lineEdit()) {
        term->installEventFilter(events);
        term->setMaxLength(31);
    }

    QObject::connect(w->cbDocKind, &QComboBox::activated, w, [w] { w->cbDocKindChange(); });
    QObject::connect(w->cbPaymentMethod, &QComboBox::activated, w, [w] { w->cbPaymentMethodChange(); });
    QObject::connect(w->cbPaymentUntil, &QComboBox::activated, w, [w](int i) { w->cbPaymentUntilCloseUp(i); });
    QObject::connect(w->pmAccounts, &QMenu::aboutToShow, w, [w] { w->pmAccountsPopup(); });
    QObject::connect(w->imgSelect, &ImageButton::clicked, w, [w] { w->imgSelectClick(); });
    QObject::connect(w->imgDate, &ImageButton::clicked, w, [w] { w->showCalendar(w->edtDate, w->imgDate, true, false); });
    QObject::connect(w->imgEventDate, &ImageButton::clicked, w,
                     [w] { w->showCalendar(w->edtEventDate, w->imgEventDate, true, false); });
    QObject::connect(w->imgProInvDate, &ImageButton::clicked, w,
                     [w] { w->showCalendar(w->edtAttachedDocDate, w->imgProInvDate, true, false); });
    QObject::connect(w->imgPayUntil, &ImageButton::clicked, w,
                     [w] { w->showCalendar(w->cbPaymentUntil, w->imgPayUntil, false, true); });
    QObject::connect(w->mcDocument, &QCalendarWidget::clicked, w, [w](QDate d) { w->mcDocumentNumberClick(d); });
    QObject::connect(w->mcDocument, &QCalendarWidget::activated, w, [w](QDate d) { w->mcDocumentNumberClick(d); });
    for (LineEdit *number : {w->edtAttachedDoc, w->edtDocNumber})
        QObject::connect(number, &QLineEdit::textChanged, w, [w, number] { w->edtAttachedDocChange(number); });
    QObject::connect(w->miTradeDocument, &QAction::triggered, w, [w] { w->miTradeDocumentClick(); });
    QObject::connect(w->imgFixing, &ImageButton::clicked, w, [w] { w->imgFixingClick(); });
    w->imgFixing->setToolTip(QStringLiteral("Автоматично зареждане на фиксинг спрямо лв."));
}

void TfrmDocument::imgFixingClick()
{
    if (HourglassShown())
        return;
    // Hidden until the print currency changes again or the interface turns Bulgarian.
    imgFixing->hide();
    QString reply;
    {
        const THourglass hourglass;
        reply = HTTPGet(CurrencyRatesRequestURL());
    }
    if (reply.isEmpty()) {
        ShowSysMessage(QStringLiteral("В момента няма връзка със сървъра. Моля, опитайте по-късно."));
        return;
    }
    const int index = cbPrintCurrency->currentIndex();
    if (index < 0 || index >= CurrencyCount)
        return;
    // Matched by the ISO code: the box shows the Bulgarian names in the Bulgarian interface.
    const std::optional<QString> rate = RateFromReply(reply, CurrencyCodeAt(index), QLocale().decimalPoint().at(0));
    if (!rate)
        return;
    edtFixing->setText(*rate);
    SystemOptions.Fixings[size_t(index)] = edtFixing->text();
    if (!WriteSetting(QStringLiteral("settings"), QStringLiteral("fixing_") + QString::number(index), edtFixing->text()))
        ShowSysMessage(SystemOptions.SystemLanguage == slBG
                           ? QStringLiteral("Настройката не беше записана. Моля, проверете папката на "
                                            "софтуера дали има забрана за запис.")
                           : QStringLiteral("The setting could not be saved. Please check whether the "
                                            "program folder can be written to."));
}
