// Filling a template from the open document: header, parties, kind rules, amounts,
// payment and the printed rows. Execute reads a Document value and the options, never
// the window.
#include "foundation/formatting.h"
#include "foundation/messages.h"
#include "foundation/tables.h"
#include "foundation/textfile.h"
#include "foundation/texthelpers.h"
#include "printing/docprint.h"
#include "document/document.h"
#include "document/measures.h"
#include "document/totals.h"

#include <QFileInfo>
#include <QImage>
#include <array>

namespace {

using namespace Qt::StringLiterals;

// Titles by kind index, read by fillKindRules only when the kind's KindLineTable entry has no
// title of its own. In the table below that is true only of the first three kinds, so the nine
// entries cover every index actually read.
const std::array<const char *, 9> DocTitlesBG = {"ФАКТУРА", "КРЕДИТНО ИЗВЕСТИЕ", "ДЕБИТНО ИЗВЕСТИЕ",
                                                 "ПРОФОРМА-ФАКТУРА", "СТОКОВА РАЗПИСКА", "ПРОТОКОЛ",
                                                 "ОФЕРТА", "ПОРЪЧКА", "КВИТАНЦИЯ"};
// English counterpart of DocTitlesBG, read under the same rule: only the first three kinds fall
// back to it.
const std::array<const char *, 9> DocTitlesEN = {"INVOICE", "CREDIT MEMO", "DEBIT MEMO",
                                                 "PROFORMA", "RECEIPT", "PROTOCOL",
                                                 "OFFER", "ORDER", "RECEIPT"};

// The document-type line of each kind: title, original/copy suffixes and the
// cancellation suffix, per language.
struct KindLine {
    // nullptr means the title comes from DocTitlesBG or DocTitlesEN at the same index.
    const char *title;
    const char *original; // nullptr: no original/copy suffix
    // Read only when original is set; FOriginal chooses between the two suffixes.
    const char *copy;
    // Appended last, after any original/copy suffix, whenever the document is cancelled. Every
    // entry in the table has one.
    const char *cancelled;
};
// The bg half is used unless the print language is English.
struct KindLines {
    KindLine bg;
    KindLine en;
};
// Indexed by TBrisolType, with the same eleven kinds as the keys and titles below. Original/copy
// suffixes exist for the Bulgarian forms of the first three kinds and the English form of kind 4.
// Example: an English kind 4 original that is cancelled prints "COMMODITY RECEIPT - ORIGINAL -
// CANCELED".
const std::array<KindLines, 11> KindLineTable = {{
    {{nullptr, " - ОРИГИНАЛ", " - КОПИЕ", " - АНУЛИРАНА"}, {nullptr, nullptr, nullptr, " - CANCELED"}},
    {{nullptr, " - ОРИГИНАЛ", " - КОПИЕ", " - АНУЛИРАНА"}, {nullptr, nullptr, nullptr, " - CANCELED"}},
    {{nullptr, " - ОРИГИНАЛ", " - КОПИЕ", " - АНУЛИРАНА"}, {nullptr, nullptr, nullptr, " - CANCELED"}},
    {{"ПРОФОРМА ФАКТУРА", nullptr, nullptr, " - АНУЛИРАНА"}, {"PRO FORMA INVOICE", nullptr, nullptr, " - CANCELED"}},
    {{"СТОКОВА РАЗПИСКА", nullptr, nullptr, " - АНУЛИРАНА"}, {"COMMODITY RECEIPT", " - ORIGINAL", " - COPY", " - CANCELED"}},
    {{"ПРОТОКОЛ", nullptr, nullptr, " - АНУЛИРАН"}, {"PROTOCOL", nullptr, nullptr, " - CANCELED"}},
    {{"ОФЕРТА", nullptr, nullptr, " - АНУЛИРАНА"}, {"OFFER", nullptr, nullptr, " - CANCELED"}},
    {{"ПОРЪЧКА", nullptr, nullptr, " - АНУЛИРАНА"}, {"ORDER", nullptr, nullptr, " - CANCELED"}},
    {{"КВИТАНЦИЯ", nullptr, nullptr, " - АНУЛИРАНА"}, {"RECEIPT", nullptr, nullptr, " - CANCELED"}},
    {{"СКЛАДОВА РАЗПИСКА", nullptr, nullptr, " - АНУЛИРАНА"}, {"WAREHOUSE RECEIPT", nullptr, nullptr, " - CANCELED"}},
    {{"ТЪРГОВСКИ ДОКУМЕНТ", nullptr, nullptr, " - АНУЛИРАН"}, {"TRADE DOCUMENT", nullptr, nullptr, " - CANCELED"}},
}};

// Printed payment methods by the index of the payment box.
const std::array<std::pair<const char *, const char *>, 19> PaymentMethodTexts = {{
    {"В БРОЙ", "CASH"},
    {"ПО БАНКОВ ПЪТ", "BANK WIRE"},
    {"POS / КАРТА", "POS /CARD"},
    {"ЧРЕЗ EPAY.BG", "ePay.bg"},
    {"ЧАСТИЧНО В БРОЙ", "PARTIAL PAYMENT"},
    {"НАСРЕЩНО ПРИХВАЩАНЕ", "OFFSET PAYMENT"},
    {"НАЛОЖЕН ПЛАТЕЖ", "CASH ON DELIVERY"},
    {"ПОЩЕНСКИ ПАРИЧЕН ПРЕВОД", "MONEY TRANSFER"},
    {"PAYPAL", "PAYPAL"},
    {"myPOS", "myPOS"},
    {"Paysera", "Paysera"},
    {"ВИРТУАЛЕН POS", "ВИРТУАЛЕН POS"},
    {"Stripe", "Stripe"},
    {"Комбинирано", "Комбинирано"},
    {"Amazon Pay", "Amazon Pay"},
    {"Apple Pay", "Apple Pay"},
    {"Google Pay", "Google Pay"},
    {"Споразумение за онлайн продажби", "Споразумение за онлайн продажби"},
    {"На изплащане", "На изплащане"},
}};

// fillNullVat compares the stored note with this text exactly. Only an exact match is swapped for
// StatutoryNullVatEN on an English print.
const QString StatutoryNullVatBG = u"Неначислен ДДС съгласно чл.113 ал.9 от ЗДДС"_s;
const QString StatutoryNullVatEN = u"VAT not included according to article 113, paragraph 9 from the LVAT."_s;

// These three kinds get the attached-document line, the tax-event date and the folding of
// discounts into prices.
bool isInvoiceKind(TBrisolType kind)
{
    return kind == btInvoice || kind == btCredit || kind == btDebit;
}

// The rate as the VAT box shows it: "20%", " 0%" (a blank in front of one character).
QString vatRateCaption(const QString &rate)
{
    // Keeps the caption width for one-digit rates: "20" gives "20%", "0" gives " 0%", and an empty
    // rate gives just "%".
    return (rate.size() == 1 ? u" "_s : QString()) + rate + u'%';
}

// A number of the document, or PrintError with `what` when the text is none.
double parseOrFail(const QString &text, const QString &what)
{
    // The initial 0 is never returned on failure, because a failed parse throws.
    double value = 0;
    if (!TryParseNumber(text, value))
        throw PrintError(what);
    return value;
}

// The company number names the logo file; only a plain file name is looked up, so a
// setting cannot point the print at a file elsewhere.
bool isPlainFileName(const QString &name)
{
    // The name is appended directly to DataFolder in loadLogo. Rejecting separators, NUL, "." and
    // ".." keeps the looked-up file inside that folder.
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/')
        && !name.contains(u'\\') && !name.contains(QChar(0));
}

} // namespace

