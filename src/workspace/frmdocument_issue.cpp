// Issuing the open document: the checks, committing its number and saving its client,
// the print and PDF commands, the cancelled and automatic-counter toggles, and the
// new-document command that offers the next number.
#include "workspace/frmdocument.h"
#include "workspace/frmdocument_controls.h"
#include "document/numbering.h"
#include "document/settingskeys.h"

#include "foundation/clientlist.h"
#include "foundation/hourglass.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/settingswriter.h"
#include "foundation/textfile.h"
#include "printing/printcommands.h"
#include "printing/report/printout.h"
#include "workspace/frmarticlerow.h"
#include "workspace/frmcalculatoreuro.h"
#include "document/issuing.h"
#include "document/archive.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QDate>
#include <QGuiApplication>

#include <optional>

namespace {

// The counter was not stored: the cause the settings writer reported, as the settings
// menus name it (a damaged settings file or a busy copy is not mended by a look at the
// folder), in the interface language.
QString numberNotStoredText(SettingsWriteStatus status)
{
    const TSystemLanguage language = SystemOptions.SystemLanguage;
    return (language == slBG ? QStringLiteral("Грешка при запис на номер. ")
                             : QStringLiteral("The number could not be saved. "))
        + SettingNotSavedReason(status, language);
}

// The number shown was free when this window last looked at the counter.
QString takenByAnotherCopyText(const QString &shown, const QString &next)
{
    return InterfaceText("Номер %1 вече е издаден от друго копие на програмата. Документът ще бъде издаден с номер %2.",
                         "Number %1 has already been issued by another copy of the program. The document will be "
                         "issued with number %2.")
        .arg(shown, next);
}

// The file of the document could not be put in place: the issue was taken back, and the
// user is told that the document was not issued (or that what was stored for it is taken
// back at the next try, when it could not be yet).
QString unplacedFileText(const TNumbering::Issue &issue)
{
    if (issue.takeBackError.isEmpty())
        return InterfaceText("Документ № %1 не беше издаден и нищо не е записано за него: файлът му не можа да бъде "
                             "поставен на мястото си. Номерът остава свободен; издайте документа отново.\n",
                             "Document No. %1 was not issued and nothing was stored for it: its file could not be "
                             "put in place. The number stays free; issue the document again.\n")
                   .arg(issue.number)
            + issue.error;
    return InterfaceText("Документ № %1 не беше издаден: файлът му не можа да бъде поставен на мястото си, а "
                         "записаното за него ще бъде отменено при следващото издаване или стартиране на програмата.\n",
                         "Document No. %1 was not issued: its file could not be put in place, and what was stored "
                         "for it will be taken back at the next issue or start of the program.\n")
               .arg(issue.number)
        + issue.error + QLatin1Char('\n') + issue.takeBackError;
}

} // namespace

