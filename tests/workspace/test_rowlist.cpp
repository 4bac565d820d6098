/*
 * Exercises the document window's list of article rows and its totals, VAT rate, print currency
 * and layout, working through its controls, actions and public click handlers. init() builds a
 * fresh window in a temporary data folder, waits until it is shown with its one starting row and
 * clears the message sink, so each test sees only its own messages. Rows are reached by index
 * through rowFrames, filled by typing, and checked by their texts, positions and stored article
 * data; the three window totals are read together through totals(). Global options set by a test,
 * such as rates and row texts, are read by the window when it acts.
 */
#include "workspace/frmdocument.h"
#include "workspace/frmarticlerow.h"

#include "foundation/options.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "support/controls.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <optional>
#include <string_view>

// The rows, totals and print currency of the main window, driven through its controls.
class TestRowList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBulgarianLocale(); }
    void init();
    void cleanup();

    void typedRowGivesLineAndDocumentTotals();
    void twoRowsAtEachRate_data();
    void twoRowsAtEachRate();
    void hundredRowsIsTheLimit();
    void deletingAMiddleRowRenumbers();
    void theOnlyRowIsNeverDeleted();
    void secondRowStartsWithItsText();
    void clearedRowsStartOver();
    void aWrappedNamePushesTheRowsBelow();
    void aWiderWindowUnwrapsTheNames();
    void headerButtonCarriesTheDiscount();
    void wheelOverRowsScrollsThem();
    void vatCorrectionLastsUntilTheNextChange();
    void zeroRateShowsTheNote();
    void printCurrencyConvertsPrices();
    void unusableRateConvertsNothingAndSaysWhy();
    void exchangeRateIsStored();
    void columnTitlesStandOverTheirColumns_data();
    void columnTitlesStandOverTheirColumns();
    void largeAmountsAreShownWhole();

private:
    // Index i counts from the top row; after a deletion the indexes of the rows below shift down
    // by one.
    TfrmArticleRowBrisol *row(int i) const { return rowFrames(m_window.get()).at(i); }
    void type(QLineEdit *edit, const QString &text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // An empty discount selects and replaces the old discount with nothing, so refilling a row
    // also clears its discount.
    void fillRow(int i, const QString &quantity, const QString &price, const QString &discount = QString())
    {
        type(row(i)->edtQuantity, quantity);
        type(row(i)->edtPrice, price);
        type(row(i)->edtDiscount, discount);
    }
    // Returns the three window totals in a fixed order: the sum before VAT, the VAT and the total
    // with it.
    QStringList totals() const
    {
        return {control<QLabel>(m_window.get(), "lblSumValue")->text(), control<QLabel>(m_window.get(), "lblDDSValue")->text(), control<QLabel>(m_window.get(), "lblAllValue")->text()};
    }

    std::optional<TempDataFolder> m_folder;
    std::unique_ptr<RecordingMessageSink> m_sink;
    std::unique_ptr<TfrmDocument> m_window;
};

// The window builds its own starting row; the check pins that a test starts from exactly one.
void TestRowList::init()
{
    m_folder.emplace();
    m_sink = std::make_unique<RecordingMessageSink>();
    m_window = std::make_unique<TfrmDocument>();
    m_window->show();
    // Waits until the window is on screen so that geometry and focus checks see a laid-out window.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(rowFrames(m_window.get()).size(), 1);
    // Anything the window reported while starting is dropped, so empty-message checks cover only
    // the test's own steps.
    m_sink->messages.clear();
}

// The window goes before the sink and the temporary folder it may still use.
void TestRowList::cleanup()
{
    m_window.reset();
    m_sink.reset();
    m_folder.reset();
}

