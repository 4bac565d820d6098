// prepare(): lays a filled report out into pages of positioned items.
#include "printing/report/barcode.h"
#include "printing/report/fonts.h"
#include "printing/report/report.h"
#include <QRegularExpression>
#include <QTextCharFormat>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Inner gaps of a text box, as the templates were drawn with (2 px and 1 px at 96 dpi).
constexpr double kGapX = 2 * 25.4 / 96;
constexpr double kGapY = 1 * 25.4 / 96;
constexpr double kEps = 0.01;
constexpr double kPxMm = 25.4 / 96;

struct TextRun {
    QString plain;
    QList<QTextLayout::FormatRange> formats;
};

// The few tags a text may carry (units such as "м<sup>2</sup>"); anything else stays text.
TextRun parseTags(const QString &text, bool allowTags)
{
    TextRun run;
    if (!allowTags) {
        run.plain = text;
        return run;
    }
    static const QRegularExpression tag(QStringLiteral("<(/?)(sup|sub|b|i)>"), QRegularExpression::CaseInsensitiveOption);
    int sup = 0, sub = 0, bold = 0, italic = 0;
    int pos = 0;
    auto addRange = [&](int from, int to) {
        if (to <= from || (!sup && !sub && !bold && !italic))
            return;
        QTextLayout::FormatRange r;
        r.start = from;
        r.length = to - from;
        if (sup)
            r.format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (sub)
            r.format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        if (bold)
            r.format.setFontWeight(QFont::Bold);
        if (italic)
            r.format.setFontItalic(true);
        run.formats << r;
    };
    auto it = tag.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const int start = int(run.plain.size());
        run.plain += text.mid(pos, m.capturedStart() - pos);
        addRange(start, int(run.plain.size()));
        const int delta = m.captured(1).isEmpty() ? 1 : -1;
        const QString name = m.captured(2).toLower();
        int &level = name == QLatin1String("sup") ? sup : name == QLatin1String("sub") ? sub : name == QLatin1String("b") ? bold : italic;
        level = std::max(0, level + delta);
        pos = int(m.capturedEnd());
    }
    const int start = int(run.plain.size());
    run.plain += text.mid(pos);
    addRange(start, int(run.plain.size()));
    return run;
}

struct LaidText {
    std::shared_ptr<QTextLayout> layout;
    double height = 0; // mm, gaps included
    double slack = 0;  // mm the lines may be wider than the inner box
    QString plain;
};

// The templates were measured with screen fonts rounded down to whole pixels (10 pt is
// 13 px, not 13.33), so their texts run about 2.5 % narrower than true outlines. Lines
// break at that much more width, or a label that fitted would wrap out of its box.
constexpr double kScreenFontSlack = 0.025;

LaidText layText(const ReportText &t, const QString &text, double widthMm)
{
    LaidText out;
    TextRun run = parseTags(text, t.allowTags);
    QString s = run.plain;
    // Lines as a string list reads them: one closing break ends the last line and adds
    // no empty line; a second one does.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    out.plain = s;
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_shared<QTextLayout>(s, layoutFont(t.font));
    QTextOption opt;
    opt.setWrapMode(t.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    Qt::Alignment a = Qt::AlignLeft;
    switch (t.hAlign) {
    case HAlign::Left: a = Qt::AlignLeft; break;
    case HAlign::Center: a = Qt::AlignHCenter; break;
    case HAlign::Right: a = Qt::AlignRight; break;
    case HAlign::Justify: a = Qt::AlignJustify; break;
    }
    opt.setAlignment(a);
    layout->setTextOption(opt);
    if (!run.formats.isEmpty())
        layout->setFormats(run.formats);
    layout->setCacheEnabled(true);
    const double innerMm = std::max(0.0, widthMm - 2 * kGapX);
    // Justified lines are stretched to the wrap width, so they keep to the inner box.
    const double wrapMm = t.hAlign == HAlign::Justify ? innerMm : std::min(widthMm, innerMm * (1 + kScreenFontSlack));
    out.slack = wrapMm - innerMm;
    const double innerW = wrapMm * kUnitsPerMm;
    const double extra = t.lineSpacing * kUnitsPerMm;
    double y = 0;
    layout->beginLayout();
    while (!s.isEmpty()) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(innerW);
        line.setPosition(QPointF(0, y));
        y += line.height() + extra;
    }
    layout->endLayout();
    if (layout->lineCount() > 0)
        y -= extra;
    out.height = (s.isEmpty() ? 0 : y / kUnitsPerMm) + 2 * kGapY;
    out.layout = std::move(layout);
    return out;
}

struct BandInstance {
    double height = 0;
    std::vector<PreparedItem> items; // boxes relative to the band's top-left corner
};

struct Placed {
    const ReportObject *obj;
    QRectF box;            // after growing and shifting
    double contentHeight;  // texts: height the text needs; others 0
    LaidText text;
    BarcodeShape barcode;
};

