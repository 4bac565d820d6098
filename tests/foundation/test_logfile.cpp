/*
 * Tests TLogFile. Lines added through setLogText are written in UTF-8 and end in CR LF, and
 * TimeStamp prefixes a date and time. setFileName creates missing folders and deletes an existing
 * file of that name unless DeleteOnChangeName is cleared. Writing before a name is set throws.
 */
#include "foundation/logfile.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

class TestLogFile : public QObject {
    Q_OBJECT
private slots:
    void appendsLinesWithCrLf();
    void timeStampUsesItsFormat();
    void fileNameCreatesFolderAndMayDeleteOldFile();
    void writingWithoutNameThrows();
};

static QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives empty bytes, so a failed write shows up as a failed
    // comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestLogFile::appendsLinesWithCrLf()
{
    QTemporaryDir dir;
    TLogFile log;
    log.setFileName(dir.filePath(QStringLiteral("app.log")));
    log.setLogText(QStringLiteral("първи"));
    log.setLogText(QStringLiteral("second"));
    QCOMPARE(readAll(log.FileName()), QStringLiteral("първи\r\nsecond\r\n").toUtf8());
}

void TestLogFile::timeStampUsesItsFormat()
{
    QTemporaryDir dir;
    TLogFile log;
    log.TimeStamp = true;
    log.setFileName(dir.filePath(QStringLiteral("app.log")));
    log.setLogText(QStringLiteral("start"));
    const QString line = QString::fromUtf8(readAll(log.FileName()));
    const QRegularExpression re(QStringLiteral("^(\\d\\d)\\.(\\d\\d)\\.(\\d{4}) \\d\\d:\\d\\d:\\d\\d: start\r\n$"));
    const auto m = re.match(line);
    QVERIFY2(m.hasMatch(), qPrintable(line));
    // Checking the month in the second field confirms the day.month.year order.
    QCOMPARE(m.captured(2).toInt(), QDate::currentDate().month()); // "mm" is the month
}

void TestLogFile::fileNameCreatesFolderAndMayDeleteOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a/b/app.log"));
    TLogFile log;
    log.setFileName(path);
    log.setLogText(QStringLiteral("old"));
    QVERIFY(QFile::exists(path));

    TLogFile keeper;
    keeper.DeleteOnChangeName = false;
    keeper.setFileName(path);
    QVERIFY(QFile::exists(path));

    TLogFile deleter;
    // deleter keeps the default, so naming the existing file deletes it.
    deleter.setFileName(path);
    QVERIFY(!QFile::exists(path));
}

void TestLogFile::writingWithoutNameThrows()
{
    TLogFile log;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, log.setLogText(QStringLiteral("x")));
}

QTEST_GUILESS_MAIN(TestLogFile)
#include "test_logfile.moc"
