/*
 * Builds and parses the SOAP 1.1 messages of the VAT number check service, using a small registry
 * of port and type descriptions that every writer and reader looks up by name. A request goes from
 * the proxy through WriteRequest, which writes an envelope with the registered element and
 * namespace, to THTTPRIO::Execute, which posts it. The answer bytes pass a linear shape check and
 * then a streaming reader that keeps only the wanted members. Faults, malformed XML and unexpected
 * content become ESOAPError. RegisterCheckVatService must run before any lookup;
 * GetcheckVatPortType does this and can first read the endpoint from a service description.
 */
#include "online/checkvatservice.h"

#include "foundation/options.h"
#include "online/onlinesettings.h"

#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace checkVatService {

namespace {

const QString ServiceHost = QStringLiteral("https://ec.europa.eu");
const QString WsdlNamespace = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString WsdlSoapNamespace = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");

// Process-wide registration state, looked up by port or type name; registered keeps the hashes
// from being filled twice.
struct Registry {
    bool registered = false;
    QHash<QString, TSoapPortRegistration> ports;
    QHash<QString, TSoapTypeRegistration> types;
};

Registry &registry()
{
    // A function-local static, so it is built on first use whatever the order in which globals are
    // initialized.
    static Registry r;
    return r;
}

QString ns(const char *uri) { return QString::fromLatin1(uri); }

// Why the transport gave no answer to read, in the interface language.
QString transportFailure(const THttpResponse &r)
{
    return HttpFailureText(r, SystemOptions.SystemLanguage);
}

// The element name of a member: its external name when one is registered.
QString elementOf(const TSoapTypeRegistration &type, const QString &member)
{
    // A linear search over the registered pairs. A member without a pair keeps its own name: name_
    // maps to name for checkVatResponse, while vatNumber stays vatNumber.
    for (const auto &[name, external] : type.ExternalNames)
        if (name == member)
            return external;
    return member;
}

// XML 1.0 allows tab, line feed, carriage return and everything from the blank on,
// except the surrogate code points on their own and U+FFFE/U+FFFF.
bool isXmlText(const QString &text)
{
    // The scan goes by UTF-16 unit. A high surrogate must be followed by a low one, and the pair
    // is then skipped as one character; a low surrogate reached on its own fails.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD)
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

using Members = QList<QPair<QString, std::optional<QString>>>;

QByteArray writeEnvelope(const QString &typeName, const Members &members)
{
    // The registration is looked up first, so an unregistered type throws before anything is
    // written.
    const TSoapTypeRegistration &type = TypeRegistration(typeName);
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    const QString soap = ns(SoapEnvelopeNamespace);
    xml.writeNamespace(soap, QStringLiteral("soap"));
    xml.writeStartElement(soap, QStringLiteral("Envelope"));
    xml.writeStartElement(soap, QStringLiteral("Body"));
    // The message element declares the types namespace as its default, so it and its
    // members carry no prefix.
    xml.writeStartElement(type.ElementName);
    xml.writeDefaultNamespace(type.Namespace);
    for (const auto &[member, value] : members) {
        if (!value)
            continue; // an optional member never set is left out
        // A value with a character that XML 1.0 forbids throws, naming the member, so no such
        // request is ever returned for sending.
        if (!isXmlText(*value))
            throw ESOAPError(QStringLiteral("%1 holds a character XML cannot carry").arg(member));
        // Element names go through elementOf, so a member registered with an external name is
        // written under that name.
        xml.writeTextElement(type.Namespace, elementOf(type, member), *value);
    }
    // These three ends close the message element, Body and Envelope, in that order, matching the
    // three starts above.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // If the writer reports an error the envelope cannot be used, so this throws instead of
    // returning partial bytes.
    if (xml.hasError())
        throw ESOAPError(QStringLiteral("the request could not be written"));
    return out;
}

// One child element of an answer: absent, nil or a text.
struct Field {
    // The lookups go by whether the key exists; nil records the xsi:nil attribute, and text holds
    // the element's text as read.
    bool present = false;
    bool nil = false;
    QString text;
};

class AnswerFields {
public:
    // An absent element gives nullopt; a nil element gives an empty string, which is not the same
    // as missing; otherwise the text is returned as read.
    std::optional<QString> optional(const QString &element) const
    {
        const auto it = m_fields.constFind(element);
        if (it == m_fields.cend())
            return std::nullopt;
        return it->nil ? QString() : it->text;
    }
    QString text(const QString &element) const { return optional(element).value_or(QString()); }
    bool boolean(const QString &element) const
    {
        // Only true, false, 1 and 0 are accepted, after trimming. An absent element gives the
        // empty text and so throws as well.
        const QString value = text(element).trimmed();
        if (value == QLatin1String("true") || value == QLatin1String("1"))
            return true;
        if (value == QLatin1String("false") || value == QLatin1String("0"))
            return false;
        throw ESOAPError(QStringLiteral("the answer's %1 is not a boolean").arg(element));
    }
    QDate date(const QString &element) const
    {
        // xsd:date: YYYY-MM-DD, possibly followed by a time zone.
        return QDate::fromString(text(element).trimmed().left(10), Qt::ISODate);
    }
    std::optional<matchCode> match(const TSoapTypeRegistration &matchType, const QString &element) const
    {
        const std::optional<QString> value = optional(element);
        // Absent or empty means no match code was given.
        if (!value || value->isEmpty())
            return std::nullopt;
        const QString code = value->trimmed();
        // codes and members must stay parallel. The trimmed text is compared with the external
        // names registered for _1, _2 and _3, and any other value throws.
        const matchCode codes[] = {matchCode::_1, matchCode::_2, matchCode::_3};
        const char *members[] = {"_1", "_2", "_3"};
        for (int i = 0; i < 3; ++i)
            if (elementOf(matchType, QLatin1String(members[i])) == code)
                return codes[i];
        throw ESOAPError(QStringLiteral("the answer's %1 is not a match code").arg(element));
    }
    // Filled by readAnswer and keyed by the element's local name.
    QHash<QString, Field> m_fields;
};

bool isNil(const QXmlStreamReader &xml)
{
    // xsi:nil is read in the XML Schema instance namespace; only true or 1, trimmed, make the
    // element nil.
    const QStringView nil = xml.attributes().value(ns(XmlSchemaInstanceNamespace), QStringLiteral("nil"));
    return nil.trimmed() == QLatin1String("true") || nil.trimmed() == QLatin1String("1");
}

// Why the bytes of an answer or a description lie past the bounds they are read under, or
// the empty text when they do not. One linear pass over the bytes, before the XML reader
// sees any of them: the reader compares every attribute of an element with the ones
// before it, so an element of many thousands of attributes would cost seconds even within
// the size bound. Comments, character data sections and processing instructions are
// passed over as the reader passes over them; a document type has no place here (its
// declarations could add attributes and entities behind the bounds). Whatever is not
// well-formed is left to the reader, which refuses it.
QString shapeFault(const QByteArray &xml, qsizetype maxSize)
{
    // The size test comes first, so an oversized document is refused before any scan.
    if (xml.size() > maxSize)
        return QStringLiteral("it is larger than %1 bytes").arg(maxSize);
    const QByteArrayView text(xml);
    const qsizetype size = text.size();
    int depth = 0;
    qsizetype at = 0;
    // at always points at a '<'. Each branch moves it past the construct it recognizes, or to size
    // when that construct is unterminated, which ends the loop without a fault and leaves the
    // error to the reader.
    while ((at = text.indexOf('<', at)) >= 0) {
        const QByteArrayView markup = text.sliced(at + 1);
        qsizetype end = -1;
        if (markup.startsWith("!--")) {
            // The search starts at at + 4, past the "<!--" opener. The CDATA search below starts
            // at at + 9 and the processing instruction search at at + 2, each past its opener.
            end = text.indexOf("-->", at + 4);
            at = end < 0 ? size : end + 3;
            continue;
        }
        if (markup.startsWith("![CDATA[")) {
            end = text.indexOf("]]>", at + 9);
            at = end < 0 ? size : end + 3;
            continue;
        }
        if (markup.startsWith("?")) {
            end = text.indexOf("?>", at + 2);
            at = end < 0 ? size : end + 2;
            continue;
        }
        // Any other "<!" is a declaration. It is tested after comments and CDATA so those two are
        // not taken for one.
        if (markup.startsWith("!"))
            return QStringLiteral("it declares a document type");
        if (markup.startsWith("/")) {
            // A stray end tag cannot drive depth below zero.
            depth = std::max(0, depth - 1);
            end = text.indexOf('>', at + 2);
            at = end < 0 ? size : end + 1;
            continue;
        }
        // A start tag: its attributes are the "=" outside the quoted values.
        if (++depth > MaxElementDepth)
            return QStringLiteral("it nests elements deeper than %1").arg(MaxElementDepth);
        int attributes = 0;
        char quote = 0;
        qsizetype i = at + 1;
        // Attributes are counted by '=' outside quotes, so an '=' or '>' inside a quoted value
        // neither counts nor ends the tag: <a x="1=2" y='3'> counts two.
        for (; i < size; ++i) {
            const char c = text[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                if (++attributes > MaxElementAttributes)
                    return QStringLiteral("an element has more than %1 attributes").arg(MaxElementAttributes);
            } else if (c == '>') {
                break;
            }
        }
        // A tag with no closing '>' ends the scan; the reader then refuses it as not well-formed.
        if (i >= size)
            break;
        // i - 1 is at least the '<' itself, so the index is in range. "/>" means the element
        // opened and closed at once, which undoes the increment above.
        if (text[i - 1] == '/')
            --depth; // an empty element closes itself
        at = i + 1;
    }
    return QString();
}

QString faultText(const QString &code, const QString &text)
{
    // Falls back to the code when the fault has no text.
    return text.isEmpty() ? code : text;
}

// Reads a SOAP fault (the reader stands on its start element) and throws it.
[[noreturn]] void throwFault(QXmlStreamReader &xml)
{
    QString code, text;
    // Only the unqualified faultcode and faultstring are kept; any other children are skipped, and
    // a later duplicate overwrites an earlier one.
    while (xml.readNextStartElement()) {
        // faultcode and faultstring are unqualified children of the fault.
        if (xml.namespaceUri().isEmpty() && xml.name() == QLatin1String("faultcode"))
            code = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        else if (xml.namespaceUri().isEmpty() && xml.name() == QLatin1String("faultstring"))
            text = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        else
            xml.skipCurrentElement();
    }
    // A read error inside the fault is reported as an unreadable fault, not as a remote fault with
    // partial values.
    if (xml.hasError())
        throw ESOAPError(QStringLiteral("the fault cannot be read: ") + xml.errorString());
    throw ERemotableException(code, text);
}

// The children of the answer element of the given type that are among its members, keyed
// by local name (other children are passed over and kept nowhere); throws for a fault, for
// an envelope past the answer's bounds and for anything that is not that answer in a
// complete, well-formed envelope.
AnswerFields readAnswer(const QByteArray &envelope, const QString &typeName, const QStringList &members)
{
    const TSoapTypeRegistration &type = TypeRegistration(typeName);
    const QString soap = ns(SoapEnvelopeNamespace);
    AnswerFields fields;
    bool haveAnswer = false;

    auto fail = [&](const QString &why) -> ESOAPError {
        return ESOAPError(QStringLiteral("the answer cannot be read: ") + why);
    };
    if (const QString fault = shapeFault(envelope, MaxAnswerSize); !fault.isEmpty())
        throw fail(fault);
    QXmlStreamReader xml(envelope);

    // The prolog: a document type declaration has no place in SOAP.
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            throw fail(QStringLiteral("it declares a document type"));
        if (token == QXmlStreamReader::StartElement)
            break;
    }
    if (xml.hasError())
        throw fail(xml.errorString());
    // The first element must be Envelope in the SOAP 1.1 namespace; any other root is refused.
    if (!xml.isStartElement() || xml.namespaceUri() != soap || xml.name() != QLatin1String("Envelope"))
        throw fail(QStringLiteral("it is not a SOAP 1.1 envelope"));

    // Envelope children other than Body are skipped. Every Body is entered, but only the first
    // answer counts.
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri() != soap || xml.name() != QLatin1String("Body")) {
            xml.skipCurrentElement(); // the header and anything else beside the body
            continue;
        }
        while (xml.readNextStartElement()) {
            // Once the answer is found, every later body child is skipped, so a second answer or a
            // fault after it is ignored.
            if (haveAnswer) {
                xml.skipCurrentElement();
                continue;
            }
            // A fault before the answer throws ERemotableException through throwFault; any other
            // element in its place is an error naming it in {namespace}local form.
            if (xml.namespaceUri() == soap && xml.name() == QLatin1String("Fault"))
                throwFault(xml);
            if (xml.namespaceUri() != type.Namespace || xml.name() != type.ElementName)
                throw fail(QStringLiteral("the body holds {%1}%2").arg(xml.namespaceUri(), xml.name()));
            haveAnswer = true;
            while (xml.readNextStartElement()) {
                // Only children in the types namespace that are in the requested list are kept, so
                // extra elements in an answer do not make it fail.
                if (xml.namespaceUri() != type.Namespace || !members.contains(xml.name())) {
                    xml.skipCurrentElement();
                    continue;
                }
                Field field;
                field.present = true;
                field.nil = isNil(xml);
                const QString name = xml.name().toString();
                // ErrorOnUnexpectedElement turns a member with child elements into a reader error,
                // which is thrown after the read to the end.
                field.text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                // A repeated member keeps its first value.
                if (!fields.m_fields.contains(name))
                    fields.m_fields.insert(name, field);
            }
        }
    }
    // Read to the end, so a cut-off or damaged envelope is noticed.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        throw fail(xml.errorString());
    // An envelope whose Body is empty or missing arrives here without an answer.
    if (!haveAnswer)
        throw fail(QStringLiteral("the body holds no answer"));
    return fields;
}