// At the starting 20 % rate, 3 × 10 less 10 % gives 27,00, VAT 5,40 and 32,40 in all.
void TestRowList::typedRowGivesLineAndDocumentTotals()
{
    QCOMPARE(control<QComboBox>(m_window.get(), "cbDDSPercent")->currentText().trimmed(), QStringLiteral("20%"));
    QVERIFY(control<MemoEdit>(m_window.get(), "memNullValue")->isHidden());
    fillRow(0, "3", "10", "10");
    QCOMPARE(row(0)->lblSum->text(), QStringLiteral("27,00"));
    QCOMPARE(totals(), (QStringList{"27,00", "5,40", "32,40"}));
    // A negative figure typed over a selected negative one keeps the sign typed.
    fillRow(0, "-2", "10", "-5");
    // -2 × 10 with a -5 % discount: -20 × 1,05 = -21,00.
    QCOMPARE(row(0)->lblSum->text(), QStringLiteral("-21,00"));
    for (const char *name : {"edtQuantity", "edtDiscount"}) {
        auto *edit = row(0)->findChild<QLineEdit *>(QString::fromLatin1(name));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // Each figure is typed over a Ctrl+A selection of a negative one, as a user would type it.
        QTest::keyClicks(edit, name == std::string_view("edtQuantity") ? QStringLiteral("-4") : QStringLiteral("-3"));
    }
    QCOMPARE(row(0)->edtQuantity->text(), QStringLiteral("-4"));
    QCOMPARE(row(0)->edtDiscount->text(), QStringLiteral("-3"));
    // -4 × 10 × 1,03 = -41,20, VAT -8,24 and -49,44 in all.
    QCOMPARE(row(0)->lblSum->text(), QStringLiteral("-41,20"));
    QCOMPARE(totals(), (QStringList{"-41,20", "-8,24", "-49,44"}));
    QVERIFY(m_sink->messages.isEmpty());
}

// Two rows, 2 × 12,5 and 1 × 7,35, make 32,35, checked at four rate entries, with prices without
// or with VAT.
void TestRowList::twoRowsAtEachRate_data()
{
    QTest::addColumn<int>("rateIndex");
    QTest::addColumn<bool>("pricesWithVAT");
    QTest::addColumn<QStringList>("expected");
    // Entry 0 is 20 %: VAT 6,47 on 32,35, total 38,82.
    QTest::addRow("20 %%") << 0 << false << QStringList{"32,35", "6,47", "38,82"};
    // Entry 2 is 9 %: 32,35 × 0,09 = 2,9115, shown as 2,91.
    QTest::addRow("9 %%") << 2 << false << QStringList{"32,35", "2,91", "35,26"};
    QTest::addRow("0 %%") << 3 << false << QStringList{"32,35", "0,00", "32,35"};
    QTest::addRow("2.1 %%") << 4 << false << QStringList{"32,35", "0,68", "33,03"};
    // With VAT inside the prices, 32,35 is the total: 32,35 / 1,2 = 26,96 before VAT.
    QTest::addRow("20 %% in the prices") << 0 << true << QStringList{"26,96", "5,39", "32,35"};
    QTest::addRow("9 %% in the prices") << 2 << true << QStringList{"29,68", "2,67", "32,35"};
    QTest::addRow("0 %% in the prices") << 3 << true << QStringList{"32,35", "0,00", "32,35"};
    QTest::addRow("2.1 %% in the prices") << 4 << true << QStringList{"31,68", "0,67", "32,35"};
}

void TestRowList::twoRowsAtEachRate()
{
    QFETCH(int, rateIndex);
    QFETCH(bool, pricesWithVAT);
    OptionFlags.PricesWithVAT = pricesWithVAT; // the option; the menu item only shows it
    control<QAction>(m_window.get(), "miPricesWithVAT")->setChecked(pricesWithVAT);
    // Adds one row to the starting one, so indexes 0 and 1 exist.
    m_window->AddRows(1);
    fillRow(0, "2", "12,5");
    fillRow(1, "1", "7,35");
    // Changing the rate recomputes the totals at once.
    control<QComboBox>(m_window.get(), "cbDDSPercent")->setCurrentIndex(rateIndex);
    QTEST(totals(), "expected");
    // The rate is kept by the rows: a further edit computes the same figures.
    type(row(1)->edtQuantity, "1");
    QTEST(totals(), "expected");
}

