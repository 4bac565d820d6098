/*
 * Asks for an amount of cash put into or taken out of the fiscal device and sends it; it also runs
 * the daily X or Z report. Keys are filtered by eventFilter through edtSumKeyPress, and any text
 * change is cut to two decimals. Accepting goes through done and FormCloseQuery, which require a
 * number above 0. ShowMoneyDialog parses the accepted text again with FiscalCashAmount. It then
 * writes one command-file line, or finds the device and calls PaidOut with a signed value. On both
 * roads the typed text is kept as the next offer.
 */
#include "fiscal/frmmoney.h"
#include "document/settingskeys.h"

#include "fiscal/commandfile.h"
#include "fiscal/fdeviceutils.h"
#include "fiscal/fiscalreceipt.h"
#include "foundation/formatting.h"
#include "foundation/hourglass.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/settingswriter.h"
#include "foundation/controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// When set, ShowMoneyDialog calls this instead of exec() to run the form.
std::function<int(TfrmMoney &)> g_driver;

// The decimals a fiscal device keeps of a cash amount.
constexpr int CashDecimals = 2;

} // namespace

TfrmMoney::TfrmMoney(bool input, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMoney"));
    setFixedSize(300, 120);
    const bool bg = SystemOptions.SystemLanguage == slBG;
    lblDiscount = new QLabel(bg ? QStringLiteral("Сума:") : QStringLiteral("Sum:"), this);
    lblDiscount->setObjectName(QStringLiteral("lblDiscount"));
    lblDiscount->setGeometry(15, 20, 80, 24);
    edtSum = new LineEdit(this);
    edtSum->setObjectName(QStringLiteral("edtSum"));
    edtSum->setGeometry(100, 20, 180, 24);
    edtSum->setMaxLength(15);
    btnSave = new QPushButton(this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setGeometry(60, 70, 110, 30);
    btnClose = new QPushButton(bg ? QStringLiteral("Затвори") : QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(180, 70, 100, 30);
    if (input) {
        setWindowTitle(bg ? QStringLiteral("Служебно въвеждане") : QStringLiteral("Input Money"));
        btnSave->setText(bg ? QStringLiteral(" Въвеждане") : QStringLiteral(" Input"));
    } else {
        setWindowTitle(bg ? QStringLiteral("Служебно извеждане") : QStringLiteral("Output Money"));
        btnSave->setText(bg ? QStringLiteral(" Извеждане") : QStringLiteral(" Output"));
    }
    btnSave->setDefault(true);
    btnSave->setAutoDefault(true);
    connect(btnSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    edtSum->setFocusPolicy(Qt::ClickFocus);
    // The filter sees key presses before the edit does, so edtSumKeyPress can change or drop a
    // key.
    edtSum->installEventFilter(this);
    connect(edtSum, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The device keeps two decimals of an amount, whatever the price digits: a third
        // decimal is dropped as it is typed, and a pasted amount is cut to two.
        QString cleaned = ValidatePastedNumber(text, QString(), CashDecimals);
        // With "," as separator and ValidatePastedNumber leaving "1,239", the three decimals after
        // it are cut to give "1,23".
        const qsizetype separator = cleaned.indexOf(DecimalSeparator());
        if (separator >= 0 && cleaned.size() - separator - DecimalSeparator().size() > CashDecimals)
            cleaned.truncate(separator + DecimalSeparator().size() + CashDecimals);
        if (cleaned != text) {
            // Blocks textChanged so that setting the cleaned text does not run this handler again.
            const QSignalBlocker blocker(edtSum);
            edtSum->setText(cleaned);
        }
    });
    edtSum->setFocus();
}

void TfrmMoney::edtSumKeyPress(QChar &Key)
{
    // Either decimal key becomes the first character of the current separator.
    if (Key == QLatin1Char('.') || Key == QLatin1Char(','))
        Key = DecimalSeparator().at(0);
    if (Key.unicode() < 32)
        return;
    double value = 0;
    // The key is dropped (set to null) when the text with it appended at the end is no number.
    if (!TryParseNumber(edtSum->text() + Key, value))
        Key = QChar(0);
}

bool TfrmMoney::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtSum && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Only single-character presses without Ctrl or Alt are checked; shortcuts and other
        // events go on unchanged.
        if (text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            QChar c = text.at(0);
            if (c.unicode() >= 32) {
                edtSumKeyPress(c);
                if (c.isNull())
                    return true;
                // A replaced key, such as "." turned into ",", is inserted by hand and the
                // original press is swallowed.
                if (c != text.at(0)) {
                    edtSum->insert(QString(c));
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmMoney::FormCloseQuery()
{
    if (edtSum->text().trimmed().isEmpty()) {
        ShowSysMessage(QStringLiteral("Моля, въведете сума!"));
        edtSum->setFocus();
        return false;
    }
    qint64 cents = 0;
    QString amount;
    // Text that is no number is refused here without a message.
    if (!FiscalCashAmount(edtSum->text(), cents, amount))
        return false;
    // For example, "0,004" rounds to 0 cents and is refused here.
    if (cents <= 0) {
        // The device refuses an amount of 0,00: say so rather than send it or sit silent.
        const QString zero = QStringLiteral("0") + DecimalSeparator() + QStringLiteral("00");
        ShowSysMessage(InterfaceText("Сумата трябва да бъде над %1!", "The sum must be above %1!").arg(zero));
        edtSum->setFocus();
        return false;
    }
    return true;
}

void TfrmMoney::done(int r)
{
    if (r == QDialog::Accepted && !FormCloseQuery())
        return;
    QDialog::done(r);
}

void setMoneyDialogDriver(std::function<int(TfrmMoney &)> driver)
{
    g_driver = std::move(driver);
}

TFiscalOutcome ShowMoneyDialog(const QString &ADocNumber, bool AInput, QWidget *parent)
{
    TfrmMoney form(AInput, parent);
    const int result = g_driver ? g_driver(form) : form.exec();
    if (result != QDialog::Accepted)
        return TFiscalOutcome::NotDone;
    THourglass wait;
    const QString sum = form.edtSum->text();
    // One amount for both roads: what the dialog accepted, in cents.
    qint64 cents = 0;
    QString amount;
    // The amount is checked again, because a driver can accept the form without running
    // FormCloseQuery's messages.
    if (!FiscalCashAmount(sum, cents, amount) || cents <= 0)
        return TFiscalOutcome::NotDone;
    // Selects which remembered amount is updated: MoneyIn for input, MoneyOut for output.
    QString TFiscalConnection::*stored = AInput ? &TFiscalConnection::MoneyIn : &TFiscalConnection::MoneyOut;
    const auto store = [&] {
        // Only the amount offered next time: nobody is told when it cannot be stored, so
        // it goes out with the next write that succeeds.
        FiscalConnection.*stored = sum;
        WriteSettingOf(stored, sum, nullptr, SettingRetry::WithNextWrite);
    };
    // On the command-file road the amount is stored before the file is written, whether or not the
    // write succeeds.
    if (FiscalConnection.FiscalLibraryID != QLatin1String("1")) {
        store();
        return WriteCommandFile(CommandFilePath(ADocNumber), {FiscalLines::cashLine(AInput, amount)})
            ? TFiscalOutcome::Done
            : TFiscalOutcome::NotDone;
    }
    // The amount is kept as the one last sent: without a device nothing is sent.
    if (!FindFiscalDevice())
        return TFiscalOutcome::NotDone;
    store();
    // Cents go back to money with the sign of the direction: 1250 cents gives 12.5 for input and
    // -12.5 for output.
    const double value = double(cents) / 100.0;
    FiscalPrinter->PaidOut(1, AInput ? value : -value, sum);
    return FiscalPrinter->LastOutcome();
}

// `zeroing` selects the Z report, otherwise the X report; the command-file road writes a single
// line for it.
TFiscalOutcome RunDailyReport(bool zeroing, const QString &ADocNumber)
{
    THourglass wait;
    if (FiscalConnection.FiscalLibraryID != QLatin1String("1"))
        return WriteCommandFile(CommandFilePath(ADocNumber), {FiscalLines::dailyReportLine(zeroing)})
            ? TFiscalOutcome::Done
            : TFiscalOutcome::NotDone;
    if (!FindFiscalDevice())
        return TFiscalOutcome::NotDone;
    if (zeroing)
        FiscalPrinter->RunZReport();
    else
        FiscalPrinter->RunXReport();
    return FiscalPrinter->LastOutcome();
}
