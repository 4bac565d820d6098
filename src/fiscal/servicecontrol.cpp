/*
 * Runs systemctl as a child process with an argument list and the C locale, so its English answers
 * can be matched. changeUnit sends stop or start with --no-ask-password, sorts a nonzero exit into
 * NotAllowed or Failed, then polls is-active until the reported state is one of the settled states
 * or WaitMs has passed. The single shared instance keeps the last error text in m_lastError,
 * cleared at the start of each change. Every call blocks the calling thread while it waits and
 * sleeps.
 */
#include "fiscal/servicecontrol.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

TServiceControl &serviceControl()
{
    // Created on the first call; every caller gets the same instance and its settings.
    static TServiceControl control;
    return control;
}

bool TServiceControl::isValidUnitName(const QString &service)
{
    static const QRegularExpression unit(QStringLiteral("^[A-Za-z0-9_.@:\\\\-]{1,255}$"));
    return !service.startsWith(QLatin1Char('-')) && unit.match(service).hasMatch();
}

int TServiceControl::runSystemctl(const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setProgram(Program);
    process.setArguments(arguments);
    // The answers are matched by their English words ("active", "Access denied"): the
    // command speaks them whatever the user's locale.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.remove(QStringLiteral("LANGUAGE"));
    process.setProcessEnvironment(environment);
    process.start();
    // -1 means the process did not start or crashed, -2 a timeout, so changeUnit can tell a
    // timeout apart. The finish wait is at least one second, even when WaitMs is lower.
    if (!process.waitForStarted(5000)) {
        m_lastError = process.errorString();
        return -1;
    }
    if (!process.waitForFinished(qMax(1000, WaitMs))) {
        process.kill();
        process.waitForFinished(1000);
        m_lastError = QStringLiteral("timeout");
        return -2;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    const QString err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    // Empty error output keeps the previous message, so a poll without output does not erase it.
    if (!err.isEmpty())
        m_lastError = err;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

ServiceResult TServiceControl::changeUnit(const QString &verb, const QString &service, const QStringList &settled)
{
    m_lastError.clear();
    if (!isValidUnitName(service)) {
        m_lastError = QStringLiteral("invalid unit name");
        return ServiceResult::Failed;
    }
    // "--" ends the options before the unit name.
    const int code = runSystemctl({QStringLiteral("--no-ask-password"), verb, QStringLiteral("--"), service}, nullptr);
    // The command may still have acted on the unit before it was killed.
    if (code == -2)
        return ServiceResult::TimedOut;
    if (code != 0) {
        const QString e = m_lastError.toLower();
        // systemctl exits with 4 ("insufficient privileges") or says so; with
        // --no-ask-password a user without the rights gets polkit's "Interactive
        // authentication required." and exit code 1.
        if (code == 4 || e.contains(QLatin1String("access denied"))
            || e.contains(QLatin1String("interactive authentication required"))
            || e.contains(QLatin1String("authentication is required")) || e.contains(QLatin1String("not authorized")))
            return ServiceResult::NotAllowed;
        return ServiceResult::Failed;
    }
    // Only the printed state counts, not the exit code. One is-active call can itself take up to
    // WaitMs, so the total wait can exceed WaitMs; with 30000 and 250 that is roughly 120 polls.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QString state;
        runSystemctl({QStringLiteral("is-active"), QStringLiteral("--"), service}, &state);
        if (settled.contains(state))
            return ServiceResult::Done;
        if (clock.elapsed() >= WaitMs)
            return ServiceResult::TimedOut;
        QThread::msleep(static_cast<unsigned long>(qMax(10, PollMs)));
    }
}

ServiceResult TServiceControl::stopUnit(const QString &service)
{
    // A unit that ends in "failed" after a stop is no longer running, so that state also counts as
    // stopped.
    return changeUnit(QStringLiteral("stop"), service, {QStringLiteral("inactive"), QStringLiteral("failed")});
}

ServiceResult TServiceControl::startUnit(const QString &service)
{
    return changeUnit(QStringLiteral("start"), service, {QStringLiteral("active")});
}

bool ServiceStart(const QString &Machine, const QString &Service)
{
    // Any result but Done, TimedOut included, gives false.
    return Machine.isEmpty() && serviceControl().startUnit(Service) == ServiceResult::Done;
}

bool ServiceStop(const QString &Machine, const QString &Service)
{
    return Machine.isEmpty() && serviceControl().stopUnit(Service) == ServiceResult::Done;
}
