// Start-up benchmark: from process start to the main window shown and idle.
//
//   startup_bench --prepare DIR [--articles N]
//                                 writes a full settings.json and a client list of
//                                 10,000 clients into DIR (once, before timing), and
//                                 with --articles a catalogue of N articles
//   startup_bench DIR             starts the program on DIR, shows the main window and
//                                 exits as soon as the event loop is idle
//
// Time the second form with hyperfine from the shell (see README.md).
#include "app/application.h"
#include "foundation/clientlist.h"
#include "benchcatalogue.h"
#include "support/testcipher.h"
#include "document/catalogue.h"
#include "document/cipher.h"
#include "foundation/options.h"
#include "foundation/textfile.h"
#include "workspace/frmdocument.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace {
// Builds the settings document as one JSON object with three sections (company, settings,
// fiscal_device), ended by CRLF. Each fixing entry carries its own trailing comma, so the next key
// closes the list validly even when CurrencyCount is zero.
QByteArray fullSettings()
{
    // One "fixing_<i>" key per currency index; only index 1 gets a value, the others an empty
    // string.
    QByteArray fixings;
    for (int i = 0; i < CurrencyCount; ++i)
        fixings += "\"fixing_" + QByteArray::number(i) + "\":\"" + (i == 1 ? "1.95583" : "") + "\",";
    return "{\"company\":{\"country_code\":\"BG\",\"number\":\"123456789\",\"vat_number\":\"BG123456789\","
           "\"name\":\"\\u0422\\u0435\\u0441\\u0442 \\u041E\\u041E\\u0414\",\"address\":\"\\u0421\\u043E\\u0444\\u0438\\u044F\","
           "\"creator\":\"I. Petrov\",\"face\":\"I. Petrov\",\"place\":\"Sofia\",\"name_english\":\"Test Ltd\","
           "\"address_english\":\"Sofia\",\"creator_english\":\"I. Petrov\",\"face_english\":\"I. Petrov\","
           "\"place_english\":\"Sofia\",\"payment_method\":\"1\",\"vat_percent\":\"0\",\"iban\":\"BG80BNBG96611020345678\","
           "\"bank\":\"BNB\",\"bic\":\"BNBGBGSD\",\"iban_english\":\"BG80BNBG96611020345678\",\"bank_english\":\"BNB\","
           "\"bic_english\":\"BNBGBGSD\"},\"settings\":{"
        + fixings
        + "\"rows_in_document\":\"5\",\"doc_type\":\"0\",\"row_text\":\"\",\"row2_text\":\"\",\"tdocument_text\":\"\","
          "\"null_text\":\"\",\"price_digits\":\"2\",\"quantity_digits\":\"2\",\"row_total_digits\":\"2\",\"print_mode\":\"0\","
          "\"measure_id\":\"70\",\"system_language\":\"1\",\"currency\":\"0\",\"input_on_focus\":\"0\",\"last_number\":\"1041\","
          "\"last_number_proinvoice\":\"17\",\"last_number_receipt\":\"3\",\"last_number_protocol\":\"0\","
          "\"last_number_offer\":\"5\",\"last_number_order\":\"2\",\"settings_before_print\":\"0\",\"direct_print\":\"0\","
          "\"print_copies\":\"1\",\"new_row_enter\":\"0\",\"print_original_copy\":\"0\",\"print_original_copy_pdf\":\"0\","
          "\"prices_with_vat\":\"0\",\"save_to_txt_file\":\"1\",\"print_barcodes\":\"0\","
          "\"include_discount_in_price_invoice\":\"0\",\"barcode_type\":\"5\",\"add_item_code\":\"0\","
          "\"company_register_global\":\"1\",\"check_client\":\"1\",\"check_client_number\":\"1\"},"
          "\"fiscal_device\":{\"library_id\":\"1\",\"serial_number\":\"DT123456\",\"server\":\"localhost\",\"port\":\"8001\","
          "\"print_invoice\":\"0\",\"print_long_names\":\"0\",\"unique_sale_number\":\"0\"}}\r\n";
}

// Returns 0 on success and 1 when a file cannot be written; an existing folder is reused and its
// files are overwritten.
int prepare(const QString &dir, int articles)
{
    QDir().mkpath(dir);
    // Points DataFiles at the folder, so every file name used below resolves inside it.
    SetDataFolder(dir);
    if (!writeFileAtomically(DataFiles.SettingsFileName, fullSettings()))
        return 1;
    QStringList clients;
    clients.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        // The identifier is zero-padded to nine digits and steps by 7: i = 2 gives "100000014",
        // and the last one, i = 9999, gives "100069993", still nine digits.
        const QString eik = QStringLiteral("%1").arg(100000000 + i * 7, 9, 10, QLatin1Char('0'));
        clients << eik + QStringLiteral("^BG") + eik + QStringLiteral("^Фирма %1 ЕООД^гр. София, ул. Витоша %2^Иван Иванов^").arg(i).arg(i % 200 + 1);
    }
    // The list is written sorted without regard to case.
    clients.sort(Qt::CaseInsensitive);
    // The register file is present so that no download starts.
    if (!writeTextFile(DataFiles.ClientsFileName, clients) || !writeFileAtomically(DataFiles.DataFolder + QStringLiteral("brisol.dat"), QByteArray()))
        return 1;
    // The catalogue under the program's own pass phrase, one Base64 line.
    const QString catalogue = DataFiles.DataFolder + QStringLiteral("catalog.cnf");
    // Zero or fewer articles, including an unparsable count, leave no catalogue, so one from an
    // earlier prepare does not change the timed start-up.
    if (articles > 0) {
        if (!writeFileAtomically(catalogue, EncryptDataForTest(benchCataloguePlain(articles), CataloguePassPhrase()).toBase64() + "\r\n"))
            return 1;
    } else {
        QFile::remove(catalogue);
    }
    std::printf("prepared %s\n", qPrintable(dir));
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    // Started first, so the verbose elapsed time includes constructing the application and the
    // window.
    QElapsedTimer clock;
    clock.start();
    // The prepare form needs exactly "--prepare DIR" or "--prepare DIR --articles N"; any other
    // argument count except two falls through to the usage message.
    if ((argc == 3 || (argc == 5 && QByteArray(argv[3]) == "--articles")) && QByteArray(argv[1]) == "--prepare")
        return prepare(QString::fromLocal8Bit(argv[2]), argc == 5 ? QByteArray(argv[4]).toInt() : 0);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s [--prepare DATA_FOLDER [--articles N]] | DATA_FOLDER\n", argv[0]);
        return 2;
    }
    TApplication app(argc, argv);
    // The data folder is set only after the application object exists.
    SetDataFolder(QString::fromLocal8Bit(argv[1]));
    TfrmDocument window;
    window.show();
    // A zero-interval timer fires only once exec() runs the loop, so quitting waits until the
    // shown window's queued events have been handled.
    QTimer::singleShot(0, &app, [&] {
        if (qEnvironmentVariableIsSet("STARTUP_BENCH_VERBOSE"))
            std::fprintf(stderr, "idle after %lld ms, %lld clients, caption %s\n", clock.elapsed(),
                         qlonglong(ClientList.Clients.size()), qPrintable(window.windowTitle()));
        // Ends exec() with status 0, which main returns.
        QApplication::quit();
    });
    return QApplication::exec();
}
