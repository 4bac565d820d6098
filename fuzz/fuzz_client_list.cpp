// my_clients.txt: loading, splitting the lines into fields, looking up and storing a client.
#include "fuzzsupport.h"

#include "foundation/clientlist.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::inputBytes(data, size);
    if (!fuzz::putInputFile(DataFiles.ClientsFileName, input))
        return 0;
    if (!LoadClients())
        return 0;
    QStringList fields;
    for (const QString &line : std::as_const(ClientList.Clients)) {
        SplitToStrings(QLatin1Char('^'), line, fields);
        PadFields(fields, 6);
        FindClientIndex(ClientList.Clients, fields.at(0));
    }
    if (!ClientList.Clients.isEmpty()) {
        // Storing looks the client up in the list as the file holds it: by its identifier,
        // or without one by its name.
        SplitToStrings(QLatin1Char('^'), ClientList.Clients.first(), fields);
        PadFields(fields, 6);
        (void)SaveClient(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
        LoadClients();
    }
    ClientList.Clients.clear();
    return 0;
}
