/*
 * Tests the client picker dialog against three caret-separated client records that are reset
 * before each test. It checks that the filter ignores letter case, how blank fields are shown, and
 * that only a mouse click on a row returns a client. ShowClientsPopup blocks until the dialog
 * closes, so each modal test arms whenPickerShows first and then drives the dialog from a timer.
 * Each test also gets its own temporary data folder.
 */
#include "foundation/options.h"
#include "foundation/clientlist.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "workspace/frmclientspopup.h"
#include <QtTest>
#include <functional>

// Runs `action` on the picker once it is shown modally; a picker left open is cancelled
// after a while so that a failing test cannot hang.
static void whenPickerShows(const std::function<void(TfrmClientsPopup *)> &action)
{
    // Both objects are on the heap because the lambda runs long after this function returns; the
    // lambda frees them once the action has run or after 5000 ms.
    auto *poll = new QTimer;
    auto *deadline = new QElapsedTimer;
    deadline->start();
    QObject::connect(poll, &QTimer::timeout, [poll, deadline, action] {
        auto *popup = qobject_cast<TfrmClientsPopup *>(QApplication::activeModalWidget());
        // The user meets the picker once its window is active (its search field then has
        // the focus); a slow start is given a few seconds for that.
        if (popup && popup->isVisible() && (popup->isActiveWindow() || deadline->elapsed() >= 3000)) {
            // Stopping the timer first keeps it from firing again while the action's clicks and
            // key presses run the event loop.
            poll->stop();
            action(popup);
            // If the action left the picker open, it is rejected after 3 s so the blocked
            // ShowClientsPopup call still returns.
            if (popup->isVisible())
                QTimer::singleShot(3000, popup, &QDialog::reject);
        } else if (deadline->elapsed() < 5000) {
            // The timer keeps polling for up to 5000 ms; after that it falls through and frees
            // itself, so a picker that never shows leaves no timer running.
            return;
        }
        // deleteLater, because this code runs inside poll's own timeout signal.
        poll->deleteLater();
        delete deadline;
    });
    poll->start(10);
}

// A failing QVERIFY here returns only from this helper, not from the calling test. The click lands
// on the centre of the row's visual rectangle, so the row must be inside the viewport.
static void clickRow(TfrmClientsPopup *popup, int row)
{
    QTreeWidgetItem *item = popup->lvClients->topLevelItem(row);
    QVERIFY(item);
    const QRect r = popup->lvClients->visualItemRect(item);
    QTest::mouseClick(popup->lvClients->viewport(), Qt::LeftButton, {}, r.center());
}

// Reads one column of every top-level row in display order, so comparisons check both which rows
// are shown and their order.
static QStringList column(const QTreeWidget *list, int col)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(col);
    return out;
}