BandInstance layBand(Report &rep, Band &band, int row)
{
    BandInstance inst;
    std::vector<Placed> placed;
    placed.reserve(band.objects.size());
    for (auto &op : band.objects) {
        ReportObject *o = op.get();
        if (band.kind == BandKind::MasterData && rep.beforePrint)
            rep.beforePrint(o, row);
        if (o->kind() == ObjectKind::Picture) {
            auto *p = static_cast<ReportPicture *>(o);
            if (p->autoSize && !p->image.isNull()) {
                const double dpmX = p->image.dotsPerMeterX() > 0 ? p->image.dotsPerMeterX() / 1000.0 : 96 / 25.4;
                const double dpmY = p->image.dotsPerMeterY() > 0 ? p->image.dotsPerMeterY() / 1000.0 : 96 / 25.4;
                p->box.setSize(QSizeF(p->image.width() / dpmX, p->image.height() / dpmY));
            }
            if (!p->beforePrint.isEmpty())
                if (auto routine = Report::routine(p->beforePrint))
                    routine(p);
        }
        if (!o->visible)
            continue;
        Placed pl{o, o->box, 0, {}, {}};
        if (o->kind() == ObjectKind::Text) {
            auto *t = static_cast<ReportText *>(o);
            QString text = t->text;
            if (band.kind == BandKind::MasterData)
                text.replace(QLatin1String("[Line#]"), QString::number(row + 1));
            pl.text = layText(*t, text, o->box.width());
            pl.contentHeight = pl.text.height;
        } else if (o->kind() == ObjectKind::Barcode) {
            auto *b = static_cast<ReportBarcode *>(o);
            // One module is `zoom` screen pixels wide, as the templates were drawn.
            if (!encodeBarcode(b->barType, b->value, b->zoom * kPxMm, b->box.height(), pl.barcode))
                continue; // a value the bar type cannot hold: no barcode on this row
            pl.box.setWidth(pl.barcode.width);
        }
        placed.push_back(std::move(pl));
    }

    // Grow: texts that grow, and band-high texts whose content needs more than the band.
    std::vector<double> growth(placed.size(), 0);
    for (size_t i = 0; i < placed.size(); ++i) {
        const Placed &p = placed[i];
        if (p.obj->kind() != ObjectKind::Text)
            continue;
        const auto *t = static_cast<const ReportText *>(p.obj);
        if ((t->grows || t->bandHigh) && band.stretches && p.contentHeight > p.box.height() + kEps)
            growth[i] = p.contentHeight - p.box.height();
    }
    // Shift: an object moves down by the growth of every object above it that it
    // overlaps horizontally, the growth of their own pushers included.
    std::vector<size_t> order(placed.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return placed[a].box.top() < placed[b].box.top();
    });
    std::vector<double> shift(placed.size(), 0);
    if (band.stretches) {
        for (size_t oi = 0; oi < order.size(); ++oi) {
            const size_t i = order[oi];
            const QRectF &bi = placed[i].box;
            for (size_t oj = 0; oj < oi; ++oj) {
                const size_t j = order[oj];
                const QRectF &bj = placed[j].box;
                if (bj.bottom() <= bi.top() + kEps && bj.left() < bi.right() - kEps && bi.left() < bj.right() - kEps
                    && !(bj.height() <= kEps && bj.top() >= bi.top() - kEps))
                    shift[i] = std::max(shift[i], shift[j] + growth[j]);
            }
        }
    }
    double height = band.height;
    for (size_t i = 0; i < placed.size(); ++i) {
        QRectF &b = placed[i].box;
        b.translate(0, shift[i]);
        b.setHeight(b.height() + growth[i]);
        if (band.stretches && !placed[i].obj->bandHigh)
            height = std::max(height, b.bottom());
        else if (band.stretches)
            height = std::max(height, b.top() + std::max(placed[i].contentHeight, b.height()));
    }
    inst.height = height;

    for (auto &p : placed) {
        PreparedItem it;
        it.kind = p.obj->kind();
        it.name = p.obj->name;
        it.band = band.name;
        it.row = band.kind == BandKind::MasterData ? row : -1;
        it.printable = p.obj->printable;
        it.box = p.box;
        if (p.obj->bandHigh)
            it.box.setHeight(std::max(0.0, height - it.box.top()));
        switch (it.kind) {
        case ObjectKind::Text: {
            const auto *t = static_cast<const ReportText *>(p.obj);
            it.text = p.text.plain;
            it.layout = p.text.layout;
            it.boxed = t->boxed;
            it.clipped = t->clipped;
            it.fill = t->fill;
            double dy = kGapY;
            const double free = it.box.height() - p.contentHeight;
            if (t->vAlign == VAlign::Center && free > 0)
                dy += free / 2;
            else if (t->vAlign == VAlign::Bottom && free > 0)
                dy += free;
            double dx = kGapX;
            if (t->hAlign == HAlign::Center)
                dx -= p.text.slack / 2;
            else if (t->hAlign == HAlign::Right)
                dx -= p.text.slack;
            it.textOrigin = QPointF(dx, dy);
            break;
        }
        case ObjectKind::Rect:
            it.fill = static_cast<const ReportRect *>(p.obj)->fill;
            break;
        case ObjectKind::Picture: {
            const auto *pic = static_cast<const ReportPicture *>(p.obj);
            if (pic->image.isNull())
                continue;
            it.image = pic->image;
            break;
        }
        case ObjectKind::Barcode:
            it.bars = p.barcode.bars;
            break;
        case ObjectKind::Line:
            break;
        }
        inst.items.push_back(std::move(it));
    }
    return inst;
}

