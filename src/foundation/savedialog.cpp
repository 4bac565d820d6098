#include "foundation/savedialog.h"

#include <QFileDialog>

namespace {

// The desktop's dialog. It adds no extension and does not ask before replacing a file:
// the proposed name is the one the user exports to month after month.
class DesktopSaveFileDialog : public SaveFileDialog {
public:
    QString getSaveFileName(QWidget *parent, const QString &fileName, const QString &filters,
                            const QString &selectedFilter) override
    {
        QString selected = selectedFilter;
        return QFileDialog::getSaveFileName(parent, QString(), fileName, filters, &selected,
                                            QFileDialog::DontConfirmOverwrite);
    }
};

DesktopSaveFileDialog desktopDialog;
SaveFileDialog *installed = nullptr;

} // namespace

SaveFileDialog &saveFileDialog()
{
    return installed ? *installed : desktopDialog;
}

void setSaveFileDialog(SaveFileDialog *dialog)
{
    installed = dialog;
}
