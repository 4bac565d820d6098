/*
 * Exercises one article row frame on its own, with no window around it, by typing, clicking and
 * sending key and focus events to its child controls. Each test starts from a fresh row built by
 * init() in a temporary data folder, with a recording message sink and a three-entry unit list.
 * Counters joined to the row's signals record what the row asked of its owner: value changes,
 * height changes, add-row and next-row requests. Results are read back from the visible texts and
 * from the row's ArticleObject, so a test sees both what is shown and what is stored.
 */
#include "workspace/frmarticlerow.h"
#include "foundation/formatting.h"
#include "foundation/options.h"
#include "foundation/records.h"

#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <memory>
#include <optional>

// One row frame shown on its own, driven through its controls.
class TestRowFrame : public QObject {
    Q_OBJECT
private slots:
    // Every expected text uses a comma as the decimal separator, so the locale is fixed once
    // before any test runs.
    void initTestCase() { pinBulgarianLocale(); }
    void init();
    void cleanup();

    void newRowShowsDefaults();
    void typedValuesGiveLineTotal_data();
    void typedValuesGiveLineTotal();
    void keyFilters_data();
    void keyFilters();
    void invalidTextFallsBack_data();
    void invalidTextFallsBack();
    void loneMinusAndEmptyTexts();
    void leavingAnEdit_data();
    void leavingAnEdit();
    void enterAddsRowOrMovesOn();
    void functionKeysConvertThePrice();
    void priceHintAndPriceWithVat();
    void nameGrowsTheRow();
    void nameKeysGoToTheWindow();
    void updateControlsTakesNewDigits();
    void unitFollowsTheChoice();
    void deleteAsksTheWindow();
    void filledFromAnArticle();

private:
    // Selecting everything first makes the typed text replace the edit's content rather than add
    // to it, so it goes through the same key filtering a user's typing does.
    void type(QLineEdit *edit, const QString &text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Held in an optional so each test gets a new folder in init() and loses it in cleanup() after
    // the row and sink are gone.
    std::optional<TempDataFolder> m_folder;
    std::unique_ptr<RecordingMessageSink> m_sink;
    std::unique_ptr<TfrmArticleRowBrisol> m_row;
    // Counts quantityChanged, priceChanged and discountChanged together; tests only check that it
    // moved.
    int m_changes = 0;
    int m_resizes = 0;
    int m_addRows = 0;
    int m_nextFrames = 0;
    // The unit list handed to the row by pointer, so it must outlive m_row; cleanup() destroys the
    // row before the test object goes.
    TIDList m_units;
};

// Runs before every test function, so no state carries from one test to the next apart from the
// global options the tests themselves set.
void TestRowFrame::init()
{
    m_folder.emplace();
    BuildZeroTexts();
    // Set before the row is built; newRowShowsDefaults expects this text beside the price.
    SystemOptions.CurrencySufix = QStringLiteral("лв.");
    m_sink = std::make_unique<RecordingMessageSink>();
    m_changes = m_resizes = 0;
    m_addRows = m_nextFrames = 0;
    m_units.clear();
    // Three units with ids 70, 290 and 330; the tests pick them by id or by combo index 0 to 2.
    m_units.appendNew(70, QStringLiteral("бр."));
    m_units.appendNew(290, QStringLiteral("kg"));
    m_units.appendNew(330, QStringLiteral("l"));

    m_row = std::make_unique<TfrmArticleRowBrisol>();
    // One counter for all three value signals, since the tests only need to know that some value
    // change was announced.
    for (auto change : {&TfrmArticleRowBrisol::quantityChanged, &TfrmArticleRowBrisol::priceChanged,
                        &TfrmArticleRowBrisol::discountChanged})
        connect(m_row.get(), change, this, [this] { ++m_changes; });
    connect(m_row.get(), &TfrmArticleRowBrisol::heightChanged, this, [this] { ++m_resizes; });
    connect(m_row.get(), &TfrmArticleRowBrisol::addRowRequested, this, [this] { ++m_addRows; });
    connect(m_row.get(), &TfrmArticleRowBrisol::nextRowRequested, this, [this] { ++m_nextFrames; });
    // Id 70 is the first entry, so a new row starts on that unit.
    m_row->setMeasures(&m_units, 70);
    // The row is sized explicitly because it has no parent layout to size it.
    m_row->resize(981, 30);
    m_row->show();
}

// Objects go in reverse order of creation: the row before the sink it may report to, and both
// before the data folder.
void TestRowFrame::cleanup()
{
    m_row.reset();
    m_sink.reset();
    m_folder.reset();
}

// A new row shows quantity 1, empty price and discount, a zero line total, the currency suffix and
// height index 1.
void TestRowFrame::newRowShowsDefaults()
{
    QCOMPARE(m_row->edtQuantity->text(), QStringLiteral("1"));
    QCOMPARE(m_row->edtPrice->text(), QString());
    QCOMPARE(m_row->edtDiscount->text(), QString());
    QCOMPARE(m_row->lblSum->text(), QStringLiteral("0,00"));
    QCOMPARE(m_row->lblPriceCurrency->text(), QStringLiteral("лв."));
    QCOMPARE(m_row->ArticleObject.Quantity, 1.0);
    QCOMPARE(m_row->ArticleObject.Discount, 0.0);
    QCOMPARE(m_row->HeightIndex, 1);
    QCOMPARE(m_row->imgDel->toolTip(), QStringLiteral("Изтриване на ред"));
    // A click into the untouched quantity selects it, ready to be typed over.
    QTest::mouseClick(m_row->edtQuantity, Qt::LeftButton);
    QCOMPARE(m_row->edtQuantity->selectedText(), QStringLiteral("1"));
    // The other tests and the window find these controls by object name, so each name must resolve
    // to a child widget.
    for (const char *name : {"lblNumber", "memName", "imgArticle", "edtQuantity", "cbMeasures", "edtPrice",
                             "lblPriceCurrency", "edtDiscount", "lblSum", "imgDel"})
        QVERIFY2(m_row->findChild<QWidget *>(QString::fromLatin1(name)), name);
    // Every currency text beside the price fits its label and stays clear of the discount.
    for (const QString &text : {QStringLiteral("лв."), QStringLiteral("BGN"), QStringLiteral("EUR"), QStringLiteral("USD")}) {
        // Measured with the label's own font, so the label is wide enough for any of these texts.
        QVERIFY2(m_row->lblPriceCurrency->fontMetrics().horizontalAdvance(text) <= m_row->lblPriceCurrency->width(),
                 qPrintable(text));
    }
    // The label's right edge must stay left of where the discount edit starts.
    QVERIFY(m_row->lblPriceCurrency->geometry().right() < m_row->edtDiscount->x());
}

// Each case types quantity, price and discount and expects a line total rounded to rowDigits
// places.
void TestRowFrame::typedValuesGiveLineTotal_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<int>("rowDigits");
    QTest::addColumn<QString>("lineTotal");
    // 3 × 10 = 30, less 10 % gives 27,00.
    QTest::addRow("3 × 10 less 10 %%") << "3" << "10" << "10" << 2 << "27,00";
    // A quantity of 0 is taken as 1: 0 and 10 give 10,00, not 0,00.
    QTest::addRow("quantity 0 counts once") << "0" << "10" << "" << 2 << "10,00";
    // 3 × 0,375 = 1,125, which rounds to 1,13 at two places and stays 1,125 at three.
    QTest::addRow("half a cent rounds up") << "3" << "0,375" << "" << 2 << "1,13";
    QTest::addRow("three row-total digits") << "3" << "0,375" << "" << 3 << "1,125";
    // 1 × 2,5 with no decimal places rounds up to 3.
    QTest::addRow("no row-total digits") << "1" << "2,5" << "" << 0 << "3";
    QTest::addRow("negative quantity") << "-2" << "1,5" << "" << 2 << "-3,00";
    // A lone minus as the discount counts as no discount: 2 × 10 stays 20,00.
    QTest::addRow("discount typed as minus") << "2" << "10" << "-" << 2 << "20,00";
}