// S is left untouched for a kind outside the table. Callers pass an empty string, so an unknown
// kind yields an empty key, which fillReason checks for. Kinds 4 and 8 both map to "receipt", so
// they share the PDF prefix and the reason text file.
void DocTypeFileKey(TBrisolType ADocType, QString &S)
{
    static const std::array<const char *, 11> keys = {"invoice", "credit", "debit", "proforma", "receipt", "protocol",
                                                      "offer", "order", "receipt", "wreceipt", "tradedocument"};
    if (ADocType >= 0 && ADocType < int(keys.size()))
        S = QString::fromUtf8(keys[ADocType]);
}

// Example: an invoice copy becomes "invoice-<number10>-<date>-<eik>-copy.pdf". An unknown kind
// gives an empty key, so the name starts with '-'.
QString DocumentPdfFileName(TBrisolType ADocType, const Document &Doc, const QString &Suffix)
{
    QString key;
    DocTypeFileKey(ADocType, key);
    return key + u'-' + DocumentNumber10(Doc.number) + u'-' + Doc.date + u'-' + Doc.client.eik + Suffix + u".pdf"_s;
}

// As in DocTypeFileKey, an out-of-range kind leaves S as the caller passed it.
void DocTypeTitle(TBrisolType ADocType, QString &S)
{
    static const std::array<const char *, 11> titles = {"Фактура", "Кредитно известие", "Дебитно известие",
                                                        "Проформа-фактура", "Стокова разписка", "Протокол",
                                                        "Оферта", "Поръчка", "Квитанция", "Складова разписка",
                                                        "Търговски документ"};
    if (ADocType >= 0 && ADocType < int(titles.size()))
        S = QString::fromUtf8(titles[ADocType]);
}

