#include "printing/report/printout.h"
#include "printing/report/renderer.h"
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace report {

bool printPages(const PreparedReport &pages, QPrinter &printer, QString *error)
{
    if (pages.pages.empty())
        return true;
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
    painter.end();
    return true;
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

} // namespace report
