/*
 * Draws each item of a prepared page in millimetres. The painter is scaled once by dotsPerMm, so
 * boxes, pen width and offsets are all in mm, and the save/restore around the page keeps the
 * caller's transform intact. Text layouts, built in their own units, are scaled back to mm;
 * pictures are fitted inside their box; barcode bars are offset from the box corner.
 */
#include "printing/report/renderer.h"

namespace report {

void renderPage(QPainter &painter, const PreparedPage &page, double dotsPerMm, RenderTarget target)
{
    painter.save();
    painter.scale(dotsPerMm, dotsPerMm);
    // Antialiasing is used only on screen; paper and file output keep sharp edges.
    painter.setRenderHint(QPainter::Antialiasing, target == RenderTarget::Screen);
    // Lines are one pixel of the screen the templates were drawn on.
    QPen pen(Qt::black, 25.4 / 96);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    for (const PreparedItem &it : page.items) {
        // Only paper drops items that are not printable; a PDF file keeps them, as the preview
        // does.
        if (target == RenderTarget::Paper && !it.printable)
            continue;
        switch (it.kind) {
        case ObjectKind::Text: {
            if (it.fill.isValid())
                painter.fillRect(it.box, it.fill);
            if (it.layout) {
                painter.save();
                if (it.clipped)
                    painter.setClipRect(it.box, Qt::IntersectClip);
                painter.setPen(Qt::black);
                painter.translate(it.box.topLeft() + it.textOrigin);
                // Layouts were broken at widths of mm times kUnitsPerMm, so this brings their
                // units back to mm.
                painter.scale(1 / kUnitsPerMm, 1 / kUnitsPerMm);
                it.layout->draw(&painter, QPointF(0, 0));
                painter.restore();
            }
            if (it.boxed) {
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(it.box);
            }
            break;
        }
        case ObjectKind::Line:
            painter.setPen(pen);
            // A line runs along its box's diagonal, so a zero-height box gives a horizontal line.
            painter.drawLine(it.box.topLeft(), it.box.bottomRight());
            break;
        case ObjectKind::Rect:
            // A filled rectangle gets no outline.
            if (it.fill.isValid()) {
                painter.fillRect(it.box, it.fill);
            } else {
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(it.box);
            }
            break;
        case ObjectKind::Picture: {
            if (it.image.isNull())
                break;
            // For example, a 200×100 image in a 50×50 mm box is drawn at 50×25 mm, centred in the
            // box.
            QSizeF s = QSizeF(it.image.size()).scaled(it.box.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(), s);
            target.moveCenter(it.box.center());
            painter.drawImage(target, it.image);
            break;
        }
        case ObjectKind::Barcode:
            for (const QRectF &bar : it.bars)
                painter.fillRect(bar.translated(it.box.topLeft()), Qt::black);
            break;
        }
    }
    painter.restore();
}

} // namespace report
