#pragma once
// The amount dialog of cash in and cash out, and the two operations themselves in both
// fiscal modes (server or command file).
#include "fiscal/fdeviceutils.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class LineEdit;

class TfrmMoney : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMoney(bool input, QWidget *parent = nullptr);

    LineEdit *edtSum;
    QLabel *lblDiscount;
    QPushButton *btnSave;
    QPushButton *btnClose;

    // The key filter of edtSum: a key that is swallowed becomes QChar(0).
    void edtSumKeyPress(QChar &Key);
    // Closing with OK: false (the dialog stays) for an empty amount and for an amount that
    // comes to 0,00 or less at the device's two decimals (each with a message), and for a
    // text that is no number.
    bool FormCloseQuery();

public slots:
    void done(int r) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Asks for the amount and puts it into (AInput) or takes it out of the fiscal device;
// a command file is named after ADocNumber. The server and the file get the same amount,
// as FiscalCashAmount reads it. Done when the device took the amount (or the command file
// was written), NotDone when nothing went out, Unknown when the device may have taken it.
TFiscalOutcome ShowMoneyDialog(const QString &ADocNumber, bool AInput, QWidget *parent = nullptr);
// How the dialog is run: exec() unless a test installs a driver (empty: exec()).
void setMoneyDialogDriver(std::function<int(TfrmMoney &)> driver);

// The daily report without (X) or with (Z) zeroing, to the server or as a command file
// named after ADocNumber. The Z report's question is the caller's. How it ended, as
// ShowMoneyDialog says it.
TFiscalOutcome RunDailyReport(bool zeroing, const QString &ADocNumber);
