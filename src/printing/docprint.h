#pragma once
// The program's one report object and the print objects that carry one print or PDF
// command. The fill of a document writes into the report through these lookups.
#include "foundation/options.h"
#include "foundation/product.h"
#include "foundation/records.h"
#include "printing/report/pdfexport.h"
#include "printing/report/report.h"
#include "printing/report/templateio.h"
#include "document/dockinds.h"
#include <memory>
#include <stdexcept>

struct Document;

// Created at start-up and freed at the end.
extern report::Report *DocReport;
// The gzip reader the templates are decoded through. It keeps no state, so it exists
// for the whole run, before the first template is read and after the report is freed.
extern const report::GzipReader DocReportCompressor;
void CreateDocReport();
void FreeDocReport();

// Where LoadTemplate looks for templates: ":/templates/" unless a test points it elsewhere.
QString TemplateRoot();
void SetTemplateRoot(const QString &root);

// The message shown when a template cannot be opened or read, in the interface language.
QString TemplateMissingText();

// A print that cannot go on; the text is for the user.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The English key of a kind ("invoice", "proforma"…), used in PDF file names and in the
// names of the reason files. A kind outside the table leaves S as it was.
void DocTypeFileKey(TBrisolType ADocType, QString &S);
// The name a PDF of the document is proposed under:
// "<file key>-<number of ten characters>-<date>-<client's EIK><Suffix>.pdf".
QString DocumentPdfFileName(TBrisolType ADocType, const Document &Doc, const QString &Suffix = QString());
// The Bulgarian name of a kind ("Фактура"…), used in the PDF title. A kind outside the
// table leaves S as it was.
void DocTypeTitle(TBrisolType ADocType, QString &S);
// The whole file as lines, each followed by CR LF; empty for an empty file. The encoding
// is found as the program's text reader finds it. Throws PrintError when the file cannot
// be read.
void LoadTextFromFile(const QString &FileName, QString &Text);
// The payable total of a two-currency print in the other currency: print mode 1 turns
// leva into euro, mode 2 euro into leva; rounded to cents, in the row-total digits.
// Throws PrintError("Невалидна стойност за лева") when S is not a number.
void ConvertToSecondCurrency(const QString &S, QString &R);
void ConvertToSecondCurrency(const QString &S, QString &R, int printMode);
// The print mode a document in print currency `printCurrency` prints with. The
// two-currency modes name the currency the amounts are in (mode 1 leva, mode 2 euro);
// a document in any other currency prints in its own currency alone (mode 0), so no
// amount is ever labelled with a currency it is not in.
int EffectivePrintMode(int printMode, int printCurrency);

class TPrint {
public:
    TPrint();
    virtual ~TPrint();
    TPrint(const TPrint &) = delete;
    TPrint &operator=(const TPrint &) = delete;

    // Loads the named template into DocReport and makes a fresh PDF export object for this
    // print object. On failure shows TemplateMissingText() and returns false.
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
    // The receiver as printed. An English print prints it in Latin letters, and the
    // window keeps that spelling in its receiver field.
    QString FReceiver;

    // Loads the template for the kind, language, barcode option and print mode and
    // writes the document into it; binds the row handler. False, with a message already
    // shown, when the template cannot be loaded or a figure of the document is not a
    // number: nothing must be prepared then.
    bool Execute(TBrisolType ADocType, const Document &Doc);

    // The row handler: writes row `RowIndex` of FRows into an object of the row band.
    void ReportBeforePrint(report::ReportObject *Sender, int RowIndex);
    // The currency text after every printed amount.
    QString GetCurrencySymbol(TPrintLanguage ALanguage) const;
    // An amount in the print currency.
    double GetRealPrice(TPrintLanguage ALanguage, double AValue) const;
    void SetCurrencyFixing(double AValue) { FCurrencyFixing = AValue; }
    void SetInvoiceCurrency(int AID) { FInvoiceCurrencyId = AID; }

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

private:
    void fillHeader(TBrisolType kind, const Document &doc, const QString &number10);
    void fillKindRules(TBrisolType kind, const Document &doc);
    void fillTradeDocument();
    void fillParties(const Document &doc);
    void fillReason(TBrisolType kind, const Document &doc);
    void fillNullVat(const Document &doc);
    void fillTotals(const Document &doc);
    void fillPayment(TBrisolType kind, const Document &doc);
    void fillPaymentTerm(const Document &doc);
    void fillCompany();
    void fillRows(TBrisolType kind, const Document &doc);
    void loadLogo();

    // Helpers that pass over an object the loaded template lacks.
    report::ReportText *memo(const QString &name) const;
    void setText(const QString &name, const QString &text) const;
    void append(const QString &name, const QString &text) const;
    void setVisible(const QString &name, bool visible) const;
    void remove(const QString &name) const;

    bool m_priceBandHigh = false; // the template's own stretching of the price column
};

// The template's logo routine: a shown logo is 10 px wider than its picture.
void imgLogoOnBeforePrint(report::ReportObject *object);