// Each call writes the request, posts it through the shared transport with the registered SOAP
// action and parses the answer. Errors leave as ESOAPError or ERemotableException.
class TcheckVatProxy final : public checkVatPortType {
public:
    TcheckVatProxy(QString url, std::shared_ptr<THTTPRIO> transport)
        : m_url(std::move(url)), m_transport(std::move(transport))
    {
    }

    checkVatResponse checkVat(const checkVatService::checkVat &parameters) override
    {
        return ReadCheckVatResponse(m_transport->Execute(m_url, WriteRequest(parameters), soapAction()));
    }

    checkVatApproxResponse checkVatApprox(const checkVatService::checkVatApprox &parameters) override
    {
        return ReadCheckVatApproxResponse(m_transport->Execute(m_url, WriteRequest(parameters), soapAction()));
    }

private:
    // Looked up on every call, so the port must be registered by then; GetcheckVatPortType
    // registers it before creating the proxy.
    static QString soapAction() { return PortRegistration(QStringLiteral("checkVatPortType")).SoapAction; }

    QString m_url;
    std::shared_ptr<THTTPRIO> m_transport;
};

} // namespace

QString DefaultEndpoint()
{
    return ServiceHost + QStringLiteral("/taxation_customs/vies/services/checkVatService");
}

QString DefaultDescriptionLocation()
{
    return ServiceHost + QStringLiteral("/taxation_customs/vies/checkVatService.wsdl");
}

