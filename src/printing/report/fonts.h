#pragma once
// Fonts of the report layer: the Windows families the templates name are mapped to the
// metric-compatible Liberation families, sized in layout units (1/7200 inch).
#include "printing/report/reportmodel.h"
#include <QFont>
#include <QStringList>

namespace report {

QString mappedFamily(const QString &family);
// A font for layout and drawing: its pixel size is in layout units, so its metrics are
// the same on every device and the painter's transform does the scaling.
QFont layoutFont(const FontSpec &font);
// The families the templates need that do not resolve on this system (empty: all fine).
QStringList missingReportFonts();

} // namespace report
