/*
 * Reads report templates into a Report. The bytes are unpacked through GzipReader when they carry
 * the gzip magic. A streaming XML parser then fills the page setup, the options and the bands with
 * their objects. A last pass rejects repeated names. Parser methods report a failure by storing a
 * message through problem() and returning false up the call chain, and run() turns that message
 * into the caller's error with the line number. readTemplate clears the report whenever any step
 * fails, so a half-read template is never left behind.
 */
#include "printing/report/templateio.h"
#include <QXmlStreamReader>
#include <zlib.h>

namespace report {

bool GzipReader::gunzip(const QByteArray &in, QByteArray &out, QString *error) const
{
    out.clear();
    // Input shorter than two bytes or without the magic is passed through unchanged, so plain XML
    // templates load as well.
    if (in.size() < 2 || uchar(in[0]) != 0x1f || uchar(in[1]) != 0x8b) {
        out = in;
        return true;
    }
    z_stream zs{};
    // Adding 16 to the window bits makes zlib expect and check a gzip header and trailer rather
    // than a raw zlib stream.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) {
        if (error)
            *error = QStringLiteral("zlib cannot start");
        return false;
    }
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    zs.avail_in = uInt(in.size());
    char buf[65536];
    int rc = Z_OK;
    // Each round inflates into the same 64 KiB buffer and appends what it produced. The loop ends
    // on the stream's end marker or on any error code.
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_OK || rc == Z_STREAM_END)
            out.append(buf, qsizetype(sizeof buf - zs.avail_out));
        // All input was consumed and the output buffer was not filled, yet no end marker came.
        // Another round could not progress, so the loop ends here as damaged.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)
            rc = Z_DATA_ERROR; // the stream ends before its end marker
    }
    inflateEnd(&zs);
    // Any result other than a complete stream clears out, so a caller never sees partial data.
    if (rc != Z_STREAM_END) {
        if (error)
            *error = QStringLiteral("damaged gzip stream");
        out.clear();
        return false;
    }
    return true;
}

namespace {

bool parseDouble(const QString &s, double &v)
{
    bool ok = false;
    v = s.trimmed().toDouble(&ok);
    return ok;
}

bool parseBox(const QString &s, QRectF &box)
{
    // Expects "x,y,width,height", for example "10, 2.5,40,6" giving QRectF(10, 2.5, 40, 6). box is
    // assigned only after all four numbers have parsed.
    const QStringList parts = s.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    double v[4];
    for (int i = 0; i < 4; ++i)
        if (!parseDouble(parts[i], v[i]))
            return false;
    box = QRectF(v[0], v[1], v[2], v[3]);
    return true;
}

bool flag(const QXmlStreamAttributes &a, const char *name, bool def)
{
    const QString v = a.value(QLatin1String(name)).toString();
    // A missing or empty attribute gives the default. Otherwise only "1" or "true" counts as true,
    // so "yes" gives false even when the default is true.
    if (v.isEmpty())
        return def;
    return v == QLatin1String("1") || v == QLatin1String("true");
}

class Parser {
public:
    Parser(Report &r, const QByteArray &xml) : rep(r), xr(xml) {}

    bool run(QString *error)
    {
        // The first element must be <report>. The loop below then reads its children until
        // </report>, and readNextStartElement returns false at that end tag.
        if (!xr.readNextStartElement() || xr.name() != QLatin1String("report"))
            return refuse(QStringLiteral("not a report template"), error);
        rep.name = xr.attributes().value(QLatin1String("name")).toString();
        while (xr.readNextStartElement()) {
            const auto n = xr.name();
            bool ok = true;
            if (n == QLatin1String("page"))
                ok = readPage();
            else if (n == QLatin1String("options"))
                ok = readOptions();
            else if (n == QLatin1String("band"))
                ok = readBand();
            else
                xr.skipCurrentElement();
            if (!ok)
                return refuse(m_problem, error);
        }
        // Catches malformed XML that ended the loop early, which no reader method reported.
        if (xr.hasError())
            return refuse(xr.errorString(), error);
        return true;
    }

private:
    bool refuse(const QString &why, QString *error)
    {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(xr.lineNumber()).arg(why);
        return false;
    }
    bool problem(const QString &why)
    {
        m_problem = why;
        return false;
    }

