// Formats one million amounts with two decimals, either through the program's decimal
// rounding ("decimal") or through plain printf-style formatting ("printf"), so the cost
// of rounding amounts as written can be timed side by side:
//     hyperfine './formatting_bench decimal' './formatting_bench printf'
#include "foundation/formatting.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale bg(QLocale::Bulgarian, QLocale::Bulgaria);
    bg.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(bg);
    const bool decimal = argc < 2 || std::strcmp(argv[1], "printf") != 0;

    qsizetype total = 0;
    for (int i = 0; i < 1000000; ++i) {
        const double amount = (i % 100000) * 0.015 - 500.0; // halves, negatives, residue
        if (decimal) {
            total += FormatTwoDecimals(amount).size();
        } else {
            char buf[64];
            // The C library's locale may already write "," here; only the length counts.
            std::snprintf(buf, sizeof buf, "%.2f", amount);
            QString s = QString::fromLatin1(buf);
            s.replace(QLatin1Char('.'), bg.decimalPoint());
            total += s.size();
        }
    }
    std::printf("%lld\n", static_cast<long long>(total));
    return 0;
}