// Fails with a PrintError naming only the file, not its folder. Every line gets "\r\n", including
// the last, so a one-line file yields "line\r\n" and an empty file yields an empty Text. Text is
// assigned only after a successful read.
void LoadTextFromFile(const QString &FileName, QString &Text)
{
    TextFile file;
    QString error;
    if (!readTextFile(FileName, file, &error))
        throw PrintError(u"Файлът „%1“ не може да бъде прочетен: %2"_s.arg(QFileInfo(FileName).fileName(), error));
    QString out;
    for (const QString &line : std::as_const(file.lines))
        out += line + u"\r\n"_s;
    Text = out;
}

// ---------------------------------------------------------------------------------------

report::ReportText *TDocPrint::memo(const QString &name) const
{
    // The setters below check this lookup first, so a template without a named object is filled
    // without error.
    return FindMemo(name);
}

// Does nothing when the template has no such text object, including one already removed by
// remove().
void TDocPrint::setText(const QString &name, const QString &text) const
{
    if (report::ReportText *m = memo(name))
        m->text = text;
}

void TDocPrint::append(const QString &name, const QString &text) const
{
    // The presence check keeps AppendMemoText from being reached for an object the template lacks.
    if (memo(name))
        AppendMemoText(name, text);
}

void TDocPrint::setVisible(const QString &name, bool visible) const
{
    // Looks up any report object, not only text, so lines, shapes and pictures can be hidden too.
    if (!DocReport)
        return;
    if (report::ReportObject *o = DocReport->findObject(name))
        o->visible = visible;
}

void TDocPrint::remove(const QString &name) const
{
    // Removal differs from hiding: afterwards memo() and findObject() find nothing, so every later
    // setText, append or setVisible on that name is a no-op.
    if (DocReport)
        DocReport->removeObject(name);
}

// Resets the per-document state, picks and loads the template, then fills it in a fixed order. It
// returns false when the template does not load or a step throws PrintError; that error is shown
// to the user and leaves the template partly filled.
bool TDocPrint::Execute(TBrisolType ADocType, const Document &Doc)
{
    // 1. Start.
    FRowIndex = 0;
    FRowCounter = 1;
    FDocType = ADocType;
    FCurrencyFixing = 1;
    // Kept so fillTotals derives the same print mode that chose the template below.
    FInvoiceCurrencyId = Doc.printCurrency;
    FReceiver.clear();
    const bool english = FLanguage == plEN;

    // 2. Number.
    const QString number10 = DocumentNumber10(Doc.number);

    // 3. Template.
    const int printMode = EffectivePrintMode(SystemOptions.PrintMode, Doc.printCurrency);
    // Modes 1 and 2 are the two-currency modes. Only Bulgarian templates have a _MULTI form.
    // Example: Bulgarian, barcodes on, mode 1 loads "REP_DOCUMENT_BARCODE_2_MULTI".
    const bool twoCurrencies = printMode == 1 || printMode == 2;
    QString name;
    if (english)
        name = OptionFlags.PrintBarcodes ? u"REP_DOCUMENT_EN_BARCODE_2"_s : u"REP_DOCUMENT_EN_2"_s;
    else
        name = (OptionFlags.PrintBarcodes ? u"REP_DOCUMENT_BARCODE_2"_s : u"REP_DOCUMENT_2"_s) + (twoCurrencies ? u"_MULTI"_s : QString());
    // No message is shown here; the caller only sees false.
    if (!LoadTemplate(name))
        return false;

    // Clears the units table fillRows builds on every way out of Execute, including a successful
    // return. Rows copy their unit text into MeasureForPrint, so printing does not need the table.
    struct MeasuresGuard {
        TDocPrint &p;
        ~MeasuresGuard() { p.FMeasures.reset(); }
    } measuresGuard{*this};

    // Only PrintError is caught here; any other exception leaves Execute, with the guard still
    // clearing FMeasures.
    try {
        // 4. PDF file name.
        QString key;
        DocTypeFileKey(ADocType, key);
        // Only invoices get the "-original"/"-copy" suffix; every other kind gets none.
        FPDFExport->fileName = DocumentPdfFileName(
            ADocType, Doc, ADocType == btInvoice ? (FOriginal ? u"-original"_s : u"-copy"_s) : QString());

        // 5. Logo.
        loadLogo();

        // 6.-8. Number, dates, title and what the kind changes.
        fillHeader(ADocType, Doc, number10);
        // Must run before the steps below. For the trade document it removes objects that later
        // steps then skip, because their lookups find nothing.
        fillKindRules(ADocType, Doc);

        // 9. PDF subject.
        FPDFExport->subject = u"PDF "_s + key + u" за "_s + Doc.client.name;

        // 10. Place and client.
        fillParties(Doc);
        // 11. Reason.
        fillReason(ADocType, Doc);
        // 12. Payment note (the trade document has lost its object).
        if (!Doc.paymentNote.isEmpty() && memo(u"memPaymentNote"_s)) {
            setText(u"memPaymentNote"_s, (english ? u"Additional Comments: "_s : u"Допълнителни пояснения: "_s) + Doc.paymentNote);
            setVisible(u"memPaymentNote"_s, true);
        }
        // The trade document's total, VAT and payment objects were removed in step 8.5, so these
        // three steps are skipped for it.
        if (ADocType != btTradeDocument) {
            fillNullVat(Doc);          // 13.
            fillTotals(Doc);           // 14.
            fillPayment(ADocType, Doc); // 15.
        }
        // 16. Receiver and issuer.
        FReceiver = english && !Doc.client.receiver.isEmpty() ? TransliterateToLatin(Doc.client.receiver) : Doc.client.receiver;
        setText(u"memReceiver"_s, FReceiver);
        if (english)
            setText(u"memCreator"_s, !SystemOptions.CompanyCreatorEN.isEmpty() ? SystemOptions.CompanyCreatorEN
                                                                             : TransliterateToLatin(SystemOptions.CompanyCreator));
        else
            setText(u"memCreator"_s, SystemOptions.CompanyCreator);
        // 17. Payment term.
        if (ADocType == btInvoice || ADocType == btProinvoice)
            fillPaymentTerm(Doc);
        // 18. Company.
        fillCompany();
        // 19. Printed rows.
        fillRows(ADocType, Doc);
    } catch (const PrintError &e) {
        // The template stays partly filled at this point.
        ShowSysMessage(e.text());
        return false;
    }

    // 20. Row handler.
    if (report::ReportText *price = memo(u"memAPrice"_s))
        m_priceBandHigh = price->bandHigh;
    // Installed last, and only on success, so rows are handled only in a fully filled report. The
    // lambda captures this, so the TDocPrint must outlive printing.
    DocReport->beforePrint = [this](report::ReportObject *object, int row) { ReportBeforePrint(object, row); };
    return true;
}

