#pragma once
// The application object and the program's start-up and shutdown.
#include <QApplication>
#include <functional>
#include <memory>

class QWidget;
class TdmMain;
class TdmImages;
class TUpdateFromNAP;

// An exception that leaves an event handler (a button's slot, a timer, a key handler)
// is caught here: no message, and the event loop goes on, so the window stays usable. A
// command that fails this way simply does nothing visible; the exception is written to
// the program's log with the event and the receiver's class.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // How many exceptions were dropped so far.
    int droppedExceptions() const { return m_dropped; }
    // Called with the exception's text each time one is dropped (tests, diagnostics).
    std::function<void(const QString &)> onDroppedException;

private:
    void DoException(const QString &what, const QMetaObject *receiverClass, const QEvent *event);
    int m_dropped = 0;
};

// Writes one line to the program's log (AppLog; its file is "zentavor.log" in the data
// folder unless a name was set), or to the error output when the log cannot be written.
void LogException(const QString &line);

// Owns every global object of the program and creates and frees each exactly once, in
// order: the shared globals (VAT rates, log, fiscal printer, report object) first, then
// the data modules and the main window; the destructor frees them in reverse.
class TProgram {
public:
    using MainWindowFactory = std::function<std::unique_ptr<QWidget>()>;
    // The main window is the document window unless a factory says otherwise (tests).
    explicit TProgram(MainWindowFactory mainWindowFactory = {});
    ~TProgram();
    TProgram(const TProgram &) = delete;
    TProgram &operator=(const TProgram &) = delete;

    // Sets the application title and the number format (the system's decimal separator,
    // no group separators) and creates dmMain, dmImages and the main window. Needs the
    // application object.
    void createWindows();
    QWidget *mainWindow() const { return m_mainWindow.get(); }
    // The data modules; null until createWindows().
    TdmMain *dmMain() const { return m_dmMain.get(); }
    TdmImages *dmImages() const { return m_dmImages.get(); }
    // The background download of the company register, once the main window's start-up
    // has started it; the program's end stops it.
    TUpdateFromNAP *UpdateFromNAP() const { return m_UpdateFromNAP.get(); }
    // Starts the company-register download into a data folder, unless one was started in
    // this run already; the main window asks for it when the register is missing.
    void startRegisterDownload(const QString &dataFolder);
    // Shows the main window and runs the event loop until it is closed.
    int run();

private:
    void startUnits();
    void finishUnits();

    MainWindowFactory m_factory;
    std::unique_ptr<TdmMain> m_dmMain;
    std::unique_ptr<TdmImages> m_dmImages;
    std::unique_ptr<TUpdateFromNAP> m_UpdateFromNAP;
    std::unique_ptr<QWidget> m_mainWindow;
};