// The list stops at 100 rows, whether rows are added by AddRows, by actions, by Enter or by the
// header button.
void TestRowList::hundredRowsIsTheLimit()
{
    // 96 more rows on top of the starting one give 97.
    m_window->AddRows(96);
    QCOMPARE(rowFrames(m_window.get()).size(), 97);
    // Of the three actions, only N11 adds a row here; N51 and N101 leave the count unchanged.
    control<QAction>(m_window.get(), "N51")->trigger();
    QCOMPARE(rowFrames(m_window.get()).size(), 97);
    control<QAction>(m_window.get(), "N11")->trigger();
    QCOMPARE(rowFrames(m_window.get()).size(), 98);
    control<QAction>(m_window.get(), "N101")->trigger();
    QCOMPARE(rowFrames(m_window.get()).size(), 98);
    m_window->AddRows(2);
    QCOMPARE(rowFrames(m_window.get()).size(), 100);
    // At 100 rows the add button in the header is hidden.
    QVERIFY(control<ImageButton>(m_window.get(), "imgDocRowAdd")->isHidden());
    QCOMPARE(row(99)->lblNumber->text(), QStringLiteral("100"));

    // With the list full, none of the three ways of adding below adds a row.
    OptionFlags.NewRowEnter = true;
    QTest::keyClick(row(0)->edtQuantity, Qt::Key_Return);
    m_window->imgDocRowAddClick();
    control<QAction>(m_window.get(), "N11")->trigger();
    QCOMPARE(rowFrames(m_window.get()).size(), 100);

    // A delete request shows the add button again, and one more row fits.
    QTest::mouseClick(row(5)->imgDel, Qt::LeftButton);
    // One row removed makes 99 and brings the add button back.
    QCOMPARE(rowFrames(m_window.get()).size(), 99);
    QVERIFY(!control<ImageButton>(m_window.get(), "imgDocRowAdd")->isHidden());
    QTest::mouseClick(control<ImageButton>(m_window.get(), "imgDocRowAdd"), Qt::LeftButton);
    QCOMPARE(rowFrames(m_window.get()).size(), 100);
}

