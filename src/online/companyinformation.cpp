#include "online/companyinformation.h"

#include "foundation/http.h"
#include "foundation/options.h"
#include "foundation/texthelpers.h"
#include "online/onlinesettings.h"

namespace {

QString crlfLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

} // namespace

TFormFields CompanyInformationFields(const TCompanyInformation &client, const QString &authCode)
{
    const TFormFields all{
        {QStringLiteral("auth_code"), authCode},
        {QStringLiteral("name"), client.Name},
        {QStringLiteral("eik"), client.EIK},
        {QStringLiteral("dds"), client.VATNumber},
        {QStringLiteral("address"), crlfLines(TrimBlanks(client.Address))},
        {QStringLiteral("face"), client.Face},
        {QStringLiteral("source"), QStringLiteral("35")},
    };
    TFormFields fields;
    for (const auto &field : all)
        if (!field.second.isEmpty())
            fields.append(field);
    return fields;
}

QString SubmitCompanyInformation(THttpClient &client, const TCompanyInformation &company)
{
    // The form adds to the register: it goes out once and to this address only. A redirect
    // is not followed (the access code and the client's data would go wherever it points,
    // and again to a service that sends them back to itself); it is a refusal like any
    // other answer that is no success.
    const THttpResponse r =
        client.postForm(EncodeURL(CompanyInformationURL()), CompanyInformationFields(company, CompanyInformationAuthCode()),
                        {}, THttpDelivery::AtMostOnce);
    if (r.ok())
        return QString();
    const TSystemLanguage language = SystemOptions.SystemLanguage;
    return (language == slBG ? QStringLiteral("Данните не бяха изпратени. ") : QStringLiteral("The data were not sent. "))
        + HttpFailureText(r, language);
}