// The QString message is converted to a UTF-8 std::string, which what() returns.
ESOAPError::ESOAPError(const QString &message) : std::runtime_error(message.toStdString()) {}

// The message carries the fault string, or the code when the string is empty; both are also kept
// separately for callers.
ERemotableException::ERemotableException(const QString &faultCode, const QString &faultString)
    : ESOAPError(QStringLiteral("SOAP fault: ") + faultText(faultCode, faultString)),
      FaultCode(faultCode), FaultString(faultString)
{
}

void RegisterCheckVatService()
{
    Registry &r = registry();
    // Later calls return at once, so calling this more than once is harmless.
    if (r.registered)
        return;
    const QString types = ns(TypesNamespace);
    r.ports.insert(QStringLiteral("checkVatPortType"),
                   {QStringLiteral("checkVatPortType"), ns(ServiceNamespace), QStringLiteral("UTF-8"), QString(),
                    true, true, {QStringLiteral("checkVat"), QStringLiteral("checkVatApprox")}});
    // Each type gets the types namespace and an element name equal to its type name; the optional
    // list maps member names to element names.
    auto type = [&](const char *name, QList<QPair<QString, QString>> external = {}) {
        const QString n = QLatin1String(name);
        r.types.insert(n, {n, types, n, std::move(external)});
    };
    type("checkVatResponse", {{QStringLiteral("name_"), QStringLiteral("name")}});
    type("checkVatApprox");
    type("checkVat");
    type("checkVatApproxResponse");
    type("companyTypeCode");
    // matchCode maps its members _1 to _3 to the bare digits that AnswerFields::match compares the
    // answer's codes with.
    type("matchCode", {{QStringLiteral("_1"), QStringLiteral("1")},
                       {QStringLiteral("_2"), QStringLiteral("2")},
                       {QStringLiteral("_3"), QStringLiteral("3")}});
    r.registered = true;
}

