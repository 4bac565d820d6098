/*
 * Shares the maker's service address and a wait-cursor guard that sets the override cursor only
 * when the hourglass is not already showing.
 */
#include "online/makerservice.h"

#include "foundation/http.h"
#include "workspace/frmdocument.h"

#include <QApplication>
#include <QCursor>

QString MakerServiceURL()
{
    return EndpointURL(QStringLiteral("maker"), QStringLiteral("https://") + ProductWebAddress());
}

bool TBusyCursor::isBusy()
{
    const QCursor *current = QApplication::overrideCursor();
    return current && current->shape() == Qt::WaitCursor;
}

TBusyCursor::TBusyCursor()
{
    if (isBusy()) {
        m_busy = true;
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_set = true;
}

void TBusyCursor::release()
{
    // Only the guard that set the cursor restores it, so an inner guard leaves the outer hourglass
    // showing.
    if (m_set) {
        QApplication::restoreOverrideCursor();
        m_set = false;
    }
}