// Four rows at prices 1 to 4 make 10 before VAT and 12,00 in all.
void TestRowList::deletingAMiddleRowRenumbers()
{
    m_window->AddRows(3);
    for (int i = 0; i < 4; ++i)
        fillRow(i, "1", QString::number(i + 1));
    QCOMPARE(control<QLabel>(m_window.get(), "lblAllValue")->text(), QStringLiteral("12,00"));
    TfrmArticleRowBrisol *third = row(2);
    // The autocomplete list serves the row about to go: its name was entered last.
    QFocusEvent enter(QEvent::FocusIn, Qt::OtherFocusReason);
    // The name editor getting focus makes the autocomplete list serve row 1.
    QCoreApplication::sendEvent(row(1)->memName, &enter);
    control<QTreeWidget>(m_window.get(), "lvAutocomplete")->show();

    // Deleting the row the list serves must hide the list.
    QTest::mouseClick(row(1)->imgDel, Qt::LeftButton);
    // The list let the row go: it is hidden, which it is only for the row it served.
    QVERIFY(control<QTreeWidget>(m_window.get(), "lvAutocomplete")->isHidden());
    QCOMPARE(rowFrames(m_window.get()).size(), 3);
    // The former third row moves up to index 1 as the same object.
    QCOMPARE(row(1), third);
    QCOMPARE(control<QScrollArea>(m_window.get(), "sbArticles")->widget()->findChildren<TfrmArticleRowBrisol *>().size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(row(i)->lblNumber->text(), QString::number(i + 1));
        // Rows are restacked without a gap, 30 apart from the top.
        QCOMPARE(row(i)->y(), 30 * i);
    }
    // Prices 1, 3 and 4 remain: 8,00, VAT 1,60, 9,60.
    QCOMPARE(totals(), (QStringList{"8,00", "1,60", "9,60"}));
    QVERIFY(m_sink->messages.isEmpty());
    // Delivers the deferred deletion of the removed row before cleanup destroys the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A delete request for the sole row is refused with one message, and the row and totals stay as
// they were.
void TestRowList::theOnlyRowIsNeverDeleted()
{
    fillRow(0, "3", "10", "10");
    const QStringList before = totals();
    QTest::mouseClick(row(0)->imgDel, Qt::LeftButton);
    QCOMPARE(m_sink->messages, QStringList{"Документът трябва да има един или повече редове!"});
    QCOMPARE(rowFrames(m_window.get()).size(), 1);
    QCOMPARE(row(0)->lblSum->text(), QStringLiteral("27,00"));
    QCOMPARE(totals(), before);
}

// Row2Text fills only the second row when it is created.
void TestRowList::secondRowStartsWithItsText()
{
    SystemOptions.Row2Text = QStringLiteral("Транспорт");
    // Adding two rows gives three; only index 1 gets the text.
    m_window->AddRows(2);
    QCOMPARE(row(1)->memName->toPlainText(), QStringLiteral("Транспорт"));
    QCOMPARE(row(2)->memName->toPlainText(), QString());
    // Rows are removed from the bottom, so the next added row is again the second one.
    QTest::mouseClick(row(2)->imgDel, Qt::LeftButton);
    QTest::mouseClick(row(1)->imgDel, Qt::LeftButton);
    control<QAction>(m_window.get(), "N11")->trigger();
    QCOMPARE(row(1)->memName->toPlainText(), QStringLiteral("Транспорт"));
    // The text is stored in the article as well as shown.
    QCOMPARE(row(1)->ArticleObject.Name, QStringLiteral("Транспорт"));
}

// A new document replaces all rows with RowsInDocument fresh ones and drops the manual VAT
// correction.
void TestRowList::clearedRowsStartOver()
{
    SystemOptions.Row1Text = QStringLiteral("Първи");
    // 99 more rows give the full 100, so the hidden add button must come back afterwards.
    m_window->AddRows(99);
    fillRow(50, "1", "10");
    // One cent up on a VAT of 2,00 gives 2,01 and a stored correction of 1.
    control<QAction>(m_window.get(), "miCorrectPriceUp")->trigger();
    QCOMPARE(totals(), (QStringList{"10,00", "2,01", "12,01"}));
    QCOMPARE(m_window->document().vatCorrectionCents, 1);
    // A new document: the hundred rows go, the document's initial rows come.
    SystemOptions.RowsInDocument = 2;
    control<LineEdit>(m_window.get(), "edtClientName")->setText(QStringLiteral("Клиент"));
    // Called directly with the button as sender.
    m_window->btnNewDocumentClick(control<QPushButton>(m_window.get(), "btnNewDocument"));
    // Only the two new rows remain inside the scroll area's widget.
    QCOMPARE(control<QScrollArea>(m_window.get(), "sbArticles")->widget()->findChildren<TfrmArticleRowBrisol *>().size(), 2);
    QCOMPARE(control<QLabel>(m_window.get(), "lblAllValue")->text(), QStringLiteral("0,00"));
    // Clearing the rows computed the totals afresh: the manual correction went with them,
    // so the new document's first row shows its own VAT.
    QCOMPARE(m_window->document().vatCorrectionCents, 0);
    // 1 × 5 at 20 % gives 1,00 VAT, with no cent carried over.
    fillRow(0, "1", "5");
    QCOMPARE(totals(), (QStringList{"5,00", "1,00", "6,00"}));
    QVERIFY(!control<ImageButton>(m_window.get(), "imgDocRowAdd")->isHidden());
    QCOMPARE(rowFrames(m_window.get()).size(), 2);
    QCOMPARE(row(0)->memName->toPlainText(), QStringLiteral("Първи"));
    // With only single-line rows, the second row starts 30 below the first.
    QCOMPARE(row(1)->y(), 30);
}

// A row whose name takes two lines moves the rows below it down, and they move back when it
// shrinks.
void TestRowList::aWrappedNamePushesTheRowsBelow()
{
    m_window->AddRows(2);
    row(0)->memName->setPlainText(QStringLiteral("Услуга\nс втори ред"));
    QCOMPARE(row(0)->HeightIndex, 2);
    // The third row sits 30 below the second, the same step as between single-line rows.
    QCOMPARE(row(1)->y(), 54);
    QCOMPARE(row(2)->y(), 84);
    row(0)->memName->setPlainText(QStringLiteral("Услуга"));
    // Back to one line, the second row returns to 30.
    QCOMPARE(row(1)->y(), 30);
}

// Widening the window rewraps the names, and the rows shrink and move back up.
void TestRowList::aWiderWindowUnwrapsTheNames()
{
    m_window->AddRows(1);
    QString name;
    // Adds words until the name wraps; the 2000-character cap ends the loop if it never does.
    while (row(0)->HeightIndex < 2 && name.size() < 2000) {
        name += QStringLiteral("дума ");
        row(0)->memName->setPlainText(name);
    }
    QCOMPARE(row(0)->HeightIndex, 2);
    QCOMPARE(row(1)->y(), 54);
    // 600 pixels wider is enough here for the name to fit on one line.
    m_window->resize(m_window->width() + 600, m_window->height());
    // QTRY_COMPARE waits for the resize and rewrap, which happen through events.
    QTRY_COMPARE(row(0)->HeightIndex, 1);
    QCOMPARE(row(1)->y(), 30);
    // Rows stretch to the scroll area's visible width.
    QCOMPARE(row(0)->width(), control<QScrollArea>(m_window.get(), "sbArticles")->viewport()->width());
}

// The header add button gives the new row the discount of the row above; a row added by Enter
// starts with none.
void TestRowList::headerButtonCarriesTheDiscount()
{
    fillRow(0, "1", "10", "15");
    // The first row's 15 % is copied to the new row, both shown and stored.
    QTest::mouseClick(control<ImageButton>(m_window.get(), "imgDocRowAdd"), Qt::LeftButton);
    QCOMPARE(rowFrames(m_window.get()).size(), 2);
    QCOMPARE(row(1)->edtDiscount->text(), QStringLiteral("15"));
    QCOMPARE(row(1)->ArticleObject.Discount, 15.0);

    OptionFlags.NewRowEnter = true;
    QTest::keyClick(row(1)->edtPrice, Qt::Key_Return);
    QCOMPARE(rowFrames(m_window.get()).size(), 3);
    // The Enter-added third row has an empty discount.
    QCOMPARE(row(2)->edtDiscount->text(), QString());
}

// A wheel turned over a row control scrolls the row list instead of changing the control; over
// other window controls it does not scroll the list.
void TestRowList::wheelOverRowsScrollsThem()
{
    // Twenty rows are more than the visible area holds, so the scroll bar has room to move.
    m_window->AddRows(19);
    QScrollBar *bar = control<QScrollArea>(m_window.get(), "sbArticles")->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), 0);
    QComboBox *units = row(0)->cbMeasures;
    const int unit = units->currentIndex();
    const QPoint inside = units->rect().center();
    // An angle delta of -120 is one wheel notch downwards.
    QWheelEvent down(inside, units->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(units, &down);
    QVERIFY(bar->value() > 0);
    // The unit combo keeps its selection; the wheel only scrolled the list.
    QCOMPARE(units->currentIndex(), unit);

    // Scrolled back to the top so any movement from the next event shows.
    bar->setValue(0);
    QWidget *client = control<LineEdit>(m_window.get(), "edtClientName");
    const QPoint outside = client->rect().center();
    QWheelEvent elsewhere(outside, client->mapToGlobal(outside), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(client, &elsewhere);
    // The wheel over the client name leaves the list where it was.
    QCOMPARE(bar->value(), 0);
}

// Each correction action moves the VAT by one cent, and the next change to a row drops the
// correction.
void TestRowList::vatCorrectionLastsUntilTheNextChange()
{
    fillRow(0, "1", "100");
    QCOMPARE(totals(), (QStringList{"100,00", "20,00", "120,00"}));
    control<QAction>(m_window.get(), "miCorrectPriceUp")->trigger();
    // 100 at 20 % is 20,00 of VAT; one step up gives 20,01.
    QCOMPARE(totals(), (QStringList{"100,00", "20,01", "120,01"}));
    control<QAction>(m_window.get(), "miCorrectPriceDown")->trigger();
    control<QAction>(m_window.get(), "miCorrectPriceDown")->trigger();
    // Two steps down from +1 cent end at -1 cent, 19,99.
    QCOMPARE(totals(), (QStringList{"100,00", "19,99", "119,99"}));
    // Retyping the same quantity is enough to drop the correction.
    type(row(0)->edtQuantity, "1");
    QCOMPARE(totals(), (QStringList{"100,00", "20,00", "120,00"}));
}

// Entry 3 is the 0 % rate; choosing it shows the note field and its label and gives the rows a
// zero rate.
void TestRowList::zeroRateShowsTheNote()
{
    fillRow(0, "1", "100");
    // The rate change also reaches the row, whose DDSPercent becomes 0.
    control<QComboBox>(m_window.get(), "cbDDSPercent")->setCurrentIndex(3);
    QVERIFY(!control<MemoEdit>(m_window.get(), "memNullValue")->isHidden());
    QVERIFY(!control<QLabel>(m_window.get(), "lblNullValue")->isHidden());
    QCOMPARE(control<MemoEdit>(m_window.get(), "memNullValue")->toPlainText(), QStringLiteral("Неначислен ДДС съгласно чл.113 ал.9 от ЗДДС"));
    QCOMPARE(totals(), (QStringList{"100,00", "0,00", "100,00"}));
    QCOMPARE(row(0)->DDSPercent, 0.0);
    // No VAT, nothing to correct.
    control<QAction>(m_window.get(), "miCorrectPriceUp")->trigger();
    QCOMPARE(totals(), (QStringList{"100,00", "0,00", "100,00"}));

    // A 250-character note text is longer than the field shows.
    SystemOptions.NullText = QString(250, QLatin1Char('a'));
    // The note is shown again from the option when the rate is chosen again.
    control<QComboBox>(m_window.get(), "cbDDSPercent")->setCurrentIndex(4);
    control<QComboBox>(m_window.get(), "cbDDSPercent")->setCurrentIndex(3);
    // The note is cut to 197 characters followed by ..., 200 in all.
    QCOMPARE(control<MemoEdit>(m_window.get(), "memNullValue")->toPlainText(), QString(197, QLatin1Char('a')) + "...");

    // Back at 20 % the note is hidden and emptied, and the rows return to 20.
    control<QComboBox>(m_window.get(), "cbDDSPercent")->setCurrentIndex(0);
    QVERIFY(control<MemoEdit>(m_window.get(), "memNullValue")->isHidden());
    QVERIFY(control<QLabel>(m_window.get(), "lblNullValue")->isHidden());
    QCOMPARE(control<MemoEdit>(m_window.get(), "memNullValue")->toPlainText(), QString());
    QCOMPARE(row(0)->DDSPercent, 20.0);
    QCOMPARE(totals(), (QStringList{"100,00", "20,00", "120,00"}));
}

// Choosing a print currency converts the row prices by the stored rates and relabels the price and
// total currency.
void TestRowList::printCurrencyConvertsPrices()
{
    // Rates may be stored with a point or with a comma.
    SystemOptions.Fixings[1] = QStringLiteral("1.95583");
    SystemOptions.Fixings[2] = QStringLiteral("1,8");
    fillRow(0, "1", "19,56");
    // 19,56 / 1,95583 gives 10,00 at entry 1.
    control<QComboBox>(m_window.get(), "cbPrintCurrency")->setCurrentIndex(1);
    QCOMPARE(row(0)->edtPrice->text(), QStringLiteral("10,00"));
    QCOMPARE(row(0)->lblPriceCurrency->text(), QStringLiteral("EUR"));
    QCOMPARE(control<QLabel>(m_window.get(), "lblAllValueCurrency")->text(), QStringLiteral("EUR"));
    QVERIFY(!control<LineEdit>(m_window.get(), "edtFixing")->isHidden());
    QCOMPARE(control<LineEdit>(m_window.get(), "edtFixing")->text(), QStringLiteral("1.95583"));
    // The sum follows the converted price: 1 × 10,00.
    QCOMPARE(control<QLabel>(m_window.get(), "lblSumValue")->text(), QStringLiteral("10,00"));

    control<QComboBox>(m_window.get(), "cbPrintCurrency")->setCurrentIndex(0);
    // Going back to entry 0 gives 19,56 again and hides the rate edit.
    QCOMPARE(row(0)->edtPrice->text(), QStringLiteral("19,56"));
    QVERIFY(control<LineEdit>(m_window.get(), "edtFixing")->isHidden());

    // Between two foreign currencies the prices go through the lev.
    control<QComboBox>(m_window.get(), "cbPrintCurrency")->setCurrentIndex(1);
    control<QComboBox>(m_window.get(), "cbPrintCurrency")->setCurrentIndex(2);
    // 10 × 1,95583 / 1,8 gives 10,87.
    QCOMPARE(row(0)->edtPrice->text(), QStringLiteral("10,87"));
    QCOMPARE(row(0)->lblPriceCurrency->text(), QStringLiteral("USD"));
    QVERIFY(m_sink->messages.isEmpty());
}

// A rate of 0 cannot convert, so prices stay as typed, one message names the currency, and the
// labels still change.
void TestRowList::unusableRateConvertsNothingAndSaysWhy()
{
    // Entry 3's stored rate is set to 0.
    SystemOptions.Fixings[3] = QStringLiteral("0");
    fillRow(0, "2", "5");
    control<QComboBox>(m_window.get(), "cbPrintCurrency")->setCurrentIndex(3);
    QCOMPARE(row(0)->edtPrice->text(), QStringLiteral("5"));
    // 2 × 5 at 20 % is 12,00, unconverted.
    QCOMPARE(control<QLabel>(m_window.get(), "lblAllValue")->text(), QStringLiteral("12,00"));
    QCOMPARE(m_sink->messages.size(), 1);
    QVERIFY(m_sink->messages.first().contains(QStringLiteral("GBP")));
    QCOMPARE(row(0)->lblPriceCurrency->text(), QStringLiteral("GBP"));
}

// A rate typed into the fixing edit is stored in the options and the data file when the edit loses
// focus.
void TestRowList::exchangeRateIsStored()
{
    control<QComboBox>(m_window.get(), "cbPrintCurrency")->setCurrentIndex(1);
    // Messages from choosing the currency are dropped so the check below covers only storing.
    m_sink->messages.clear();
    control<LineEdit>(m_window.get(), "edtFixing")->setText(QStringLiteral("1,96"));
    // Focus-out is what stores the rate, so it is sent directly.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(control<LineEdit>(m_window.get(), "edtFixing"), &leave);
    QCOMPARE(SystemOptions.Fixings[1], QStringLiteral("1,96"));
    QVERIFY(m_sink->messages.isEmpty());
    // The option file in the temporary folder must hold the new rate for entry 1.
    QVERIFY(m_folder->read(QStringLiteral("zentavor.cnf")).contains("fixing_1=1,96"));
}

// The header's column titles are checked at the design size, a wider window and with enough rows
// to show the vertical scroll bar.
void TestRowList::columnTitlesStandOverTheirColumns_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("rows");
    QTest::addRow("design size") << QSize(1006, 637) << 1;
    QTest::addRow("wider window") << QSize(1400, 700) << 1;
    // Twelve rows overflow the 1006 × 637 window.
    QTest::addRow("rows that need the scroll bar") << QSize(1006, 637) << 12;
}

