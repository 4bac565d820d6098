#include "foundation/messages.h"
#include "foundation/sysmessage.h"

#include <QMessageBox>

// Placeholder; replaced by the program's own yes/no window.
int showConfirmDialog(const QString &text)
{
    return QMessageBox::question(nullptr, QString(), text) == QMessageBox::Yes ? mrYes : mrNo;
}
