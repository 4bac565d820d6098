#pragma once
// The fiscal printer behind the ErpNet.FP fiscal printer server: the printer interface,
// its REST client, the one printer and device of the program, and the check that turns
// a server reply into a verdict and a message for the user.
//
// Every request has a time limit, so a server that accepts the connection and never
// answers cannot hold the window forever; what the server says, or that it said nothing
// usable, always reaches the user as a message.
#include "fiscal/fiscalreceipt.h"
#include "foundation/connectionsettings.h"
#include "foundation/records.h"
#include "foundation/http.h"
#include "foundation/product.h"

#include <QString>
#include <memory>

class JsonValue;

// Results of FindDevice.
constexpr int fdFound = 0;
constexpr int fdNoDevice = 1;
constexpr int fdServerDown = 2;

// How an operation that changes the device ended, as far as the program can know.
enum class TFiscalOutcome {
    Done,    // the server said the device carried it out
    NotDone, // certainly not carried out: the server said so, or the request never went out
    Unknown  // the request went out and no verdict came back: the device may have carried it out
};

// What a printer knows between operations: where the server is and the device it found.
struct TFDPrinterMemory {
    QString ServerAddress; // as GetServerAddress gives it
    QString PrinterId;
    TFUDeviceObject Device;
    FiscalDeviceFeatures Features;
};

class TFDPrinter {
public:
    virtual ~TFDPrinter() = default;

    virtual void SetServerAddress(const QString &Value) = 0;
    virtual QString GetServerAddress() const = 0;
    // Asks the server for the device: fdFound, fdNoDevice or fdServerDown.
    virtual int FindDevice(bool AFromSettings) = 0;
    // A fiscal receipt, or with AStorno a reversal receipt; true when the server
    // accepted it.
    virtual bool PrintReceipt(const JsonValue *AJSON, bool AStorno) = 0;
    virtual bool RunXReport() = 0;
    virtual bool RunZReport() = 0;
    // Cash into the device for ASum above 0, else cash out of it.
    virtual bool PaidOut(int AOperatorNum, double ASum, const QString &AReason) = 0;

    QString ServerAddress() const { return GetServerAddress(); }
    // The device found last, owned by the printer; nullptr before a search found one.
    virtual TFUDeviceObject *Device() const { return nullptr; }
    // What the device found last takes besides sale items and comments.
    virtual FiscalDeviceFeatures Features() const { return {}; }
    // How the last receipt, cash operation or report ended.
    virtual TFiscalOutcome LastOutcome() const { return TFiscalOutcome::NotDone; }
    // A copy of what the printer knows, and back to it: the device dialog's Cancel
    // undoes what its automatic configuration changed.
    virtual TFDPrinterMemory Memory() const = 0;
    virtual void SetMemory(const TFDPrinterMemory &memory) = 0;
};

class TErpNetPrinter : public TFDPrinter {
public:
    TErpNetPrinter();
    ~TErpNetPrinter() override;

    // Stores Value + "printers/": callers pass the server root with a trailing slash.
    void SetServerAddress(const QString &Value) override;
    QString GetServerAddress() const override { return FServerAddress; }
    int FindDevice(bool AFromSettings) override;
    bool PrintReceipt(const JsonValue *AJSON, bool AStorno) override;
    bool RunXReport() override;
    bool RunZReport() override;
    bool PaidOut(int AOperatorNum, double ASum, const QString &AReason) override;

    TFUDeviceObject *Device() const override { return m_device.get(); }
    FiscalDeviceFeatures Features() const override { return m_features; }
    TFiscalOutcome LastOutcome() const override { return m_outcome; }
    TFDPrinterMemory Memory() const override;
    void SetMemory(const TFDPrinterMemory &memory) override;
    // The server's id of that device, as the key of its entry in the printer list.
    QString PrinterId() const { return m_printerId; }

    // The client the requests go through, handed over by the program's start-up; nullptr
    // (the default) means a client of the printer's own.
    void setHttpClient(THttpClient *client) { m_client.hand(client); }
    // Time limits in milliseconds: the device list, and the operations that print (a
    // receipt waits for the paper to come out).
    int DiscoveryTimeoutMs = 15000;
    int PrintTimeoutMs = 60000;

private:
    QString deviceURL(const QString &operation) const;
    bool postJson(const QString &operation, const QByteArray &body);
    bool postReport(const QString &operation);
    bool finish(const struct THttpResponse &reply);
    THttpClient &client();

    QString FServerAddress;
    QString m_printerId;
    TFiscalOutcome m_outcome = TFiscalOutcome::NotDone;
    std::unique_ptr<TFUDeviceObject> m_device;
    FiscalDeviceFeatures m_features;
    THttpClientChoice m_client{MainUserAgent};
};

// The one fiscal printer; created by the program's start-up (CreateFiscalPrinter) and
// freed at its end.
extern TFDPrinter *FiscalPrinter;
// The device that printer found last (it belongs to the printer); nullptr without one.
TFUDeviceObject *FiscalDevice();
// Creates the printer (freeing an earlier one) and points it at FiscalConnection.ServerAddress.
void CreateFiscalPrinter();
void FreeFiscalPrinter();

// The verdict on a reply of the server: true when "ok" is true (the JSON value or the
// text "true"); otherwise the error messages of the reply, or a message saying why the
// reply is no verdict, are shown and the result is false.
bool CheckErpNetResponse(const QString &Response, TFiscalOutcome *outcome = nullptr);
// What a message shows of the server's own words, however much a reply holds: each error
// text and each code is cut (a cut marked "…"), and so is the message they make up, to
// what the message box can show.
constexpr qsizetype ServerTextMaxLength = 300;
constexpr qsizetype ServerCodeMaxLength = 40;
constexpr qsizetype ServerMessageMaxLength = 1000;
// The message CheckErpNetResponse shows for a reply; empty when the reply is ok. A reply
// that gives no verdict (unreadable, or without "ok") leaves the outcome Unknown and
// says so: the operation may have been carried out.
QString ErpNetResponseMessage(const QString &Response, bool *ok = nullptr, TFiscalOutcome *outcome = nullptr);

// "Не са открити фискални устройства! ...": the server lists no device.
QString NoDeviceMessage();
// The search for the device before an operation of the program's printer: true when
// found; the user has been told why not otherwise (a server that lists no device
// included).
bool FindFiscalDevice();

// The fiscal-device help page of the product web site.
QString FiscalHelpPageURL();

// "Услугата за комуникация с фискално устройство не работи! ..." in its two forms.
QString ServiceDownMessage(bool AFromSettings);
