#include "app/application.h"
#include "app/datamodules.h"
#include "fiscal/fdeviceutils.h"
#include "foundation/logfile.h"
#include "foundation/options.h"
#include "online/checkvatservice.h"
#include "printing/docprint.h"
#include "workspace/frmdocument.h"

#include <QCloseEvent>
#include <QLocale>
#include <QMainWindow>

#include <exception>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        DoException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        DoException(QStringLiteral("unknown exception"));
    }
    return false;
}

void TApplication::DoException(const QString &what)
{
    ++m_dropped;
    if (onDroppedException)
        onDroppedException(what);
}

TProgram::TProgram(MainWindowFactory mainWindowFactory) : m_factory(std::move(mainWindowFactory))
{
    startUnits();
}

TProgram::~TProgram()
{
    // The application object's part of the shutdown: main window, then the modules.
    m_mainWindow.reset();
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
    // Register updater: created on demand by the register download.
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
    // Register updater: nothing to free.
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
    if (m_factory)
        m_mainWindow = m_factory();
    else
        m_mainWindow = std::make_unique<TfrmDocument>();
    if (m_mainWindow && m_mainWindow->windowTitle().isEmpty())
        m_mainWindow->setWindowTitle(QString::fromUtf8(ApplicationTitle));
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