bool CheckVatServiceRegistered()
{
    return registry().registered;
}

const TSoapPortRegistration &PortRegistration(const QString &portType)
{
    const Registry &r = registry();
    const auto it = r.ports.constFind(portType);
    // An unknown name throws, so a lookup before RegisterCheckVatService fails with an error
    // instead of returning an empty registration.
    if (it == r.ports.cend())
        throw ESOAPError(QStringLiteral("the port type %1 is not registered").arg(portType));
    return *it;
}

const TSoapTypeRegistration &TypeRegistration(const QString &typeName)
{
    const Registry &r = registry();
    const auto it = r.types.constFind(typeName);
    if (it == r.types.cend())
        throw ESOAPError(QStringLiteral("the type %1 is not registered").arg(typeName));
    return *it;
}

QByteArray WriteRequest(const checkVat &p)
{
    // Members are written in the order listed; a member whose optional value is unset is left out.
    return writeEnvelope(QStringLiteral("checkVat"),
                         {{QStringLiteral("countryCode"), p.countryCode}, {QStringLiteral("vatNumber"), p.vatNumber}});
}

QByteArray WriteRequest(const checkVatApprox &p)
{
    return writeEnvelope(QStringLiteral("checkVatApprox"),
                         {{QStringLiteral("countryCode"), p.countryCode},
                          {QStringLiteral("vatNumber"), p.vatNumber},
                          {QStringLiteral("traderName"), p.traderName},
                          {QStringLiteral("traderCompanyType"), p.traderCompanyType},
                          {QStringLiteral("traderStreet"), p.traderStreet},
                          {QStringLiteral("traderPostcode"), p.traderPostcode},
                          {QStringLiteral("traderCity"), p.traderCity},
                          {QStringLiteral("requesterCountryCode"), p.requesterCountryCode},
                          {QStringLiteral("requesterVatNumber"), p.requesterVatNumber}});
}

