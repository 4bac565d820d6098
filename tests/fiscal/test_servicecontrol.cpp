/*
 * Tests TServiceControl against a fake systemctl, a shell script written into a temporary folder
 * that Program is pointed at. Each call appends its arguments to a calls file, stop and start
 * write the unit's state to a state file, and is-active reads that state back. A mode file picks
 * the script's behaviour: settle at once, never settle, refuse for lack of rights, or report an
 * unknown unit. init rebuilds this setup before every test, so tests check both the returned
 * ServiceResult and the exact calls the control made.
 */
#include "fiscal/servicecontrol.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A fake systemctl: it logs its arguments, keeps the unit's state in a file and answers
// is-active from it. The mode file says how it behaves.
class TestServiceControl : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before each test function, so every test starts with empty calls and state
    // files, mode normal, and the control's settings reset (unknownUnitFails changes Program).
    void init();
    void stopsAndStarts();
    void stateThatNeverSettlesGivesUp();
    void refusedForLackOfRights_data();
    void refusedForLackOfRights();
    void unknownUnitFails();
    void unitNamesCannotBeOptions_data();
    void unitNamesCannotBeOptions();
    void otherMachinesAreNotControlled();

private:
    // Truncating matters: writing "normal" after "polkit" without it would leave a mode the script
    // no longer recognises.
    void setMode(const QByteArray &mode);
    // One entry per run of the script, holding its arguments joined by spaces; an empty list when
    // the calls file is absent, meaning nothing was run.
    QStringList calls() const;
    // Created once with the test object, so it holds the script, calls, state and mode files for
    // every test.
    QTemporaryDir m_dir;
    TServiceControl m_control;
};

void TestServiceControl::init()
{
    const QString script = m_dir.filePath(QStringLiteral("systemctl"));
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // is-active is answered before any mode is checked, so refusing modes still report state; with
    // no state file it prints unknown. $2 is the verb because $1 is --no-ask-password, and last is
    // the unit name; in stuck mode stop leaves the state at deactivating forever.
    f.write("#!/bin/sh\n"
            "d=$(dirname \"$0\")\n"
            "echo \"$*\" >> \"$d/calls\"\n"
            "mode=$(cat \"$d/mode\" 2>/dev/null)\n"
            "for a in \"$@\"; do last=\"$a\"; done\n"
            "case \"$*\" in\n"
            "  *is-active*) cat \"$d/state\" 2>/dev/null || echo unknown; exit 0;;\n"
            "esac\n"
            // What systemctl answers a user without the rights: polkit refuses to ask for
            // a password, or the bus denies the call.
            "if [ \"$mode\" = polkit ]; then echo \"Failed to $2 $last.service: Interactive authentication required.\" >&2;\n"
            "  echo \"See system logs and 'systemctl status $last.service' for details.\" >&2; exit 1; fi\n"
            "if [ \"$mode\" = denied ]; then echo \"Failed to $2 $last.service: Access denied\" >&2; exit 4; fi\n"
            "if [ \"$mode\" = unknown ]; then echo \"Unit $last.service not found.\" >&2; exit 5; fi\n"
            "case \"$*\" in\n"
            "  *' stop '*) if [ \"$mode\" = stuck ]; then echo deactivating > \"$d/state\"; else echo inactive > \"$d/state\"; fi;;\n"
            "  *' start '*) echo active > \"$d/state\";;\n"
            "esac\n"
            "exit 0\n");
    f.close();
    // Without the owner execute bit the control could not launch the script at all.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::remove(m_dir.filePath(QStringLiteral("calls")));
    QFile::remove(m_dir.filePath(QStringLiteral("state")));
    setMode("normal");
    m_control.Program = script;
    // A 1000 ms wait with 20 ms polls keeps the timeout test to about a second.
    m_control.WaitMs = 1000;
    m_control.PollMs = 20;
}

void TestServiceControl::setMode(const QByteArray &mode)
{
    QFile f(m_dir.filePath(QStringLiteral("mode")));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(mode);
}

