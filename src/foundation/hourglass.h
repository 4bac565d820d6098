#pragma once
// The hourglass of a long command (a download, a fiscal operation, a print): the previous
// cursor comes back whatever way the command ends. An online command does nothing while
// another one shows it.
#include <QApplication>

// True while the application's cursor is the hourglass.
inline bool HourglassShown()
{
    const QCursor *cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

class THourglass {
public:
    THourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THourglass() { restore(); }
    THourglass(const THourglass &) = delete;
    THourglass &operator=(const THourglass &) = delete;
    // Gives the cursor back early, before a message the user has to answer.
    void restore()
    {
        if (m_shown)
            QApplication::restoreOverrideCursor();
        m_shown = false;
    }

private:
    bool m_shown = true;
};