checkVatResponse ReadCheckVatResponse(const QByteArray &envelope)
{
    const TSoapTypeRegistration &type = TypeRegistration(QStringLiteral("checkVatResponse"));
    // name_ is requested and read through its external name. valid is mandatory, and boolean
    // throws when it is missing; missing texts come back empty and a missing date comes back
    // invalid.
    const AnswerFields f = readAnswer(envelope, type.TypeName,
                                      {QStringLiteral("countryCode"), QStringLiteral("vatNumber"),
                                       QStringLiteral("requestDate"), QStringLiteral("valid"),
                                       elementOf(type, QStringLiteral("name_")), QStringLiteral("address")});
    checkVatResponse r;
    r.countryCode = f.text(QStringLiteral("countryCode"));
    r.vatNumber = f.text(QStringLiteral("vatNumber"));
    r.requestDate = f.date(QStringLiteral("requestDate"));
    r.valid = f.boolean(QStringLiteral("valid"));
    r.name_ = f.optional(elementOf(type, QStringLiteral("name_")));
    r.address = f.optional(QStringLiteral("address"));
    return r;
}

checkVatApproxResponse ReadCheckVatApproxResponse(const QByteArray &envelope)
{
    const AnswerFields f = readAnswer(
        envelope, QStringLiteral("checkVatApproxResponse"),
        {QStringLiteral("countryCode"), QStringLiteral("vatNumber"), QStringLiteral("requestDate"),
         QStringLiteral("valid"), QStringLiteral("traderName"), QStringLiteral("traderCompanyType"),
         QStringLiteral("traderAddress"), QStringLiteral("traderStreet"), QStringLiteral("traderPostcode"),
         QStringLiteral("traderCity"), QStringLiteral("traderNameMatch"), QStringLiteral("traderCompanyTypeMatch"),
         QStringLiteral("traderStreetMatch"), QStringLiteral("traderPostcodeMatch"),
         QStringLiteral("traderCityMatch"), QStringLiteral("requestIdentifier")});
    // Every match element is decoded against the registered matchCode names; requestIdentifier
    // becomes an empty text when it is absent.
    const TSoapTypeRegistration &match = TypeRegistration(QStringLiteral("matchCode"));
    checkVatApproxResponse r;
    r.countryCode = f.text(QStringLiteral("countryCode"));
    r.vatNumber = f.text(QStringLiteral("vatNumber"));
    r.requestDate = f.date(QStringLiteral("requestDate"));
    r.valid = f.boolean(QStringLiteral("valid"));
    r.traderName = f.optional(QStringLiteral("traderName"));
    r.traderCompanyType = f.optional(QStringLiteral("traderCompanyType"));
    r.traderAddress = f.optional(QStringLiteral("traderAddress"));
    r.traderStreet = f.optional(QStringLiteral("traderStreet"));
    r.traderPostcode = f.optional(QStringLiteral("traderPostcode"));
    r.traderCity = f.optional(QStringLiteral("traderCity"));
    r.traderNameMatch = f.match(match, QStringLiteral("traderNameMatch"));
    r.traderCompanyTypeMatch = f.match(match, QStringLiteral("traderCompanyTypeMatch"));
    r.traderStreetMatch = f.match(match, QStringLiteral("traderStreetMatch"));
    r.traderPostcodeMatch = f.match(match, QStringLiteral("traderPostcodeMatch"));
    r.traderCityMatch = f.match(match, QStringLiteral("traderCityMatch"));
    r.requestIdentifier = f.text(QStringLiteral("requestIdentifier"));
    return r;
}