void TDocPrint::loadLogo()
{
    // The logo is "<DataFolder><company number>.jpg". A missing file, a non-plain name or no
    // picture object named imgLogo silently prints without a logo.
    if (!isPlainFileName(SystemOptions.CompanyNumber))
        return;
    const QString path = DataFiles.DataFolder + SystemOptions.CompanyNumber + u".jpg"_s;
    if (!QFileInfo(path).isFile())
        return;
    // imgLogo must be a picture object; any other object type is treated like no logo.
    auto *logo = dynamic_cast<report::ReportPicture *>(DocReport->findObject(u"imgLogo"_s));
    if (!logo)
        return;
    QImage image(path);
    // An unreadable image is logged and skipped rather than failing the print.
    if (image.isNull()) {
        qWarning("The logo %s cannot be read; the document prints without it", qPrintable(path));
        return;
    }
    // The picture prints at its own size, but never larger than the place the template
    // keeps for it: a bigger one is printed at a finer resolution, so it neither covers
    // the supplier's block nor runs off the page.
    const QSizeF room = logo->box.size();
    // Dots per millimetre, so the sizes below are in millimetres. An image without a resolution is
    // taken as 96 dpi, about 3.78 dots/mm.
    const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() / 1000.0 : 96 / 25.4;
    const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() / 1000.0 : 96 / 25.4;
    // Example: 600×300 px at 11811 dots/m (11.811 dots/mm) is 50.8×25.4 mm. In a 40×30 box it is
    // scaled to 40×20, keeping its aspect ratio.
    QSizeF size(image.width() / dpmX, image.height() / dpmY);
    if (size.width() > room.width() || size.height() > room.height())
        size = size.scaled(room, Qt::KeepAspectRatio);
    // Continuing the example, 600 px over 40 mm gives 15000 dots per metre. The image's own size
    // now equals the box, so it prints exactly there.
    image.setDotsPerMeterX(qRound(image.width() / size.width() * 1000));
    image.setDotsPerMeterY(qRound(image.height() / size.height() * 1000));
    logo->image = image;
    logo->visible = true;
    logo->box.setSize(size);
    // Without a title band the logo keeps its template position, only resized.
    if (FindBand(u"bndTitle"_s)) {
        // At the right edge of the title band, the template routine's margin included.
        const double bandWidth = DocReport->page.width - DocReport->page.left - DocReport->page.right;
        // The margin is 10 px at 96 dpi, about 2.65 mm, taken from the usable page width.
        logo->box.moveLeft(bandWidth - logo->box.width() - 10 * 25.4 / 96);
    }
}

