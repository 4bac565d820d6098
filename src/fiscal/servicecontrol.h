#pragma once
// Stopping and starting the fiscal server's system service. On Linux the service is a
// systemd unit driven by `systemctl`, started with an argument list (never a shell);
// each call waits a bounded time for the unit to reach the state asked for.
#include <QString>

enum class ServiceResult {
    Done,        // the unit reached the state asked for
    NotAllowed,  // systemd refused: the program lacks the rights
    Failed,      // the command failed, the unit is unknown or its name is not valid
    TimedOut,    // the unit did not settle within the wait
};

class TServiceControl {
public:
    // The program to run; "systemctl" from the PATH by default.
    QString Program = QStringLiteral("systemctl");
    // How long to wait for a unit to settle, and how often to ask.
    int WaitMs = 30000;
    int PollMs = 250;

    ServiceResult stopUnit(const QString &service);
    ServiceResult startUnit(const QString &service);
    // Error output of the last command, for messages.
    QString lastError() const { return m_lastError; }

    // A unit name systemd accepts and that cannot be taken for an option.
    static bool isValidUnitName(const QString &service);

private:
    ServiceResult changeUnit(const QString &verb, const QString &service, const QStringList &settled);
    int runSystemctl(const QStringList &arguments, QString *output);
    QString m_lastError;
};

// The control the program uses; tests point its Program at a fake.
TServiceControl &serviceControl();

// Only this computer can be controlled: a non-empty Machine gives false.
bool ServiceStart(const QString &Machine, const QString &Service);
bool ServiceStop(const QString &Machine, const QString &Service);