// Titles are placed over the first row's controls, so the check compares their window x spans.
void TestRowList::columnTitlesStandOverTheirColumns()
{
    QFETCH(QSize, size);
    QFETCH(int, rows);
    m_window->AddRows(rows - 1);
    m_window->resize(size);
    // Lets the resize and layout settle before geometry is read.
    QCoreApplication::processEvents();
    // The bar shows only in the 12-row case.
    QCOMPARE(control<QScrollArea>(m_window.get(), "sbArticles")->verticalScrollBar()->isVisible(), rows > 1);

    // Horizontal spans in window coordinates.
    auto left = [this](const QWidget *w) { return w->mapTo(m_window.get(), QPoint()).x(); };
    auto right = [&](const QWidget *w) { return left(w) + w->width(); };
    auto textMiddle = [&](const QLabel *title) { return left(title) + title->width() / 2; };
    // The first row's controls define every column's span.
    const TfrmArticleRowBrisol *first = row(0);
    const struct {
        QLabel *title;
        int from, to;
    } columns[] = {
        {control<QLabel>(m_window.get(), "lblArticlesQuantity"), left(first->edtQuantity), right(first->edtQuantity)},
        {control<QLabel>(m_window.get(), "lblArticlesMeasure"), left(first->cbMeasures), right(first->cbMeasures)},
        {control<QLabel>(m_window.get(), "lblArticlesPrice"), left(first->edtPrice), right(first->lblPriceCurrency)},
        {control<QLabel>(m_window.get(), "lblArticlesDiscount"), left(first->edtDiscount), right(first->edtDiscount)},
    };
    // A title's middle must fall inside its column, and its text is centred there.
    for (const auto &c : columns) {
        QVERIFY2(textMiddle(c.title) >= c.from && textMiddle(c.title) <= c.to, qPrintable(c.title->objectName()));
        QVERIFY2(c.title->alignment() & Qt::AlignHCenter, qPrintable(c.title->objectName()));
    }
    // The total's title ends near the end of the line totals and clear of the pictures.
    QLabel *sum = control<QLabel>(m_window.get(), "lblArticlesSum");
    QVERIFY(sum->alignment() & Qt::AlignRight);
    // The sum title ends at most 30 pixels short of the line totals' right edge and never past it.
    QVERIFY(right(sum) <= right(first->lblSum) && right(sum) >= right(first->lblSum) - 30);
    QVERIFY(right(sum) <= left(control<ImageButton>(m_window.get(), "imgMaximize")));
    QVERIFY(right(control<QLabel>(m_window.get(), "lblArticlesName")) <= left(first->edtQuantity));
    // The pictures stay at the right end of the header.
    QVERIFY(right(control<ImageButton>(m_window.get(), "imgDocRowAdd")) <= right(control<QFrame>(m_window.get(), "pnlRowsHeader")));
    // The add picture ends within 10 pixels of the header's right edge.
    QVERIFY(right(control<ImageButton>(m_window.get(), "imgDocRowAdd")) >= right(control<QFrame>(m_window.get(), "pnlRowsHeader")) - 10);
    // The header picture label spans the whole header width.
    QCOMPARE(control<QLabel>(m_window.get(), "imgRows")->width(), control<QFrame>(m_window.get(), "pnlRowsHeader")->width());
}