void TDocPrint::fillHeader(TBrisolType kind, const Document &doc, const QString &number10)
{
    const bool english = FLanguage == plEN;
    // 6. Number and issue date.
    setText(u"memInvoiceNumber"_s, number10);
    // The date is appended after the template's label, with " г." only on Bulgarian prints.
    append(u"memInvoiceDate"_s, u' ' + doc.date + (english ? QString() : u" г."_s));

    // 7. Title of the file and of the report.
    QString kindName;
    DocTypeTitle(kind, kindName);
    // For an unknown kind kindName stays empty, so the title starts with " № ".
    const QString title = u"%1 № %2 от %3"_s.arg(kindName, number10, SystemOptions.CompanyName);
    FPDFExport->title = title;
    DocReport->name = title;
}

void TDocPrint::fillKindRules(TBrisolType kind, const Document &doc)
{
    const bool english = FLanguage == plEN;

    // 8.1 The line naming the document this one refers to.
    if (isInvoiceKind(kind)) {
        const QString attached = doc.attachedDoc;
        // "0" counts as no attached document. An invoice kind without one leaves memProinvoice as
        // the template has it.
        if (!attached.isEmpty() && attached != u"0"_s) {
            const QString a10 = DocumentNumber10(attached);
            QString line;
            // Credit and debit notes refer to an invoice; a plain invoice gets the proforma
            // wording. English uses one form for all three kinds.
            if (english)
                line = u"from doc.№"_s + a10 + u" / "_s + doc.attachedDocDate;
            else if (kind == btCredit || kind == btDebit)
                line = u"към факт.№ "_s + a10 + u" от "_s + doc.attachedDocDate + u" г."_s;
            else
                line = u"към пр. № "_s + a10 + u" от "_s + doc.attachedDocDate + u" г."_s;
            setText(u"memProinvoice"_s, line);
            setVisible(u"memProinvoice"_s, true);
        }
    } else {
        setVisible(u"memProinvoice"_s, false);
    }

    // 8.2 Document-type line.
    if (kind >= 0 && kind < int(KindLineTable.size())) {
        const KindLine &line = english ? KindLineTable[kind].en : KindLineTable[kind].bg;
        QString text = line.title ? QString::fromUtf8(line.title)
                                  : QString::fromUtf8(english ? DocTitlesEN[kind] : DocTitlesBG[kind]);
        if (line.original)
            text += QString::fromUtf8(FOriginal ? line.original : line.copy);
        // Example: a Bulgarian invoice copy that is cancelled prints "ФАКТУРА - КОПИЕ -
        // АНУЛИРАНА".
        if (doc.cancelled)
            text += QString::fromUtf8(line.cancelled);
        setText(u"memInvoiceType"_s, text);
    }

    // 8.3 Tax-event date.
    if (isInvoiceKind(kind))
        append(u"memEventDate"_s, u' ' + doc.eventDate + (english ? QString() : u" г."_s));
    else if (kind != btTradeDocument)
        setVisible(u"memEventDate"_s, false);

    // 8.4 Documents without prices.
    if (!FWithPrices && kind >= btProtocol && kind <= btWReceipt)
        for (const QString &name : {u"memSum"_s, u"memDDS"_s, u"memAll"_s, u"memAPrice"_s, u"memASum"_s})
            setVisible(name, false);

    // 8.5 Trade document.
    if (kind == btTradeDocument)
        fillTradeDocument();
}

void TDocPrint::fillTradeDocument()
{
    // These are removed rather than hidden, so the later steps that would fill them do nothing.
    for (const QString &name : {u"memNullValue"_s, u"memEventDate"_s, u"memPayment"_s, u"memPaymentMethod"_s})
        remove(name);
    // The price and sum column headings get the trade document's own labels.
    setText(u"memArticlePrice"_s, u"ПАРТИДА"_s);
    setText(u"memArticleSum"_s, u"ГОДНОСТ"_s);
    for (const QString &name : {u"Line9"_s, u"Line10"_s, u"Line11"_s, u"Line14"_s, u"Shape1"_s, u"Memo7"_s})
        remove(name);
    // The two-currency templates carry a second total, its rate and their divider in the
    // same totals box: they go with it, or a zero total would print under the rows.
    for (const QString &name : {u"Line13"_s, u"lblFixing"_s, u"memAll2"_s})
        remove(name);
    // The VAT caption is only hidden, so it stays in the report but does not print.
    setVisible(u"memDDSPercent"_s, false);
    remove(u"Memo9"_s);
    for (const QString &name : {u"memAPrice"_s, u"memASum"_s})
        if (report::ReportText *m = memo(name))
            m->hAlign = report::HAlign::Center;
    // The invoice-number label becomes a centred, wrapping caption in place of its template
    // styling.
    if (report::ReportText *n = memo(u"memInvoiceN"_s)) {
        n->wordWrap = true;
        n->text = u"към фактура"_s;
        n->font.size = 11;
        n->hAlign = report::HAlign::Center;
        n->clipped = false;
        n->paragraphGap = 0;
        n->lineSpacing = 0;
    }
    if (report::ReportText *r = memo(u"memReason"_s)) {
        r->box.moveTop(0.3);
        r->visible = true;
        // fillReason runs later. When "<DataFolder>tradedocument.txt" exists and is not empty, its
        // text replaces this setting.
        r->text = SystemOptions.TradeDocumentText;
    }
    for (const QString &name : {u"memPayUntil"_s, u"memIBAN"_s, u"memBIC"_s, u"memBank"_s, u"memPaymentNote"_s})
        remove(name);
    // Shrinks the footer, since its totals and payment objects are gone.
    if (report::Band *footer = FindBand(u"bndFooter"_s))
        footer->height = 3;
    // Totals are removed only now; step 8.4 may already have hidden them.
    for (const QString &name : {u"memSum"_s, u"memDDS"_s, u"memAll"_s})
        remove(name);
}

