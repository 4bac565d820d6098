/*
 * Builds the change calculator's fixed-size window and keeps its result label in step with the
 * total, the paid sum and the paid currency. Each edit of the paid sum or change of the paid
 * currency runs RefreshTotal, which hands the three inputs to ChangeText and shows a text only
 * when one comes back, so a failed computation leaves the previous result showing. Key presses in
 * both edits pass through eventFilter first: it closes the window on Esc or Ctrl+Shift+C and lets
 * FilterCalculatorKey drop or replace each printable character. ToggleCalculator and
 * RefreshCalculator are how the owner creates, shows, destroys and updates the one calculator it
 * holds in a unique_ptr.
 */
#include "workspace/frmcalculatoreuro.h"

#include "document/changecalc.h"
#include "foundation/controls.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Names a widget and sets its geometry in one call, then hands it back; the window has no layout,
// so every control sits at these fixed pixel coordinates.
template <class T>
T *placed(T *widget, const char *name, int x, int y, int w, int h)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

} // namespace

TfrmCalculatorEURO::TfrmCalculatorEURO(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmCalculatorEURO"));
    // A helper of the main window: it never keeps the program running on its own.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("РЕСТО КАЛКУЛАТОР"));
    // Fixed size, since the controls are placed at absolute positions drawn for 330×190; a larger
    // window would only add empty space.
    setFixedSize(330, 190);

    auto *lblTotal = placed(new QLabel(QStringLiteral("Валута и сума за плащане"), this), "Label1", 12, 8, 300, 18);
    Q_UNUSED(lblTotal);
    edtDocumentTotal = placed(new QLineEdit(this), "edtDocumentTotal", 12, 28, 200, 26);
    // The total is set only by code: disabled and out of the focus chain, it cannot be typed into,
    // yet setText still fires textChanged and so the cleaning connection below.
    edtDocumentTotal->setEnabled(false);
    edtDocumentTotal->setFocusPolicy(Qt::NoFocus);
    edtDocumentTotal->setAlignment(Qt::AlignRight);
    // Fixed on index 1 and disabled, it only labels the total's currency; RefreshTotal never reads
    // it.
    spSkinComboBox1 = placed(new QComboBox(this), "spSkinComboBox1", 220, 28, 96, 26);
    spSkinComboBox1->addItems({QStringLiteral("лв."), QStringLiteral("EUR")});
    spSkinComboBox1->setCurrentIndex(1);
    spSkinComboBox1->setEnabled(false);

    placed(new QLabel(QStringLiteral("Клиентът плаща"), this), "Label2", 12, 62, 300, 18);
    edtPaidSum = placed(new QLineEdit(this), "edtPaidSum", 12, 82, 200, 26);
    // At most 8 characters, which bounds the amount the customer is entered as paying.
    edtPaidSum->setMaxLength(8);
    edtPaidSum->setAlignment(Qt::AlignRight);
    cbCustomerPaymentCurrency = placed(new QComboBox(this), "cbCustomerPaymentCurrency", 220, 82, 96, 26);
    cbCustomerPaymentCurrency->addItems({QStringLiteral("лв."), QStringLiteral("EUR")});
    cbCustomerPaymentCurrency->setCurrentIndex(1);

    lblRestoEUR = placed(new QLabel(QStringLiteral("0.00"), this), "lblRestoEUR", 12, 116, 304, 28);
    lblRestoEUR->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont big = lblRestoEUR->font();
    big.setBold(true);
    big.setPixelSize(16);
    lblRestoEUR->setFont(big);

    btnClear = placed(new QPushButton(QStringLiteral("Изчисти"), this), "btnClear", 12, 152, 110, 28);
    btnClose = placed(new QPushButton(QStringLiteral(" Затвори"), this), "btnClose", 206, 152, 110, 28);

    // The filters sit on the edits so Esc and Ctrl+Shift+C close the window even while an edit has
    // focus and would otherwise take the key itself.
    edtDocumentTotal->installEventFilter(this);
    edtPaidSum->installEventFilter(this);
    // The cleaned text is written back through setText, which fires textChanged again; that second
    // pass stops only when CleanTotalText returns its input unchanged. A change of the total does
    // not recompute by itself: setDocumentTotal and ToggleCalculator call RefreshTotal after
    // setting it.
    connect(edtDocumentTotal, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString clean = CleanTotalText(text);
        if (clean != text)
            edtDocumentTotal->setText(clean);
    });
    connect(edtPaidSum, &QLineEdit::textChanged, this, [this] { RefreshTotal(); });
    connect(cbCustomerPaymentCurrency, &QComboBox::currentIndexChanged, this, [this] { RefreshTotal(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    // Close only hides; the window and its typed paid sum stay for the next show, unlike
    // ToggleCalculator, which destroys a showing calculator.
    connect(btnClose, &QPushButton::clicked, this, &QWidget::hide);
}

void TfrmCalculatorEURO::RefreshTotal()
{
    // Index 0 counts as leva; any other index, including -1 with nothing selected, counts as euro.
    const auto currency = cbCustomerPaymentCurrency->currentIndex() == 0 ? PaidCurrency::BGN : PaidCurrency::EUR;
    const auto text = ChangeText(edtDocumentTotal->text(), edtPaidSum->text(), currency);
    // No text back means the inputs gave no result; the label keeps whatever it showed before.
    if (!text)
        return;
    lblRestoEUR->setText(*text);
    lblRestoEUR->setVisible(true);
}

void TfrmCalculatorEURO::setDocumentTotal(const QString &caption)
{
    edtDocumentTotal->setText(caption);
    RefreshTotal();
}

void TfrmCalculatorEURO::btnClearClick()
{
    edtPaidSum->clear();
    // Focus returns to the paid sum so the next amount can be typed at once.
    edtPaidSum->setFocus();
    RefreshTotal();
}

void TfrmCalculatorEURO::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each show puts the cursor in the paid sum, the one field the user types into.
    edtPaidSum->setFocus();
}

void TfrmCalculatorEURO::keyPressEvent(QKeyEvent *event)
{
    // The mask checks that both Ctrl and Shift are held; other modifiers are outside the mask, so
    // Ctrl+Shift+Alt+C closes as well.
    const bool ctrlShiftC = event->key() == Qt::Key_C
        && (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == (Qt::ControlModifier | Qt::ShiftModifier);
    if (event->key() == Qt::Key_Escape || ctrlShiftC) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TfrmCalculatorEURO::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *edit = qobject_cast<QLineEdit *>(watched);
        const bool ctrlShiftC = key->key() == Qt::Key_C
            && (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == (Qt::ControlModifier | Qt::ShiftModifier);
        if (key->key() == Qt::Key_Escape || ctrlShiftC) {
            hide();
            return true;
        }
        const QString typed = key->text();
        // Only a single printable character typed without Ctrl is filtered; Ctrl shortcuts such as
        // paste and keys without text, like Backspace or the arrows, pass through untouched.
        if (edit && typed.size() == 1 && typed.at(0).isPrint() && !(key->modifiers() & Qt::ControlModifier)) {
            // FilterCalculatorKey gets TextAfterTyping(edit) and the typed character and answers
            // with the character to use: a null one drops the key, a different one is inserted in
            // its place and the key swallowed, and the same one lets the edit handle the key
            // normally.
            const QChar accepted = FilterCalculatorKey(TextAfterTyping(edit), typed.at(0));
            if (accepted.isNull())
                return true;
            if (accepted != typed.at(0)) {
                edit->insert(QString(accepted));
                return true;
            }
        }
    }
    // Every key not consumed above, including a character accepted unchanged, goes on to the edit
    // as usual.
    return QWidget::eventFilter(watched, event);
}

// Three cases: with no calculator one is created and shown with the total; one that exists but is
// hidden (closed with its button or Esc) is shown again with the new total; one that shows is
// destroyed rather than hidden, so the next press builds a fresh one.
void ToggleCalculator(std::unique_ptr<TfrmCalculatorEURO> &calculator, const QString &totalCaption)
{
    if (!calculator)
        calculator = std::make_unique<TfrmCalculatorEURO>();
    if (calculator->isVisible()) {
        // Resetting the unique_ptr deletes the window and leaves the caller's pointer null, which
        // RefreshCalculator treats as nothing to update.
        calculator.reset();
        return;
    }
    // The total is set and the result computed before show, so the window appears with its result
    // already in place.
    calculator->edtDocumentTotal->setText(totalCaption);
    calculator->RefreshTotal();
    calculator->show();
}

void RefreshCalculator(TfrmCalculatorEURO *calculator, const QString &totalCaption)
{
    // A hidden or absent calculator is skipped; it receives the current total when
    // ToggleCalculator shows it next.
    if (calculator && calculator->isVisible())
        calculator->setDocumentTotal(totalCaption);
}
