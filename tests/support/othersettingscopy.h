#pragma once
// Another running copy of the program on the test's settings file: a child process of the
// test program itself. It can take the settings lock first and keep it until the test lets
// go, as a copy in the middle of a write does; then it makes its own choices, one write
// each through its own writer and its own view of the file, as a user choosing in that
// copy's menus does.
//
// The test program's main() hands its arguments to runOtherSettingsCopy() first.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

class OtherSettingsCopy {
public:
    // One choice: "section/key=value".
    static QString choice(const QString &section, const QString &key, const QString &value)
    {
        return section + QLatin1Char('/') + key + QLatin1Char('=') + value;
    }

    ~OtherSettingsCopy();
    // Starts the copy on `fileName`. With `holdLock` it returns once the copy holds the
    // lock; the choices wait for finish(). Without, the copy makes its choices at once.
    bool start(const QString &fileName, bool holdLock, const QStringList &choices);
    // Lets go of the lock (when held) and waits for the copy to make its choices and end.
    // True when every choice was written.
    bool finish();

private:
    QProcess m_process;
    QString m_marker;
};

// Runs the copy when the arguments are the ones start() passes; nullopt otherwise.
std::optional<int> runOtherSettingsCopy(int argc, char **argv);