// The three total labels shrink their shown font only when an amount would not fit.
void TestRowList::largeAmountsAreShownWhole()
{
    // qobject_cast gives null for a label that is not a FittingLabel, which the loop below checks.
    const QList<FittingLabel *> amounts = {qobject_cast<FittingLabel *>(control<QLabel>(m_window.get(), "lblSumValue")),
                                           qobject_cast<FittingLabel *>(control<QLabel>(m_window.get(), "lblDDSValue")),
                                           qobject_cast<FittingLabel *>(control<QLabel>(m_window.get(), "lblAllValue"))};
    fillRow(0, "2", "10,50");
    for (const FittingLabel *amount : amounts) {
        QVERIFY(amount);
        QCOMPARE(amount->shownFont(), amount->font()); // an everyday amount keeps its size
    }
    fillRow(0, "1000", "99999,99");
    // 1000 × 99999,99 at 20 % gives 119999988,00, shown without thousands separators.
    QCOMPARE(control<QLabel>(m_window.get(), "lblAllValue")->text(), QString("119999988,00"));
    for (const FittingLabel *amount : amounts) {
        const QFont shown = amount->shownFont();
        // Measured with the shown font, every amount fits the label's contents width.
        QVERIFY2(QFontMetrics(shown).horizontalAdvance(amount->text()) <= amount->contentsRect().width(),
                 qPrintable(amount->objectName()));
    }
    // The total, the widest text, is shown in a smaller font than the label's own.
    QVERIFY(amounts[2]->shownFont().pixelSize() < amounts[2]->font().pixelSize());
}

// Creates the QApplication and runs every private slot of TestRowList as a test.
QTEST_MAIN(TestRowList)
#include "test_rowlist.moc"
