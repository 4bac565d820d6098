/*
 * Builds and runs the fiscal device settings dialog. The constructor lays out fixed-position
 * widgets and wires their buttons. Initialize fills the fields from FiscalConnection and
 * FiscalDevice() and translates the labels, and rbDatecsClick enables either the server controls
 * or the serial-number field. Confirm goes through done, which keeps the dialog open unless
 * btnSaveClick validates and stores host and port. ShowDeviceDialog snapshots the printer's memory
 * first, because automatic configuration repoints the printer before the outcome is known; it
 * restores the snapshot on any result but Accepted, and on acceptance stores the library ID and
 * serial number.
 */
#include "fiscal/frmdevice.h"
#include "document/settingskeys.h"

#include "fiscal/fdeviceutils.h"
#include "fiscal/servicecontrol.h"
#include "foundation/hourglass.h"
#include "foundation/messages.h"
#include "foundation/settingswriter.h"
#include "foundation/texthelpers.h"
#include "foundation/controls.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <optional>

namespace {

// When set, ShowDeviceDialog calls this instead of exec() to run the form; when empty, exec() runs
// it.
std::function<int(TfrmDevice &)> g_driver;

// Names a widget and gives it a fixed geometry, returning it so creation, naming and placing fit
// in one expression.
template <typename W>
W *place(W *widget, const char *name, int x, int y, int w, int h)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

} // namespace

