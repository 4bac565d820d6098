// Reading a 100 MB zentavor.cnf (the whole legacy settings reading) and a 100 MB
// my_clients.txt with CR LF line ends, each timed from the start of the reading to its
// end. Prints the sizes and times; `ini_bench <megabytes>` takes another size.
#include "foundation/clientlist.h"
#include "foundation/inifile.h"
#include "foundation/options.h"
#include "document/settingsloader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>

namespace {

// Filler keys in every section, the real keys at the end of theirs, so each lookup has
// the whole file before it.
QByteArray legacyFile(qint64 size)
{
    QByteArray out;
    out.reserve(size + 4096);
    const char *sections[] = {"company", "settings", "fiscal_device"};
    const qint64 perSection = size / 3;
    for (const char *section : sections) {
        out += "[" + QByteArray(section) + "]\r\n";
        const qint64 end = out.size() + perSection;
        for (int i = 0; out.size() < end; ++i)
            out += "filler_key_" + QByteArray::number(i) + "=some value of an unused key\r\n";
        if (qstrcmp(section, "company") == 0)
            out += "number=123456789\r\nname=\xD2\xE5\xF1\xF2 \xCE\xCE\xC4\r\n";
        if (qstrcmp(section, "settings") == 0)
            out += "doc_type=0\r\nlast_number=41\r\nprice_digits=2\r\n";
    }
    return out;
}

QByteArray clientsFile(qint64 size)
{
    QByteArray out;
    out.reserve(size + 256);
    for (int i = 0; out.size() < size; ++i)
        out += QByteArray::number(100000000 + i) + "^BG" + QByteArray::number(100000000 + i)
            + "^\xD4\xE8\xF0\xEC\xE0 " + QByteArray::number(i) + " \xC5\xCE\xCE\xC4^\xD1\xEE\xF4\xE8\xFF, "
              "\xF3\xEB. \xD8\xE8\xEF\xEA\xE0 " + QByteArray::number(i % 200) + "^\xC8\xE2\xE0\xED^\r\n";
    return out;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The application object took the system's locale for the C library; the figures
    // below are printed with "." whatever it is.
    std::setlocale(LC_NUMERIC, "C");
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    QTemporaryDir dir;
    SetDataFolder(dir.path());

    const QByteArray ini = legacyFile(megabytes * 1000 * 1000);
    if (!write(DataFiles.ConfigFileName, ini))
        return 1;
    QElapsedTimer timer;
    timer.start();
    TWindowSettings window;
    TNumbering numbering;
    const bool read = ReadLegacyDocument(DataFiles.ConfigFileName, window, numbering);
    std::printf("zentavor.cnf   %7.1f MB  read in %6.2f s (%s, %s)\n", double(ini.size()) / 1e6,
                double(timer.nsecsElapsed()) / 1e9, read ? "read" : "failed",
                qPrintable(SystemOptions.CompanyName));

    const QByteArray clients = clientsFile(megabytes * 1000 * 1000);
    if (!write(DataFiles.ClientsFileName, clients))
        return 1;
    timer.restart();
    const bool loaded = LoadClients();
    std::printf("my_clients.txt %7.1f MB  read in %6.2f s (%lld clients%s)\n", double(clients.size()) / 1e6,
                double(timer.nsecsElapsed()) / 1e9, static_cast<long long>(ClientList.Clients.size()),
                loaded ? "" : ", failed");
    return read && loaded ? 0 : 1;
}