void TestRowFrame::typedValuesGiveLineTotal()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, discount);
    QFETCH(int, rowDigits);
    // Line-total rounding comes from this option, while the price edit's accepted decimals come
    // from CurrencyDecimals.
    SystemOptions.CurrencyRowTotalDecimals = rowDigits;
    // Three price decimals let 0,375 be typed whole; with two, keyFilters shows the third digit
    // being dropped.
    AppFormatSettings.CurrencyDecimals = 3;
    type(m_row->edtQuantity, quantity);
    type(m_row->edtPrice, price);
    type(m_row->edtDiscount, discount);
    QTEST(m_row->lblSum->text(), "lineTotal");
    // Typing must have raised at least one value signal, and no case may produce a user message.
    QVERIFY(m_changes > 0);
    QVERIFY(m_sink->messages.isEmpty());
}

// Each case optionally types a starting text, places a selection by keys, types more keys and
// checks the resulting text and line total.
void TestRowFrame::keyFilters_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("held");      // typed first; empty: the new row's text
    QTest::addColumn<QString>("selection"); // "all": Ctrl+A; "1+2": from the 2nd character, 2 long (Home, arrows)
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lineTotal"); // of quantity 1 at 10 before; empty: not checked
    // With price 10 and quantity 1 before the keys, a price of 12,5 gives 12,50.
    QTest::addRow("point becomes the comma") << "edtPrice" << "" << "all" << "12.5" << "12,5" << "12,50";
    // The second separator is refused, so 1,2.3 ends as 1,23.
    QTest::addRow("second separator swallowed") << "edtPrice" << "" << "all" << "1,2.3" << "1,23" << "";
    QTest::addRow("letters and plus swallowed") << "edtQuantity" << "" << "all" << "+1a2b" << "12" << "120,00";
    // The second minus is refused: --5 becomes -5 and the total is -5 × 10 = -50,00.
    QTest::addRow("second minus refused") << "edtQuantity" << "" << "all" << "--5" << "-5" << "-50,00";
    QTest::addRow("one decimal too many is dropped") << "edtPrice" << "" << "all" << "1,234" << "1,23" << "";
    // A 2,5 % discount on 10 leaves 9,75.
    QTest::addRow("discount takes a separator") << "edtDiscount" << "" << "all" << "2.5" << "2,5" << "9,75";
    QTest::addRow("blank swallowed") << "edtDiscount" << "" << "all" << "1 0" << "10" << "9,00";
    // What is typed replaces the selection, its sign and separator with it.
    QTest::addRow("negative discount over a negative one") << "edtDiscount" << "-5" << "all" << "-3" << "-3" << "10,30";
    QTest::addRow("negative quantity over a negative one") << "edtQuantity" << "-2" << "all" << "-4" << "-4" << "-40,00";
    QTest::addRow("negative price over a negative one") << "edtPrice" << "-1,5" << "all" << "-2,5" << "-2,5" << "-2,50";
    // Selecting only the minus of -5 and typing -3 replaces the sign and inserts 3 before 5,
    // giving -35 and 10 × 1,35 = 13,50.
    QTest::addRow("minus over the selected sign") << "edtDiscount" << "-5" << "0+1" << "-3" << "-35" << "13,50";
    QTest::addRow("minus over the sign and a digit") << "edtQuantity" << "-25" << "0+2" << "-4" << "-45" << "-450,00";
    // With the sign kept outside the selection, the typed minus is refused and only the 4 replaces
    // the selected 2.
    QTest::addRow("minus over a digit beside the sign") << "edtQuantity" << "-25" << "1+1" << "-4" << "-45" << "-450,00";
    QTest::addRow("comma over a whole decimal price") << "edtPrice" << "1,5" << "all" << "2,5" << "2,5" << "2,50";
    // Selecting ,5 in 2,5 and typing .7 turns the point into the comma: 2,7 % off 10 leaves 9,73.
    QTest::addRow("point over the selected comma") << "edtDiscount" << "2,5" << "1+2" << ".7" << "2,7" << "9,73";
    // Replacing the 1 of 1,5 with 2 gives 2,5; the typed comma is refused since one is left, and
    // the 5 lands after the 2, giving 25,5.
    QTest::addRow("second comma beside a kept one") << "edtPrice" << "1,5" << "0+1" << "2,5" << "25,5" << "25,50";
}

