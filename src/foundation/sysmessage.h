#pragma once
// The real modal dialogs behind the message sink.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// The program's message window: a text and one OK button (Enter and Esc press it too).
class TfrmSysMessage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSysMessage(QWidget *parent = nullptr);
    void setText(const QString &text);
    QLabel *lblMessage() const { return m_lblMessage; }
    QPushButton *btnOk() const { return m_btnOk; }

public slots:
    // Esc closes the window like OK.
    void reject() override;

private:
    QLabel *m_lblMessage;
    QPushButton *m_btnOk;
};

// The message dialog with one OK button.
void showSysMessageDialog(const QString &text);
// The yes/no box with the buttons "Да" and "Не"; returns 6 or 7.
int showConfirmDialog(const QString &text);
