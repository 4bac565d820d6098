#pragma once
// Command files for the fiscal driver that reads ".inp" files: one command per line,
// fields separated by ";", Windows-1251, CR LF after every line. Built from a Document
// with no widgets.
//
// Names and texts are the user's own: a line break or a ";" in them could start a
// command of its own (a daily report) or add fields, so line breaks and tabs become
// blanks and ";" becomes ",". Numbers always have "." as their decimal point.
#include "fiscal/fiscalreceipt.h"

#include <QString>
#include <QStringList>

// A free text made safe for one field of a line.
QString CommandFieldText(const QString &text);

namespace FiscalLines {
QString openReceipt(const QString &uniqueSaleNumber); // empty: without the number
QString openReversal(bool withUniqueSaleNumber, const StornoData &storno);
QString saleLine(const QString &name, const QString &price, const QString &quantity, int taxGroup);
QString discountLine(const QString &percent);
QString textLine(const QString &text);
QString closeLine();
QString dailyReportLine(bool zeroing);
QString cashLine(bool input, const QString &amount);
} // namespace FiscalLines

struct CommandFileOptions {
    QString serialNumber;        // FiscalConnection.FiscalSerialNumber
    bool uniqueSaleNumber = false;
    bool printInvoice = false;
    bool printLongNames = false;
    FiscalCurrency currency;     // the device's currency: prices go out converted to it
};

struct CommandFileBuild {
    bool ok = false;
    QStringList lines;
    QString message;
    int row = -1; // the row to give the focus, -1 for none
};

// The receipt of `doc`, or with `storno` (a credit note) the reversal receipt. Its
// rows are told as FiscalSaleOfRow tells them (a discount as a discount line), and
// their lines ring the document's total in the device's currency: the difference the
// per-unit rounding leaves is settled by SettleFiscalSales in the prices of sales of
// quantity 1, or on a sale line of its own.
CommandFileBuild BuildReceiptCommands(const Document &doc, const CommandFileOptions &options,
                                      const StornoData *storno = nullptr);

// The folder the command files go to: the setting, else the data folder; with a
// trailing "/".
QString CommandFileFolder();
// The file of a document number: "<number>.inp" when the number is all digits, else
// "fiscal.inp", in CommandFileFolder().
QString CommandFilePath(const QString &docNumber);
// Writes the lines (replacing the file only when complete); false after showing a
// message when it cannot be written.
bool WriteCommandFile(const QString &path, const QStringList &lines);
