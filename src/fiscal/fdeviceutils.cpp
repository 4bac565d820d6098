#include "fiscal/fdeviceutils.h"

#include "foundation/formatting.h"
#include "foundation/http.h"
#include "foundation/jsondoc.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/product.h"
#include "document/settingsloader.h"

#include <QUrl>

TFDPrinter *FiscalPrinter = nullptr;

namespace {

struct KnownError {
    const char *code;
    const char *message;
};

// The device's own errors that have a message of their own, in the order they are
// looked up.
const KnownError KnownErrors[] = {
    {"E199", nullptr}, // communication: the message names the help page
    {"E999", "Не е изпратен дневен отчет и командата не може да бъде изпълнена!"},
    {"E101", "Устройството не отговаря (Device not responding)!"},
    {"E102", "Изтощена батерия (Low battery)!"},
    {"E103", "Времето на устройстовото е грешно (Date and time not set or invalid)!"},
    {"E104", "Празен RAM (RAM has been reset)!"},
    {"E105", "Грешка в RAM (RAM failure)!"},
    {"E108", "Устройството е заето с друга задача (Device busy with another connection)!"},
    {"E301", "Липса на хартия (Out of paper)!"},
    {"E305", "Токов удар по време на печат (Power down while printing)!"},
    {"E501", "Грешка в НАП (NRA report fail)!"},
    {"E502", "24 ч. блокиране след липсващ Z отчет (24hours block – missing Z report)!"},
    {"E503", "Няма връзка с мобилен оператор повече от 3 дни (E503 Blocking 3 days without mobile operator)!"},
    {"W501", "Неизпратени данни за 24 часа (Unsent data for 24 hours)!"},
};

QString knownErrorMessage(const QString &code, bool *known)
{
    *known = false;
    for (const KnownError &e : KnownErrors) {
        if (code != QLatin1String(e.code))
            continue;
        *known = true;
        if (!e.message)
            return QStringLiteral("Грешка при комуникация. Моля, проверете дали устройството е включено "
                                  "в режим продажби и дали сте изпълнили всички инструкции от ")
                + FiscalHelpPageURL();
        return QString::fromUtf8(e.message);
    }
    return QString();
}

// A text of the server cut to `max` characters, a cut marked with an ellipsis; a pair of
// surrogates is never split.
QString cutServerText(const QString &text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    qsizetype keep = max - 1;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}

const char *const UnreadableReply = "Отговорът на фискалния сървър не може да бъде прочетен.";
const char *const UnknownOutcome =
    " Проверете на фискалното устройство дали операцията е изпълнена, преди да я повторите.";

} // namespace

QString FiscalHelpPageURL()
{
    return QStringLiteral("https://") + ProductWebAddress() + QStringLiteral("/?page=help-fdevice");
}

QString ServiceDownMessage(bool AFromSettings)
{
    if (AFromSettings)
        return QStringLiteral("Услугата за комуникация с фискално устройство не работи! Можете да я "
                              "инсталирате от линка в долната част на формата или да я рестартирате от бутона!");
    return QStringLiteral("Услугата за комуникация с фискално устройство не работи! Можете да я инсталирате "
                          "или рестартирате от формата за настройка на фискално устройство, която се отваря "
                          "с десния бутон на мишката!");
}

QString NoDeviceMessage()
{
    return QStringLiteral("Не са открити фискални устройства! Моля, проверете дали устройството е "
                          "включено в режим фискален принтер ");
}

QString ErpNetResponseMessage(const QString &Response, bool *ok, TFiscalOutcome *outcome)
{
    if (ok)
        *ok = false;
    TFiscalOutcome unused;
    TFiscalOutcome &verdict = outcome ? *outcome : unused;
    verdict = TFiscalOutcome::Unknown;
    // Only the verdict and the messages are built; the rest of the reply (the receipt's
    // details, whatever a server adds) is checked but costs nothing.
    const std::optional<JsonValue> parsed =
        JsonValue::parseMembers(Response.toUtf8(), [](qsizetype, const QString &name) {
            return name == QLatin1String("ok") || name == QLatin1String("messages");
        });
    if (!parsed || !parsed->isObject())
        return QString::fromUtf8(UnreadableReply) + QString::fromUtf8(UnknownOutcome);
    const JsonValue *okValue = parsed->find(QStringLiteral("ok"));
    if (!okValue)
        return QStringLiteral("Отговорът на фискалния сървър не съдържа резултат от операцията.")
            + QString::fromUtf8(UnknownOutcome);
    // The server has sent "ok" both as a JSON boolean and as the text "true".
    if (okValue->toBool()
        || (okValue->isString() && okValue->text().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)) {
        if (ok)
            *ok = true;
        verdict = TFiscalOutcome::Done;
        return QString();
    }
    // The server says the operation failed; it prints a receipt whole or not at all.
    verdict = TFiscalOutcome::NotDone;

    QString message;
    if (const JsonValue *messages = parsed->find(QStringLiteral("messages")); messages && messages->isArray()) {
        for (const JsonValue &element : messages->elements()) {
            if (!element.isObject())
                continue;
            const JsonValue *type = element.find(QStringLiteral("type"));
            if (!type || type->text() != QLatin1String("error"))
                continue;
            const JsonValue *codeValue = element.find(QStringLiteral("code"));
            const QString code = codeValue ? codeValue->text() : QString();
            bool known = false;
            const QString knownText = knownErrorMessage(code, &known);
            if (known) {
                message = knownText;
                break;
            }
            // A full message takes no more, but the walk goes on: a known code further
            // on still replaces it.
            if (message.size() > ServerMessageMaxLength)
                continue;
            const JsonValue *textValue = element.find(QStringLiteral("text"));
            QString part = cutServerText(textValue ? textValue->text() : QString(), ServerTextMaxLength);
            if (!code.isEmpty())
                part += QLatin1Char('(') + cutServerText(code, ServerCodeMaxLength) + QLatin1Char(')');
            if (!message.isEmpty())
                message += QStringLiteral(", ");
            message += part;
        }
    }
    message = cutServerText(message, ServerMessageMaxLength);
    if (message.isEmpty())
        message = QStringLiteral("Фискалното устройство не изпълни операцията, а сървърът не посочи причина.");
    return message;
}

