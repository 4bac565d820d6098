#pragma once
// Draws prepared pages on any QPainter: preview, printer and PDF file alike.
#include "printing/report/prepared.h"
#include <QPainter>

namespace report {

enum class RenderTarget { Screen, Paper, File };

// Draws one page with `dotsPerMm` device units per millimetre from the painter's current
// origin. Items that are not printable are left out on paper.
void renderPage(QPainter &painter, const PreparedPage &page, double dotsPerMm,
                RenderTarget target = RenderTarget::Screen);

} // namespace report
