#pragma once
// The fiscal device settings: how the device is reached (fiscal server or command
// files), the server's host and port, automatic discovery of the device, the device's
// data, links to the server's pages and a restart of the server's service.
#include "foundation/options.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;
class LineEdit;

class TfrmDevice : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDevice(QWidget *parent = nullptr);

    // Fills and translates the form before it is shown.
    void Initialize(TSystemLanguage ALanguage);
    void rbDatecsClick();
    // Confirm: checks the port, stores host and port and points the fiscal client at
    // them at once. False (the dialog stays) when the port is not 1 to 65535.
    bool btnSaveClick();
    void btnAutoConfigClick();
    void Button2Click();

    QRadioButton *rbERP, *rbDatecs;
    QLabel *Label3, *lblServer, *Label2, *spSkinStdLabel8, *Label1, *spSkinStdLabel4, *spSkinStdLabel5, *lblFMNumber;
    LineEdit *edtServerIP, *edtServerPort, *edtSerialNumber, *edtFMNumber, *edtURI, *edtModel, *edtManufacturer;
    QPushButton *btnAutoConfig, *Button1, *Button2, *Button3, *Button4, *btnSave, *btnClose;

public slots:
    void done(int r) override;

private:
    QString serverRoot() const;
    TSystemLanguage m_language = slBG;
};

// The menu's "Настройки ...": shows the dialog and, on Confirm, stores the mode and the
// device serial number.
void ShowDeviceDialog(QWidget *parent = nullptr);
// How the dialog is run: exec() unless a test installs a driver (empty: exec()).
void setDeviceDialogDriver(std::function<int(TfrmDevice &)> driver);