void TDocPrint::fillParties(const Document &doc)
{
    const bool english = FLanguage == plEN;
    const DocumentClient &c = doc.client;
    setText(u"memPlace"_s, doc.place);
    // Each client field is appended after its template label, or the line is hidden when the field
    // is empty.
    if (!c.vat.isEmpty()) {
        append(u"memClientDDS"_s, u' ' + c.vat);
    } else {
        report::ReportText *dds = memo(u"memClientDDS"_s);
        report::ReportText *face = memo(u"memClientFace"_s);
        // With no VAT number, the contact-person line moves up into the VAT line's place so no gap
        // is left.
        if (dds && face)
            face->box.moveTop(dds->box.top());
        setVisible(u"memClientDDS"_s, false);
    }
    if (!c.address.isEmpty())
        append(u"memClientAddress"_s, u' ' + c.address);
    else
        setVisible(u"memClientAddress"_s, false);
    if (!c.face.isEmpty())
        append(u"memClientFace"_s, u' ' + c.face);
    else
        setVisible(u"memClientFace"_s, false);
    if (!c.name.isEmpty()) {
        // The English template's name object gets the name alone, replacing its text; the
        // Bulgarian one keeps its label.
        if (english)
            setText(u"memClientName"_s, c.name);
        else
            append(u"memClientName"_s, u' ' + c.name);
    } else {
        setVisible(u"memClientName"_s, false);
    }
    if (!c.eik.isEmpty())
        append(u"memClientEIK"_s, u' ' + c.eik);
    else
        setVisible(u"memClientEIK"_s, false);
    // The phone line is always hidden.
    setVisible(u"memClientPhone"_s, false);
}

void TDocPrint::fillReason(TBrisolType kind, const Document &doc)
{
    const bool english = FLanguage == plEN;
    // Credit and debit notes print the document's own reason; every other kind reads a reason file
    // named by its key.
    if (kind == btCredit || kind == btDebit) {
        if (!doc.reason.isEmpty()) {
            setVisible(u"memReason"_s, true);
            setText(u"memReason"_s, (english ? u"Declaration Statement: "_s : u"Основание за изменение при известие: "_s) + doc.reason);
        }
        return;
    }
    QString key;
    DocTypeFileKey(kind, key);
    if (key.isEmpty())
        return;
    const QString path = DataFiles.DataFolder + key + u".txt"_s;
    // A missing file leaves memReason as it is. An unreadable one throws PrintError, and the
    // document is not printed.
    if (!QFileInfo::exists(path))
        return;
    QString text;
    LoadTextFromFile(path, text);
    if (text.isEmpty())
        return;
    if (report::ReportText *r = memo(u"memReason"_s)) {
        r->hAlign = report::HAlign::Justify;
        r->font.bold = false;
        r->font.italic = true;
        // The loaded text already ends in "\r\n", so the reason ends with an empty line.
        r->text = text + u"\r\n"_s;
        r->visible = true;
    }
}

void TDocPrint::fillNullVat(const Document &doc)
{
    const bool english = FLanguage == plEN;
    QString text;
    // Only a zero rate with a note prints anything. Otherwise the object is set to an empty text.
    if (IsZeroVatRate(doc.vatRate) && !doc.nullVatNote.isEmpty()) {
        QString n = doc.nullVatNote;
        if (english) {
            if (n == StatutoryNullVatBG)
                n = StatutoryNullVatEN;
            else
                KeepAfterChar(n, u'|');
            text = u"Reason for zero-rate or non-taxation: "_s + n;
        } else {
            KeepBeforeChar(n, u'|');
            text = u"Основание за нулева ставка или неначисляване на ДДС: "_s + n;
        }
    }
    setText(u"memNullValue"_s, text);
}

