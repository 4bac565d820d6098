#pragma once
// The save-file question goes through one seam: the program shows the real dialog, a
// test installs its own answer so that no modal dialog ever waits for a person.
#include <QString>

class QWidget;

class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    // Asks for a file to write. `fileName` is proposed, `filters` is a Qt filter list
    // ("Text (*.txt);;All (*)"), `selectedFilter` the filter shown first. Returns the
    // chosen path, or an empty string when the user cancelled.
    virtual QString getSaveFileName(QWidget *parent, const QString &fileName,
                                    const QString &filters, const QString &selectedFilter) = 0;
};

// The dialog in use; the desktop's when none was installed.
SaveFileDialog &saveFileDialog();
// Installs a dialog (not owned); nullptr puts the desktop's back.
void setSaveFileDialog(SaveFileDialog *dialog);
