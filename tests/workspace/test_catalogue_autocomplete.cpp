/*
 * Drives the document window's autocomplete list for article rows through real key and mouse
 * events. Each test builds a Desk: a temporary data folder holding an encrypted catalogue of
 * eighteen articles, a recording message sink, and the main window with its first article row and
 * the lvAutocomplete tree. Tests type into the row's name field, then check the listed codes, the
 * list's size, place and visibility, and what choosing a line by Enter, arrow keys or a click
 * writes into the row.
 */
#include "foundation/options.h"
#include "foundation/textfile.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testcipher.h"
#include "support/testlocale.h"
#include "support/controls.h"
#include "document/cipher.h"
#include "workspace/frmarticlerow.h"
#include "workspace/frmdocument.h"
#include <QtTest>

// Sixteen filler bytes go ahead of the JSON, which is encoded in Windows-1251, encrypted with the
// catalogue pass phrase, turned to Base64 and ended with CR LF.
static QByteArray catalogueFile(const QString &json)
{
    const QByteArray plain = QByteArray(16, 'x') + encodeText(json, TextEncoding::Windows1251);
    return EncryptDataForTest(plain, CataloguePassPhrase()).toBase64() + "\r\n";
}

static QString article(const QString &code, const QString &name, const QString &price, int measure,
                       const QString &barcode = QString())
{
    // The measure goes in as a number and the other fields as strings; with no barcode, "%5"
    // becomes an empty string.
    return QStringLiteral(R"({"code":"%1","name":"%2","price":"%3","measure_id":%4,"barcode":"%5"})")
        .arg(code, name, price)
        .arg(measure)
        .arg(barcode);
}

// The main window opened on a data folder with a catalogue, typing into its first row.
class Desk {
public:
    Desk()
    {
        // K1 and K2 both match "кафе" by name in either case, KAF01 matches only by code, and K2
        // alone has a barcode; the fifteen "Артикул" articles let a search exceed ten hits.
        QStringList articles{article("K1", "Кафе", "2.50", 290), article("K2", "кафе мляно", "5", 70, "3800001"),
                             article("KAF01", "Зърна", "9", 70)};
        for (int i = 1; i <= 15; ++i)
            articles << article(QString("A%1").arg(i), QString("Артикул %1").arg(i), "1", 70);
        folder.write("catalog.cnf", catalogueFile("[" + articles.join(",") + "]"));
        window.reset(new TfrmDocument);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // A window that opens without rows gets one, so the first row always exists.
        if (rowFrames(window.get()).isEmpty())
            window->AddRows(1);
        row = rowFrames(window.get()).first();
        list = control<QTreeWidget>(window.get(), "lvAutocomplete");
    }
    // Lets a test call window methods as d->AddRows(...).
    TfrmDocument *operator->() const { return window.get(); }
    void typeName(const QString &text)
    {
        row->memName->setFocus();
        row->memName->clear();
        // Each character is sent as its own key event with text and no key code, so Cyrillic goes
        // through the field's key handling as typing would.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, row->memName, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QStringList codes() const
    {
        QStringList out;
        // Column 0 holds the article code.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    }

    // Declared before the window, so the folder and the sink exist while the window is made and
    // outlive it when the Desk is destroyed.
    TempDataFolder folder;
    RecordingMessageSink sink;
    std::unique_ptr<TfrmDocument> window;
    TfrmArticleRowBrisol *row = nullptr;
    QTreeWidget *list = nullptr;
};

class TestCatalogueAutocomplete : public QObject {
    Q_OBJECT
private slots:
    // Sets Bulgarian number formatting once for every test, so prices read "2,50".
    void initTestCase() { pinBulgarianLocale(); }

    void typingListsMatches_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("codes");
        QTest::addRow("name in either case") << "кАФЕ" << QStringList{"K1", "K2"};
        // "kaf" is in no other code and no Cyrillic name, so only KAF01 is listed; "38000" starts
        // K2's barcode 3800001.
        QTest::addRow("code in lower case") << "kaf" << QStringList{"KAF01"};
        QTest::addRow("barcode") << "38000" << QStringList{"K2"};
        // Fifteen names contain "артикул", but only the first ten in file order are listed, so A11
        // to A15 are left out.
        QTest::addRow("at most ten, in file order")
            << "артикул" << QStringList{"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "A10"};
        QTest::addRow("no match hides the list") << "чай" << QStringList{};
    }
    void typingListsMatches()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, codes);
        Desk d;
        d.typeName(typed);
        QCOMPARE(d.codes(), codes);
        QCOMPARE(d.list->isVisible(), !codes.isEmpty());
        if (!codes.isEmpty()) {
            // Each line adds 17 pixels to 33: two hits give 67 and ten give 203. The list sits 4
            // pixels below the bottom of the name field, in its parent's coordinates.
            QCOMPARE(d.list->height(), 17 * int(codes.size()) + 33);
            const QPoint nameBottom = d.row->memName->mapTo(d.list->parentWidget(), QPoint(0, d.row->memName->height()));
            QCOMPARE(d.list->y(), nameBottom.y() + 4);
        }
    }

    void listShowsPricesInPriceDigits()
    {
        Desk d;
        d.typeName("кафе");
        // K1 comes first for "кафе" because it is first in file order.
        QTreeWidgetItem *first = d.list->topLevelItem(0);
        QCOMPARE(first->text(1), QString("Кафе"));
        QCOMPARE(first->text(2), QString("3,00")); // 2.50 with the 20 % of the company's VAT code
        QCOMPARE(first->text(3), QString("2,50"));
    }

