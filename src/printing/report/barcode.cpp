#include "printing/report/barcode.h"
#include <zint.h>
#include <memory>

namespace report {

int zintSymbology(int barType)
{
    // zint has no forced code set A; BARCODE_CODE128B (no set C) is the nearest for A
    // and B. Code 93 in zint already covers full ASCII, so it serves "Code93 Extended".
    // EAN-8, EAN-13 and the UPC add-ons are one EAN symbology chosen by length in zint;
    // UPC-E with number system 1 is zint's UPC-E given the leading "1".
    static const int map[BarcodeKindCount] = {
        BARCODE_C25INTER,    // 0 2_5_interleaved
        BARCODE_C25IND,      // 1 2_5_industrial
        BARCODE_C25STANDARD, // 2 2_5_matrix
        BARCODE_CODE39,      // 3 Code39
        BARCODE_EXCODE39,    // 4 Code39Extended
        BARCODE_CODE128,     // 5 Code128
        BARCODE_CODE128B,    // 6 Code128A
        BARCODE_CODE128B,    // 7 Code128B
        BARCODE_CODE128,     // 8 Code128C
        BARCODE_CODE93,      // 9 Code93
        BARCODE_CODE93,      // 10 Code93 Extended
        BARCODE_MSI_PLESSEY, // 11 MSI
        BARCODE_POSTNET,     // 12 PostNet
        BARCODE_CODABAR,     // 13 Codabar
        BARCODE_EANX,        // 14 EAN8
        BARCODE_EANX,        // 15 EAN13
        BARCODE_UPCA,        // 16 UPC_A
        BARCODE_UPCE,        // 17 UPC_E0
        BARCODE_UPCE,        // 18 UPC_E1
        BARCODE_EANX,        // 19 UPC_Supp2
        BARCODE_EANX,        // 20 UPC_Supp5
        BARCODE_GS1_128,     // 21 EAN128
        BARCODE_GS1_128,     // 22 EAN128A
        BARCODE_GS1_128,     // 23 EAN128B
        BARCODE_GS1_128,     // 24 EAN128C
    };
    return barType >= 0 && barType < BarcodeKindCount ? map[barType] : -1;
}

bool encodeBarcode(int barType, const QString &value, double moduleMm, double heightMm,
                   BarcodeShape &out, QString *error)
{
    out = BarcodeShape();
    const int symbology = zintSymbology(barType);
    if (symbology < 0 || value.isEmpty()) {
        if (error)
            *error = QStringLiteral("no barcode kind %1 or no value").arg(barType);
        return false;
    }
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> sym(ZBarcode_Create(), ZBarcode_Delete);
    if (!sym)
        return false;
    sym->symbology = symbology;
    sym->show_hrt = 0;
    sym->input_mode = UNICODE_MODE;
    if (symbology == BARCODE_GS1_128)
        sym->input_mode = GS1_MODE | (value.contains(QLatin1Char('(')) ? GS1PARENS_MODE : 0);
    const QByteArray data = value.toUtf8();
    int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
    if (rc < ZINT_ERROR)
        rc = ZBarcode_Buffer_Vector(sym.get(), 0);
    if (rc >= ZINT_ERROR || !sym->vector || sym->vector->width <= 0) {
        if (error)
            *error = QString::fromUtf8(sym->errtxt);
        return false;
    }
    // The vector is in zint's units; one module is vector width / symbol width.
    const zint_vector *v = sym->vector;
    const double sx = moduleMm * sym->width / v->width;
    const double sy = heightMm / v->height;
    for (const zint_vector_rect *r = v->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7) // foreground or black
            out.bars.emplace_back(r->x * sx, r->y * sy, r->width * sx, r->height * sy);
    out.width = v->width * sx;
    out.height = heightMm;
    return !out.bars.empty();
}

} // namespace report
