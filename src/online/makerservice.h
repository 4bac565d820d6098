#pragma once
// What the register download, the self-update and the web-page commands share: the
// maker's web service and the hourglass of a long online command.
#include <QString>

// "https://" and the host of the maker's web service and product site, without a final
// "/"; an endpoint named "maker" points it elsewhere.
QString MakerServiceURL();

// Time limit of a download of a whole file (register archive, new program version).
inline constexpr int DownloadTimeoutMs = 5 * 60 * 1000;

// The hourglass of a long online command. A command does nothing while the hourglass
// already shows (busy() is then true); otherwise the hourglass shows until release() or
// the end of the guard's scope, whatever happens in between.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor() { release(); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;

    bool busy() const { return m_busy; }
    // True while the hourglass shows.
    static bool isBusy();
    void release();

private:
    bool m_busy = false;
    bool m_set = false;
};
