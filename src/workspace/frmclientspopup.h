#pragma once
// The client picker: lists the saved clients, narrowed by a search text, and returns the
// clicked one. Opened from the client name or identifier with F4 or Ctrl+Enter.
#include "foundation/records.h"
#include "foundation/controls.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTreeWidget>

class TfrmClientsPopup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmClientsPopup(QWidget *parent = nullptr);
    ~TfrmClientsPopup() override;

    QLabel *Label1 = nullptr;
    QLineEdit *edtSearch = nullptr;
    ImageButton *imgVIES = nullptr;
    ImageButton *imgClear = nullptr;
    QTreeWidget *lvClients = nullptr;

    QStringList OutPutList;
    QString SelectedEIK;
    QString SelectedVAT;
    QString SelectedClient;
    QString SelectedAddress;
    QString SelectedFace;
    QString SelectedReceiver;

    // Lists the clients whose line contains AText in any letter case (all when empty).
    // The shared client lines are left as they are.
    void LoadClients(const QString &AText);
    // Takes the selected row and closes with OK; does nothing without a selection.
    void TakeSelectedClient();

    void btnFilterClick();
    void imgClearClick();
    void lvClientsClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Esc cancels; Enter filters in the search field and cancels anywhere else.
    bool FormKeyPress(QKeyEvent *event);
};

// Shows the picker with Filter as the search text. On a choice the client's identifier,
// VAT number, name, address, face and receiver go into Client and the result is true;
// otherwise Client is left as it was.
bool ShowClientsPopup(TClientObject &Client, const QString &Filter, QWidget *parent = nullptr);
