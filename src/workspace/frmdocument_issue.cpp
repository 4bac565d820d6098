// Issuing the open document: the checks, committing its number and saving its client,
// the print and PDF commands, the cancelled and automatic-counter toggles, and the
// new-document command that offers the next number.
#include "workspace/frmdocument.h"

#include "foundation/clientlist.h"
#include "foundation/hourglass.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/settingswriter.h"
#include "printing/printcommands.h"
#include "workspace/frmarticlerow.h"
#include "workspace/frmcalculatoreuro.h"
#include "document/issuing.h"

#include <QApplication>
#include <QDate>
#include <QGuiApplication>

namespace {

const QString NumberWriteFailedText = QStringLiteral(
    "Грешка при запис на номер. Моля, проверете папката на софтуера дали има забрана за запис.");

} // namespace

bool TfrmDocument::ValidateDocument()
{
    const auto failure = ValidateDocumentRules(document(), SystemOptions.SystemLanguage, CheckClient,
                                               CheckClientNumber);
    if (!failure)
        return true;
    ShowSysMessage(failure->message);
    if (auto *target = findChild<QWidget *>(failure->focus))
        target->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TfrmDocument::CommitDocumentNumber()
{
    if (miAnul->isChecked())
        return true;
    if (!IsWholeNumber(edtDocNumber->text()))
        return true;
    const int kindIndex = cbDocKind->currentIndex();
    const QString key = CounterKey(kindIndex);
    if (miAutoInc->isChecked() && !key.isEmpty()) {
        // Another copy of the program may have issued this number meanwhile: the stored
        // counter is read and written under the settings lock, and a number already
        // taken is replaced by the next free one before anything prints. A document this
        // window has issued or reopened keeps its number, and the counter never goes back.
        const int slot = counterSlot(TBrisolType(kindIndex));
        const QString shown = edtDocNumber->text();
        const bool again = FIssuedSlot == slot && FIssuedNumber == shown;
        QString chosen = shown;
        QString lastIssued; // the stored counter when it is ahead of a number issued again
        bool taken = false;
        const SettingsWriteStatus status = UpdateSetting(
            QStringLiteral("settings"), key, [&](const std::optional<QString> &stored) -> std::optional<QString> {
                if (again) {
                    qint64 mine = 0, theirs = 0;
                    if (stored && ParseWholeNumber(*stored, theirs) && ParseWholeNumber(shown, mine) && theirs >= mine) {
                        lastIssued = *stored;
                        return std::nullopt;
                    }
                    return shown;
                }
                chosen = FreeDocumentNumber(shown, stored, &taken);
                return chosen;
            });
        // The next new document continues after the last issued number, also when this
        // one was an older number issued again.
        LastNumbers[slot] = lastIssued.isEmpty() ? chosen : lastIssued;
        if (taken) {
            edtDocNumber->setText(chosen);
            ShowSysMessage(QStringLiteral("Номер %1 вече е издаден от друго копие на програмата. "
                                          "Документът ще бъде издаден с номер %2.")
                               .arg(shown, chosen));
        }
        if (status != SettingsWriteStatus::Written && status != SettingsWriteStatus::Declined)
            return false;
        FIssuedSlot = slot;
        FIssuedNumber = chosen;
    }
    QString error;
    if (!SaveClient(edtClientEIK->text(), edtClientDDS->text(), edtClientName->text(), memClientAddress->text(),
                    edtClientFace->text(), edtReceiver->text(), &error))
        ShowSysMessage(QStringLiteral("Клиентът не беше записан: ") + error);
    return true;
}

void TfrmDocument::miAnulClick()
{
    if (miAnul->isChecked())
        miAutoInc->setChecked(false);
}

void TfrmDocument::miAutoIncClick()
{
    if (miAutoInc->isChecked())
        miAnul->setChecked(false);
}

TPrintLanguage TfrmDocument::printLanguage() const
{
    return IssueLanguage(cbPrintCurrency->currentIndex(), SystemOptions.PrintMode);
}

TBrisolType TfrmDocument::IssueKind() const
{
    return miTradeDocument->isChecked() ? btTradeDocument : FDocType;
}

bool TfrmDocument::IssueRoad(bool archive)
{
    if (!ValidateDocument())
        return false;
    btnNewDocument->setEnabled(true);
    if (!CommitDocumentNumber()) {
        ShowSysMessage(NumberWriteFailedText);
        return false;
    }
    if (archive && SaveToTXTFile && !ArchiveDocument())
        return false;
    return true;
}

PrintChoice TfrmDocument::CurrentPrintChoice() const
{
    PrintChoice choice;
    choice.copies = miPrintCopies->menuAction()->data().toInt() & 0xFF;
    choice.dialogBeforePrint = miPrintSettingsBeforePrint->isChecked();
    choice.direct = miDirectPrint->isChecked();
    return choice;
}

void TfrmDocument::TakePrintResult(TPrintLanguage language, const PrintResult &result)
{
    // An English print spells the receiver in Latin letters; the field keeps that spelling.
    if (language == plEN && !result.receiver.isNull() && result.receiver != edtReceiver->text())
        edtReceiver->setText(result.receiver);
}

void TfrmDocument::IssuePrint(int mode, bool archive)
{
    if (!IssueRoad(archive))
        return;
    const TPrintLanguage language = printLanguage();
    TakePrintResult(language, PrintDocument(document(), IssueKind(), mode, language, true, CurrentPrintChoice()));
}

void TfrmDocument::IssuePDF(int mode, bool archive)
{
    if (!IssueRoad(archive))
        return;
    const TPrintLanguage language = printLanguage();
    TakePrintResult(language, ExportDocumentPDF(document(), IssueKind(), mode, language));
}

void TfrmDocument::btnPrintClick() { IssuePrint(1, true); }
void TfrmDocument::btnPrintCopyClick() { IssuePrint(2, false); }
void TfrmDocument::btnPrintBothClick() { IssuePrint(3, true); }
void TfrmDocument::btnPDFClick() { IssuePDF(PrintOriginalCopyPDF ? 3 : 1, true); }
void TfrmDocument::btnPDFCopyClick() { IssuePDF(2, false); }

void TfrmDocument::miPrintBothPDFClick()
{
    // Like the other commands, a number that cannot be committed stops it: otherwise the
    // next document would be offered the same number.
    if (!IssueRoad(false))
        return;
    const TPrintLanguage language = cbPrintCurrency->currentIndex() != 0 ? plEN : plPrimary;
    TakePrintResult(language, ExportDocumentPDF(document(), FDocType, 3, language));
}

void TfrmDocument::btnNewDocumentClick(QObject *Sender)
{
    if (CheckClient && edtClientName->text().isEmpty())
        return;
    btnNewDocument->setEnabled(false);
    THourglass busy;
    const bool counterWasOn = miAutoInc->isChecked();
    FIssuedSlot = -1;
    FIssuedNumber.clear();
    miAutoInc->setChecked(true);
    miAnul->setChecked(false);
    Initialize(FDocType);
    UpdatePaymentControls();
    if (btnFDevice->isVisible())
        btnFDevice->setEnabled(true);

    ClearRows();
    const QString keptNumber = edtDocNumber->text();
    for (LineEdit *edit : {edtClientFace, edtClientName, edtPlace, edtAttachedDoc, edtAttachedDocDate,
                           edtEventDate, edtReceiver, edtBIC, edtIBAN, edtDocNumber, edtBank, edtDate,
                           edtClientEIK, edtClientDDS, edtFixing})
        edit->clear();
    for (MemoEdit *memo : {memClientAddress, memNullValue, memPaymentNote, memReason})
        memo->clear();
    if (!Sender)
        edtDocNumber->setText(keptNumber);

    AddInitialRows();
    ShowBankDetails();
    UpdateNullValueNote();
    const int slot = FDocType <= btDebit ? 0 : int(FDocType);
    if (Sender && slot < DocKindCount)
        edtDocNumber->setText(LastNumbers[slot]);

    cbFillDDS->setChecked(false);
    FillVATPercent();
    if (SystemOptions.Currency >= 0 && SystemOptions.Currency < cbPrintCurrency->count())
        cbPrintCurrency->setCurrentIndex(SystemOptions.Currency);
    // The rate field was emptied above; when the currency did not change, nothing else
    // fills it, and leaving it empty would store an empty rate.
    ShowStoredFixing();
    cbPaymentUntil->setEditText(QString());
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    edtDate->setText(today);
    edtEventDate->setText(today);

    FSumArticles = 0;
    lblSumValue->setText(TotalFormat);
    lblDDSValue->setText(TotalFormat);
    lblAllValue->setText(TotalFormat);
    RefreshCalculator(lblAllValue->text());

    if (Sender && counterWasOn && slot < DocKindCount) {
        if (const auto next = NextDocumentNumber(edtDocNumber->text())) {
            edtDocNumber->setText(*next);
            LastNumbers[slot] = *next;
        }
    }
    FocusInputField();
}

void TfrmDocument::ConnectIssueCommands()
{
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnPrintCopy, &QPushButton::clicked, this, [this] { btnPrintCopyClick(); });
    connect(btnPrintBoth, &QPushButton::clicked, this, [this] { btnPrintBothClick(); });
    connect(btnPDF, &QPushButton::clicked, this, [this] { btnPDFClick(); });
    connect(btnPDFCopy, &QPushButton::clicked, this, [this] { btnPDFCopyClick(); });
    connect(btnNewDocument, &QPushButton::clicked, this, [this] { btnNewDocumentClick(btnNewDocument); });
    connect(miAnul, &QAction::triggered, this, [this] { miAnulClick(); });
    connect(miAutoInc, &QAction::triggered, this, [this] { miAutoIncClick(); });
}
