#pragma once
// The reversal receipt dialog: before a credit note goes to the fiscal device the user
// names the sale it reverses (reason, unique sale number, fiscal-memory number, receipt
// number, date and time). The entries are checked when the user confirms; Esc and
// "Затвори" close without checks.
#include "fiscal/fiscalreceipt.h"
#include "foundation/options.h"

#include <QDialog>
#include <functional>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QPushButton;
class ImageButton;
class LineEdit;

class TfrmStorno : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStorno(QWidget *parent = nullptr);

    TSystemLanguage FSystemLanguage = slBG;
    QWidget *FCalendarCaller = nullptr;

    // Captions and reason items of the language.
    void setLanguage(TSystemLanguage language);
    // The checks run on confirming, in order; the first that fails focuses its control,
    // shows its message and returns false.
    bool FormCloseQuery();

    QComboBox *cbReason;
    LineEdit *edtUNP;
    LineEdit *edtFMNumber;
    LineEdit *edtReceiptNum;
    LineEdit *edtReceiptDate;
    ImageButton *imgEventDate;
    QCalendarWidget *mcDocument;
    LineEdit *edtReceiptTime;
    QPushButton *btnPayment;
    QPushButton *btnClose;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;

public slots:
    void done(int r) override;

private:
    void imgEventDateClick();
    void mcDocumentNumberClick(const QDate &date);
};

// Shows the dialog. In: the language, data.uniqueSaleNumber and data.fmNumber as the
// presets of their fields. True when the user confirmed valid entries; data then holds
// them. False (data untouched) when the dialog was closed.
bool ShowStornoDialog(TSystemLanguage ALanguage, StornoData &data, QWidget *parent = nullptr);

// How the dialog is run: exec() unless a test installs its own driver, which gets the
// filled dialog and returns its result (QDialog::Accepted or Rejected). An empty
// function puts exec() back.
void setStornoDialogDriver(std::function<int(TfrmStorno &)> driver);
