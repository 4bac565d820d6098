#pragma once
// A plain log file: every line written through LogText is appended to FileName (UTF-8,
// CR LF), with an optional time stamp in front.
#include <QString>

class TLogFile {
public:
    TLogFile();

    bool DeleteOnChangeName = true; // setting FileName deletes an existing file of that name
    bool Enabled = true;            // consulted only when FileName is set
    bool TimeStamp = false;         // each line starts with the local time
    QString DateTimeFormatStr = QStringLiteral("dd.mm.yyyy hh:nn:ss");

    QString FileName() const { return m_fileName; }
    // Stores the name; when Enabled, creates the file's folder and, with
    // DeleteOnChangeName, removes an existing file.
    void setFileName(const QString &name);
    // Appends one line. Throws std::runtime_error when there is no file name or the
    // file cannot be written.
    void setLogText(const QString &text);

private:
    QString m_fileName;
};

// The program's log; no file name until someone sets one. Created and freed by the
// program's start-up and shutdown (null outside them).
extern TLogFile *AppLog;