    // One hit and Enter fill the row and leave the focus in its quantity.
    void enterOnSingleHitFillsTheRow()
    {
        Desk d;
        d.typeName("kaf01");
        QTest::keyClick(d.row->memName, Qt::Key_Return);
        QCOMPARE(d.row->memName->toPlainText(), QString("Зърна"));
        QCOMPARE(d.row->ArticleObject.Name, QString("Зърна"));
        QCOMPARE(d.row->edtPrice->text(), QString("9,00"));
        QCOMPARE(d.row->selectedMeasureID(), 70);
        QVERIFY(d.row->edtQuantity->hasFocus());
        // The whole quantity text is selected, so the next typing replaces it.
        QCOMPARE(d.row->edtQuantity->selectedText(), d.row->edtQuantity->text());
        QVERIFY(!d.list->isVisible());
        QCOMPARE(d.list->topLevelItemCount(), 0);
    }

    // The row is filled from the chosen article, whatever its line's texts say.
    void choiceIsTheArticleNotTheLineText()
    {
        Desk d;
        d.typeName("kaf01");
        QTreeWidgetItem *line = d.list->topLevelItem(0);
        // Every column of the line is overwritten, yet the row must still be filled from KAF01's
        // own data.
        for (int column = 0; column < line->columnCount(); ++column)
            line->setText(column, QStringLiteral("77"));
        QTest::keyClick(d.row->memName, Qt::Key_Return);
        QCOMPARE(d.row->memName->toPlainText(), QString("Зърна"));
        QCOMPARE(d.row->edtPrice->text(), QString("9,00"));
        QCOMPARE(d.row->selectedMeasureID(), 70);
        QCOMPARE(d.row->ArticleObject.Code, QString("KAF01"));
    }

    void enterOnTwoHitsOnlyMovesOn()
    {
        Desk d;
        d.typeName("кафе");
        // Two hits: Enter leaves the typed text as it is and only moves the focus on.
        QTest::keyClick(d.row->memName, Qt::Key_Return);
        QCOMPARE(d.row->memName->toPlainText(), QString("кафе"));
        QVERIFY(d.row->edtQuantity->hasFocus());
        QVERIFY(!d.list->isVisible());
    }

    void downThenEnterChoosesFromTheList()
    {
        Desk d;
        d.typeName("кафе");
        // The first Down moves the focus into the list on its first line; the second reaches K2,
        // "кафе мляно".
        QTest::keyClick(d.row->memName, Qt::Key_Down);
        QVERIFY(d.list->isVisible());
        QVERIFY(d.list->hasFocus());
        QTest::keyClick(d.list, Qt::Key_Down);
        QTest::keyClick(d.list, Qt::Key_Return);
        QCOMPARE(d.row->memName->toPlainText(), QString("кафе мляно"));
        QCOMPARE(d.row->ArticleObject.Barcode, QString("3800001"));
        QVERIFY(d.row->edtQuantity->hasFocus());
    }

    void upOnFirstLineReturnsToTheName()
    {
        Desk d;
        d.typeName("кафе");
        QTest::keyClick(d.row->memName, Qt::Key_Down);
        // Up on the first line gives the focus back to the name field.
        QTest::keyClick(d.list, Qt::Key_Up);
        QVERIFY(d.row->memName->hasFocus());
    }

    void escapeHidesTheList()
    {
        Desk d;
        d.typeName("кафе");
        QTest::keyClick(d.row->memName, Qt::Key_Escape);
        QVERIFY(!d.list->isVisible());
        QCOMPARE(d.row->memName->toPlainText(), QString("кафе"));
    }

    // A click chooses; with prices including VAT the price with VAT is taken, and the code
    // goes before the name when the item-code option is on.
    void clickChooses_data()
    {
        QTest::addColumn<bool>("withVat");
        QTest::addColumn<bool>("itemCode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addRow("net prices") << false << false << "Кафе" << "2,50";
        QTest::addRow("prices with VAT and item code") << true << true << "K1 Кафе" << "3,00";
    }
    void clickChooses()
    {
        QFETCH(bool, withVat);
        QFETCH(bool, itemCode);
        Desk d;
        OptionFlags.PricesWithVAT = withVat; // the option; the menu item only shows it
        control<QAction>(d.window.get(), "miPricesWithVAT")->setChecked(withVat);
        OptionFlags.AddItemCode = itemCode;
        d.typeName("кафе");
        QTest::mouseClick(d.list->viewport(), Qt::LeftButton, {},
                          d.list->visualItemRect(d.list->topLevelItem(0)).center());
        QTEST(d.row->memName->toPlainText(), "name");
        QTEST(d.row->edtPrice->text(), "price");
        // 290 is K1's measure and the other articles use 70, so this shows that the measure came
        // from K1.
        QCOMPARE(d.row->selectedMeasureID(), 290);
        QVERIFY(!d.list->isVisible());
    }

    void removedRowIsForgotten()
    {
        Desk d;
        d.typeName("кафе");
        TfrmArticleRowBrisol *row = d.row;
        // The row goes while the list serves it.
        d->AddRows(1);
        QTest::mouseClick(row->imgDel, Qt::LeftButton);
        QVERIFY(!d.list->isVisible());
        QKeyEvent take(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The name keeping "кафе" shows that this Enter wrote nothing into the removed row.
        QCoreApplication::sendEvent(d.list, &take); // nothing to write into, nothing happens
        QCOMPARE(row->memName->toPlainText(), QString("кафе"));
    }
};

// Makes the test program's main(), which runs every private slot with initTestCase first.
QTEST_MAIN(TestCatalogueAutocomplete)
#include "test_catalogue_autocomplete.moc"