class TestClientPicker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBulgarianLocale(); }
    void init()
    {
        m_dir.reset(new TempDataFolder);
        // Fields are split on '^': identifier, VAT number, name, address, contact person and
        // receiver. The second record has empty address and contact fields, and the third has no
        // contact or receiver at all.
        ClientList.Clients = QStringList{"121212121^BG121212121^Фирма Алфа^София^Иван^Петър",
                              "200000003^ ^фирма бета^^^Мария",
                              "300000004^ ^Гама^Варна"};
    }
    void cleanup() { m_dir.reset(); }

    void filterIgnoresLetterCase_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("names");
        QTest::addRow("cyrillic fragment in lower case") << "фирма" << QStringList{"Фирма Алфа", "фирма бета"};
        QTest::addRow("mixed case in the address") << "вАРНА" << QStringList{"Гама"};
        // Shows that the filter matches the identifier field as well as the text fields.
        QTest::addRow("identifier") << "2000" << QStringList{"фирма бета"};
        QTest::addRow("empty shows all") << "" << QStringList{"Фирма Алфа", "фирма бета", "Гама"};
        QTest::addRow("no match") << "xyz" << QStringList{};
    }
    void filterIgnoresLetterCase()
    {
        QFETCH(QString, filter);
        TfrmClientsPopup popup;
        popup.LoadClients(filter);
        QTEST(column(popup.lvClients, 2), "names");
    }

    // Missing and doubled-empty fields show as one blank; the client list is not touched.
    void blanksAreShownNotStored()
    {
        const QStringList before = ClientList.Clients;
        TfrmClientsPopup popup;
        popup.LoadClients("");
        // Traced here: the second record's empty address shows " " while its empty contact stays
        // "", and the third record's missing contact and receiver both show " ".
        QCOMPARE(column(popup.lvClients, 1), (QStringList{"BG121212121", " ", " "}));
        QCOMPARE(column(popup.lvClients, 3), (QStringList{"София", " ", "Варна"}));
        QCOMPARE(column(popup.lvClients, 4), (QStringList{"Иван", "", " "}));
        QCOMPARE(column(popup.lvClients, 5), (QStringList{"Петър", "Мария", " "}));
        QCOMPARE(ClientList.Clients, before);
    }

    void clickReturnsTheClient()
    {
        TClientObject client;
        whenPickerShows([](TfrmClientsPopup *p) { clickRow(p, 1); });
        // The upper-case filter keeps the two "фирма" records, so row 1 is "фирма бета".
        QVERIFY(ShowClientsPopup(client, "ФИРМА"));
        QCOMPARE(client.EIK, QString("200000003"));
        // The client gets the values as displayed, so the blanks of the second record come back as
        // " " and "".
        QCOMPARE(client.VAT, QString(" "));
        QCOMPARE(client.Name, QString("фирма бета"));
        QCOMPARE(client.Address, QString(" "));
        QCOMPARE(client.Face, QString(""));
        QCOMPARE(client.Receiver, QString("Мария"));
    }

    void searchFieldEnterFiltersThenClearShowsAll()
    {
        TClientObject client;
        QStringList afterEnter, afterClear;
        bool searchFocused = false;
        whenPickerShows([&](TfrmClientsPopup *p) {
            // Read before typing, so it records where the focus was when the picker first became
            // active.
            searchFocused = p->edtSearch->hasFocus();
            QCOMPARE(p->lvClients->topLevelItemCount(), 3);
            p->edtSearch->setText("гама");
            QTest::keyClick(p->edtSearch, Qt::Key_Return);
            afterEnter = column(p->lvClients, 2);
            // The clear image brings back all three rows, so row 2 below is "Гама".
            QTest::mouseClick(p->imgClear, Qt::LeftButton);
            afterClear = column(p->lvClients, 2);
            clickRow(p, 2);
        });
        QVERIFY(ShowClientsPopup(client, ""));
        QVERIFY(searchFocused);
        QCOMPARE(afterEnter, QStringList{"Гама"});
        QCOMPARE(afterClear.size(), 3);
        QCOMPARE(client.Name, QString("Гама"));
    }

    // Only a click chooses: Enter on a highlighted row and Esc close without a choice.
    void keysCancel_data()
    {
        QTest::addColumn<int>("key");
        QTest::addRow("enter in the list") << int(Qt::Key_Return);
        QTest::addRow("escape") << int(Qt::Key_Escape);
    }
    void keysCancel()
    {
        QFETCH(int, key);
        TClientObject client;
        client.Name = "unchanged";
        whenPickerShows([key](TfrmClientsPopup *p) {
            p->lvClients->setFocus();
            p->lvClients->setCurrentItem(p->lvClients->topLevelItem(0));
            // Enter on the highlighted row must close the picker like Esc: ShowClientsPopup
            // returns false and leaves client untouched.
            QTest::keyClick(p->lvClients, Qt::Key(key));
        });
        QVERIFY(!ShowClientsPopup(client, ""));
        QCOMPARE(client.Name, QString("unchanged"));
    }

private:
    std::unique_ptr<TempDataFolder> m_dir;
};

QTEST_MAIN(TestClientPicker)
#include "test_clientpicker.moc"
