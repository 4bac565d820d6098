#include "printing/report/printout.h"
#include "printing/report/printqueue.h"
#include "printing/report/renderer.h"
#include <QDir>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QTemporaryFile>

namespace report {

namespace {

// Draws the pages on a printer that writes them somewhere (a file).
bool drawPages(const PreparedReport &pages, QPrinter &printer, QString *error)
{
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(pages.pages.front().size, QPageSize::Millimeter),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("the printer cannot be started");
        return false;
    }
    const double dotsPerMm = printer.resolution() / 25.4;
    for (size_t i = 0; i < pages.pages.size(); ++i) {
        if (i > 0)
            printer.newPage();
        // The printer's origin is the sheet's printable corner in full-page mode.
        renderPage(painter, pages.pages[i], dotsPerMm, RenderTarget::Paper);
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("the pages could not be written");
        return false;
    }
    return true;
}

// The print options of a job as the printer (and its dialog) has them.
QList<QPair<QByteArray, QByteArray>> jobOptions(QPrinter &printer, const QSizeF &pageSize)
{
    QList<QPair<QByteArray, QByteArray>> options;
    const auto add = [&](const QByteArray &key, const QByteArray &value) { options.append(qMakePair(key, value)); };
    // What the printer dialog's properties set on the queue (Qt keeps them as key, value
    // pairs under this property of its CUPS engine).
    if (QPrintEngine *engine = printer.printEngine()) {
        const QStringList pairs = engine->property(QPrintEngine::PrintEnginePropertyKey(0xfe00)).toStringList();
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
            add(pairs.at(i).toUtf8(), pairs.at(i + 1).toUtf8());
    }
    // The sheet the pages were laid out for, as the queue names its media.
    const QPageSize sheet(pageSize, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    if (sheet.id() != QPageSize::Custom)
        add("media", sheet.key().toUtf8());
    if (printer.copyCount() > 1) {
        add("copies", QByteArray::number(printer.copyCount()));
        add("Collate", printer.collateCopies() ? "True" : "False");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone: add("sides", "one-sided"); break;
    case QPrinter::DuplexLongSide: add("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: add("sides", "two-sided-short-edge"); break;
    case QPrinter::DuplexAuto: break; // the queue's own default
    }
    if (printer.printRange() == QPrinter::PageRange && !printer.pageRanges().isEmpty())
        add("page-ranges", printer.pageRanges().toString().toLatin1());
    return options;
}

} // namespace

bool printPages(const PreparedReport &pages, QPrinter &printer, QString *error)
{
    if (pages.pages.empty())
        return true;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return drawPages(pages, printer, error);

    // A queue: asked first whether it takes jobs at all, so nothing is drawn for a queue
    // that would refuse it; then the pages go to it as one PDF job, and only a job the
    // server took and numbered counts.
    const QString queue = printer.printerName();
    if (const QString refusal = printQueueRefusal(queue); !refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    QTemporaryFile spool(QDir::tempPath() + QStringLiteral("/zentavor-print-XXXXXX.pdf"));
    if (!spool.open()) {
        if (error)
            *error = spool.errorString();
        return false;
    }
    spool.close();
    QPrinter file(QPrinter::HighResolution);
    file.setOutputFormat(QPrinter::PdfFormat);
    file.setOutputFileName(spool.fileName());
    file.setDocName(printer.docName());
    file.setCreator(printer.creator());
    if (!drawPages(pages, file, error))
        return false;
    return submitPrintJob(queue, spool.fileName(), printer.docName(), jobOptions(printer, pages.pages.front().size), error) > 0;
}

bool printReport(const Report &rep, QWidget *parent, QString *error)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!rep.options.printer.isEmpty())
        printer.setPrinterName(rep.options.printer);
    printer.setDocName(rep.name);
    printer.setCopyCount(std::max(1, rep.options.copies));
    if (rep.options.showPrintDialog) {
        QPrintDialog dlg(&printer, parent);
        if (dlg.exec() != QDialog::Accepted)
            return false;
    }
    return printPages(rep.prepared, printer, error);
}

QString PrintFailureText(const QString &error)
{
    return error.isEmpty() ? QString() : QStringLiteral("Документът не беше отпечатан: ") + error;
}

} // namespace report
