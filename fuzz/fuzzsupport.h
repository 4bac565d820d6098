#pragma once
// Shared set-up of the fuzz harnesses: an application object, a data folder of their own
// and a message sink that shows nothing, so a reader runs as it does in the program.
#include "foundation/messages.h"
#include "foundation/options.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace fuzz {

inline void startHarness()
{
    static int argc = 1;
    static char name[] = "zentavor-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir folder;
    static SilentMessageSink sink;
    setMessageSink(&sink);
    SetDataFolder(folder.path());
}

inline QByteArray inputBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Puts the input where the reader looks for its file.
inline bool putInputFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

} // namespace fuzz
