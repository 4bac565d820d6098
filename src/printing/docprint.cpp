/*
 * Keeps the program's single report object and the lookups the document fill uses to reach its
 * bands and objects by name. The report is made by CreateDocReport, or on first use through
 * docReport(), and FreeDocReport deletes it. TPrint::LoadTemplate reads a template file from
 * TemplateRoot() into the report, decoding it through DocReportCompressor, then makes a fresh
 * PdfSettings for the print object. Every PdfSettings made goes into g_exports and stays there
 * until FreeDocReport clears it. The Find* lookups return nullptr when there is no report or no
 * such name, and throw report::ReportError when the name belongs to an object of another kind.
 */
#include "printing/docprint.h"
#include "foundation/messages.h"
#include "printing/report/fonts.h"
#include <QDebug>
#include <QFile>

// Null until CreateDocReport runs; the Find* lookups and ObjectExists answer "none" while it is
// null.
report::Report *DocReport = nullptr;
const report::GzipReader DocReportCompressor;

QString TemplateMissingText()
{
    return SystemOptions.SystemLanguage == slBG ? QStringLiteral("За съжаление този ресурс не е открит.")
                                                : QStringLiteral("Sorry, this resource was not found.");
}

namespace {

// Always ends in '/', as SetTemplateRoot keeps it, so TemplateRoot() + ResName forms a path.
QString g_templateRoot = QStringLiteral(":/templates/");
// The PDF export objects belong to the report and live as long as it does.
std::vector<std::unique_ptr<report::PdfSettings>> g_exports;

// Binds the routine name a template may refer to; called when the report is made and again before
// each template read.
void registerRoutines()
{
    report::Report::registerRoutine(QStringLiteral("imgLogoOnBeforePrint"), imgLogoOnBeforePrint);
}

// Creates the report on first use, so LoadTemplate works even when start-up did not create it.
report::Report &docReport()
{
    if (!DocReport)
        CreateDocReport();
    return *DocReport;
}

[[noreturn]] void wrongKind(const QString &name, const char *asked)
{
    throw report::ReportError(QStringLiteral("%1 is not a %2").arg(name, QLatin1String(asked)).toStdString());
}

// A band of that name counts as the wrong kind and is checked first; for example FindMemo("X"),
// where X is a band, throws "X is not a text".
template <typename T>
T *findAs(const QString &name, report::ObjectKind kind, const char *what)
{
    if (!DocReport)
        return nullptr;
    if (DocReport->findBand(name))
        wrongKind(name, what);
    report::ReportObject *o = DocReport->findObject(name);
    if (!o)
        return nullptr;
    if (o->kind() != kind)
        wrongKind(name, what);
    // The cast relies on each caller pairing the ObjectKind with its matching type T.
    return static_cast<T *>(o);
}

} // namespace

void CreateDocReport()
{
    if (DocReport)
        return;
    DocReport = new report::Report;
    registerRoutines();
    // Missing fonts only give a warning; the report is still made.
    const QStringList missing = report::missingReportFonts();
    if (!missing.isEmpty())
        qWarning("Report fonts missing (install fonts-liberation): %s", qPrintable(missing.join(QStringLiteral(", "))));
}

void FreeDocReport()
{
    delete DocReport;
    DocReport = nullptr;
    // Cleared after the report is deleted, so any FPDFExport handed out earlier is no longer
    // valid.
    g_exports.clear();
}

QString TemplateRoot()
{
    return g_templateRoot;
}

void SetTemplateRoot(const QString &root)
{
    // For example, "/tmp/t" becomes "/tmp/t/", and an empty root becomes "/".
    g_templateRoot = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
}

