#pragma once
// Tests pin the Bulgarian locale so "," is the decimal separator whatever the machine says.
#include <QLocale>

inline void pinBulgarianLocale()
{
    QLocale bg(QLocale::Bulgarian, QLocale::Bulgaria);
    bg.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(bg);
}