bool TfrmDocument::ValidateDocument()
{
    // Without the company's name and number the document would go out with an empty
    // supplier block (a first start without settings): nothing is issued.
    if (const auto missing = MissingSupplierMessage(SystemOptions.CompanyName, SystemOptions.CompanyNumber,
                                                    SystemOptions.SystemLanguage,
                                                    QFileInfo(ConfigurationFileName()).fileName())) {
        ShowSysMessage(*missing);
        return false;
    }
    const auto failure = ValidateDocumentRules(document(), SystemOptions.SystemLanguage, OptionFlags.CheckClient,
                                               OptionFlags.CheckClientNumber);
    if (!failure)
        return true;
    ShowSysMessage(failure->message);
    if (auto *target = findChild<QWidget *>(failure->focus))
        target->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TfrmDocument::IsIssuedAgain() const
{
    return Numbering.issued.is(ui->cbDocKind->currentIndex(), ui->edtDocNumber->text());
}

bool TfrmDocument::DecideDocumentNumber()
{
    if (IsIssuedAgain())
        return true;
    const int kindIndex = ui->cbDocKind->currentIndex();
    const QString shown = ui->edtDocNumber->text();
    const bool counting = !ui->miAnul->isChecked() && ui->miAutoInc->isChecked();
    // With archiving on, a number the index holds is another document's whatever the
    // counter: issued again, its record would replace that document's.
    const QStringList archived = OptionFlags.SaveToTXTFile && IsArchivedKind(TBrisolType(kindIndex))
        ? ArchivedNumbers(DataFiles.DataFolder)
        : QStringList();
    const TNumbering::Look look = Numbering.look(kindIndex, shown);
    const NumberCheck::Status status = counting ? look.check.status : NumberCheck::Free;
    const bool inArchive = archived.contains(shown);
    if (status == NumberCheck::Free && !inArchive)
        return true;
    const QString next = NextFreeNumber(shown, look.stored, archived);
    // The counter moved past it since this window looked: another copy issued it (and
    // archived it), which the user did not choose and need not answer for.
    if (status == NumberCheck::TakenByAnotherCopy) {
        ui->edtDocNumber->setText(next);
        ShowSysMessage(takenByAnotherCopyText(shown, next));
        return true;
    }
    // A number typed over the offered one that the series has already issued: a second
    // document with it is what the user is asked about, never done silently.
    const bool bg = SystemOptions.SystemLanguage == slBG;
    QString question;
    if (bg) {
        question = look.stored.isEmpty()
            ? QStringLiteral("Номер %1 вече е издаден. Да бъде ли документът издаден със следващия свободен номер %2?")
                  .arg(shown, next)
            : QStringLiteral("Номер %1 вече е издаден (последният издаден номер е %2). Да бъде ли документът "
                             "издаден със следващия свободен номер %3?")
                  .arg(shown, look.stored, next);
        question += inArchive ? QStringLiteral("\n\nЗа да отпечатате отново стар документ, въведете номера му и "
                                               "напуснете полето: документът се отваря от архива.")
                              : QStringLiteral("\n\nЗа да отпечатате отново стар документ с неговия номер, "
                                               "изключете \"Автоматичен брояч\".");
    } else {
        question = look.stored.isEmpty()
            ? QStringLiteral("Number %1 has already been issued. Issue the document with the next free number %2?")
                  .arg(shown, next)
            : QStringLiteral("Number %1 has already been issued (the last issued number is %2). Issue the "
                             "document with the next free number %3?")
                  .arg(shown, look.stored, next);
        question += inArchive ? QStringLiteral("\n\nTo print an old document again, type its number and leave the "
                                               "field: the document opens from the archive.")
                              : QStringLiteral("\n\nTo print an old document again with its own number, switch "
                                               "off the automatic counter.");
    }
    if (ConfirmDialog(question, bg ? QStringList{QStringLiteral("Да"), QStringLiteral("Не")} : QStringList(),
                      QString()) != mrYes)
        return false;
    ui->edtDocNumber->setText(next);
    return true;
}

bool TfrmDocument::ConfirmReplacingRecord(QString &replacing)
{
    const QString now = Numbering.changedRecord(document(), DataFiles.DataFolder);
    if (now.isNull())
        return true;
    // What the other copy stored, as the user knows a document: its date and amount.
    const QStringList fields = now.split(QLatin1Char('^'));
    const QString number = ui->edtDocNumber->text();
    const QString question =
        InterfaceText("Документ № %1 е издаден отново от друго копие на програмата, след като беше отворен или "
                      "издаден тук. В архива сега е вариантът с дата %2 и сума за плащане %3.\n\nДа бъде ли "
                      "този вариант заменен с документа от прозореца?",
                      "Document No. %1 was issued again by another copy of the program after it was opened or "
                      "issued here. The archive now holds the version dated %2 with the amount payable %3.\n\n"
                      "Replace that version with the document in this window?")
            .arg(number, fields.value(2), fields.value(14));
    if (ConfirmDialog(question, {QStringLiteral("Да"), QStringLiteral("Не")},
                      InterfaceText("Повторно издаване", "Issuing again"))
        != mrYes) {
        ShowSysMessage(InterfaceText("Документът не е издаден и нищо не е записано: архивът пази варианта, "
                                     "издаден от другото копие. Въведете номера отново, за да го отворите.",
                                     "The document was not issued and nothing was stored: the archive keeps "
                                     "the version the other copy issued. Type the number again to open it."));
        return false;
    }
    replacing = now;
    return true;
}

bool TfrmDocument::CommitDocumentNumber(bool archiving, const Delivery &deliver,
                                        const std::function<void()> &withdraw,
                                        const std::function<bool(QString *error)> &finish,
                                        const std::function<DeliveredFile()> &deliveredFile,
                                        const QString &replacing)
{
    TNumbering::IssueRequest request;
    request.doc = document();
    request.counter = ui->miAutoInc->isChecked();
    request.archive = archiving;
    request.folder = DataFiles.DataFolder;
    request.deliver = deliver;
    request.withdraw = withdraw;
    request.finish = finish;
    request.deliveredFile = deliveredFile;
    request.replacing = replacing;
    // The client is saved with the issue's commit, before its file is put in place: a
    // document that counts never lacks its client.
    request.saveClient = true;
    const QString shown = request.doc.number;
    const TNumbering::Issue issue = Numbering.issue(request);
    // Renumbered under the lock: another copy issued the number since this window looked.
    if (issue.number != shown && (issue.issued() || issue.delivered)) {
        ui->edtDocNumber->setText(issue.number);
        ShowSysMessage(issue.commit == TNumbering::Commit::TakenByAnotherCopy
                           ? takenByAnotherCopyText(shown, issue.number)
                           : InterfaceText("Номер %1 вече е издаден. Документът ще бъде издаден с номер %2.",
                                           "Number %1 has already been issued. The document will be issued with "
                                           "number %2.")
                                 .arg(shown, issue.number));
    }
    switch (issue.status) {
    case TNumbering::Issue::Issued:
        break;
    case TNumbering::Issue::NotArchived:
        // The pages are out with their number, which stays used; issued again once the
        // archive can be written, the document keeps it and is archived then.
        ShowSysMessage(InterfaceText("Документът беше отпечатан с номер %1, но не беше архивиран. Номерът е "
                                     "записан като използван; отпечатайте документа отново, когато архивът може "
                                     "да бъде записан.\n",
                                     "The document was printed with number %1 but was not archived. The number is "
                                     "stored as used; print the document again once the archive can be written.\n")
                           .arg(issue.number)
                       + issue.error);
        break;
    case TNumbering::Issue::NotPutInPlace:
        ShowSysMessage(unplacedFileText(issue));
        return false;
    case TNumbering::Issue::NotDelivered:
    case TNumbering::Issue::ArchiveRefused:
    case TNumbering::Issue::RecordChanged:
        if (!issue.error.isEmpty())
            ShowSysMessage(issue.error);
        return false;
    case TNumbering::Issue::CounterNotWritten:
        ShowSysMessage(numberNotStoredText(issue.counterWrite));
        return false;
    }
    if (!issue.clientError.isEmpty())
        ShowSysMessage(InterfaceText("Клиентът не беше записан: ", "The client was not saved: ") + issue.clientError);
    return true;
}

void TfrmDocument::miAnulClick()
{
    if (ui->miAnul->isChecked())
        ui->miAutoInc->setChecked(false);
}

void TfrmDocument::miAutoIncClick()
{
    if (ui->miAutoInc->isChecked())
        ui->miAnul->setChecked(false);
}

TPrintLanguage TfrmDocument::printLanguage() const
{
    return IssueLanguage(ui->cbPrintCurrency->currentIndex(), SystemOptions.PrintMode);
}

TBrisolType TfrmDocument::IssueKind() const
{
    return ui->miTradeDocument->isChecked() ? btTradeDocument : FDocType;
}

bool TfrmDocument::IssueRoad(bool archive, const std::function<bool()> &askFirst, const Delivery &deliver,
                             const std::function<void()> &withdraw,
                             const std::function<bool(QString *error)> &finish,
                             const std::function<DeliveredFile()> &deliveredFile)
{
    if (!ValidateDocument())
        return false;
    // A date the archive cannot file refuses the document before its number is used. A
    // cancelled document is not archived.
    const bool archiving = archive && OptionFlags.SaveToTXTFile && !ui->miAnul->isChecked();
    if (archiving) {
        if (const auto message = ArchiveDateMessage(document())) {
            ShowSysMessage(*message);
            ui->edtDate->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    if (!DecideDocumentNumber())
        return false;
    QString replacing;
    if (archiving && !ConfirmReplacingRecord(replacing))
        return false;
    // What the user can still cancel comes before anything is committed: a cancel
    // leaves the counter, the client list and the archive as they were.
    if (askFirst && !askFirst())
        return false;
    ui->btnNewDocument->setEnabled(true);
    return CommitDocumentNumber(archiving, deliver, withdraw, finish, deliveredFile, replacing);
}

PrintChoice TfrmDocument::CurrentPrintChoice() const
{
    PrintChoice choice;
    choice.copies = ui->miPrintCopies->menuAction()->data().toInt() & 0xFF;
    choice.dialogBeforePrint = ui->miPrintSettingsBeforePrint->isChecked();
    choice.direct = ui->miDirectPrint->isChecked();
    return choice;
}

void TfrmDocument::TakePrintResult(TPrintLanguage language, const PrintResult &result)
{
    // An English print spells the receiver in Latin letters; the field keeps that spelling.
    if (language == plEN && !result.receiver.isNull() && result.receiver != ui->edtReceiver->text())
        ui->edtReceiver->setText(result.receiver);
}

void TfrmDocument::IssuePrint(int mode, bool archive)
{
    PrintChoice choice = CurrentPrintChoice();
    // Straight to the printer with the printer dialog: the dialog comes first.
    const bool askPrinter = choice.direct && choice.dialogBeforePrint;
    choice.printerChosen = askPrinter;
    const TPrintLanguage language = printLanguage();
    const TBrisolType kind = IssueKind();
    // Straight to the printer, the pages go out before the number and the record are
    // stored, so a print the print server did not take uses no number; once it took the
    // job, the number is used whatever the archive says. The preview waits for the user
    // and comes once the document is issued.
    std::optional<PrintResult> printed;
    Delivery toPrinter;
    if (choice.direct)
        toPrinter = [&](const Document &numbered, QString *error) {
            printed = PrintDocument(numbered, kind, mode, language, true, choice, error);
            return printed->done;
        };
    // The printer is looked up before the counter is locked, so a print server that does
    // not answer keeps no other copy waiting, and costs no number.
    const auto choosePrinter = [&] {
        if (askPrinter && !reportOutput().choosePrinter())
            return false;
        QString why;
        if (!choice.direct || reportOutput().findPrinter(&why))
            return true;
        ShowSysMessage(report::PrintFailureText(why));
        return false;
    };
    if (!IssueRoad(archive, choosePrinter, toPrinter))
        return;
    if (!printed)
        printed = PrintDocument(document(), kind, mode, language, true, choice);
    TakePrintResult(language, *printed);
}

void TfrmDocument::IssuePDF(TBrisolType kind, int mode, bool archive, TPrintLanguage language)
{
    QString shown; // the number the save dialog proposed the file for
    QString path;
    PrintResult written;
    // The file is written beside its target before the number and the record are stored:
    // a folder that cannot take it uses no number. Only once the record and the counter
    // are stored does it replace the target, so an issue that stores nothing leaves an
    // earlier file of that name as it was, and a file in place always has its record.
    // Its name carries the number it goes out with, also when another copy took the one
    // the save dialog proposed.
    const Delivery toFile = [&](const Document &numbered, QString *error) {
        written = ExportDocumentPDF(numbered, kind, mode, language, PdfPathForNumber(path, shown, numbered.number),
                                    error, true);
        return written.done;
    };
    const auto withdraw = [&] {
        if (written.pdfFile)
            written.pdfFile->discard();
    };
    const auto putInPlace = [&](QString *error) {
        QString why;
        if (written.pdfFile && written.pdfFile->commit(&why))
            return true;
        *error = PdfNotWrittenText(written.pdfPath, why);
        return false;
    };
    const auto madeFile = [&] {
        return written.pdfFile ? DeliveredFile{written.pdfFile->path(), written.pdfFile->digest()} : DeliveredFile{};
    };
    if (!IssueRoad(archive,
                   [&] {
                       shown = ui->edtDocNumber->text();
                       path = AskPdfPath(document(), kind, mode);
                       return !path.isEmpty();
                   },
                   toFile, withdraw, putInPlace, madeFile))
        return;
    TakePrintResult(language, written);
}

void TfrmDocument::btnPrintClick() { IssuePrint(1, true); }
void TfrmDocument::btnPrintCopyClick() { IssuePrint(2, false); }
void TfrmDocument::btnPrintBothClick() { IssuePrint(3, true); }
void TfrmDocument::btnPDFClick() { IssuePDF(IssueKind(), OptionFlags.PrintOriginalCopyPDF ? 3 : 1, true, printLanguage()); }
void TfrmDocument::btnPDFCopyClick() { IssuePDF(IssueKind(), 2, false, printLanguage()); }

void TfrmDocument::miPrintBothPDFClick()
{
    // Like the other commands, a number that cannot be committed stops it: otherwise the
    // next document would be offered the same number.
    IssuePDF(FDocType, 3, false, ui->cbPrintCurrency->currentIndex() != 0 ? plEN : plPrimary);
}

void TfrmDocument::btnNewDocumentClick(QObject *Sender)
{
    if (OptionFlags.CheckClient && ui->edtClientName->text().isEmpty())
        return;
    ui->btnNewDocument->setEnabled(false);
    THourglass busy;
    const bool counterWasOn = ui->miAutoInc->isChecked();
    Numbering.issued = IssuedDocument();
    ui->miAutoInc->setChecked(true);
    ui->miAnul->setChecked(false);
    if (m_priceModeBeforeDocument) {
        OptionFlags.PricesWithVAT = m_priceModeBeforeDocument->withVAT;
        ui->miPricesWithVAT->setChecked(m_priceModeBeforeDocument->withVAT);
        AppFormatSettings.CurrencyDecimals = m_priceModeBeforeDocument->priceDigits;
        SystemOptions.PriceDecimalsForPrint = m_priceModeBeforeDocument->printDigits;
        SystemOptions.QuantityDecimals = m_priceModeBeforeDocument->quantityDigits;
        SystemOptions.CurrencyRowTotalDecimals = m_priceModeBeforeDocument->rowTotalDigits;
        m_priceModeBeforeDocument.reset();
        BuildZeroTexts();
    }
    m_documentDigits.reset();
    Initialize(FDocType);
    UpdatePaymentControls();
    // Also while hidden by a payment without a receipt: choosing cash for the new sale
    // shows it, and it must be usable then.
    ui->btnFDevice->setEnabled(true);

    ClearRows();
    const QString keptNumber = ui->edtDocNumber->text();
    for (LineEdit *edit : {ui->edtClientFace, ui->edtClientName, ui->edtPlace, ui->edtAttachedDoc, ui->edtAttachedDocDate,
                           ui->edtEventDate, ui->edtReceiver, ui->edtBIC, ui->edtIBAN, ui->edtDocNumber, ui->edtBank, ui->edtDate,
                           ui->edtClientEIK, ui->edtClientDDS, ui->edtFixing})
        edit->clear();
    for (MemoEdit *memo : {ui->memClientAddress, ui->memNullValue, ui->memPaymentNote, ui->memReason})
        memo->clear();
    if (!Sender)
        ui->edtDocNumber->setText(keptNumber);

    AddInitialRows();
    ShowBankDetails();
    UpdateNullValueNote();
    const int slot = FDocType <= btDebit ? 0 : int(FDocType);
    if (Sender && slot < DocKindCount)
        ui->edtDocNumber->setText(Numbering.LastNumbers[slot]);

    ui->cbFillDDS->setChecked(false);
    FillVATPercent();
    const int currency = DocumentCurrency();
    if (currency >= 0 && currency < ui->cbPrintCurrency->count())
        ui->cbPrintCurrency->setCurrentIndex(currency);
    // The rate field was emptied above; when the currency did not change, nothing else
    // fills it, and leaving it empty would store an empty rate.
    ShowStoredFixing();
    ui->cbPaymentUntil->setEditText(QString());
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    ui->edtDate->setText(today);
    ui->edtEventDate->setText(today);

    FSumArticles = 0;
    ui->lblSumValue->setText(AppFormatSettings.TotalFormat);
    ui->lblDDSValue->setText(AppFormatSettings.TotalFormat);
    ui->lblAllValue->setText(AppFormatSettings.TotalFormat);
    RefreshCalculator(frmCalculatorEURO.get(), ui->lblAllValue->text());

    if (Sender && slot < DocKindCount)
        ui->edtDocNumber->setText(Numbering.offerForNewDocument(slot, ui->edtDocNumber->text(), counterWasOn));
    FocusInputField();
}

void TfrmDocument::ConnectIssueCommands()
{
    connect(ui->btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(ui->btnPrintCopy, &QPushButton::clicked, this, [this] { btnPrintCopyClick(); });
    connect(ui->btnPrintBoth, &QPushButton::clicked, this, [this] { btnPrintBothClick(); });
    connect(ui->btnPDF, &QPushButton::clicked, this, [this] { btnPDFClick(); });
    connect(ui->btnPDFCopy, &QPushButton::clicked, this, [this] { btnPDFCopyClick(); });
    connect(ui->btnNewDocument, &QPushButton::clicked, this, [this] { btnNewDocumentClick(ui->btnNewDocument); });
    connect(ui->miAnul, &QAction::triggered, this, [this] { miAnulClick(); });
    connect(ui->miAutoInc, &QAction::triggered, this, [this] { miAutoIncClick(); });
}
