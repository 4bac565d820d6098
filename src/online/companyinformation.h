#pragma once
// The company-information form of the maker: a client's company data posted as an HTML
// form (application/x-www-form-urlencoded, UTF-8, every name and value percent-encoded,
// so "&", "=", "+" and Cyrillic arrive as typed).
#include <QList>
#include <QPair>
#include <QString>

class THttpClient;

struct TCompanyInformation {
    QString Name;
    QString EIK;
    QString VATNumber;
    QString Address; // as typed; the form gets it trimmed
    QString Face;
};

using TFormFields = QList<QPair<QString, QString>>;

// The form's fields in their order: auth_code, name, eik, dds, address, face, source.
// A field whose value is empty is left out; the address loses its leading and trailing
// blanks and line breaks, and its inner line breaks are sent as CR LF.
TFormFields CompanyInformationFields(const TCompanyInformation &client, const QString &authCode);

// Posts the form to the company-information address through `client`, once: a redirect
// is not followed and counts as not accepted. Empty when the service accepted it (any
// success status), else what the user is told, in the interface language: that nothing
// was sent, and why.
QString SubmitCompanyInformation(THttpClient &client, const TCompanyInformation &company);
