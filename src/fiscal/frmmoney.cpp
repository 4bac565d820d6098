#include "fiscal/frmmoney.h"
#include "document/settingskeys.h"

#include "fiscal/commandfile.h"
#include "fiscal/fdeviceutils.h"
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

std::function<int(TfrmMoney &)> g_driver;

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
    edtSum->installEventFilter(this);
    connect(edtSum, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString cleaned = ValidatePastedNumber(text, QString(), AppFormatSettings.CurrencyDecimals);
        if (cleaned != text) {
            const QSignalBlocker blocker(edtSum);
            edtSum->setText(cleaned);
        }
    });
    edtSum->setFocus();
}

void TfrmMoney::edtSumKeyPress(QChar &Key)
{
    if (Key == QLatin1Char('.') || Key == QLatin1Char(','))
        Key = DecimalSeparator().at(0);
    if (Key.unicode() < 32)
        return;
    double value = 0;
    if (!TryParseNumber(edtSum->text() + Key, value))
        Key = QChar(0);
}

bool TfrmMoney::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtSum && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            QChar c = text.at(0);
            if (c.unicode() >= 32) {
                edtSumKeyPress(c);
                if (c.isNull())
                    return true;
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
    double value = 0;
    return TryParseNumber(edtSum->text(), value) && value > 0;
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

void ShowMoneyDialog(const QString &ADocNumber, bool AInput, QWidget *parent)
{
    TfrmMoney form(AInput, parent);
    const int result = g_driver ? g_driver(form) : form.exec();
    if (result != QDialog::Accepted)
        return;
    THourglass wait;
    const QString sum = form.edtSum->text();
    QString TFiscalConnection::*stored = AInput ? &TFiscalConnection::MoneyIn : &TFiscalConnection::MoneyOut;
    const auto store = [&] {
        FiscalConnection.*stored = sum;
        WriteSettingOf(stored, sum);
    };
    if (FiscalConnection.FiscalLibraryID != QLatin1String("1")) {
        store();
        WriteCommandFile(CommandFilePath(ADocNumber), {FiscalLines::cashLine(AInput, sum)});
        return;
    }
    // The amount is kept as the one last sent: without a device nothing is sent.
    if (!FindFiscalDevice())
        return;
    store();
    double amount = 0;
    if (!TryParseNumber(sum, amount))
        return;
    FiscalPrinter->PaidOut(1, AInput ? amount : -amount, sum);
}

void RunDailyReport(bool zeroing, const QString &ADocNumber)
{
    THourglass wait;
    if (FiscalConnection.FiscalLibraryID != QLatin1String("1")) {
        WriteCommandFile(CommandFilePath(ADocNumber), {FiscalLines::dailyReportLine(zeroing)});
        return;
    }
    if (!FindFiscalDevice())
        return;
    if (zeroing)
        FiscalPrinter->RunZReport();
    else
        FiscalPrinter->RunXReport();
}
