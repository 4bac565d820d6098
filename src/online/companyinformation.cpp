#include "online/companyinformation.h"

#include "foundation/http.h"
#include "online/onlinesettings.h"

namespace {

// Blanks, tabs and line breaks (everything up to the blank) off both ends.
QString trimBlanks(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 0x20)
        --to;
    return text.mid(from, to - from);
}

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
        {QStringLiteral("address"), crlfLines(trimBlanks(client.Address))},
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
    const THttpResponse r =
        client.postForm(EncodeURL(CompanyInformationURL()), CompanyInformationFields(company, CompanyInformationAuthCode()));
    if (!r.error.isEmpty())
        return r.timedOut ? QStringLiteral("The server did not answer in time.") : r.error;
    if (!r.ok())
        return QStringLiteral("HTTP/1.1 %1").arg(r.status);
    return QString();
}
