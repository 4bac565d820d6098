// Several copies of the program writing one settings file: each write changes its own key
// only, under the lock beside the file.
#include "foundation/jsondoc.h"
#include "foundation/options.h"
#include "foundation/settingswriter.h"
#include "foundation/textfile.h"
#include "support/othersettingscopy.h"
#include "support/tempdatafolder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

namespace {

// The starting file every test writes: two sections and a CRLF line end. The expected files below
// keep that ending, so they can be compared byte for byte. Its last_number of 41 is the base for
// every counter check: 42 after one bump, or 41 + 2 * Count in the two-process test.
const QByteArray Start = R"({"company":{"number":"1"},"settings":{"last_number":"41","direct_print":"0"}})" "\r\n";

// A copy's own view of the document, as its reading left it.
JsonValue readDocument(const QString &fileName)
{
    // A file that cannot be opened and text that does not parse both give an empty JsonValue.
    // Callers then find no sections instead of getting an error.
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return JsonValue();
    return JsonValue::parse(f.readAll()).value_or(JsonValue());
}

QString storedValue(const QString &fileName, const QString &section, const QString &key)
{
    // Reads the file afresh on each call, not any writer's view in memory. A missing section or
    // key gives the marker "<missing>", which rows of refusedWriteIsNotSavedLater expect when a
    // key must still be absent.
    const JsonValue doc = readDocument(fileName);
    const JsonValue *s = doc.find(section);
    const JsonValue *v = s ? s->find(key) : nullptr;
    return v ? v->text() : QStringLiteral("<missing>");
}

// Adds one to the stored number.
std::optional<QString> nextNumber(const std::optional<QString> &stored)
{
    // A missing key counts as 0, so the first bump stores "1"; a stored "41" becomes "42". Text
    // that is not a number also reads as 0 through toLongLong. It never returns nullopt, so it
    // always proposes a value.
    return QString::number((stored ? stored->toLongLong() : 0) + 1);
}

// The second copy of the program, run as a child process: writes `count` keys named
// prefix0, prefix1, … and bumps "last_number" once per key.
int runWriterChild(const QString &fileName, const QString &prefix, int count)
{
    // The child reads the file once, at the start. After that it relies on the writer to merge its
    // keys with whatever the other child has stored. Exit code 2 marks a refused key write and 3 a
    // refused counter bump; the parent expects 0.
    JsonValue document = readDocument(fileName);
    // The writer keeps a pointer to document, so document must outlive it. As
    // twoWritersKeepEachOthersKeys shows, each write leaves this view equal to the file it wrote.
    SettingsDocumentWriter writer(fileName, &document);
    for (int i = 0; i < count; ++i) {
        if (writer.write(QStringLiteral("settings"), prefix + QString::number(i), QStringLiteral("1"))
            != SettingsWriteStatus::Written)
            return 2;
        if (writer.update(QStringLiteral("settings"), QStringLiteral("last_number"), nextNumber)
            != SettingsWriteStatus::Written)
            return 3;
    }
    return 0;
}

} // namespace

// Each slot builds its own TempDataFolder and writes settings.json there. It then reaches that
// same file through DataFiles.SettingsFileName, which the checks rely on naming it.
class TestSettingsWriter : public QObject {
    Q_OBJECT
private slots:
    void twoWritersKeepEachOthersKeys();
    void twoProcessesKeepEachOthersKeys();
    void updateSeesTheValueStoredNow();
    void keysTheReadingAddedGoOutWithTheFirstWrite();
    void fileDamagedSinceTheReadingIsLeftAlone();
    void halfAnEmojiLeavesTheFileReadable();
    void refusedWriteIsNotSavedLater_data();
    void refusedWriteIsNotSavedLater();
    void keptWriteGoesOutUnlessAnotherCopyChoseSince_data();
    void keptWriteGoesOutUnlessAnotherCopyChoseSince();
};