// Keys go to the focused edit, so the selection is made by keys as a user would make it, not by
// calling setSelection.
void TestRowFrame::keyFilters()
{
    QFETCH(QString, edit);
    QFETCH(QString, held);
    QFETCH(QString, selection);
    QFETCH(QString, keys);
    QFETCH(QString, lineTotal);
    // Two price decimals so that 1,234 loses its last digit.
    AppFormatSettings.CurrencyDecimals = 2;
    // Price 10 is typed first so each lineTotal is for quantity 1 at 10.
    type(m_row->edtPrice, QStringLiteral("10"));
    auto *target = m_row->findChild<QLineEdit *>(edit);
    QVERIFY(target);
    // An empty held text leaves the new row's own text in place.
    if (!held.isEmpty())
        type(target, held);
    target->setFocus();
    if (selection == QLatin1String("all")) {
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    } else {
        // "a+b" means a Right presses after Home to place the cursor, then b Shift+Right presses
        // to select.
        QTest::keyClick(target, Qt::Key_Home);
        for (int i = 0; i < selection.section(QLatin1Char('+'), 0, 0).toInt(); ++i)
            QTest::keyClick(target, Qt::Key_Right);
        for (int i = 0; i < selection.section(QLatin1Char('+'), 1, 1).toInt(); ++i)
            QTest::keyClick(target, Qt::Key_Right, Qt::ShiftModifier);
    }
    QTest::keyClicks(target, keys);
    QTEST(target->text(), "text");
    if (!lineTotal.isEmpty())
        QCOMPARE(m_row->lblSum->text(), lineTotal);
    QVERIFY(m_sink->messages.isEmpty());
}

