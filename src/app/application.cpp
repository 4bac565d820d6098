#include "app/application.h"
#include "app/datamodules.h"
#include "fiscal/fdeviceutils.h"
#include "foundation/logfile.h"
#include "foundation/options.h"
#include "foundation/product.h"
#include "online/checkvatservice.h"
#include "online/registerdownload.h"
#include "printing/docprint.h"
#include "workspace/frmdocument.h"

#include <QCloseEvent>
#include <QLocale>
#include <QMainWindow>
#include <QMetaEnum>

#include <exception>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    // The receiver's class is taken before the event goes out: a handler may delete the
    // receiver before it throws. The event itself lives until this call returns.
    const QMetaObject *receiverClass = receiver ? receiver->metaObject() : nullptr;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        DoException(QString::fromLocal8Bit(e.what()), receiverClass, event);
    } catch (...) {
        DoException(QStringLiteral("unknown exception"), receiverClass, event);
    }
    return false;
}

void TApplication::DoException(const QString &what, const QMetaObject *receiverClass, const QEvent *event)
{
    ++m_dropped;
    const char *type = event ? QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type()) : nullptr;
    const QString line = QStringLiteral("Exception stopped: %1 (event %2 to %3)")
                             .arg(what,
                                  type ? QString::fromLatin1(type)
                                       : event ? QString::number(int(event->type())) : QStringLiteral("none"),
                                  receiverClass ? QString::fromLatin1(receiverClass->className())
                                                : QStringLiteral("no receiver"));
    LogException(line);
    if (onDroppedException)
        onDroppedException(what);
}

void LogException(const QString &line)
{
    if (AppLog) {
        // The log has no file until something is written: then it lives in the data folder.
        if (AppLog->FileName().isEmpty() && !DataFiles.DataFolder.isEmpty())
            AppLog->setFileName(DataFiles.DataFolder + QStringLiteral("zentavor.log"));
        try {
            AppLog->setLogText(line);
            return;
        } catch (const std::exception &) {
            // The log cannot be written: the line goes to the error output instead.
        }
    }
    qWarning("%s", qUtf8Printable(line));
}

namespace {

// The fiscal printer talks through the main data module's client while that lives.
void handFiscalPrinterClient(THttpClient *client)
{
    if (auto *printer = dynamic_cast<TErpNetPrinter *>(FiscalPrinter))
        printer->setHttpClient(client);
}

} // namespace

TProgram::TProgram(MainWindowFactory mainWindowFactory) : m_factory(std::move(mainWindowFactory))
{
    startUnits();
}

TProgram::~TProgram()
{
    // The application object's part of the shutdown: main window, then the modules.
    m_mainWindow.reset();
    handFiscalPrinterClient(nullptr);
    m_dmImages.reset();
    m_dmMain.reset();
    finishUnits();
}

void TProgram::startUnits()
{
    // Shared lists and records.
    VATRates.clear();
    // The log (nothing writes to it unless a file name is set).
    AppLog = new TLogFile;
    AppLog->TimeStamp = true;
    AppLog->DeleteOnChangeName = false;
    // Fiscal connection strings and option flags hold their initial values already.
    // Register updater: none yet; the main window starts it when the register is missing
    // (createWindows), at most once in this run.
    // The one fiscal printer with its device record.
    CreateFiscalPrinter();
    // The VIES service's port type and message types.
    checkVatService::RegisterCheckVatService();
    // The one report object with its gzip reader.
    CreateDocReport();
}

void TProgram::finishUnits()
{
    FreeDocReport();
    // The VIES registration holds nothing to free.
    FreeFiscalPrinter();
    // Register updater: a download still running is stopped first.
    m_UpdateFromNAP.reset();
    delete AppLog;
    AppLog = nullptr;
    VATRates.clear();
    ResetGlobals();
}

void TProgram::createWindows()
{
    QGuiApplication::setApplicationDisplayName(QString::fromUtf8(ApplicationTitle));
    QLocale numbers = QLocale::system();
    numbers.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(numbers);

    m_dmMain = std::make_unique<TdmMain>();
    m_dmImages = std::make_unique<TdmImages>();
    handFiscalPrinterClient(&m_dmMain->IdHTTPSSL);
    if (m_factory) {
        m_mainWindow = m_factory();
    } else {
        auto window = std::make_unique<TfrmDocument>(
            nullptr, [this](const QString &dataFolder) { startRegisterDownload(dataFolder); });
        window->setHttpClient(&m_dmMain->IdHTTPSSL);
        window->setRatesHttpClient(&m_dmImages->IdHTTPSSL);
        m_mainWindow = std::move(window);
    }
    if (m_mainWindow && m_mainWindow->windowTitle().isEmpty())
        m_mainWindow->setWindowTitle(QString::fromUtf8(ApplicationTitle));
}

void TProgram::startRegisterDownload(const QString &dataFolder)
{
    if (m_UpdateFromNAP)
        return;
    m_UpdateFromNAP = StartNAPCompaniesUpdate(dataFolder);
    // Nobody asked for this download: what went wrong goes to the log, not to the window.
    if (TUpdateFromNAP *update = m_UpdateFromNAP.get())
        QObject::connect(update, &TUpdateFromNAP::finished, update, [update] {
            if (!update->failure().isEmpty())
                LogException(update->failure());
        });
}

int TProgram::run()
{
    if (!m_mainWindow)
        createWindows();
    if (!m_mainWindow)
        return 1;
    m_mainWindow->show();
    return QApplication::exec();
}
