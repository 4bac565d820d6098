// The main window's side of the monthly archive and the sales export: archiving the
// issued document, reopening an archived one by typing its number, and the month items
// of the export menu. The files themselves are handled by archive.* and salesexport.*.
#include "workspace/frmdocument.h"
#include "workspace/frmdocument_controls.h"

#include "foundation/messages.h"
#include "foundation/options.h"
#include "document/archive.h"
#include "document/salesexport.h"

#include <QDate>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>


// Leaving the number field. Switching to another window or opening a menu is not
// leaving it: the user comes back to the same field.
class NumberFieldEvents : public QObject {
public:
    explicit NumberFieldEvents(TfrmDocument *owner) : QObject(owner), m_owner(owner) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_owner->ui->edtDocNumber && event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_owner->edtDocNumberExit();
        }
        return false;
    }

private:
    TfrmDocument *m_owner;
};


void TfrmDocument::ConnectArchive()
{
    ui->edtDocNumber->installEventFilter(new NumberFieldEvents(this));
    connect(ui->edtDocNumber, &QLineEdit::textEdited, this, [this] { FDocNumberEdited = true; });
    for (QAction *month : ui->exportMonthItems)
        connect(month, &QAction::triggered, this, [this, month] { miExportDataThisYearMonth1Click(month); });
}

bool TfrmDocument::ArchiveDocument()
{
    QString error;
    const bool ok = ArchiveDocumentAs(ui->edtDocNumber->text(), &error);
    if (!ok)
        ShowSysMessage(error);
    return ok;
}

bool TfrmDocument::ArchiveDocumentAs(const QString &number, QString *error)
{
    Document doc = document();
    doc.number = number;
    const ArchiveResult result = Numbering.archive(doc, DataFiles.DataFolder);
    if (!result.ok && error)
        *error = result.error;
    return result.ok;
}

void TfrmDocument::edtDocNumberExit()
{
    // Only a number the user typed is looked up: passing through the field of a document
    // being filled in must not replace it.
    if (!FDocNumberEdited)
        return;
    FDocNumberEdited = false;
    const QString number = ui->edtDocNumber->text();
    if (!ui->miSaveToTXT->isChecked() || number.isEmpty()
        || !QFileInfo::exists(DataFiles.DataFolder + QLatin1String(DocNumbersFileName)))
        return;

    const ArchiveLookup lookup = FindArchivedDocument(ui->cbDocKind->currentIndex(), number, DataFiles.DataFolder);
    if (lookup.status == ArchiveLookup::Damaged) {
        ShowSysMessage(lookup.error);
        return;
    }
    if (lookup.status == ArchiveLookup::NotFound) {
        // A document still being filled in keeps what was typed and takes the number;
        // only after an issued or reopened one does the number start a new document.
        if (!ui->btnNewDocument->isEnabled())
            return;
        if (StartNewDocumentKeepingNumber)
            StartNewDocumentKeepingNumber();
        else
            btnNewDocumentClick(nullptr);
        return;
    }
    // What the record does not hold (price mode, fixing, ticks) stays as the window has it.
    Document doc = document();
    QString error;
    if (!DocumentFromArchiveFields(lookup.fields, doc, FMaxRows, &error)) {
        ShowSysMessage(error);
        return;
    }
    doc.number = number;
    // The rate field beside a foreign currency shows that currency's stored rate, not
    // whatever the window showed before: leaving the field stores what it shows.
    doc.fixing = SystemOptions.Fixings[size_t(doc.printCurrency)];
    ui->btnNewDocument->setEnabled(true);
    setDocument(doc);
    Numbering.issued = IssuedDocument{ui->cbDocKind->currentIndex(), number, lookup.month, true, {lookup.record}};
}

void TfrmDocument::miExportDataThisYearMonth1Click(QAction *Sender)
{
    if (Sender)
        ExportSalesOfMonth(Sender->data().toInt(), QDate::currentDate(), DataFiles.DataFolder, this);
}