bool CheckErpNetResponse(const QString &Response, TFiscalOutcome *outcome)
{
    bool ok = false;
    const QString message = ErpNetResponseMessage(Response, &ok, outcome);
    if (!ok)
        ShowSysMessage(message);
    return ok;
}

// --- TErpNetPrinter ---

TErpNetPrinter::TErpNetPrinter() : m_device(std::make_unique<TFUDeviceObject>()) {}

TErpNetPrinter::~TErpNetPrinter() = default;

void TErpNetPrinter::SetServerAddress(const QString &Value)
{
    FServerAddress = Value + QStringLiteral("printers/");
}

THttpClient &TErpNetPrinter::client()
{
    return m_client.client();
}

int TErpNetPrinter::FindDevice(bool AFromSettings)
{
    THttpClient &http = client();
    const int savedTimeout = http.TimeoutMs;
    http.TimeoutMs = DiscoveryTimeoutMs;
    const THttpResponse reply = http.get(EncodeURL(GetServerAddress()));
    http.TimeoutMs = savedTimeout;

    if (reply.tooLarge || (reply.cutOff && reply.status != 0)) {
        // The server answered, but not with a list that can be read.
        ShowSysMessage(QString::fromUtf8(UnreadableReply));
        return fdServerDown;
    }
    if (!reply.ok()) {
        ShowSysMessage(ServiceDownMessage(AFromSettings));
        return fdServerDown;
    }
    if (reply.body.isEmpty())
        return fdNoDevice;

    // The first printer is the one used: the others are checked but not built.
    const std::optional<JsonValue> parsed =
        JsonValue::parseMembers(reply.body, [](qsizetype position, const QString &) { return position == 0; });
    if (!parsed || !parsed->isObject()) {
        ShowSysMessage(QString::fromUtf8(UnreadableReply));
        return fdServerDown;
    }
    if (parsed->members().empty())
        return fdNoDevice;
    const JsonMember &first = parsed->members().front();
    if (!first.value.isObject())
        return fdNoDevice;

    const auto text = [&](const char *name) {
        const JsonValue *v = first.value.find(QLatin1String(name));
        return v ? v->text() : QString();
    };
    const auto integer = [&](const char *name) {
        bool ok = false;
        const int value = text(name).trimmed().toInt(&ok);
        return ok ? value : 0;
    };
    m_device->URI = text("uri");
    m_device->SerialNumber = text("serialNumber");
    m_device->FMNumber = text("fiscalMemorySerialNumber");
    m_device->Manufacturer = text("manufacturer");
    m_device->Model = text("model");
    m_device->ItemTextMaxLength = integer("itemTextMaxLength");
    m_device->CommentTextMaxLength = integer("commentTextMaxLength");
    // Flags the server added later; an older server names neither and takes no amounts
    // on the sub-total.
    const auto flag = [&](const char *name) {
        const JsonValue *v = first.value.find(QLatin1String(name));
        return v && (v->toBool() || (v->isString() && v->text().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0));
    };
    m_features.subTotalAmountModifiers = flag("supportsSubTotalAmountModifiers");
    m_features.subTotalModifiersNeedTaxGroup = flag("subTotalAmountModifiersRequireTaxGroup");
    m_printerId = first.name;
    return fdFound;
}

QString TErpNetPrinter::deviceURL(const QString &operation) const
{
    // The server names the device by the key of its list entry (for a device of its own
    // that is the serial number in lower case). The id goes into the path as one
    // segment, whatever characters it holds.
    QString id = m_printerId;
    if (id.isEmpty())
        id = m_device->SerialNumber.toLower();
    return EncodeURL(GetServerAddress() + QString::fromLatin1(QUrl::toPercentEncoding(id)) + QLatin1Char('/')
                     + operation);
}