// Each case pastes text the key filter would not have allowed and expects the edit to fall back to
// a default.
void TestRowFrame::invalidTextFallsBack_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lineTotal");
    // Letters in the quantity give back 1, so the total is 1 × 10 = 10,00.
    QTest::addRow("quantity of letters") << "edtQuantity" << "abc" << "1" << "10,00";
    QTest::addRow("quantity with a trailing minus") << "edtQuantity" << "5-" << "1" << "10,00";
    // Letters in the price give 0,00, so the line total drops to 0,00.
    QTest::addRow("price of letters") << "edtPrice" << "abc" << "0,00" << "0,00";
    // Letters in the discount give 0, so the total is the full 2 × 10 = 20,00.
    QTest::addRow("discount of letters") << "edtDiscount" << "x" << "0" << "20,00";
}

// insert() bypasses the key filtering, so the row's check of the whole text is what catches the
// bad value.
void TestRowFrame::invalidTextFallsBack()
{
    QFETCH(QString, edit);
    QFETCH(QString, pasted);
    // Quantity 2 and price 10 give each case a known total to fall back to.
    type(m_row->edtQuantity, "2");
    type(m_row->edtPrice, "10");
    auto *target = m_row->findChild<QLineEdit *>(edit);
    target->selectAll();
    target->insert(pasted); // as a paste does
    QTEST(target->text(), "text");
    QTEST(m_row->lblSum->text(), "lineTotal");
    // Each fallback reports exactly one message through the sink.
    QCOMPARE(m_sink->messages, QStringList{"Опитвате се да поставите невалидна стойност!"});
}

void TestRowFrame::loneMinusAndEmptyTexts()
{
    type(m_row->edtQuantity, "2");
    type(m_row->edtPrice, "10");
    QCOMPARE(m_row->lblSum->text(), QStringLiteral("20,00"));
    // A quantity being typed as "-…" keeps the previous one for now.
    type(m_row->edtQuantity, "-");
    // The stored quantity stays 2 while the edit shows only the minus, so the total does not jump.
    QCOMPARE(m_row->ArticleObject.Quantity, 2.0);
    QCOMPARE(m_row->lblSum->text(), QStringLiteral("20,00"));
    // An emptied price counts as no price, as the line total shows.
    m_row->edtPrice->clear();
    // clear() empties the edit without key presses, and the stored price still follows.
    QCOMPARE(m_row->ArticleObject.Price, 0.0);
    QCOMPARE(m_row->lblSum->text(), QStringLiteral("0,00"));
    QVERIFY(m_sink->messages.isEmpty());
}

// Each case sets a text directly, sends a focus-out event and checks what the edit is tidied to on
// leaving.
void TestRowFrame::leavingAnEdit_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addRow("trailing separator of a quantity") << "edtQuantity" << "12," << "12";
    QTest::addRow("trailing separator of a price") << "edtPrice" << "7," << "7";
    // An emptied or minus-only quantity becomes 1 on leaving, not the 4 typed before.
    QTest::addRow("emptied quantity") << "edtQuantity" << "" << "1";
    QTest::addRow("quantity left as a minus") << "edtQuantity" << "-" << "1";
    // An empty discount is left empty rather than filled with a zero.
    QTest::addRow("emptied discount stays empty") << "edtDiscount" << "" << "";
}

