/*
 * Builds the two data modules, each with an HTTP client carrying its own user agent, and draws the
 * shared icons lazily the first time image() is called.
 */
#include "app/datamodules.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>

TdmMain::TdmMain() : IdHTTPSSL(QString::fromLatin1(MainUserAgent)) {}

TdmMain::~TdmMain() = default;

TdmImages::TdmImages() : IdHTTPSSL(QString::fromLatin1(ImagesUserAgent)) {}

TdmImages::~TdmImages() = default;

QIcon TdmImages::image(int Index) const
{
    if (Index < 0 || Index >= ImageCount)
        return QIcon();
    // The whole list is drawn once into the mutable cache, so a const call may fill it and later
    // calls only index into it.
    if (m_images.isEmpty()) {
        // Plain coloured tiles of our own; the menus only rely on the indices.
        for (int i = 0; i < ImageCount; ++i) {
            QPixmap pm(16, 16);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            // Hues step by 37 degrees, so neighbouring indices differ visibly, e.g. index 10 gives
            // 370 % 360 = 10.
            p.setBrush(QColor::fromHsv((i * 37) % 360, 150, 200));
            p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
            p.setPen(Qt::white);
            QFont f = p.font();
            f.setPixelSize(8);
            p.setFont(f);
            p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::number(i));
            // Painting is ended before the pixmap is copied into the icon.
            p.end();
            m_images << QIcon(pm);
        }
    }
    return m_images.at(Index);
}