    bool readFont(const QXmlStreamAttributes &a, FontSpec &f)
    {
        // Only attributes that are present change the family and size.
        if (a.hasAttribute(QLatin1String("font")))
            f.family = a.value(QLatin1String("font")).toString();
        if (a.hasAttribute(QLatin1String("size")) && !parseDouble(a.value(QLatin1String("size")).toString(), f.size))
            return problem(QStringLiteral("bad font size"));
        const QString style = a.value(QLatin1String("style")).toString();
        // The style letters may appear in any order, e.g. "BI" sets both. A missing style clears
        // both flags rather than keeping the defaults.
        f.bold = style.contains(QLatin1Char('B'));
        f.italic = style.contains(QLatin1Char('I'));
        return true;
    }

    bool readPage()
    {
        const auto a = xr.attributes();
        PageSetup &p = rep.page;
        // keys and vals are parallel arrays and must stay in the same order. A value that fails to
        // parse stops the whole read.
        const char *keys[] = {"width", "height", "left", "right", "top", "bottom"};
        double *vals[] = {&p.width, &p.height, &p.left, &p.right, &p.top, &p.bottom};
        for (int i = 0; i < 6; ++i)
            if (a.hasAttribute(QLatin1String(keys[i])) && !parseDouble(a.value(QLatin1String(keys[i])).toString(), *vals[i]))
                return problem(QStringLiteral("bad page %1").arg(QLatin1String(keys[i])));
        if (!readFont(a, p.font))
            return false;
        p.printOnPreviousPage = flag(a, "print-on-previous-page", false);
        // Consumes up to </page> so that run() continues with the next sibling.
        xr.skipCurrentElement();
        return true;
    }