void TestRowFrame::leavingAnEdit()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    // Quantity 4 is typed first, so a fallback to 1 can be told apart from keeping the earlier
    // value.
    type(m_row->edtQuantity, "4");
    auto *target = m_row->findChild<QLineEdit *>(edit);
    target->setText(typed);
    // A synthetic focus-out reaches the edit's handler without a second widget needing the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(target, &out);
    QTEST(target->text(), "text");
    if (edit == "edtQuantity")
        QCOMPARE(m_row->ArticleObject.Quantity, typed == "12," ? 12.0 : 1.0);
}

// Covers both settings of the NewRowEnter option and the Return, Enter and Shift+Return keys.
void TestRowFrame::enterAddsRowOrMovesOn()
{
    OptionFlags.NewRowEnter = true;
    // With the option on, Return in the quantity and Enter in the discount each ask for a new row
    // and never for the next one.
    QTest::keyClick(m_row->edtQuantity, Qt::Key_Return);
    QTest::keyClick(m_row->edtDiscount, Qt::Key_Enter);
    QCOMPARE(m_addRows, 2);
    QCOMPARE(m_nextFrames, 0);

    OptionFlags.NewRowEnter = false;
    // The row is made the active window so that QApplication::focusWidget() reports focus moves
    // inside it.
    QApplication::setActiveWindow(m_row.get());
    QVERIFY(QTest::qWaitForWindowActive(m_row.get()));
    m_row->edtQuantity->setFocus();
    // With the option off, Return moves focus forward through quantity, unit and price.
    QTest::keyClick(m_row->edtQuantity, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_row->cbMeasures);
    QTest::keyClick(m_row->cbMeasures, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_row->edtPrice);
    // Shift+Return steps back, from the price to the unit combo.
    QTest::keyClick(m_row->edtPrice, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), m_row->cbMeasures);
    m_row->edtDiscount->setFocus();
    // Return in the discount, the last edit, hands over to the next row through nextRowRequested
    // without asking for a new one.
    QTest::keyClick(m_row->edtDiscount, Qt::Key_Return);
    QCOMPARE(m_nextFrames, 1);
    QCOMPARE(m_addRows, 2);
    // Shift+Return from the quantity goes back to the name editor.
    QTest::keyClick(m_row->edtQuantity, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), m_row->memName);
}

// At a 20 % rate, F10 takes the rate out of the price: 12 / 1,2 = 10,00.
void TestRowFrame::functionKeysConvertThePrice()
{
    m_row->DDSPercent = 20;
    type(m_row->edtPrice, "12");
    // The key is sent to the discount edit, yet it changes the price, so the row handles it
    // whichever edit has focus.
    QTest::keyClick(m_row->edtDiscount, Qt::Key_F10);
    QCOMPARE(m_row->edtPrice->text(), QStringLiteral("10,00"));
    QCOMPARE(m_row->ArticleObject.Price, 10.0);
    type(m_row->edtPrice, "10");
    // F11 turns a price of 10 into 19,56, and the line total follows at quantity 1.
    QTest::keyClick(m_row->edtPrice, Qt::Key_F11);
    QCOMPARE(m_row->edtPrice->text(), QStringLiteral("19,56"));
    QCOMPARE(m_row->lblSum->text(), QStringLiteral("19,56"));
    // A price that is no number has nothing to convert, and nothing breaks.
    m_row->edtPrice->setText(QStringLiteral("-"));
    // A price of only a minus is left as it is.
    QTest::keyClick(m_row->edtPrice, Qt::Key_F10);
    QCOMPARE(m_row->edtPrice->text(), QStringLiteral("-"));
}

// At a 20 % rate the price edit's tooltip shows the price plus VAT: 12 × 1,2 = 14,40.
void TestRowFrame::priceHintAndPriceWithVat()
{
    m_row->DDSPercent = 20;
    type(m_row->edtPrice, "12");
    QCOMPARE(m_row->edtPrice->toolTip(), QStringLiteral("Цената + ДДС 20,00 % е 14,40 лв."));
    // PriceWithVAT here holds 12 / 1,2 = 10, whatever its name suggests.
    QCOMPARE(m_row->ArticleObject.PriceWithVAT, 10.0);
    // Changing DDSPercent does nothing alone; UpdatePriceWithVat must be called to recompute, and
    // at 0 % the value equals the price.
    m_row->DDSPercent = 0;
    m_row->UpdatePriceWithVat();
    QCOMPARE(m_row->ArticleObject.PriceWithVAT, 12.0);
    type(m_row->edtPrice, "15");
    // At a 0 % rate the tooltip is empty.
    QCOMPARE(m_row->edtPrice->toolTip(), QString());
}

