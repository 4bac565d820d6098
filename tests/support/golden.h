#pragma once
// Byte-exact comparison with a golden file under tests/data: on a mismatch both sides
// are printed with CR and LF made visible.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

inline QByteArray readFixture(const QString &name)
{
    QFile f(QStringLiteral(ZENTAVOR_TEST_DATA "/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray showLineEnds(QByteArray bytes)
{
    bytes.replace("\r", "<CR>");
    bytes.replace("\n", "<LF>\n");
    return bytes;
}

// Fails the running test when `actual` differs from the golden file `name`.
#define COMPARE_GOLDEN(actual, name)                                                              \
    do {                                                                                          \
        const QByteArray golden_ = readFixture(name);                                             \
        const QByteArray actual_ = (actual);                                                      \
        QVERIFY2(!golden_.isEmpty(), qPrintable(QStringLiteral("missing golden file ") + (name))); \
        if (actual_ != golden_)                                                                   \
            QFAIL(("differs from " + QString(name).toUtf8() + "\n--- actual:\n"                   \
                   + showLineEnds(actual_) + "\n--- expected:\n" + showLineEnds(golden_))         \
                      .constData());                                                              \
    } while (false)