QString ReadServiceLocation(const QByteArray &description)
{
    // The same linear check as for answers, under the description's own size bound.
    if (const QString fault = shapeFault(description, MaxDescriptionSize); !fault.isEmpty())
        throw ESOAPError(QStringLiteral("the service description cannot be read: ") + fault);
    QXmlStreamReader xml(description);
    QString location;
    bool inService = false, inPort = false;
    // Tracks whether the reader is inside the service named checkVatService and then inside its
    // port checkVatPort. The matching WSDL end tags reset both flags, so an address under another
    // port or service is ignored, and the first address found wins.
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            throw ESOAPError(QStringLiteral("the service description declares a document type"));
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            const QString uri = xml.namespaceUri().toString();
            if (uri == WsdlNamespace && name == QLatin1String("service"))
                inService = xml.attributes().value(QStringLiteral("name")) == QLatin1String("checkVatService");
            else if (inService && uri == WsdlNamespace && name == QLatin1String("port"))
                inPort = xml.attributes().value(QStringLiteral("name")) == QLatin1String("checkVatPort");
            else if (inPort && uri == WsdlSoapNamespace && name == QLatin1String("address") && location.isEmpty())
                location = xml.attributes().value(QStringLiteral("location")).toString().trimmed();
        } else if (token == QXmlStreamReader::EndElement && xml.namespaceUri() == WsdlNamespace) {
            if (xml.name() == QLatin1String("service"))
                inService = false;
            else if (xml.name() == QLatin1String("port"))
                inPort = false;
        }
    }
    // A reader error takes precedence over a missing address.
    if (xml.hasError())
        throw ESOAPError(QStringLiteral("the service description cannot be read: ") + xml.errorString());
    if (location.isEmpty())
        throw ESOAPError(QStringLiteral("the service description names no address for checkVatPort"));
    return location;
}

