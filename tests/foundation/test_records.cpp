/*
 * Tests the record types and TIDList: lookup by ID, Assign and Clear on articles and accounts, and
 * clone. TIDList pairs each text line with an owned record, or with none. Assigning a list copies
 * its records, and out-of-range indices give null or empty results instead of failing.
 */
#include "foundation/records.h"

#include <QtTest>

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void indexAndNameByID_data();
    void indexAndNameByID();
    void articleAssignKeepsItsOwnTexts();
    void articleClearKeepsQuantityOne();
    void plainRecordsAssignOnlyIDAndName();
    void listOwnsAndCopiesItsRecords();
    void listIndicesOutOfRangeAreHarmless();
};

void TestRecords::indexAndNameByID_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addRow("found first") << QList<int>{70, 110, 290} << 70 << 0 << "unit 70";
    QTest::addRow("found last") << QList<int>{70, 110, 290} << 290 << 2 << "unit 290";
    // An absent ID gives index 0, the first line, not -1; -1 comes only from an empty list, and
    // the name is empty in both cases.
    QTest::addRow("absent gives the first line") << QList<int>{70, 110, 290} << 5 << 0 << "";
    // With duplicate IDs the first match wins.
    QTest::addRow("duplicate gives the first") << QList<int>{70, 110, 110} << 110 << 1 << "unit 110";
    QTest::addRow("empty list") << QList<int>{} << 70 << -1 << "";
}

void TestRecords::indexAndNameByID()
{
    QFETCH(QList<int>, ids);
    QFETCH(int, id);
    QFETCH(int, index);
    QFETCH(QString, name);
    TIDList list;
    for (int i : ids)
        list.appendNew(i, QStringLiteral("unit %1").arg(i));
    QCOMPARE(IndexOfID(id, list), index);
    QCOMPARE(NameByID(list, id), name);
}

void TestRecords::articleAssignKeepsItsOwnTexts()
{
    TArticleObject source;
    source.ID = 7;
    source.Name = QStringLiteral("Болт");
    source.Code = QStringLiteral("B-1");
    source.Barcode = QStringLiteral("3800000000001");
    source.MeasureID = 70;
    source.MeasureForPrint = QStringLiteral("бр.");
    source.Price = 1.5;
    source.PriceWithVAT = 1.25;
    source.Discount = 10;
    source.PriceRetail = 2;
    source.Quantity = 4;
    source.Notes = QStringLiteral("бележка");
    source.Account = QStringLiteral("партида");
    source.Expiration = QStringLiteral("01.01.2030");

    TArticleObject target;
    // The target's own print measure, account and expiration are set first, so the checks show
    // that Assign from an article leaves them alone.
    target.MeasureForPrint = QStringLiteral("кг");
    target.Account = QStringLiteral("A");
    target.Expiration = QStringLiteral("E");
    target.Assign(source);

    QCOMPARE(target.ID, 7);
    QCOMPARE(target.Name, source.Name);
    QCOMPARE(target.Code, source.Code);
    QCOMPARE(target.Barcode, source.Barcode);
    QCOMPARE(target.MeasureID, 70);
    QCOMPARE(target.Price, 1.5);
    QCOMPARE(target.PriceWithVAT, 1.25);
    QCOMPARE(target.Discount, 10.0);
    QCOMPARE(target.PriceRetail, 2.0);
    QCOMPARE(target.Quantity, 4.0);
    QCOMPARE(target.Notes, source.Notes);
    QCOMPARE(target.MeasureForPrint, QStringLiteral("кг"));
    QCOMPARE(target.Account, QStringLiteral("A"));
    QCOMPARE(target.Expiration, QStringLiteral("E"));

    // A plain record assigned to an article sets only ID and Name.
    TIDObject plain;
    plain.ID = 3;
    plain.Name = QStringLiteral("x");
    // Assigning a plain TIDObject to an article copies ID and Name only; Code and the rest stay as
    // they were.
    target.Assign(plain);
    QCOMPARE(target.ID, 3);
    QCOMPARE(target.Code, source.Code);
}

