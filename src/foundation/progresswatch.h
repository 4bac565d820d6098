#pragma once
// A long task the user can follow and stop (a download, the check of what it brought).
// The task tells the watch how far it got and asks it, between pieces of work, whether
// the user stopped it. The window shows the real one (a modal progress dialog); a task
// without a user gets none.
#include <QString>
#include <QtGlobal>

#include <functional>

class TProgressWatch {
public:
    virtual ~TProgressWatch() = default;
    // What the task does now, for the user.
    virtual void stage(const QString &text) = 0;
    // `done` of `total` units; total 0 when it is not known.
    virtual void progress(qint64 done, qint64 total) = 0;
    // True once the user asked to stop.
    virtual bool stopped() const = 0;
};

// Runs `work` on a thread of its own while the calling thread handles its events, so the
// window keeps painting; with a watch it takes user input as well, for the watch's own
// window (modal: nothing else of the program can be used meanwhile), and is told every
// tenth of a second how far `work` says it got. `work` is given whether to stop, which it
// reads between pieces of its work, and where to say how far it got; it must not touch
// the calling thread's objects.
using TWatchedWork = std::function<void(const std::function<bool()> &stop,
                                        const std::function<void(qint64 done, qint64 total)> &progress)>;
void RunWatched(const TWatchedWork &work, TProgressWatch *watch);
