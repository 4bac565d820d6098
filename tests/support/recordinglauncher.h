#pragma once
// Shell launcher for tests: records what the program would open or start, opens nothing.
#include "foundation/texthelpers.h"
#include <QStringList>

class RecordingLauncher : public ShellLauncher {
public:
    RecordingLauncher() { setShellLauncher(this); }
    ~RecordingLauncher() override { setShellLauncher(nullptr); }
    void openUrl(const QString &url) override { urls << url; }
    bool runCommand(const QString &fileName, const QString &params) override
    {
        started << fileName + QLatin1Char('|') + params;
        return true;
    }
    QStringList urls;    // opened addresses and files
    QStringList started; // "program|parameters"
};