void TDocPrint::fillTotals(const Document &doc)
{
    const bool english = FLanguage == plEN;
    const QString cur = GetCurrencySymbol(FLanguage);
    const TotalsCaptions totals = doc.totals();
    setText(u"memSum"_s, totals.net + u' ' + cur);
    setText(u"memDDS"_s, totals.vat + u' ' + cur);
    // A total that is not a number stops the print with this message. Net and VAT captions are
    // printed as given.
    const double total = parseOrFail(totals.total, u"Общата сума „%1“ не е число. Документът не е отпечатан."_s.arg(totals.total));
    const QString rate = vatRateCaption(doc.vatRate);
    setText(u"memDDSPercent"_s, english ? u"VAT ("_s + rate + u"):"_s : u"ДДС ("_s + rate + u"):"_s);
    // The total is reprinted with two decimals, and that text is what is converted for the second
    // currency.
    const QString all = FormatTwoDecimals(total);
    setText(u"memAll"_s, all + u' ' + cur);
    const int printMode = EffectivePrintMode(SystemOptions.PrintMode, FInvoiceCurrencyId);
    // The second total is printed only on Bulgarian prints in modes 1 and 2, using the same mode
    // that chose the _MULTI template. Mode 1 gets " €  ", mode 2 " лв.".
    if (!english && (printMode == 1 || printMode == 2)) {
        QString second;
        ConvertToSecondCurrency(all, second, printMode);
        setText(u"memAll2"_s, second + (printMode == 1 ? u" €  "_s : u" лв."_s));
    }
}

void TDocPrint::fillPayment(TBrisolType kind, const Document &doc)
{
    const bool english = FLanguage == plEN;
    // Receipts, protocols and offers print no payment method.
    if (kind == btReceipt || kind == btProtocol || kind == btOffer) {
        setVisible(u"memPaymentMethod"_s, false);
        setVisible(u"memPayment"_s, false);
        return;
    }
    const int method = doc.paymentMethod;
    const bool known = method >= 0 && method < int(PaymentMethodTexts.size());
    // An index outside the table prints the bank-transfer text. Example: method 0 prints the cash
    // text and returns; method 25 prints the bank-transfer text and the bank lines.
    const auto &texts = PaymentMethodTexts[known ? method : pmBankTransfer];
    setText(u"memPaymentMethod"_s, QString::fromUtf8(english ? texts.second : texts.first));
    if (known && method != pmBankTransfer)
        return;
    // On English prints the company's English bank details win when set; otherwise the document's
    // own are used.
    const QString bank = english && !SystemOptions.CompanyBANKEN.isEmpty() ? SystemOptions.CompanyBANKEN : doc.bank;
    const QString iban = english && !SystemOptions.CompanyIBANEN.isEmpty() ? SystemOptions.CompanyIBANEN : doc.iban;
    const QString bic = english && !SystemOptions.CompanyBICEN.isEmpty() ? SystemOptions.CompanyBICEN : doc.bic;
    append(u"memBank"_s, u' ' + bank);
    setVisible(u"memBank"_s, true);
    append(u"memIBAN"_s, u' ' + FormatIBAN(iban));
    setVisible(u"memIBAN"_s, true);
    append(u"memBIC"_s, u' ' + bic);
    setVisible(u"memBIC"_s, true);
}

void TDocPrint::fillPaymentTerm(const Document &doc)
{
    // Without a term the object stays hidden as in the template; English prints translate the term
    // first.
    QString term = doc.paymentUntil;
    if (term.isEmpty())
        return;
    if (FLanguage == plEN)
        term = PaymentTermToEnglish(term);
    append(u"memPayUntil"_s, u' ' + term);
    setVisible(u"memPayUntil"_s, true);
}

void TDocPrint::fillCompany()
{
    const TSystemOptions &o = SystemOptions;
    // Bulgarian prints append each company field after its template label.
    if (FLanguage != plEN) {
        append(u"memCompanyName"_s, u' ' + o.CompanyName);
        append(u"memCompanyAddress"_s, u' ' + o.CompanyAddress);
        append(u"memCompanyEIK"_s, u' ' + o.CompanyNumber);
        const bool ddsShown = !o.CompanyVATNumber.isEmpty();
        if (ddsShown)
            append(u"memCompanyDDS"_s, u' ' + o.CompanyVATNumber);
        else
            setVisible(u"memCompanyDDS"_s, false);
        if (!o.CompanyFace.isEmpty()) {
            append(u"memCompanyFace"_s, u' ' + o.CompanyFace);
            report::ReportText *dds = memo(u"memCompanyDDS"_s);
            report::ReportText *face = memo(u"memCompanyFace"_s);
            // The contact-person line moves up into the VAT line's place only when that line is
            // hidden.
            if (!ddsShown && dds && face)
                face->box.moveTop(dds->box.top());
        } else {
            setVisible(u"memCompanyFace"_s, false);
        }
        setVisible(u"memCompanyPhone"_s, false);
        return;
    }
    // English replaces the name text entirely, even when CompanyNameEN is empty. Missing English
    // address and contact fields fall back to transliterations.
    setText(u"memCompanyName"_s, o.CompanyNameEN);
    append(u"memCompanyAddress"_s, u' ' + (!o.CompanyAddressEN.isEmpty() ? o.CompanyAddressEN : TransliterateToLatin(o.CompanyAddress)));
    if (!o.CompanyFaceEN.isEmpty())
        append(u"memCompanyFace"_s, u' ' + o.CompanyFaceEN);
    else if (!o.CompanyFace.isEmpty())
        append(u"memCompanyFace"_s, u' ' + TransliterateToLatin(o.CompanyFace));
    else
        setVisible(u"memCompanyFace"_s, false);
    append(u"memCompanyEIK"_s, u' ' + o.CompanyNumber);
    if (!o.CompanyVATNumber.isEmpty())
        append(u"memCompanyDDS"_s, u' ' + o.CompanyVATNumber);
    else
        setVisible(u"memCompanyDDS"_s, false);
    // The company phone is always hidden.
    setVisible(u"memCompanyPhone"_s, false);
}

