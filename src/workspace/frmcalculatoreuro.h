#pragma once
// The change calculator beside the main window: the document total in euro, what the
// customer pays in leva or euro, and the change. Modeless and on top; the main window
// opens and closes it with its € button and pushes every new total into it.
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmCalculatorEURO : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCalculatorEURO(QWidget *parent = nullptr);

    QLineEdit *edtDocumentTotal = nullptr;
    QComboBox *spSkinComboBox1 = nullptr;
    QLineEdit *edtPaidSum = nullptr;
    QComboBox *cbCustomerPaymentCurrency = nullptr;
    QLabel *lblRestoEUR = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnClose = nullptr;

    // Recomputes the result from the total, the paid sum and the paid currency; a total
    // of 0 or a text that is no number leaves the result as it is.
    void RefreshTotal();
    // Takes a new document total (the main window's grand-total caption) and recomputes.
    void setDocumentTotal(const QString &caption);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void btnClearClick();
};

// The € button: opens the calculator with `totalCaption` (creating it when there is none),
// or destroys it when it shows.
void ToggleCalculator(std::unique_ptr<TfrmCalculatorEURO> &calculator, const QString &totalCaption);
// Pushes a new total into the calculator while it shows.
void RefreshCalculator(TfrmCalculatorEURO *calculator, const QString &totalCaption);