// Every widget gets `this` as parent, so the dialog owns it. Initialize(slBG) at the end fills the
// form and labels it in Bulgarian; ShowDeviceDialog calls Initialize again with the system
// language, which overwrites both.
TfrmDevice::TfrmDevice(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDevice"));
    setFixedSize(520, 360);
    Label3 = place(new QLabel(QStringLiteral("Комуникация:"), this), "Label3", 15, 15, 110, 24);
    rbERP = place(new QRadioButton(QStringLiteral("Библиотека ErpNet.FP"), this), "rbERP", 130, 15, 180, 24);
    rbDatecs = place(new QRadioButton(QStringLiteral("Datecs FPrintWIN "), this), "rbDatecs", 320, 15, 180, 24);
    lblServer = place(new QLabel(this), "lblServer", 15, 50, 110, 24);
    edtServerIP = place(new LineEdit(this), "edtServerIP", 130, 50, 160, 24);
    Label2 = place(new QLabel(this), "Label2", 300, 50, 60, 24);
    edtServerPort = place(new LineEdit(this), "edtServerPort", 360, 50, 70, 24);
    btnAutoConfig = place(new QPushButton(this), "btnAutoConfig", 130, 85, 300, 28);
    spSkinStdLabel8 = place(new QLabel(this), "spSkinStdLabel8", 15, 125, 110, 24);
    edtURI = place(new LineEdit(this), "edtURI", 130, 125, 300, 24);
    Label1 = place(new QLabel(this), "Label1", 15, 155, 110, 24);
    edtManufacturer = place(new LineEdit(this), "edtManufacturer", 130, 155, 300, 24);
    spSkinStdLabel4 = place(new QLabel(this), "spSkinStdLabel4", 15, 185, 110, 24);
    edtModel = place(new LineEdit(this), "edtModel", 130, 185, 300, 24);
    spSkinStdLabel5 = place(new QLabel(this), "spSkinStdLabel5", 15, 215, 110, 24);
    edtSerialNumber = place(new LineEdit(this), "edtSerialNumber", 130, 215, 120, 24);
    lblFMNumber = place(new QLabel(this), "lblFMNumber", 260, 215, 90, 24);
    edtFMNumber = place(new LineEdit(this), "edtFMNumber", 350, 215, 80, 24);
    Button1 = place(new QPushButton(this), "Button1", 15, 260, 120, 28);
    Button2 = place(new QPushButton(this), "Button2", 140, 260, 130, 28);
    Button4 = place(new QPushButton(this), "Button4", 275, 260, 120, 28);
    Button3 = place(new QPushButton(this), "Button3", 400, 260, 105, 28);
    btnSave = place(new QPushButton(this), "btnSave", 250, 315, 130, 30);
    btnClose = place(new QPushButton(this), "btnClose", 390, 315, 115, 30);

    edtServerIP->setMaxLength(20);
    edtServerPort->setMaxLength(20);
    edtSerialNumber->setMaxLength(8);
    edtFMNumber->setMaxLength(8);
    edtURI->setMaxLength(20);
    edtModel->setMaxLength(50);
    edtManufacturer->setMaxLength(50);
    // These defaults last only until Initialize, at the end of the constructor, replaces them with
    // the stored server and port.
    edtServerIP->setText(QStringLiteral("localhost"));
    edtServerPort->setText(QStringLiteral("8001"));
    // The device's data is read-only here; automatic configuration or the known device fills it.
    for (LineEdit *e : {edtFMNumber, edtURI, edtModel, edtManufacturer})
        e->setEnabled(false);
    edtSerialNumber->setEnabled(false);
    rbERP->setChecked(true);

    // Both radio buttons run the same handler, which reads only rbDatecs's state, so either click
    // gives the right enabling.
    connect(rbERP, &QRadioButton::clicked, this, [this] { rbDatecsClick(); });
    connect(rbDatecs, &QRadioButton::clicked, this, [this] { rbDatecsClick(); });
    connect(btnAutoConfig, &QPushButton::clicked, this, [this] { btnAutoConfigClick(); });
    // The control panel and error log links use the edits as they stand, not the stored settings,
    // so they reach the address typed before Confirm.
    connect(Button1, &QPushButton::clicked, this, [this] { OpenURL(serverRoot()); });
    connect(Button4, &QPushButton::clicked, this, [this] { OpenURL(serverRoot() + QStringLiteral("/debug/debug.log")); });
    connect(Button3, &QPushButton::clicked, this, [] { OpenURL(FiscalHelpPageURL()); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(btnSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    Initialize(slBG);
}

QString TfrmDevice::serverRoot() const
{
    return QStringLiteral("http://") + edtServerIP->text() + QLatin1Char(':') + edtServerPort->text();
}

void TfrmDevice::Initialize(TSystemLanguage ALanguage)
{
    m_language = ALanguage;
    edtServerIP->setText(FiscalConnection.FiscalServer);
    edtServerPort->setText(FiscalConnection.FiscalPort);
    // With no known device the device fields keep whatever they held.
    if (const TFUDeviceObject *device = FiscalDevice()) {
        edtURI->setText(device->URI);
        edtModel->setText(device->Model);
        edtManufacturer->setText(device->Manufacturer);
        edtSerialNumber->setText(device->SerialNumber);
        edtFMNumber->setText(device->FMNumber);
    }
    const bool bg = ALanguage == slBG;
    setWindowTitle(bg ? QStringLiteral("Настройка на фискално устройство") : QStringLiteral("Settings"));
    lblServer->setText(bg ? QStringLiteral("Сървър/IP:") : QStringLiteral("Server/IP:"));
    Label2->setText(bg ? QStringLiteral("Порт:") : QStringLiteral("Port:"));
    btnAutoConfig->setText(bg ? QStringLiteral("Авт. конфигуриране") : QStringLiteral("Automatic configuration"));
    spSkinStdLabel8->setText(bg ? QStringLiteral("Адрес:") : QStringLiteral("Address/URI:"));
    Label1->setText(bg ? QStringLiteral("Производител:") : QStringLiteral("Producer:"));
    spSkinStdLabel4->setText(bg ? QStringLiteral("Модел:") : QStringLiteral("Model:"));
    spSkinStdLabel5->setText(bg ? QStringLiteral("Сериен №") : QStringLiteral("Serial №"));
    lblFMNumber->setText(bg ? QStringLiteral("Ф. памет №") : QStringLiteral("F. memory №"));
    Button1->setText(bg ? QStringLiteral("Контролен панел") : QStringLiteral("Control Panel"));
    Button2->setText(bg ? QStringLiteral("Рестарт на ErpNet.FP") : QStringLiteral("Restart ErpNet.FP"));
    Button4->setText(bg ? QStringLiteral("Съобщения за грешки") : QStringLiteral("Error Log"));
    Button3->setText(bg ? QStringLiteral("Помощ") : QStringLiteral("Help"));
    btnSave->setText(bg ? QStringLiteral("Потвърждаване") : QStringLiteral("Confirm"));
    btnClose->setText(bg ? QStringLiteral("Затвори  ") : QStringLiteral("Close  "));
    (FiscalConnection.FiscalLibraryID != QLatin1String("1") ? rbDatecs : rbERP)->setChecked(true);
    // setChecked emits no clicked signal, so the enabling is applied here by hand. Any library ID
    // other than "1", an empty one included, selects command files.
    rbDatecsClick();
    // The stored serial number replaces the device's one set above, even when it is empty.
    edtSerialNumber->setText(FiscalConnection.FiscalSerialNumber);
}

// Command-file mode disables everything that talks to the server and enables only the serial
// number; server mode does the reverse.
void TfrmDevice::rbDatecsClick()
{
    const bool files = rbDatecs->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{edtServerIP, edtServerPort, btnAutoConfig, Button1, Button2, Button4})
        w->setEnabled(!files);
    edtSerialNumber->setEnabled(files);
}

bool TfrmDevice::btnSaveClick()
{
    // The port is checked only where it is used: with command files its field is
    // disabled, and a stored port the user cannot edit must not block Confirm; it is
    // stored back as it stands.
    QString portText = edtServerPort->text().trimmed();
    if (rbERP->isChecked()) {
        bool ok = false;
        const int port = portText.toInt(&ok);
        if (!ok || port < 1 || port > 65535) {
            edtServerPort->setFocus();
            ShowSysMessage(m_language == slBG ? QStringLiteral("Портът трябва да е число от 1 до 65535.")
                                              : QStringLiteral("The port must be a number from 1 to 65535."));
            return false;
        }
        // Stores the parsed port, so "0800" is written back as "800".
        portText = QString::number(port);
    }
    const QString host = edtServerIP->text().trimmed();
    // What cannot be stored is not taken: the dialog stays, and Cancel keeps the old
    // address.
    SettingsWriteStatus status = SettingsWriteStatus::Written;
    // The port is written only when the host write succeeds; both writes share `status`, which
    // ShowSettingNotSaved reports.
    if (!WriteSettingOf(&TFiscalConnection::FiscalServer, host, &status)
        || !WriteSettingOf(&TFiscalConnection::FiscalPort, portText, &status)) {
        ShowSettingNotSaved(status);
        return false;
    }
    // The settings in memory change only after both writes have succeeded.
    FiscalConnection.FiscalServer = host;
    FiscalConnection.FiscalPort = portText;
    // The receipts go to the new address from now on, not only after a restart.
    if (FiscalPrinter)
        FiscalPrinter->SetServerAddress(FiscalServerAddress(host, portText));
    return true;
}

void TfrmDevice::btnAutoConfigClick()
{
    // Without a fiscal client there is nothing to configure, and the click does nothing.
    if (!FiscalPrinter)
        return;
    // Stays fdServerDown if FindDevice does not run to completion.
    int result = fdServerDown;
    {
        // The hourglass ends with this scope, before any message box is shown.
        THourglass wait;
        // This repoints the printer at the typed address, the change that ShowDeviceDialog undoes
        // on Cancel.
        FiscalPrinter->SetServerAddress(serverRoot() + QLatin1Char('/'));
        result = FiscalPrinter->FindDevice(true);
    }
    // The fields are filled only when the search finds a device and FiscalDevice() returns it;
    // fdNoDevice shows a message, and every other result shows nothing here.
    if (const TFUDeviceObject *device = FiscalDevice(); result == fdFound && device) {
        edtSerialNumber->setText(device->SerialNumber);
        edtFMNumber->setText(device->FMNumber);
        edtURI->setText(device->URI);
        edtModel->setText(device->Model);
        edtManufacturer->setText(device->Manufacturer);
    } else if (result == fdNoDevice) {
        ShowSysMessage(NoDeviceMessage());
    }
}

void TfrmDevice::Button2Click()
{
    const QString service = FiscalConnection.ServiceName;
    ServiceResult stopped;
    // Stays Failed when the stop does not succeed, because the start is then never tried.
    ServiceResult started = ServiceResult::Failed;
    {
        THourglass wait;
        stopped = serviceControl().stopUnit(service);
        if (stopped == ServiceResult::Done)
            started = serviceControl().startUnit(service);
    }
    // A refusal of either step asks for the program to be run as administrator, whatever else
    // happened.
    if (stopped == ServiceResult::NotAllowed || started == ServiceResult::NotAllowed) {
        ShowSysMessage(QStringLiteral("Моля отворете софтуера с десния бутон на мишката като администратор и опитайте отново."));
        return;
    }
    // Any other failure names the service, with the service control's last error in parentheses
    // when it has one.
    if (started != ServiceResult::Done)
        ShowSysMessage(QStringLiteral("Услугата „%1“ не беше рестартирана.").arg(service)
                       + (serviceControl().lastError().isEmpty() ? QString()
                                                                 : QStringLiteral(" (") + serviceControl().lastError()
                                                                       + QLatin1Char(')')));
}

// Confirm and Enter both arrive as Accepted, so a failed btnSaveClick keeps the dialog open;
// rejecting always closes it.
void TfrmDevice::done(int r)
{
    if (r == QDialog::Accepted && !btnSaveClick())
        return;
    QDialog::done(r);
}

void setDeviceDialogDriver(std::function<int(TfrmDevice &)> driver)
{
    g_driver = std::move(driver);
}

void ShowDeviceDialog(QWidget *parent)
{
    TfrmDevice form(parent);
    // Called again after the constructor's call so that the labels follow the system language.
    form.Initialize(SystemOptions.SystemLanguage);
    // The automatic configuration points the printer at the server in the edits and
    // finds its device; Cancel must leave the one in effect before.
    std::optional<TFDPrinterMemory> before;
    if (FiscalPrinter)
        before = FiscalPrinter->Memory();
    const int result = g_driver ? g_driver(form) : form.exec();
    // Cancel restores the client's memory as it was before the dialog, undoing any address change
    // made by automatic configuration.
    if (result != QDialog::Accepted) {
        if (FiscalPrinter && before)
            FiscalPrinter->SetMemory(*before);
        return;
    }
    // "1" stands for the fiscal server library and "2" for command files, matching the test in
    // Initialize.
    const QString libraryID = form.rbERP->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
    SettingsWriteStatus status = SettingsWriteStatus::Written;
    // When the mode cannot be written, neither it nor the serial number changes; host and port
    // were already stored by btnSaveClick.
    if (!WriteSettingOf(&TFiscalConnection::FiscalLibraryID, libraryID, &status)) {
        ShowSettingNotSaved(status);
        return;
    }
    FiscalConnection.FiscalLibraryID = libraryID;
    // The serial number is stored in either mode; a failed write is only reported, and the stored
    // mode stays.
    if (WriteSettingOf(&TFiscalConnection::FiscalSerialNumber, form.edtSerialNumber->text(), &status))
        FiscalConnection.FiscalSerialNumber = form.edtSerialNumber->text();
    else
        ShowSettingNotSaved(status);
}
