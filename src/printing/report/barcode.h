#pragma once
// Barcodes drawn as vectors from libzint's output.
#include <QRectF>
#include <QString>
#include <vector>

namespace report {

constexpr int BarcodeKindCount = 25;

// The zint symbology that stands for one of the 25 bar types of the barcode menu
// (0 "2_5_interleaved" ... 24 "EAN128C"); -1 for a number outside the menu.
int zintSymbology(int barType);

struct BarcodeShape {
    std::vector<QRectF> bars; // dark rectangles, mm from the top-left corner
    double width = 0;         // mm
    double height = 0;        // mm
};

// Encodes value with one module `moduleMm` wide and bars `heightMm` high. False, with
// *error set, when the symbology cannot encode the value.
bool encodeBarcode(int barType, const QString &value, double moduleMm, double heightMm,
                   BarcodeShape &out, QString *error = nullptr);

} // namespace report