THTTPRIO::THTTPRIO()
{
    m_client.Accept = "text/xml, */*";
}

QByteArray THTTPRIO::Execute(const QString &url, const QByteArray &envelope, const QString &soapAction)
{
    // The timeout and the size bound are set on every call, so a change to TimeoutMs between calls
    // takes effect on the next one.
    m_client.TimeoutMs = TimeoutMs;
    // Reading stops at the answer's bound: nothing larger is ever held.
    m_client.MaxReplySize = MaxAnswerSize;
    // The SOAPAction value is sent in double quotes.
    const QByteArray action = '"' + soapAction.toUtf8() + '"';
    const THttpResponse r = m_client.post(url, envelope, "text/xml; charset=utf-8", {{"SOAPAction", action}});
    // A SOAP 1.1 fault comes with the status 500; other failures carry no envelope.
    if (!r.error.isEmpty() || (!r.ok() && r.status != 500))
        throw ESOAPError(transportFailure(r));
    return r.body;
}

QByteArray THTTPRIO::Get(const QString &url)
{
    m_client.TimeoutMs = TimeoutMs;
    // The description is read under its own size bound, and any unsuccessful status throws, 500
    // included.
    m_client.MaxReplySize = MaxDescriptionSize;
    const THttpResponse r = m_client.get(url);
    if (!r.ok())
        throw ESOAPError(transportFailure(r));
    return r.body;
}

std::shared_ptr<checkVatPortType> GetcheckVatPortType(bool UseWSDL, const QString &Addr,
                                                      std::shared_ptr<THTTPRIO> HTTPRIO)
{
    // Registration comes first, and a null transport is replaced by a fresh THTTPRIO.
    RegisterCheckVatService();
    if (!HTTPRIO)
        HTTPRIO = std::make_shared<THTTPRIO>();
    // Without Addr, the address comes from EndpointURL, given the default description location,
    // when UseWSDL is set, and from ViesURL otherwise.
    QString url = Addr;
    if (url.isEmpty())
        url = UseWSDL ? EndpointURL(QLatin1String(DescriptionName), DefaultDescriptionLocation())
                      : ViesURL();
    // With UseWSDL, the chosen address, including an explicit Addr, is fetched as a description,
    // and the endpoint is taken from its checkVatPort address.
    if (UseWSDL)
        url = ReadServiceLocation(HTTPRIO->Get(url));
    return std::make_shared<TcheckVatProxy>(url, std::move(HTTPRIO));
}

} // namespace checkVatService
