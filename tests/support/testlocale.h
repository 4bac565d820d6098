#pragma once
// Tests pin the Bulgarian locale so "," is the decimal separator whatever the machine says.
#include <QByteArray>
#include <QLocale>

#include <clocale>
#include <string>

inline void pinBulgarianLocale()
{
    QLocale bg(QLocale::Bulgarian, QLocale::Bulgaria);
    bg.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(bg);
}

// Sets the C library's locale for one scope, as the application object does from the
// environment at start, and puts the previous one back. ok() is false when the system
// lacks that locale.
class CLocaleScope {
public:
    explicit CLocaleScope(const QByteArray &name)
    {
        if (const char *old = std::setlocale(LC_ALL, nullptr))
            m_old = old;
        m_ok = std::setlocale(LC_ALL, name.constData()) != nullptr;
    }
    ~CLocaleScope() { std::setlocale(LC_ALL, m_old.c_str()); }
    CLocaleScope(const CLocaleScope &) = delete;
    CLocaleScope &operator=(const CLocaleScope &) = delete;
    bool ok() const { return m_ok; }

private:
    std::string m_old = "C";
    bool m_ok = false;
};