// Two copies start from the same reading and interleave three writes. Each write must store only
// its own key, so B's print_barcodes survives A's later write even though A's memory never held
// it. New keys are appended at the end of their section, as the expected bytes show.
void TestSettingsWriter::twoWritersKeepEachOthersKeys()
{
    TempDataFolder folder;
    QVERIFY(folder.write(QStringLiteral("settings.json"), Start));
    JsonValue a = readDocument(DataFiles.SettingsFileName);
    JsonValue b = readDocument(DataFiles.SettingsFileName);
    SettingsDocumentWriter copyA(DataFiles.SettingsFileName, &a);
    SettingsDocumentWriter copyB(DataFiles.SettingsFileName, &b);

    QCOMPARE(copyB.write(QStringLiteral("settings"), QStringLiteral("print_barcodes"), QStringLiteral("1")),
             SettingsWriteStatus::Written);
    QCOMPARE(copyA.write(QStringLiteral("settings"), QStringLiteral("direct_print"), QStringLiteral("1")),
             SettingsWriteStatus::Written);
    QCOMPARE(copyB.write(QStringLiteral("company"), QStringLiteral("name"), QStringLiteral("B")),
             SettingsWriteStatus::Written);
    QCOMPARE(folder.read(QStringLiteral("settings.json")),
             QByteArray(R"({"company":{"number":"1","name":"B"},"settings":{"last_number":"41",)"
                        R"("print_barcodes":"1","direct_print":"1"}})" "\r\n"));
    // Each copy's view is the file as its last write left it.
    QCOMPARE(a.find(QStringLiteral("settings"))->find(QStringLiteral("print_barcodes"))->text(), QStringLiteral("1"));
    QVERIFY(b == readDocument(DataFiles.SettingsFileName));
    // Once each write has finished, no lock file is left beside settings.json, so a later writer
    // is not shut out.
    QVERIFY(!QFile::exists(DataFiles.SettingsFileName + QStringLiteral(".lock")));
}