// The row's height follows how many lines the name takes, and heightChanged fires only when that
// count changes.
void TestRowFrame::nameGrowsTheRow()
{
    m_row->memName->setPlainText(QStringLiteral("първи ред\nвтори ред\nтрети ред"));
    // Three lines give height index 3 and height 81, three times the 27 of a single line.
    QCOMPARE(m_row->HeightIndex, 3);
    QCOMPARE(m_row->height(), 81);
    QCOMPARE(m_resizes, 1);
    // The name editor must end inside the row after the resize.
    QVERIFY(m_row->memName->geometry().bottom() < m_row->height());
    QCOMPARE(m_row->ArticleObject.Name, QStringLiteral("първи ред\nвтори ред\nтрети ред"));
    // Typing on the same line count changes nothing in the height.
    m_row->memName->moveCursor(QTextCursor::End);
    // Text added at the end of the third line keeps three lines, so no further resize is
    // announced.
    QTest::keyClicks(m_row->memName, "abc");
    QCOMPARE(m_resizes, 1);
    // A long name wraps inside the row's width.
    m_row->memName->setPlainText(QString(400, QLatin1Char('x')));
    // 400 characters without a break wrap across more than one line in this width.
    QVERIFY(m_row->HeightIndex > 1);
    m_row->memName->setPlainText(QStringLiteral("кратко"));
    QCOMPARE(m_row->HeightIndex, 1);
    // Back to one line gives 27, and the third heightChanged: three lines, wrapped, one line.
    QCOMPARE(m_row->height(), 27);
    QCOMPARE(m_resizes, 3);
}

// Enter in the name is passed to the owner as nameEnterPressed instead of being typed.
void TestRowFrame::nameKeysGoToTheWindow()
{
    int enters = 0;
    connect(m_row.get(), &TfrmArticleRowBrisol::nameEnterPressed, this, [&enters] { ++enters; });
    int nameChanges = 0;
    connect(m_row.get(), &TfrmArticleRowBrisol::nameChanged, this, [&nameChanges] { ++nameChanges; });
    // Three characters typed give three nameChanged signals.
    QTest::keyClicks(m_row->memName, "azb");
    QTest::keyClick(m_row->memName, Qt::Key_Return);
    QTest::keyClick(m_row->memName, Qt::Key_Enter);
    QCOMPARE(enters, 2);
    // Enter never breaks the name's line.
    QCOMPARE(m_row->memName->toPlainText(), QStringLiteral("azb"));
    // Still three: the two Enter presses did not change the name.
    QCOMPARE(nameChanges, 3);
}

// UpdateControls reformats every edit with the current decimal options and rounds the stored price
// to match.
void TestRowFrame::updateControlsTakesNewDigits()
{
    AppFormatSettings.CurrencyDecimals = 4;
    type(m_row->edtPrice, "1,2345");
    type(m_row->edtQuantity, "2");
    type(m_row->edtDiscount, "10");
    // With four price decimals the full 1,2345 is accepted and stored.
    QCOMPARE(m_row->ArticleObject.Price, 1.2345);
    AppFormatSettings.CurrencyDecimals = 2;
    SystemOptions.QuantityDecimals = 3;
    // Called after the options change, since the row does not watch them itself.
    m_row->UpdateControls();
    QCOMPARE(m_row->edtPrice->text(), QStringLiteral("1,23"));
    QCOMPARE(m_row->ArticleObject.Price, 1.23);
    QCOMPARE(m_row->edtQuantity->text(), QStringLiteral("2,000"));
    QCOMPARE(m_row->edtDiscount->text(), QStringLiteral("10"));
    // 2 × 1,23 = 2,46, less 10 % is 2,214, shown as 2,21.
    QCOMPARE(m_row->lblSum->text(), QStringLiteral("2,21"));
}

