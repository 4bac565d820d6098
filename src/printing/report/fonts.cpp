/*
 * Turns the families and sizes that report templates name into QFonts for layout. mappedFamily
 * swaps each listed family for its Liberation counterpart, layoutFont builds the font in layout
 * units with device-independent metrics, and missingReportFonts reports which of the two
 * Liberation sans families the font database lacks.
 */
#include "printing/report/fonts.h"
#include <QFontDatabase>
#include <QFontInfo>
#include <cmath>

namespace report {

QString mappedFamily(const QString &family)
{
    static const struct {
        const char *from, *to;
    } map[] = {
        {"Arial Narrow", "Liberation Sans Narrow"},
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Trebuchet MS", "Liberation Sans"},
    };
    // The match is on the whole name, ignoring case: "arial" maps, while a family that only starts
    // with a listed name passes through unchanged.
    for (const auto &m : map)
        if (family.compare(QLatin1String(m.from), Qt::CaseInsensitive) == 0)
            return QLatin1String(m.to);
    return family;
}

QFont layoutFont(const FontSpec &font)
{
    QFont f(mappedFamily(font.family));
    // Points times 100 gives units at 7200 per inch, because 72 points make an inch: 10 pt becomes
    // 1000 px, and a size that rounds to 0 is raised to 1.
    f.setPixelSize(std::max(1, int(std::lround(font.size * 100))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    // Hinting and kerning are off so that glyph advances do not depend on the device, and every
    // target breaks the same lines.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

QStringList missingReportFonts()
{
    QStringList missing;
    const QStringList families = QFontDatabase::families();
    for (const char *need : {"Liberation Sans Narrow", "Liberation Sans"}) {
        if (!families.contains(QLatin1String(need), Qt::CaseInsensitive))
            missing << QLatin1String(need);
    }
    return missing;
}

} // namespace report