// Starts this same test binary twice in the --writer-child role (see main). The two writers are
// then separate processes racing for the lock, not two objects sharing one process.
void TestSettingsWriter::twoProcessesKeepEachOthersKeys()
{
    TempDataFolder folder;
    QVERIFY(folder.write(QStringLiteral("settings.json"), Start));
    // Each child makes 40 key writes and 40 counter bumps, interleaved with the other child's.
    constexpr int Count = 40;
    QProcess first, second;
    const QString self = QCoreApplication::applicationFilePath();
    first.start(self, {QStringLiteral("--writer-child"), DataFiles.SettingsFileName, QStringLiteral("a"), QString::number(Count)});
    second.start(self, {QStringLiteral("--writer-child"), DataFiles.SettingsFileName, QStringLiteral("b"), QString::number(Count)});
    for (QProcess *p : {&first, &second}) {
        // Two minutes for each child. Waiting on them one after the other costs nothing, since
        // both run at once.
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    // With Count 40, all 80 keys a0..a39 and b0..b39 must be present. The 80 bumps must take the
    // counter from 41 to exactly 121.
    const JsonValue doc = readDocument(DataFiles.SettingsFileName);
    const JsonValue *settings = doc.find(QStringLiteral("settings"));
    QVERIFY(settings);
    for (int i = 0; i < Count; ++i) {
        QVERIFY2(settings->contains(QStringLiteral("a%1").arg(i)), qPrintable(QStringLiteral("a%1").arg(i)));
        QVERIFY2(settings->contains(QStringLiteral("b%1").arg(i)), qPrintable(QStringLiteral("b%1").arg(i)));
    }
    // No two bumps of the counter saw the same number.
    QCOMPARE(settings->find(QStringLiteral("last_number"))->text(), QString::number(41 + 2 * Count));
}

void TestSettingsWriter::updateSeesTheValueStoredNow()
{
    TempDataFolder folder;
    QVERIFY(folder.write(QStringLiteral("settings.json"), Start));
    JsonValue a = readDocument(DataFiles.SettingsFileName);
    JsonValue b = readDocument(DataFiles.SettingsFileName);
    SettingsDocumentWriter copyA(DataFiles.SettingsFileName, &a);
    SettingsDocumentWriter copyB(DataFiles.SettingsFileName, &b);
    QCOMPARE(copyA.update(QStringLiteral("settings"), QStringLiteral("last_number"), nextNumber),
             SettingsWriteStatus::Written);
    QStringList seen;
    // Declines (returns nullopt) once the stored value is 42 or more, and otherwise proposes "42".
    // It records every value it is shown, so the test can check what update passed in.
    auto noGoingBack = [&seen](const std::optional<QString> &stored) -> std::optional<QString> {
        seen << stored.value_or(QStringLiteral("<none>"));
        if (stored && stored->toLongLong() >= 42)
            return std::nullopt;
        return QStringLiteral("42");
    };
    // Copy B still holds 41 in memory but is shown what the file holds.
    const QByteArray before = folder.read(QStringLiteral("settings.json"));
    QCOMPARE(copyB.update(QStringLiteral("settings"), QStringLiteral("last_number"), noGoingBack),
             SettingsWriteStatus::Declined);
    // The callback ran exactly once for this update, and on the file's value, not on B's 41.
    QCOMPARE(seen, QStringList{QStringLiteral("42")});
    // A declined update rewrites nothing, not even the unchanged text.
    QCOMPARE(folder.read(QStringLiteral("settings.json")), before);
    QCOMPARE(copyB.update(QStringLiteral("settings"), QStringLiteral("counter"), noGoingBack),
             SettingsWriteStatus::Written);
    QCOMPARE(seen.last(), QStringLiteral("<none>"));
    QCOMPARE(storedValue(DataFiles.SettingsFileName, QStringLiteral("settings"), QStringLiteral("last_number")), QStringLiteral("42"));
    QCOMPARE(storedValue(DataFiles.SettingsFileName, QStringLiteral("settings"), QStringLiteral("counter")), QStringLiteral("42"));
}

void TestSettingsWriter::keysTheReadingAddedGoOutWithTheFirstWrite()
{
    TempDataFolder folder;
    QVERIFY(folder.write(QStringLiteral("settings.json"), Start));
    // Copy A's view gains, in memory only, a key and a section the file does not hold. A's first
    // write must carry both out, except for a key another copy stored since: print_copies keeps
    // B's "3". fiscal_device goes out as a new last section.
    JsonValue a = readDocument(DataFiles.SettingsFileName);
    // What the reading adds with start values: a key and a whole section.
    a.find(QStringLiteral("settings"))->append(QStringLiteral("print_copies"), JsonValue::string(QStringLiteral("1")));
    JsonValue fiscal = JsonValue::object();
    fiscal.append(QStringLiteral("port"), JsonValue::string(QStringLiteral("8001")));
    a.append(QStringLiteral("fiscal_device"), fiscal);
    SettingsDocumentWriter copyA(DataFiles.SettingsFileName, &a);

    // Another copy wrote print_copies meanwhile: its value stays.
    JsonValue b = readDocument(DataFiles.SettingsFileName);
    SettingsDocumentWriter copyB(DataFiles.SettingsFileName, &b);
    QCOMPARE(copyB.write(QStringLiteral("settings"), QStringLiteral("print_copies"), QStringLiteral("3")),
             SettingsWriteStatus::Written);
    QCOMPARE(copyA.write(QStringLiteral("settings"), QStringLiteral("direct_print"), QStringLiteral("1")),
             SettingsWriteStatus::Written);
    QCOMPARE(folder.read(QStringLiteral("settings.json")),
             QByteArray(R"({"company":{"number":"1"},"settings":{"last_number":"41","print_copies":"3",)"
                        R"("direct_print":"1"},"fiscal_device":{"port":"8001"}})" "\r\n"));
}

// After A has read the file, it is replaced with 100000 unclosed brackets, which cannot parse. The
// write asks to be retried with the next write. It reports Damaged and must leave the damaged
// bytes exactly as they were.
void TestSettingsWriter::fileDamagedSinceTheReadingIsLeftAlone()
{
    TempDataFolder folder;
    QVERIFY(folder.write(QStringLiteral("settings.json"), Start));
    JsonValue a = readDocument(DataFiles.SettingsFileName);
    SettingsDocumentWriter copyA(DataFiles.SettingsFileName, &a);
    const QByteArray damaged = QByteArray(100000, '[');
    QVERIFY(folder.write(QStringLiteral("settings.json"), damaged));
    QCOMPARE(copyA.write(QStringLiteral("settings"), QStringLiteral("direct_print"), QStringLiteral("1"), nullptr,
                         SettingRetry::WithNextWrite),
             SettingsWriteStatus::Damaged);
    QCOMPARE(folder.read(QStringLiteral("settings.json")), damaged);
    // The value kept for the next write is saved once the file is sound again.
    QVERIFY(folder.write(QStringLiteral("settings.json"), Start));
    // Once Start is restored, this plain write of another key also stores the direct_print "1"
    // kept from the Damaged write.
    QCOMPARE(copyA.write(QStringLiteral("settings"), QStringLiteral("print_copies"), QStringLiteral("2")),
             SettingsWriteStatus::Written);
    QCOMPARE(storedValue(DataFiles.SettingsFileName, QStringLiteral("settings"), QStringLiteral("direct_print")), QStringLiteral("1"));
}

// The serial number field takes 8 characters; a value cut inside an emoji reaches the
// writer with half of it. The file stays readable by the next write and the next start.
void TestSettingsWriter::halfAnEmojiLeavesTheFileReadable()
{
    TempDataFolder folder;
    QVERIFY(folder.write(QStringLiteral("settings.json"), Start));
    JsonValue a = readDocument(DataFiles.SettingsFileName);
    SettingsDocumentWriter copyA(DataFiles.SettingsFileName, &a);
    // QChar(0xD83D) is a lone UTF-16 high surrogate, the first half of a pair with no second half
    // after it. The expected file shows it stored as "?", so the text stays parseable.
    QCOMPARE(copyA.write(QStringLiteral("company"), QStringLiteral("serial_number"), QStringLiteral("1234567") + QChar(0xD83D)),
             SettingsWriteStatus::Written);
    QCOMPARE(copyA.write(QStringLiteral("settings"), QStringLiteral("direct_print"), QStringLiteral("1")),
             SettingsWriteStatus::Written);
    QCOMPARE(folder.read(QStringLiteral("settings.json")),
             QByteArray(R"({"company":{"number":"1","serial_number":"1234567?"},"settings":{"last_number":"41",)"
                        R"("direct_print":"1"}})" "\r\n"));
    // Read back through the parser, the value is the eight characters with "?" last.
    QCOMPARE(storedValue(DataFiles.SettingsFileName, QStringLiteral("company"), QStringLiteral("serial_number")),
             QStringLiteral("1234567?"));
}

namespace {
// Makes every write of settings.json fail as a full disk would, while it lives.
struct SettingsSaveRefused {
    // The gate is handed each path about to be written. It returns false only for a file named
    // settings.json, so other files, such as the .lock beside it, can still be written.
    SettingsSaveRefused()
    {
        setFileWriteGate([](const QString &path) { return QFileInfo(path).fileName() != QLatin1String("settings.json"); });
    }
    // Installs an empty gate, so the refusal ends when the object leaves scope.
    ~SettingsSaveRefused() { setFileWriteGate({}); }
};
} // namespace

void TestSettingsWriter::refusedWriteIsNotSavedLater_data()
{
    // Each row gives how copy B's write of quantity_digits "3" is refused, the values the other
    // copy then stores, which later write B makes, and the quantity_digits expected at the end.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("otherCopyChooses"); // quantity_digits, in order
    QTest::addColumn<QString>("laterWrite");
    QTest::addColumn<QString>("stored"); // quantity_digits at the end
    QTest::addRow("another copy holds the lock, then chooses 3 and 2; a counter update")
        << "locked" << QStringList{"3", "2"} << "update" << "2";
    QTest::addRow("the save refused; another copy chooses 3 and 2; a write of another key")
        << "refused" << QStringList{"3", "2"} << "write" << "2";
    QTest::addRow("the save refused, nobody chooses; a counter update") << "refused" << QStringList() << "update"
                                                                        << "<missing>";
    QTest::addRow("the file damaged, then mended; a write of another key")
        << "damaged" << QStringList() << "write" << "<missing>";
}

// A write the caller was refused (and told the user so) is gone: no later write of the
// copy stores it, whatever another copy chose meanwhile.
void TestSettingsWriter::refusedWriteIsNotSavedLater()
{
    QFETCH(QString, refusal);
    QFETCH(QStringList, otherCopyChooses);
    QFETCH(QString, laterWrite);
    QFETCH(QString, stored);
    TempDataFolder folder;
    QVERIFY(folder.write(QStringLiteral("settings.json"), Start));
    JsonValue b = readDocument(DataFiles.SettingsFileName);
    // A copy of B's view taken before the refused write. It proves that the refusal left nothing
    // in memory either.
    const JsonValue viewBefore = b;
    SettingsDocumentWriter copyB(DataFiles.SettingsFileName, &b);
    QStringList choices;
    // Each value is encoded for the other copy, which stores them in order, so with "3" then "2"
    // the file ends holding "2".
    for (const QString &value : otherCopyChooses)
        choices << OtherSettingsCopy::choice(QStringLiteral("settings"), QStringLiteral("quantity_digits"), value);

    OtherSettingsCopy copyA;
    SettingsWriteStatus status = SettingsWriteStatus::Written;
    // In the locked row the other copy is started before B writes, and B's write must report Busy.
    // In the other two rows the other copy starts only after B's refusal.
    if (refusal == QLatin1String("locked")) {
        QVERIFY(copyA.start(DataFiles.SettingsFileName, true, choices));
        status = copyB.write(QStringLiteral("settings"), QStringLiteral("quantity_digits"), QStringLiteral("3"));
        QCOMPARE(status, SettingsWriteStatus::Busy);
    } else if (refusal == QLatin1String("refused")) {
        SettingsSaveRefused refused;
        status = copyB.write(QStringLiteral("settings"), QStringLiteral("quantity_digits"), QStringLiteral("3"));
        QCOMPARE(status, SettingsWriteStatus::NotWritten);
        QVERIFY(copyA.start(DataFiles.SettingsFileName, false, choices));
    } else {
        // An object cut off after its first key, which cannot parse, so B's write reports Damaged.
        // Start is restored before the other copy runs.
        QVERIFY(folder.write(QStringLiteral("settings.json"), "{\"company\""));
        status = copyB.write(QStringLiteral("settings"), QStringLiteral("quantity_digits"), QStringLiteral("3"));
        QCOMPARE(status, SettingsWriteStatus::Damaged);
        QVERIFY(folder.write(QStringLiteral("settings.json"), Start));
        QVERIFY(copyA.start(DataFiles.SettingsFileName, false, choices));
    }
    // After finish returns true, the checks below expect the other copy's choices to be in the
    // file.
    QVERIFY(copyA.finish());
    // The copy's view holds nothing of the refused value either.
    QVERIFY(b == viewBefore);

    // The later write must succeed without carrying the refused "3". quantity_digits then ends as
    // the other copy's last choice, or stays missing when nobody chose.
    if (laterWrite == QLatin1String("update"))
        QCOMPARE(copyB.update(QStringLiteral("settings"), QStringLiteral("last_number"), nextNumber),
                 SettingsWriteStatus::Written);
    else
        QCOMPARE(copyB.write(QStringLiteral("settings"), QStringLiteral("print_copies"), QStringLiteral("2")),
                 SettingsWriteStatus::Written);
    QCOMPARE(storedValue(DataFiles.SettingsFileName, QStringLiteral("settings"), QStringLiteral("quantity_digits")), stored);
    // last_number moves from 41 to 42 only in rows whose later write is the counter update.
    QCOMPARE(storedValue(DataFiles.SettingsFileName, QStringLiteral("settings"), QStringLiteral("last_number")),
             laterWrite == QLatin1String("update") ? QStringLiteral("42") : QStringLiteral("41"));
    // A choice made again once the file can be written is stored.
    QCOMPARE(copyB.write(QStringLiteral("settings"), QStringLiteral("quantity_digits"), QStringLiteral("3")),
             SettingsWriteStatus::Written);
    QCOMPARE(storedValue(DataFiles.SettingsFileName, QStringLiteral("settings"), QStringLiteral("quantity_digits")),
             QStringLiteral("3"));
}

void TestSettingsWriter::keptWriteGoesOutUnlessAnotherCopyChoseSince_data()
{
    QTest::addColumn<QStringList>("otherCopyChooses"); // money_in, after the refused save
    QTest::addColumn<bool>("refusedAgain"); // a plain write of money_in refused after the kept one
    QTest::addColumn<QString>("stored");
    // Start here also holds money_in "1,00", the value in the file when the kept save failed. In
    // the third row, B's refused plain write of "6,00" drops the kept "5,00" too, so "1,00"
    // remains.
    QTest::addRow("nobody chose since: the kept value goes out") << QStringList() << false << "5,00";
    QTest::addRow("another copy chose since: its value stays") << QStringList{"7,00"} << false << "7,00";
    QTest::addRow("a newer choice of the key was refused: neither goes out") << QStringList() << true << "1,00";
}

// A value stored without telling anyone (the last cash amount) is kept when its save is
// refused and goes out with the next write, over the value the file held when it failed
// only: another copy's newer choice is never overwritten.
void TestSettingsWriter::keptWriteGoesOutUnlessAnotherCopyChoseSince()
{
    QFETCH(QStringList, otherCopyChooses);
    QFETCH(bool, refusedAgain);
    QFETCH(QString, stored);
    TempDataFolder folder;
    QByteArray start = Start;
    // Adds money_in "1,00" right after direct_print, inside the settings section.
    start.replace("\"direct_print\":\"0\"", "\"direct_print\":\"0\",\"money_in\":\"1,00\"");
    QVERIFY(folder.write(QStringLiteral("settings.json"), start));
    JsonValue b = readDocument(DataFiles.SettingsFileName);
    SettingsDocumentWriter copyB(DataFiles.SettingsFileName, &b);
    {
        SettingsSaveRefused refused;
        // A write that asks to be kept reports NotWritten. Unlike a plain refused write, it is
        // held for the next write.
        QCOMPARE(copyB.write(QStringLiteral("settings"), QStringLiteral("money_in"), QStringLiteral("5,00"), nullptr,
                             SettingRetry::WithNextWrite),
                 SettingsWriteStatus::NotWritten);
        // A plain write of the same key, refused after the kept one. The expected "1,00" shows
        // that the older kept value is then not sent either.
        if (refusedAgain)
            QCOMPARE(copyB.write(QStringLiteral("settings"), QStringLiteral("money_in"), QStringLiteral("6,00")),
                     SettingsWriteStatus::NotWritten);
    }
    QStringList choices;
    for (const QString &value : otherCopyChooses)
        choices << OtherSettingsCopy::choice(QStringLiteral("settings"), QStringLiteral("money_in"), value);
    OtherSettingsCopy copyA;
    QVERIFY(copyA.start(DataFiles.SettingsFileName, false, choices));
    QVERIFY(copyA.finish());
    // This update is the next write, which carries any kept value still due. In every row it also
    // bumps last_number from 41 to 42.
    QCOMPARE(copyB.update(QStringLiteral("settings"), QStringLiteral("last_number"), nextNumber),
             SettingsWriteStatus::Written);
    QCOMPARE(storedValue(DataFiles.SettingsFileName, QStringLiteral("settings"), QStringLiteral("money_in")), stored);
    QCOMPARE(storedValue(DataFiles.SettingsFileName, QStringLiteral("settings"), QStringLiteral("last_number")),
             QStringLiteral("42"));
}

// One binary plays three roles. When argv asks for the other-copy role, runOtherSettingsCopy
// returns a value, which becomes the exit code. "--writer-child" with exactly four arguments after
// the program name runs runWriterChild. Otherwise QTest runs the slots.
int main(int argc, char *argv[])
{
    if (const std::optional<int> copy = runOtherSettingsCopy(argc, argv))
        return *copy;
    if (argc == 5 && qstrcmp(argv[1], "--writer-child") == 0) {
        QCoreApplication app(argc, argv);
        // atoi gives 0 for a count that is not a number, so such a child writes nothing and exits
        // with 0.
        return runWriterChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), atoi(argv[4]));
    }
    QCoreApplication app(argc, argv);
    TestSettingsWriter test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_settingswriter.moc"
