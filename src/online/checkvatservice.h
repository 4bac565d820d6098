#pragma once
// The typed client of the EU VIES checkVat web service: SOAP 1.1, document/literal, one
// HTTP POST per call. The records below are the messages the service's published
// description declares; each request record is written as the one element of the SOAP
// body and each answer record is read from the one element of the answer's body, with
// every member as a child element of the service's types namespace. Namespaces are
// matched by their URI, never by the prefix an answer happens to use.
//
// A transport failure (no network, refused connection, timeout, an HTTP status that
// carries no SOAP answer), a SOAP fault and an answer that cannot be read all throw
// ESOAPError; nothing here ever reports such an answer as "not valid".
#include "foundation/http.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

namespace checkVatService {

// The namespaces the service description declares.
inline constexpr char ServiceNamespace[] = "urn:ec.europa.eu:taxud:vies:services:checkVat";
inline constexpr char TypesNamespace[] = "urn:ec.europa.eu:taxud:vies:services:checkVat:types";
inline constexpr char SoapEnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr char XmlSchemaInstanceNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";

// Names under which a setting or a test points the client elsewhere (EndpointURL).
inline constexpr char EndpointName[] = "vies";
inline constexpr char DescriptionName[] = "vies-wsdl";
// The service's own addresses on its host (HTTPS, the certificate checked).
QString DefaultEndpoint();
QString DefaultDescriptionLocation();

// The error of a call: transport, SOAP fault or an unreadable answer.
class ESOAPError : public std::runtime_error {
public:
    explicit ESOAPError(const QString &message);
    QString message() const { return QString::fromStdString(what()); }
};

// A SOAP fault the service answered with (for example "INVALID_INPUT", "MS_UNAVAILABLE").
class ERemotableException : public ESOAPError {
public:
    ERemotableException(const QString &faultCode, const QString &faultString);
    QString FaultCode;
    QString FaultString;
};

// A string restricted by the service to a company-type pattern.
using companyTypeCode = QString;

// VALID, INVALID, NOT_PROCESSED; carried as "1", "2", "3".
enum class matchCode { _1, _2, _3 };

// Optional members are written only when they hold a value. An optional and nillable
// member that came back as nil holds the empty text; one that did not come back holds
// no value.
struct checkVat {
    QString countryCode;
    QString vatNumber;
};

struct checkVatResponse {
    QString countryCode;
    QString vatNumber;
    QDate requestDate; // the date part of the answer's xsd:date; invalid when unreadable
    bool valid = false;
    std::optional<QString> name_; // element "name"
    std::optional<QString> address;
};

struct checkVatApprox {
    QString countryCode;
    QString vatNumber;
    std::optional<QString> traderName;
    std::optional<companyTypeCode> traderCompanyType;
    std::optional<QString> traderStreet;
    std::optional<QString> traderPostcode;
    std::optional<QString> traderCity;
    std::optional<QString> requesterCountryCode;
    std::optional<QString> requesterVatNumber;
};

struct checkVatApproxResponse {
    QString countryCode;
    QString vatNumber;
    QDate requestDate;
    bool valid = false;
    std::optional<QString> traderName;
    std::optional<companyTypeCode> traderCompanyType;
    std::optional<QString> traderAddress;
    std::optional<QString> traderStreet;
    std::optional<QString> traderPostcode;
    std::optional<QString> traderCity;
    std::optional<matchCode> traderNameMatch;
    std::optional<matchCode> traderCompanyTypeMatch;
    std::optional<matchCode> traderStreetMatch;
    std::optional<matchCode> traderPostcodeMatch;
    std::optional<matchCode> traderCityMatch;
    QString requestIdentifier;
};

// What the start-up registers for the service: the port type with its namespace,
// encoding, SOAP action and invocation style, and each message type with its element
// name and the external names of members whose element differs from the member.
struct TSoapPortRegistration {
    QString PortType;
    QString Namespace;
    QString Encoding;
    QString SoapAction;
    bool Document = true;
    bool Literal = true;
    QStringList Operations;
};
struct TSoapTypeRegistration {
    QString TypeName;
    QString Namespace;
    QString ElementName;
    QList<QPair<QString, QString>> ExternalNames; // member → element / enumeration text
};

// Registers the port type and the message types; runs once, later calls do nothing.
void RegisterCheckVatService();
bool CheckVatServiceRegistered();
// The registration of a port type or message type; throws ESOAPError when unknown.
const TSoapPortRegistration &PortRegistration(const QString &portType);
const TSoapTypeRegistration &TypeRegistration(const QString &typeName);

// What an answer may be: a VIES answer is about a kilobyte, so a few tens of KB leave room
// for any name and address it can carry while every shape of XML within them (thousands of
// attributes, deep nesting, many elements) is read in milliseconds and little memory. An
// answer past these, on the wire or handed over, is refused as unreadable before it is
// parsed. The service description is larger and gets a larger bound of its own.
inline constexpr qsizetype MaxAnswerSize = 64 * 1024;
inline constexpr qsizetype MaxDescriptionSize = 256 * 1024;
// The deepest element and the most attributes (namespace declarations included) an element
// of an answer or a description may have.
inline constexpr int MaxElementDepth = 64;
inline constexpr int MaxElementAttributes = 64;

// The SOAP envelopes of the two requests (UTF-8, with the XML declaration).
QByteArray WriteRequest(const checkVat &parameters);
QByteArray WriteRequest(const checkVatApprox &parameters);
// The answers read from a SOAP envelope; throw ERemotableException for a fault and
// ESOAPError for anything that is not the expected answer or lies past the bounds above.
checkVatResponse ReadCheckVatResponse(const QByteArray &envelope);
checkVatApproxResponse ReadCheckVatApproxResponse(const QByteArray &envelope);
// The service address that a service description gives for the service
// "checkVatService" and the port "checkVatPort"; throws ESOAPError when it has none or
// lies past the bounds above.
QString ReadServiceLocation(const QByteArray &description);

// The HTTP side of a call: posts one envelope and returns the answer's envelope.
class THTTPRIO {
public:
    THTTPRIO();
    virtual ~THTTPRIO() = default;
    // Every call gives up after this long.
    int TimeoutMs = 30000;
    // Posts the envelope with the given SOAP action; the body of a success or of a
    // server-error answer (which carries a SOAP fault); throws ESOAPError otherwise.
    virtual QByteArray Execute(const QString &url, const QByteArray &envelope, const QString &soapAction);
    // A plain GET (the service description); throws ESOAPError on any failure.
    virtual QByteArray Get(const QString &url);

private:
    THttpClient m_client;
};

class checkVatPortType {
public:
    virtual ~checkVatPortType() = default;
    virtual checkVatResponse checkVat(const checkVatService::checkVat &parameters) = 0;
    virtual checkVatApproxResponse checkVatApprox(const checkVatService::checkVatApprox &parameters) = 0;
};

// A proxy of the service. An empty Addr is the description's location (UseWSDL) or the
// service endpoint; with UseWSDL the proxy reads the description from that address and
// posts to the address it gives, else it posts to Addr directly. Without a transport a
// new one is made and belongs to the proxy. Throws ESOAPError when the description
// cannot be read.
std::shared_ptr<checkVatPortType> GetcheckVatPortType(bool UseWSDL = false, const QString &Addr = QString(),
                                                      std::shared_ptr<THTTPRIO> HTTPRIO = nullptr);

} // namespace checkVatService
