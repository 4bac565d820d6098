#pragma once
// How much the process's resident memory grows at its peak while a piece of work runs:
// the kernel's high-water mark (VmHWM) is set back to what is resident now, the work
// runs, and the mark is read again. Linux only; a measurement, not a timing.
#include <QByteArray>
#include <QFile>
#include <functional>

namespace peakmemory {

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS"); -1 when it cannot be read.
inline qint64 statusField(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':')) {
            const QByteArray kib = line.mid(name.size() + 1).trimmed().split(' ').value(0);
            bool ok = false;
            const qint64 value = kib.toLongLong(&ok);
            return ok ? value * 1024 : -1;
        }
    }
    return -1;
}

// Sets the high-water mark back to the resident size; false where the kernel refuses.
inline bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// True where the figures mean what they say: Linux, and no sanitizer, whose shadow
// memory and quarantine of freed blocks make the resident size grow with any work.
inline bool meaningful()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
    return false;
#endif
#endif
    return statusField("VmHWM") > 0 && resetPeak();
}

// The growth of the resident memory at its peak while `work` runs, in bytes; -1 when it
// cannot be measured.
inline qint64 peakGrowth(const std::function<void()> &work)
{
    if (!resetPeak())
        return -1;
    const qint64 before = statusField("VmRSS");
    work();
    const qint64 peak = statusField("VmHWM");
    return before < 0 || peak < 0 ? -1 : peak - before;
}

} // namespace peakmemory
