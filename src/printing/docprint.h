#pragma once
// The program's one report object and the print objects that carry one print or PDF
// command. The fill of a document writes into the report through these lookups.
#include "foundation/options.h"
#include "foundation/records.h"
#include "printing/report/pdfexport.h"
#include "printing/report/report.h"
#include "printing/report/templateio.h"
#include "workspace/dockinds.h"
#include <memory>

// Created at start-up (the gzip reader first) and freed at the end (the report first).
extern report::Report *DocReport;
extern report::GzipReader *DocReportCompressor;
void CreateDocReport();
void FreeDocReport();

// Where LoadTemplate looks for templates: ":/templates/" unless a test points it elsewhere.
QString TemplateRoot();
void SetTemplateRoot(const QString &root);

// The message shown when a template cannot be opened or read.
extern const QString TemplateMissingText;

// Product and maker addresses written into PDF files and the English templates.
extern const QString ProductWebSite;
extern const QString MakerWebSite;

class TPrint {
public:
    TPrint();
    virtual ~TPrint();
    TPrint(const TPrint &) = delete;
    TPrint &operator=(const TPrint &) = delete;

    // Loads the named template into DocReport and makes a fresh PDF export object for this
    // print object. On failure shows TemplateMissingText and returns false.
    bool LoadTemplate(const QString &ResName);

    report::PdfSettings *FPDFExport = nullptr; // owned by DocReport
    int FRowIndex = 0;
    int FRowCounter = 1;
    TIDList FRows; // the printed rows, TArticleObject records
};

class TDocPrint : public TPrint {
public:
    TDocPrint();
    ~TDocPrint() override;

    std::unique_ptr<TIDList> FMeasures; // made and freed by the fill
    bool FOriginal = true;
    TPrintLanguage FLanguage = plPrimary;
    TBrisolType FDocType = btInvoice;
    double FCurrencyFixing = 0;
    int FInvoiceCurrencyId = 0;
    bool FWithPrices = true;

    bool ObjectExists(const QString &Name) const;
    // The object of that name as the asked kind; nullptr when there is none; a
    // report::ReportError when the name belongs to an object of another kind.
    report::Band *FindBand(const QString &Name) const;
    report::ReportText *FindMemo(const QString &Name) const;
    report::ReportLine *FindLine(const QString &Name) const;
    report::ReportRect *FindShape(const QString &Name) const;
    // The text object's own text without blanks at both ends, followed by S. A name the
    // report lacks raises report::ReportError.
    void AppendMemoText(const QString &Name, const QString &S) const;
};

// The template's logo routine: a shown logo is 10 px wider than its picture.
void imgLogoOnBeforePrint(report::ReportObject *object);
