/*
 * Shows a report's prepared pages in a dialog. PagesView stacks the pages vertically in one tall
 * widget inside a scroll area and paints each visible page with renderPage at the current zoom,
 * while ReportPreview's toolbar drives zoom, paging, printing and PDF export. The current page and
 * the scroll position follow each other: showPage scrolls to a page, and scrolling updates the
 * page through followScroll. QSignalBlocker keeps each of these updates from setting off the
 * other. The view and the dialog hold references to the report, so the report must outlive the
 * dialog.
 */
#include "printing/report/preview.h"
#include "foundation/messages.h"
#include "printing/report/printout.h"
#include "printing/report/renderer.h"
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

namespace {
// The same gap is also the left margin and the space above the first and below the last page.
constexpr int kGap = 12; // screen pixels between pages
}

class PagesView : public QWidget {
public:
    explicit PagesView(const PreparedReport &pages, QWidget *parent) : QWidget(parent), m_pages(pages)
    {
        setObjectName(QStringLiteral("pagesView"));
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(128, 128, 128));
        setPalette(pal);
        relayout();
    }
    double zoom = 1.0;
    // Screen pixels per mm. At 96 dpi and zoom 1 this is about 3.78, so a 297 mm page is 1122 px
    // tall.
    double dotsPerMm() const { return logicalDpiX() / 25.4 * zoom; }
    // Adds the truncated height of each earlier page plus a gap. With 96 dpi A4 pages, page 2
    // starts at 12 + 2 × (1122 + 12) = 2280. Indices past the end stop at the page count, so
    // pageTop(count) is the full height.
    int pageTop(int page) const
    {
        int y = kGap;
        for (int i = 0; i < page && i < int(m_pages.pages.size()); ++i)
            y += int(m_pages.pages[size_t(i)].size.height() * dotsPerMm()) + kGap;
        return y;
    }
    // Must run after every zoom change. The width is the widest page plus a gap on each side, and
    // the height ends with a gap after the last page.
    void relayout()
    {
        double w = 0;
        for (const auto &p : m_pages.pages)
            w = std::max(w, p.size.width());
        resize(int(w * dotsPerMm()) + 2 * kGap, pageTop(int(m_pages.pages.size())));
        update();
    }

protected:
    // Only pages that meet the exposed rectangle are drawn. save/restore undoes the per-page
    // translate so the offsets do not add up.
    void paintEvent(QPaintEvent *e) override
    {
        QPainter painter(this);
        painter.fillRect(e->rect(), palette().window());
        for (size_t i = 0; i < m_pages.pages.size(); ++i) {
            const PreparedPage &page = m_pages.pages[i];
            const QRect r(kGap, pageTop(int(i)), int(page.size.width() * dotsPerMm()),
                          int(page.size.height() * dotsPerMm()));
            if (!r.intersects(e->rect()))
                continue;
            painter.fillRect(r, Qt::white);
            painter.save();
            painter.translate(r.topLeft());
            renderPage(painter, page, dotsPerMm(), RenderTarget::Screen);
            painter.restore();
        }
    }

private:
    // A reference, not a copy: changes to the report's prepared pages show on the next paint and
    // relayout.
    const PreparedReport &m_pages;
};