QStringList TestServiceControl::calls() const
{
    QFile f(m_dir.filePath(QStringLiteral("calls")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestServiceControl::stopsAndStarts()
{
    QCOMPARE(m_control.stopUnit(QStringLiteral("ErpNetFPServer")), ServiceResult::Done);
    QCOMPARE(m_control.startUnit(QStringLiteral("ErpNetFPServer")), ServiceResult::Done);
    // Each action is followed by exactly one is-active call because the fake state settles at
    // once; "--" keeps the unit name from being read as an option.
    QCOMPARE(calls(), (QStringList{"--no-ask-password stop -- ErpNetFPServer", "is-active -- ErpNetFPServer",
                                   "--no-ask-password start -- ErpNetFPServer", "is-active -- ErpNetFPServer"}));
}

void TestServiceControl::stateThatNeverSettlesGivesUp()
{
    setMode("stuck");
    QElapsedTimer clock;
    clock.start();
    // The state stays deactivating, so the control keeps polling until WaitMs (1000) runs out;
    // more than two calls means stop plus at least two polls.
    QCOMPARE(m_control.stopUnit(QStringLiteral("ErpNetFPServer")), ServiceResult::TimedOut);
    QVERIFY(clock.elapsed() >= 1000);
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(calls().size() > 2);
}

void TestServiceControl::refusedForLackOfRights_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("error");
    // The expected error is the script's stderr, both lines joined by a newline, without the final
    // newline the script prints.
    QTest::addRow("polkit") << QByteArray("polkit")
                            << "Failed to stop ErpNetFPServer.service: Interactive authentication required.\n"
                               "See system logs and 'systemctl status ErpNetFPServer.service' for details.";
    QTest::addRow("access denied") << QByteArray("denied") << "Failed to stop ErpNetFPServer.service: Access denied";
}

void TestServiceControl::refusedForLackOfRights()
{
    QFETCH(QByteArray, mode);
    QFETCH(QString, error);
    setMode(mode);
    // Exit code 1 with the polkit text and exit code 4 both map to NotAllowed, and the stderr text
    // becomes lastError.
    QCOMPARE(m_control.stopUnit(QStringLiteral("ErpNetFPServer")), ServiceResult::NotAllowed);
    QCOMPARE(m_control.lastError(), error);
    QCOMPARE(m_control.startUnit(QStringLiteral("ErpNetFPServer")), ServiceResult::NotAllowed);
}

void TestServiceControl::unknownUnitFails()
{
    setMode("unknown");
    QCOMPARE(m_control.startUnit(QStringLiteral("NoSuchUnit")), ServiceResult::Failed);
    QVERIFY(m_control.lastError().contains(QStringLiteral("not found")));
    // A program that cannot be started also gives Failed rather than a rights error.
    m_control.Program = m_dir.filePath(QStringLiteral("missing-systemctl"));
    QCOMPARE(m_control.startUnit(QStringLiteral("ErpNetFPServer")), ServiceResult::Failed);
}

void TestServiceControl::unitNamesCannotBeOptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::addRow("default") << "ErpNetFPServer" << true;
    QTest::addRow("with suffix") << "erpnet-fp.service" << true;
    QTest::addRow("template") << "fp@1.service" << true;
    // Names starting with a dash, holding a blank, a shell separator or a slash, and the empty
    // name are all rejected; the .service suffix and @ templates pass.
    QTest::addRow("option") << "--user" << false;
    QTest::addRow("blank") << "a b" << false;
    QTest::addRow("shell") << "x;reboot" << false;
    QTest::addRow("path") << "../x/y" << false;
    QTest::addRow("empty") << "" << false;
}

void TestServiceControl::unitNamesCannotBeOptions()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(TServiceControl::isValidUnitName(name), valid);
    if (!valid) {
        // An invalid name must fail before anything is run, which the empty calls list proves.
        QCOMPARE(m_control.stopUnit(name), ServiceResult::Failed);
        QVERIFY(calls().isEmpty());
    }
}

void TestServiceControl::otherMachinesAreNotControlled()
{
    // ServiceStop and ServiceStart go through the shared serviceControl(), so it gets the fake
    // script too; a non-empty machine name returns false without running anything, while an empty
    // one means this machine.
    serviceControl().Program = m_control.Program;
    QVERIFY(!ServiceStop(QStringLiteral("other-pc"), QStringLiteral("ErpNetFPServer")));
    QVERIFY(calls().isEmpty());
    QVERIFY(ServiceStop(QString(), QStringLiteral("ErpNetFPServer")));
    QVERIFY(ServiceStart(QString(), QStringLiteral("ErpNetFPServer")));
}

QTEST_MAIN(TestServiceControl)
#include "test_servicecontrol.moc"
