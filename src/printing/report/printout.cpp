#include "printing/report/printout.h"
#include "foundation/options.h"
#include "printing/report/printqueue.h"
#include "printing/report/renderer.h"
#include <QCoreApplication>
#include <QDir>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QTemporaryFile>

namespace report {

namespace {

bool inBulgarian() { return SystemOptions.SystemLanguage == slBG; }

// Draws the pages on a device that writes them somewhere (a file), one page per sheet,
// the sheet's corner as the origin.
bool drawPages(const PreparedReport &pages, QPagedPaintDevice &device, int dotsPerInch, QString *error)
{
    device.setPageLayout(QPageLayout(QPageSize(pages.pages.front().size, QPageSize::Millimeter),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = inBulgarian() ? QStringLiteral("Принтерът не може да бъде стартиран.")
                                   : QStringLiteral("The printer cannot be started.");
        return false;
    }
    const double dotsPerMm = dotsPerInch / 25.4;
    for (size_t i = 0; i < pages.pages.size(); ++i) {
        if (i > 0)
            device.newPage();
        renderPage(painter, pages.pages[i], dotsPerMm, RenderTarget::Paper);
    }
    if (!painter.end()) {
        if (error)
            *error = inBulgarian() ? QStringLiteral("Страниците не можаха да бъдат записани.")
                                   : QStringLiteral("The pages could not be written.");
        return false;
    }
    return true;
}

bool drawPages(const PreparedReport &pages, QPrinter &printer, QString *error)
{
    // The printer's origin is the sheet's printable corner in full-page mode.
    printer.setFullPage(true);
    return drawPages(pages, printer, printer.resolution(), error);
}

// Hands the pages to the queue as one PDF job: asked first whether it takes jobs at all,
// so nothing is drawn for a queue that would refuse it; only a job the server took and
// numbered counts. The spool file is written without Qt's printer support, which asks
// the print server without bound.
bool sendToQueue(const PreparedReport &pages, const QString &queue, const QString &title,
                 const QList<QPair<QByteArray, QByteArray>> &options, QString *error)
{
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
    {
        QPdfWriter file(&spool);
        file.setResolution(1200);
        file.setTitle(title);
        file.setCreator(QCoreApplication::applicationName());
        if (!drawPages(pages, file, file.resolution(), error))
            return false;
    }
    spool.close();
    return submitPrintJob(queue, spool.fileName(), title, options, error) > 0;
}

// The sheet the pages were laid out for, as the queue names its media.
void addMedia(QList<QPair<QByteArray, QByteArray>> &options, const QSizeF &pageSize)
{
    const QPageSize sheet(pageSize, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    if (sheet.id() != QPageSize::Custom)
        options.append({"media", sheet.key().toUtf8()});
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
    addMedia(options, pageSize);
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

    return sendToQueue(pages, printer.printerName(), printer.docName(), jobOptions(printer, pages.pages.front().size),
                       error);
}

bool printToQueue(const PreparedReport &pages, const QString &queue, const QString &title, int copies,
                  QString *error)
{
    if (pages.pages.empty())
        return true;
    QList<QPair<QByteArray, QByteArray>> options;
    addMedia(options, pages.pages.front().size);
    if (copies > 1)
        options.append({"copies", QByteArray::number(copies)});
    return sendToQueue(pages, queue, title, options, error);
}

bool printReport(const Report &rep, QWidget *parent, QString *error)
{
    // Qt's printer support asks the print server without bound: it is asked only once
    // the server answered in time.
    QString why;
    if (!printServerAnswers(&why)) {
        if (error)
            *error = why;
        return false;
    }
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
    if (error.isEmpty())
        return QString();
    return (inBulgarian() ? QStringLiteral("Документът не беше отпечатан: ") : QStringLiteral("The document was not printed: "))
        + error;
}

} // namespace report
