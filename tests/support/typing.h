#pragma once
// Typing into the window's fields as a user does: key by key, Cyrillic included, over
// whatever the field held; and picking a line of a drop-down list.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace typing {

inline QString U(const char *s) { return QString::fromUtf8(s); }

inline void keys(QWidget *field, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

inline void type(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    keys(edit, text);
}

inline void type(QPlainTextEdit *memo, const QString &text)
{
    memo->selectAll();
    keys(memo, text);
}

inline void choose(QComboBox *combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

} // namespace typing