// A unit chosen in the combo is stored in ArticleObject and announced, while a choice made by
// setMeasures is not announced.
void TestRowFrame::unitFollowsTheChoice()
{
    QCOMPARE(m_row->cbMeasures->count(), 3);
    QCOMPARE(m_row->cbMeasures->currentText(), QStringLiteral("бр."));
    QList<int> announced;
    connect(m_row.get(), &TfrmArticleRowBrisol::unitChanged, this, [&announced](int id) { announced << id; });
    // An id missing from the list falls back to the first entry.
    m_row->setMeasures(&m_units, 12345);
    QCOMPARE(m_row->cbMeasures->currentIndex(), 0);
    m_row->cbMeasures->setCurrentIndex(2); // as the user picks it
    QCOMPARE(m_row->ArticleObject.MeasureID, 330);
    QCOMPARE(announced, QList<int>{330}); // the program's own choice is not announced
    // UpdateControls keeps the user's choice instead of resetting to the default.
    m_row->UpdateControls();
    QCOMPARE(m_row->cbMeasures->currentText(), QStringLiteral("l"));
    QCOMPARE(m_row->selectedMeasureID(), 330);
}

// Clicking the delete picture only asks through deleteRequested; the row goes away only when the
// handler calls discard().
void TestRowFrame::deleteAsksTheWindow()
{
    type(m_row->edtQuantity, "3");
    type(m_row->edtPrice, "9");
    // Refused: nobody discards the row, and it keeps its line total.
    int asked = 0;
    // The connection is kept so it can be removed before the second half.
    auto refuse = connect(m_row.get(), &TfrmArticleRowBrisol::deleteRequested, this, [&asked] { ++asked; });
    QTest::mouseClick(m_row->imgDel, Qt::LeftButton);
    QCOMPARE(asked, 1);
    // With no handler discarding it, the row still shows 3 × 9 = 27,00.
    QCOMPARE(m_row->lblSum->text(), QStringLiteral("27,00"));
    disconnect(refuse);

    // Released: the row leaves and is destroyed after the click.
    auto *holder = new QWidget;
    // Released so the deferred deletion started by discard() is not followed by a second delete in
    // cleanup(), which now finds m_row empty.
    TfrmArticleRowBrisol *row = m_row.release();
    row->setParent(holder);
    row->show();
    holder->show();
    // QPointer turns null once the row is really destroyed, which shows the deletion happened.
    QPointer<TfrmArticleRowBrisol> watch(row);
    QString totalAtClose;
    // Reads the line total while handling the request, then discards the row.
    connect(row, &TfrmArticleRowBrisol::deleteRequested, this, [&] {
        totalAtClose = row->lblSum->text();
        row->discard();
    });
    QTest::mouseClick(row->imgDel, Qt::LeftButton);
    QCOMPARE(totalAtClose, QStringLiteral("0,00"));
    // discard() takes the row out of its parent at once, before it is deleted.
    QVERIFY(holder->findChildren<TfrmArticleRowBrisol *>().isEmpty());
    // The row is deleted by a deferred-delete event, which this call delivers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watch.isNull());
    delete holder;
}

// setArticle copies the article's fields into the row, but takes the shown name from its second
// argument and keeps the typed quantity.
void TestRowFrame::filledFromAnArticle()
{
    m_row->DDSPercent = 20;
    type(m_row->edtQuantity, "2");
    type(m_row->edtPrice, "12");
    TArticleObject article;
    article.ID = 7;
    article.Name = QStringLiteral("Кафе");
    article.Price = 12;
    article.MeasureID = 290;
    article.Barcode = QStringLiteral("3800000000007");
    // Zeroed so that the check below proves setArticle recomputed it from the new price at 20 %:
    // 12 / 1,2 = 10.
    m_row->ArticleObject.PriceWithVAT = 0;
    m_row->setArticle(article, QStringLiteral("A1 Кафе"), QStringLiteral("12"));
    QCOMPARE(m_row->ArticleObject.ID, 7);
    QCOMPARE(m_row->ArticleObject.Name, QStringLiteral("A1 Кафе"));
    QCOMPARE(m_row->ArticleObject.Barcode, QStringLiteral("3800000000007"));
    QCOMPARE(m_row->ArticleObject.PriceWithVAT, 10.0);
    // Measure id 290 selects the second unit in the combo and is stored as well.
    QCOMPARE(m_row->cbMeasures->currentText(), QStringLiteral("kg"));
    QCOMPARE(m_row->ArticleObject.MeasureID, 290);
    // The typed quantity 2 stays, so the total is 2 × 12 = 24,00.
    QCOMPARE(m_row->lblSum->text(), QStringLiteral("24,00"));
}

// Creates the QApplication that the widgets need and runs every private slot as a test.
QTEST_MAIN(TestRowFrame)
#include "test_rowframe.moc"
