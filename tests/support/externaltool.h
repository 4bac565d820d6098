#pragma once
// Running the command-line tools some tests check their output with (qpdf, poppler-utils,
// zbarimg). A test that needs one skips when it is not installed.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace externaltool {

struct Run {
    int exitCode = -1; // -1 when the tool crashed or did not finish
    QString out;       // standard output, then standard error
};

inline Run run(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

inline bool have(const char *tool)
{
    return !QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty();
}

} // namespace externaltool
