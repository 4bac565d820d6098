#pragma once
// The preview window of prepared pages: zoom, paging, print and save as PDF.
#include "printing/report/pdfexport.h"
#include "printing/report/report.h"
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;

namespace report {

class PagesView;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // Shows the report's prepared pages; `pdf` proposes the file name and metadata of
    // "save as PDF" (nullptr: the report's name as title).
    ReportPreview(Report &rep, const PdfSettings *pdf = nullptr, QWidget *parent = nullptr);

    double zoom() const;
    void setZoom(double zoom); // 1.0 = 100 %
    int currentPage() const;   // 0-based
    void showPage(int page);

    // Seams for the print and save commands; the defaults open Qt's dialogs.
    std::function<bool(const Report &)> printHandler;
    std::function<QString(const QString &proposed)> askFileName;

public slots:
    void printPages();
    void savePdf();

private:
    void updatePageLabel();
    void followScroll();

    Report &m_report;
    PdfSettings m_pdf;
    PagesView *m_view;
    QScrollArea *m_scroll;
    QComboBox *m_zoomBox;
    QSpinBox *m_pageBox;
    QLabel *m_pageCount;
    int m_current = 0;
};

} // namespace report
