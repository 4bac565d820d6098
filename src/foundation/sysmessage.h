#pragma once
// The real modal dialogs behind the message sink.
#include <QString>

// The message dialog with one OK button.
void showSysMessageDialog(const QString &text);
// The yes/no box with the buttons "Да" and "Не"; returns 6 or 7.
int showConfirmDialog(const QString &text);
