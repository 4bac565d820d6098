#include "app/application.h"
#include "app/datamodules.h"
#include "foundation/logfile.h"
#include "foundation/options.h"

#include <QCloseEvent>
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

namespace {
// Stands in for the document window until the real one takes its place.
class PlaceholderMainWindow final : public QMainWindow {
public:
    PlaceholderMainWindow()
    {
        setObjectName(QStringLiteral("frmDocument"));
        setWindowTitle(QString::fromUtf8(ApplicationTitle));
        resize(800, 600);
    }
};
} // namespace

TProgram::TProgram()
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
    // Fiscal printer: created here once the fiscal subsystem provides it.
    // VIES service: nothing to register for our own client.
    // Report object: created here once the printing subsystem provides it.
}

void TProgram::finishUnits()
{
    // Report object, fiscal printer and register updater: nothing to free yet.
    delete AppLog;
    AppLog = nullptr;
    VATRates.clear();
    ResetGlobals();
}

void TProgram::createWindows()
{
    QGuiApplication::setApplicationDisplayName(QString::fromUtf8(ApplicationTitle));
    m_dmMain = std::make_unique<TdmMain>();
    m_dmImages = std::make_unique<TdmImages>();
    m_mainWindow = std::make_unique<PlaceholderMainWindow>();
}

int TProgram::run()
{
    if (!m_mainWindow)
        createWindows();
    m_mainWindow->show();
    return QApplication::exec();
}
