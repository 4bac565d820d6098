/*
 * Exercises the change calculator at two levels. Data-driven rows call ChangeText, the euro/leva
 * rounding helpers and FilterCalculatorKey directly, and check the exact display text for each
 * total, paid sum and currency. Widget tests open a TfrmDocument in a temporary data folder and
 * press the € button. They check that the calculator is created, hidden and destroyed, that new
 * document totals and typed paid sums reach its label, and that closing the main window ends the
 * event loop and removes the calculator.
 */
#include "document/changecalc.h"
#include "workspace/frmarticlerow.h"
#include "workspace/frmcalculatoreuro.h"
#include "workspace/frmdocument.h"

#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "support/controls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <optional>

class TestChangeCalc : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so every expected text below is compared under the same
    // pinned locale.
    void initTestCase() { pinBulgarianLocale(); }

    void changeText_data();
    void changeText();
    void conversionRoundsHalfAwayFromZero_data();
    void conversionRoundsHalfAwayFromZero();
    void keyFilter_data();
    void keyFilter();
    void euroButtonOpensAndClosesTheCalculator();
    void newTotalsReachTheOpenCalculator();
    void typedPaidSumShowsTheChange();
    void closingTheMainWindowEndsTheProgram_data();
    void closingTheMainWindowEndsTheProgram();
};

void TestChangeCalc::changeText_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<int>("currency");
    QTest::addColumn<QString>("expected"); // "-" for an untouched display
    // Paying 20 лв. against 10,00 EUR, which other rows show equals 19,56 лв., leaves 0,44 лв. The
    // change is shown first in euro as 0,22 EUR.
    QTest::addRow("20 лв. for 10 EUR") << "10,00" << "20" << 0 << "РЕСТО: 0,22 EUR (0,44 лв.)";
    // 19,56 − 19 leaves 0,56 лв. still due, given in the currency that was paid.
    QTest::addRow("19 лв. for 10 EUR") << "10,00" << "19" << 0 << "ОЩЕ: 0,56 лв.";
    QTest::addRow("19,56 лв. for 10 EUR") << "10,00" << "19,56" << 0 << "СУМАТА Е ТОЧНА";
    QTest::addRow("10 EUR for 10 EUR") << "10,00" << "10" << 1 << "СУМАТА Е ТОЧНА";
    QTest::addRow("15 EUR for 10 EUR") << "10,00" << "15" << 1 << "РЕСТО: 5,00 EUR";
    // An empty paid sum counts as nothing paid, so the whole total is still due.
    QTest::addRow("nothing paid yet") << "10,00" << "" << 1 << "ОЩЕ: 10,00 EUR";
    // 0,30 against 0,3 must come out exact, with no binary floating-point leftover.
    QTest::addRow("0,1 + 0,2 exactly") << "0,30" << "0,3" << 1 << "СУМАТА Е ТОЧНА";
    // This row and the next two expect no text at all, which the comparison below maps to "-".
    QTest::addRow("total 0") << "0,00" << "5" << 1 << "-";
    QTest::addRow("lone minus paid") << "10,00" << "-" << 1 << "-";
    QTest::addRow("empty total") << "" << "5" << 1 << "-";
}

void TestChangeCalc::changeText()
{
    QFETCH(QString, total);
    QFETCH(QString, paid);
    QFETCH(int, currency);
    QFETCH(QString, expected);
    const auto text = ChangeText(total, paid, static_cast<PaidCurrency>(currency));
    // ChangeText returns an optional; an empty one stands for a display left as it was.
    QCOMPARE(text.value_or(QStringLiteral("-")), expected);
}

void TestChangeCalc::conversionRoundsHalfAwayFromZero_data()
{
    QTest::addColumn<double>("eur");
    QTest::addColumn<double>("bgn");
    QTest::addRow("10 EUR") << 10.0 << 19.56;
    QTest::addRow("-10 EUR") << -10.0 << -19.56;
    QTest::addRow("1 EUR") << 1.0 << 1.96;
}

void TestChangeCalc::conversionRoundsHalfAwayFromZero()
{
    QFETCH(double, eur);
    QFETCH(double, bgn);
    QCOMPARE(EURToBGNCents(eur), bgn);
    // Checked on every row: a negative half rounds away from zero, so −0,44 лв. gives −0,22 EUR.
    QCOMPARE(BGNToEURCents(-0.44), -0.22);
}

void TestChangeCalc::keyFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("accepted"); // empty: dropped
    QTest::addRow("digit") << "1" << "5" << "5";
    QTest::addRow("point becomes comma") << "1" << "." << ",";
    QTest::addRow("comma kept") << "1" << "," << ",";
    // The text already holds a separator, so a second one is dropped.
    QTest::addRow("second separator") << "1,5" << "." << "";
    QTest::addRow("minus") << "" << "-" << "-";
    QTest::addRow("letter") << "1" << "a" << "";
    QTest::addRow("operator ignored") << "1" << "*" << "";
}

void TestChangeCalc::keyFilter()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, accepted);
    const QChar out = FilterCalculatorKey(text, key.at(0));
    // A null QChar means the key was dropped; it is mapped to the empty expected string.
    QCOMPARE(out.isNull() ? QString() : QString(out), accepted);
}

namespace {

struct WindowFixture {
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument window;
    WindowFixture() { window.show(); }
    void typePrice(const QString &price)
    {
        // The first article row's price; selecting it first makes the typed price replace the old
        // one.
        QLineEdit *edit = rowFrames(&window).at(0)->edtPrice;
        edit->selectAll();
        QTest::keyClicks(edit, price);
    }
};

// The calculator the € button opened, found by its name among the top-level windows.
TfrmCalculatorEURO *calculator()
{
    return topLevel<TfrmCalculatorEURO>("frmCalculatorEURO");
}

} // namespace