bool TErpNetPrinter::finish(const THttpResponse &reply)
{
    // Once the request went out, the device may have carried it out although no
    // verdict came back.
    m_outcome = TFiscalOutcome::Unknown;
    if (!reply.error.isEmpty()) {
        if (reply.timedOut) {
            ShowSysMessage(QStringLiteral("Фискалният сървър не отговори навреме.") + QString::fromUtf8(UnknownOutcome));
        } else if (reply.cutOff) {
            ShowSysMessage(QStringLiteral("Отговорът на фискалния сървър е прекъснат.") + QString::fromUtf8(UnknownOutcome));
        } else if (reply.tooLarge) {
            ShowSysMessage(QStringLiteral("Отговорът на фискалния сървър е твърде голям и не беше прочетен.")
                           + QString::fromUtf8(UnknownOutcome));
        } else {
            // No connection: the request never reached the server.
            m_outcome = TFiscalOutcome::NotDone;
            // Said in a sentence of its own: the transport's reason is a library's English.
            ShowSysMessage(QStringLiteral("Грешка при връзка с фискалния сървър: сървърът не може да бъде достигнат. "
                                          "Проверете дали е стартиран и дали адресът му е верен."));
        }
        return false;
    }
    if (reply.status < 200 || reply.status >= 300) {
        ShowSysMessage(QStringLiteral("Фискалният сървър отговори с грешка HTTP %1.").arg(reply.status)
                       + QString::fromUtf8(UnknownOutcome));
        return false;
    }
    if (reply.body.trimmed().isEmpty()) {
        ShowSysMessage(QStringLiteral("Фискалният сървър не върна резултат.") + QString::fromUtf8(UnknownOutcome));
        return false;
    }
    return CheckErpNetResponse(reply.text(), &m_outcome);
}

// Every request that changes the device goes out at most once: sent again after a lost
// connection, a receipt would print twice.
bool TErpNetPrinter::postJson(const QString &operation, const QByteArray &body)
{
    THttpClient &http = client();
    const int savedTimeout = http.TimeoutMs;
    http.TimeoutMs = PrintTimeoutMs;
    const THttpResponse reply = http.postJson(deviceURL(operation), body, {}, THttpDelivery::AtMostOnce);
    http.TimeoutMs = savedTimeout;
    return finish(reply);
}

bool TErpNetPrinter::postReport(const QString &operation)
{
    THttpClient &http = client();
    const int savedTimeout = http.TimeoutMs;
    http.TimeoutMs = PrintTimeoutMs;
    const THttpResponse reply = http.postForm(deviceURL(operation), {}, {}, THttpDelivery::AtMostOnce);
    http.TimeoutMs = savedTimeout;
    return finish(reply);
}

TFDPrinterMemory TErpNetPrinter::Memory() const
{
    return {FServerAddress, m_printerId, *m_device, m_features};
}

void TErpNetPrinter::SetMemory(const TFDPrinterMemory &memory)
{
    FServerAddress = memory.ServerAddress;
    m_printerId = memory.PrinterId;
    *m_device = memory.Device;
    m_features = memory.Features;
}

bool TErpNetPrinter::PrintReceipt(const JsonValue *AJSON, bool AStorno)
{
    m_outcome = TFiscalOutcome::NotDone;
    if (!AJSON)
        return false;
    return postJson(AStorno ? QStringLiteral("reversalreceipt") : QStringLiteral("receipt"), AJSON->toJson());
}

bool TErpNetPrinter::RunXReport() { return postReport(QStringLiteral("xreport")); }

bool TErpNetPrinter::RunZReport() { return postReport(QStringLiteral("zreport")); }

bool TErpNetPrinter::PaidOut(int AOperatorNum, double ASum, const QString &AReason)
{
    Q_UNUSED(AOperatorNum);
    Q_UNUSED(AReason);
    // The server reads the amount as a decimal number.
    JsonValue body = JsonValue::object();
    body.append(QStringLiteral("amount"), JsonValue::number(RoundedDecimalText(ASum > 0 ? ASum : -ASum, 2)));
    return postJson(ASum > 0 ? QStringLiteral("deposit") : QStringLiteral("withdraw"), body.toJson());
}

// --- the program's printer ---

void CreateFiscalPrinter()
{
    FreeFiscalPrinter();
    auto *printer = new TErpNetPrinter;
    FiscalPrinter = printer;
    // The settings reading sets the address again once it has read the server's host
    // and port; until then the printer points at the built-in ones.
    printer->SetServerAddress(!FiscalConnection.ServerAddress.isEmpty()
                                  ? FiscalConnection.ServerAddress
                                  : FiscalServerAddress(FiscalConnection.FiscalServer, FiscalConnection.FiscalPort));
}

void FreeFiscalPrinter()
{
    delete FiscalPrinter;
    FiscalPrinter = nullptr;
}

TFUDeviceObject *FiscalDevice() { return FiscalPrinter ? FiscalPrinter->Device() : nullptr; }

bool FindFiscalDevice()
{
    if (!FiscalPrinter)
        return false;
    const int found = FiscalPrinter->FindDevice(false);
    if (found == fdNoDevice)
        ShowSysMessage(NoDeviceMessage());
    return found == fdFound;
}