    bool readOptions()
    {
        const auto a = xr.attributes();
        ReportOptions &o = rep.options;
        o.showPrintDialog = flag(a, "show-print-dialog", true);
        o.printer = a.value(QLatin1String("printer")).toString();
        // toInt gives 0 for text that is not a number.
        o.copies = a.hasAttribute(QLatin1String("copies")) ? a.value(QLatin1String("copies")).toInt() : 1;
        double z = 1;
        // An unreadable zoom keeps the current value instead of failing the template.
        if (a.hasAttribute(QLatin1String("preview-zoom")) && parseDouble(a.value(QLatin1String("preview-zoom")).toString(), z))
            o.previewZoom = z;
        // Space-separated names with empty parts dropped, so "print  zoom" gives two entries.
        o.previewButtons = a.value(QLatin1String("preview-buttons")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (a.hasAttribute(QLatin1String("pages-per-sheet")))
            o.pagesPerSheet = std::max(1, a.value(QLatin1String("pages-per-sheet")).toInt());
        xr.skipCurrentElement();
        return true;
    }

    bool readBand()
    {
        const auto a = xr.attributes();
        Band b;
        b.name = a.value(QLatin1String("name")).toString();
        const QString kind = a.value(QLatin1String("kind")).toString();
        // The kind is required; a missing attribute compares as empty and is refused as unknown.
        if (kind == QLatin1String("title"))
            b.kind = BandKind::ReportTitle;
        else if (kind == QLatin1String("header"))
            b.kind = BandKind::Header;
        else if (kind == QLatin1String("master"))
            b.kind = BandKind::MasterData;
        else if (kind == QLatin1String("footer"))
            b.kind = BandKind::Footer;
        else if (kind == QLatin1String("summary"))
            b.kind = BandKind::ReportSummary;
        else
            return problem(QStringLiteral("unknown band kind \"%1\"").arg(kind));
        // The height is required too, since an empty value fails to parse. Negative heights are
        // refused.
        if (!parseDouble(a.value(QLatin1String("height")).toString(), b.height) || b.height < 0)
            return problem(QStringLiteral("bad band height"));
        b.stretches = flag(a, "stretches", true);
        b.rowCount = a.hasAttribute(QLatin1String("rows")) ? a.value(QLatin1String("rows")).toInt() : 1;
        b.keepHeader = flag(a, "keep-header", false);
        b.keepFooter = flag(a, "keep-footer", false);
        // Each child element is one object, and the loop stops at </band>. The band is added to
        // the report only after all its objects have been read.
        while (xr.readNextStartElement()) {
            std::unique_ptr<ReportObject> o;
            if (!readObject(o))
                return false;
            if (o)
                b.objects.push_back(std::move(o));
        }
        if (xr.hasError())
            return problem(xr.errorString());
        rep.bands.push_back(std::move(b));
        return true;
    }

    bool readObject(std::unique_ptr<ReportObject> &out)
    {
        // The attributes are taken first because readElementText below moves the reader past this
        // element.
        const auto a = xr.attributes();
        const auto n = xr.name();
        if (n == QLatin1String("text")) {
            auto t = std::make_unique<ReportText>();
            if (!readFont(a, t->font))
                return false;
            const QString al = a.value(QLatin1String("align")).toString();
            t->hAlign = al == QLatin1String("right") ? HAlign::Right
                : al == QLatin1String("center")      ? HAlign::Center
                : al == QLatin1String("justify")     ? HAlign::Justify
                                                     : HAlign::Left;
            const QString va = a.value(QLatin1String("valign")).toString();
            t->vAlign = va == QLatin1String("center") ? VAlign::Center
                : va == QLatin1String("bottom")       ? VAlign::Bottom
                                                      : VAlign::Top;
            t->wordWrap = flag(a, "wrap", true);
            t->grows = flag(a, "grows", false);
            t->boxed = flag(a, "boxed", false);
            t->clipped = flag(a, "clip", true);
            t->allowTags = flag(a, "tags", false);
            if (a.hasAttribute(QLatin1String("fill")))
                t->fill = QColor(a.value(QLatin1String("fill")).toString());
            // Every branch either sets out or returns false, so out is non-null at the common
            // attributes below.
            out = std::move(t);
        } else if (n == QLatin1String("line")) {
            out = std::make_unique<ReportLine>();
        } else if (n == QLatin1String("rect")) {
            auto r = std::make_unique<ReportRect>();
            if (a.hasAttribute(QLatin1String("fill")))
                r->fill = QColor(a.value(QLatin1String("fill")).toString());
            out = std::move(r);
        } else if (n == QLatin1String("picture")) {
            auto p = std::make_unique<ReportPicture>();
            p->autoSize = flag(a, "auto-size", false);
            p->centered = flag(a, "center", false);
            p->beforePrint = a.value(QLatin1String("before-print")).toString();
            out = std::move(p);
        } else if (n == QLatin1String("barcode")) {
            auto b = std::make_unique<ReportBarcode>();
            b->barType = a.hasAttribute(QLatin1String("type")) ? a.value(QLatin1String("type")).toInt() : 5;
            if (a.hasAttribute(QLatin1String("zoom")))
                parseDouble(a.value(QLatin1String("zoom")).toString(), b->zoom);
            if (a.hasAttribute(QLatin1String("ratio")))
                parseDouble(a.value(QLatin1String("ratio")).toString(), b->wideBarRatio);
            b->showText = flag(a, "show-text", false);
            out = std::move(b);
        } else {
            return problem(QStringLiteral("unknown object <%1>").arg(n.toString()));
        }
        // Name and box are required for every kind of object.
        out->name = a.value(QLatin1String("name")).toString();
        if (out->name.isEmpty())
            return problem(QStringLiteral("object without a name"));
        if (!parseBox(a.value(QLatin1String("box")).toString(), out->box))
            return problem(QStringLiteral("bad box of %1").arg(out->name));
        out->visible = flag(a, "visible", true);
        out->printable = flag(a, "printable", true);
        out->bandHigh = flag(a, "band-high", false);
        // Any child element inside an object is an error. The body becomes a text's text or a
        // barcode's value and is dropped for the other kinds.
        const QString body = xr.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xr.hasError())
            return problem(xr.errorString());
        if (out->kind() == ObjectKind::Text)
            static_cast<ReportText *>(out.get())->text = body;
        else if (out->kind() == ObjectKind::Barcode)
            static_cast<ReportBarcode *>(out.get())->value = body;
        return true;
    }

    Report &rep;
    QXmlStreamReader xr;
    QString m_problem;
};

} // namespace

bool readTemplate(Report &into, const QByteArray &bytes, const GzipReader &reader, QString *error)
{
    QByteArray xml;
    // A failed unpack leaves into untouched and keeps the reader's message.
    if (!reader.gunzip(bytes, xml, error))
        return false;
    Parser p(into, xml);
    if (!p.run(error)) {
        into.clear();
        return false;
    }
    // Two objects of one name would make every lookup ambiguous.
    QSet<QString> seen;
    // Names must be unique across the objects of every band. An object also may not share the name
    // of the band it sits in, though it may share the name of another band.
    for (const auto &b : into.bands)
        for (const auto &o : b.objects) {
            if (seen.contains(o->name) || o->name == b.name) {
                if (error)
                    *error = QStringLiteral("duplicate name %1").arg(o->name);
                into.clear();
                return false;
            }
            seen.insert(o->name);
        }
    return true;
}

} // namespace report