void TestChangeCalc::euroButtonOpensAndClosesTheCalculator()
{
    WindowFixture f;
    // spSkinButton1 is the € button that opens the calculator.
    auto *button = f.window.findChild<QPushButton *>(QStringLiteral("spSkinButton1"));
    QVERIFY(button);
    QVERIFY(!calculator());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(calculator());
    QVERIFY(calculator()->isVisible());
    QCOMPARE(calculator()->windowTitle(), QStringLiteral("РЕСТО КАЛКУЛАТОР"));
    QCOMPARE(calculator()->cbCustomerPaymentCurrency->currentText(), QStringLiteral("EUR"));

    // Close hides and keeps what was typed; the button then shows it again.
    QTest::keyClicks(calculator()->edtPaidSum, QStringLiteral("7"));
    QTest::mouseClick(calculator()->btnClose, Qt::LeftButton);
    // The close button only hides the calculator: the same object is still found among the
    // top-level windows.
    QVERIFY(calculator() && !calculator()->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(calculator()->isVisible());
    QCOMPARE(calculator()->edtPaidSum->text(), QStringLiteral("7"));

    // The button on a shown calculator destroys it; the next one is fresh.
    QTest::mouseClick(button, Qt::LeftButton);
    // A click while the calculator is shown destroys it, so no top-level window of that name is
    // left.
    QVERIFY(!calculator());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(calculator());
    QCOMPARE(calculator()->edtPaidSum->text(), QString());
}

void TestChangeCalc::newTotalsReachTheOpenCalculator()
{
    WindowFixture f;
    control<QAction>(&f.window, "miPricesWithVAT")->setChecked(false);
    QTest::mouseClick(control<QPushButton>(&f.window, "spSkinButton1"), Qt::LeftButton);
    QVERIFY(calculator());
    QTest::keyClicks(calculator()->edtPaidSum, QStringLiteral("20"));
    // The price is typed after the calculator is open and after the paid sum, so the calculator
    // must follow the new total. A price of 10 gives 12,00, and 20 EUR paid leaves 8,00 EUR.
    f.typePrice(QStringLiteral("10"));
    QCOMPARE(control<QLabel>(&f.window, "lblAllValue")->text(), QStringLiteral("12,00"));
    QCOMPARE(calculator()->edtDocumentTotal->text(), QStringLiteral("12,00"));
    QCOMPARE(calculator()->lblRestoEUR->text(), QStringLiteral("РЕСТО: 8,00 EUR"));
}

void TestChangeCalc::typedPaidSumShowsTheChange()
{
    WindowFixture f;
    control<QAction>(&f.window, "miPricesWithVAT")->setChecked(false);
    control<QComboBox>(&f.window, "cbDDSPercent")->setCurrentIndex(3); // 0 %
    f.typePrice(QStringLiteral("10"));
    QTest::mouseClick(control<QPushButton>(&f.window, "spSkinButton1"), Qt::LeftButton);
    QVERIFY(calculator());
    // Index 0 is the currency the expected text below shows as leva.
    calculator()->cbCustomerPaymentCurrency->setCurrentIndex(0);
    // Each "." becomes ",", and the second separator is dropped. The result is 20,50 лв.; 20,50 −
    // 19,56 = 0,94 лв., shown as 0,48 EUR.
    QTest::keyClicks(calculator()->edtPaidSum, QStringLiteral("20.5.0"));
    QCOMPARE(calculator()->edtPaidSum->text(), QStringLiteral("20,50"));
    QCOMPARE(calculator()->lblRestoEUR->text(), QStringLiteral("РЕСТО: 0,48 EUR (0,94 лв.)"));
    // Typed over the whole sum, the separator replaces the one selected.
    QTest::keyClick(calculator()->edtPaidSum, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(calculator()->edtPaidSum, QStringLiteral("20.5"));
    QCOMPARE(calculator()->edtPaidSum->text(), QStringLiteral("20,5"));
    QTest::mouseClick(calculator()->btnClear, Qt::LeftButton);
    QCOMPARE(calculator()->edtPaidSum->text(), QString());
    // With the paid sum emptied, the label goes back to the full 10,00 EUR total, 19,56 лв., as
    // still due.
    QCOMPARE(calculator()->lblRestoEUR->text(), QStringLiteral("ОЩЕ: 19,56 лв."));
}

void TestChangeCalc::closingTheMainWindowEndsTheProgram_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::addRow("calculator open") << false;
    QTest::addRow("calculator hidden by its close button") << true;
}

// The main window's X ends the event loop, whatever the calculator shows, and the
// calculator goes with the window.
void TestChangeCalc::closingTheMainWindowEndsTheProgram()
{
    QFETCH(bool, hidden);
    WindowFixture f;
    QVERIFY(QApplication::quitOnLastWindowClosed());
    QTest::mouseClick(control<QPushButton>(&f.window, "spSkinButton1"), Qt::LeftButton);
    QVERIFY(calculator() && calculator()->isVisible());
    if (hidden) {
        QTest::mouseClick(calculator()->btnClose, Qt::LeftButton);
        QVERIFY(calculator() && !calculator()->isVisible());
    }
    // A zero-delay timer runs only once exec() below has started the loop, so the close is handled
    // inside it.
    QTimer::singleShot(0, &f.window, [&f] { f.window.close(); });
    // A loop that does not end on its own is ended here, with another code.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    // After 5 s the guard ends the loop with 7, so a loop that would hang fails the comparison
    // instead.
    guard.start(5000);
    // 0 comes only from the loop quitting when the last window closed, not from the guard.
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!f.window.isVisible());
    QVERIFY(!calculator());
}

QTEST_MAIN(TestChangeCalc)
#include "test_changecalc.moc"
