/*
 * Checks the unit-of-measure tables: the Bulgarian table MeasuresBG (42 units) and the English
 * MeasuresEN (39), each an ordered list of id, title and short name. MeasureItems turns a table
 * into id/text items whose text depends on the mode bits. MeasuresTable picks a table by language.
 * LoadMeasureList appends the table chosen by SystemOptions.SystemLanguage to a TIDList.
 */
#include "document/measures.h"
#include "foundation/options.h"
#include "foundation/records.h"
#include "support/tempdatafolder.h"

#include <QSet>
#include <QTest>

class TestMeasures : public QObject {
    Q_OBJECT
private slots:
    void tablesHaveTheirUnitsInOrder_data();
    void tablesHaveTheirUnitsInOrder();
    void idsAreUniqueWithinATable();
    void englishTableLacksThreeBulgarianUnits();
    void itemsNamedByMode_data();
    void itemsNamedByMode();
    void tableFollowsInterfaceLanguage();
    void listFollowsLanguageAndAppends();
};

void TestMeasures::tablesHaveTheirUnitsInOrder_data()
{
    QTest::addColumn<bool>("bulgarian");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shortName");
    // Positions differ between the tables: roll sits at 33 in BG but at 32 in EN, and 572 (stack)
    // exists only in BG. Both tables start with id 70 and have the blank unit -1 at index 1.
    QTest::addRow("BG first") << true << 0 << 70 << "Брой" << "бр.";
    QTest::addRow("BG blank unit") << true << 1 << -1 << "Празно" << "";
    QTest::addRow("BG roll before stack") << true << 33 << 800 << "Ролка" << "ролка";
    QTest::addRow("BG stack") << true << 34 << 572 << "Стек" << "стек";
    QTest::addRow("BG last") << true << 41 << 705 << "Човеко часове" << "чов.час.";
    QTest::addRow("EN first") << false << 0 << 70 << "Item" << "pcs";
    QTest::addRow("EN blank unit") << false << 1 << -1 << "Empty" << "";
    QTest::addRow("EN page before roll") << false << 31 << 575 << "Page" << "page";
    QTest::addRow("EN roll") << false << 32 << 800 << "Roll" << "roll";
    QTest::addRow("EN thousands") << false << 35 << 675 << "Thousands of pcs" << "th. of pcs.";
    QTest::addRow("EN last") << false << 38 << 705 << "Man-hour" << "m.h.";
}

void TestMeasures::tablesHaveTheirUnitsInOrder()
{
    QFETCH(bool, bulgarian);
    QFETCH(int, index);
    const auto table = bulgarian ? MeasuresBG : MeasuresEN;
    // The size is checked on every row, so a row's index cannot run past the table.
    QCOMPARE(table.size(), bulgarian ? 42u : 39u);
    const TMeasuresMap &m = table[size_t(index)];
    QTEST(m.ID, "id");
    QTEST(QString::fromUtf8(m.Title), "title");
    QTEST(QString::fromUtf8(m.Short), "shortName");
}

void TestMeasures::idsAreUniqueWithinATable()
{
    for (const auto table : {MeasuresBG, MeasuresEN}) {
        QSet<int> ids;
        for (const TMeasuresMap &m : table)
            ids.insert(m.ID);
        // The set drops repeats, so its size equals the table's only if no id occurs twice.
        QCOMPARE(qsizetype(ids.size()), qsizetype(table.size()));
    }
}

void TestMeasures::englishTableLacksThreeBulgarianUnits()
{
    QSet<int> bg, en;
    for (const TMeasuresMap &m : MeasuresBG)
        bg.insert(m.ID);
    for (const TMeasuresMap &m : MeasuresEN)
        en.insert(m.ID);
    // Every English id is also Bulgarian, and exactly three Bulgarian ids are missing from
    // English, matching 42 - 39.
    QVERIFY(QSet<int>(en).subtract(bg).isEmpty());
    QCOMPARE(QSet<int>(bg).subtract(en), (QSet<int>{162, 507, 572}));
}

void TestMeasures::itemsNamedByMode_data()
{
    QTest::addColumn<int>("modes");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("blank");
    QTest::addRow("short names") << 0 << "бр." << "";
    QTest::addRow("full names") << int(mmFullName) << "Брой" << "Празно";
    // The blank-row and print bits neither add a row (still 42 items) nor switch to full names.
    QTest::addRow("other modes change nothing") << int(mmBlankRow | mmLoadForPrint) << "бр." << "";
}

void TestMeasures::itemsNamedByMode()
{
    QFETCH(int, modes);
    const QList<MeasureItem> items = MeasureItems(MeasuresBG, modes);
    QCOMPARE(items.size(), 42);
    QCOMPARE(items[0].id, 70);
    QTEST(items[0].text, "first");
    QCOMPARE(items[1].id, -1);
    QTEST(items[1].text, "blank");
}

void TestMeasures::tableFollowsInterfaceLanguage()
{
    QCOMPARE(MeasuresTable(slBG).size(), 42u);
    QCOMPARE(MeasuresTable(slEN).size(), 39u);
}

void TestMeasures::listFollowsLanguageAndAppends()
{
    TempDataFolder folder;
    TIDList list;
    list.appendNew(999, QStringLiteral("kept"));
    // LoadMeasureList takes its language from this global option, not from a parameter.
    SystemOptions.SystemLanguage = slEN;
    LoadMeasureList(list, mmFullName);
    // The list is appended to, not replaced: the 39 English units follow the entry already there.
    QCOMPARE(list.count(), 1 + 39);
    QCOMPARE(list.line(0), QStringLiteral("kept"));
    // Index 2 is the English blank unit (table index 1), shifted by one for the kept entry.
    QCOMPARE(list.line(2), QStringLiteral("Empty"));
    QCOMPARE(list.object(2)->ID, -1);
    QCOMPARE(list.object(2)->Name, QStringLiteral("Empty"));
    // Page, at 31 in the English table, lands at 32 after the kept entry.
    QCOMPARE(IndexOfID(575, list), 32);

    SystemOptions.SystemLanguage = slBG;
    list.clear();
    LoadMeasureList(list, 0);
    QCOMPARE(list.count(), 42);
    QCOMPARE(list.line(0), QStringLiteral("бр."));
    // In short-name mode the blank unit's text is empty.
    QCOMPARE(list.line(1), QString());
    // Stack (572) is looked up by id and is found only because the Bulgarian table is loaded.
    QCOMPARE(NameByID(list, 572), QStringLiteral("стек"));
}

QTEST_GUILESS_MAIN(TestMeasures)
#include "test_measures.moc"
