// Replies of the fiscal server: the verdict and the message made of a reply body.
#include "fuzzsupport.h"

#include "fiscal/fdeviceutils.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool ok = false;
    ErpNetResponseMessage(QString::fromUtf8(fuzz::inputBytes(data, size)), &ok);
    CheckErpNetResponse(QString::fromUtf8(fuzz::inputBytes(data, size)));
    return 0;
}
