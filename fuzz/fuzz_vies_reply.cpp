// Answers of the VIES checkVat service: the two answer envelopes (with their faults) and
// the service description's address, read from the same bytes.
#include "fuzzsupport.h"

#include "online/checkvatservice.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startHarness();
    checkVatService::RegisterCheckVatService();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace checkVatService;
    const QByteArray reply = fuzz::inputBytes(data, size);
    try {
        ReadCheckVatApproxResponse(reply);
    } catch (const ESOAPError &) {
    }
    try {
        ReadCheckVatResponse(reply);
    } catch (const ESOAPError &) {
    }
    try {
        ReadServiceLocation(reply);
    } catch (const ESOAPError &) {
    }
    return 0;
}