void TDocPrint::fillRows(TBrisolType kind, const Document &doc)
{
    const bool english = FLanguage == plEN;
    // The units of the interface language, by their short names.
    FMeasures = std::make_unique<TIDList>();
    for (const MeasureItem &item : MeasureItems(MeasuresTable(doc.language), english ? 0 : mmLoadForPrint))
        FMeasures->appendNew(item.id, item.text);

    // A rate VatRateValue cannot read counts as 0, so prices are taken as net.
    const double vat = VatRateValue(doc.vatRate).value_or(0);
    int index = 0;
    for (const DocumentRow &r : doc.rows) {
        ++index;
        auto row = std::make_unique<TArticleObject>();
        row->Name = r.name;
        row->MeasureID = r.measureID;
        row->MeasureForPrint = english ? MeasureNameEN(r.measureID) : NameByID(*FMeasures, r.measureID);
        // A unit the interface language's table lacks prints as the row shows it: by its
        // name in the other table.
        if (!english && row->MeasureForPrint.isEmpty())
            if (const std::optional<MeasureItem> unit = MeasureItemOfAnyTable(r.measureID, 0))
                row->MeasureForPrint = unit->text;
        if (r.price.isEmpty()) {
            row->Price = 0;
        } else {
            const double price = r.priceValue();
            if (doc.pricesWithVAT && vat != 0) {
                // The net unit price the row takes out of its price with VAT.
                double net = 0;
                // Net price is price × 100 / (rate + 100), passed through a six-digit text.
                // Example: 12.00 at a rate of 20 gives 10. A result that cannot be read back
                // becomes 0.
                row->Price = TryParseNumber(FormatFloatDigits(6, price * 100 / (vat + 100)), net) ? net : 0;
            } else {
                row->Price = price;
            }
        }
        const QString quantity = r.quantity.trimmed();
        // An empty quantity is 0. Any other text that is not a number stops the print, naming the
        // row by its 1-based index.
        row->Quantity = quantity.isEmpty() ? 0
                                           : parseOrFail(quantity, u"Ред %1: количеството „%2“ не е число. Документът не е отпечатан."_s
                                                                       .arg(index)
                                                                       .arg(r.quantity));
        const QString discount = r.discount.trimmed();
        row->Discount = discount.isEmpty() ? 0
                                           : parseOrFail(discount, u"Ред %1: отстъпката „%2“ не е число. Документът не е отпечатан."_s
                                                                       .arg(index)
                                                                       .arg(r.discount));
        // Example: price 10 with discount 15 becomes 8.5, rounded to CurrencyDecimals, and the
        // discount is cleared so it is not applied twice. This happens only for invoice kinds with
        // the option on and a discount given.
        if (!discount.isEmpty() && OptionFlags.IncludeDiscountInPriceInvoice && isInvoiceKind(kind)) {
            row->Price = RoundToDigits(AppFormatSettings.CurrencyDecimals, true, row->Price - row->Price * row->Discount / 100);
            row->Discount = 0;
        }
        row->Barcode = r.barcode;
        const QStringList pieces = row->Name.split(u'@');
        // A name of three or more '@' pieces yields name, account and expiration, and later pieces
        // are dropped. One or two pieces keep the whole text as the name.
        if (pieces.size() >= 3) {
            row->Name = pieces[0];
            row->Account = pieces[1];
            row->Expiration = pieces[2];
        }
        const QString line = row->Name;
        FRows.append(line, std::move(row));
    }
    // The master band prints as many rows as FRows holds.
    if (report::Band *master = FindBand(u"bndMaster"_s))
        master->rowCount = FRows.count();
}