ReportPreview::ReportPreview(Report &rep, const PdfSettings *pdf, QWidget *parent)
    : QDialog(parent), m_report(rep)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(rep.name.isEmpty() ? QStringLiteral("Преглед") : rep.name);
    if (pdf)
        m_pdf = *pdf;
    else
        m_pdf.title = rep.name;

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbPreview"));
    QAction *actPrint = bar->addAction(QStringLiteral("Печат"), this, &ReportPreview::printPages);
    actPrint->setObjectName(QStringLiteral("actPrint"));
    QAction *actPdf = bar->addAction(QStringLiteral("Запис в PDF"), this, &ReportPreview::savePdf);
    actPdf->setObjectName(QStringLiteral("actSavePdf"));
    bar->addSeparator();
    // Steps by a factor of 1.25. A result such as 125 % is not in the list, so the combo box keeps
    // its previous entry.
    QAction *actOut = bar->addAction(QStringLiteral("−"), this, [this] { setZoom(zoom() / 1.25); });
    actOut->setObjectName(QStringLiteral("actZoomOut"));
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("cbZoom"));
    m_zoomBox->setEditable(false);
    for (int z : {25, 50, 75, 100, 150, 200, 300})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    bar->addWidget(m_zoomBox);
    QAction *actIn = bar->addAction(QStringLiteral("+"), this, [this] { setZoom(zoom() * 1.25); });
    actIn->setObjectName(QStringLiteral("actZoomIn"));
    bar->addSeparator();
    QAction *actFirst = bar->addAction(QStringLiteral("|<"), this, [this] { showPage(0); });
    actFirst->setObjectName(QStringLiteral("actFirstPage"));
    QAction *actPrev = bar->addAction(QStringLiteral("<"), this, [this] { showPage(currentPage() - 1); });
    actPrev->setObjectName(QStringLiteral("actPriorPage"));
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("sbPage"));
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(bar);
    m_pageCount->setObjectName(QStringLiteral("lblPageCount"));
    bar->addWidget(m_pageCount);
    QAction *actNext = bar->addAction(QStringLiteral(">"), this, [this] { showPage(currentPage() + 1); });
    actNext->setObjectName(QStringLiteral("actNextPage"));
    QAction *actLast = bar->addAction(QStringLiteral(">|"), this,
                                      [this] { showPage(int(m_report.prepared.pages.size()) - 1); });
    actLast->setObjectName(QStringLiteral("actLastPage"));

    // Created without a parent; setWidget reparents it, and from then on the scroll area owns it.
    m_view = new PagesView(m_report.prepared, nullptr);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("saPages"));
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(bar);
    lay->addWidget(m_scroll);

    const int pages = int(m_report.prepared.pages.size());
    // With no pages the range is 0 to 1 and the label reads "/ 0"; showPage then does nothing.
    m_pageBox->setRange(pages ? 1 : 0, std::max(1, pages));
    m_pageCount->setText(QStringLiteral("/ %1").arg(pages));
    // The spin box counts from 1 and showPage from 0.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { showPage(v - 1); });
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(m_zoomBox->itemData(i).toDouble()); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followScroll(); });
    // Called after the connections are made, so the combo box entry and the scroll position are
    // set up too. A zoom that is not positive means 100 %.
    setZoom(rep.options.previewZoom > 0 ? rep.options.previewZoom : 1.0);
    resize(900, 1000);
}

double ReportPreview::zoom() const
{
    return m_view->zoom;
}

void ReportPreview::setZoom(double z)
{
    // The current page is read before relayout, because a new zoom moves every page top; showPage
    // then scrolls back to that same page.
    z = std::clamp(z, 0.1, 5.0);
    const int page = currentPage();
    m_view->zoom = z;
    m_view->relayout();
    // findData needs an exact match, so only the listed factors select an entry. The blocker stops
    // currentIndexChanged from calling setZoom again.
    const int idx = m_zoomBox->findData(z);
    if (idx >= 0) {
        QSignalBlocker block(m_zoomBox);
        m_zoomBox->setCurrentIndex(idx);
    }
    showPage(page);
}

int ReportPreview::currentPage() const
{
    return m_current;
}

void ReportPreview::followScroll()
{
    // The +1 counts a position one pixel before a page's top gap as that page. The loop runs
    // downward and the first match wins; otherwise the current page is page 0.
    const int y = m_scroll->verticalScrollBar()->value() + 1;
    const int pages = int(m_report.prepared.pages.size());
    int page = 0;
    for (int i = pages - 1; i > 0; --i)
        if (m_view->pageTop(i) - kGap <= y) {
            page = i;
            break;
        }
    m_current = page;
    updatePageLabel();
}

void ReportPreview::showPage(int page)
{
    const int pages = int(m_report.prepared.pages.size());
    if (pages == 0)
        return;
    page = std::clamp(page, 0, pages - 1);
    // The scroll bar may clamp the value near the end, so the last pages may not reach the top.
    // m_current still keeps the requested page, because the blocked signal does not run
    // followScroll.
    m_current = page;
    {
        QSignalBlocker block(m_scroll->verticalScrollBar());
        m_scroll->verticalScrollBar()->setValue(page == 0 ? 0 : m_view->pageTop(page) - kGap);
    }
    updatePageLabel();
}

void ReportPreview::updatePageLabel()
{
    // Blocked so that valueChanged does not call showPage back.
    QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(currentPage() + 1);
}

void ReportPreview::printPages()
{
    // A set handler replaces the whole print path, and its result is not checked.
    if (printHandler) {
        printHandler(m_report);
        return;
    }
    // A page that did not reach the print server is said, as the print commands say it.
    QString error;
    // An empty error means the user closed the printer dialog, and nothing is shown.
    if (!printReport(m_report, this, &error) && !error.isEmpty())
        ShowSysMessage(PrintFailureText(error));
}

void ReportPreview::savePdf()
{
    QString path;
    if (askFileName) {
        path = askFileName(m_pdf.fileName);
    } else {
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Запис в PDF"), m_pdf.fileName,
                                            QStringLiteral("Adobe PDF файл (*.pdf)"));
    }
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // Any case of ".pdf" is kept as it is; only a name without it gets the suffix.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QString error;
    if (!writePdf(m_report.prepared, m_pdf, path, &error))
        ShowSysMessage(QStringLiteral("Файлът не може да бъде записан: %1").arg(error));
}

} // namespace report
