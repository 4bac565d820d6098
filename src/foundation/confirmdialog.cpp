/*
 * Builds and runs the yes/no question box. setConfirmDialogLook stores a title and button captions
 * in two file-level globals, which stay as set until the next call. showConfirmDialog reads them,
 * falling back to two default captions when the list is empty, and builds the box with
 * createConfirmDialog over the active window. It then runs the box modally, turns the clicked
 * button into mrYes or mrNo through confirmDialogResult, and deletes the box.
 */
#include "foundation/confirmdialog.h"
#include "foundation/messages.h"
#include "foundation/sysmessage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
QString g_caption;
QStringList g_buttonCaptions;
} // namespace

void setConfirmDialogLook(const QString &caption, const QStringList &buttonCaptions)
{
    g_caption = caption;
    g_buttonCaptions = buttonCaptions;
}

QMessageBox *createConfirmDialog(const QString &text, const QString &caption,
                                 const QStringList &buttonCaptions, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("dlgConfirm"));
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(caption);
    box->setText(text);
    QPushButton *yes = box->addButton(QMessageBox::Yes);
    QPushButton *no = box->addButton(QMessageBox::No);
    yes->setObjectName(QStringLiteral("btnYes"));
    no->setObjectName(QStringLiteral("btnNo"));
    const QList<QPushButton *> buttons = {yes, no};
    // Captions beyond the second are ignored; with fewer than two, the remaining buttons keep Qt's
    // standard text.
    for (int k = 0; k < buttons.size() && k < buttonCaptions.size(); ++k)
        buttons[k]->setText(buttonCaptions[k]);
    // Enter answers yes and Esc answers no.
    box->setDefaultButton(yes);
    box->setEscapeButton(no);
    return box;
}

int confirmDialogResult(const QMessageBox &box)
{
    QAbstractButton *clicked = box.clickedButton();
    // No clicked button gives mrNo, just as the no button does.
    return clicked && box.standardButton(clicked) == QMessageBox::Yes ? mrYes : mrNo;
}

int showConfirmDialog(const QString &text)
{
    const QStringList captions = g_buttonCaptions.isEmpty()
        ? QStringList{QStringLiteral("Да"), QStringLiteral("Не")}
        : g_buttonCaptions;
    QMessageBox *box = createConfirmDialog(text, g_caption, captions, QApplication::activeWindow());
    box->exec();
    const int result = confirmDialogResult(*box);
    // The box is deleted only after its result is read, since confirmDialogResult asks it for the
    // clicked button.
    delete box;
    return result;
}
