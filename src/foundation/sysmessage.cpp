#include "foundation/sysmessage.h"
#include "foundation/messages.h"

#include <QMessageBox>

// Placeholder dialogs; replaced by the program's own message and confirmation windows.
void showSysMessageDialog(const QString &text)
{
    QMessageBox::information(nullptr, QString(), text);
}