void TestRecords::articleClearKeepsQuantityOne()
{
    TArticleObject a;
    // A new article starts with quantity 1 and no discount.
    QCOMPARE(a.Quantity, 1.0);
    QCOMPARE(a.Discount, 0.0);
    a.ID = 5;
    a.Name = QStringLiteral("n");
    a.Code = QStringLiteral("c");
    a.Quantity = 9;
    a.Price = 3;
    a.MeasureID = 70;
    a.MeasureForPrint = QStringLiteral("бр.");
    a.Account = QStringLiteral("A");
    a.Expiration = QStringLiteral("E");
    // Clear resets ID, texts and numbers, returns Quantity to 1, and keeps MeasureForPrint,
    // Account and Expiration.
    a.Clear();
    QCOMPARE(a.ID, 0);
    QVERIFY(a.Name.isEmpty());
    QVERIFY(a.Code.isEmpty());
    QCOMPARE(a.Quantity, 1.0);
    QCOMPARE(a.Price, 0.0);
    QCOMPARE(a.MeasureID, 0);
    QCOMPARE(a.MeasureForPrint, QStringLiteral("бр."));
    QCOMPARE(a.Account, QStringLiteral("A"));
    QCOMPARE(a.Expiration, QStringLiteral("E"));
}

void TestRecords::plainRecordsAssignOnlyIDAndName()
{
    TAccountObject source;
    source.ID = 2;
    source.Name = QStringLiteral("Сметка");
    source.IBAN = QStringLiteral("BG80BNBG96611020345678");
    source.Bank = QStringLiteral("БНБ");
    source.BIC = QStringLiteral("BNBGBGSD");
    TAccountObject target;
    // Assign between two accounts copies ID and Name only; the bank fields stay empty.
    target.Assign(source);
    QCOMPARE(target.ID, 2);
    QCOMPARE(target.Name, source.Name);
    QVERIFY(target.IBAN.isEmpty());
    QVERIFY(target.Bank.isEmpty());
    QVERIFY(target.BIC.isEmpty());

    // clone() is a full copy of its own class.
    const auto copy = source.clone();
    // clone returns an owning pointer to a new object of the source's own class with all its
    // fields, as the cast and the IBAN check show.
    const auto *account = dynamic_cast<TAccountObject *>(copy.get());
    QVERIFY(account);
    QCOMPARE(account->IBAN, source.IBAN);
}

void TestRecords::listOwnsAndCopiesItsRecords()
{
    TIDList list;
    // appendNew<T> creates a record of type T, which the list keeps, and returns a pointer to it.
    auto *a = list.appendNew<TArticleObject>(1, QStringLiteral("първи"));
    a->Price = 2.5;
    // A line may have no record.
    list.append(QStringLiteral("без запис"), nullptr);
    // Inserting at 0 shifts the others, so the article moves to index 1.
    list.insert(0, QStringLiteral("нулев"), std::make_unique<TIDObject>());
    QCOMPARE(list.lines(), (QStringList{QStringLiteral("нулев"), QStringLiteral("първи"),
                                        QStringLiteral("без запис")}));
    QCOMPARE(list.objectAs<TArticleObject>(1)->Price, 2.5);
    // objectAs gives null when the record is not of the asked type: index 0 holds a plain
    // TIDObject.
    QVERIFY(!list.objectAs<TArticleObject>(0));
    QCOMPARE(IndexOfID(1, list), 1); // a line without a record is skipped
    QCOMPARE(list.indexOf(QStringLiteral("без запис")), 2);

    // Copying the list copies the records, so changing the copy's article leaves the original's
    // Price at 2.5.
    TIDList copy = list;
    copy.objectAs<TArticleObject>(1)->Price = 9;
    QCOMPARE(list.objectAs<TArticleObject>(1)->Price, 2.5);
    QCOMPARE(copy.objectAs<TArticleObject>(1)->Price, 9.0);

    list.removeAt(0);
    QCOMPARE(list.count(), 2);
    list.clear();
    QVERIFY(list.isEmpty());
    // An empty list gives -1.
    QCOMPARE(IndexOfID(1, list), -1);
}

void TestRecords::listIndicesOutOfRangeAreHarmless()
{
    TIDList list;
    list.appendNew(1, QStringLiteral("a"));
    // Negative or past-the-end indices give a null record and an empty line, and removeAt ignores
    // them.
    QVERIFY(!list.object(-1));
    QVERIFY(!list.object(1));
    QCOMPARE(list.line(5), QString());
    list.removeAt(7);
    QCOMPARE(list.count(), 1);
}

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