void imgLogoOnBeforePrint(report::ReportObject *object)
{
    auto *pic = dynamic_cast<report::ReportPicture *>(object);
    // Pictures that are hidden or have no image keep their box.
    if (!pic || !pic->visible || pic->image.isNull())
        return;
    // The picture's own width, at its own resolution (96 dpi when it names none).
    const double dpmm = pic->image.dotsPerMeterX() > 0 ? pic->image.dotsPerMeterX() / 1000.0 : 96 / 25.4;
    // The width in mm is the pixel width divided by dots per mm, plus 10 px at 96 dpi (about 2.65
    // mm). For example, 200 px at 3780 dots per meter gives 52.91 + 2.65 = 55.56 mm.
    pic->box.setWidth(pic->image.width() / dpmm + 10 * 25.4 / 96);
}

TPrint::TPrint() = default;

TPrint::~TPrint() = default; // FRows owns its records; FPDFExport belongs to the report

bool TPrint::LoadTemplate(const QString &ResName)
{
    report::Report &rep = docReport();
    registerRoutines();
    QFile res(TemplateRoot() + ResName);
    // An empty name is treated as a missing template.
    if (ResName.isEmpty() || !res.open(QIODevice::ReadOnly)) {
        ShowSysMessage(TemplateMissingText());
        return false;
    }
    const QByteArray bytes = res.readAll();
    // The report is cleared only after the file has been read, so a template that cannot be opened
    // leaves the previous one loaded.
    rep.clear();
    QString why;
    if (!report::readTemplate(rep, bytes, DocReportCompressor, &why)) {
        qWarning("Template %s cannot be read: %s", qPrintable(ResName), qPrintable(why));
        ShowSysMessage(TemplateMissingText());
        return false;
    }
    rep.options.showPrintDialog = false;

    // Each load makes a new settings object. Older ones stay in g_exports, so an earlier
    // FPDFExport stays valid until FreeDocReport.
    auto pdf = std::make_unique<report::PdfSettings>();
    pdf->printBackground = true;
    pdf->title.clear();
    pdf->fileName = QStringLiteral(".pdf");
    pdf->author = QStringLiteral("Норвел ЕООД");
    pdf->keywords = QStringLiteral("фактура, фактуриране, програма, фактури, документи");
    pdf->creator = ProductWebSite;
    pdf->producer = MakerWebSite;
    pdf->allowPrinting = true;
    pdf->embedFonts = true;
    pdf->printOptimized = true;
    pdf->fitWindow = true;
    pdf->pdfA = true;
    // Non-owning; g_exports owns the object.
    FPDFExport = pdf.get();
    g_exports.push_back(std::move(pdf));
    return true;
}

TDocPrint::TDocPrint()
{
    FOriginal = true;
    FWithPrices = true;
}

TDocPrint::~TDocPrint() = default;

bool TDocPrint::ObjectExists(const QString &Name) const
{
    return DocReport && (DocReport->findBand(Name) || DocReport->findObject(Name));
}

report::Band *TDocPrint::FindBand(const QString &Name) const
{
    if (!DocReport)
        return nullptr;
    if (report::Band *b = DocReport->findBand(Name))
        return b;
    // The name exists but is not a band, so this throws instead of returning nullptr.
    if (DocReport->findObject(Name))
        wrongKind(Name, "band");
    return nullptr;
}

report::ReportText *TDocPrint::FindMemo(const QString &Name) const
{
    return findAs<report::ReportText>(Name, report::ObjectKind::Text, "text");
}

report::ReportLine *TDocPrint::FindLine(const QString &Name) const
{
    return findAs<report::ReportLine>(Name, report::ObjectKind::Line, "line");
}

report::ReportRect *TDocPrint::FindShape(const QString &Name) const
{
    return findAs<report::ReportRect>(Name, report::ObjectKind::Rect, "rectangle");
}

void TDocPrint::AppendMemoText(const QString &Name, const QString &S) const
{
    report::ReportText *memo = FindMemo(Name);
    if (!memo)
        throw report::ReportError(QStringLiteral("the report has no text %1").arg(Name).toStdString());
    // For example, a text of "  Total " with S = "5" becomes "Total5".
    memo->text = memo->text.trimmed() + S;
}
