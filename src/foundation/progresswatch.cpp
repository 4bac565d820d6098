#include "foundation/progresswatch.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <thread>

void RunWatched(const TWatchedWork &work, TProgressWatch *watch)
{
    std::atomic<bool> finished = false, stop = false;
    std::atomic<qint64> done = 0, total = 0;
    QEventLoop loop;
    QTimer tick;
    QObject wake; // after the loop: a wake-up still queued when this ends is dropped
    const auto look = [&] {
        if (!watch)
            return;
        watch->progress(done, total);
        if (watch->stopped())
            stop = true;
    };
    QObject::connect(&tick, &QTimer::timeout, &tick, look);
    look(); // a watch stopped already stops the work before its first piece
    std::thread worker([&] {
        work([&stop] { return bool(stop); },
             [&done, &total](qint64 n, qint64 of) {
                 total = of;
                 done = n;
             });
        finished = true;
        QMetaObject::invokeMethod(&wake, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    tick.start(100);
    if (!finished)
        loop.exec(watch ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    // The loop may have been told to end before the work did (the program ends): the work
    // is stopped and waited for, as it uses what this frame holds.
    stop = true;
    worker.join();
}
