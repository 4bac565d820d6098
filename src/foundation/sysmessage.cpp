#include "foundation/sysmessage.h"
#include "foundation/messages.h"

#include <QMessageBox>

// Placeholder dialogs; replaced by the program's own message and confirmation windows.
void showSysMessageDialog(const QString &text)
{
    QMessageBox::information(nullptr, QString(), text);
}

int showConfirmDialog(const QString &text)
{
    return QMessageBox::question(nullptr, QString(), text) == QMessageBox::Yes ? mrYes : mrNo;
}
