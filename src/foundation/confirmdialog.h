#pragma once
// The yes/no question box with Bulgarian button captions. The program asks through
// messageSink().confirm(); the box it shows takes its title and button captions from
// the look set here by the caller (TfrmDocument::ConfirmDialog) for one question.
#include <QString>
#include <QStringList>

class QMessageBox;
class QWidget;

// Title and button captions (yes first, then no) of the next question; an empty caption
// list gives "Да" and "Не".
void setConfirmDialogLook(const QString &caption, const QStringList &buttonCaptions);

// Builds the box: question icon, buttons yes and no in that order, the k-th button
// captioned buttonCaptions[k] while k is within the list; Esc and closing answer no.
// The caller shows it and owns it.
QMessageBox *createConfirmDialog(const QString &text, const QString &caption,
                                 const QStringList &buttonCaptions, QWidget *parent = nullptr);
// 6 for the yes button, 7 for anything else.
int confirmDialogResult(const QMessageBox &box);
