// zentavor.cnf: the INI reader, its integers, and the reading into the options.
#include "fuzzsupport.h"

#include "foundation/inifile.h"
#include "document/settingsloader.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::inputBytes(data, size);
    int value = 0;
    // Only the first 64 bytes, taken as Latin-1, go to the integer parser.
    ParseProfileInteger(QString::fromLatin1(input.left(64)), value);

    // The reset clears the program's globals; calling startHarness again sets the data folder back
    // before the file is written.
    ResetGlobals();
    fuzz::startHarness();
    if (!fuzz::putInputFile(DataFiles.ConfigFileName, input))
        return 0;
    IniFile ini(DataFiles.ConfigFileName);
    // The empty and unknown names reach lookups of sections and keys that are not there; 7 is the
    // integer default.
    for (const char *section : {"company", "settings", "fiscal_device", "", "x"})
        for (const char *key : {"number", "last_number", "price_digits", "", "a"}) {
            ini.readString(QLatin1String(section), QLatin1String(key), QString());
            ini.readInteger(QLatin1String(section), QLatin1String(key), 7);
        }
    TWindowSettings window;
    TNumbering numbering;
    // The same file is also read into window settings and numbering.
    ReadLegacyDocument(DataFiles.ConfigFileName, window, numbering);
    // A write into whatever the file holds.
    ini.writeString(QStringLiteral("settings"), QStringLiteral("print_copies"), QStringLiteral("2"));
    return 0;
}
