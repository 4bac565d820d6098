#pragma once
// Pages laid out by prepare(): every item has its final place on its page, and every
// text its final line breaks, so the preview, the printer and the PDF file draw the
// same lines in the same places.
#include "printing/report/reportmodel.h"
#include <QSizeF>
#include <QTextLayout>
#include <memory>
#include <vector>

namespace report {

struct PreparedItem {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QString band;
    int row = -1;      // the row of a master band instance, else -1
    QRectF box;        // mm, from the top-left corner of the sheet
    bool printable = true;

    // Text: the laid-out lines, positioned in layout units (1/7200 inch) from the box.
    QString text;      // the plain text, tags removed
    std::shared_ptr<QTextLayout> layout;
    QPointF textOrigin; // mm from the box's top-left corner to the layout's origin
    bool boxed = false;
    bool clipped = true;
    QColor fill;

    QImage image;                 // picture
    std::vector<QRectF> bars;     // barcode: dark rectangles, mm from the box
};

struct PreparedPage {
    QSizeF size{210, 297};
    std::vector<PreparedItem> items;
};

struct PreparedReport {
    std::vector<PreparedPage> pages;
    double cursorY = 0; // mm from the top of the last page where the next band would start
    void clear()
    {
        pages.clear();
        cursorY = 0;
    }
    // Every text item of that name, in page order.
    std::vector<const PreparedItem *> itemsNamed(const QString &name) const
    {
        std::vector<const PreparedItem *> out;
        for (const auto &p : pages)
            for (const auto &i : p.items)
                if (i.name == name)
                    out.push_back(&i);
        return out;
    }
};

// Layout units per millimetre: text is laid out at 7200 units per inch.
constexpr double kUnitsPerMm = 7200.0 / 25.4;

} // namespace report
