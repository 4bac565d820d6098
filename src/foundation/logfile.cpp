/*
 * Appends lines to a log file named through setFileName, which prepares the file's folder and may
 * delete an old file. setLogText opens the file for append on each call, prefixes a time stamp
 * converted from the Pascal-style format when asked, and throws when there is no name or the file
 * cannot be opened.
 */
#include "foundation/logfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

TLogFile *AppLog = nullptr;

namespace {
// The time-stamp format is written the Pascal way ("nn" minutes, "mm" month); Qt
// wants "mm" for minutes and "MM" for the month.
QString toQtDateTimeFormat(const QString &fmt)
{
    QString out;
    for (qsizetype i = 0; i < fmt.size();) {
        const QChar c = fmt.at(i);
        // Each run of one letter is converted as a whole: "dd.mm.yyyy hh:nn:ss" becomes
        // "dd.MM.yyyy hh:mm:ss". Any other letter is wrapped in quotes so that Qt prints it
        // literally.
        qsizetype run = 1;
        while (i + run < fmt.size() && fmt.at(i + run) == c)
            ++run;
        const QString token(run, c);
        if (c == QLatin1Char('m'))
            out += QString(run, QLatin1Char('M'));
        else if (c == QLatin1Char('n'))
            out += QString(run, QLatin1Char('m'));
        else if (c.isLetter() && QStringLiteral("ydhsz").contains(c.toLower()))
            out += token.toLower();
        else if (c.isLetter())
            out += QLatin1Char('\'') + token + QLatin1Char('\'');
        else
            out += token;
        i += run;
    }
    return out;
}
} // namespace

TLogFile::TLogFile() = default;

void TLogFile::setFileName(const QString &name)
{
    m_fileName = name;
    // With logging disabled, or with an empty name, only the name is stored: no folder is made and
    // nothing is deleted.
    if (!Enabled || name.isEmpty())
        return;
    const QFileInfo info(name);
    QDir().mkpath(info.absolutePath());
    if (DeleteOnChangeName && info.exists())
        QFile::remove(name);
}

void TLogFile::setLogText(const QString &text)
{
    if (m_fileName.isEmpty())
        throw std::runtime_error("the log file has no name");
    QFile f(m_fileName);
    // The file is opened again for each line and closed when f goes out of scope.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error("cannot write the log file " + m_fileName.toStdString());
    QString line = text;
    if (TimeStamp)
        line = QDateTime::currentDateTime().toString(toQtDateTimeFormat(DateTimeFormatStr))
            + QStringLiteral(": ") + text;
    f.write(line.toUtf8() + "\r\n");
}