class Flow {
public:
    Flow(Report &r) : rep(r), out(r.prepared) {}

    void start(bool continuePrevious)
    {
        if (continuePrevious && !out.pages.empty()) {
            y = out.cursorY;
            fresh = false;
        } else {
            newPage();
        }
    }
    void newPage()
    {
        PreparedPage p;
        p.size = QSizeF(rep.page.width, rep.page.height);
        out.pages.push_back(std::move(p));
        y = rep.page.top;
        fresh = true;
    }
    bool fits(double h) const { return y + h <= rep.page.height - rep.page.bottom + kEps; }
    void ensure(double h)
    {
        if (!fits(h) && !fresh)
            newPage();
    }
    // Puts a band instance at the current place; returns the index of its first item.
    size_t place(const BandInstance &b)
    {
        BandInstance copy = b;
        return place(std::move(copy));
    }
    size_t place(BandInstance &&b)
    {
        auto &items = out.pages.back().items;
        const size_t first = items.size();
        items.reserve(items.size() + b.items.size());
        for (auto &it : b.items) {
            it.box.translate(rep.page.left, y);
            items.push_back(std::move(it));
        }
        y += b.height;
        fresh = false;
        return first;
    }

    Report &rep;
    PreparedReport &out;
    double y = 0;
    bool fresh = true;
};

Band *bandOfKind(Report &r, BandKind k)
{
    for (auto &b : r.bands)
        if (b.kind == k)
            return &b;
    return nullptr;
}

} // namespace

void Report::prepare(bool clearLast)
{
    if (clearLast)
        prepared.clear();
    Flow flow(*this);
    flow.start(!clearLast && page.printOnPreviousPage);

    Band *title = bandOfKind(*this, BandKind::ReportTitle);
    Band *header = bandOfKind(*this, BandKind::Header);
    Band *master = bandOfKind(*this, BandKind::MasterData);
    Band *footer = bandOfKind(*this, BandKind::Footer);
    Band *summary = bandOfKind(*this, BandKind::ReportSummary);

    if (title) {
        BandInstance t = layBand(*this, *title, -1);
        flow.ensure(t.height);
        flow.place(std::move(t));
    }

    // The last row, kept so it can move to the next page with the footer, and where its
    // group (the row, with the column header when that was placed just before it) begins.
    BandInstance lastRow;
    size_t lastGroupFirstItem = 0;
    bool lastGroupOpensPage = true;
    const int rows = master ? std::max(0, master->rowCount) : 0;
    for (int r = 0; r < rows; ++r) {
        BandInstance row = layBand(*this, *master, r);
        bool groupStarted = false;
        if (r == 0) {
            BandInstance h = header ? layBand(*this, *header, -1) : BandInstance();
            flow.ensure(h.height + (master->keepHeader ? row.height : 0));
            lastGroupOpensPage = flow.fresh;
            lastGroupFirstItem = flow.out.pages.back().items.size();
            if (header)
                flow.place(std::move(h));
            groupStarted = true;
        }
        if (!flow.fits(row.height)) {
            flow.newPage();
            lastGroupOpensPage = true;
            lastGroupFirstItem = 0;
            if (header)
                flow.place(layBand(*this, *header, -1));
            groupStarted = true;
        }
        // Only the last row may have to move again, so only it is kept.
        const size_t first = r + 1 < rows ? flow.place(std::move(row)) : flow.place(row);
        if (!groupStarted) {
            lastGroupOpensPage = false;
            lastGroupFirstItem = first;
        }
        if (r + 1 == rows)
            lastRow = std::move(row);
    }

    if (footer) {
        BandInstance f = layBand(*this, *footer, -1);
        if (!flow.fits(f.height)) {
            if (rows > 0 && master->keepFooter && !lastGroupOpensPage) {
                // The footer may not open a page on its own: the last row goes with it.
                auto &items = flow.out.pages.back().items;
                items.erase(items.begin() + qsizetype(lastGroupFirstItem), items.end());
                flow.newPage();
                if (header)
                    flow.place(layBand(*this, *header, -1));
                flow.place(std::move(lastRow));
            } else {
                flow.newPage();
            }
        }
        flow.place(std::move(f));
    }
    if (summary) {
        BandInstance s = layBand(*this, *summary, -1);
        flow.ensure(s.height);
        flow.place(std::move(s));
    }
    prepared.cursorY = flow.y;
}

} // namespace report
