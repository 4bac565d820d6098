// settings.json: the ordered JSON reader, its writer, and the reading into the options.
#include "fuzzsupport.h"

#include "foundation/jsondoc.h"
#include "foundation/settingswriter.h"
#include "document/settingsloader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::inputBytes(data, size);
    if (const auto parsed = JsonValue::parse(input)) {
        // What we write we read back as the same document.
        const QByteArray written = parsed->toJson();
        const auto again = JsonValue::parse(written);
        if (!again || !(*again == *parsed) || again->toJson() != written)
            std::abort();
    }
    ResetGlobals();
    fuzz::startHarness();
    if (!fuzz::putInputFile(DataFiles.SettingsFileName, input))
        return 0;
    TWindowSettings window;
    TNumbering numbering;
    ReadSettingsDocument(DataFiles.SettingsFileName, window, numbering);
    SettingsStore.SettingsJSON.reset();
    return 0;
}
